/*
 * Gives the records of a face-surface intersection their storage, construction, destruction and
 * printed form. Each of the two record kinds draws from its own free list, built on first use and
 * touched by a static object at load. An edge_face_int owns two curve_surf_int chains, which its
 * destructor frees. A face_face_int owns nothing: it only points at edge records, so these must
 * stay alive as long as something reads them through it. The name functions turn the stored
 * integers into words for the debug printers.
 */
#include "intersct/kerndata/makeint/ff_int.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/callback/obri_io.h"

namespace {

// A function-local static is built at the first call, so the list is ready whichever static object
// asks for it first.
free_list_desc &edge_face_int_free_list() {
    static free_list_desc list("edge_face_int", sizeof(edge_face_int));
    return list;
}

free_list_desc &face_face_int_free_list() {
    static free_list_desc list("face_face_int", sizeof(face_face_int));
    return list;
}

// Made at load, so that the lists exist before the first record and go at unload.
struct free_lists_at_load {
    free_lists_at_load() {
        edge_face_int_free_list();
        face_face_int_free_list();
    }
} const make_free_lists;

// A list with no data yet counts as zero items in use.
int in_use(free_list_desc &d) { return d.data ? d.data->in_use : 0; }

// The range check comes before the table is read, so containment_name(4) or a negative value gives
// "?" instead of reading past the names.
char const *name_of(int k, char const *const *names, int n) { return k >= 0 && k < n ? names[k] : "?"; }

// The link is read before the delete, since the record holding it is gone afterwards.
void delete_cs_chain(curve_surf_int *cs) {
    while (cs) {
        curve_surf_int *next = cs->next;
        delete cs;
        cs = next;
    }
}

}  // namespace

char const *containment_name(int k) {
    static char const *const names[] = {"in", "on", "out", "unknown"};
    return name_of(k, names, 4);
}

char const *tangency_name(int k) {
    static char const *const names[] = {"tangent", "none", "antitangent"};
    return name_of(k, names, 3);
}

char const *ef_side_name(int k) {
    static char const *const names[] = {"unk", "out", "in"};
    return name_of(k, names, 3);
}

// cont_on also becomes cont_unknown, so mirroring twice restores only cont_in and cont_out.
int32_t mirror_containment(int32_t k) { return k == cont_in ? cont_out : k == cont_out ? cont_in : cont_unknown; }

int edge_face_ints_in_use() { return in_use(edge_face_int_free_list()); }
int face_face_ints_in_use() { return in_use(face_face_int_free_list()); }

// The size argument is ignored: blocks have the size fixed when the list was made, so a larger
// derived class must not use this operator.
void *edge_face_int::operator new(size_t) { return edge_face_int_free_list().allocate(); }
void edge_face_int::operator delete(void *p, size_t) { edge_face_int_free_list().discard(p); }

// The record takes over cs as it stands. With a null cs the point is the origin and the parameter
// 0, which are placeholders and not a meeting.
edge_face_int::edge_face_int(edge_face_int *next_ef, EDGE *e, curve_surf_int *cs)
    : next(next_ef), cs_int(cs), int_point(cs ? cs->point : position(0, 0, 0)), param(cs ? cs->param : 0.0),
      quality(1.0), edge(e), body_vertex(nullptr), owning_body(nullptr), side(ef_side_unknown), spare(0),
      aux_cs_ints(nullptr), graph_vertex(nullptr), graph_edge(nullptr), graph_edge_reversed(0) {}

// Vertex, graph links, side and auxiliary chain start blank because they belong to the old point,
// while edge, quality and owning body carry over. The record comes unlinked, and the caller sets
// next.
edge_face_int::edge_face_int(edge_face_int const &src, position const &p, double t)
    : next(nullptr), cs_int(src.cs_int ? new curve_surf_int(*src.cs_int) : nullptr), int_point(p), param(t),
      quality(src.quality), edge(src.edge), body_vertex(nullptr), owning_body(src.owning_body),
      side(ef_side_unknown), spare(0), aux_cs_ints(nullptr), graph_vertex(nullptr), graph_edge(nullptr),
      graph_edge_reversed(0) {}

// Both chain pointers are copied, not the chains, so destroying both records without
// release_chains would free each chain twice. The copy's next also points into the list of src.
edge_face_int::edge_face_int(edge_face_int const &src) = default;

// Frees the two chains but neither the edge, the body nor the graph entities, which are only
// referred to. The next record is left alone too, so a list has to go through delete_ef_int_list.
edge_face_int::~edge_face_int() {
    edge = nullptr;
    owning_body = nullptr;
    graph_vertex = nullptr;
    delete_cs_chain(cs_int);
    delete_cs_chain(aux_cs_ints);
}

void edge_face_int::debug(FILE *fp) const {
    obri_fprintf(fp, "[");
    debug_pointer(this, fp);
    obri_fprintf(fp, "] ");
    int_point.debug(fp);
    obri_fprintf(fp, " (");
    debug_real(param, fp);
    obri_fprintf(fp, ", %s, %.2g)", ef_side_name(side), quality);
    if (body_vertex) {
        obri_fprintf(fp, " bv ");
        debug_pointer(body_vertex, fp);
    }
    obri_fprintf(fp, " [");
    if (cs_int)
        cs_int->debug(fp);
    obri_fprintf(fp, "]");
}

void *face_face_int::operator new(size_t) { return face_face_int_free_list().allocate(); }
void face_face_int::operator delete(void *p, size_t) { face_face_int_free_list().discard(p); }

face_face_int::face_face_int()
    : next(nullptr), int_point(0, 0, 0), param(0.0), before_ef_int(nullptr), before_cont(cont_unknown),
      before_unsure(0), after_ef_int(nullptr), after_cont(cont_unknown), after_unsure(0), spare(0),
      in_coedge(nullptr), out_coedge(nullptr), in_edge_param(0.0), out_edge_param(0.0), tangency_kind(tan_none) {}

// The same edge record, coedge and containment go on both sides of the point. A caller that knows
// the sides differ overwrites one of them afterwards, as process_fuzzy_group does.
face_face_int::face_face_int(double t, edge_face_int *ef, COEDGE *c, containment k, tangency g)
    : next(nullptr), int_point(ef ? ef->int_point : position(0, 0, 0)), param(t), before_ef_int(ef),
      before_cont(k), before_unsure(0), after_ef_int(ef), after_cont(k), after_unsure(0), spare(0), in_coedge(c),
      out_coedge(c), in_edge_param(ef ? (double)ef->param : 0.0), out_edge_param(ef ? (double)ef->param : 0.0),
      tangency_kind(g) {}

void delete_ef_int_list(edge_face_int *list) {
    while (list) {
        edge_face_int *next = list->next;
        delete list;
        list = next;
    }
}

// The edge records these point at are not freed and need a delete_ef_int_list of their own.
void delete_ff_int_list(face_face_int *list) {
    while (list) {
        face_face_int *next = list->next;
        delete list;
        list = next;
    }
}

void debug_ef_int(edge_face_int const *ef, FILE *fp) {
    obri_fprintf(fp, "\t\tAddress     : ");
    debug_pointer(ef, fp);
    debug_newline(fp);
    if (ef == nullptr)
        return;
    // These are the three pointers the destructor clears. A record with any one of them set is
    // printed in full.
    if (ef->edge == nullptr && ef->owning_body == nullptr && ef->graph_vertex == nullptr) {
        obri_fprintf(fp, "\t\t****** DELETED ******\n");
        return;
    }
    curve_surf_int const *cs = ef->cs_int;
    obri_fprintf(fp, "\t\tPoint       : ");
    // This is the point of the curve-surface record, not int_point, so a record that was moved
    // still shows where it was first found. The debug method prints int_point instead.
    if (cs)
        cs->point.debug(fp);
    debug_newline(fp);
    obri_fprintf(fp, "\t\tParameter   : ");
    debug_real(ef->param, fp);
    // The second value appears only when the record's parameter has come to differ from that of
    // its curve-surface record.
    if (cs && cs->param != (double)ef->param) {
        obri_fprintf(fp, " (");
        debug_real(cs->param, fp);
        obri_fprintf(fp, ")");
    }
    debug_newline(fp);
    obri_fprintf(fp, "\t\tEdge        : %s\n", format_pointer(ef->edge, 1));
    if (ef->body_vertex)
        obri_fprintf(fp, "\t\tBody vertex : %s\n", format_pointer(ef->body_vertex, 1));
    obri_fprintf(fp, "\t\tOwning body : %s\n", format_pointer(ef->owning_body, 1));
    if (cs)
        obri_fprintf(fp, "\t\tRelationship: %s-%s\n", curve_surf_rel_name(cs->low_rel),
                     curve_surf_rel_name(cs->high_rel));
    if (ef->graph_vertex)
        obri_fprintf(fp, "\t\tGraph vertex: %s\n", format_pointer(ef->graph_vertex, 1));
    if (ef->graph_edge)
        obri_fprintf(fp, "\t\tGraph edge  : %s %s\n", format_pointer(ef->graph_edge, 1),
                     ef->graph_edge_reversed ? "reversed" : "forward");
}

void print_ff_int(face_face_int const *ff, FILE *fp) {
    obri_fprintf(fp, "\t[");
    debug_pointer(ff, fp);
    obri_fprintf(fp, "] ef int");
    // Two edge records are printed only when the sides differ, otherwise the shared one is printed
    // once.
    if (ff->before_ef_int != ff->after_ef_int) {
        obri_fprintf(fp, "s ");
        debug_pointer(ff->before_ef_int, fp);
        if (ff->before_ef_int)
            obri_fprintf(fp, " (%s)", ef_side_name(ff->before_ef_int->side));
    }
    obri_fprintf(fp, " ");
    debug_pointer(ff->after_ef_int, fp);
    if (ff->after_ef_int)
        obri_fprintf(fp, " (%s)", ef_side_name(ff->after_ef_int->side));
    obri_fprintf(fp, " at ");
    ff->int_point.debug(fp);
    obri_fprintf(fp, " (");
    debug_real(ff->param, fp);
    // A question mark follows a containment whose unsure flag is set: an unsure cont_in before and
    // a sure cont_out after print as "in? - out".
    obri_fprintf(fp, ") %s%s - %s%s (%s)\n", containment_name(ff->before_cont), ff->before_unsure ? "?" : "",
                 containment_name(ff->after_cont), ff->after_unsure ? "?" : "", tangency_name(ff->tangency_kind));
}

void print_ff_int_list(face_face_int const *list, FILE *fp) {
    // This ends a line the caller has begun, adding NULL to it for an empty list.
    obri_fprintf(fp, "%s\n", list ? "" : " NULL");
    for (; list; list = list->next)
        print_ff_int(list, fp);
}

#include "operator/seam_split.h"

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "intersct/zk_husk/utils/param_line.h"
#include "intersct/zk_husk/utils/trim_curves.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "operator/operator_debug.h"
#include "outside/boolkit/disjoint_faces.h"
#include "outside/boolkit/merge_lists.h"
#include "outside/boolkit/split_face.h"

namespace {

bool traced(unsigned level) { return tess1_kwx_module_header.level >= level; }

void print_crossings(ff_header const *crossings) {
    print_ff_int_list(crossings ? crossings->ff_list : nullptr, debug_file_ptr);
}

// The copy of an entity met before, or null; copies are kept beside their originals.
ENTITY *copy_of(ENTITY_LIST const &originals, ENTITY_LIST const &copies, ENTITY const *e) {
    int const i = originals.lookup(e);
    return i < 0 ? nullptr : copies[i];
}

VERTEX *copy_vertex(VERTEX *v, ENTITY_LIST &originals, ENTITY_LIST &copies, ENTITY_LIST &vertices) {
    if (v == nullptr)
        return nullptr;
    if (ENTITY *c = copy_of(originals, copies, v))
        return static_cast<VERTEX *>(c);
    if (v->geometry())
        v->geometry()->backup();
    VERTEX *copy = new VERTEX(v->geometry());
    originals.add(v);
    copies.add(copy);
    vertices.add(copy);
    return copy;
}

}  // namespace

void zk_seam_on_surface(surface const &surf, box const &face_box, surf_surf_int *&seams, surface *aux[2]) {
    seams = nullptr;
    aux[0] = aux[1] = nullptr;
    int const kind = surf.type();
    if (kind == 2 || kind == 3 || kind == 4) {
        par_box const range = surf.param_range(face_box);
        zk_surface_u_param_line(surf, range.v_range().start_pt(), face_box, seams, aux[0]);
        if (kind == 4) {
            torus const &tor = static_cast<torus const &>(surf);
            if (fabs(tor.minor_radius) < tor.major_radius) {
                surf_surf_int *before_last = seams;
                zk_surface_v_param_line(surf, range.u_range().start_pt(), face_box, seams, aux[1]);
                // Without a first seam the second is the first, with its auxiliary surface.
                if (before_last == nullptr) {
                    aux[0] = aux[1];
                    aux[1] = nullptr;
                }
            }
        }
    }
    if (traced(30)) {
        obri_fprintf(debug_file_ptr, "ss_list returned from zk_seam_on_surface\n");
        if (seams == nullptr)
            obri_fprintf(debug_file_ptr, "  ..NULL ss_list\n");
        int k = 0;
        for (surf_surf_int const *s = seams; s != nullptr && k < 2; s = s->next, ++k) {
            s->debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
            if (aux[k] != nullptr)
                aux[k]->debug("", debug_file_ptr);
            else
                obri_fprintf(debug_file_ptr, "seam_surf[%d] is NULL", k);
            obri_fprintf(debug_file_ptr, "\n");
        }
        obri_fprintf(debug_file_ptr, "\n");
    }
}

FACE *zk_copy_face_topo(FACE *face) {
    if (traced(20))
        obri_fprintf(debug_file_ptr, "zk_copy_face_topo(face=%p)\n", (void *)face);
    SURFACE *geometry = face->geometry();
    if (geometry)
        geometry->backup();
    ENTITY_LIST originals, copies, edges, vertices;
    LOOP *loops = nullptr;
    for (LOOP *l = face->loop(); l != nullptr; l = l->next()) {
        COEDGE *first = nullptr, *prev = nullptr;
        ENTITY_LIST seen;
        for (COEDGE *c = l->start(); c != nullptr && seen.lookup(c) < 0; c = c->next()) {
            seen.add(c);
            EDGE *e = c->edge();
            EDGE *ecopy = e ? static_cast<EDGE *>(copy_of(originals, copies, e)) : nullptr;
            if (e != nullptr && ecopy == nullptr) {
                VERTEX *s = copy_vertex(e->start(), originals, copies, vertices);
                VERTEX *t = copy_vertex(e->end(), originals, copies, vertices);
                if (e->geometry())
                    e->geometry()->backup();
                ecopy = new EDGE(s, t, e->geometry(), e->sense());
                originals.add(e);
                copies.add(ecopy);
                edges.add(ecopy);
            }
            COEDGE *ccopy = new COEDGE(ecopy, c->sense(), prev, nullptr);
            if (first == nullptr)
                first = ccopy;
            prev = ccopy;
        }
        if (first == nullptr)
            continue;
        prev->set_next(first);
        first->set_previous(prev);
        loops = new LOOP(first, loops);
    }
    FACE *copy = new FACE(loops, nullptr, geometry, face->sense());
    merge_edge_list(edges, vertices, nullptr);
    merge_vertex_list(vertices, nullptr, NULL_REF);
    if (traced(30)) {
        obri_fprintf(debug_file_ptr, "copied face\n");
        debug_entity(copy, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return copy;
}

void zk_insert_pole(position const &pole, double t, ff_header *crossings) {
    if (crossings == nullptr)
        return;
    face_face_int *prev = nullptr;
    face_face_int *at = crossings->ff_list;
    while (at != nullptr && at->param < t) {
        prev = at;
        at = at->next;
    }
    // A pole just past a record is that record as much as one just before it.
    if ((at != nullptr && (at->int_point - pole).len() <= resabs) ||
        (prev != nullptr && (prev->int_point - pole).len() <= resabs))
        return;
    face_face_int *ff = new face_face_int;
    ff->int_point = pole;
    ff->param = t;
    ff->before_cont = prev ? prev->after_cont : cont_out;
    if (at != nullptr)
        ff->after_cont = at->before_cont;
    else
        ff->after_cont = prev ? cont_out : cont_in;
    ff->next = at;
    if (prev)
        prev->next = ff;
    else
        crossings->ff_list = ff;
}

void zk_add_poles_to_ff_list(surface const &surf, FACE *face, transf const &transform, surf_surf_int *seam,
                             ff_header *crossings) {
    if (traced(30)) {
        obri_fprintf(debug_file_ptr, "\nff_list before adding poles\n");
        print_crossings(crossings);
        obri_fprintf(debug_file_ptr, "\n");
    }
    int const kind = surf.type();
    if (kind == 2 && seam != nullptr && seam->int_curve != nullptr && crossings != nullptr) {
        cone const &con = static_cast<cone const &>(surf);
        face_face_int *first = crossings->ff_list;
        if (con.sine_angle != 0.0 && first != nullptr) {
            double const major = con.base.major_axis.len();
            position const apex =
                con.base.centre - (major * con.cosine_angle / con.sine_angle) * vector(con.base.normal);
            double const t = seam->int_curve->param(apex);
            if (first->before_cont != cont_in) {
                face_face_int *last = first;
                while (last->next != nullptr)
                    last = last->next;
                if (last->after_cont == cont_in) {
                    if ((last->int_point - apex).len() <= resabs) {
                        last->after_cont = cont_out;
                    } else {
                        face_face_int *ff = new face_face_int;
                        ff->int_point = apex;
                        ff->param = t;
                        ff->before_cont = cont_in;
                        ff->after_cont = cont_out;
                        last->next = ff;
                    }
                }
            } else if ((first->int_point - apex).len() <= resabs) {
                first->before_cont = cont_out;
            } else {
                face_face_int *ff = new face_face_int;
                ff->int_point = apex;
                ff->param = t;
                ff->before_cont = cont_out;
                ff->after_cont = cont_in;
                ff->next = first;
                crossings->ff_list = ff;
            }
        }
    } else if ((kind == 3 || kind == 4) && seam != nullptr) {
        struct {
            surf_surf_term const *term;
            double param;
            char const *format;
        } const ends[2] = {
            {seam->start_term, seam->start_param, "start pole=(%g,%g,%g) t=(%g) %s\n"},
            {seam->end_term, seam->end_param, "end pole=(%g,%g,%g) t=(%g) %s\n"},
        };
        for (auto const &end : ends) {
            if (end.term == nullptr)
                continue;
            position const p = end.term->point;
            point_face_containment const where = point_in_face(p, face, transform, NULL_REF);
            if (traced(30))
                obri_fprintf(debug_file_ptr, end.format, p.x(), p.y(), p.z(), end.param,
                             where == point_face_inside     ? "on face"
                             : where == point_face_boundary ? "on boundary"
                                                            : "outside face");
            if (where == point_face_inside)
                zk_insert_pole(p, end.param, crossings);
        }
    }
    if (traced(30)) {
        obri_fprintf(debug_file_ptr, "\nff_list after adding poles\n");
        print_crossings(crossings);
        obri_fprintf(debug_file_ptr, "\n");
    }
}

void zk_split_face_along_seam(FACE *face, transf const &transform, surface const &surf, ENTITY_LIST &faces) {
    if (traced(20))
        obri_fprintf(debug_file_ptr, "zk_split_face_along_seam(face=%p)\n", (void *)face);
    if (face == nullptr)
        return;
    box const face_box = get_face_box(face, is_null_ref(transform) ? nullptr : &transform);
    surf_surf_int *seams = nullptr;
    surface *aux[2] = {nullptr, nullptr};
    surf_surf_int *seam = nullptr;
    ff_header *crossings = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        zk_seam_on_surface(surf, face_box, seams, aux);
        if (seams == nullptr) {
            if (traced(30))
                obri_fprintf(debug_file_ptr, "no seam curve for surface\n");
        } else {
            FACE *copy = zk_copy_face_topo(face);
            new SHELL(copy, nullptr, nullptr);
            zk_add_poles_to_boundary(surf, copy, transform);
            ENTITY_LIST to_cut;
            to_cut.add(copy);
            for (int k = 0; seams != nullptr; ++k) {
                seam = seams;
                seams = seams->next;
                seam->next = nullptr;
                ENTITY_LIST pieces;
                to_cut.init();
                for (ENTITY *e = to_cut.next(); e != nullptr; e = to_cut.next()) {
                    FACE *f = static_cast<FACE *>(e);
                    if (traced(30)) {
                        obri_fprintf(debug_file_ptr, "face to split;\n");
                        debug_entity(f, debug_file_ptr);
                    }
                    surface const &second = aux[k] ? *aux[k] : static_cast<surface const &>(NULL_REF);
                    zk_trim_curves_to_face(f, transform, surf, second, seam, crossings);
                    zk_add_poles_to_ff_list(surf, f, transform, seam, crossings);
                    bool along_edges = crossings != nullptr && crossings->ff_list != nullptr;
                    for (face_face_int *ff = crossings ? crossings->ff_list : nullptr; ff; ff = ff->next)
                        if (ff->before_cont == cont_in || ff->after_cont == cont_in)
                            along_edges = false;
                    if (along_edges) {
                        if (traced(30)) {
                            obri_fprintf(debug_file_ptr, "all seam edges already on face\n");
                            seam->debug(debug_file_ptr);
                            obri_fprintf(debug_file_ptr, "\n");
                            print_crossings(crossings);
                            obri_fprintf(debug_file_ptr, "\n");
                        }
                        pieces.add(f);
                    } else {
                        int const before = pieces.count();
                        zk_split_face(f, transform, surf, aux[k], seam, crossings, pieces);
                        if (traced(30))
                            for (int i = before; i < pieces.count(); ++i) {
                                obri_fprintf(debug_file_ptr, "split face %d \n", i);
                                debug_entity(pieces[i], debug_file_ptr);
                            }
                    }
                    zk_delete_ff_header(crossings);
                    crossings = nullptr;
                }
                zk_delete_ss_list(seam);
                seam = nullptr;
                to_cut.clear();
                delete aux[k];
                aux[k] = nullptr;
                pieces.init();
                for (ENTITY *e = pieces.next(); e != nullptr; e = pieces.next())
                    to_cut.add(e);
            }
            to_cut.init();
            for (ENTITY *e = to_cut.next(); e != nullptr; e = to_cut.next())
                faces.add(e);
        }
    EXCEPTION_CATCH(true)
        zk_delete_ff_header(crossings);
        zk_delete_ss_list(seam);
        zk_delete_ss_list(seams);
        delete aux[0];
        delete aux[1];
    EXCEPTION_END
    if (faces.iteration_count() == 0)
        faces.add(face);
}

void zk_make_disjoint_faces(FACE *face, ENTITY_LIST &faces) {
    if (face == nullptr)
        return;
    SURFACE const *geometry = face->geometry();
    if (geometry != nullptr && get_surface_genus(geometry->equation())) {
        fix_non_zero_genus_face(face);
        for (FACE *f = face; f != nullptr; f = f->next_face())
            faces.add(f);
    } else {
        sort_out_ctmt(face, faces);
    }
}

void zk_delete_split_face(FACE *face) {
    ENTITY_LIST chain, shells, coedges, edges, vertices;
    for (FACE *f = face; f != nullptr && chain.lookup(f) < 0; f = f->next_in_list()) {
        chain.add(f);
        if (f->shell())
            shells.add(f->shell());
    }
    // A shell left with no face of its own (the one a seam split gives its copy) goes too, so
    // that nothing is left held by nothing.
    ENTITY_LIST emptied;
    shells.init();
    for (ENTITY *e = shells.next(); e != nullptr; e = shells.next()) {
        SHELL *s = static_cast<SHELL *>(e);
        bool all = s->wire() == nullptr && s->subshell() == nullptr && s->lump() == nullptr;
        for (FACE *f = s->face(); f != nullptr && all; f = f->next_in_list())
            all = chain.lookup(f) >= 0;
        if (all)
            emptied.add(s);
    }
    chain.init();
    for (ENTITY *e = chain.next(); e != nullptr; e = chain.next())
        for (LOOP *l = static_cast<FACE *>(e)->loop(); l != nullptr; l = l->next()) {
            ENTITY_LIST seen;
            for (COEDGE *c = l->start(); c != nullptr && seen.lookup(c) < 0; c = c->next()) {
                seen.add(c);
                coedges.add(c);
            }
        }
    // An edge goes with the coedge it names only when every coedge on it goes too, and a vertex
    // with the edge it names only when every edge it lists goes: what a face outside the chain
    // still uses stays.
    coedges.init();
    for (ENTITY *e = coedges.next(); e != nullptr; e = coedges.next()) {
        COEDGE *c = static_cast<COEDGE *>(e);
        EDGE *edge = c->edge();
        if (edge == nullptr || edge->coedge() != c)
            continue;
        bool only_chain = true;
        int steps = 0;
        for (COEDGE *p = c->partner(); p != nullptr && p != c && steps < coedges.count() + 1; p = p->partner(), ++steps)
            only_chain = only_chain && coedges.lookup(p) >= 0;
        if (only_chain && steps <= coedges.count())
            edges.add(edge);
    }
    // The ends of the chain's edges that stay stay too.
    ENTITY_LIST kept;
    coedges.init();
    for (ENTITY *e = coedges.next(); e != nullptr; e = coedges.next())
        if (EDGE *edge = static_cast<COEDGE *>(e)->edge(); edge != nullptr && edges.lookup(edge) < 0) {
            for (VERTEX *v : {edge->start(), edge->end()})
                if (v != nullptr)
                    kept.add(v);
        }
    edges.init();
    for (ENTITY *e = edges.next(); e != nullptr; e = edges.next()) {
        EDGE *edge = static_cast<EDGE *>(e);
        for (VERTEX *v : {edge->start(), edge->end()}) {
            if (v == nullptr || v->edge(0) != edge || kept.lookup(v) >= 0)
                continue;
            bool only_chain = true;
            for (int i = 1, n = v->count_edges(); i < n && only_chain; ++i)
                only_chain = v->edge(i) == nullptr || edges.lookup(v->edge(i)) >= 0;
            if (only_chain)
                vertices.add(v);
        }
    }
    chain.init();
    for (ENTITY *e = chain.next(); e != nullptr; e = chain.next()) {
        FACE *f = static_cast<FACE *>(e);
        for (LOOP *l = f->loop(); l != nullptr;) {
            LOOP *next_loop = l->next();
            l->lose();
            l = next_loop;
        }
        f->lose();
    }
    for (ENTITY_LIST *list : {&edges, &coedges, &vertices, &emptied}) {
        list->init();
        for (ENTITY *e = list->next(); e != nullptr; e = list->next())
            e->lose();
    }
}

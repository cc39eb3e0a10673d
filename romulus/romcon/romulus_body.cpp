// The body built from the reader's tables: points, curves and surfaces, vertices and edges,
// then coedges, loops, faces, shells, one lump and the body.

#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "romulus/romcon/romcon_errmod.h"
#include "romulus/romcon/romulus_geometry.h"
#include "romulus/romcon/romulus_records.h"

namespace {

// A record type that must be present.
rom_type_info required(char const *name) {
    get_rec_st(name);  // raises ROM_BAD_RECORD for an absent one
    return rom_type(name);
}

// Index of a property the conversion cannot do without. One the schema lacks is reported through
// p_error under its record type and name, and the value type is checked once here, so the loops
// over records can use the index directly.
int need(rom_type_info const &t, char const *type, char const *name, int value_type) {
    int const p = rom_prop(t, name);
    if (p < 0)
        p_error(type, name);
    rom_require_type(t, p, value_type);
    return p;
}

// As need(), but a property the schema lacks gives a negative index, which callers test with >= 0
// before using it.
int optional(rom_type_info const &t, char const *name, int value_type) {
    int const p = rom_prop(t, name);
    rom_require_type(t, p, value_type);
    return p;
}

// Carries the state of one conversion from step to step. The entity vectors are parallel to the
// record tables: an entry's position is its record number less the first number of its type, so a
// slot must be filled even where no proper entity could be made.
struct builder {
    rom_type_info by, sh, fa, vr, ed, tr, sf, pt, gp, cu;
    // Property indices, -1 until find_props sets them; the optional ones may stay negative.
    int by_se = -1, sh_fs = -1, fa_rv = -1, fa_sf = -1, fa_vr = -1, fa_sl = -1;
    int vr_pt = -1, vr_be = -1, vr_bv = -1, vr_fe = -1, ed_cu = -1, ed_rv = -1;
    int tr_eq = -1, tr_ty = -1, tr_ts = -1, pt_co = -1, pt_gp = -1, gp_co = -1, cu_tr = -1, sf_eq = -1,
        sf_ty = -1;
    // Passed on to the intersection search; null makes each search use a box around its own help
    // point.
    box const *region = nullptr;
    double eq[ROM_MAX_EQ] = {};
    double sf_eqbuf[ROM_MAX_EQ] = {};
    std::vector<char> seen;
    // Per curve record: start and end index the points, and so the vertices, while track indexes
    // the curves list.
    std::vector<int> start, end, track;
    std::vector<APOINT *> points;
    std::vector<CURVE *> curves;
    std::vector<SURFACE *> surfaces;
    std::vector<VERTEX *> vertices;
    std::vector<EDGE *> edges;
    std::vector<SHELL *> shells;
    // Entities made on the way that must not stay in the model: bare curves and surfaces, and
    // edges built only to measure a range. process_data loses them at the end.
    ENTITY_LIST lose;

    void find_types() {
        rom_trace(DEBUG_FLOW, "\tConverting the solid\n");
        rom_trace(DEBUG_FLOW, "\t\tCalculating offsets into Romulus data structure\n");
        by = required("BY");
        get_rec_st("SH");
        sh = rom_type("SH");
        fa = required("FA");
        vr = required("VR");
        get_rec_st("ED");
        ed = rom_type("ED");
        get_rec_st("TR");
        tr = rom_type("TR");
        sf = required("SF");
        pt = required("PT");
        get_rec_st("GP");
        gp = rom_type("GP");
        get_rec_st("CU");
        cu = rom_type("CU");
    }

    void find_props() {
        by_se = optional(by, "SE", ROM_POINTER);
        // Without "SE" the body lists no shells, and make_topology puts all the faces in a single
        // one, so "FS" is asked for only when shells are listed.
        if (by_se >= 0) {
            sh_fs = rom_prop(sh, "FS");
            if (sh_fs < 0)
                p_error("SH", "FS");
        }
        fa_rv = need(fa, "FA", "RV", ROM_INTEGER);
        fa_sf = need(fa, "FA", "SF", ROM_POINTER);
        fa_vr = need(fa, "FA", "VR", ROM_POINTER);
        vr_pt = need(vr, "VR", "PT", ROM_POINTER);
        vr_be = need(vr, "VR", "BE", ROM_POINTER);
        vr_bv = need(vr, "VR", "BV", ROM_POINTER);
        vr_fe = need(vr, "VR", "FE", ROM_INTEGER);
        // A body may have no edges, tracks or curves at all; their properties are demanded only if
        // there are records to read them from.
        if (ed.count > 0) {
            ed_cu = need(ed, "ED", "CU", ROM_POINTER);
            ed_rv = need(ed, "ED", "RV", ROM_INTEGER);
        }
        if (tr.count > 0) {
            tr_eq = need(tr, "TR", "EQ", ROM_REAL);
            tr_ty = need(tr, "TR", "TY", ROM_INTEGER);
        }
        pt_co = need(pt, "PT", "CO", ROM_REAL);
        pt_gp = optional(pt, "GP", ROM_POINTER);
        if (pt_gp >= 0) {
            if (gp.index < 0)  // PT points at a type the schema lacks
                rom_bad_record();
            gp_co = need(gp, "GP", "CO", ROM_REAL);
        }
        if (cu.count > 0)
            cu_tr = need(cu, "CU", "TR", ROM_POINTER);
        sf_eq = need(sf, "SF", "EQ", ROM_REAL);
        sf_ty = need(sf, "SF", "TY", ROM_INTEGER);
        fa_sl = optional(fa, "SL", ROM_POINTER);
        tr_ts = optional(tr, "TS", ROM_POINTER);
        // Here the PT records hold the coordinates themselves. Making gp stand for pt lets
        // make_geometry and point_index work the same way in both layouts, so this has to be done
        // before either runs.
        if (pt_gp < 0) {
            gp = pt;
            gp_co = pt_co;
        }
        if (by.count < 1)
            rom_bad_record();
        rom_trace(DEBUG_DETAILS, "Body count:       %d\n", by.count);
        rom_trace(DEBUG_DETAILS, "Surface count:    %d\n", sf.count);
        rom_trace(DEBUG_DETAILS, "Curve count:      %d\n", cu.count);
        rom_trace(DEBUG_DETAILS, "Track count:      %d\n", tr.count);
        rom_trace(DEBUG_DETAILS, "Point count:      %d\n", pt.count);
        if (pt_gp >= 0)
            rom_trace(DEBUG_DETAILS, "Geom-point count: %d\n", gp.count);
    }

    // The geometric point of a PT record, as an index into the point list.
    int point_index(int v) {
        // Two vertex records that lead to the same geometric point get the same index, and through
        // it share one VERTEX. If gp.first is 20 and the pointer reads 23, the index is 3.
        int const p = rom_ptr(v, vr_pt, 0, pt);
        int const g = pt_gp >= 0 ? rom_ptr(p, pt_gp, 0, gp) : p;
        rom_trace(DEBUG_ALL, " rec# = %d vr_pt = %d pt_gp = %d\n", v, p, g);
        return g - gp.first;
    }

    // Finds the end points and track of each curve by walking the vertex records. The back edge of
    // a vertex v runs between v and its back vertex "BV", so p and q are the two ends, and the
    // edge's "RV" tells which of them is the start.
    void edge_ends() {
        rom_trace(DEBUG_ALL, " start = %d end = %d\n\n", vr.first, vr.first + vr.count - 1);
        rom_trace(DEBUG_FLOW, "\t\tProcessing curve records\n");
        seen.assign(size_t(cu.count), 0);
        start.assign(size_t(cu.count), 0);
        end.assign(size_t(cu.count), 0);
        track.assign(size_t(cu.count), 0);
        for (int v = vr.first; v < vr.first + vr.count; ++v) {
            int const p = point_index(v);
            int const be = rom_ptr(v, vr_be, 0, ed, true);
            int const bv = rom_ptr(v, vr_bv, 0, vr);
            rom_trace(DEBUG_ALL, " be = %d bv = %d\n", be, bv);
            // Vertices without a back edge are left for make_edges, which gives the isolated ones
            // an edge of their own.
            if (be == 0) {
                rom_trace(DEBUG_ALL, " >>>  this vertex has no back edge  <<<\n");
                continue;
            }
            int const q = point_index(bv);
            int const c = rom_ptr(be, ed_cu, 0, cu);
            int const t = rom_ptr(c, cu_tr, 0, tr);
            rom_trace(DEBUG_ALL, " be = %d cu = %d tr = %d", be, c, t);
            int const k = c - cu.first;
            // Several edge records can share one curve, as on the two sides of an edge. The first
            // one reached settles the ends; swapping by "RV" gives a direction that belongs to the
            // curve and not to the side it was reached from.
            if (!seen[size_t(k)]) {
                seen[size_t(k)] = 1;
                // If v lies at point 5 and its back vertex at point 8, a nonzero "RV" gives start
                // 5 and end 8, and zero gives start 8 and end 5.
                if (rom_int(be, ed_rv) != 0) {
                    start[size_t(k)] = p;
                    end[size_t(k)] = q;
                } else {
                    start[size_t(k)] = q;
                    end[size_t(k)] = p;
                }
                track[size_t(k)] = t - tr.first;
            }
            rom_trace(DEBUG_ALL, " cu = %d start = %d end = %d tr = %d\n", k, start[size_t(k)], end[size_t(k)],
                      track[size_t(k)]);
        }
    }

    void make_geometry() {
        rom_trace(DEBUG_FLOW, "\t\tCreating point list\n");
        double const s = rom_tables().scale;
        for (int g = gp.first; g < gp.first + gp.count; ++g) {
            // A point needs three coordinates; a shorter record fails the reading instead of being
            // filled up.
            if (rom_count(g, gp_co) < 3)
                rom_bad_record();
            points.push_back(new APOINT(rom_real(g, gp_co, 0) * s, rom_real(g, gp_co, 1) * s, rom_real(g, gp_co, 2) * s));
        }
        rom_trace(DEBUG_FLOW, "\t\tCreating curve list\n");
        for (int t = tr.first; t < tr.first + tr.count; ++t)
            curves.push_back(rom_make_curve(t, eq, region, lose));
        rom_trace(DEBUG_FLOW, "\t\tCreating surface list\n");
        rom_surface_counts counts = {};
        for (int f = sf.first; f < sf.first + sf.count; ++f) {
            // The last argument asks for a bare SURFACE when the equation is unusable, so the list
            // keeps one entry per record. The bare one goes on the lose list, and make_face leaves
            // such a face without a surface.
            SURFACE *made = rom_make_surface(f, sf_eqbuf, &counts, true);
            if (made->identity(2) < 0)
                lose.add(made);
            surfaces.push_back(made);
        }
        rom_trace(DEBUG_FLOW, "Surface types read in:\n");
        rom_trace(DEBUG_FLOW, "    plane:    %d\n", counts.plane);
        rom_trace(DEBUG_FLOW, "    cylinder: %d\n", counts.cylinder);
        rom_trace(DEBUG_FLOW, "    cone:     %d\n", counts.cone);
        rom_trace(DEBUG_FLOW, "    sphere:   %d\n", counts.sphere);
        rom_trace(DEBUG_FLOW, "    torus:    %d\n", counts.torus);
        rom_trace(DEBUG_FLOW, "\t\tCreating vertex list\n");
        for (APOINT *p : points)
            vertices.push_back(new VERTEX(p));
    }

    // Makes one edge per curve record, at the same index, and then appends the edges of isolated
    // vertices from index cu.count on. Needs the ends found by edge_ends and the lists of
    // make_geometry.
    void make_edges() {
        rom_trace(DEBUG_FLOW, "\t\tCreating edge list\n");
        for (int k = 0; k < cu.count; ++k) {
            if (!seen[size_t(k)]) {  // no loop reaches it: its slot stays empty
                edges.push_back(nullptr);
                continue;
            }
            CURVE *c = curves[size_t(track[size_t(k)])];
            // A bare curve has no geometry behind it; the edge is then made without a curve.
            if (c->identity(2) < 0)
                c = nullptr;
            VERTEX *s = vertices[size_t(start[size_t(k)])], *e = vertices[size_t(end[size_t(k)])];
            auto *edge = new EDGE(s, e, c, 0);
            if (c && c->equation().type() == 11) {
                // An intersection curve is cut down to the part the edge covers. This first edge
                // serves only to work out the parameter range between the two vertices, and is
                // replaced below.
                lose.add(edge);
                interval r = edge->param_range();
                CURVE *restricted = restricted_intcurve(static_cast<INTCURVE *>(c), r);
                if (r.end_pt() < r.start_pt()) {
                    rom_trace(DEBUG_FLOW, "OBRI intcurve direction doesn't match ");
                    rom_trace(DEBUG_FLOW, "romulus\n");
                    lose.add(restricted);
                    sys_error(ROM_BAD_INTDIR);
                }
                edge = new EDGE(s, e, restricted, 0);
                // The vertices must refer to the final edge, since the temporary one is about to
                // be lost. backup() comes before each change so that the modeller can roll it
                // back.
                s->backup();
                s->set_edge(edge);
                e->backup();
                e->set_edge(edge);
            }
            edges.push_back(edge);
        }
        // Isolated vertices: one curveless closed edge per point.
        int const extra_base = ed.first + ed.count;
        int n = 0;
        for (int v = vr.first; v < vr.first + vr.count; ++v) {
            if (rom_int(v, vr_be) != 0 || rom_int(v, vr_fe) != 0)
                continue;
            VERTEX *x = vertices[size_t(point_index(v))];
            int j = 0;
            // Vertex records on the same point share one edge, so look for one already made for
            // this vertex.
            while (j < n && edges[size_t(cu.count + j)]->start() != x)
                ++j;
            if (j == n) {
                edges.push_back(new EDGE(x, x, nullptr, 0));
                ++n;
            }
            // The edge's number is written back into the record, past the last real edge record.
            // With ed.first 40 and 12 edges, extra_base is 52, so the second isolated point gets
            // 53, stored at edges[cu.count + 1]. edge_ends must have run before this, as it
            // recognises these vertices by their zero back edge.
            rom_set_int(v, vr_fe, 0, extra_base + j);
            rom_set_int(v, vr_be, 0, extra_base + j);
        }
        extra_count = n;
    }
    int extra_count = 0;

    // Turns the back edge of a vertex record into a coedge. Numbers below extra_base are edge
    // records, resolved through their curve to a slot in edges; those from extra_base on were
    // handed out by make_edges, so that step must come first.
    COEDGE *make_coedge(int w) {
        int const b = rom_int(w, vr_be);
        int const extra_base = ed.first + ed.count;
        EDGE *edge = nullptr;
        int sense = 0;
        if (b < extra_base) {
            int const e = rom_ptr(w, vr_be, 0, ed);
            edge = edges[size_t(rom_ptr(e, ed_cu, 0, cu) - cu.first)];
            // Agrees with edge_ends: where "RV" is 1 the curve's start was taken at the vertex
            // itself, so this loop runs against the edge and the coedge is reversed.
            sense = rom_int(e, ed_rv) == 1 ? 1 : 0;
        } else {
            int const j = b - extra_base;
            if (j >= extra_count)
                rom_bad_record();
            edge = edges[size_t(cu.count + j)];
        }
        if (edge == nullptr)
            rom_bad_record();
        return new COEDGE(edge, sense, nullptr, nullptr);
    }

    LOOP *make_loop(int w0) {
        std::vector<COEDGE *> coedges;
        int w = w0;
        do {
            // A loop cannot visit more vertices than there are records. Without this limit, a
            // chain that falls into a ring not containing w0 would run for ever.
            if (int(coedges.size()) >= vr.count)  // a "BV" chain that never comes back
                rom_bad_record();
            coedges.push_back(make_coedge(w));
            w = rom_ptr(w, vr_bv, 0, vr);
        } while (w != w0);
        size_t const c = coedges.size();
        for (size_t i = 0; i < c; ++i) {
            // The records are followed backwards, from each vertex to its back vertex, so the
            // coedge collected before this one is its next. With three coedges, next of 0 is 2, of
            // 1 is 0 and of 2 is 1; a single coedge becomes its own next and previous.
            coedges[i]->set_next(coedges[(i + c - 1) % c]);
            coedges[i]->set_previous(coedges[(i + 1) % c]);
        }
        return new LOOP(coedges[0], nullptr);
    }

    FACE *make_face(int f) {
        int const sense = rom_int(f, fa_rv) == 1 ? 1 : 0;
        SURFACE *s = surfaces[size_t(rom_ptr(f, fa_sf, 0, sf) - sf.first)];
        if (s->identity(2) < 0)
            s = nullptr;
        std::vector<LOOP *> loops;
        // "VR" holds one vertex per loop, each the starting point of a "BV" chain. A face with no
        // entries gets a null loop.
        int const n = rom_count(f, fa_vr);
        for (int m = 0; m < n; ++m)
            loops.push_back(make_loop(rom_ptr(f, fa_vr, m, vr)));
        for (size_t i = 1; i < loops.size(); ++i)
            loops[i - 1]->set_next(loops[i]);
        return new FACE(loops.empty() ? nullptr : loops[0], nullptr, s, sense);
    }

    // Builds from the bottom up, each level chaining its members before the owner is made from the
    // first of them. Shells come in the order of the body's "SE" list, and the faces of a shell in
    // record order.
    void make_topology(BODY *&body) {
        rom_trace(DEBUG_FLOW, "\t\tCreating topology\n");
        int const nshells = by_se >= 0 ? rom_count(by.first, by_se) : 1;
        // The faces of each shell record, in number order, found in one pass.
        std::vector<std::vector<int>> of_shell(size_t(by_se >= 0 ? sh.count : 1));
        for (int f = fa.first; f < fa.first + fa.count; ++f) {
            if (by_se < 0) {
                of_shell[0].push_back(f);
                continue;
            }
            // A face with no "SL" value, or with one outside the SH records, is put in no shell.
            if (fa_sl < 0 || rom_count(f, fa_sl) < 1)
                continue;
            int const sl = rom_int(f, fa_sl);
            if (sh.holds(sl))
                of_shell[size_t(sl - sh.first)].push_back(f);
        }
        for (int i = 0; i < nshells; ++i) {
            // Positions in of_shell follow the SH records, not the order in "SE", so the shell
            // pointer is turned into an offset. With sh.first 7, a pointer to 9 selects list 2.
            int const k = by_se >= 0 ? rom_ptr(by.first, by_se, i, sh) - sh.first : 0;
            std::vector<FACE *> faces;
            for (int f : of_shell[size_t(k)])
                faces.push_back(make_face(f));
            for (size_t k = 1; k < faces.size(); ++k)
                faces[k - 1]->set_next(faces[k]);
            shells.push_back(new SHELL(faces.empty() ? nullptr : faces[0], nullptr, nullptr));
        }
        for (size_t k = 1; k < shells.size(); ++k)
            shells[k - 1]->set_next(shells[k]);
        auto *lump = new LUMP(shells.empty() ? nullptr : shells[0], nullptr);
        body = new BODY(lump);
    }

    // What no edge or face came to use is not left behind.
    void lose_unused() {
        // Runs after make_topology because edges and faces raise the use counts. Entities already
        // on the lose list are passed over, as process_data loses those and they must not be lost
        // twice.
        for (CURVE *c : curves)
            if (c && c->use_count() == 0 && lose.lookup(c) < 0)
                c->lose();
        for (SURFACE *s : surfaces)
            if (s && s->use_count() == 0 && lose.lookup(s) < 0)
                s->lose();
        for (VERTEX *v : vertices)
            if (v->edge() == nullptr)
                v->lose();
    }
};

}  // namespace

// Converts the reader's tables into a body. The steps depend on each other's results and must keep
// this order: types, properties, edge ends, geometry, edges, topology, cleaning up.
void process_data(BODY *&body, box const *region) {
    builder b;
    b.region = region;
    // Both lookups stay outside the guarded block: they make no entities, so a failure here leaves
    // nothing to clean up.
    b.find_types();
    b.find_props();
    // Built in a local, so that the caller's pointer is assigned only once the guarded block has
    // ended.
    BODY *made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        b.edge_ends();
        b.make_geometry();
        b.make_edges();
        b.make_topology(made);
        b.lose_unused();
    EXCEPTION_CATCH(true)
        for (int i = 0; i < b.lose.count(); ++i)
            if (ENTITY *e = b.lose[i]; e && e != LIST_ENTRY_DELETED)
                e->lose();
        // The true argument above makes this cleanup run after success as well as after an error,
        // which is what disposes of the placeholders in a normal conversion.
        b.lose.clear();
    EXCEPTION_END
    body = made;
}

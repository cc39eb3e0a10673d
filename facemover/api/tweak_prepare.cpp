// The phases of TWEAK around the solution of the faces: candidates for every affected edge and
// vertex before it, the tidying of vanished edges and refused splits after it, and the pinning
// of an edge or vertex for the next operation.

#include <math.h>

#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_loop.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_merge.h"
#include "facemover/api/lop_scribe.h"
#include "facemover/api/lop_shadow.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "facemover/api/tweak_phases.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/merge_lists.h"
#include "outside/boolkit/same_surfaces.h"
#include "outside/buildkit/coedge_pcurve.h"

namespace {

struct prep_walk {
    TWEAK *t;
};

// First pass over the edges: gives each affected edge an attribute holding its candidate curves.
// Edges that have one are skipped, which also covers the second visit from the partner, and
// settled cross edges are left to cross_edge_preparation.
int edge_preparation(COEDGE *c, int i, void *d) {
    TWEAK *t = static_cast<prep_walk *>(d)->t;
    EDGE *e = c->edge();
    if (isolated_vertex(c) || e == nullptr || find_lop_attrib(e) != nullptr)
        return 1;
    if (cross_edge(c) && cross_edge_settled(c, t))
        return 1;
    int ok = 1;
    ATTRIB_LOP_EDGE *a = nullptr;
    ATTRIB_LOP_EDGE *before = c->previous() && c->previous()->edge() ? find_lop_attrib(c->previous()->edge()) : nullptr;
    // At an indeterminate vertex the candidates are derived from the previous edge's attribute
    // instead of from the two surfaces, so the order in which the scan visits coedges matters
    // here.
    if (lop_indeterminate_vertex(c) && before != nullptr)
        a = new ATTRIB_LOP_EDGE(e, *before, ok);
    else
        a = new ATTRIB_LOP_EDGE(e, c, t->tool_surface(i), c->partner(), t->get_surface(c->partner()), t->inter_box(),
                                ok);
    if (!ok)
        return 0;
    // An open edge with no candidate curve is not an error at this point, as it may vanish; only a
    // closed one fails.
    if (a->no_of_geom_curves() > 0)
        return 1;
    if (e->start() == e->end()) {
        // A closed edge cannot simply vanish.
        lop_error(LOP_TWK_NO_EDGE, 0);
        return 0;
    }
    return 1;
}

// Second pass, for the settled cross edges the first one skipped. It tries a curve cut across the
// spine at a solved end vertex, and falls back to the two new surfaces when no such vertex, point
// or direction is found.
int cross_edge_preparation(COEDGE *c, int i, void *d) {
    TWEAK *t = static_cast<prep_walk *>(d)->t;
    EDGE *e = c->edge();
    if (isolated_vertex(c) || e == nullptr || find_lop_attrib(e) != nullptr || !cross_edge(c) ||
        !cross_edge_settled(c, t))
        return 1;
    // The end of c is preferred when it is not a three-edge vertex. Otherwise the partner's end,
    // which is the start of c, is tried by the same test; w stays null if neither qualifies.
    VERTEX *w = nullptr;
    if (!three_edge_vertex(c))
        w = c->end();
    else if (c->partner() && !three_edge_vertex(c->partner()))
        w = c->partner()->end();
    SURFACE *s1 = t->tool_surface(i);
    SURFACE *s2 = t->get_surface(c->partner());
    ATTRIB_LOP_EDGE *a = nullptr;
    int ok = 0;
    if (w != nullptr) {
        int vok = 0;
        ATTRIB_LOP_VERTEX *va = new ATTRIB_LOP_VERTEX(w, lop_face_of(c), s1, t->inter_box(), t, 0, vok);
        if (vok && va->no_of_geom_points() > 0) {
            position const p = va->geom_point(0);
            // The spine of s1 is asked first and that of s2 only if s1 gives a zero vector. A zero
            // vector must not reach normalise, so without a direction the section is not built.
            vector dv = spine_direction(s1, p);
            if (dv.len() == 0.0)
                dv = spine_direction(s2, p);
            if (dv.len() != 0.0) {
                // The new edge is the section of S1 across the blend's spine.
                SURFACE *section = make_surface(plane(p, normalise(dv)));
                a = new ATTRIB_LOP_EDGE(e, c, s1, c->partner(), section, t->inter_box(), ok);
                // A use count of zero means that no attribute took hold of the section surface, so
                // it has to be deleted here.
                if (section->use_count() == 0)
                    section->lose();
            }
        }
    }
    if (a == nullptr || !ok) {
        // The edge had no attribute on entry, so one found now comes from the failed section
        // attempt. It must go before the replacement is made, or the edge would carry two.
        if (ATTRIB_LOP_EDGE *old = find_lop_attrib(e))
            old->lose();
        a = new ATTRIB_LOP_EDGE(e, c, s1, c->partner(), s2, t->inter_box(), ok);
    }
    if (!ok || a->no_of_geom_curves() == 0) {
        lop_error(LOP_TWK_NO_EDGE, 0);
        return 0;
    }
    return 1;
}

// Solves the start vertex of each coedge once. An isolated vertex keeps its present point, and
// indeterminate vertices wait for indeterminate_preparation.
int vertex_preparation(COEDGE *c, int i, void *d) {
    TWEAK *t = static_cast<prep_walk *>(d)->t;
    VERTEX *v = c->start();
    if (v == nullptr || find_lop_attrib(v) != nullptr || lop_indeterminate_vertex(c))
        return 1;
    ATTRIB_LOP_VERTEX *a = nullptr;
    int ok = 1;
    if (isolated_vertex(c))
        a = new ATTRIB_LOP_VERTEX(v);
    else
        a = new ATTRIB_LOP_VERTEX(v, t->face(i), t->tool_surface(i), t->inter_box(), t, 1, ok);
    if (!ok)
        return 0;
    if (a->no_of_geom_points() > 0)
        return 1;
    // A vertex due to be split may have no single point. Its attribute is dropped without an
    // error, and prepare_vert gives a new one to each recorded split vertex that has none.
    if (a->splitting()) {
        a->lose();
        return 1;
    }
    lop_error(LOP_TWK_NO_VERT, 0);
    return 0;
}

// Handles exactly the vertices that vertex_preparation passed over as indeterminate, using the
// coedge as well as the face. Here a vertex without any point is always an error.
int indeterminate_preparation(COEDGE *c, int i, void *d) {
    TWEAK *t = static_cast<prep_walk *>(d)->t;
    VERTEX *v = c->start();
    if (v == nullptr || find_lop_attrib(v) != nullptr || !lop_indeterminate_vertex(c))
        return 1;
    int ok = 1;
    ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(v, t->face(i), t->tool_surface(i), c, ok);
    if (!ok)
        return 0;
    if (a->no_of_geom_points() == 0) {
        lop_error(LOP_TWK_NO_VERT, 0);
        return 0;
    }
    return 1;
}

int collect_edge(COEDGE *c, int, void *d) {
    TWEAK *t = static_cast<prep_walk *>(d)->t;
    ATTRIB_LOP_EDGE *a = c->edge() ? find_lop_attrib(c->edge()) : nullptr;
    // Losing the attribute right after recording the edge keeps the partner's visit from recording
    // it a second time.
    if (a != nullptr && a->kill_me()) {
        t->zero_edges_add(c->edge());
        a->lose();
    }
    return 1;
}

}  // namespace

int TWEAK::prepare_edge() {
    prep_walk w{this};
    int r = scan_face_array_coedge(n_faces_, faces_, edge_preparation, &w);
    // Cross edges come after all ordinary edges, and only if those succeeded.
    if (r)
        r = scan_face_array_coedge(n_faces_, faces_, cross_edge_preparation, &w);
    return r;
}

int TWEAK::prepare_vert() {
    prep_walk w{this};
    int r = scan_face_array_coedge(n_faces_, faces_, vertex_preparation, &w);
    if (r)
        r = scan_face_array_coedge(n_faces_, faces_, indeterminate_preparation, &w);
    for (int i = 0; i < split_vertices_count(); ++i) {
        VERTEX *v = split_vertices(i);
        if (v != nullptr && find_lop_attrib(v) == nullptr)
            new ATTRIB_LOP_VERTEX(v, this);
    }
    return r;
}

int TWEAK::collect_eds() {
    prep_walk w{this};
    return scan_face_array_coedge(n_faces_, faces_, collect_edge, &w);
}

int TWEAK::tidy_topol() {
    int r = 1;
    // A failing removal does not stop the others; the last one's result stands.
    for (int i = 0; i < zero_edges_count(); ++i) {
        EDGE *e = zero_edges(i);
        // An edge that no longer has a coedge is passed over, since lop_kev works from one.
        if (e != nullptr && e->coedge() != nullptr)
            r = lop_kev(e->coedge());
    }
    // Emptying the list keeps a later call from handling edges that are already removed.
    zero_edges_clear();
    return r;
}

// This overload without an argument is the phase itself; split_vertices(i) reads the recorded
// vertices. Loop attributes are dropped first, whatever the outcome, and then any recorded split
// vertex ends the phase with a topology error.
int TWEAK::split_vertices() {
    for (int i = 0; i < n_faces_; ++i)
        for (LOOP *l = faces_[i] ? faces_[i]->loop() : nullptr; l; l = l->next())
            if (ATTRIB_LOP_LOOP *a = find_lop_attrib(l))
                a->lose();
    if (split_vertices_count() == 0)
        return 1;
    lop_error(LOP_TWK_TOPOL_CHANGE, 0);
    return 0;
}

int TWEAK::set_face_sf(int i) {
    FACE *f = faces_[i];
    SHELL *sh = f->shell();
    LUMP *lu = sh ? sh->lump() : nullptr;
    BODY *b = lu ? lu->body() : nullptr;
    // Cached bounds of the face and of each owner above it were made with the old surface, so all
    // of them are cleared to be computed anew. A missing owner ends the chain, leaving the
    // pointers above it null.
    f->set_bound(nullptr);
    if (sh)
        sh->set_bound(nullptr);
    if (lu)
        lu->set_bound(nullptr);
    if (b)
        b->set_bound(nullptr);
    // Attributes must move while f->geometry() still gives the old surface; after set_geometry
    // both arguments would be the same one.
    lop_move_attrib(f->geometry(), tool_surface(i));
    f->set_geometry(tool_surface(i));
    return 1;
}

int add_missing_pcurves(COEDGE *c) {
    if (c == nullptr || isolated_vertex(c))
        return 1;
    // Each side is judged on its own: one may already have a pcurve or lie on a surface without
    // parameters while the other still needs one.
    for (COEDGE *x : {c, c->partner()}) {
        FACE *f = lop_face_of(x);
        if (x == nullptr || x->geometry() != nullptr || f == nullptr || f->geometry() == nullptr)
            continue;
        if (f->geometry()->equation().parametric())
            zk_add_pcurve_to_coedge(x, 0, 0);
    }
    return 1;
}

vector spine_direction(SURFACE *s, position const &p) {
    if (s == nullptr)
        return vector(0, 0, 0);
    surface const &sf = s->equation();
    if (sf.type() == 2)
        return static_cast<cone const &>(sf).base.normal;
    if (sf.type() == 4) {
        torus const &t = static_cast<torus const &>(sf);
        // The cross product is tangent to the spine circle. With the centre at the origin, the
        // normal along z and p at (5, 0, 0), it is (0, -5, 0), which normalises to (0, -1, 0). On
        // the torus axis it is zero, so no direction is given.
        vector const d = (p - t.centre) * t.normal;
        return d.len() > 0 ? vector(normalise(d)) : vector(0, 0, 0);
    }
    // Pipe and rolling-ball spline surfaces come with their own spine curves, which this
    // system's splines do not carry yet: no direction.
    return vector(0, 0, 0);
}

int lop_fix_edge(EDGE *e, CURVE *cu) {
    if (e == nullptr)
        return 0;
    // An earlier pin or leftover attribute is replaced, so that the edge carries one at most.
    if (ATTRIB_LOP_EDGE *a = find_lop_attrib(e))
        a->lose();
    if (cu != nullptr) {
        // The box is centred on the origin and sized by the ratio of the tolerances. With resabs
        // 1e-6 and resnor 1e-10 it runs from -10000 to 10000 on each axis.
        double const b = resabs / resnor;
        new ATTRIB_LOP_EDGE(e, cu, lop_edge_dir_unknown, box(position(-b, -b, -b), position(b, b, b)));
    } else {
        new ATTRIB_LOP_EDGE(e);
    }
    return 1;
}

int lop_fix_vertex(VERTEX *v, APOINT *pt) {
    if (v == nullptr)
        return 0;
    if (ATTRIB_LOP_VERTEX *a = find_lop_attrib(v))
        a->lose();
    if (pt != nullptr)
        new ATTRIB_LOP_VERTEX(v, pt, nullptr);
    else
        new ATTRIB_LOP_VERTEX(v);
    return 1;
}

namespace {

int periodic_spline(SURFACE *s) {
    if (s == nullptr || s->equation().type() != 10)
        return 0;
    return s->equation().periodic_u() || s->equation().periodic_v();
}

int sense_of(FACE *f) { return f && f->sense() != 0 ? 1 : 0; }

// The merge callback receives just the two faces, so the face to keep is passed through this
// variable. It is set only around the merge_edge_list call in add_props, which makes that call
// non-reentrant.
FACE *prop_face = nullptr;

// Refuses every merge that would keep another face, so the face held in the operation's array is
// the survivor.
int only_into_prop_face(FACE *kept, FACE *) { return kept == prop_face; }

// Adds the coedges of every loop. The walk also stops at a null next, so an open loop is handled.
void face_coedges(FACE *f, ENTITY_LIST &out) {
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *c = l->start();
        if (c == nullptr)
            continue;
        do {
            out.add(c);
            c = c->next();
        } while (c && c != l->start());
    }
}

}  // namespace

// Adds an extra edge to a face with several loops whose surface changes from something other than
// a periodic spline to a periodic one. The edge runs along a parameter line of the present
// surface; where the scribe splits the face, the pieces are joined again.
int TWEAK::add_props() {
    int r = 1;
    for (int i = 0; r && i < n_faces_; ++i) {
        FACE *f = faces_[i];
        LOOP *l0 = f->loop();
        COEDGE *c0 = l0 ? l0->start() : nullptr;
        if (c0 == nullptr || l0->next() == nullptr)
            continue;
        if (periodic_spline(get_old_surface(c0)) || !periodic_spline(get_surface(c0)))
            continue;
        surface const &s = f->geometry()->equation();
        curve *line = nullptr;
        // The line is taken at the middle of the periodic range: for v from -pi to pi it lies at v
        // = 0. The v direction is preferred when both are periodic.
        if (s.periodic_v())
            line = s.u_param_line(s.param_range_v().mid_pt());
        else if (s.periodic_u())
            line = s.v_param_line(s.param_range_u().mid_pt());
        if (line == nullptr)
            continue;
        ENTITY_LIST before;
        face_coedges(f, before);
        // The line is handed to lop_scribe, so a separate copy is kept for the test below and
        // deleted here afterwards.
        curve *probe = line->make_copy();
        r = lop_scribe(f, line, inter_box_, 1);
        ENTITY_LIST after, seams;
        face_coedges(f, after);
        after.init();
        for (ENTITY *e = after.next(); e; e = after.next()) {
            COEDGE *c = static_cast<COEDGE *>(e);
            // Coedges present before the scribe are ignored, leaving only new ones that have a
            // partner.
            if (before.lookup(c) >= 0 || c->edge() == nullptr || c->partner() == nullptr)
                continue;
            // The midpoint of the edge decides whether it lies on the scribed line. An edge with
            // both coedges in one loop does not separate two faces, so it is no seam and stays.
            if (!probe->test_point(
                    c->edge()->geometry()->equation().eval_position(c->edge()->param_range().mid_pt())) ||
                c->loop() == c->partner()->loop())
                continue;
            FACE *g = c->partner()->loop()->face();
            if (same_surfaces(f->geometry(), sense_of(f), g->geometry(), sense_of(g)))
                seams.add(c->edge());
        }
        delete probe;
        if (r && seams.count() > 0) {
            ENTITY_LIST none;
            prop_face = f;
            merge_edge_list(seams, none, only_into_prop_face);
            prop_face = nullptr;
        }
        if (!r)
            lop_error(LOP_TWK_INTERNAL, 0);
    }
    return r;
}

// Makes the pcurves around each loop continuous in parameter space on periodic surfaces. The faces
// of the operation and their neighbours are gathered once each, then each coedge's start is
// compared with the end of the one before.
int TWEAK::fix_pcurves() {
    std::vector<FACE *> todo;
    auto take = [&](FACE *f) {
        for (FACE *g : todo)
            if (g == f)
                return;
        if (f)
            todo.push_back(f);
    };
    for (int i = 0; i < n_faces_; ++i)
        for (LOOP *l = faces_[i]->loop(); l; l = l->next()) {
            COEDGE *c = l->start();
            if (c == nullptr)
                continue;
            do {
                if (c->partner())
                    take(lop_face_of(c->partner()));
                c = c->next();
            } while (c && c != l->start());
        }
    for (int i = 0; i < n_faces_; ++i)
        take(faces_[i]);
    for (FACE *f : todo) {
        if (f->geometry() == nullptr || !f->geometry()->equation().parametric())
            continue;
        surface const &s = f->geometry()->equation();
        for (LOOP *l = f->loop(); l; l = l->next()) {
            COEDGE *c = l->start();
            if (c == nullptr)
                continue;
            par_pos prev(0, 0);
            do {
                if (c->geometry() != nullptr && c->edge() != nullptr && c->edge()->geometry() != nullptr) {
                    interval const range = c->edge()->param_range();
                    // A reversed coedge runs its edge with negated parameters: the range 2 to 5
                    // becomes -5 to -2, so t0 and t1 are start and end in the coedge's own
                    // direction.
                    int const rev = c->sense() != 0;
                    double const t0 = rev ? -range.end_pt() : range.start_pt();
                    double const t1 = rev ? -range.start_pt() : range.end_pt();
                    par_pos const start = c->geometry()->equation().eval_position(c->start()->geometry()->coords(), t0);
                    unit_vector const n = s.eval_normal(start);
                    // The first coedge is the reference and is never shifted. At a singular point,
                    // or where no normal exists, a parameter is arbitrary, and a jump there says
                    // nothing about the period.
                    if (c != l->start() && (n.x() != 0 || n.y() != 0 || n.z() != 0) && !s.singular_u(start.u) &&
                        !s.singular_v(start.v)) {
                        par_vec shift(0, 0);
                        // More than half a period apart means the two ends lie on different turns.
                        // With period 6.28, a previous end at u = 6.28 and a start at 0, the shift
                        // is 6.28.
                        if (s.periodic_u() && fabs(prev.u - start.u) > 0.5 * s.param_period_u())
                            shift = par_vec(prev.u - start.u, 0);
                        else if (s.periodic_v() && fabs(prev.v - start.v) > 0.5 * s.param_period_v())
                            shift = par_vec(0, prev.v - start.v);
                        if (shift.u != 0 || shift.v != 0) {
                            // A pcurve with other users is copied first, since shifting it in
                            // place would move it for them too.
                            if (c->geometry()->use_count() > 1)
                                c->set_geometry(new PCURVE(c->geometry()));
                            c->geometry()->shift(shift);
                        }
                    }
                    // Taken after any shift, so a correction carries on to the next coedge of the
                    // loop.
                    prev = c->geometry()->equation().eval_position(c->end()->geometry()->coords(), t1);
                }
                c = c->next();
            } while (c && c != l->start());
        }
    }
    return 1;
}

outcome api_tweak_fix_edge(EDGE *edge, CURVE *curve) {
    API_BEGIN
        if (api_check_on())
            check_edge(edge);
        // With checking off, a null edge still ends here as a 0 from lop_fix_edge.
        result = api_result(lop_fix_edge(edge, curve));
    API_END
    return result;
}

outcome api_tweak_fix_vertex(VERTEX *vertex, APOINT *point) {
    API_BEGIN
        if (api_check_on())
            check_vertex(vertex);
        result = api_result(lop_fix_vertex(vertex, point));
    API_END
    return result;
}

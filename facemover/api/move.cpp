/*
 * Moves faces of a body by a rigid transform and lets the TWEAK solver rebuild what lies around
 * them. The API function checks the input, the driver builds a MOVE on a copy of the face array
 * and runs compute. The constructor restates the transform in body coordinates and gives each face
 * that is not a blend a moved copy of its surface. Before the solver starts, compute hangs ready
 * geometry on edges and then on vertices as attributes; the order matters because the vertex pass
 * reads the edge attributes. The overrides after that answer the solver's questions about points
 * and extensions near a moved face.
 */
#include "facemover/api/move.h"

#include <math.h>

#include <memory>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_api_frame.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_pipes.h"
#include "facemover/api/lop_topology.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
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
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/same_surfaces.h"

namespace {

// Accepts turns and translations only: a mirror, a shear or a scale differing from 1 by more than
// resmch gives 0.
int rigid(transf const &t) { return fabs(t.scaling() - 1.0) <= resmch && !t.reflect() && !t.shear(); }

// The image of a point or a direction under the transform's rotation alone.
vector rotated(vector const &v, transf const &t) { return v * t.affine(); }

// An axis (through centre along dir) carried onto itself, sense kept, by a transform without
// translation: the transform fixes the origin and dir, so it turns about a line through the
// origin along dir; the axis is carried onto itself only when its centre stays.
int axis_kept(transf const &t, position const &centre, unit_vector const &dir) {
    return rot_about_axis(t, dir) && ((centre * t) - centre).len() < resabs;
}

// A null face counts as not moved, so callers need not test for a missing neighbour first.
int moved_face(TWEAK const *t, FACE *f) { return f != nullptr && t->get_face_index(f) >= 0; }

// Travels through the void pointer of the vertex walk; guides counts the fixed curves found so
// far.
struct vertex_scan {
    MOVE const *move;
    int guides = 0;
};

int on_moved_face(COEDGE *c, void *m) { return moved_face(static_cast<MOVE *>(m), lop_face_of(c)); }

int has_edge_attrib(COEDGE *c, void *) { return c->edge() && find_lop_attrib(c->edge()) != nullptr; }

// Looks for fixed guides among the edges at a vertex; stops at an isolated vertex.
int find_guide(COEDGE *c, void *data) {
    vertex_scan *s = static_cast<vertex_scan *>(data);
    if (isolated_vertex(c))
        return 0;
    // An edge touching a moved face cannot guide, since its own geometry may change. Returning 1
    // passes over it and keeps the walk going.
    if (moved_face(s->move, lop_face_of(c)) || moved_face(s->move, lop_face_of(c->partner())))
        return 1;
    CURVE *cu = c->edge() ? c->edge()->geometry() : nullptr;
    if (cu == nullptr)
        return 1;
    transf const &tf = s->move->tf();
    // A line guides when the move slides it along itself. With a line along z and a translation of
    // (0,0,5), a vertex at (1,2,3) goes to (1,2,8), still on the line.
    if (straight const *l = dynamic_cast<straight const *>(&cu->equation())) {
        if (translate_along_axis(tf, l->root_point, l->direction) && rot_about_axis(tf, l->direction))
            ++s->guides;
    } else if (ellipse const *e = dynamic_cast<ellipse const *>(&cu->equation())) {
        // Only a true circle turned about its own axis keeps all its points on itself; an ellipse
        // with unequal radii would leave its curve.
        if (fabs(e->radius_ratio - 1.0) < resmch && !translation(tf) && axis_kept(tf, e->centre, e->normal))
            ++s->guides;
    }
    return 1;
}

int edge_visit(COEDGE *c, int, void *m) {
    MOVE *move = static_cast<MOVE *>(m);
    EDGE *e = c->edge();
    // An edge can be reached twice, once from each side. One that already has an attribute is
    // passed over, so it never gets a second.
    if (e == nullptr || e->geometry() == nullptr || find_lop_attrib(e) || !move->check_reblend(e) ||
        isolated_vertex(c))
        return 1;
    COEDGE *p = c->partner();
    FACE *other = lop_face_of(p);
    // This working copy has to end in one of two ways on each path below: handed to an edge
    // attribute, or given up with lose().
    CURVE *cu = make_curve(e->geometry()->equation());
    transf const &tf = move->tf();
    box const &b = move->inter_box();
    if (!moved_face(move, other)) {
        // The neighbour stays, but the move carries its surface onto itself, so the moved curve
        // still lies on both surfaces. It is preset only when the curve cannot be extended; other
        // cases are left to the solver.
        if (!extendable_curve(cu) && other && surface_unchanged(tf, other->geometry())) {
            *cu *= tf;
            new ATTRIB_LOP_EDGE(e, cu, lop_edge_dir_forward, b);
        } else {
            cu->lose();
        }
        return 1;
    }
    FACE *own = lop_face_of(c);
    // Both sides share one surface, so intersecting them would define no curve; nothing is preset
    // here.
    if (own == other || same_surfaces(own->geometry(), own->sense(), other->geometry(), other->sense())) {
        cu->lose();
        return 1;
    }
    // Each face around both end vertices moves, so the edge travels as a whole and its transformed
    // curve is exact, extendable or not.
    if (scan_vertex_coedge(e->start(), on_moved_face, move) && scan_vertex_coedge(e->end(), on_moved_face, move)) {
        *cu *= tf;
        ATTRIB_LOP_EDGE *a = new ATTRIB_LOP_EDGE(e, cu, lop_edge_dir_forward, b);
        // The parameter curves of the edge's coedge and its partner travel along. The partner may
        // be missing, hence the null test.
        for (COEDGE *k : {e->coedge(), e->coedge() ? e->coedge()->partner() : nullptr})
            if (k && k->geometry()) {
                PCURVE *pc = new PCURVE(k->geometry()->equation());
                *pc *= tf;
                a->set_pcurve(k, pc);
            }
        return 1;
    }
    // An end still touches an unmoved face, so the edge may change length. An extendable curve is
    // left to the solver; one that cannot grow is preset as it stands.
    if (extendable_curve(cu)) {
        cu->lose();
        return 1;
    }
    *cu *= tf;
    new ATTRIB_LOP_EDGE(e, cu, lop_edge_dir_forward, b);
    return 1;
}

int vertex_visit(COEDGE *c, int, void *m) {
    MOVE *move = static_cast<MOVE *>(m);
    VERTEX *v = c->start();
    if (v == nullptr || find_lop_attrib(v) || !move->check_reblend(v))
        return 1;
    // The moved position is certain when no edge depends on the vertex, or when all edges meeting
    // there were preset by the edge pass.
    int give = isolated_vertex(c) || scan_vertex_coedge(v, has_edge_attrib, nullptr);
    if (!give) {
        // Otherwise one guide among the unmoved edges is enough: the vertex slides along it to its
        // transformed position.
        vertex_scan s{move};
        give = scan_vertex_coedge(v, find_guide, &s) && s.guides > 0;
    }
    if (give)
        new ATTRIB_LOP_VERTEX(v, new APOINT(v->geometry()->coords() * move->tf()), nullptr);
    return 1;
}

}  // namespace

int translation(transf const &t) { return t.translation().len() > resabs; }

int translate_along_axis(transf const &t, position const &root, unit_vector const &dir) {
    straight const line(root, dir);
    return line.test_point_tol(root * t, resabs) ? 1 : 0;
}

int rot_about_axis(transf const &t, unit_vector const &dir) {
    vector const image = rotated(dir, t);
    double const len = image.len();
    if (len <= 0.0)
        return 0;
    vector const d = image / len;
    // Between vectors * is the cross product and % the dot product. The first test asks for
    // parallel directions, the second for equal sense: a half turn about x sends z to -z, which
    // passes the first and fails the second with -1.
    return (d * dir).len() < resnor && d % dir > 0.0 ? 1 : 0;
}

int surface_unchanged(transf const &t, SURFACE *s) {
    if (s == nullptr || !rigid(t))
        return 0;
    surface const &sf = s->equation();
    // The root must stay in the plane and the normal must be kept. The plane z=0 survives a
    // translation of (3,4,0) but not one of (0,0,1).
    if (plane const *p = dynamic_cast<plane const *>(&sf))
        return p->test_point_tol(p->root_point * t, resabs) && rot_about_axis(t, p->normal) ? 1 : 0;
    if (cone const *k = dynamic_cast<cone const *>(&sf)) {
        position const &c = k->base.centre;
        unit_vector const &a = k->base.normal;
        // An elliptical section shows every turn, so only a pure slide of a cylinder along its
        // axis is accepted.
        if (!k->circular())
            return k->cylinder() && t.rotate() == 0 && translate_along_axis(t, c, a) ? 1 : 0;
        // A slide changes the radius of a true cone at a given height, so with a translation only
        // a cylinder can pass.
        if (translation(t))
            return k->cylinder() && translate_along_axis(t, c, a) && rot_about_axis(t, a) ? 1 : 0;
        return axis_kept(t, c, a);
    }
    if (torus const *r = dynamic_cast<torus const *>(&sf))
        return translation(t) ? 0 : axis_kept(t, r->centre, r->normal);
    // Any turn will do for a sphere as long as its centre stays put.
    if (sphere const *q = dynamic_cast<sphere const *>(&sf))
        return !translation(t) && ((q->centre * t) - q->centre).len() < resabs ? 1 : 0;
    return 0;
}

MOVE::MOVE() = default;

MOVE::MOVE(int n, FACE **faces, transf const &t, position low, position high, int &ok)
    : TWEAK(n, faces, low, high, ok), tf_(t) {
    if (n_faces_ < 1)
        return;
    EXCEPTION_BEGIN
        SURFACE **tools = nullptr;
        int *made = nullptr;
    // Points multiply from the left, so the product reads left to right: body to model space, the
    // move, then back to body space.
    EXCEPTION_TRY
        if (body_tfm_ != nullptr)
            tf_ = *body_tfm_ * t * *inv_body_tfm_;
        // Both arrays start zeroed; a blend face keeps a null tool and a 0 in made.
        tools = new SURFACE *[n_faces_]();
        made = new int[n_faces_]();
        for (int i = 0; i < n_faces_; ++i)
            if (!find_lop_blend_attrib(faces_[i])) {
                tools[i] = make_surface(faces_[i]->geometry()->equation());
                made[i] = 1;
            }
        if (ok) {
            // Until the tools are held the copies are released with the object.
            made_ = made;
            made = nullptr;
            set_tool_surface(tools, &tf_);
            tools = nullptr;
        }
    // This block also runs after success. Pointers handed over were set to null above, so only
    // what is still held here gets released.
    EXCEPTION_CATCH(true)
        for (int i = 0; tools && i < n_faces_; ++i)
            if (tools[i] && tools[i]->use_count() == 0)
                tools[i]->lose();
        delete[] tools;
        delete[] made;
        if (error_no != 0)
            ok = 0;
    EXCEPTION_END
}

MOVE::~MOVE() = default;

// Each step runs only when the one before it returned nonzero, so a failed check leaves the edges
// and vertices without attributes from these passes.
int MOVE::compute() {
    int ok = check();
    if (ok)
        ok = prespecify_edge();
    if (ok)
        ok = prespecify_vert();
    if (ok)
        ok = TWEAK::compute();
    return ok;
}

int MOVE::prespecify_edge() { return scan_face_array_coedge(n_faces_, faces_, edge_visit, this); }

int MOVE::prespecify_vert() { return scan_face_array_coedge(n_faces_, faces_, vertex_visit, this); }

CURVE *MOVE::extend_cu(COEDGE *c) { return TWEAK::extend_cu(c); }

SURFACE *MOVE::extend_sf(COEDGE *c) {
    SURFACE *s = TWEAK::extend_sf(c);
    // Two moved faces keep their position relative to each other, so no gap opens between them and
    // no extension is offered.
    if (s == nullptr || (surface_changing(c) && c->partner() && surface_changing(c->partner())))
        return nullptr;
    return s;
}

int MOVE::correspond_point(COEDGE *c, position const &p, double const &, unit_vector const &, unit_vector const &,
                           position &out) const {
    out = surface_changing(c) ? p * tf_ : p;
    return 1;
}

vector MOVE::extend_point(COEDGE *c, position const &, double const &, unit_vector const &T, position const &P,
                          unit_vector const &N, position const &Q, unit_vector const &M) {
    // D and E run within the two surfaces, square to the edge tangent. On a moved side the
    // direction is turned but not translated.
    unit_vector D = normalise(T * N), E = normalise(M * T);
    if (surface_changing(c))
        D = normalise(rotated(D, tf_));
    if (c->partner() && surface_changing(c->partner()))
        E = normalise(rotated(E, tf_));
    position meet;
    // The return value is not needed: for parallel lines meet is the midpoint of P and Q. With P
    // at (0,0,0) and Q at (4,0,0) the result is (2,0,0).
    lop_int_lines(P, D, Q, E, meet);
    return meet - P;
}

position MOVE::estimate_point(COEDGE *, position const &p, position const &) { return p * tf_; }

namespace {

// Nonzero means the transform is refused, either for not being rigid or for leaving the body where
// it is.
int move_checks_fail(int n, FACE *const *faces, transf const &t) {
    if (!rigid(t) || fabs(t.scaling() - 1.0) != 0.0)
        return 1;
    BODY *b = lop_body_of(faces[0]);
    if (b == nullptr)
        return 0;
    box const bx = get_body_box(b);
    position const L = bx.low(), H = bx.high();
    position const P(L.x() + (H.x() - L.x()), L.y(), L.z());
    (void)n;
    // Two corners are not enough: a turn about the box diagonal keeps L and H. For a box from 0 to
    // 10, P is (10,0,0), off that diagonal, and shows the turn.
    for (position const &q : {L, H, P})
        if (((q * t) - q).len() >= resabs)
            return 0;
    return 1;
}

}  // namespace

outcome api_move_faces(int n, FACE *const *faces, transf const &transform, position low, position high) {
    LOP_API_BEGIN("api_move_faces")
        if (api_check_on()) {
            // Comes first because the transform check below reads faces[0].
            if (n < 1)
                lop_error(LOP_TWK_NO_FACE, 1);
            for (int i = 0; i < n; ++i)
                check_face(faces[i]);
            lop_check_box(low, high);
            if (move_checks_fail(n, faces, transform))
                lop_error(LOP_MOVE_BAD_TRANSFORM, 1);
        }
        result = api_result(move_faces(n, faces, transform, low, high));
    LOP_API_END
    return result;
}

int move_faces(int n, FACE *const *faces, transf const &transform, position low, position high) {
    lop_init();
    int done = 0;
    EXCEPTION_BEGIN
        std::unique_ptr<MOVE> op;
    EXCEPTION_TRY
        std::unique_ptr<FACE *[]> array(new FACE *[n > 0 ? n : 1]);
        for (int i = 0; i < n; ++i)
            array[i] = faces[i];
        replace_pipes(n, array.get(), 1);
        int ok = 0;
        op.reset(new MOVE(n, array.get(), transform, low, high, ok));
        done = ok ? op->compute() : 0;
    // Runs on success as well, so the operation is destroyed before lop_term is reached.
    EXCEPTION_CATCH(true)
        op.reset();
        if (error_no != 0)
            done = 0;
    EXCEPTION_END
    lop_term();
    return done;
}

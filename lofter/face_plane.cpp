/*
 * Builds a planar face from four sides, and tests whether a surface's u and v directions become
 * parallel. Both face builders make the corner vertices and cross edges first, then a ring of
 * coedges that runs along the first section, across the end, back along the last section and
 * across the start; one helper closes the ring into a loop on a plane. A collapsed side adds no
 * coedge, and its two corners become one vertex. The surface test is separate: it wraps the angle
 * between the directions and the parameter box as laws and hands them to a two-dimensional
 * minimizer.
 */
#include "lofter/face_plane.h"

#include <float.h>
#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/zk_husk/utils/copy_edge.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/complex_number.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/nmin.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/skin/net_spl_sur.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"
#include "lofter/skin_debug.h"
#include "lofter/wire_utils.h"

void zk_copy_coedge_to_coedge(COEDGE *&to, COEDGE *from) { zk_copy_coedge_to_coedge(to, from, skin_module_header); }

namespace {

VERTEX *vertex_at(position const &p) { return new VERTEX(new APOINT(p)); }

// The vertex at one end of a copied edge replaced by a shared one; the copy's own vertex goes
// once no edge uses it.
void put_vertex(EDGE *edge, bool at_start, VERTEX *v) {
    VERTEX *old = at_start ? edge->start() : edge->end();
    if (old == v)
        return;
    if (at_start)
        edge->set_start(v);
    else
        edge->set_end(v);
    // The new vertex learns of the edge before the old one is released, so the edge is not left
    // without a vertex at this end.
    v->add_edge(edge);
    // A closed edge can have the same vertex at both ends. Moving one end then leaves the old
    // vertex in use at the other, so it must keep the edge until that end is moved too.
    if (old && old != edge->start() && old != edge->end()) {
        old->delete_edge(edge);
        if (old->count_edges() == 0)
            old->lose();
    }
}

// The coedge's start or end (in its own direction) becomes v.
void set_coedge_start(COEDGE *c, VERTEX *v) { put_vertex(c->edge(), !c->sense(), v); }
// A reversed coedge ends where its edge starts, so the sense picks the edge's end. It must be
// final before either helper is called.
void set_coedge_end(COEDGE *c, VERTEX *v) { put_vertex(c->edge(), c->sense() != 0, v); }

std::vector<COEDGE *> wire_coedges(WIRE const &w) {
    std::vector<COEDGE *> out;
    COEDGE *first = w.coedge();
    for (COEDGE *c = first; c; c = zk_wire_walk_next(c, first))
        out.push_back(c);
    return out;
}

// Both ends are evaluated, so the curve must have a bounded parameter range.
void curve_ends(curve const &c, position &s, position &e) {
    interval const r = c.param_range();
    s = c.eval_position(r.start_pt());
    e = c.eval_position(r.end_pt());
}

// v1s and v1e are the ends of the first section, v2s and v2e those of the last. Fields may hold
// the same vertex when a side is collapsed, and the edge of a collapsed start or end stays null.
struct face_corners {
    VERTEX *v1s, *v1e, *v2s, *v2e;
    EDGE *start_edge = nullptr, *end_edge = nullptr;
};

face_corners make_corners(position const &s1, position const &e1, position const &s2, position const &e2,
                          curve const &start_curve, curve const &end_curve, int start_collapsed, int end_collapsed,
                          int first_collapsed, int last_collapsed) {
    face_corners k;
    // A vertex is reused wherever a collapsed side joins two corners. With only the start
    // collapsed, v2s is v1s, and the face has three sides meeting at v1s, v1e and v2e.
    k.v1s = vertex_at(s1);
    k.v1e = first_collapsed ? k.v1s : vertex_at(e1);
    k.v2s = start_collapsed ? k.v1s : vertex_at(s2);
    k.v2e = end_collapsed ? k.v1e : last_collapsed ? k.v2s : vertex_at(e2);
    // Both cross edges run from the first section to the last, so the start and end curves must
    // run that way too.
    if (!start_collapsed)
        k.start_edge = new EDGE(k.v1s, k.v2s, make_curve(start_curve), 0);
    if (!end_collapsed)
        k.end_edge = new EDGE(k.v1e, k.v2e, make_curve(end_curve), 0);
    return k;
}

void link(COEDGE *a, COEDGE *b) {
    a->set_next(b);
    b->set_previous(a);
}

// The loop of the coedges in order, closed, on a new plane; the sense flipped when the measured
// area comes out negative.
FACE *close_face(plane const &pl, std::vector<COEDGE *> const &ring) {
    if (ring.empty())
        return nullptr;
    int const n = (int)ring.size();
    // The modulus ties the last coedge back to the first; a ring of one is linked to itself.
    for (int i = 0; i < n; ++i)
        link(ring[i], ring[(i + 1) % n]);
    FACE *face = new FACE(new LOOP(ring[0], nullptr), nullptr, new PLANE(pl.root_point, pl.normal), 0);
    double achieved = 0.0;
    // The ring follows the direction of the sections, which may go either way round the plane's
    // normal. Measuring the area settles which it is without looking at the shape of the sides.
    area_property const ap = ent_area_prop(face, 0.001, achieved);
    if (ap.area() < 0.0)
        face->set_sense(1);
    return face;
}

}  // namespace

// The ring goes v1s, v1e, v2e, v2s and back to v1s. The section wires are only read: their coedges
// are copied, and the copies are then joined at shared vertices.
FACE *zk_make_face_plane(plane const &pl, WIRE const &first_wire, WIRE const &last_wire, curve const &start_curve,
                         curve const &end_curve, int start_collapsed, int end_collapsed, int first_collapsed,
                         int last_collapsed) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "zk_make_face_plane is called.\n");
    position s1, e1, s2, e2;
    zk_find_start_and_end_of_wire(&first_wire, s1, e1);
    zk_find_start_and_end_of_wire(&last_wire, s2, e2);
    face_corners const k = make_corners(s1, e1, s2, e2, start_curve, end_curve, start_collapsed, end_collapsed,
                                        first_collapsed, last_collapsed);
    std::vector<COEDGE *> ring;
    if (!first_collapsed) {
        std::vector<COEDGE *> const src = wire_coedges(first_wire);
        COEDGE *prev = nullptr;
        for (COEDGE *from : src) {
            COEDGE *c = nullptr;
            zk_copy_coedge_to_coedge(c, from);
            // Each copy comes with vertices of its own, so neighbours are tied together by making
            // the previous copy end at this one's start vertex. The two outer ends go to the
            // corner vertices.
            if (prev == nullptr)
                set_coedge_start(c, k.v1s);
            else
                set_coedge_end(prev, c->start());
            ring.push_back(c);
            prev = c;
        }
        if (prev)
            set_coedge_end(prev, k.v1e);
    }
    if (k.end_edge)
        ring.push_back(new COEDGE(k.end_edge, 0, nullptr, nullptr));
    if (!last_collapsed) {
        std::vector<COEDGE *> const src = wire_coedges(last_wire);
        std::vector<COEDGE *> copies;
        COEDGE *prev = nullptr;
        for (COEDGE *from : src) {
            COEDGE *c = nullptr;
            zk_copy_coedge_to_coedge(c, from);
            // The sense is turned before any vertex is set, because the helpers choose the edge's
            // end by it.
            c->set_sense(!from->sense());
            // Against its source: the source's start is the copy's end.
            if (prev == nullptr)
                set_coedge_end(c, k.v2s);
            else
                set_coedge_start(prev, c->end());
            copies.push_back(c);
            prev = c;
        }
        if (prev)
            set_coedge_start(prev, k.v2e);
        // Source coedges a, b from v2s to v2e were copied in that order, but the ring arrives at
        // v2e, so the reversed copies go in as b, a.
        ring.insert(ring.end(), copies.rbegin(), copies.rend());
    }
    // The start edge was made from v1s to v2s, and the ring closes from v2s to v1s, hence the
    // reversed sense.
    if (k.start_edge)
        ring.push_back(new COEDGE(k.start_edge, 1, nullptr, nullptr));
    return close_face(pl, ring);
}

// The same ring with one new edge per section. These edges are built directly on the corner
// vertices, so no joining is needed; the last one runs from v2s to v2e and is used reversed.
FACE *zk_make_face_plane(plane const &pl, curve const &first_curve, curve const &last_curve,
                         curve const &start_curve, curve const &end_curve, int start_collapsed, int end_collapsed,
                         int first_collapsed, int last_collapsed) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "zk_make_face_plane is called.\n");
    position s1, e1, s2, e2;
    curve_ends(first_curve, s1, e1);
    curve_ends(last_curve, s2, e2);
    face_corners const k = make_corners(s1, e1, s2, e2, start_curve, end_curve, start_collapsed, end_collapsed,
                                        first_collapsed, last_collapsed);
    std::vector<COEDGE *> ring;
    if (!first_collapsed)
        ring.push_back(new COEDGE(new EDGE(k.v1s, k.v1e, make_curve(first_curve), 0), 0, nullptr, nullptr));
    if (k.end_edge)
        ring.push_back(new COEDGE(k.end_edge, 0, nullptr, nullptr));
    if (!last_collapsed)
        ring.push_back(new COEDGE(new EDGE(k.v2s, k.v2e, make_curve(last_curve), 0), 1, nullptr, nullptr));
    if (k.start_edge)
        ring.push_back(new COEDGE(k.start_edge, 1, nullptr, nullptr));
    return close_face(pl, ring);
}

// Samples a 5 by 5 grid on the unit square in steps of 0.25 and returns the point of the smallest
// value, u as the real part and v as the imaginary one. On a tie the earlier sample stays, and a
// NaN never wins; if nothing wins, the answer is (0, 0).
complex_number bad_surface_start(law *m) {
    complex_number start(0.0, 0.0);
    double best = DBL_MAX;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            double in[2] = {j / 4.0, i / 4.0}, out[1] = {0.0};
            m->evaluate(in, out);
            if (out[0] < best) {
                best = out[0];
                start = complex_number(in[0], in[1]);
            }
        }
    return start;
}

namespace {

// M(u, v) = 1 - |U . V| of the surface's unit directions, as the law of safe inverse lengths,
// dot products and steps computes it, operation for operation, from one evaluation of the
// surface per point (the law tree asks the surface for Su and Sv six times).
class uv_parallel_law : public law {
    // Borrowed, not owned: the surface must outlive the law.
    surface const *s_;
    // Whether second derivatives are asked for beside the first, as the law's surface item asks:
    // not of skins and nets, whose first derivatives are the same bits either way.
    bool second_;

protected:
    ~uv_parallel_law() override = default;

public:
    // A surface that is not a spline gives a null pointer, both casts then fail, and second
    // derivatives stay on.
    explicit uv_parallel_law(surface const *s) : s_(s), second_(true) {
        spline const *sp = dynamic_cast<spline const *>(s);
        spl_sur const *d = sp ? sp->get_spl_sur() : nullptr;
        if (dynamic_cast<skin_spl_sur const *>(d) != nullptr || dynamic_cast<net_spl_sur const *>(d) != nullptr)
            second_ = false;
    }
    int return_dim() override { return 1; }
    int take_dim() override { return 2; }
    // Parallel or opposite directions give 0, perpendicular ones 1. For Su = (2, 0, 0) and Sv =
    // (1, 1, 0) the inverse lengths are 0.5 and 0.7071, the dot product is 0.7071 and the result
    // 0.2929.
    void evaluate(double *in, double *out) override {
        position p;
        vector d1[2] = {vector(0, 0, 0), vector(0, 0, 0)}, d2[3] = {vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0)};
        s_->eval(par_pos(in[0], in[1]), p, d1, second_ ? d2 : nullptr);
        // 0 below resabs, else 1 / sqrt(x).
        auto safe_inv = [](double x) {
            // x is a squared length, so a resabs of 1e-6 cuts off derivatives shorter than 0.001.
            // The direction then becomes the zero vector and the result 1, so a point where a
            // derivative vanishes does not count as parallel.
            if (resabs > x)
                return 0.0;
            // A NaN passes the test above, since comparing with it is false, and is reported here;
            // the calculation still goes on.
            if (isnan(x) || x < 0.0)
                obri_printf("Evaluating sqrt_law at a value less than zero\n");
            return 1.0 / law_guard_divisor(sqrt(x));
        };
        auto dot = [](double const *a, double const *b) {
            double s = 0.0;
            for (int i = 0; i < 3; ++i)
                s += a[i] * b[i];
            return s;
        };
        double const su[3] = {d1[0].x(), d1[0].y(), d1[0].z()}, sv[3] = {d1[1].x(), d1[1].y(), d1[1].z()};
        double const iu = safe_inv(dot(su, su)), iv = safe_inv(dot(sv, sv));
        double const U[3] = {iu * su[0], iu * su[1], iu * su[2]}, V[3] = {iv * sv[0], iv * sv[1], iv * sv[2]};
        out[0] = 1.0 - fabs(dot(U, V));
    }
};

// 1 inside the box of the two ranges (ends included), as the and of the four comparison laws.
class uv_box_law : public law {
    interval ur_, vr_;

protected:
    ~uv_box_law() override = default;

public:
    uv_box_law(interval const &ur, interval const &vr) : ur_(ur), vr_(vr) {}
    int return_dim() override { return 1; }
    int take_dim() override { return 2; }
    void evaluate(double *in, double *out) override {
        // The two tests treat NaN differently: at_least rejects it and at_most accepts it. A NaN u
        // or v is therefore outside the box, because both have to pass a lower bound as well.
        auto at_least = [](double a, double b) { return !isnan(a) && !isnan(b) && a >= b; };
        auto at_most = [](double a, double b) { return isnan(a) || isnan(b) || a <= b; };
        double const u = in[0], v = in[1];
        out[0] = at_least(u, ur_.start_pt()) && at_most(u, ur_.end_pt()) && at_least(v, vr_.start_pt()) &&
                         at_most(v, vr_.end_pt())
                     ? 1.0
                     : 0.0;
    }
};

}  // namespace

// Answers 1 when the search finds a point where the two directions are parallel within tolerance.
// A 0 means only that this search, from its single start point, found none; a null surface also
// gives 0.
int check_for_bad_surface_u_v(surface *s) {
    if (s == nullptr)
        return 0;
    interval const ur = s->param_range_u(), vr = s->param_range_v();
    // The surface the laws would see: a copy, evaluated as the surface law's item evaluates it.
    std::unique_ptr<surface> own(s->make_copy());
    // The law keeps a bare pointer to the copy. The copy is declared first and so destroyed last,
    // after the law has been released.
    law_use M(new uv_parallel_law(own.get()));
    complex_number const start = bad_surface_start(M.get());
    law_use domain(new uv_box_law(ur, vr));
    double value = 0.0, step = 0.0;
    int failed = 0;
    Nmin2D(M.get(), domain.get(), start, 0.1, 2.0, &value, &step, &failed, nullptr);
    // The value starts at 0, which would read as parallel, so it counts only if the search did not
    // report -1. If resnor is 1e-10, the limit on 1 - |cos| is an angle of about 0.000014 radians.
    return failed != -1 && value < resnor ? 1 : 0;
}

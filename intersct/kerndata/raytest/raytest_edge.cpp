/*
 * Finds where a thick ray meets a vertex, or an edge with its end vertices. An edge bound to a
 * loop filters the hits of its face, while a wire edge merges its two vertex tests with a test of
 * its curve. The curve test picks a routine by type, which works out ray and curve parameters and,
 * except for a line parallel to the ray, leaves edge_hit to decide between edge, end vertex and
 * miss. Lists change owner as they pass up.
 */
#include "intersct/kerndata/raytest/raytest_edge.h"

#include <math.h>

#include <memory>

#include "intersct/kerndata/raytest/raytest.h"
#include "intersct/kerndata/raytest/raytest_debug.h"
#include "intersct/kerndata/raytest/raytest_errmod.h"
#include "intersct/kernint/intcucu/int_cur_cur.h"
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Lists held while more work that may raise runs; whatever is still held is freed.
struct cs_held {
    curve_surf_int *list;
    ~cs_held() { delete_curve_surf_list(list); }
};
struct cci_held {
    curve_curve_int *list;
    ~cci_held() { zk_delete_cci(list); }
};
struct hits_held {
    hit *list;
    ~hits_held() { delete_hit_list(list); }
    // Hands the list to the caller and clears the member, so the destructor has nothing left to
    // free.
    hit *release() {
        hit *l = list;
        list = nullptr;
        return l;
    }
};

// The debug file may be closed while the level is high, so both are checked before anything is
// printed.
bool tracing(unsigned level) { return raytest_module_header.level >= level && debug_file_ptr; }

void trace_hits(char const *where, hit *list) {
    if (!tracing(30))
        return;
    obri_fprintf(debug_file_ptr, "%s: hits\n", where);
    debug_hit_list(list);
}

}  // namespace

hit *raytest_vertex(ray &r, VERTEX *v) {
    if (v == nullptr || v->geometry() == nullptr)
        return nullptr;
    // The direction is a unit vector, so the dot product is the distance along the ray and the
    // length of the cross product is the distance from its axis. With radius 0.1, a vertex 0.05
    // behind the root is still hit, at parameter -0.05.
    vector const D = v->geometry()->coords() - r.root_point;
    double const along = D % r.direction;
    if ((D * r.direction).len() > r.radius || along <= -r.radius)
        return nullptr;
    return new hit(v, hit_thru, along, cur_surf_unknown, nullptr);
}

hit *raytest_edge(ray &r, EDGE *e) {
    if (e == nullptr || !(r && get_edge_box(e)))
        return nullptr;
    COEDGE *c = e->coedge();
    // An edge in a loop takes its hits from the face test, and those on the face's interior or its
    // other edges and vertices are freed. Appending through tail keeps the face list's order.
    if (c && c->owner() && c->loop()) {
        if (tracing(30))
            obri_fprintf(debug_file_ptr, "raytest_edge: edge embedded\n");
        hit *all = raytest_face(r, c->loop()->face());
        hit *kept = nullptr, **tail = &kept;
        while (all) {
            hit *h = all;
            all = all->next;
            h->next = nullptr;
            ENTITY *ent = h->entity_hit;
            if (ent == e || ent == e->start() || ent == e->end()) {
                *tail = h;
                tail = &h->next;
            } else {
                delete h;
            }
        }
        trace_hits("raytest_edge", kept);
        return kept;
    }
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "raytest_edge: edge is wire\n");
    hit *list = merge_hits(raytest_vertex(r, e->start()), raytest_vertex(r, e->end()), r);
    list = merge_hits(list, raytest_edge_curve(r, e), r);
    trace_hits("raytest_edge", list);
    return list;
}

hit *raytest_edge_curve(ray &r, EDGE *e) {
    if (e == nullptr || e->geometry() == nullptr)
        return nullptr;
    // The copy lives only for this call, which is enough because the hits refer to the edge or its
    // vertices and not to the curve.
    std::unique_ptr<curve> copy(e->geometry()->trans_curve(NULL_REF, e->sense()));
    switch (copy->type()) {
    case 1:
        return ray_straight_edge(r, static_cast<straight const &>(*copy), e);
    case 2:
        return ray_ellipse_edge(r, static_cast<ellipse const &>(*copy), e);
    case 11:
        return ray_intcurve_edge(r, static_cast<intcurve const &>(*copy), e);
    default:
        sys_warning(UNKNOWN_CURVE);
        return nullptr;
    }
}

hit *ray_straight_edge(ray &r, straight const &line, EDGE *e) {
    if (tracing(40)) {
        obri_fprintf(debug_file_ptr, "ray_straight_edge: ");
        line.debug("", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    unit_vector const &d = r.direction;
    unit_vector const &ed = line.direction;
    // A line of no direction (saved from a zero vector) runs nowhere: nothing of the ray can
    // be measured across it.
    if (ed % ed < 0.5)
        sys_error(ZERO_LINE_DIR);
    vector const w = line.root_point - r.root_point;
    if (!biparallel(d, ed, resnor)) {
        // The common perpendicular n has squared length nn, the squared sine of the angle between
        // the lines, so w % n over its root is their distance apart. For a ray from the origin
        // along x and a line from (3,-2,0) along y, t is 3 and s is 2, meeting at (3,0,0).
        // Near-parallel lines must not get here, as nn would be close to zero.
        vector const n = d * ed;
        double const nn = n % n;
        if (fabs((w % n) / sqrt(nn)) >= r.radius)
            return nullptr;
        double const t = ((w * ed) % n) / nn;
        // Distance along the line from its root; the line's parameter is that over its scale.
        double const s = ((w * d) % n) / nn;
        return edge_hit(s / line.param_scale, t, r.radius, line, e, hit_thru);
    }
    // Parallel lines have no single crossing, so the offset across the ray decides whether they
    // touch, and the root's parameter on the line decides where.
    vector const across = w - (w % d) * d;
    if (across.len() >= r.radius)
        return nullptr;
    double const b = line.param(r.root_point);
    interval const range = e->param_range();
    if (b > range.start_pt() - resabs && b < range.end_pt() + resabs)
        // The root lies within the edge's reach: the edge is met at the root itself, ray
        // parameter 0, so the hit sorts and compares as every other ray parameter does.
        return new hit(e, hit_along, 0.0, cur_surf_unknown, nullptr);
    // The root lies off the edge, which is ahead only if the ray runs towards it. The hit is then
    // placed at the middle of the edge: for an edge 2 to 6 ahead of the root, at 4.
    bool const parallel = (d % ed) > 0.0;
    if ((parallel && b < range.start_pt()) || (!parallel && b > range.end_pt()))
        return new hit(e, hit_along, (edge_mid_pos(e) - r.root_point) % d, cur_surf_unknown, nullptr);
    return nullptr;
}

hit *ray_ellipse_edge(ray &r, ellipse const &ell, EDGE *e) {
    if (tracing(40)) {
        obri_fprintf(debug_file_ptr, "ray_ellipse_edge: ");
        ell.debug("", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    unit_vector const &d = r.direction;
    position const &K = ell.centre;
    unit_vector const &N = ell.normal;
    double const major = ell.major_axis.len();
    double const mean = major * 0.5 * (1.0 + ell.radius_ratio);
    double const dn = d % N;
    // Over the mean radius the ray leaves the ellipse's plane by mean times |dn|. Once that
    // reaches the ray's radius, the ray is taken to pierce the plane at one point P. With radius
    // 0.01 and mean 10, this holds from |dn| = 0.001 up; flatter rays are treated below as lying
    // in the plane.
    if (mean > 0.0 && fabs(dn) >= r.radius / mean) {
        double const t = ((K - r.root_point) % N) / dn;
        if (t < -r.radius)
            return nullptr;
        position const P = r.root_point + t * d;
        if (!ell.test_point_tol(P, r.radius))
            return nullptr;
        return edge_hit(ell.param(P), t, r.radius, ell, e, hit_along);
    }
    // F is the ray's nearest point to the centre, and its height over the plane stands for that of
    // the whole nearly flat ray.
    position const F = r.root_point + ((K - r.root_point) % d) * d;
    if (fabs((F - K) % N) >= resabs + r.radius)
        return nullptr;
    if (ell.radius_ratio != 1.0) {
        // This plane contains the ray and stands square to the ellipse's plane, so cutting the
        // ellipse with it gives the crossings seen along the normal. One crossing is taken as a
        // touch, more as passing through.
        plane const pl(r.root_point, normalise(d * N));
        curve_bounds bounds(ell, nullptr, nullptr);
        cs_held cs{int_cur_sur(ell, pl, bounds)};
        int count = 0;
        for (curve_surf_int *c = cs.list; c; c = c->next)
            ++count;
        hit_type const kind = count == 1 ? hit_along : hit_thru;
        hits_held hits{nullptr};
        for (curve_surf_int *c = cs.list; c; c = c->next)
            hits.list = merge_hits(hits.list, edge_hit(c->param, (c->point - r.root_point) % d, r.radius, ell, e, kind), r);
        return hits.release();
    }
    double const R = major;
    vector const KR = K - r.root_point;
    // From here the curve is a circle, and q is how far the ray's axis passes outside it, negative
    // when it cuts inside.
    double const q = (KR * d).len() - R;
    if (fabs(q) < r.radius) {
        unit_vector m = normalise(d * N);
        // m must point from the centre towards the ray, so that Q is the circle's point nearest to
        // it. With the root at the origin, direction x, centre (5,10,0) and R 9.95, q is 0.05, Q
        // is (5,0.05,0) and the ray parameter 5.
        if (m % KR > 0.0)
            m = -m;
        position const Q = K + R * m;
        return edge_hit(ell.param(Q), (Q - r.root_point) % d, r.radius, ell, e, hit_along);
    }
    if (q >= 0.0)
        return nullptr;
    double const s = d % KR;
    // Half the chord, squared; rounding below zero is cut to zero. For centre (5,3,0), R 5 and a
    // ray from the origin along x, s is 5, h2 is 25 - 34 + 25 = 16, and the crossings are at 1 and
    // 9.
    double const h2 = s * s - (KR % KR) + R * R;
    double const h = h2 > 0.0 ? sqrt(h2) : 0.0;
    double const t1 = s - h, t2 = s + h;
    hits_held first{edge_hit(ell.param(r.root_point + t1 * d), t1, r.radius, ell, e, hit_thru)};
    hit *second = edge_hit(ell.param(r.root_point + t2 * d), t2, r.radius, ell, e, hit_thru);
    if (first.list == nullptr)
        return second;
    // t1 is not above t2, so linking the two directly keeps the order.
    first.list->next = second;
    return first.release();
}

hit *ray_intcurve_edge(ray &r, intcurve const &ic, EDGE *e) {
    box const &whole = NULL_REF;
    box const region = enlarge_box(ic.bound(whole), r.radius);
    // A scale of 1 makes the line's parameter the distance along the ray, so param1 serves
    // directly as the ray parameter.
    straight const line(r.root_point, r.direction, 1.0);
    cci_held cc{int_cur_cur(line, ic, region, r.radius)};
    hits_held hits{nullptr};
    for (curve_curve_int *c = cc.list; c; c = c->next) {
        // A stretch shared with the ray gives a hit where it begins, as hit_along, and none where
        // it ends.
        if (c->low_rel == cur_cur_coincident)
            continue;
        hit_type const kind =
            c->high_rel == cur_cur_tangent || c->high_rel == cur_cur_coincident ? hit_along : hit_thru;
        hits.list = merge_hits(hits.list, edge_hit(c->param2, c->param1, r.radius, ic, e, kind), r);
    }
    return hits.release();
}

hit *edge_hit(double u, double t, double radius, curve const &c, EDGE *e, hit_type kind) {
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "edge_hit: ray_p %f curve_p %f\n", t, u);
    if (t <= -radius)
        return nullptr;
    double const speed = c.eval_deriv_len(u);
    // Turns the length resabs into a parameter step: at speed 2 it is half of resabs. A zero speed
    // would divide by zero, so resabs itself is used.
    double const tol = speed > 0.0 ? resabs / speed : resabs;
    double const s = e->start_param(), f = e->end_param();
    if (c.periodic()) {
        double const p = c.param_period();
        if (p > 0.0) {
            // Brings u to its first value above s - tol. On a circle with an edge from 3 to 7, u =
            // 0.5 becomes about 6.78 and lies on the edge. Starting the window at s - tol keeps a
            // point just short of the start at the start vertex instead of a period later.
            while (u > s - tol)
                u -= p;
            while (u <= s - tol)
                u += p;
        }
    }
    ENTITY *on = nullptr;
    if (u <= s - tol)
        return nullptr;
    // The start is tried first, so on an edge shorter than the tolerance it wins over the end.
    if (u < s + tol)
        on = e->start();
    else if (u <= f - tol)
        on = e;
    else if (u < f + tol)
        on = e->end();
    else
        return nullptr;
    return new hit(on, kind, t, cur_surf_unknown, nullptr);
}

int param_within_edge(EDGE *e, double u, curve const *c) {
    std::unique_ptr<curve> made;
    if (c == nullptr) {
        if (e->geometry() == nullptr)
            return 0;
        made.reset(e->geometry()->trans_curve(NULL_REF, e->sense()));
        c = made.get();
    }
    double const s = e->start_param(), f = e->end_param();
    double const p = c->periodic() ? c->param_period() : 0.0;
    if (p > 0.0) {
        // The first loop may drop u below s, and the second then lifts it back. A result beyond f
        // means u lies in the gap the edge leaves: for an edge from 3 to 7 of period 2 pi, u = 1
        // becomes about 7.28 and is outside.
        while (u > f)
            u -= p;
        while (u < s)
            u += p;
        return u < f;
    }
    return s < u && u < f;
}

/*
 * Intersects the curves under two edges and returns the meetings as a linked list of records.
 * Control runs from the edge entry points, which fetch the bounded curves and free them again,
 * through a dispatch on line and arc to a closed form or the B-spline solver. The closed forms
 * treat lines as endless and circles as full, so limiting to parameter ranges is a separate last
 * step. Functions that relink a list may change its head, so callers must go on with the returned
 * one.
 */
#include "intersct/interface/edge_curve_int.h"

#include <math.h>

#include "kernel/geomhusk/bounded_curves.h"
#include "kernel/geomhusk/geometric_functions.h"
#include "kernel/geomhusk/geomhusk_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/tolerance_compare.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernint/intsfsf/bs3_curve_cci.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// Puts the record in front of next, so a loop that passes its own list back builds it in reverse
// order.
curve_curve_int *new_record(position const &pt, double p1, double p2, curve_curve_rel before, curve_curve_rel after,
                            curve_curve_int *next) {
    curve_curve_int *c = new curve_curve_int(next, pt, p1, p2);
    c->low_rel = before;
    c->high_rel = after;
    return c;
}

// Use only after is_arc() holds: the cast is unchecked, and the major axis length is the radius
// only for a circle.
struct circle_of {
    position centre;
    unit_vector normal;
    double radius;
    explicit circle_of(bounded_curve const *c) {
        ellipse const &e = static_cast<ellipse const &>(*c->get_obri_curve());
        centre = e.centre;
        normal = e.normal;
        radius = e.major_axis.len();
    }
};

straight const &line_of(bounded_curve const *c) { return static_cast<straight const &>(*c->get_obri_curve()); }

// Four coincident records at the ends of both curves, the second pair only where new.
curve_curve_int *overlap_records(bounded_curve const *c1, bounded_curve const *c2) {
    position const s1 = c1->get_start_pt(), e1 = c1->get_end_pt();
    position const s2 = c2->get_start_pt(), e2 = c2->get_end_pt();
    curve_curve_int *list = nullptr;
    list = make_curve_curve_int(list, s1, c1->get_start_param(), c2->param(s1), cur_cur_coincident,
                                cur_cur_coincident, 0);
    list = make_curve_curve_int(list, e1, c1->get_end_param(), c2->param(e1), cur_cur_coincident, cur_cur_coincident,
                                0);
    // The check drops an end shared by both curves. With c1 over 0 to 10 and c2 over 4 to 10 on
    // one line with equal parameters, e2 repeats e1 and the sorted list is 0, 4, 10.
    list = make_curve_curve_int(list, s2, c1->param(s2), c2->get_start_param(), cur_cur_coincident,
                                cur_cur_coincident, 1);
    list = make_curve_curve_int(list, e2, c1->param(e2), c2->get_end_param(), cur_cur_coincident, cur_cur_coincident,
                                1);
    return sort_intersections(list);
}

curve_curve_int *line_line(bounded_curve const *c1, bounded_curve const *c2) {
    straight l1 = line_of(c1), l2 = line_of(c2);
    double t1 = 0, t2 = 0;
    position p1, p2;
    int const crossing = closest_point(&l1, &l2, t1, p1, t2, p2);
    // Skew lines and parallel lines lying apart both end here, so a zero crossing below means that
    // the two lines are the same.
    if (!is_equal(p1, p2))
        return nullptr;
    if (crossing)
        return new_record(interpolate(0.5, p1, p2), t1, t2, cur_cur_normal, cur_cur_normal, nullptr);
    return overlap_records(c1, c2);
}

curve_curve_int *line_arc(bounded_curve const *L, bounded_curve const *A) {
    straight const &l = line_of(L);
    circle_of const a(A);
    position pts[2];
    int const n = intersect_line_circle(l.root_point, l.direction, a.centre, a.normal, a.radius, pts);
    // One point means tangency only if the line runs parallel to the circle's plane; a line that
    // pierces the plane on the circle also gives one point but crosses there.
    curve_curve_rel const rel = n == 1 && are_perpendicular(l.direction, a.normal) ? cur_cur_tangent : cur_cur_normal;
    curve_curve_int *list = nullptr;
    for (int i = 0; i < n; ++i)
        list = new_record(pts[i], L->param(pts[i]), A->param(pts[i]), rel, rel, list);
    return list;
}

curve_curve_int *arc_arc(bounded_curve const *A, bounded_curve const *B) {
    circle_of const a(A), b(B);
    curve_curve_int *list = nullptr;
    if (!are_parallel(a.normal, b.normal)) {
        position p;
        unit_vector d;
        if (!intersect_plane_plane(a.centre, a.normal, b.centre, b.normal, p, d))
            return nullptr;
        position pts[2];
        int const n = intersect_line_circle(p, d, a.centre, a.normal, a.radius, pts);
        for (int i = 0; i < n; ++i) {
            // The points already lie in both planes, so the distance from b's centre is enough to
            // tell whether b passes through them.
            if (fabs((pts[i] - b.centre).len() - b.radius) > resabs)
                continue;
            double const ta = A->param(pts[i]);
            // The point is evaluated again on a, so that the stored position belongs to ta.
            position const on_a = A->eval_position(ta);
            list = new_record(on_a, ta, B->param(on_a), cur_cur_normal, cur_cur_normal, list);
        }
        return list;
    }
    if (!is_on_plane(b.centre, a.centre, a.normal))
        return nullptr;
    vector const ab = b.centre - a.centre;
    double const d = ab.len();
    if (d > resabs) {
        double const small = a.radius < b.radius ? a.radius : b.radius;
        double const big = a.radius < b.radius ? b.radius : a.radius;
        // The smaller circle lies inside the larger without touching it: radii 5 and 2 with
        // centres 2 apart give 5 > 4.
        if (big - resabs > d + small)
            return nullptr;
        if (resabs + big > d + small) {
            unit_vector u = normalise(ab);
            // u must point from the larger circle's centre to the smaller's, since they touch on
            // that side. Radius 5 at 0 and radius 2 at 3 both reach 5.
            if (a.radius < b.radius)
                u = -u;
            position const qa = a.centre + a.radius * u, qb = b.centre + b.radius * u;
            return new_record(interpolate(0.5, qa, qb), A->param(qa), B->param(qb), cur_cur_tangent, cur_cur_tangent,
                              nullptr);
        }
        if ((a.radius + b.radius) - resabs > d) {
            double const D = d * d, E = 0.5 / D, delta = b.radius * b.radius - a.radius * a.radius;
            // Foot of the common chord as a fraction of ab; h below is the half chord as a
            // fraction of d. Radii 5 and 5 with d = 6 give along = 0.5, under = 2304 and h = 48 /
            // 72 = 2/3, so w is 4 long.
            double const along = 0.5 - delta * E;
            double const under = 2.0 * D * (a.radius * a.radius + b.radius * b.radius) - D * D - delta * delta;
            // Rounding can push under slightly below zero, which sqrt must not see.
            double const h = sqrt(under > 0.0 ? under : 0.0) * E;
            position const M = a.centre + along * ab;
            vector const w = a.normal * (h * ab);
            position const q1 = M + w, q2 = M - w;
            list = new_record(q1, A->param(q1), B->param(q1), cur_cur_normal, cur_cur_normal, nullptr);
            list = new_record(q2, A->param(q2), B->param(q2), cur_cur_normal, cur_cur_normal, list);
            return sort_intersections(list);
        }
        // Circles that get this far have centres at least the sum of the radii less resabs apart,
        // so this is outer contact or none.
        if (resabs + (a.radius + b.radius) > d) {
            unit_vector const u = normalise(ab);
            position const qa = a.centre + a.radius * u, qb = b.centre - b.radius * u;
            return new_record(interpolate(0.5, qa, qb), A->param(qa), B->param(qb), cur_cur_tangent, cur_cur_tangent,
                              nullptr);
        }
        return nullptr;
    }
    // Common centre: radii equal within resabs mean the same circle, otherwise the circles do not
    // meet.
    if (fabs(a.radius - b.radius) < resabs)
        return overlap_records(A, B);
    return nullptr;
}

curve_curve_int *general(bounded_curve const *c1, bounded_curve const *c2) {
    struct bs3_held {
        bs3_curve c;
        ~bs3_held() { bs3_curve_delete(c); }
    } b1{c1->make_bs3_curve()}, b2{c2->make_bs3_curve()};
    curve_curve_int *list = bs3_curve_bs3_curve_int(b1.c, b2.c, 0.0);
    // The solver worked on the B-splines, so both parameters are found again on the curves
    // themselves from the point.
    for (curve_curve_int *c = list; c; c = c->next) {
        c->param1 = c1->param(c->point);
        c->param2 = c2->param(c->point);
    }
    return list;
}

}  // namespace

outcome api_intersect_curves(EDGE *e1, EDGE *e2, int bounded, curve_curve_int *&list) {
    api_trace_entry("api_intersect_curves");
    error_begin();
    api_bb_begin(1);
    API_FRAME_TRY_(1)
        result = intersect_curves(e1, e2, bounded, list);
    API_FRAME_CATCH_(1)
    api_bb_end(result, 1);
    error_end();
    api_trace_exit("api_intersect_curves", result);
    return result;
}

outcome intersect_curves(EDGE *e1, EDGE *e2, int bounded, curve_curve_int *&list) {
    bounded_curve *c1 = get_bounded_curve(e1, 1);
    if (c1 == nullptr)
        return outcome(NOT_A_CURVE);
    bounded_curve *c2 = get_bounded_curve(e2, 1);
    if (c2 == nullptr) {
        // The holder below does not exist yet, so c1 has to be freed by hand.
        delete c1;
        return outcome(NOT_A_CURVE);
    }
    struct held {
        bounded_curve *a, *b;
        ~held() {
            delete a;
            delete b;
        }
    } const h{c1, c2};
    list = intersect_bcrv_bcrv(c1, c2, bounded);
    return outcome(list ? 0 : NO_INTERSECTIONS);
}

curve_curve_int *intersect_bcrv_bcrv(bounded_curve const *c1, bounded_curve const *c2, int bounded) {
    curve_curve_int *list = nullptr;
    // An arc against a line is solved as line against arc; reverse_curve_order then swaps the
    // parameters back, so that param1 belongs to c1 in every branch.
    if (c1->is_line() && c2->is_line())
        list = line_line(c1, c2);
    else if (c1->is_line() && c2->is_arc())
        list = line_arc(c1, c2);
    else if (c1->is_arc() && c2->is_line())
        list = reverse_curve_order(line_arc(c2, c1));
    else if (c1->is_arc() && c2->is_arc())
        list = arc_arc(c1, c2);
    else
        list = general(c1, c2);
    if (bounded && list) {
        interval r1, r2;
        get_adjusted_parameter_range(c1, r1);
        get_adjusted_parameter_range(c2, r2);
        list = limit_cci_range(list, r1, r2);
    }
    return list;
}

int intersect_crv_crv(bounded_curve *c1, bounded_curve *c2, int max, position *const pts, double *const p1,
                      double *const p2, int *const coincident) {
    return intersection_list_to_arrays(intersect_bcrv_bcrv(c1, c2, 0), max, pts, p1, p2, coincident);
}

int intersect_crv_crv_unb(bounded_curve *c1, bounded_curve *c2, int max, position *const pts, double *const p1,
                          double *const p2, int *const coincident) {
    return intersection_list_to_arrays(intersect_bcrv_bcrv(c1, c2, 0), max, pts, p1, p2, coincident);
}

curve_curve_int *make_curve_curve_int(curve_curve_int *list, position const &pt, double p1, double p2,
                                      curve_curve_rel before, curve_curve_rel after, int check) {
    if (list == nullptr)
        return new_record(pt, p1, p2, before, after, nullptr);
    curve_curve_int *last = list;
    for (curve_curve_int *c = list;; c = c->next) {
        // Point and both parameters must agree, so the start and end of a full circle are kept as
        // two records: one point, but parameters a whole period apart.
        if (check && is_equal(c->point, pt) && fabs(c->param1 - p1) <= resnor && fabs(c->param2 - p2) <= resnor)
            return list;
        last = c;
        if (c->next == nullptr)
            break;
    }
    last->next = new_record(pt, p1, p2, before, after, nullptr);
    return list;
}

int closest_point(straight *l1, straight *l2, double &t1, position &p1, double &t2, position &p2) {
    double d1 = 0, d2 = 0;
    int const ok = closest_points(l1->root_point, l1->direction, l2->root_point, l2->direction, d1, p1, d2, p2);
    // The distances run along unit directions; dividing by param_scale turns them into line
    // parameters: distance 6 at scale 2 is parameter 3.
    t1 = d1 / l1->param_scale;
    t2 = d2 / l2->param_scale;
    return ok;
}

curve_curve_int *sort_intersections(curve_curve_int *list) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        // link addresses the pointer that holds the record, so a swap at the head needs no special
        // case. 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3 in one pass; the next pass swaps nothing
        // and ends the loop.
        for (curve_curve_int **link = &list; *link && (*link)->next; link = &(*link)->next) {
            curve_curve_int *a = *link, *b = a->next;
            // Strict, because swapping equal parameters would keep the loop running for ever.
            if (a->param1 > b->param1) {
                a->next = b->next;
                b->next = a;
                *link = b;
                swapped = true;
            }
        }
    }
    return list;
}

curve_curve_int *reverse_curve_order(curve_curve_int *list) {
    for (curve_curve_int *c = list; c; c = c->next) {
        double const t = c->param1;
        c->param1 = c->param2;
        c->param2 = t;
    }
    return sort_intersections(list);
}

curve_curve_int *limit_cci_range(curve_curve_int *list, interval const &r1, interval const &r2) {
    // A range whose start is not below its end, such as the empty one from
    // get_adjusted_parameter_range, switches the test off for that curve.
    bool const use1 = r1.start_pt() < r1.end_pt(), use2 = r2.start_pt() < r2.end_pt();
    for (curve_curve_int **link = &list; *link;) {
        curve_curve_int *c = *link;
        bool const out = (use1 && (c->param1 < r1.start_pt() || c->param1 > r1.end_pt())) ||
                         (use2 && (c->param2 < r2.start_pt() || c->param2 > r2.end_pt()));
        if (out) {
            *link = c->next;
            c->next = nullptr;
            delete c;
        } else {
            // link moves on only past a kept record; after a removal it already holds the next
            // one.
            link = &c->next;
        }
    }
    return list;
}

curve_curve_int *remove_intersection(curve_curve_int *list, position const &pt) {
    for (curve_curve_int **link = &list; *link;) {
        curve_curve_int *c = *link;
        if (is_equal(c->point, pt)) {
            *link = c->next;
            c->next = nullptr;
            delete c;
        } else {
            link = &c->next;
        }
    }
    return list;
}

void get_adjusted_parameter_range(bounded_curve const *c, interval &range) {
    // On a periodic curve a parameter is fixed only up to whole periods, so the curve gets the
    // empty range and limit_cci_range leaves its parameter untested.
    if (c == nullptr || c->get_obri_curve() == nullptr || c->get_obri_curve()->periodic()) {
        range = interval();
        return;
    }
    double const s = c->get_start_param(), e = c->get_end_param();
    // The tolerance is taken at each end separately, as one distance can be a different parameter
    // step there. Steps of 0.001 turn 0 to 10 into -0.001 to 10.001.
    range = interval(s - c->get_parameter_tolerance(s, resabs), e + c->get_parameter_tolerance(e, resabs));
}

int count_intersections(curve_curve_int *list) {
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

int intersection_list_to_arrays(curve_curve_int *list, int max, position *const pts, double *const p1,
                                double *const p2, int *const coincident) {
    int n = 0;
    while (list) {
        curve_curve_int *c = list;
        list = c->next;
        // Records beyond max are freed unwritten: 5 records with max 3 write 3, free 5 and answer
        // 3.
        if (n < max) {
            pts[n] = c->point;
            p1[n] = c->param1;
            p2[n] = c->param2;
            coincident[n] = c->high_rel == cur_cur_coincident ? 1 : 0;
            ++n;
        }
        c->next = nullptr;
        delete c;
    }
    return n;
}

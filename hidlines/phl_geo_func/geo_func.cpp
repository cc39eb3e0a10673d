/*
 * Answers geometric questions in model space: which way a face lies from its boundary, which way
 * its surface is turned, and whether two mini-edges really meet. The meeting test picks a solver
 * by curve type: a direct solution for two straights, a plane or quadratic solution for a straight
 * with an ellipse, and an iteration for the rest. The last two run inside phl_trapped, and a
 * failure there counts as no meeting. The straight and ellipse solvers write the parameters only
 * on success, while the iteration moves them even when it returns 0.
 */
#include "hidlines/phl_geo_func/geo_func.h"

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_func/phl_errmod.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/transf.h"

namespace {

curve const *curve_of(COSEDGE const *k) {
    return k && k->sedge && k->sedge->hedge ? k->sedge->hedge->curve : nullptr;
}

bool ends_at(COSEDGE const *k, ENODE const *node) {
    return k && k->sedge && (k->sedge->node_start == node || k->sedge->node_end == node);
}

constexpr double phl_tolerance = 0.001;
constexpr int straight_type = 1;
constexpr int ellipse_type = 2;

curve const *curve_of(MEDGE const *m) {
    return m && m->sedge && m->sedge->hedge ? m->sedge->hedge->curve : nullptr;
}

// The curve is used without a test, so callers must have found curve_of(m) non-null first.
position point_of(MEDGE const *m, double t) { return curve_of(m)->eval_position(t, 0, get_phl_evaluation_flag()); }

// Maps a fraction of the chord to a parameter, which is right only where the parameter runs
// evenly, as on a straight: from 2 to 6, a lambda of 0.25 gives 3.
double along(MEDGE const *m, double lambda) { return m->u_start + lambda * (m->u_end - m->u_start); }

int straight_and_ellipse(MEDGE *s, MEDGE *e, parameter *ts, parameter *te) {
    int const approx = get_phl_evaluation_flag();
    curve const *line = curve_of(s);
    ellipse const &el = *static_cast<ellipse const *>(curve_of(e));
    HEDGE const *eh = e->sedge->hedge;
    position const a = line->eval_position(s->u_start, 0, approx);
    position const b = line->eval_position(s->u_end, 0, approx);
    vector const d = b - a;
    position const o = el.centre;
    vector const n = el.normal;
    double const nd = n % d;
    // A line that leaves the ellipse's plane can cross it at one point only. With a at height -1,
    // d of height 2 and the plane at 0, nd is 2 and lambda 0.5, the middle of the mini-edge.
    if (fabs(nd) > 1e-6 * d.len_sq()) {
        double const lambda = ((o - a) % n) / nd;
        // Written as a negated range so that a NaN is refused as well.
        if (!(0.0 <= lambda && lambda <= 1.0))
            return 0;
        // Crossing the plane is not enough: test_point must find the point on the curve, and its
        // parameter must lie inside the mini-edge.
        parameter t = e->u_start;
        if (!eh->test_point(a + lambda * d, parameter(e->u_start), t) || !e->param_inside(t))
            return 0;
        *te = t;
        *ts = along(s, lambda);
        return 1;
    }
    // Along the ellipse's plane: the line against the ellipse in its own frame.
    if (!(fabs(normalise(a - o) % normalise(n)) <= phl_tolerance))
        return 0;
    vector const &major = el.major_axis;
    // Squared semi-axes: a major axis of length 4 with ratio 0.5 gives 16 and 4. Both are divisors
    // below, hence the test for zero.
    double const a2 = major % major;
    double const b2 = a2 * el.radius_ratio * el.radius_ratio;
    if (!(a2 > 0.0) || !(b2 > 0.0))
        return 0;
    transf const frame = coordinate_transf(o, normalise(major), normalise(n * major));
    transf const to_frame = frame.inverse();
    position const a1 = a * to_frame;
    vector const d1 = d * to_frame;
    // Putting the line into x²/a2 + y²/b2 = 1 gives alpha λ² + 2 beta λ + gamma = 0. For a circle
    // of radius 2, a1 = (-4, 0) and d1 = (8, 0), these are 16, -8 and 3; delta is 16, and the
    // roots are 0.75 and 0.25.
    double const alpha = d1.x() * d1.x() / a2 + d1.y() * d1.y() / b2;
    double const beta = d1.x() * a1.x() / a2 + d1.y() * a1.y() / b2;
    double const gamma = a1.x() * a1.x() / a2 + a1.y() * a1.y() / b2 - 1.0;
    double const delta = beta * beta - alpha * gamma;
    // A line that only touches the ellipse, or nearly so, counts as not meeting it; this also
    // keeps the square root and the divisions valid.
    if (delta < phl_tolerance || !(alpha > 0.0))
        return 0;
    double const root = sqrt(delta);
    // The larger root is tried first, and the first one inside both mini-edges wins. Ends are
    // excluded here, unlike in the plane crossing above.
    for (double const lambda : {(-beta + root) / alpha, (-beta - root) / alpha}) {
        if (!(0.0 < lambda && lambda < 1.0))
            continue;
        parameter t = e->u_start;
        if (eh->test_point(a + lambda * d, parameter(e->u_start), t) && e->u_start < t && t < e->u_end) {
            *te = t;
            *ts = along(s, lambda);
            return 1;
        }
    }
    return 0;
}

int curve_and_curve(MEDGE *m1, MEDGE *m2, parameter *t1, parameter *t2) {
    curve const *c1 = curve_of(m1);
    curve const *c2 = curve_of(m2);
    position p1 = point_of(m1, *t1);
    position p2 = point_of(m2, *t2);
    // Large enough that the first pass is not taken for a lack of progress.
    double last = 1e33;
    for (int step = 0; step < 100; ++step) {
        double const d = (p1 - p2).len_sq();
        if (d < resabs * resabs)
            return 1;
        // Squares against squares: a fall below resabs itself would stop a converging
        // iteration about 0.001 short of the crossing.
        if (d > last - resabs * resabs)
            return 0;
        last = d;
        position const mid = POS_mid_point(p1, p2);
        // The old parameters are copied because point_perp takes them as guesses while it writes
        // the new ones to t1 and t2.
        parameter const g1 = *t1, g2 = *t2;
        c1->point_perp(mid, p1, g1, *t1);
        c2->point_perp(mid, p2, g2, *t2);
    }
    // Still falling after the last step: a meeting only when it came close.
    double const chord = fmin(m1->len(), m2->len());
    // With lengths 5 and 2 the two points must be closer than 0.02.
    double const near = 0.01 * chord;
    return (p1 - p2).len_sq() < near * near ? 1 : 0;
}

}  // namespace

unit_vector direction_inside_the_face(HFACE *hface, COSEDGE *k, position const &p, ENODE *node) {
    unit_vector const none(0.0, 0.0, 0.0);
    if (k == nullptr)
        return none;
    if (hface == nullptr)
        hface = k->sloop && k->sloop->sface ? k->sloop->sface->hface : nullptr;
    if (hface == nullptr)
        return none;
    if (curve_of(k) == nullptr) {
        // A degenerate piece: the nearest piece with geometry on the node's side, each piece
        // visited once at most.
        bool forward = node && k->next_in_loop && k->next_in_loop->sedge &&
                       k->next_in_loop->sedge->node_start == node;
        bool backward = !forward && node && k->prev_in_loop && k->prev_in_loop->sedge &&
                        k->prev_in_loop->sedge->node_start == node;
        if (!forward && !backward)
            return none;
        COSEDGE *const start = k;
        do {
            // The search keeps to one direction round the loop and ends at a piece with a curve,
            // at a gap, or back at the start.
            k = forward ? k->next_in_loop : k->prev_in_loop;
        } while (k && k != start && curve_of(k) == nullptr);
        if (k == nullptr || curve_of(k) == nullptr)
            return none;
    }
    unit_vector const n = hface->normal(p, NULL_REF);
    unit_vector const t = k->sedge->hedge->tangent(p);
    // The cross product lies in the tangent plane at right angles to the edge, and the two senses
    // choose its side. With n along z, t along x and both senses 1, t * n is -y and the result +y,
    // to the left of the edge.
    vector d = (double)(-hface->sense * k->sense) * (t * n);
    COSEDGE *neighbour = nullptr;
    if (node) {
        if (ends_at(k->next_in_loop, node))
            neighbour = k->next_in_loop;
        else if (ends_at(k->prev_in_loop, node))
            neighbour = k->prev_in_loop;
    }
    // Passing no node keeps the recursion one level deep. A neighbour without a curve then adds
    // the null vector.
    if (neighbour)
        d += direction_inside_the_face(hface, neighbour, p, nullptr);
    return unit_vector(d.x(), d.y(), d.z());
}

int front_or_back_side_of_face(SEDGE *s, ENODE *node, unit_vector const &d) {
    curve const *c = s && s->hedge ? s->hedge->curve : nullptr;
    if (c == nullptr)
        return 0;
    // Without a node the question is asked at the middle of the sub-edge, away from its corners.
    position const p = node ? node->position : c->eval_position(s->u_mid(), 0, get_phl_evaluation_flag());
    if (COSEDGE *const first = s->cosedge) {
        COSEDGE *k = first;
        do {
            if (k->sloop && k->sloop->sface && k->sloop->sface->hface) {
                // The first face with a clear answer decides. A cosine within 0.001 of zero, which
                // includes a null direction, passes the question to the next partner.
                double const cosine = d % direction_inside_the_face(nullptr, k, p, node);
                if (cosine > 0.001)
                    return 1;
                if (cosine < -0.001)
                    return -1;
            }
            k = k->partner;
        } while (k && k != first);
    }
    return 0;
}

int orientation_of_surface(SFACE *sface) {
    if (sface == nullptr)
        return 0;
    // Each reversal flips the sign, so two cancel: a sense of 1 on a reversed face with a hollow
    // cone becomes -1 and then 1 again.
    int o = sface->sense;
    HFACE const *h = sface->hface;
    if (h == nullptr)
        return o;
    if (h->face && h->face->sense() == 1)
        o = -o;
    surface const *s = h->surface;
    if (s == nullptr)
        return o;
    bool turned = false;
    switch (s->type()) {
    case 2:
        turned = static_cast<cone const *>(s)->hollow();
        break;
    case 3:
        turned = static_cast<sphere const *>(s)->hollow();
        break;
    case 4:
        turned = static_cast<torus const *>(s)->hollow();
        break;
    case 10:
        turned = s->left_handed_uv() != 0;
        break;
    default:
        break;
    }
    return turned ? -o : o;
}

int intersection_of_medges_in_space(MEDGE *m1, MEDGE *m2, parameter *t1, parameter *t2) {
    if (m1 == nullptr || m2 == nullptr || t1 == nullptr || t2 == nullptr || adjacent_medges(m1, m2))
        return 0;
    curve const *c1 = curve_of(m1);
    curve const *c2 = curve_of(m2);
    if (c1 == nullptr || c2 == nullptr)
        return 0;
    int const k1 = c1->type(), k2 = c2->type();
    if (k1 == straight_type && k2 == straight_type)
        return intersection_of_straights_in_space(m1, m2, t1, t2);
    if (k1 == straight_type && k2 == ellipse_type)
        return intersection_of_straight_and_elipse_in_space(m1, m2, t1, t2);
    // Edges and outputs are swapped together, so t1 still receives the parameter on m1.
    if (k2 == straight_type && k1 == ellipse_type)
        return intersection_of_straight_and_elipse_in_space(m2, m1, t2, t1);
    return intersection_of_curve_and_curve_in_space(m1, m2, t1, t2);
}

int intersection_of_straights_in_space(MEDGE *m1, MEDGE *m2, parameter *t1, parameter *t2) {
    if (curve_of(m1) == nullptr || curve_of(m2) == nullptr || t1 == nullptr || t2 == nullptr)
        return 0;
    position const a1 = point_of(m1, m1->u_start), b1 = point_of(m1, m1->u_end);
    position const a2 = point_of(m2, m2->u_start), b2 = point_of(m2, m2->u_end);
    vector const d1 = b1 - a1, d2 = b2 - a2;
    if (d1.len_sq() < resabs * resabs || d2.len_sq() < resabs * resabs)
        return 0;
    vector const c = d1 * d2;
    // The length of c is the product of both lengths and the sine between them, so this refuses
    // pairs whose sine is below 0.001. Lengths 2 and 5 give a tau of 0.01.
    double const tau = phl_tolerance * d1.len() * d2.len();
    if (c.len_sq() < tau * tau)
        return 0;
    // Two lines can meet only if the vector joining them lies in their common plane, at right
    // angles to c.
    vector const w = a2 - a1;
    if (!(fabs(normalise(w) % normalise(c)) <= phl_tolerance))
        return 0;
    // Crossing a1 + λ1 d1 = a2 + λ2 d2 with d2 and with d1 leaves w * d2 = λ1 c and w * d1 = λ2 c.
    // With a1 at the origin, d1 = (4, 0, 0), a2 = (1, -1, 0) and d2 = (0, 2, 0), the z values 2
    // and 4 over 8 give 0.25 and 0.5, both at (1, 0, 0).
    vector const wd2 = w * d2, wd1 = w * d1;
    double lambda1 = 0.0, lambda2 = 0.0;
    // Any component of c would serve, but both fractions must use the same one, and it must be
    // large enough to divide by.
    if (fabs(c.z()) > tau) {
        lambda1 = wd2.z() / c.z();
        lambda2 = wd1.z() / c.z();
    } else if (fabs(c.x()) > tau) {
        lambda1 = wd2.x() / c.x();
        lambda2 = wd1.x() / c.x();
    } else if (fabs(c.y()) > tau) {
        lambda1 = wd2.y() / c.y();
        lambda2 = wd1.y() / c.y();
    } else {
        return 0;
    }
    if (!(0.0 <= lambda1 && lambda1 <= 1.0 && 0.0 <= lambda2 && lambda2 <= 1.0))
        return 0;
    *t1 = along(m1, lambda1);
    *t2 = along(m2, lambda2);
    return 1;
}

int intersection_of_straight_and_elipse_in_space(MEDGE *s, MEDGE *e, parameter *ts, parameter *te) {
    curve const *line = curve_of(s);
    curve const *el = curve_of(e);
    // The solver casts to ellipse, so the type is tested here for direct callers too. That s is
    // straight is left to the caller.
    if (line == nullptr || el == nullptr || el->type() != ellipse_type || ts == nullptr || te == nullptr)
        return 0;
    int result = 0;
    if (!phl_trapped([&] { result = straight_and_ellipse(s, e, ts, te); }))
        return 0;
    return result;
}

int intersection_of_curve_and_curve_in_space(MEDGE *m1, MEDGE *m2, parameter *t1, parameter *t2) {
    if (curve_of(m1) == nullptr || curve_of(m2) == nullptr || t1 == nullptr || t2 == nullptr)
        return 0;
    int result = 0;
    if (!phl_trapped([&] { result = curve_and_curve(m1, m2, t1, t2); }))
        return 0;
    return result;
}

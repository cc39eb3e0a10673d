#include "intersct/kernint/intcusf/int_ell_sur.h"

#include <math.h>

#include <typeinfo>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_poly_sur.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool at_level(unsigned level) { return intcusf_module().level >= level; }

void trace_list(char const *title, curve_surf_int const *list) {
    if (at_level(35))
        debug_curve_surf_list(title, list);
}

curve_surf_rel side(bool inside) { return inside ? cur_surf_inside : cur_surf_outside; }
curve_surf_rel touch(bool in) { return in ? cur_surf_in_tangent : cur_surf_out_tangent; }

// A record on the ellipse at P, its parameter the ellipse's.
curve_surf_int *record(ellipse const &e, position const &P, curve_surf_rel low, curve_surf_rel high = cur_surf_unknown) {
    return new curve_surf_int(nullptr, P, e.param(P), low, high);
}

// Fuzzy with half-width w in the ellipse's parameter, w given along the curve (divided by the
// speed); a stationary point or no width leaves the record sharp.
void make_fuzzy(curve_surf_int *r, ellipse const &e, double w_len) {
    double const speed = e.eval_deriv(r->param).len();
    if (!(speed > 0.0) || !(w_len > 0.0))
        return;
    double const w = w_len / speed;
    r->fuzzy = 1;
    r->low_param = r->param - w;
    r->high_param = r->param + w;
}

// Puts r into the list at its place in param, after records of equal param.
void insert(curve_surf_int *&list, curve_surf_int *r) {
    curve_surf_int **at = &list;
    while (*at && (*at)->param <= r->param)
        at = &(*at)->next;
    r->next = *at;
    *at = r;
}

// The two crossings of the circle (centre O, radius rho, normal n) with a circle of radius rc
// about O + D in its plane, at distance f: P - v, then P + v.
void crossing_points(ellipse const &e, vector const &D, double f, double rho, double rc, position at[2]) {
    double const g = (rho * rho - rc * rc) / f;
    double const p = 0.5 * (f + g);
    double const hh = rho * rho - p * p;
    double const h = hh > 0.0 ? sqrt(hh) : 0.0;
    position const P = e.centre + (p / f) * D;
    vector const v = h * normalise(e.normal * D);
    at[0] = P - v;
    at[1] = P + v;
}

// Their records, P - v put in first, then P + v; both lists sorted by param.
void two_crossings(curve_surf_int *&list, ellipse const &e, vector const &D, double f, double rho, double rc,
                   curve_surf_rel low_minus, curve_surf_rel low_plus) {
    position at[2];
    crossing_points(e, D, f, rho, rc, at);
    insert(list, record(e, at[0], low_minus));
    insert(list, record(e, at[1], low_plus));
}

// A circle square to the axis of a circular cone that is not flat: int_ell_con cuts it with the
// cone's section circle in its plane. (A flat cone has no section circle to speak of: the
// general case takes it.)
bool square_to_axis(ellipse const &e, cone const &co) {
    if (e.radius_ratio != 1.0 || !co.circular())
        return false;
    // |n x A| < resnor, its square plainly below or above resnor's deciding it without the root.
    double const ss = (e.normal * co.base.normal).len_sq(), rr = resnor * resnor;
    bool const square = ss < 0.25 * rr ? true : ss > 4.0 * rr ? false : sqrt(ss) < resnor;
    return square && !co.flat();
}

// What that cut finds: the points of its records and their relations (below and above alike for
// a touch; below for a crossing), and what a touch's fuzz is made of.
struct square_cut {
    enum kind_t { none, coincident, inner_touch, crossings, outer_touch } kind = none;
    position at[2];
    curve_surf_rel rel[2] = {cur_surf_unknown, cur_surf_unknown};
    double rho = 0.0, rc = 0.0, tau = 0.0;
};

void cut_square(ellipse const &e, cone const &co, square_cut &q) {
    position const &O = e.centre;
    ellipse const &base = co.base;
    bool const hollow = co.hollow();
    double const rho = e.major_axis.len();
    double const c1 = hollow ? -co.cosine_angle : co.cosine_angle;
    double const s1 = hollow ? -co.sine_angle : co.sine_angle;
    double const z = (O - base.centre) % base.normal;
    double const ac = base.major_axis.len();
    if (ac * c1 < -z * s1 - fabs(s1) * resabs)
        return;  // beyond the apex
    position const S = base.centre + z * base.normal;
    double rc = ac + z * s1 / c1;
    if (rc < 0.0)
        rc = 0.0;
    double const tau = resabs / c1;
    vector const D = S - O;
    double const f = D.len();
    q.rho = rho;
    q.rc = rc;
    q.tau = tau;
    if (f > rc + rho + tau)
        return;
    if (f <= rc + rho - tau && f <= tau + fabs(rho - rc)) {
        if (f <= fabs(rho - rc) - tau)
            return;
        if (fabs(rho - rc) <= resabs) {
            q.kind = square_cut::coincident;
            return;
        }
        bool const out = hollow == (rho < rc);
        q.kind = square_cut::inner_touch;
        q.at[0] = O + (rho / (rho - rc)) * D;
        q.rel[0] = touch(!out);
    } else if (f <= rc + rho - tau) {
        q.kind = square_cut::crossings;
        crossing_points(e, D, f, rho, rc, q.at);
        q.rel[0] = side(hollow);
        q.rel[1] = side(!hollow);
    } else {
        q.kind = square_cut::outer_touch;
        q.at[0] = O + (rho / (rc + rho)) * D;
        q.rel[0] = rc > tau ? touch(hollow) : side(hollow);
    }
}

// Whether the ellipse lies on the cone by int_ell_con's probes (the ends of its axes and a point
// between).
bool probes_on(ellipse const &e, cone const &co) {
    position const &O = e.centre;
    vector const &M = e.major_axis;
    vector const m = e.radius_ratio * (e.normal * M);
    position const probes[5] = {O + M, O - M, O + m, O - m, O + sqrt(0.5) * (M + m)};
    bool on = true;
    for (position const &p : probes)
        on = on && co.test_point(p);
    return on;
}

// The two numbers whose angle ellipse::param takes (its atan2's arguments), worked as it works
// them (for a curve of the ellipse class itself), w = e.normal * e.major_axis made once for both
// points; a circle's division by its ratio of 1 gives the dividend.
void param_arguments(ellipse const &e, vector const &w, position const &P, double &y, double &x) {
    vector v = P - e.centre;
    v -= (v % e.normal) * e.normal;
    if (VEC_zero(v, resabs))
        v = w;
    y = e.radius_ratio == 1.0 ? v % w : (v % w) / e.radius_ratio;
    x = v % e.major_axis;
}

// Whether ellipse::param puts P1 before P2 (1), after it (0), or the angles of its arguments
// (y, x) lie too near each other or the x axis to tell without the parameters (-1). The
// parameters of a whole ellipse run from -pi - resnor to pi - resnor: away from the x axis by
// more than resnor no angle wraps, the lower half comes first, and in one half the turn from one
// point to the other tells; an error of the arc tangent far below the margin cannot change that.
int param_order(double y1, double x1, double y2, double x2) {
    double const margin = 1e-9 + 2.0 * resnor;
    if (!(fabs(y1) > margin * fabs(x1)) || !(fabs(y2) > margin * fabs(x2)))
        return -1;
    bool const low1 = y1 < 0.0, low2 = y2 < 0.0;
    if (low1 != low2)
        return low1 ? 1 : 0;
    double const turn = x1 * y2 - y1 * x2;
    double const size = (x1 * x1 + y1 * y1) * (x2 * x2 + y2 * y2);
    if (!(turn * turn > (margin * margin) * size))
        return -1;
    return turn > 0.0 ? 1 : 0;
}

// Every record's parameters become the ellipse's at its point.
void to_ellipse_params(curve_surf_int *list, ellipse const &e) {
    for (curve_surf_int *r = list; r; r = r->next)
        r->param = r->low_param = r->high_param = e.param(r->point);
}

// The two halves joined at O + M and at O - M; null for none, and the coincidence list when
// the ellipse lies on the surface all round.
curve_surf_int *halves(curve_surf_int *list1, curve_surf_int *list2, curve_bounds const &bounds, box const &region,
                       bool *all_round) {
    trace_list("\tfirst intersection list:", list1);
    trace_list("\tsecond intersection list:", list2);
    curve_surf_int *list = join_lists(list1, list2);
    *all_round = false;
    if (list) {
        list = join_ends(list);
        if (!list) {
            *all_round = true;
            return construct_coincidence_list(region, bounds);
        }
    }
    return list;
}

curve_surf_int *pla_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_ell_pla(static_cast<ellipse const &>(c), static_cast<plane const &>(s), b, r);
}
curve_surf_int *con_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_ell_con(static_cast<ellipse const &>(c), static_cast<cone const &>(s), b, r);
}
curve_surf_int *sph_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_ell_sph(static_cast<ellipse const &>(c), static_cast<sphere const &>(s), b, r);
}
curve_surf_int *tor_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_ell_tor(static_cast<ellipse const &>(c), static_cast<torus const &>(s), b, r);
}

curve_surf_intersector const ell_pla(2, 1, pla_entry);
curve_surf_intersector const ell_con(2, 2, con_entry);
curve_surf_intersector const ell_sph(2, 3, sph_entry);
curve_surf_intersector const ell_tor(2, 4, tor_entry);

}  // namespace

void int_ell_pla_anchor() {}
void int_ell_con_anchor() {}
void int_ell_sph_anchor() {}
void int_ell_tor_anchor() {}

namespace {
// One half of the ellipse as ellipse_half gives it, on the stack.
struct stacked_half {
    small_poly x, y, z, w;
};

stacked_half half_on_stack(ellipse const &e, int second) {
    vector const M = e.major_axis;
    vector const m = e.radius_ratio * (e.normal * M);
    double const s = second ? -1.0 : 1.0;
    position const &O = e.centre;
    // O (1 + t^2) + s (2 t M - (1 - t^2) m), over 1 + t^2.
    auto comp = [&](double o, double Mi, double mi) {
        double const c[3] = {o - s * mi, 2.0 * s * Mi, o + s * mi};
        return small_poly(3, c);
    };
    double const w[3] = {1.0, 0.0, 1.0};
    return {comp(O.x(), M.x(), m.x()), comp(O.y(), M.y(), m.y()), comp(O.z(), M.z(), m.z()), small_poly(3, w)};
}

polynomial on_heap(small_poly const &p) { return polynomial(p.deg + 1, p.c); }

// The records of one half over [t0, t1] against a cone, a sphere or a torus, found with the half
// on the stack; with the heap half where the stack forms do not answer (a trace).
curve_surf_int *half_records(ellipse const &e, int second, surface const &sf, double t0, double t1) {
    stacked_half const h = half_on_stack(e, second);
    bool made = false;
    curve_surf_int *list = nullptr;
    switch (sf.type()) {
    case 2:
        list = int_poly_con_stacked(h.x, h.y, h.z, h.w, t0, t1, static_cast<cone const &>(sf), resabs, made);
        break;
    case 3:
        list = int_poly_sph_stacked(h.x, h.y, h.z, h.w, t0, t1, static_cast<sphere const &>(sf), resabs, made);
        break;
    case 4:
        list = int_poly_tor_stacked(h.x, h.y, h.z, h.w, t0, t1, static_cast<torus const &>(sf), resabs, made);
        break;
    }
    return made ? list : int_poly_sur(ellipse_half(e, second), t0, t1, sf, resabs);
}
}  // namespace

rat_poly_vec ellipse_half(ellipse const &e, int second) {
    stacked_half const h = half_on_stack(e, second);
    return rat_poly_vec(poly_vec(on_heap(h.x), on_heap(h.y), on_heap(h.z)), on_heap(h.w));
}

curve_surf_int *int_ell_pla(ellipse const &e, plane const &pl, curve_bounds &bounds, box const &region) {
    if (at_level(35)) {
        debug_newline(debug_file_ptr);
        pl.debug("\t\t", debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
    fill_in_rels(bounds, region, pl);
    if (ellipse_in_parallel_plane(e, pl)) {
        // In a plane parallel to the plane.
        if (bounds.start_kind != bound_on && bounds.end_kind != bound_on && !pl.test_point(e.centre))
            return nullptr;
        return construct_coincidence_list(region, bounds);
    }
    curve_surf_int *list = ellipse_plane_cut(e, pl, true);
    return trim_to_box(trim_to_range(list, bounds, e.param_period()), region);
}

bool ellipse_in_parallel_plane(ellipse const &e, plane const &pl) {
    return e.major_axis.len() * (e.normal * pl.normal).len() < resabs;
}

namespace {
// The cut by the plane through Q with normal N, given the ellipse's axis length a and
// c = n x N with cc = c . c and c_len = sqrt(cc).
curve_surf_int *plane_cut(ellipse const &e, position const &Q, unit_vector const &N, bool params, double a,
                          vector const &c, double cc, double c_len) {
    position const &O = e.centre;
    unit_vector const &n = e.normal;
    // The line where the ellipse's plane meets the plane, worked as int_plane_plane works it
    // (without a box) but with nothing built on the heap: its point at 0 and its direction. As
    // with that line's containments, the crossing at F - v goes in and the one at F + v out.
    if (!(cc >= resnor * resnor))
        return nullptr;
    position const p0 = interpolate(0.5, O, Q) + (((O - Q) % n) / 2.0) * n;
    double const dq = (Q - p0) % N;
    // The line's point at 0 as its evaluator gives it, with its poll, without making the line.
    position const root = p0 + (n * ((dq * N) * n)) / cc;
    unit_vector const dir = normalise_by(c, c_len);
    curve_evaluator_poll();
    position const L = root + (0.0 * 1.0) * dir;
    // The cut's direction, normalise(n x N), is dir itself.
    unit_vector const &u = dir;
    // In the ellipse's frame scaled so that it is a circle of radius a (its axes only for an
    // ellipse that is no circle; a circle is its own frame, worked on its own branch).
    bool const circle = e.radius_ratio == 1.0;
    double const lambda = e.radius_ratio;
    vector e1(0.0, 0.0, 0.0), e2(0.0, 0.0, 0.0);
    auto to_circle = [&](vector const &x) { return (x % e1) * e1 + ((x % e2) / lambda) * e2; };
    auto back = [&](vector const &x) { return circle ? x : (x % e1) * e1 + ((x % e2) * lambda) * e2; };
    unit_vector u2;
    double delta;
    position F;
    if (circle) {
        vector const d = O - L;
        u2 = normalise_about_unit(u);
        vector const p = d - (d % u2) * u2;
        delta = p.len();
        F = O - p;
    } else {
        e1 = e.major_axis / a;
        e2 = n * e1;
        vector const d = to_circle(O - L);
        u2 = normalise_about_unit(to_circle(u));
        vector const p = d - (d % u2) * u2;
        delta = p.len();
        F = O - back(p);
    }
    if (delta >= a + resabs)
        return nullptr;
    curve_surf_list_owner held;
    curve_surf_int *&list = held.list;
    if (delta <= a - resabs) {
        vector const v = back(sqrt(a * a - delta * delta) * u2);
        if (!params) {
            list = new curve_surf_int(nullptr, F + v, 0.0, side(false), cur_surf_unknown);
            list = new curve_surf_int(list, F - v, 0.0, side(true), cur_surf_unknown);
            return held.release();
        }
        insert(list, record(e, F - v, side(true)));
        insert(list, record(e, F + v, side(false)));
    } else {
        bool const above = ((O - Q) % N) > 0.0;
        list = record(e, F, touch(!above), touch(!above));
        double const w2 = (a + resabs) * (a + resabs) - delta * delta;
        make_fuzzy(list, e, w2 > 0.0 ? sqrt(w2) : 0.0);
    }
    return held.release();
}
}  // namespace

curve_surf_int *ellipse_plane_cut(ellipse const &e, plane const &pl, bool params) {
    double const a = e.major_axis.len();
    vector const c = e.normal * pl.normal;
    double const cc = c % c;
    return plane_cut(e, pl.root_point, pl.normal, params, a, c, cc, sqrt(cc));
}

curve_surf_int *ellipse_plane_cut_unless_parallel(ellipse const &e, double a, position const &Q, unit_vector const &N,
                                                  bool params, bool &parallel) {
    // The test ellipse_in_parallel_plane makes, from the same products: |c| is sqrt(c . c).
    vector const c = e.normal * N;
    double const cc = c % c;
    double const c_len = sqrt(cc);
    parallel = a * c_len < resabs;
    return parallel ? nullptr : plane_cut(e, Q, N, params, a, c, cc, c_len);
}

curve_surf_int *int_ell_sph(ellipse const &e, sphere const &sph, curve_bounds &bounds, box const &region) {
    fill_in_rels(bounds, region, sph);
    position const &O = e.centre;
    unit_vector const &n = e.normal;
    double const r = fabs(sph.radius);
    bool const hollow = sph.hollow();
    double const z = (O - sph.centre) % n;
    double const period = e.param_period();
    if (fabs(z) > r + resabs)
        return nullptr;
    curve_surf_list_owner held;
    curve_surf_int *&list = held.list;
    if (fabs(z) <= r - resabs) {
        double const rs = sqrt(r * r - z * z);
        position const S = sph.centre + z * n;
        if (e.radius_ratio != 1.0) {
            bool all_round = false;
            curve_surf_list_owner first(half_records(e, 0, sph, -1, 1));
            curve_surf_int *second = half_records(e, 1, sph, -1, 1);
            list = halves(first.release(), second, bounds, region, &all_round);
            if (all_round || !list)
                return held.release();
            to_ellipse_params(list, e);
            list = adjust_periodic_list(list, e);
        } else {
            double const rho = e.major_axis.len();
            vector const D = S - O;
            double const f = D.len();
            if (f > rs + rho + resabs)
                return nullptr;
            if (f <= rs + rho - resabs && f <= fabs(rho - rs) + resabs) {
                if (f <= fabs(rho - rs) - resabs)
                    return nullptr;
                if (fabs(rho - rs) < resabs)
                    return construct_coincidence_list(region, bounds);
                bool const out = hollow == (rho < rs);
                list = record(e, O + (rho / (rho - rs)) * D, touch(!out), touch(!out));
            } else if (f <= rs + rho - resabs) {
                two_crossings(list, e, D, f, rho, rs, side(hollow), side(!hollow));
            } else {
                list = record(e, O + (rho / (rho + rs)) * D, touch(hollow), touch(hollow));
            }
        }
    } else {
        position const P = sph.centre + z * n;
        if (!e.test_point(P))
            return nullptr;
        list = record(e, P, touch(hollow), touch(hollow));
    }
    list = set_int_list_fuzz(held.release(), e, sph);
    return trim_to_box(trim_to_range(held.release(), bounds, period), region);
}

curve_surf_int *int_ell_con(ellipse const &e, cone const &co, curve_bounds &bounds, box const &region) {
    if (probes_on(e, co))
        return construct_coincidence_list(region, bounds);
    fill_in_rels(bounds, region, co);
    if (square_to_axis(e, co)) {
        // A circle square to the axis against the section circle in its plane.
        square_cut q;
        cut_square(e, co, q);
        curve_surf_list_owner held;
        curve_surf_int *&list = held.list;
        switch (q.kind) {
        case square_cut::none: return nullptr;
        case square_cut::coincident: return construct_coincidence_list(region, bounds);
        case square_cut::inner_touch:
            list = record(e, q.at[0], q.rel[0], q.rel[0]);
            // At the apex (no section radius) the touch is sharp.
            if (q.rc > 0.0 && q.rho > 0.0)
                make_fuzzy(list, e, sqrt(2.0 * q.tau / fabs(1.0 / q.rho - 1.0 / q.rc)));
            break;
        case square_cut::crossings:
            insert(list, record(e, q.at[0], q.rel[0]));
            insert(list, record(e, q.at[1], q.rel[1]));
            break;
        case square_cut::outer_touch:
            list = record(e, q.at[0], cur_surf_unknown);
            list->low_rel = list->high_rel = q.rel[0];
            if (q.rc > q.tau)
                make_fuzzy(list, e, sqrt(2.0 * q.tau / (1.0 / q.rc + 1.0 / q.rho)));
            break;
        }
        return adjust_periodic_list(held.release(), e);
    }
    bool all_round = false;
    curve_surf_list_owner first(half_records(e, 0, co, -1, 1));
    curve_surf_int *second = half_records(e, 1, co, -1, 1);
    curve_surf_list_owner held(halves(first.release(), second, bounds, region, &all_round));
    curve_surf_int *&list = held.list;
    if (all_round)
        return held.release();
    to_ellipse_params(list, e);
    list = adjust_periodic_list(held.release(), e);
    list = set_int_list_fuzz(held.release(), e, co);
    return fix_cone_apex(held.release(), e, co, region);
}

curve_surf_int *int_ell_tor(ellipse const &e, torus const &tor, curve_bounds &bounds, box const &region) {
    fill_in_rels(bounds, region, tor);
    double const T = e.param_period();
    position const &O = e.centre;
    bool const hollow = tor.hollow();
    double const r = fabs(tor.minor_radius), R = tor.major_radius;
    // A circle of latitude lies in the torus's plane section at its height: two circles about
    // the axis with the material between them. A circle in a plane through the axis of a torus
    // with a hole lies in the plane of two tube circles with the material inside each. Either
    // way, circles crossing circles in one plane.
    struct section {
        position S;
        double Rs;
        bool inner;
    } sections[2];
    int count = 0;
    double tau = resabs;
    double const rho = e.major_axis.len();
    if (e.radius_ratio == 1.0 && (e.normal * tor.normal).len() < resnor) {
        double const z = (O - tor.centre) % tor.normal;
        if (fabs(z) > r + resabs)
            return nullptr;
        double gamma = 0.0;
        if (fabs(z) <= r - resabs) {
            gamma = sqrt(1.0 - (z / r) * (z / r));
            tau = resabs / gamma;
        } else {
            tau = sqrt(2.0 * r * resabs);
        }
        position const S = tor.centre + z * tor.normal;
        sections[0] = {S, R - r * gamma, true};
        sections[1] = {S, R + r * gamma, false};
        count = gamma == 0.0 ? 1 : 2;
    } else if (e.radius_ratio == 1.0 && fabs(e.normal % tor.normal) < resnor &&
               fabs((O - tor.centre) % e.normal) < resabs && R > r + resabs) {
        vector const across = R * normalise(tor.normal * e.normal);
        sections[0] = {tor.centre + across, r, false};
        sections[1] = {tor.centre - across, r, false};
        count = 2;
    }
    if (count > 0) {
        curve_surf_list_owner held;
        curve_surf_int *&list = held.list;
        for (int i = 0; i < count; ++i) {
            double const Rs = sections[i].Rs;
            bool const I = sections[i].inner;
            vector const D = sections[i].S - O;
            double const f = D.len();
            if (Rs <= -tau)
                continue;
            if (f > Rs + rho + tau)
                continue;
            if (f <= Rs + rho - tau && f <= tau + fabs(rho - Rs)) {
                if (f <= fabs(rho - Rs) - tau)
                    continue;
                if (f <= tau) {
                    delete_curve_surf_list(held.release());
                    return construct_coincidence_list(region, bounds);
                }
                bool const out = (hollow == I) == (rho > Rs);
                curve_surf_int *t = record(e, O + (rho / (rho - Rs)) * D, touch(!out), touch(!out));
                insert(list, t);  // held before its fuzz is worked out, which may raise
                if (Rs != 0.0 && rho > 0.0)
                    make_fuzzy(t, e, sqrt(2.0 * tau / fabs(1.0 / rho - 1.0 / Rs)));
            } else if (f <= Rs + rho - tau) {
                if (count == 2) {
                    bool const k = hollow == I;
                    two_crossings(list, e, D, f, rho, Rs, side(!k), side(k));
                } else {
                    curve_surf_list_owner pair_held;
                    two_crossings(pair_held.list, e, D, f, rho, Rs, touch(hollow), touch(hollow));
                    curve_surf_int *pair = pair_held.release();
                    double const g = (rho * rho - Rs * Rs) / f, p = 0.5 * (f + g);
                    double const hh = rho * rho - p * p, h = hh > 0.0 ? sqrt(hh) : 0.0;
                    while (pair) {
                        curve_surf_int *nx = pair->next;
                        pair->low_rel = pair->high_rel = touch(hollow);
                        if (Rs * rho > 0.0) {
                            double const w = tau * h * f / (Rs * rho);
                            pair->fuzzy = 1;
                            pair->low_param = pair->param - w;
                            pair->high_param = pair->param + w;
                        }
                        insert(list, pair);
                        pair = nx;
                    }
                }
            } else {
                if (Rs + rho <= 0.0)
                    continue;
                curve_surf_int *t = record(e, O + (rho / (Rs + rho)) * D, cur_surf_unknown);
                insert(list, t);
                if (Rs > tau) {
                    bool const out = hollow == I;
                    t->low_rel = t->high_rel = touch(!out);
                    make_fuzzy(t, e, sqrt(2.0 * tau / (1.0 / Rs + 1.0 / rho)));
                } else {
                    t->low_rel = t->high_rel = side(tor.lemon() == hollow);
                }
            }
        }
        return held.release();
    }
    // Only the octants of the parameter range that the bounds touch.
    int js = 0, je = 7;
    if (T > 0.0 && bounds.start_kind != bound_none && bounds.end_kind != bound_none &&
        bounds.end_param - bounds.start_param <= 7.0 * T / 8.0) {
        interval const range = e.param_range();
        double const rs = range.start_pt(), re = range.end_pt();
        double sp = bounds.start_param, ep = bounds.end_param;
        while (rs > sp)
            sp += T;
        while (re <= sp)
            sp -= T;
        js = (int)floor(8.0 * (sp - rs) / T);
        if (js >= 8)
            js = 0;
        while (rs >= ep)
            ep += T;
        while (re < ep)
            ep -= T;
        int const ce = (int)ceil(8.0 * (ep - rs) / T);
        je = ce == 0 ? 7 : ce - 1;
        if (js < 0)
            js = 0;
        if (je > 7)
            je = 7;
        if (sp - rs >= ep - rs && (js < 4) == (je < 4)) {
            js = 0;
            je = 7;
        }
    }
    if (at_level(35))
        obri_fprintf(debug_file_ptr, "\tcurve in octants from %d to %d\n", js, je);
    double const kappa = sqrt(2.0) - 1.0;
    double const marks[3] = {-kappa, 0.0, kappa};
    curve_surf_list_owner first;
    curve_surf_int *&list1 = first.list;
    curve_surf_int *list2 = nullptr;
    if (js < 4 || je <= 3) {
        double const t0 = js >= 1 && js <= 3 ? marks[js - 1] : -1.0;
        double const t1 = je >= 0 && je <= 2 ? marks[je] : 1.0;
        list1 = half_records(e, 0, tor, t0, t1);
    }
    if (js > 3 || je > 3) {
        double const t0 = js >= 5 && js <= 7 ? marks[js - 5] : -1.0;
        double const t1 = je >= 4 && je <= 6 ? marks[je - 4] : 1.0;
        list2 = half_records(e, 1, tor, t0, t1);
    }
    trace_list("\tfirst intersection list:", list1);
    trace_list("\tsecond intersection list:", list2);
    curve_surf_list_owner held;
    curve_surf_int *&list = held.list;
    if (!list1) {
        list = list2;
    } else if (js > 3 || je < 4) {
        // The range passes through O - M: the second half comes first along it.
        list = list1;
        curve_surf_int *l = list1;
        while (l->next)
            l = l->next;
        l->next = list2;
    } else {
        list = join_lists(list1, list2);
    }
    first.release();  // now in list
    trace_list("\tafter join_lists:", list);
    if (((js == 0 && je == 7) || (js > 3 && je <= 3)) && list) {
        list = join_ends(list);
        trace_list("\tafter join_ends:", list);
        if (!list)
            return construct_coincidence_list(region, bounds);
    }
    to_ellipse_params(list, e);
    list = adjust_periodic_list(held.release(), e);
    list = set_int_list_fuzz(held.release(), e, tor);
    return fix_torus_apex(held.release(), e, tor, region);
}

int square_circle_cone_points(ellipse const &e, cone const &co, position at[2], curve_surf_rel rel[2]) {
    if (typeid(e) != typeid(ellipse) || !square_to_axis(e, co) || at_level(DEBUG_DETAILS) || at_level(35) ||
        find_csint_function(e, co) != con_entry)
        return -2;
    OBRIExceptionCheck("int_cur_sur");
    if (probes_on(e, co))
        return -1;
    square_cut q;
    cut_square(e, co, q);
    switch (q.kind) {
    case square_cut::none: return 0;
    case square_cut::coincident: return -1;
    case square_cut::inner_touch:
    case square_cut::outer_touch:
        at[0] = q.at[0];
        rel[0] = q.rel[0];
        return 1;
    case square_cut::crossings: break;
    }
    // The records go in by their parameters, the second after the first when they are equal;
    // a whole ellipse's list is not turned round after.
    double y1, x1, y2, x2;
    vector const w = e.normal * e.major_axis;
    param_arguments(e, w, q.at[0], y1, x1);
    param_arguments(e, w, q.at[1], y2, x2);
    // (A finite subset range centres the parameters elsewhere: they are worked out then.)
    int first = e.subset_range_of().finite() ? -1 : param_order(y1, x1, y2, x2);
    if (first < 0) {
        double const t1 = e.param(q.at[0]);
        first = t1 <= e.param(q.at[1]);
    }
    int const k = first ? 0 : 1;
    at[0] = q.at[k];
    rel[0] = q.rel[k];
    at[1] = q.at[1 - k];
    rel[1] = q.rel[1 - k];
    return 2;
}

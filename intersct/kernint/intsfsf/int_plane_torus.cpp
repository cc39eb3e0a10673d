/*
 * Tries first the two positions that give exact circles, the plane square to the axis and the
 * plane holding it. Otherwise it lays a line in the plane, through the foot of the torus centre
 * and along the axis's projection, and the number of its meetings with the torus picks the worker.
 * The workers sort further by the relation and place of those points, then pass a working copy of
 * the torus to the tracers. Where a worker fills in containments itself, slot p is the plane's and
 * q the torus's, and the two swap for a reversed pair.
 */
#include "intersct/kernint/intsfsf/int_plane_torus.h"

#include <math.h>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "intersct/kernint/intsfsf/torus_surf_int.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

surf_surf_pair_intersectors<plane, torus, int_plane_torus> const plane_torus_pair(1, 4);

ellipse *circle(position const &c, unit_vector const &n, vector const &major, bool reverse) {
    ellipse *e = new ellipse(c, n, major, 1.0, 0.0);
    if (reverse)
        e->negate();
    return e;
}

// Works from d, the signed height of the torus centre above the plane along n. Beyond the tube
// there is nothing, at its top one tangent circle, and lower down an inner and an outer circle run
// in opposite directions.
surf_surf_int *perpendicular(plane const &pl, torus const &tor, int reversed) {
    int const p = reversed ? 1 : 0, q = 1 - p;
    unit_vector const &n = pl.normal;
    double const d = (tor.centre - pl.root_point) % n;
    position const F = tor.centre - d * n;
    vector const x = torus_start_dir(tor.normal);
    double const s = fabs(tor.minor_radius), R = tor.major_radius;
    bool const hollow = tor.hollow() != 0;
    if (fabs(d) > s + resabs)
        return nullptr;
    if (fabs(d) > s - resabs) {
        // The top of a lemon's generating circle lies across the axis, off the surface, so nothing
        // is touched.
        if (tor.lemon())
            return nullptr;
        // Held while its auxiliary cone is made, which may raise.
        surf_surf_list_owner out{new surf_surf_int(circle(F, n, R * x, false), nullptr, nullptr, nullptr)};
        surf_surf_int *rec = out.list;
        set_both_containments(rec, p, hollow ? surf_inside : surf_outside);
        set_both_containments(rec, q, d >= 0.0 ? surf_outside : surf_inside);
        // With d > 0 the plane touches the underside of a solid torus, where the outward normal is
        // -n: antitangent. A hollow torus or d < 0 turns that round.
        rec->int_kind = (d < 0.0) == hollow ? int_antitangent : int_tangent;
        // Sine 0 and cosine 1 make this a cylinder through the circle, square to the plane.
        rec->aux_surface = new cone(ellipse(F, n, R * x, 1.0, 0.0), 0.0, 1.0);
        rec->aux_left_sides[p] = surf_inside;
        rec->aux_left_sides[q] = rec->int_kind == int_tangent ? surf_inside : surf_outside;
        return out.release();
    }
    // Here |d| is at most s - resabs, so the root's argument is not negative. Radii 5 and 2 with d
    // = 0 give circles of radius 3 and 7; radii 1 and 2 give -1, which is skipped, and 3.
    double const h = sqrt(tor.minor_radius * tor.minor_radius - d * d);
    surf_surf_list_owner out{nullptr};
    for (int outer = 0; outer < 2; ++outer) {
        double const rad = outer ? R + h : R - h;
        if (rad < -resabs)
            continue;
        if (rad > resabs) {
            bool const rev = outer ? (reversed != 0) != hollow : (reversed != 0) == hollow;
            out.list = new surf_surf_int(circle(F, n, rad * x, rev), out.list, nullptr, nullptr);
            continue;
        }
        // A radius within resabs of 0 means that the plane passes through an apex, so the record
        // is a point.
        surf_surf_int *rec = new surf_surf_int(F, out.list);
        out.list = rec;
        if (outer) {
            set_both_containments(rec, p, hollow ? surf_inside : surf_outside);
            set_both_containments(rec, q, d >= 0.0 ? surf_outside : surf_inside);
        } else {
            set_both_containments(rec, p, hollow ? surf_outside : surf_inside);
            set_both_containments(rec, q, d >= 0.0 ? surf_inside : surf_outside);
        }
        rec->int_kind = int_normal;
    }
    return out.release();
}

surf_surf_int *through_axis(plane const &pl, torus const &tor, int reversed) {
    unit_vector const &n = pl.normal, &a = tor.normal;
    position const &O = tor.centre;
    unit_vector const e = normalise(n * a);
    bool const rev = (reversed != 0) != (tor.hollow() != 0);
    surf_surf_term *T1 = nullptr, *T2 = nullptr;
    // The circles of a degenerate torus stop at its two apexes: the first runs from T1 to T2 and
    // the second back to T1, closing one loop. Turning the circles round swaps the apexes through
    // the sign of D, so that each arc still starts at its own start term.
    if (tor.degenerate()) {
        double D = tor.apex_dist();
        if (rev)
            D = -D;
        T1 = new surf_surf_term(O + D * a);
        T2 = new surf_surf_term(O - D * a);
    }
    torus_term_use h1(T1), h2(T2);
    vector const M = tor.minor_radius * a;
    surf_surf_list_owner out{nullptr};
    out.list = new surf_surf_int(circle(O + tor.major_radius * e, n, M, rev), nullptr, T1, T2);
    out.list = new surf_surf_int(circle(O - tor.major_radius * e, n, M, rev), out.list, T2, T1);
    return out.release();
}

}  // namespace

void int_plane_torus_anchor() {}

surf_surf_int *int_pla_tor_0(surface const &other, torus const &tor, int reversed, box const &region,
                             vector const &v) {
    plane const &pl = static_cast<plane const &>(other);
    torus_section_trace("\tint_pla_tor_0: ");
    double const D = fabs((tor.centre - pl.root_point) % pl.normal);
    double const x = (pl.normal * tor.normal).len();
    // x is the sine of the angle between normal and axis, so the tube centres in the symmetry
    // plane stand x * R either side of O along the normal. If D is more, both are on one side and
    // the plane misses; if not, the line runs between them. For a plane parallel to the axis and
    // radii 5 and 1, D = 7 misses and D = 2 cuts two rings.
    if (x * tor.major_radius < D) {
        torus_section_trace("no intersection\n");
        return nullptr;
    }
    torus_section_trace("double minor ring\n");
    return double_minor_ring(torus_working_copy(tor, reversed), other, v, region);
}

surf_surf_int *int_pla_tor_1(surface const &other, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &v) {
    curve_surf_list_owner recs{records};
    plane const &pl = static_cast<plane const &>(other);
    torus_section_trace("\tint_pla_tor_1: ");
    int const p = reversed ? 1 : 0, q = 1 - p;
    position const X = records->point;
    double const rho = ((X - tor.centre) * tor.normal).len();
    // Farther out than the tube's centre circle the point stands alone; nearer the axis the plane
    // touches the side of the hole and the section crosses itself at X.
    if (rho > tor.major_radius) {
        surf_surf_int *rec = new surf_surf_int(X, nullptr);
        set_both_containments(rec, p, tor.hollow() ? surf_inside : surf_outside);
        set_both_containments(rec, q, ((tor.centre - pl.root_point) % pl.normal) >= 0.0 ? surf_outside : surf_inside);
        if (records->low_rel == cur_surf_inside || records->low_rel == cur_surf_outside) {
            torus_section_trace("apex clip\n");
            rec->int_kind = int_normal;
        } else {
            torus_section_trace("single-point tangency\n");
            rec->int_kind = rec->left_containment[0] == rec->left_containment[1] ? int_antitangent : int_tangent;
        }
        return rec;
    }
    torus_section_trace("figure of eight\n");
    torus const W = torus_working_copy(tor, reversed);
    unit_vector u1, u2;
    if (Get_torus_curv_directions(X, W, 0.0, u1, u2) < 2)
        sys_error(BAD_TAN_DIR);
    unit_vector dA, dB;
    if ((W.point_normal(X) % pl.normal) > 0.0) {
        dA = -u2;
        dB = u1;
    } else {
        dA = u1;
        dB = -u2;
    }
    return torus_figure_of_eight(W, other, v, region, X, dA, dB);
}

surf_surf_int *int_pla_tor_2(surface const &other, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &v) {
    curve_surf_list_owner recs{records};
    plane const &pl = static_cast<plane const &>(other);
    unit_vector const &n = pl.normal;
    torus_section_trace("\tint_pla_tor_2: ");
    torus const W = torus_working_copy(tor, reversed);
    position A, B;
    vector wA, wB;
    torus_apex_first(tor, records, A, B, wA, wB);
    bool const f = (W.hollow() != 0) == ((W.normal % n) < 0.0);
    if (wA.len() < resabs) {
        torus_section_trace(tor.lemon() ? "pear\n" : "heart\n");
        return torus_apex_loop(W, other, v, region, A, B, n, {!f});
    }
    unit_vector const tA = point_int_tan(A, W, other), tB = point_int_tan(B, W, other);
    if ((wA % wB) >= 0.0 || W.degenerate()) {
        bool const bite = (wA % wB) >= 0.0;
        return torus_one_ring(W, other, v, region, A, tA, B, tB, bite, {bite ? 0 : !f});
    }
    torus_section_trace("double tangency\n");
    // The line touches the tube on both sides of the axis, so the section is two circles of the
    // major radius, centred the minor radius either side of O. With radii 5 and 3 they meet at A
    // and B, 4 from O.
    position const &O = tor.centre;
    unit_vector const e = normalise(n * tor.normal);
    position const Q1 = O - tor.minor_radius * e, Q2 = O + tor.minor_radius * e;
    vector const M = tor.major_radius * e;
    surf_surf_term *TA = new surf_surf_term(A);
    surf_surf_term *TB = new surf_surf_term(B);
    torus_term_use hA(TA), hB(TB);
    int const s = (n % tor.normal) >= 0.0 ? 0 : 1;
    // reversed is compared by value, so it must be exactly 0 or 1 here.
    surf_surf_term *S = reversed == s ? TA : TB;
    surf_surf_term *E = S == TA ? TB : TA;
    return torus_four_circles(Q1, n, M, Q2, n, M, S, E);
}

surf_surf_int *int_pla_tor_3(surface const &other, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &v) {
    curve_surf_list_owner recs{records};
    plane const &pl = static_cast<plane const &>(other);
    unit_vector const &n = pl.normal;
    torus_section_trace("\tint_pla_tor_3: ");
    curve_surf_int *S1 = records, *S2 = records->next, *S3 = S2->next;
    auto tangent_rel = [](curve_surf_int const *r) {
        return r->low_rel == cur_surf_in_tangent || r->low_rel == cur_surf_out_tangent;
    };
    // A tangent end point is where the section crosses itself; with neither end tangent, the
    // middle point is taken as an apex lying apart from a single ring.
    bool const t1 = tangent_rel(S1), t3 = tangent_rel(S3);
    if (t1 || t3) {
        torus_section_trace("folded figure of eight\n");
        position const T = t1 ? S1->point : S3->point;
        position const Ept = t1 ? S3->point : S1->point;
        torus const W = torus_working_copy(tor, reversed);
        unit_vector u1, u2;
        if (Get_torus_curv_directions(T, W, 0.0, u1, u2) < 2)
            sys_error(BAD_TAN_DIR);
        bool const pos = (W.point_normal(T) % n) > 0.0;
        unit_vector const dA = pos ? u2 : u1, dB = pos ? u1 : u2;
        bool const order = ((W.normal % n) > 0.0) == (W.hollow() != 0);
        position const X = order ? Ept : S2->point, Y = order ? S2->point : Ept;
        return torus_folded_figure_of_eight(W, other, v, region, T, dA, dB, X, Y);
    }
    torus_section_trace("apex plus single ring\n");
    int const p = reversed ? 1 : 0, q = 1 - p;
    position const apex = S2->point;
    S1->next = S3;
    delete S2;
    // recs must let go before int_pla_tor_2 takes the list, or two owners would delete the same
    // records.
    recs.list = nullptr;
    surf_surf_list_owner out{int_pla_tor_2(other, tor, reversed, region, S1, v)};
    surf_surf_int *rec = new surf_surf_int(apex, out.list);
    out.list = rec;
    set_both_containments(rec, p, tor.hollow() ? surf_outside : surf_inside);
    set_both_containments(rec, q, ((tor.centre - pl.root_point) % n) >= 0.0 ? surf_inside : surf_outside);
    rec->int_kind = int_normal;
    return out.release();
}

surf_surf_int *int_pla_tor_4(surface const &other, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &v) {
    curve_surf_list_owner recs{records};
    plane const &pl = static_cast<plane const &>(other);
    torus_section_trace("\tint_pla_tor_4: double major ring\n");
    torus const W = torus_working_copy(tor, reversed);
    // Four points mean that the line crosses the tube on both sides of the axis, giving two rings
    // round it.
    bool const f = (W.hollow() != 0) == ((pl.normal % W.normal) < 0.0);
    return torus_double_major_ring(W, other, v, region, records, 0, {!f});
}

surf_surf_int *int_plane_torus(plane const &pl, torus const &tor, int reversed, box const &region) {
    unit_vector const &n = pl.normal, &a = tor.normal;
    position const &O = tor.centre;
    // This test comes first because it leaves n * a at least resnor long, which the normalise
    // calls below rely on.
    if ((n * a).len() < resnor)
        return construct_split_points(perpendicular(pl, tor, reversed), region);
    if (fabs(n % a) < resnor && fabs((O - pl.root_point) % n) < resabs)
        return construct_split_points(through_axis(pl, tor, reversed), region);
    vector const m = n * a;
    // m * n is a less its part along n, so the line through F along g lies in the plane of O, n
    // and a.
    unit_vector const g = normalise(m * n);
    position const F = O + ((pl.root_point - O) % n) * n;
    // No torus point is farther than L from O, and F is the line's nearest point to O, so -L to L
    // takes in each meeting. Radii 5 and 2 give L = 7.
    double const L = fabs(tor.major_radius) + fabs(tor.minor_radius);
    straight const line(F, g, 1.0);
    position const P0 = F - L * g, P1 = F + L * g;
    curve_bounds bounds(&P0, -L, &P1, L);
    torus_section_trace("Intersecting plane generator\n");
    curve_surf_list_owner recs;
    recs.list = int_cur_sur(line, tor, bounds, NULL_REF);
    vector const v = normalise(a * m);
    // Ordered by point count from one up: int_pla_tor_3 follows next twice and so needs three
    // records.
    torus_section_some const some[4] = {int_pla_tor_1, int_pla_tor_2, int_pla_tor_3, int_pla_tor_4};
    return torus_section_by_count(pl, tor, reversed, region, recs.list, v, int_pla_tor_0, some);
}

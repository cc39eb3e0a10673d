/*
 * Intersects a sphere with a torus by reducing the problem to a plane holding the torus axis and
 * the sphere's centre. A sphere centred on the axis, or one as large as the tube and centred on
 * the spine, gives circles or points in closed form. Otherwise the sphere's great circle in that
 * plane is cut with the torus, and the number of hits picks one of the int_sph_tor workers, which
 * names the shape of the section and passes start points and directions to the torus section
 * tracers. The three-point worker falls back on the two-point one. Records carry containments that
 * follow the hollow flags and the caller's order.
 */
#include "intersct/kernint/intsfsf/int_sphere_torus.h"

#include <math.h>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "intersct/kernint/intsfsf/torus_surf_int.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Constructing this constant registers the pair under type codes 3 (sphere) and 4 (torus), the key
// by which int_surf_surf looks up its function.
surf_surf_pair_intersectors<sphere, torus, int_sphere_torus> const sphere_torus_pair(3, 4);

int32_t in_out(bool inside) { return inside ? surf_inside : surf_outside; }
int32_t swap_in_out(int32_t r) { return r == surf_inside ? surf_outside : surf_inside; }

// The tangent circle of a sphere and a torus about its axis, the plane of the circle beside it.
surf_surf_int *tangent_circle(position const &c, unit_vector const &a, vector const &major) {
    surf_surf_int *rec = new surf_surf_int(new ellipse(c, a, major, 1.0, 0.0), nullptr, nullptr, nullptr);
    rec->aux_surface = new plane(c, a);
    return rec;
}

// The sphere touching the torus along the minor circle through its centre (the arc between
// the apexes of a degenerate torus).
surf_surf_int *minor_circle(sphere const &sp, torus const &tor, int reversed, vector const &l) {
    // p is the sphere's slot in the record and q the torus's: 0 and 1 normally, 1 and 0 when
    // reversed, because the torus is then the first surface.
    int const p = reversed ? 1 : 0, q = 1 - p;
    double const Rs = fabs(sp.radius);
    unit_vector const &a = tor.normal;
    surf_surf_term *T1 = nullptr, *T2 = nullptr;
    if (tor.degenerate()) {
        double D = tor.apex_dist();
        // The circle keeps its direction, so negating D for a lemon swaps the start and end apexes
        // and the record covers the complementary arc.
        if (tor.lemon())
            D = -D;
        T1 = new surf_surf_term(tor.centre + D * a);
        T2 = new surf_surf_term(tor.centre - D * a);
    }
    torus_term_use h1(T1), h2(T2);
    surf_surf_int *rec = new surf_surf_int(new ellipse(sp.centre, normalise(a * l), Rs * l, 1.0, 0.0), nullptr, T1, T2);
    bool const th = tor.hollow() != 0, sh = sp.hollow() != 0, lem = tor.lemon() != 0;
    // Slot p places the sphere relative to the torus, so it follows the torus's hollow flag; slot
    // q places the torus relative to the sphere and follows the sphere's. For two solid surfaces
    // and a ring this gives the sphere inside and the torus outside; a lemon turns both round.
    set_both_containments(rec, p, in_out(th == lem));
    set_both_containments(rec, q, in_out(sh != lem));
    rec->int_kind = th == sh ? int_tangent : int_antitangent;
    rec->aux_surface = new plane(sp.centre, normalise(a * l));
    rec->aux_left_sides[p] = in_out(sh);
    rec->aux_left_sides[q] = in_out(th);
    return rec;
}

// Works in the half-plane through the axis, where the sphere is a circle of radius Rs about (0, h)
// and the tube one of radius s about (R, 0), L apart. Comparing L with Rs + s and |Rs - s|
// separates apart, touching from outside, nested or touching from inside, and crossing. Each point
// found in the profile sweeps a circle about the axis. R keeps its sign while the other two radii
// lose theirs.
surf_surf_int *on_axis(sphere const &sp, torus const &tor, int reversed, double h, vector const &l_any) {
    int const p = reversed ? 1 : 0, q = 1 - p;
    unit_vector const &a = tor.normal;
    position const &O = tor.centre;
    double const Rs = fabs(sp.radius), s = fabs(tor.minor_radius), R = tor.major_radius;
    bool const th = tor.hollow() != 0, sh = sp.hollow() != 0;
    vector const x = torus_start_dir(a);
    double const L = sqrt(h * h + R * R);
    if (Rs + s + resabs < L)
        return nullptr;
    if (Rs + s - resabs < L) {
        if (tor.lemon())
            return nullptr;
        // The contact divides the line of centres in the ratio Rs to s. With h = 3, R = 4, Rs = 2
        // and s = 3, L is 5 and the circle has height 9/5 = 1.8 and radius 8/5 = 1.6.
        surf_surf_int *rec = tangent_circle(O + (h * s / (s + Rs)) * a, a, (Rs * R / (s + Rs)) * x);
        set_both_containments(rec, p, in_out(th));
        set_both_containments(rec, q, in_out(sh));
        // Surfaces touching from outside have opposed normals when their hollow flags agree, the
        // reverse of the inner contact below.
        rec->int_kind = th == sh ? int_antitangent : int_tangent;
        rec->aux_left_sides[p] = in_out(sh);
        rec->aux_left_sides[q] = in_out(!th);
        return rec;
    }
    if (L <= fabs(Rs - s) + resabs) {
        // Nested circles clear of each other by the tolerance give nothing. The other two tests
        // drop contacts for which Rs * R / delta would be negative, which puts them across the
        // axis from the half being swept.
        if (L <= fabs(Rs - s) - resabs || (Rs > s && tor.lemon()) || (Rs < s && tor.apple()))
            return nullptr;
        double const delta = Rs - s;
        // Zero only for a sphere equal to a torus of no major radius about the same centre:
        // it touches the torus along the minor circle, as a sphere on the spine does.
        if (fabs(delta) < resabs)
            return minor_circle(sp, tor, reversed, l_any);
        // The contact lies on the line of centres produced. With h = 3, R = 4, Rs = 7 and s = 2,
        // delta is 5, the height -6/5 = -1.2 and the radius 28/5 = 5.6. The exit above keeps delta
        // from being zero here.
        surf_surf_int *rec = tangent_circle(O - (h * s / delta) * a, a, (Rs * R / delta) * x);
        bool const lem = tor.lemon() != 0;
        set_both_containments(rec, p, in_out(th != lem));
        set_both_containments(rec, q, in_out(sh == lem));
        rec->int_kind = th == sh ? int_tangent : int_antitangent;
        rec->aux_left_sides[p] = in_out(sh);
        rec->aux_left_sides[q] = in_out(th);
        return rec;
    }
    double const A = Rs * Rs, B = s * s, L2 = L * L, E = L2 - A - B;
    // k is half the common chord of the two profile circles. L exceeds resabs here, since the
    // nested cases have returned, so the division holds; rounding near a tangency can make k2
    // slightly negative, hence the clamp before the root.
    double k2 = (A * B - E * E * 0.25) / L2;
    if (k2 < 0.0)
        k2 = 0.0;
    double const k = sqrt(k2);
    double ca = sqrt(fmax(A - k2, 0.0)), cb = sqrt(fmax(B - k2, 0.0));
    // ca and cb are the distances from the two centres to the chord. When one circle is so large
    // that the chord falls beyond the other's centre, that other distance must count negative for
    // G to remain the distance between the centres.
    if (L2 + B < A)
        cb = -cb;
    else if (L2 + A < B)
        ca = -ca;
    double const G = ca + cb;
    // With h = 3, R = 4, Rs = 4 and s = 3: L = 5, k = 2.4, ca = 3.2 and cb = 1.8, giving (rho, z)
    // = (1.12, -0.84) and (4, 3). The second is 4 from (0, 3) and 3 from (4, 0), as it should be.
    double const rho[2] = {R * ca / G - k * h / L, R * ca / G + k * h / L};
    double const z[2] = {h * cb / G - k * R / L, h * cb / G + k * R / L};
    unit_vector N = a;
    // Reversing the pair flips the circles' direction, and so do differing hollow flags; both
    // together cancel. The two circles always run opposite ways about the axis.
    if ((reversed != 0) == (sh == th))
        N = -N;
    surf_surf_list_owner out{nullptr};
    for (int i = 0; i < 2; ++i) {
        position const c = O + z[i] * a;
        unit_vector const Ni = i == 0 ? N : -N;
        // A radius within resabs of zero means the circle has shrunk to a point on the axis,
        // recorded as a point; one below -resabs lies across the axis and is dropped.
        if (rho[i] > resabs) {
            out.list = new surf_surf_int(new ellipse(c, Ni, rho[i] * x, 1.0, 0.0), out.list, nullptr, nullptr);
        } else if (rho[i] >= -resabs) {
            surf_surf_int *rec = new surf_surf_int(c, out.list);
            out.list = rec;
            bool const lem = tor.lemon() != 0;
            set_both_containments(rec, p, in_out(th == lem));
            bool const cside = ((c - O) % (c - sp.centre)) > 0.0;
            set_both_containments(rec, q, in_out(((sh == lem) == cside) ? false : true));
            rec->int_kind = int_normal;
        }
    }
    return out.release();
}

}  // namespace

void int_sphere_torus_anchor() {}

// With no hit in the symmetry plane, distances to the near and far tube centres Q1 and Q2 tell the
// empty cases from a cut tube. A sphere with Rs = 3 centred on the spine of a ring with R = 10 and
// s = 2 passes all three tests: it cuts the tube on both sides, in two rings.
surf_surf_int *int_sph_tor_0(surface const &other, torus const &tor, int reversed, box const &region,
                             vector const &l) {
    sphere const &sp = static_cast<sphere const &>(other);
    torus_section_trace("\tint_sph_tor_0: ");
    if (tor.degenerate())
        return nullptr;
    double const Rs = fabs(sp.radius), s = fabs(tor.minor_radius);
    position const Q1 = tor.centre + tor.major_radius * l, Q2 = tor.centre - tor.major_radius * l;
    if ((sp.centre - Q1).len() > Rs + s) {
        torus_section_trace("disjoint\n");
        return nullptr;
    }
    if ((sp.centre - Q1).len() + Rs < s) {
        torus_section_trace("sphere inside torus\n");
        return nullptr;
    }
    if ((sp.centre - Q2).len() + s < Rs) {
        torus_section_trace("torus inside sphere\n");
        return nullptr;
    }
    torus_section_trace("double minor ring\n");
    return double_minor_ring(torus_working_copy(tor, reversed), other, l, region);
}

namespace {

// The curvature the torus must have at a point of the sphere, and whether their normals agree.
double sphere_curvature(sphere const &sp, torus const &tor, position const &X, bool &e) {
    e = (sp.point_normal(X) % tor.point_normal(X)) > 0.0;
    // The radius keeps its sign: for radius 4 the result is 0.25 where the normals agree and -0.25
    // where they do not.
    double const k = 1.0 / sp.radius;
    return e ? k : -k;
}

// The point record where the sphere meets the torus at X alone.
surf_surf_int *single_point(sphere const &sp, torus const &tor, int reversed, curve_surf_int const *X,
                            bool apex_inside_is_in, surf_surf_int *next) {
    int const p = reversed ? 1 : 0, q = 1 - p;
    bool const th = tor.hollow() != 0, sh = sp.hollow() != 0;
    surf_surf_int *rec = new surf_surf_int(X->point, next);
    // The relations were found against a torus with its hollow flag removed, so th has to be put
    // back here.
    bool const low_in = X->low_rel == cur_surf_inside || X->low_rel == cur_surf_in_tangent;
    int32_t const srel = low_in ? in_out(!th) : in_out(th);
    set_both_containments(rec, p, srel);
    // Plain inside or outside, without tangency, is taken as the sphere passing through an apex;
    // the reflection of the point in the torus centre is then the other apex, whose side of the
    // sphere settles the torus's containment.
    if (X->low_rel == cur_surf_inside || X->low_rel == cur_surf_outside) {
        torus_section_trace("apex clip\n");
        position const Xo = tor.centre - (X->point - tor.centre);
        bool const near = (Xo - sp.centre).len() < fabs(sp.radius);
        // The opposite apex inside the sphere: the torus runs into it beyond the point.
        bool const in = near == apex_inside_is_in ? !sh : sh;
        set_both_containments(rec, q, in_out(in));
        rec->int_kind = int_normal;
    } else {
        torus_section_trace("single-point tangency\n");
        bool e;
        sphere_curvature(sp, tor, X->point, e);
        // With agreeing normals the two surfaces nest, so the torus's containment is the opposite
        // of the sphere's; with opposed normals both lie on the same side of each other.
        set_both_containments(rec, q, e ? swap_in_out(srel) : srel);
        rec->int_kind = e ? int_tangent : int_antitangent;
    }
    return rec;
}

}  // namespace

// Takes ownership of a non-empty list. At the touching point, two directions in which the torus
// curves as the sphere does mean the section crosses itself there, a figure of eight; none means
// an isolated point. At an apex the normal has no length, so the direction search is skipped and
// the point counts as isolated.
surf_surf_int *int_sph_tor_1(surface const &other, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &l) {
    curve_surf_list_owner recs{records};
    sphere const &sp = static_cast<sphere const &>(other);
    torus_section_trace("\tint_sph_tor_1: ");
    position const X = records->point;
    bool e;
    double const k = sphere_curvature(sp, tor, X, e);
    unit_vector u1, u2;
    int const n = tor.point_normal(X).len() > 0.0 ? Get_torus_curv_directions(X, tor, k, u1, u2) : 0;
    if (n == 2) {
        torus_section_trace("figure of eight\n");
        torus const W = torus_working_copy(tor, reversed);
        // Reversing the pair inverts the choice made from the normals, and with it the order and
        // signs of the two branch directions.
        bool const e2 = reversed ? e : !e;
        unit_vector const dA = e2 ? -u2 : u1, dB = e2 ? u1 : -u2;
        return torus_figure_of_eight(W, other, l, region, X, dA, dB);
    }
    if (n == 1)
        sys_error(BAD_TAN_DIR);
    return single_point(sp, tor, reversed, records, true, nullptr);
}

surf_surf_int *int_sph_tor_2(surface const &other, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &l) {
    curve_surf_list_owner recs{records};
    sphere const &sp = static_cast<sphere const &>(other);
    torus_section_trace("\tint_sph_tor_2: ");
    torus const W = torus_working_copy(tor, reversed);
    position A, B;
    vector wA, wB;
    torus_apex_first(tor, records, A, B, wA, wB);
    unit_vector const &a = tor.normal;
    // A vanishing wA is dealt with first, because the side test below needs two real directions
    // for its dot product.
    if (wA.len() < resabs) {
        torus_section_trace(tor.lemon() ? "pear\n" : "heart\n");
        return torus_apex_loop(W, other, l, region, A, B, sp.point_normal(A), {-1});
    }
    unit_vector const tA = point_int_tan(A, W, other), tB = point_int_tan(B, W, other);
    bool const same_side = (wA % wB) >= 0.0;
    surf_surf_list_owner circles{nullptr};
    // Points on opposite sides of a torus without apexes may be two tangencies, where the section
    // is two circles crossing at A and B. Both circles are symmetric about the plane midway
    // between A and B, so the great circle in that plane meets each at the ends of a diameter.
    if (!same_side && !W.degenerate()) {
        torus_section_trace("double tangency\n");
        unit_vector const u = normalise(B - A);
        vector c = (a * u) * u;
        c = c * (sp.radius / c.len());
        ellipse const gc(sp.centre, u, c, 1.0, 0.0);
        curve_bounds bounds(gc, nullptr, nullptr);
        curve_surf_list_owner found;
        found.list = int_cur_sur(gc, tor, bounds, NULL_REF);
        position P[4];
        int got = 0;
        for (curve_surf_int const *r = found.list; r && got < 4; r = r->next)
            P[got++] = r->point;
        if (got == 4) {
            // P[0] and P[2] end one diameter and P[1] and P[3] the other, so each half difference
            // is a radius vector and each midpoint a centre. The normals come from u, since both
            // circles' planes contain the direction from A to B.
            vector const h1 = (P[2] - P[0]) / 2.0, h2 = (P[3] - P[1]) / 2.0;
            unit_vector const m1 = normalise(u * h1), m2 = normalise(u * h2);
            surf_surf_term *TA = new surf_surf_term(A);
            surf_surf_term *TB = new surf_surf_term(B);
            torus_term_use hA(TA), hB(TB);
            // The terms are exchanged when the section at P[0] runs from B towards A, so that TA
            // is where that arc starts.
            if ((point_int_tan(P[0], W, other) % u) < 0.0) {
                surf_surf_term *t = TA;
                TA = TB;
                TB = t;
            }
            position const c1 = interpolate(0.5, P[0], P[2]), c2 = interpolate(0.5, P[1], P[3]);
            return torus_four_circles(c1, m1, h1, c2, m2, h2, TA, TB);
        }
        // Fewer than four points: the two points are traced as one ring, as on a degenerate torus.
    }
    bool const c = (records->low_rel == cur_surf_outside) == (tor.lemon() != 0);
    return torus_one_ring(W, other, l, region, A, tA, B, tB, same_side, {same_side ? int(c) : -1});
}

surf_surf_int *int_sph_tor_3(surface const &other, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &l) {
    curve_surf_list_owner recs{records};
    sphere const &sp = static_cast<sphere const &>(other);
    torus_section_trace("\tint_sph_tor_3: ");
    curve_surf_int *r[3] = {records, records->next, records->next->next};
    int lead = 0;
    // Looks for the hit where the great circle keeps to one side of the torus; the third is taken
    // untested if the first two both change sides. U and V follow it cyclically, so a lead of 1
    // gives r[2] and then r[0].
    if (r[0]->low_rel != r[0]->high_rel)
        lead = r[1]->low_rel == r[1]->high_rel ? 1 : 2;
    curve_surf_int *T = r[lead], *U = r[(lead + 1) % 3], *V = r[(lead + 2) % 3];
    bool e;
    double const k = sphere_curvature(sp, tor, T->point, e);
    unit_vector u1, u2;
    int const n = tor.point_normal(T->point).len() > 0.0 ? Get_torus_curv_directions(T->point, tor, k, u1, u2) : 0;
    if (n == 1)
        sys_error(BAD_TAN_DIR);
    if (n == 0) {
        torus_section_trace("apex or tangency plus single ring\n");
        // U and V go to the two-point worker, which deletes them; T stays here.
        for (curve_surf_int *x : r)
            x->next = nullptr;
        U->next = V;
        // Ownership is split before the call: the owner must hold T alone by then, or U and V
        // would be deleted twice.
        recs.list = T;
        surf_surf_list_owner out{int_sph_tor_2(other, tor, reversed, region, U, l)};
        out.list = single_point(sp, tor, reversed, T, false, out.list);
        return out.release();
    }
    torus_section_trace("folded figure of eight\n");
    torus const W = torus_working_copy(tor, reversed);
    unit_vector const tU = point_int_tan(U->point, W, other);
    bool const uses = torus_node_sense(W, torus_minor_family, U->point, tU);
    curve_surf_int const *X = uses ? U : V, *Y = uses ? V : U;
    bool const pos = (W.point_normal(T->point) % sp.point_normal(T->point)) > 0.0;
    unit_vector const dA = pos ? u2 : u1, dB = pos ? u1 : u2;
    return torus_folded_figure_of_eight(W, other, l, region, T->point, dA, dB, X->point, Y->point);
}

surf_surf_int *int_sph_tor_4(surface const &other, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &l) {
    curve_surf_list_owner recs{records};
    torus_section_trace("\tint_sph_tor_4: double major ring\n");
    // A first hit with the inside before it is an exit from the torus, so the shift of 1 makes the
    // second hit, an entry, the starting one.
    int const shift = records->low_rel == cur_surf_inside ? 1 : 0;
    return torus_double_major_ring(torus_working_copy(tor, reversed), other, l, region, records, shift, {-1});
}

surf_surf_int *int_sphere_torus(sphere const &sp, torus const &tor, int reversed, box const &region) {
    unit_vector const &a = tor.normal;
    vector const off = sp.centre - tor.centre;
    double const h = off % a;
    vector const w = off - h * a;
    double const delta = w.len();
    double const Rs = fabs(sp.radius), s = fabs(tor.minor_radius);
    // Splits the centre's offset into a height along the axis and a radial part. Below resabs the
    // radial part gives no usable direction for l, so this case must leave before the division.
    if (delta < resabs)
        return construct_split_points(on_axis(sp, tor, reversed, h, torus_start_dir(a)), region);
    vector const l = w / delta;
    // A sphere on the spine no larger than the tube. A ring's or an apple's points all lie at
    // least |r| from the spine, so a smaller sphere meets nothing; a lemon's come nearer (its
    // equator may pass through the sphere's centre), so a smaller sphere is cut like any other.
    bool const on_spine = fabs(h) < resabs && fabs(delta - fabs(tor.major_radius)) < resabs && Rs < s + resabs;
    if (on_spine && !(tor.lemon() && Rs < s - resabs)) {
        if (Rs < s - resabs)
            return nullptr;
        return construct_split_points(minor_circle(sp, tor, reversed, l), region);
    }
    ellipse const gc(sp.centre, normalise(a * l), Rs * l, 1.0, 0.0);
    // Hits are classified against a torus that is not hollow, so that inside means within the tube
    // for each worker; the original torus is still what gets passed on.
    torus solid(tor);
    if (solid.hollow())
        solid.negate();
    torus_section_trace("Intersecting sphere generator\n");
    curve_bounds bounds(gc, nullptr, nullptr);
    curve_surf_list_owner recs;
    // No box limits this search: the number of hits decides the shape, so the whole great circle
    // has to be seen. Entry i of the table below serves i + 1 hits.
    recs.list = int_cur_sur(gc, solid, bounds, NULL_REF);
    torus_section_some const some[4] = {int_sph_tor_1, int_sph_tor_2, int_sph_tor_3, int_sph_tor_4};
    return torus_section_by_count(sp, tor, reversed, region, recs.list, l, int_sph_tor_0, some);
}

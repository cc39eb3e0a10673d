/*
 * Rejects points, boxes and chords that lie outside a six-plane hull, and builds such hulls for
 * pieces of planes, cones, spheres and tori. A builder is chosen by surface type and places the
 * planes from the piece's parameter box; it gives up with null when the piece turns too far for
 * the construction. The tests then need only the stored planes and stop at the first one that
 * separates. The chord test differs from the other two: it shortens the chord it is given and
 * reorders a plane order shared by all hulls.
 */
#include "kernel/bounded/hull.h"

#include <math.h>

#include "kernel/bounded/chord.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

double const hull_pi = 3.1415926535898;
double const hull_two_pi = 6.2831853071796;
double const hull_half_pi = 1.5707963267948966;

// The order in which chord trims try the planes, kept from one call to the next so that the
// plane that separated best last time is tried first.
int plane_order[6] = {0, 1, 2, 3, 4, 5};

}  // namespace

HULL::HULL() {
    for (int i = 0; i < 6; ++i) {
        P_[i] = position(0.0, 0.0, 0.0);
        N_[i] = null_unitvec;
    }
}

// An index outside 0 to 5 is ignored without any sign to the caller. N is stored as given, so it
// must already face out of the hull.
void HULL::set_plane(int i, position const &P, unit_vector const &N) {
    if (i < 0 || i >= 6)
        return;
    P_[i] = P;
    N_[i] = N;
}

// A positive tol moves each plane outwards. With a plane at x = 1 facing +x and tol 0.1, a point
// at x = 1.05 passes (0.05) and one at x = 1.2 fails (0.2).
bool HULL::clash(position const &X, double tol) const {
    for (int i = 0; i < 6; ++i)
        if ((X - P_[i]) % N_[i] > tol)
            return false;
    return true;
}

bool HULL::clash(box const &B, double tol) const {
    if (B.empty())
        return false;
    position const lo = B.low(), hi = B.high();
    for (int i = 0; i < 6; ++i) {
        // The corner with the smallest product with N is deepest inside: the low coordinate where
        // N is positive, the high one otherwise. For N = (0.6, -0.8, 0) that is low x and high y,
        // while z adds nothing either way. If even this corner is outside, the whole box is.
        unit_vector const &N = N_[i];
        position const corner(N.x() > 0.0 ? lo.x() : hi.x(), N.y() > 0.0 ? lo.y() : hi.y(),
                              N.z() > 0.0 ? lo.z() : hi.z());
        if ((corner - P_[i]) % N > tol)
            return false;
    }
    // True does not prove an overlap. Each plane is tried alone, so a box near an edge of the hull
    // can miss it without any single plane separating the two.
    return true;
}

bool HULL::clash(CHORD &c, double tol) const {
    if (c.null_chord())
        return false;
    c.A().prepare_data(2);
    c.B().prepare_data(2);
    // The chord's midpoint ranks the planes: the farther outside a plane it lies, the sooner that
    // plane is likely to trim the chord away.
    position const M = interpolate(0.5, c.A().P(), c.B().P());
    double dist[6];
    for (int i = 0; i < 6; ++i)
        dist[i] = (M - P_[i]) % N_[i];
    // Neighbour swaps from the last call's order: the best separator comes first.
    for (bool swapped = true; swapped;) {
        swapped = false;
        // The strict comparison leaves equal distances in place. Swapping equals would keep the
        // flag set and the outer loop would not end.
        for (int k = 0; k + 1 < 6; ++k)
            if (dist[plane_order[k + 1]] > dist[plane_order[k]]) {
                int const t = plane_order[k];
                plane_order[k] = plane_order[k + 1];
                plane_order[k + 1] = t;
                swapped = true;
            }
    }
    // Each trim works on what the trims before it left, so the loop stops once nothing remains.
    for (int k = 0; k < 6 && !c.null_chord(); ++k) {
        int const i = plane_order[k];
        c.trim_with_plane(P_[i], N_[i], tol);
    }
    return !c.null_chord();
}

// ---------------------------------------------------------------- analytic hulls

namespace {

HULL *plane_hull(plane const &pl, par_box const &r) {
    vector const U = pl.u_axis(), W = pl.v_axis();
    position const &O = pl.root_point;
    unit_vector const Un = normalise(U), Wn = normalise(W);
    HULL *h = new HULL;
    // Planes 0 and 1 share a point and face opposite ways, so the hull has no thickness of its
    // own; tol alone gives it some.
    h->set_plane(0, O, pl.normal);
    h->set_plane(1, O, -pl.normal);
    // Parameters count in lengths of the axis vector, so the point uses U and only the normal uses
    // Un. With U of length 2 and a range ending at 3, the plane stands 6 from the root point.
    h->set_plane(2, O + r.u_range().end_pt() * U, Un);
    h->set_plane(3, O + r.u_range().start_pt() * U, -Un);
    h->set_plane(4, O + r.v_range().end_pt() * W, Wn);
    h->set_plane(5, O + r.v_range().start_pt() * W, -Wn);
    return h;
}

// Cone or cylinder: the chord plane of the two boundary generators, the tangent planes along
// three generators and two planes across the axis. Built from the surface's own points, so
// that elliptical and reversed cones need nothing of their own.
HULL *cone_hull(cone const &cn, par_box const &r) {
    double const u0 = r.u_range().start_pt(), u1 = r.u_range().end_pt();
    double const v0 = r.v_range().start_pt(), v1 = r.v_range().end_pt();
    // Past half a turn the axis and part of the piece lie on the same side of the chord plane, so
    // a normal facing the axis would cut surface off.
    if (v1 - v0 > hull_pi)
        return nullptr;
    // A piece through the apex reaches both nappes: no tangent plane bounds it.
    if (!cn.cylinder()) {
        int flag = 0;
        double const apex = SUR_cone_apex(cn, flag);
        // An apex within resnor of either end is accepted, since the piece then stays on one
        // nappe. The choices of generator and chord below cope with the end that shrinks to a
        // point.
        if (apex != null && u0 + resnor < apex && apex < u1 - resnor)
            return nullptr;
    }
    position const C = cn.base.centre;
    unit_vector const A = cn.base.normal;
    auto axis_point = [&](position const &X) { return C + ((X - C) % A) * A; };
    double const um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
    HULL *h = new HULL;
    // Plane 0: through the generators at v0 and v1, facing the axis.
    position const P00 = cn.eval_position(par_pos(u0, v0));
    position const P10 = cn.eval_position(par_pos(u1, v0));
    position const P01 = cn.eval_position(par_pos(u0, v1));
    position const P11 = cn.eval_position(par_pos(u1, v1));
    // The longer of the two boundary generators gives the steadier direction.
    vector gen = (P10 - P00);
    if (gen % gen < (P11 - P01) % (P11 - P01))
        gen = P11 - P01;
    vector across = P01 - P00;
    // At an apex the chord at u0 has no length, so the chord at u1 replaces it. Squared lengths
    // are compared, hence resabs squared.
    if (across % across < resabs * resabs)
        across = P11 - P10;
    unit_vector N0 = normalise(gen * across);
    // The cross product may point either way. The middle of the piece lies on the far side of the
    // chord plane from the axis, so its radial direction settles the sign.
    position const Pm = cn.eval_position(par_pos(um, vm));
    if ((Pm - axis_point(Pm)) % N0 > 0.0)
        N0 = -N0;
    h->set_plane(0, P00, N0);
    // Planes 1 to 3: tangent along the generators at vm, v0 and v1, facing away from the axis.
    double const vs[3] = {vm, v0, v1};
    for (int k = 0; k < 3; ++k) {
        // Taken at um because at an apex the v derivative vanishes and the cross product would
        // have no direction.
        position const Q = cn.eval_position(par_pos(um, vs[k]));
        vector d[2];
        cn.eval(par_pos(um, vs[k]), null_ref_object<position>(), d);
        unit_vector N = normalise(d[0] * d[1]);
        if ((Q - axis_point(Q)) % N < 0.0)
            N = -N;
        h->set_plane(k + 1, Q, N);
    }
    // Planes 4 and 5: across the axis at u0 and u1, facing decreasing and increasing u.
    position const Q0 = axis_point(P00), Q1 = axis_point(P10);
    // u may run against the axis, so the direction comes from the two axis points. If u increases
    // along -A, plane 5 faces -A and plane 4 faces A.
    unit_vector const up = ((Q1 - Q0) % A) >= 0.0 ? A : -A;
    h->set_plane(4, Q0, -up);
    h->set_plane(5, Q1, up);
    return h;
}

HULL *sphere_hull(sphere const &sp, par_box const &r) {
    double const u0 = r.u_range().start_pt(), u1 = r.u_range().end_pt();
    double const v0 = r.v_range().start_pt(), v1 = r.v_range().end_pt();
    if (v1 - v0 > hull_pi)
        return nullptr;
    position const &O = sp.centre;
    // Only the size of the radius counts here, so a negative radius gives the same hull.
    double const R = fabs(sp.radius);
    unit_vector const Z = sp.pole_dir, X0 = sp.uv_origin;
    vector Y = Z * X0;
    if (sp.reverse_v)
        Y = -Y;
    auto e = [&](double v) { return cos(v) * X0 + sin(v) * Y; };
    auto d = [&](double u, double v) { return cos(u) * e(v) + sin(u) * Z; };
    double const um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
    HULL *h = new HULL;
    // This plane passes through all four corners of the piece. For u and v both from 0 to pi/2 the
    // unscaled normal has 0.7071 along e(vm) and 0.5 along Z. The corner at u0 gives 0.7071 *
    // 0.7071 = 0.5 and the pole gives 0.5 as well.
    h->set_plane(0, O + R * d(u0, v0), normalise(-(cos(um) * e(vm) + (cos(0.5 * (v1 - v0)) * sin(um)) * Z)));
    h->set_plane(1, O + R * d(um, vm), normalise(d(um, vm)));
    // Both planes contain the axis and face away from the wedge between v0 and v1. With reverse_v
    // the angle runs the other way round Z, so both signs flip.
    unit_vector n2 = normalise(e(v0) * Z), n3 = normalise(Z * e(v1));
    if (sp.reverse_v) {
        n2 = -n2;
        n3 = -n3;
    }
    h->set_plane(2, O, n2);
    h->set_plane(3, O, n3);
    h->set_plane(4, O + (R * sin(u0)) * Z, -Z);
    h->set_plane(5, O + (R * sin(u1)) * Z, Z);
    return h;
}

HULL *torus_hull(torus const &to, par_box const &r) {
    double u0 = r.u_range().start_pt();
    double const len = r.u_range().length();
    // Brings u0 into (-pi, pi]; 5 becomes about -1.2832. The caller has already refused infinite
    // ranges, so the loops end.
    while (u0 > hull_pi)
        u0 -= hull_two_pi;
    while (u0 <= -hull_pi)
        u0 += hull_two_pi;
    double const u1 = u0 + len;
    double const v0 = r.v_range().start_pt(), v1 = r.v_range().end_pt();
    if (u1 - u0 > hull_pi || v1 - v0 > hull_pi)
        return nullptr;
    position const &O = to.centre;
    unit_vector const Z = to.normal, X0 = to.uv_origin;
    vector Y = Z * X0;
    if (to.reverse_v)
        Y = -Y;
    auto e = [&](double v) { return cos(v) * X0 + sin(v) * Y; };
    double const Rm = to.major_radius, rr = fabs(to.minor_radius);
    double const vm = 0.5 * (v0 + v1);
    double const c0 = cos(u0), c1 = cos(u1), s0 = sin(u0), s1 = sin(u1);
    // The innermost circle has the smallest cosine, found at an end unless the piece passes u =
    // pi. For u from -0.5 to 1 the ends give 0.8776 and 0.5403, so u1 is taken.
    double sin_in = c0 <= c1 ? s0 : s1, cos_in = c0 <= c1 ? c0 : c1;
    if (u1 > hull_pi) {
        sin_in = 0.0;
        cos_in = -1.0;
    }
    double sin_out = c0 >= c1 ? s0 : s1, cos_out = c0 >= c1 ? c0 : c1;
    // Likewise the outermost circle has cosine 1 when u = 0 lies inside the range, as it does for
    // -0.5 to 1.
    if (u0 < 0.0 && 0.0 < u1) {
        sin_out = 0.0;
        cos_out = 1.0;
    }
    HULL *h = new HULL;
    // The point at v0 serves for v1 too, since both ends lie equally far along e(vm).
    h->set_plane(0, O + (Rm + rr * cos_in) * e(v0) + (rr * sin_in) * Z, normalise(-e(vm)));
    h->set_plane(1, O + (Rm + rr * cos_out) * e(vm) + (rr * sin_out) * Z, normalise(e(vm)));
    unit_vector n2 = normalise(e(v0) * Z), n3 = normalise(Z * e(v1));
    if (to.reverse_v) {
        n2 = -n2;
        n3 = -n3;
    }
    h->set_plane(2, O, n2);
    h->set_plane(3, O, n3);
    double smin = s0 < s1 ? s0 : s1, smax = s0 < s1 ? s1 : s0;
    if (u0 < -hull_half_pi && -hull_half_pi < u1)
        smin = -1.0;
    if (u0 < hull_half_pi && hull_half_pi < u1)
        smax = 1.0;
    h->set_plane(4, O + (rr * smin) * Z, -Z);
    h->set_plane(5, O + (rr * smax) * Z, Z);
    return h;
}

}  // namespace

// The caller owns the result. Each cast below rests on the type test just before it, so the two
// must stay paired. Empty and unbounded ranges are refused first because the builders use both end
// points of each range.
HULL *make_analytic_hull(surface const &s, par_box const &range) {
    if (range.u_range().empty() || range.v_range().empty() || !range.u_range().finite() ||
        !range.v_range().finite())
        return nullptr;
    if (SUR_is_plane(s))
        return plane_hull(static_cast<plane const &>(s), range);
    if (SUR_is_cone(s))
        return cone_hull(static_cast<cone const &>(s), range);
    if (SUR_is_sphere(s))
        return sphere_hull(static_cast<sphere const &>(s), range);
    if (SUR_is_torus(s))
        return torus_hull(static_cast<torus const &>(s), range);
    return nullptr;
}

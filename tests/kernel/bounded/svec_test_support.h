/*
 * Gives tests known answers to compare with, and surfaces whose evaluation they can limit and
 * count. The closed forms take a surface, a (u, v) and the orders (i, j), and build the answer
 * from the surface's own data without calling its evaluator. In counted_surface, eval and
 * eval_position both go through evaluate, which poly_sheet and parametric_wrapper supply and where
 * calls is raised. The fields are public, so a test can set orders and coefficients before it
 * hands the surface to bounded().
 */
#pragma once
// Support for the surface-point tests: closed-form derivatives of the analytic surfaces, a
// polynomial sheet with exact derivatives of every order, and a wrapper that passes an analytic
// surface off as a parametric one (so that points take their general formulas), both counting
// their evaluator calls.

#include <math.h>

#include <memory>

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tensor.h"
#include "tests/kernel/bounded/bounded_test_support.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

namespace svec_test {

using bounded_test::expect_near;

// A quarter turn, pi/2. Each differentiation of cos or sin adds one to the angle: k = 1 turns cos
// t into cos(t + pi/2) = -sin t, k = 2 into -cos t, and k = 0 leaves the function itself.
constexpr double quarter = 1.5707963267948966;

// cos and sin differentiated k times.
inline double dcos(double t, int k) { return cos(t + k * quarter); }
inline double dsin(double t, int k) { return sin(t + k * quarter); }

// The derivative of P taken i times in u and j times in v (i + j >= 1), by closed form.
inline vector sphere_deriv(sphere const &s, double u, double v, int i, int j) {
    // Only the size of the radius matters for points and derivatives; the sense is dealt with in
    // sphere_normal.
    double R = fabs(s.radius);
    vector X = s.uv_origin, Z = s.pole_dir;
    vector Y = Z * X;
    if (s.reverse_v)
        Y = -Y;
    // With u as latitude and v as longitude, the offset from the centre is R cos u (cos v X + sin
    // v Y) + R sin u Z. The first term is a product of a function of u and one of v, so each
    // factor is differentiated on its own.
    vector e = dcos(v, j) * X + dsin(v, j) * Y;
    vector r = R * dcos(u, i) * e;
    // The polar term has no v in it, so one v derivative already removes it. At (0, 0) the result
    // is the offset from the centre, not the point, and sphere_normal relies on that.
    if (j == 0)
        r = r + R * dsin(u, i) * Z;
    return r;
}

inline vector torus_deriv(torus const &t, double u, double v, int i, int j) {
    double s = fabs(t.minor_radius);
    vector X = t.origin_dir(), N = t.normal;
    vector Y = N * X;
    if (t.reverse_v)
        Y = -Y;
    vector d = dcos(v, j) * X + dsin(v, j) * Y;
    // The major radius is constant in u, so it survives only while u is not differentiated; from i
    // = 1 on, just the tube terms are left.
    if (i == 0)
        return (t.major_radius + s * cos(u)) * d + (j == 0 ? s * sin(u) : 0.0) * N;
    vector r = s * dcos(u, i) * d;
    if (j == 0)
        r = r + s * dsin(u, i) * N;
    return r;
}

// Circular cones that are neither hollow nor reversed.
inline vector cone_deriv(cone const &c, double u, double v, int i, int j) {
    // N2 is the minor axis, at right angles to M in the base plane. M carries the base radius as
    // its length L, so d below is already scaled by the radius.
    vector M = c.base.major_axis, N2 = c.base.radius_ratio * (c.base.normal * M);
    double s = c.sine_angle, k = c.cosine_angle, L = M.len();
    vector d = dcos(v, j) * M + dsin(v, j) * N2;
    // The offset from the base centre is (1 + s u) d + k L u normal, so a step of 1 in u is a
    // length L along the generator. It is linear in u: i = 1 leaves the constant slope and a
    // higher i gives zero.
    if (i == 0)
        return (1.0 + s * u) * d + (j == 0 ? k * L * u : 0.0) * c.base.normal;
    if (i == 1)
        return j == 0 ? s * d + k * L * c.base.normal : s * d;
    return vector(0, 0, 0);
}

inline vector plane_deriv(plane const &p, double, double, int i, int j) {
    if (i + j > 1)
        return vector(0, 0, 0);
    // Here i + j must be 1: (0, 0) would also arrive at this line and give the v axis.
    return i == 1 ? p.u_axis() : p.v_axis();
}

// The outward unit normals.
inline vector sphere_normal(sphere const &s, double u, double v) {
    // The (0, 0) offset has length R, so dividing by R makes it a unit vector; a hollow sphere
    // turns it towards the centre.
    vector w = sphere_deriv(s, u, v, 0, 0) / fabs(s.radius);
    return s.hollow() ? -w : w;
}
// The normal is the tube's own direction, without the major radius. With i or j above 0 the result
// is a derivative of the normal and need not have unit length.
inline vector torus_normal(torus const &t, double u, double v, int i = 0, int j = 0) {
    vector X = t.origin_dir(), N = t.normal;
    vector Y = N * X;
    if (t.reverse_v)
        Y = -Y;
    vector d = dcos(v, j) * X + dsin(v, j) * Y;
    vector r = dcos(u, i) * d;
    if (j == 0)
        r = r + dsin(u, i) * N;
    return r;
}
// The normal is the same all along a generator, so its u derivatives vanish. For unit d, k d - s
// normal is perpendicular to the slope s d + k normal, since s k - k s = 0.
inline vector cone_normal(cone const &c, double, double v, int i = 0, int j = 0) {
    if (i > 0)
        return vector(0, 0, 0);
    vector M = c.base.major_axis, N2 = c.base.radius_ratio * (c.base.normal * M);
    vector d = (dcos(v, j) * M + dsin(v, j) * N2) / M.len();
    vector r = c.cosine_angle * d;
    if (j == 0)
        r = r - c.sine_angle * c.base.normal;
    return r;
}

// A test kind with evaluator calls counted, parametric or not, with a chosen number of
// accurate orders and of orders the evaluator gives.
class counted_surface : public surface_test::plain_test_surface {
public:
    // Mutable because evaluate is const yet has to count.
    mutable int calls = 0;
    int parametric_ = 1;
    int accurate_ = 9999;
    int max_order_ = 6;
    int parametric() const override { return parametric_; }
    int accurate_derivs(par_box const &) const override { return accurate_; }
    void eval(par_pos const &uv, position &pos, vector *first, vector *second) const override {
        vector f[2], s[3];
        vector *t[2] = {f, s};
        evaluate(uv, pos, t, 2);
        // The local arrays let a caller leave out first, second or both, while evaluate is still
        // asked for two orders.
        if (first)
            first[0] = f[0], first[1] = f[1];
        // Second derivatives run uu, uv, vv: the index is the number of v differentiations.
        if (second)
            second[0] = s[0], second[1] = s[1], second[2] = s[2];
    }
    position eval_position(par_pos const &uv) const override {
        position p(0, 0, 0);
        // A position alone asks for order 0 with no derivative arrays, and still counts as one
        // call.
        evaluate(uv, p, nullptr, 0);
        return p;
    }
};

// x, y and z are polynomials in u and v of degree below 6 in each: c[k][i][j] multiplies
// u^i v^j in coordinate k.
class poly_sheet : public counted_surface {
public:
    double c[3][6][6] = {};
    interval ur{0.0, 1.0}, vr{0.0, 1.0};
    surface *make_copy() const override { return new poly_sheet(*this); }
    vector deriv(double u, double v, int di, int dj) const {
        double out[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            for (int i = di; i < 6; ++i)
                for (int j = dj; j < 6; ++j) {
                    // Terms with i < di or j < dj differentiate to zero, so the loops start at di
                    // and dj. The two products below build the falling factors: u^3 v^2 with di =
                    // 2, dj = 1 gives 3*2*2 = 12, times u v.
                    if (c[k][i][j] == 0.0)
                        continue;
                    double f = c[k][i][j];
                    for (int a = 0; a < di; ++a)
                        f *= i - a;
                    for (int b = 0; b < dj; ++b)
                        f *= j - b;
                    // The exponents cannot be negative, and pow(0, 0) is 1, so the constant term
                    // survives at u = 0 or v = 0.
                    out[k] += f * pow(u, i - di) * pow(v, j - dj);
                }
        return vector(out[0], out[1], out[2]);
    }
    int evaluate(par_pos const &uv, position &pos, vector **derivs, int nd,
                 evaluate_surface_quadrant) const override {
        ++calls;
        if (!is_null_ref(pos)) {
            vector p = deriv(uv.u, uv.v, 0, 0);
            pos = position(p.x(), p.y(), p.z());
        }
        // The orders are cut to max_order_, and the return value tells the caller how many were
        // given. A null row is skipped but still counted, and a negative nd returns 0.
        int n = nd < max_order_ ? nd : max_order_;
        for (int o = 1; o <= n; ++o)
            if (derivs && derivs[o - 1])
                for (int j = 0; j <= o; ++j)
                    derivs[o - 1][j] = deriv(uv.u, uv.v, o - j, j);
        return n < 0 ? 0 : n;
    }
    // No normal is worked out here, so an expected one has to be built from deriv.
    unit_vector point_normal(position const &, par_pos const &) const override { return null_unitvec; }
    par_box param_range(box const &) const override { return par_box(ur, vr); }
    interval param_range_u(box const &) const override { return ur; }
    interval param_range_v(box const &) const override { return vr; }
};

// An analytic surface seen as parametric: every query is the inner surface's.
class parametric_wrapper : public counted_surface {
public:
    // The wrapper owns the surface it is given, and copies from make_copy share it. The count is
    // copied by value, so evaluations of a copy do not show in the original.
    std::shared_ptr<surface> inner;
    explicit parametric_wrapper(surface *s) : inner(s) {}
    surface *make_copy() const override { return new parametric_wrapper(*this); }
    int evaluate(par_pos const &uv, position &pos, vector **derivs, int nd,
                 evaluate_surface_quadrant q) const override {
        ++calls;
        // The limit is applied before the inner surface is asked. The other queries below pass
        // straight through and leave calls alone, while parametric() and accurate_derivs() still
        // answer from this object's fields.
        return inner->evaluate(uv, pos, derivs, nd < max_order_ ? nd : max_order_, q);
    }
    unit_vector point_normal(position const &p, par_pos const &g) const override { return inner->point_normal(p, g); }
    void point_prin_curv(position const &p, unit_vector &d1, double &k1, unit_vector &d2, double &k2,
                         par_pos const &g) const override {
        inner->point_prin_curv(p, d1, k1, d2, k2, g);
    }
    void point_perp(position const &p, position &foot, unit_vector &n, surf_princurv &cv, par_pos const &g,
                    par_pos &uv) const override {
        inner->point_perp(p, foot, n, cv, g, uv);
    }
    par_pos param(position const &p, par_pos const &g) const override { return inner->param(p, g); }
    int periodic_u() const override { return inner->periodic_u(); }
    int periodic_v() const override { return inner->periodic_v(); }
    double param_period_u() const override { return inner->param_period_u(); }
    double param_period_v() const override { return inner->param_period_v(); }
    par_box param_range(box const &b) const override { return inner->param_range(b); }
    interval param_range_u(box const &b) const override { return inner->param_range_u(b); }
    interval param_range_v(box const &b) const override { return inner->param_range_v(b); }
    int singular_u(double u) const override { return inner->singular_u(u); }
    int singular_v(double v) const override { return inner->singular_v(v); }
    int left_handed_uv() const override { return inner->left_handed_uv(); }
    curve *u_param_line(double v) const override { return inner->u_param_line(v); }
    curve *v_param_line(double u) const override { return inner->v_param_line(u); }
};

inline std::unique_ptr<BOUNDED_SURFACE> bounded(surface const &s, interval const &u, interval const &v) {
    return std::unique_ptr<BOUNDED_SURFACE>(BSF_make_bounded_surface(&s, par_box(u, v)));
}

inline sphere unit_sphere(double r = 2.0) {
    sphere s(position(1, -2, 0.5), r);
    return s;
}
inline torus test_torus() { return torus(position(0.5, 0, -1), normalise(vector(0, 0.6, 0.8)), 3.0, 1.25); }
// Half angle 30 degrees, base radius 2; the apex at u = -2.
inline cone test_cone() {
    // The major axis is perpendicular to the normal (1 - 1 = 0), and 0.5 and sqrt(0.75) are the
    // sine and cosine of one angle (0.25 + 0.75 = 1).
    return cone(position(0, 1, 0), normalise(vector(1, 0, 1)), 2.0 * normalise(vector(1, 0, -1)), 1.0, 0.5,
                sqrt(0.75));
}
inline cone test_cylinder() {
    // With sine 0 the factor 1 + s u stays 1, so the radius is 1.5 at any height, and a step of 1
    // in u climbs 1.5.
    return cone(position(0, 1, 0), z_axis, vector(1.5, 0, 0), 1.0, 0.0, 1.0);
}

// An entry of a CURVATURE_MATRIX.
inline double entry(CURVATURE_MATRIX const &H, int i, int j) {
    if (i == j)
        return H.element()[i];
    // The matrix is symmetric and stores each off-diagonal once after the three diagonals. The sum
    // i + j tells them apart in either order: (2, 1) and (1, 2) both give 3, which is element 4.
    int k = i + j;  // 1: xy, 3: yz, 2: zx
    return H.element()[k == 1 ? 3 : (k == 3 ? 4 : 5)];
}

class SvecTest : public bounded_test::BoundedTest {};

}  // namespace svec_test

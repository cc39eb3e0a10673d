// The surface of revolution: exact derivatives of every order against the torus and the
// cylinder, principal curvatures, boxes and normal cones, the normal function along a profile,
// splits and shifts, the saved forms and the typed revolution maker.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/rot_spl_sur.h"
#include "kernel/kerngeom/splsur/splsur_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/spline/bs3_surface_revolve_curve.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/splsur/cached_curve.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace splsur_test;

// R0 is larger than r, so the distance from the axis, R0 + r cos u, stays between 2 and 4. The
// torus never meets its axis, which keeps its normal defined everywhere and lets the curvature
// test divide by that distance.
double const R0 = 3.0;  // the torus's centre circle
double const r = 1.0;   // its tube, and the cylinder's radius
double const H = 2.0;   // the cylinder's height

// The circle (R0 + r cos u, 0, r sin u) in the xz plane.
ellipse torus_profile() { return ellipse(position(R0, 0, 0), unit_vector(0, -1, 0), vector(r, 0, 0), 1.0); }
// The line (r, 0, u).
straight cylinder_profile() { return straight(position(r, 0, 0), unit_vector(0, 0, 1), 1.0); }

// The caller owns the result and hands it to a unique_ptr or a spline. The profile range is left
// as NULL_REF because an ellipse is bounded and supplies its own; a missing v range means a full
// turn from 0 to 2π.
rot_spl_sur *torus(interval const &v_range = NULL_REF) {
    return new rot_spl_sur(torus_profile(), position(0, 0, 0), z_axis, NULL_REF, v_range);
}
// A straight has no ends, so the range 0 to H has to be given here; without it the constructor
// signals an error. Since the line starts at z = 0 with unit speed, u is simply the height.
rot_spl_sur *cylinder(interval const &v_range = NULL_REF) {
    return new rot_spl_sur(cylinder_profile(), position(0, 0, 0), z_axis, interval(0, H), v_range);
}

// d^h/du^h of cos and sin.
double dcos(int h, double x) {
    // The derivatives of cos repeat after four steps, so the order is reduced modulo 4: order 5
    // picks entry 1, −sin x. The order must not be negative.
    double const c[4] = {cos(x), -sin(x), -cos(x), sin(x)};
    return c[h % 4];
}
// Since sin x = cos(x − π/2), the same table serves: order 1 gives −sin(x − π/2), which is cos x.
double dsin(int h, double x) { return dcos(h, x - HALF_PI_FULL); }

// The closed forms: ∂^h_u ∂^k_v of the torus and the cylinder.
vector torus_deriv(int h, int k, double u, double v) {
    // R0 does not depend on u and drops out at the first u derivative, and z does not depend on v
    // and vanishes at the first v derivative. With h = k = 0 and u = v = 0 the result is (4, 0,
    // 0).
    double const rho = (h == 0 ? R0 : 0.0) + r * dcos(h, u);
    return vector(rho * dcos(k, v), rho * dsin(k, v), k == 0 ? r * dsin(h, u) : 0.0);
}
vector cylinder_deriv(int h, int k, double u, double v) {
    // The radius is constant, so a single u derivative removes it and leaves only z. Thus h = 1, k
    // = 0 gives (0, 0, 1), and mixed derivatives or a second u derivative give zero.
    double const rho = h == 0 ? r : 0.0;
    double const z = k == 0 ? (h == 0 ? u : h == 1 ? 1.0 : 0.0) : 0.0;
    return vector(rho * dcos(k, v), rho * dsin(k, v), z);
}

class RotTest : public SplsurTest {};

// The levels run up to 8, well beyond what position, normal and curvature need, so a shortcut that
// is right only for low orders would show here.
TEST_F(RotTest, EveryDerivativeLevelMatchesTheClosedForm) {
    struct form_case {
        char const *what;
        rot_spl_sur *(*make)(interval const &);
        vector (*deriv)(int, int, double, double);
    } const forms[] = {{"torus", torus, torus_deriv}, {"cylinder", cylinder, cylinder_deriv}};
    for (form_case const &f : forms)
        for (int nd : {0, 2, 5, 8}) {
            SCOPED_TRACE(std::string(f.what) + " levels " + std::to_string(nd));
            std::unique_ptr<rot_spl_sur> s(f.make(NULL_REF));
            for (par_pos const uv : {par_pos(0.3, 0.4), par_pos(1.9, 2.7), par_pos(1.2, 5.9)}) {
                // Slot j takes the derivatives of total order j + 1, of which there are j + 2,
                // ordered by rising v order. Slot 1, for example, holds Suu, Suv and Svv. The
                // vectors are sized before their addresses are taken, so the pointers stay valid.
                std::vector<std::vector<vector>> store((size_t)nd);
                std::vector<vector *> slots((size_t)nd);
                for (int j = 0; j < nd; ++j) {
                    store[(size_t)j].assign((size_t)j + 2, null_vector);
                    slots[(size_t)j] = store[(size_t)j].data();
                }
                position P;
                // Every quadrant gives the same for smooth profiles.
                for (int q = 0; q <= 4; ++q) {
                    // With no levels asked for, a null array is passed and only the position is
                    // filled. The return value is the number of levels delivered, so a surface
                    // that gave fewer than nd would fail even if those were right.
                    int const got = s->evaluate(uv, P, nd ? slots.data() : nullptr, nd, (evaluate_surface_quadrant)q);
                    EXPECT_EQ(got, nd);
                    expect_same_point(P, position(0, 0, 0) + f.deriv(0, 0, uv.u, uv.v), 1e-12, "position");
                    for (int j = 1; j <= nd; ++j)
                        for (int k = 0; k <= j; ++k) {
                            // Entry k of level j has been differentiated j − k times in u and k
                            // times in v: level 3, entry 1 is Suuv.
                            vector const want = f.deriv(j - k, k, uv.u, uv.v);
                            EXPECT_LT((store[(size_t)j - 1][(size_t)k] - want).len(), 1e-12)
                                << "level " << j << " v order " << k;
                        }
                }
            }
        }
}

TEST_F(RotTest, EvaluationThroughItsCacheGivesTheSame) {
    cached_ellipse const profile(torus_profile(), 0.25);
    rot_spl_sur s(profile, position(0, 0, 0), z_axis);
    // The call counter and the tolerance last asked for are read from the profile the surface
    // itself holds, since that is the curve its evaluations go through, not from the local one
    // above.
    cached_ellipse const *held = dynamic_cast<cached_ellipse const *>(s.profile());
    ASSERT_NE(held, nullptr);
    std::unique_ptr<surface_evaldata> data(s.make_evaldata());
    ASSERT_NE(dynamic_cast<rot_evaldata *>(data.get()), nullptr);
    // This tolerance has to arrive at the profile as asked_tol, while the profile's 0.25 has to
    // come back in cached_b.
    data->cached_a = 1e-5;
    for (double u : {0.1, 2.0})
        for (double v : {0.3, 4.0}) {
            position P, Q;
            vector a[2], b[2];
            vector *sa[1] = {a}, *sb[1] = {b};
            // The count is taken before the pair of evaluations: evaluate_iter must raise it by
            // exactly one, and the plain evaluate that follows must leave it alone.
            int const calls = held->cached_calls;
            s.evaluate_iter(par_pos(u, v), data.get(), P, sa, 1);
            EXPECT_EQ(held->cached_calls, calls + 1);
            EXPECT_EQ(held->asked_tol, 1e-5);
            EXPECT_EQ(data->cached_b, 0.25);
            s.evaluate(par_pos(u, v), Q, sb, 1);
            EXPECT_EQ(held->cached_calls, calls + 1);
            // A tolerance of zero is meant: the route through the cache has to give the very same
            // numbers as the direct one, for the position and for both first derivatives.
            expect_same_point(P, Q, 0.0);
            EXPECT_EQ((a[0] - b[0]).len(), 0.0);
            EXPECT_EQ((a[1] - b[1]).len(), 0.0);
        }
}

TEST_F(RotTest, AnUnboundedProfileNeedsARange) {
    straight const line = cylinder_profile();
    // Neither the line nor the call supplies a range, so construction itself must signal; trapped
    // hands back the error number to compare.
    EXPECT_EQ(trapped([&] { rot_spl_sur s(line, position(0, 0, 0), z_axis); }), splsur_error("SWEEP_UNBOUNDED"));
    // A bounded one takes its own range, and a full turn.
    std::unique_ptr<rot_spl_sur> s(torus());
    EXPECT_EQ(s->u_range(), torus_profile().param_range());
    EXPECT_DOUBLE_EQ(s->v_range().start_pt(), 0.0);
    EXPECT_DOUBLE_EQ(s->v_range().end_pt(), TWO_PI);
    EXPECT_GT(s->fitol(), 0.0);
}

TEST_F(RotTest, ApproximationLiesOnTheSurface) {
    for (int is_torus = 0; is_torus < 2; ++is_torus) {
        std::unique_ptr<rot_spl_sur> s(is_torus ? torus() : cylinder());
        ASSERT_NE(s->sur(), nullptr);
        // The approximation of a full turn must be marked periodic in v, not merely have matching
        // ends.
        EXPECT_TRUE(bs3_surface_periodic_v(s->sur())) << "a full turn";
        par_box const range = bs3_surface_range(s->sur());
        // Seven by seven samples cover the approximation's own range, edges included.
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 6; ++j) {
                par_pos const uv(range.u_range().interpolate(i / 6.0), range.v_range().interpolate(j / 6.0));
                position const Q = bs3_surface_position(uv, s->sur());
                double const rho = hypot(Q.x(), Q.y());
                // What is measured is distance from the ideal surface, not agreement at equal
                // parameters. For the torus, (rho − R0, z) is the offset from the centre circle
                // and its length should be r; for the cylinder rho itself should be r.
                double const off = is_torus ? fabs(hypot(rho - R0, Q.z()) - r) : fabs(rho - r);
                EXPECT_LT(off, s->fitol() + 1e-12);
            }
    }
}

TEST_F(RotTest, FeetOfPerpendicularsAreTheTorussOwn) {
    spline hold(torus());
    rot_spl_sur const *s = static_cast<rot_spl_sur const *>(hold.get_spl_sur());
    for (double phi : {0.4, 2.0, 4.5})
        for (double theta : {0.3, 1.9, 3.5})
            for (double d : {0.3, -0.4}) {
                // The torus point at angle theta round the tube, phi round the axis.
                unit_vector const e(cos(phi), sin(phi), 0);
                // The vector out is the tube's outward normal at the chosen point, so moving along
                // it by d leaves the foot where it was. Both offsets are shorter than r: at d =
                // −0.4 the point is still 0.6 from the centre circle, so the nearest foot is
                // unique.
                vector const out = cos(theta) * e + sin(theta) * z_axis;
                position const foot_want = position(0, 0, 0) + R0 * e + r * out;
                position const P = foot_want + d * out;
                position foot;
                par_pos uv;
                s->point_perp(P, foot, NULL_REF, NULL_REF, NULL_REF, uv);
                expect_same_point(foot, foot_want, 1e-9);
                // The parameters are checked through the point they evaluate to, because values a
                // period apart name the same foot.
                expect_same_point(s->eval_position(uv), foot_want, 1e-9);
                // The point handed to param lies off the surface, and the parameters returned must
                // be those of its foot.
                par_pos const back = s->param(P);
                expect_same_point(s->eval_position(back), foot_want, 1e-9);
            }
}

TEST_F(RotTest, PrincipalCurvaturesOfTheTorus) {
    std::unique_ptr<rot_spl_sur> s(torus());
    for (par_pos const uv : {par_pos(0.3, 0.4), par_pos(2.0, 1.1), par_pos(4.0, 5.0), par_pos(HALF_PI_FULL, 0.2)}) {
        SCOPED_TRACE(uv.u);
        unit_vector d1, d2;
        double k1 = 0, k2 = 0;
        // The order of the pair is fixed: first the direction of turning, then the direction of
        // the profile. The checks below rely on it.
        s->eval_prin_curv(uv, d1, k1, d2, k2);
        // Su × Sv points towards the centre circle, so both curvatures are negative where the
        // torus bends away from it.
        double const rho = R0 + r * cos(uv.u);
        // At u = 2 the cosine is −0.416 and rho is 2.584, so k1 is +0.161: on the inner side of
        // the tube the two curvatures have opposite signs. At u = π/2 the expected k1 is zero.
        EXPECT_NEAR(k1, -cos(uv.u) / rho, 1e-10);
        EXPECT_NEAR(k2, -1.0 / r, 1e-10);
        // A principal direction has no sense, so only parallelism is tested, by the absolute value
        // of the dot product.
        EXPECT_NEAR(fabs(d1 % normalise(torus_deriv(0, 1, uv.u, uv.v))), 1.0, 1e-10);
        EXPECT_NEAR(fabs(d2 % normalise(torus_deriv(1, 0, uv.u, uv.v))), 1.0, 1e-10);
        // A second method: the default from the derivatives gives the same pair.
        unit_vector e1, e2;
        double c1 = 0, c2 = 0;
        // The qualified call bypasses the override and runs the base class's general method. The
        // two methods need not list the pair in the same order, so the values are sorted before
        // they are compared.
        s->spl_sur::eval_prin_curv(uv, e1, c1, e2, c2);
        double const lo = k1 < k2 ? k1 : k2, hi = k1 < k2 ? k2 : k1;
        double const clo = c1 < c2 ? c1 : c2, chi = c1 < c2 ? c2 : c1;
        EXPECT_NEAR(lo, clo, 1e-8);
        EXPECT_NEAR(hi, chi, 1e-8);
    }
}

TEST_F(RotTest, AProfileThroughTheAxisHasAnInfiniteCurvatureThere) {
    // The half circle from the south pole to the north pole: a sphere.
    ellipse const half(position(0, 0, 0), unit_vector(0, -1, 0), vector(0, 0, -r), 1.0);
    // Starting from −z, the point at t is (r sin t, 0, −r cos t). Cutting at π keeps the half with
    // x ≥ 0, whose two ends lie on the axis.
    std::unique_ptr<curve> arc(half.subset(interval(0, PI)));
    rot_spl_sur s(*arc, position(0, 0, 0), z_axis);
    unit_vector d1, d2;
    double k1 = 0, k2 = 0;
    s.eval_prin_curv(par_pos(0.0, 0.3), d1, k1, d2, k2);
    // At the pole the circle of turning has radius zero, so its curvature is reported as HUGE_VAL
    // instead of being divided out. The curvature along the profile is unaffected.
    EXPECT_EQ(k1, HUGE_VAL);
    EXPECT_NEAR(k2, -1.0 / r, 1e-10);
    s.eval_prin_curv(par_pos(1.0, 0.3), d1, k1, d2, k2);
    // Away from the pole both curvatures are those of a sphere of radius r, so −1 twice.
    EXPECT_NEAR(k1, -1.0 / r, 1e-10);
    EXPECT_NEAR(k2, -1.0 / r, 1e-10);
}

TEST_F(RotTest, TheNormalFunctionTakesItsLimitOnTheAxis) {
    // Along the meridian from the south pole the normal Su × Sv is −(sin u, 0, −cos u): the
    // limit at the pole is +z.
    ellipse const half(position(0, 0, 0), unit_vector(0, -1, 0), vector(0, 0, -r), 1.0);
    BOUNDED_CURVE bc(&half, interval(0, PI));
    unit_vector const M(0.6, 0, 0.8);
    // The function compares the surface normal along the profile with the fixed direction M, and
    // its value is minus their dot product.
    ROT_CUR_FCTN f(&bc, position(0, 0, 0), M, z_axis);
    // One curve_fval call yields all three numbers; the lambda returns the value and passes the
    // two derivatives out by reference.
    auto value = [&](double t, int side, double &f1, double &f2) {
        CVEC p(&bc, t, side);
        CURVE_FVAL *v = f.curve_fval(p);
        f1 = v->derivative();
        f2 = v->second_derivative();
        return v->value();
    };
    for (double t : {0.0, 0.4, 1.5}) {
        SCOPED_TRACE(t);
        double f1 = 0, f2 = 0;
        double const got = value(t, 1, f1, f2);
        // F is the unit normal, and the vectors used below are its first and second derivatives in
        // t. At t = 0, on the axis, F is (0, 0, 1), so the value is −0.8, the first derivative 0.6
        // and the second 0.8.
        vector const F(-sin(t), 0, cos(t));
        // The tolerance widens by a factor of a hundred with each order of derivative.
        EXPECT_NEAR(got, -(M % F), 1e-10);
        EXPECT_NEAR(f1, -(M % vector(-cos(t), 0, -sin(t))), 1e-8);
        EXPECT_NEAR(f2, -(M % vector(sin(t), 0, -cos(t))), 1e-6);
    }
}

TEST_F(RotTest, TheNormalFunctionIsNullWhereTheNormalIsUndefined) {
    // A profile lying on the axis turns into no surface at all.
    straight const on_axis(position(0, 0, 0), z_axis, 1.0);
    BOUNDED_CURVE bc(&on_axis, interval(0, 1));
    ROT_CUR_FCTN f(&bc, position(0, 0, 0), unit_vector(1, 0, 0), z_axis);
    EXPECT_EQ((f.root() - position(0, 0, 0)).len(), 0.0);
    CVEC p(&bc, 0.5, 0);
    CURVE_FVAL const *v = f.curve_fval(p);
    // An undefined normal still yields a result object; it is the value and both derivatives in it
    // that are set to null, so callers have to test the numbers, not the pointer.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->value(), null);
    EXPECT_EQ(v->derivative(), null);
    EXPECT_EQ(v->second_derivative(), null);
    // Copies keep the directions.
    ROT_CUR_FCTN g(f);
    EXPECT_EQ((g.M() - unit_vector(1, 0, 0)).len(), 0.0);
    EXPECT_EQ((g.A() - z_axis).len(), 0.0);
}

TEST_F(RotTest, BoxesOfFullAndPartialTurns) {
    // The expected corners follow from where x and y reach their extremes. From 1 to 2 the turn
    // passes π/2, so y reaches r there, while its lowest value, sin 1 = 0.841, and the x limits,
    // cos 2 = −0.416 and cos 1 = 0.540, come from the ends.
    struct box_case {
        char const *what;
        rot_spl_sur *(*make)(interval const &);
        interval v;
        position lo, hi;
    } const cases[] = {
        {"full cylinder", cylinder, interval(0, TWO_PI), position(-r, -r, 0), position(r, r, H)},
        {"full torus", torus, interval(0, TWO_PI), position(-R0 - r, -R0 - r, -r), position(R0 + r, R0 + r, r)},
        {"quarter cylinder", cylinder, interval(0, HALF_PI), position(r * cos(HALF_PI), 0, 0), position(r, r, H)},
        // No extreme inside: the ends only.
        {"cylinder from 1 to 2", cylinder, interval(1, 2), position(r * cos(2.0), r * sin(1.0), 0),
         position(r * cos(1.0), r, H)},
        {"half cylinder", cylinder, interval(0, PI), position(-r, 0, 0), position(r, r, H)},
    };
    for (box_case const &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<rot_spl_sur> s(c.make(c.v));
        // These boxes match the exact surface to 1e-12 and are not widened by the fit tolerance,
        // unlike those the base class makes from the approximation.
        box const b = s->bound();
        expect_same_point(b.low(), c.lo, 1e-12);
        expect_same_point(b.high(), c.hi, 1e-12);
    }
    // An explicit parameter box bounds its part only.
    std::unique_ptr<rot_spl_sur> s(cylinder());
    // On the cylinder u is the height, so the part from 0.5 to 1.0 must have exactly those z
    // limits.
    box const part = s->bound(par_box(interval(0.5, 1.0), interval(0, HALF_PI)));
    expect_same_point(part.low(), position(r * cos(HALF_PI), 0, 0.5), 1e-12);
    expect_same_point(part.high(), position(r, r, 1.0), 1e-12);
}

TEST_F(RotTest, NormalConesHoldTheNormals) {
    // A full turn, or a closed profile, holds every direction.
    std::unique_ptr<rot_spl_sur> full(torus());
    EXPECT_NEAR(full->normal_cone().angle, PI, 1e-12);
    // Only a quarter turn is made, yet the closed profile alone already sends the normal round a
    // whole circle, so the cone stays at π.
    std::unique_ptr<rot_spl_sur> closed_quarter(torus(interval(0, HALF_PI)));
    EXPECT_NEAR(closed_quarter->normal_cone().angle, PI, 1e-12);
    // The upper limits stop a cone of all directions from passing. A quarter cylinder's normals
    // sweep π/2, so a half angle of π/4 is enough. The inner patch lies where cos u is negative,
    // on the saddle-shaped side of the tube.
    struct cone_case {
        char const *what;
        rot_spl_sur *(*make)(interval const &);
        par_box range;
        double most;  // the half angle the cone may take at most
    } const cases[] = {
        {"quarter cylinder", cylinder, par_box(interval(0, H), interval(0, HALF_PI)), 0.25 * PI + 1e-9},
        {"torus patch", torus, par_box(interval(0.2, 1.2), interval(1.0, 2.0)), 1.2},
        {"torus inner patch", torus, par_box(interval(2.0, 3.5), interval(3.0, 3.5)), 1.2},
    };
    for (cone_case const &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<rot_spl_sur> s(c.make(NULL_REF));
        surf_normcone const cone = s->normal_cone(c.range);
        EXPECT_LT(cone.angle, c.most);
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                par_pos const uv(c.range.u_range().interpolate(i / 8.0), c.range.v_range().interpolate(j / 8.0));
                unit_vector const n = s->eval_normal(uv);
                // Rounding can push the dot product of two unit vectors slightly above 1, where
                // acos gives NaN, so it is capped first.
                EXPECT_LE(acos(fmin(1.0, n % cone.axis)), cone.angle + 1e-9) << uv.u << " " << uv.v;
            }
    }
}

TEST_F(RotTest, ParameterLines) {
    std::unique_ptr<rot_spl_sur> s(torus());
    spline hold;
    std::unique_ptr<curve> u_line(s->u_param_line(0.7, hold));
    ASSERT_NE(u_line, nullptr);
    std::unique_ptr<curve> v_line(s->v_param_line(2.1, hold));
    ASSERT_NE(v_line, nullptr);
    // A line of constant u is a circle about the axis, returned as a true ellipse and not as a
    // fitted curve.
    EXPECT_STREQ(v_line->type_name(), "ellipse");
    for (double t : {0.0, 1.0, 2.5, 4.0}) {
        // Both lines must carry the surface's own parameters: equal parameter values have to give
        // equal points, not just the same shape.
        expect_same_point(u_line->eval_position(t), s->eval_position(par_pos(t, 0.7)), 1e-12);
        expect_same_point(v_line->eval_position(t), s->eval_position(par_pos(2.1, t)), 1e-12);
    }
    // A profile point on the axis has no circle.
    ellipse const half(position(0, 0, 0), unit_vector(0, -1, 0), vector(0, 0, -r), 1.0);
    std::unique_ptr<curve> arc(half.subset(interval(0, PI)));
    rot_spl_sur sphere_like(*arc, position(0, 0, 0), z_axis);
    // At u = 0 the circle would shrink to a point, so null is returned and callers have to allow
    // for it.
    EXPECT_EQ(sphere_like.v_param_line(0.0, hold), nullptr);
}

TEST_F(RotTest, TransformsMoveTheSurfaceAndAReflectionTurnsTheAxis) {
    // A mirror reverses the sense of turning, so the mapped axis must also be negated. Reflecting
    // in x leaves z as it is, but the point at v = 0.5 moves to angle π − 0.5, so the turn now has
    // to run about −z for (u, v) to keep naming the moved point.
    transf const moves[] = {translate_transf(vector(1, 2, 3)), rotate_transf(0.7, vector(1, 1, 0)),
                            scale_transf(2.0), reflect_transf(vector(0, 0, 1)), reflect_transf(vector(1, 0, 0))};
    for (transf const &t : moves) {
        std::unique_ptr<rot_spl_sur> s(torus());
        // Only the copy is transformed; the untouched original supplies the expected points,
        // mapped one by one.
        std::unique_ptr<rot_spl_sur> m(static_cast<rot_spl_sur *>(s->copy()));
        *m *= t;
        for (double u : {0.3, 2.0})
            for (double v : {0.5, 4.0})
                expect_same_point(m->eval_position(par_pos(u, v)), s->eval_position(par_pos(u, v)) * t, 1e-12);
    }
}

TEST_F(RotTest, CopiesAndAssignmentOwnTheirProfiles) {
    std::unique_ptr<rot_spl_sur> a(torus());
    // The target starts with another type of profile, so the assignment must replace the straight
    // by an ellipse and not just overwrite values.
    std::unique_ptr<rot_spl_sur> b(cylinder());
    *b = *a;
    // The profiles must be equal but distinct objects. If they were shared, destroying a below
    // would leave b evaluating a deleted curve.
    EXPECT_NE(b->profile(), a->profile());
    EXPECT_TRUE(*b == *a);
    a.reset();
    // b's profile outlives a's.
    expect_same_point(b->eval_position(par_pos(0.0, 0.0)), position(R0 + r, 0, 0), 1e-12);
    std::unique_ptr<rot_spl_sur> c(static_cast<rot_spl_sur *>(b->copy()));
    EXPECT_TRUE(*c == *b);
    // The profile and axis are the same and only the v range differs, which is enough to make the
    // surfaces unequal.
    std::unique_ptr<rot_spl_sur> d(torus(interval(0, PI)));
    EXPECT_FALSE(*d == *b);
}

TEST_F(RotTest, SplitsKeepTheExactSurface) {
    for (int dir = 0; dir < 2; ++dir) {
        SCOPED_TRACE(dir ? "v" : "u");
        rot_spl_sur *whole = cylinder(interval(0, PI));
        // Splitting turns the original object into the lower piece, so hold already owns pieces[0]
        // and only pieces[1] needs a new owner.
        spline hold(whole);
        // The copy has to be taken before the split, which shortens the original in place.
        std::unique_ptr<rot_spl_sur> original(static_cast<rot_spl_sur *>(whole->copy()));
        spl_sur *pieces[2] = {nullptr, nullptr};
        double const at = dir ? 1.0 : 0.8;
        if (dir)
            whole->split_v(at, pieces);
        else
            whole->split_u(at, pieces);
        ASSERT_EQ(pieces[0], whole);
        ASSERT_NE(pieces[1], nullptr);
        std::unique_ptr<spl_sur> upper(pieces[1]);
        rot_spl_sur const *lo = whole, *hi = static_cast<rot_spl_sur const *>(upper.get());
        interval const want_lo = dir ? interval(0, at) : interval(0, at);
        EXPECT_EQ(dir ? lo->v_range() : lo->u_range(), want_lo);
        EXPECT_EQ(dir ? hi->v_range() : hi->u_range(), dir ? interval(at, PI) : interval(at, H));
        for (rot_spl_sur const *p : {lo, hi}) {
            par_box const range = bs3_surface_range(p->sur());
            // The approximation is cut together with the exact ranges; if it kept its old range
            // the two forms would disagree on where the piece ends.
            EXPECT_EQ(dir ? range.v_range() : range.u_range(), dir ? p->v_range() : p->u_range());
            for (double a : {0.1, 0.5, 0.9}) {
                par_pos const uv(p->u_range().interpolate(a), p->v_range().interpolate(1 - a));
                // A split changes ranges only, not the profile or axis, so the same parameters
                // must give identical numbers, hence the zero tolerance.
                expect_same_point(p->eval_position(uv), original->eval_position(uv), 0.0);
                position const Q = bs3_surface_position(uv, p->sur());
                EXPECT_NEAR(hypot(Q.x(), Q.y()), r, p->fitol() + 1e-12);
            }
        }
    }
}

TEST_F(RotTest, AWholeTurnShiftKeepsExactAndApproximateInStep) {
    std::unique_ptr<rot_spl_sur> s(torus(interval(0, PI)));
    std::unique_ptr<rot_spl_sur> before(static_cast<rot_spl_sur *>(s->copy()));
    // A shift moves the parameter ranges, not the surface. By 2π in both directions the exact form
    // lands on the same points, since both the profile and the turn have that period.
    s->shift_v(TWO_PI);
    s->shift_u(TWO_PI);
    EXPECT_EQ(s->v_range(), interval(TWO_PI, TWO_PI + PI));
    for (double u : {0.4, 3.0})
        for (double v : {0.0, 0.5, HALF_PI, 2.0}) {
            par_pos const was(u, v), now(u + TWO_PI, v + TWO_PI);
            // Adding 2π rounds the parameters, so a small tolerance is needed here where splits
            // can ask for none.
            expect_same_point(s->eval_position(now), before->eval_position(was), 1e-11);
            expect_same_point(bs3_surface_position(now, s->sur()), bs3_surface_position(was, before->sur()), 1e-11);
        }
}

TEST_F(RotTest, SavedFormIsTheDefiningDataAndRestoreRefits) {
    for (int version : {300, 200}) {
        SCOPED_TRACE(version);
        spline hold(cylinder(interval(0, PI)));
        rot_spl_sur const *s = static_cast<rot_spl_sur const *>(hold.get_spl_sur());
        std::string const got = saved_text(version, [&] { s->save_data(); });
        // The expected text is written item by item with the same primitives, which fixes the
        // order of the format: profile, root, axis, u range, v range, then the discontinuities as
        // the version has them.
        std::string const want = saved_text(version, [&] {
            write_newline(0);
            save_curve(s->profile());
            write_newline(0);
            write_position(position(0, 0, 0));
            write_vector(z_axis);
            write_newline(0);
            write_interval(interval(0, H));
            write_interval(interval(0, PI));
            save_discontinuities(version, *s);
        });
        EXPECT_EQ(got, want);
        expect_approximation_left_out(got, version, s->sur());
        spline back = saved_and_restored(version, s);
        ASSERT_NE(back.get_spl_sur(), nullptr);
        ASSERT_STREQ(back.get_spl_sur()->type_name(), "rotsur");
        rot_spl_sur const *b = static_cast<rot_spl_sur const *>(back.get_spl_sur());
        EXPECT_TRUE(*b == *s);
        ASSERT_NE(b->sur(), nullptr);
        // The approximation is not in the file, so restoring has to fit it again and must arrive
        // at the same tolerance.
        EXPECT_DOUBLE_EQ(b->fitol(), s->fitol());
        for (double u : {0.5, 1.5})
            for (double v : {0.5, 2.0}) {
                // The defining data must survive the text form without loss, so exact evaluation
                // has to agree to the last digit, while the refitted approximation only has to
                // agree within the fit tolerance.
                expect_same_point(b->eval_position(par_pos(u, v)), s->eval_position(par_pos(u, v)), 0.0);
                expect_same_point(bs3_surface_position(par_pos(u, v), b->sur()),
                                  bs3_surface_position(par_pos(u, v), s->sur()), s->fitol());
            }
    }
}

TEST_F(RotTest, DiscontinuitiesComeFromTheProfileAndFilesBefore300HaveNone) {
    kinked_line const profile(position(1, 0, 0), unit_vector(0.6, 0, 0.8));
    spline hold(new rot_spl_sur(profile, position(0, 0, 0), z_axis, interval(0, 2)));
    rot_spl_sur const *s = static_cast<rot_spl_sur const *>(hold.get_spl_sur());
    int n = 0;
    // The profile's kink at parameter 1 lies inside the range 0 to 2 and must appear as a u
    // discontinuity of order 1 without being added by hand.
    double const *d = s->u_disc_info_of().discontinuities(n, 1);
    ASSERT_EQ(n, 1);
    EXPECT_DOUBLE_EQ(d[0], 1.0);
    for (int version : {300, 200}) {
        spline back = saved_and_restored(version, s);
        ASSERT_NE(back.get_spl_sur(), nullptr);
        int m = 0;
        back.get_spl_sur()->u_disc_info_of().discontinuities(m, 1);
        // A version 200 file carries no discontinuities, and restoring does not derive them again
        // from the profile.
        EXPECT_EQ(m, version >= 300 ? 1 : 0) << version;
    }
}

// A surface of revolution whose fit is taken as exact.
class exact_fit_rot : public rot_spl_sur {
public:
    using rot_spl_sur::rot_spl_sur;
    using spl_sur::set_fitol;
};

TEST_F(RotTest, BeforeTheProceduralIdsTheApproximationWarnsWhenInexact) {
    for (int exact = 0; exact < 2; ++exact) {
        SCOPED_TRACE(exact);
        exact_fit_rot *s = new exact_fit_rot(cylinder_profile(), position(0, 0, 0), z_axis, interval(0, H));
        spline hold(s);
        if (exact)
            s->set_fitol(0.0);
        // The warnings are cleared on each pass so that the count below belongs to this case
        // alone.
        init_warnings();
        // At version 102 the text is just the base class's common data, so the profile and axis
        // are lost.
        EXPECT_EQ(saved_text(102, [&] { s->save_data(); }), saved_text(102, [&] { s->spl_sur::save_data(); }));
        // The inexact surface gives one warning over the two saves above, so saving through the
        // base class adds none. With a fit tolerance of zero nothing is lost in shape and there is
        // no warning.
        EXPECT_EQ(warnings_of(splsur_error("OLD_ROT_SPLSUR")), exact ? 0 : 1);
    }
}

TEST_F(RotTest, TypedMakerAgreesWithTheLibrarysOnAFitOfTheSameCurve) {
    ellipse const profile = torus_profile();
    double e_fit = 0, e_typed = 0, e_untyped = 0;
    bs3_curve fit = bs3_curve_make_cur(profile, 0.0, TWO_PI, 1e-5, e_fit);
    ASSERT_NE(fit, nullptr);
    // The axis root sits at z = 1 while the torus is centred at z = 0: any point on the axis must
    // give the same surface.
    straight const axis(position(0, 0, 1), unit_vector(0, 0, 1));
    bs3_surface typed = bs3_surface_revolve_curve(fit, axis, 0.5, 2.5, resfit, e_typed);
    bs3_surface untyped = bs3_surface_revolve_curve(fit, position(0, 0, 1), unit_vector(0, 0, 1), 0.5, 2.5, resfit,
                                                    e_untyped);
    ASSERT_NE(typed, nullptr);
    ASSERT_NE(untyped, nullptr);
    // Each maker reports its own error, so two correct results may differ by the sum of the two.
    EXPECT_TRUE(bs3_surface_same(typed, untyped, e_typed + e_untyped + 1e-12));
    // And it is the torus, within the fit of its profile.
    for (double u : {0.3, 2.0, 5.0})
        for (double v : {0.6, 1.5, 2.4}) {
            position const Q = bs3_surface_position(par_pos(u, v), typed);
            // The distance from the tube can come from fitting the profile and from turning it, so
            // both errors are allowed for.
            EXPECT_LT(fabs(hypot(hypot(Q.x(), Q.y()) - R0, Q.z()) - r), e_fit + e_typed + 1e-9);
        }
    // These are plain handles with no owner, so the test deletes them itself.
    bs3_surface_delete(typed);
    bs3_surface_delete(untyped);
    bs3_curve_delete(fit);
    // An empty turn makes nothing.
    EXPECT_EQ(bs3_surface_revolve_curve(nullptr, axis, 0.0, 1.0, resfit, e_typed), nullptr);
}

TEST_F(RotTest, DebugNamesTheProfileAxisAndRanges) {
    std::unique_ptr<rot_spl_sur> s(cylinder());
    std::string const text = written([&](FILE *fp) { s->debug("> ", 1, fp); });
    // The 14 characters are the heading, the newline and the first leader, so the leader must
    // begin the second line and not the first.
    EXPECT_EQ(text.compare(0, 14, "rot surface\n> "), 0) << text;
    EXPECT_NE(text.find("\n> rotated curve straight"), std::string::npos) << text;
    // The labels are looked for together with the newline and leader before them, but the printed
    // numbers are left open.
    EXPECT_NE(text.find("\n> axis ("), std::string::npos) << text;
    EXPECT_NE(text.find("\n> u parameter range "), std::string::npos) << text;
    EXPECT_NE(text.find("\n> v parameter range "), std::string::npos) << text;
}

}  // namespace

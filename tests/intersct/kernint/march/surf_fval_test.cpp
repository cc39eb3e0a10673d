/*
 * Checks the value of a function at one point of a surface patch, as a curve march uses it: the
 * tangent and curvature of the level curve through the point, the derivatives of the tangent, the
 * choice of sides, and the merging of two values. The patch is part of a unit sphere, where the
 * height function has circles of latitude as its level curves, so exact answers are known. Patches
 * that reach the pole supply the singular cases, where distinct parameters share one point and Pv
 * vanishes. Failures are checked too: outputs left untouched, null results and errors passed on.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kernutil/vector/constants.h"
#include "tests/intersct/kernint/march/sphere_fn.h"

namespace {
double const pi = 3.1415926535898;
double const half_pi = 1.5707963267949;

using SurfFval = CrossingsTest;

// Compares component by component. A tolerance of 0 asks for equal components, which the tests use
// for outputs that must not change at all.
void expect_near(vector const &a, vector const &b, double tol, char const *what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}

// Value 1 with every derivative 0: there is no gradient, and so no level curve to follow.
sfn_values constant(double, double) { return {{1, 0, 0, 0, 0, 0}}; }
}  // namespace

TEST_F(SurfFval, TangentAndCurvatureOfTheCircle) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height);
    for (double v : {-0.6, 0.0, 0.45, 1.2}) {
        SURF_FVAL &x = f.surf_fval();
        ASSERT_EQ(x.overwrite_svec(par_pos(pi / 6, v)), 1);
        // Along (-fv, fu) in surface parameters: increasing v.
        par_vec dir(-x.sfv(), x.sfu());
        unit_vector T = x.T(dir);
        // This is the direction dir carried into space: -sfv times Pu plus sfu times Pv. For the
        // height, sfv is 0 and sfu is cos(pi/6), so it points along Pv.
        vector along = x.sfu() * x.base().Pv() - x.sfv() * x.base().Pu();
        expect_near(T, normalise(along), 1e-15, "T along sfu Pv - sfv Pu");
        expect_near(T, vector(-sin(v), cos(v), 0), 1e-12, "T of the circle");
        vector K = x.K(dir);
        // The circle z = 0.5 has radius sqrt(0.75); its curvature points to the axis.
        double const k = 1 / sqrt(0.75);
        expect_near(K, vector(-k * cos(v), -k * sin(v), 0), 1e-8, "K of the circle");
        EXPECT_NEAR(K % T, 0, 1e-12);
    }
}

// The derivatives of the unit tangent are compared with central differences, taken in surface
// parameters. The direction argument must have no effect, so two unrelated directions have to give
// identical results.
TEST_F(SurfFval, TangentsIgnoreTheDirectionAndDifferentiateT) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), x_offset);
    par_pos const at(0.6, 0.4);
    double const h = 1e-6;
    // Uses a fresh value for each point, so that x, which is being tested, is not moved by the
    // differences.
    auto tangent_at = [&](par_pos p) {
        SURF_FVAL x(&f);
        x.overwrite_svec(p);
        unit_vector t;
        vector du, dv;
        EXPECT_EQ(x.tangents(t, du, dv, par_vec(1, 0)), 1);
        return vector(t);
    };
    SURF_FVAL x(&f);
    x.overwrite_svec(at);
    unit_vector t1, t2;
    vector du1, dv1, du2, dv2;
    ASSERT_EQ(x.tangents(t1, du1, dv1, par_vec(1, 0)), 1);
    ASSERT_EQ(x.tangents(t2, du2, dv2, par_vec(-3, 7)), 1);
    expect_near(t1, t2, 0, "t");
    expect_near(du1, du2, 0, "dt/du");
    expect_near(dv1, dv2, 0, "dt/dv");
    expect_near(t1, x.T(par_vec(-x.sfv(), x.sfu())), 1e-14, "the unit tangent");
    // With h = 1e-6 the rounding error of a difference is around 1e-10 and the error of the method
    // smaller still, well within the 1e-7 allowed.
    vector fd_u = (tangent_at(par_pos(at.u + h, at.v)) - tangent_at(par_pos(at.u - h, at.v))) / (2 * h);
    vector fd_v = (tangent_at(par_pos(at.u, at.v + h)) - tangent_at(par_pos(at.u, at.v - h))) / (2 * h);
    expect_near(du1, fd_u, 1e-7, "dt/du by differences");
    expect_near(dv1, fd_v, 1e-7, "dt/dv by differences");
}

TEST_F(SurfFval, TangentsFailOnFlatValuesAndAtSingularPoints) {
    struct Case {
        char const *what;
        sfn_closed_form g;
        par_box range;
        par_pos at;
    } const cases[] = {
        {"flat", constant, default_patch(), par_pos(0.5, 0.5)},
        // At the pole Pv vanishes while x has the gradient (-cos v, 0).
        {"pole", x_offset, par_box(interval(0.1, half_pi), interval(-1, 1.5)), par_pos(half_pi, 0.3)},
    };
    for (Case const &c : cases) {
        sphere_patch sp(c.range);
        sphere_fn f(sp.bs.get(), c.g);
        SURF_FVAL &x = f.surf_fval();
        x.overwrite_svec(c.at);
        // Recognisable starting values, so that the checks below can tell that a failed call,
        // which returns -1, wrote to none of its outputs.
        unit_vector t(0, 0, 1);
        vector du(7, 7, 7), dv(8, 8, 8);
        EXPECT_EQ(x.tangents(t, du, dv, par_vec(1, 0)), -1) << c.what;
        expect_near(t, vector(0, 0, 1), 0, c.what);
        expect_near(du, vector(7, 7, 7), 0, c.what);
        expect_near(dv, vector(8, 8, 8), 0, c.what);
    }
}

// The direction is scaled to surface parameters before its signs are taken, and a component within
// resnor of 0 gives side 0. In the second case v becomes 0.3 * 2.5 = 0.75 resnor, which is too
// small; in the third it is 2 * 2.5 = 5 resnor, which counts as positive.
TEST_F(SurfFval, OverwriteChoosesSidesFromTheDirection) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height);
    SURF_FVAL x(&f);
    struct Case {
        par_vec dir;
        int uside, vside;
    } const cases[] = {
        {par_vec(0.5, -0.5), 1, -1},
        {par_vec(0.3 * resnor, -0.3 * resnor), 0, 0},  // within resnor once scaled (2.5 in v)
        {par_vec(-1, 2 * resnor), -1, 1},
    };
    for (auto const &c : cases) {
        x.overwrite(par_pos(0.5, 0.5), c.dir);
        EXPECT_EQ(x.base().uside(), c.uside);
        EXPECT_EQ(x.base().vside(), c.vside);
    }
    // Placing it again where it is keeps its sides.
    x.overwrite(par_pos(0.5, 0.5), par_vec(1, 1));
    x.overwrite_svec(x.base().uv());
    EXPECT_EQ(x.base().uside(), 1);
    EXPECT_EQ(x.base().vside(), 1);
}

// The result is 1 when the two values may be merged, 0 when they may not, and -1 when they are one
// point in space but too far apart in parameters. At the pole, v = 0 and v = 0.75 still merge,
// while -0.75 and 0.75 do not. Opposite sides prevent a merge only if the derivatives there
// differ.
TEST_F(SurfFval, Mergeable) {
    // A patch reaching the pole, where distinct parameters meet in one point.
    par_box const to_pole(interval(0.1, half_pi), interval(-1, 1.5));
    sphere_patch sp(to_pole);
    sphere_fn f(sp.bs.get(), height);
    struct Case {
        char const *what;
        par_pos a, b;
        int aside, bside;
        double tol;
        int expected;
        int a_uside_after;
    } const cases[] = {
        // v scale 2.5: 0.75 apart in v is 0.3 apart normalised.
        {"one point 0.3 apart", par_pos(half_pi, 0.0), par_pos(half_pi, 0.75), 0, 0, 0.1, 1, 0},
        {"one point 0.6 apart", par_pos(half_pi, -0.75), par_pos(half_pi, 0.75), 0, 0, 0.1, -1, 0},
        {"opposite sides, different Pu", par_pos(0.5, 0.2), par_pos(0.5 + 1e-3, 0.2), -1, 1, 0.1, 0, -1},
        {"opposite sides, same point", par_pos(0.5, 0.2), par_pos(0.5, 0.2), -1, 1, 0.1, 1, -1},
        {"side 0 adopts +1", par_pos(0.5, 0.2), par_pos(0.5 + 1e-3, 0.2), 0, 1, 0.1, 1, 1},
    };
    for (Case const &c : cases) {
        SURF_FVAL a(&f), b(&f);
        a.overwrite_svec_side(c.a, c.aside, 0);
        b.overwrite_svec_side(c.b, c.bside, 0);
        EXPECT_EQ(a.mergeable(b, c.tol), c.expected) << c.what;
        // The call can change the object it is made on: a value with side 0 takes the side of the
        // other when they merge. One that already has a side keeps it.
        EXPECT_EQ(a.base().uside(), c.a_uside_after) << c.what;
    }
}

TEST_F(SurfFval, CurvatureProbeGivesUpAfterFiftyProbes) {
    par_box const to_pole(interval(0.1, half_pi), interval(-1, 1.5));
    sphere_patch sp(to_pole);
    sphere_fn f(sp.bs.get(), height);
    SURF_FVAL x(&f);
    // At the pole the tangent vanishes, and every probe along v stays at the pole.
    x.overwrite_svec(par_pos(half_pi, 0.2));
    // The counter is shared by all values, so it has to be cleared before the call that is
    // measured.
    SFN_curvature_probes = 0;
    vector K = x.K(par_vec(0, 1));
    EXPECT_EQ(SFN_curvature_probes, 50);
    // Giving up is reported by null in all three components, not by a zero vector, which would
    // mean a straight curve.
    EXPECT_EQ(K.x(), null);
    EXPECT_EQ(K.y(), null);
    EXPECT_EQ(K.z(), null);
}

TEST_F(SurfFval, AnErrorInTheCurvatureProbeReachesTheCaller) {
    par_box const to_pole(interval(0.1, half_pi), interval(-1, 1.5));
    sphere_patch sp(to_pole);
    sphere_fn f(sp.bs.get(), height);
    SURF_FVAL x(&f);
    x.overwrite_svec(par_pos(half_pi, 0.2));
    f.raise_number = MATH_ERROR;
    // The error is set off by the third evaluation from here, which falls among the probes because
    // the point itself has already been placed.
    f.raise_at = f.evaluations + 3;
    int const got = raised_by([&] { x.K(par_vec(0, 1)); });
    EXPECT_EQ(got, MATH_ERROR);
    // The count stops at the evaluation that failed, so nothing went on probing after the error.
    EXPECT_EQ(f.evaluations, f.raise_at);
}

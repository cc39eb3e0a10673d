/*
 * Checks the function on a surface patch that a curve march works with: the change between surface
 * parameters and normalised ones, where a finite range of the patch runs from 0 to 1, and the
 * scaling of derivatives that goes with it. The tests build a patch, lay a sphere_fn with a
 * closed-form function over it, and place SURF_FVAL values with overwrite_svec, which takes
 * surface parameters. Later tests cover judging and ending steps, the shared midpoint value and
 * the test for lying inside the patch. The patch is declared before the function, and the function
 * before its values, so they are destroyed in the reverse order.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/numeric/two_param/step.h"
#include "tests/intersct/kernint/march/sphere_fn.h"

namespace {
double const pi = 3.1415926535898;

using SurfFunc = CrossingsTest;

// Takes ownership of s and builds the bounded surface over it. The order of the members matters:
// bs is destroyed before sf, so the base surface is still there while the bounded one goes.
struct bounded {
    std::unique_ptr<surface> sf;
    std::unique_ptr<BOUNDED_SURFACE> bs;
    bounded(surface *s, par_box const &b) : sf(s), bs(BSF_make_bounded_surface(s, b)) {}
};
}  // namespace

// The patch has u in [2, 6] and v in [-1, 1], so the scales are 4 and 2 and the offsets 2 and -1.
// A position loses the offset and is then divided: u = 4 gives (4 - 2) / 4 = 0.5. A vector is only
// scaled, so (1, 1) maps to (4, 2) with no offset added.
TEST_F(SurfFunc, MapsBetweenSurfaceAndNormalisedParameters) {
    bounded p(new plane(position(0, 0, 0), unit_vector(0, 0, 1)), par_box(interval(2, 6), interval(-1, 1)));
    sphere_fn f(p.bs.get(), height);
    struct Case {
        char const *what;
        par_pos got, want;
    } const cases[] = {
        {"surf to norm", f.map_surf_to_norm(par_pos(4, 0)), par_pos(0.5, 0.5)},
        {"norm to surf", f.map_norm_to_surf(par_pos(0.25, 1)), par_pos(3, 1)},
        {"vector norm to surf", par_pos(0, 0) + f.map_norm_to_surf(par_vec(1, 1)), par_pos(4, 2)},
        {"vector surf to norm", par_pos(0, 0) + f.map_surf_to_norm(par_vec(4, 2)), par_pos(1, 1)},
    };
    for (Case const &c : cases) {
        EXPECT_DOUBLE_EQ(c.got.u, c.want.u) << c.what;
        EXPECT_DOUBLE_EQ(c.got.v, c.want.v) << c.what;
    }
    // An unbounded side has no ends to scale and must stay unbounded, while the other side is
    // still mapped: [-1, 1] in v becomes [0, 1].
    par_box half = f.map_surf_to_norm(par_box(unbounded_interval(), interval(-1, 1)));
    EXPECT_TRUE(half.u_range().infinite());
    EXPECT_DOUBLE_EQ(half.v_range().start_pt(), 0.0);
    EXPECT_DOUBLE_EQ(half.v_range().end_pt(), 1.0);
    par_box back = f.map_norm_to_surf(par_box(interval(0, 1), unbounded_interval()));
    EXPECT_TRUE(back.v_range().infinite());
    EXPECT_DOUBLE_EQ(back.u_range().start_pt(), 2.0);
    EXPECT_DOUBLE_EQ(back.u_range().end_pt(), 6.0);
    par_box whole = f.map_surf_to_norm(par_box(unbounded_interval(), unbounded_interval()));
    EXPECT_TRUE(whole.u_range().infinite() && whole.v_range().infinite());
    par_box fin = f.map_surf_to_norm(par_box(par_pos(2, -1), par_pos(6, 1)));
    EXPECT_DOUBLE_EQ(fin.high().u, 1.0);
    EXPECT_DOUBLE_EQ(fin.low().v, 0.0);
}

// A range of no length would give a scale of 0 and a division by it when normalising. The scale
// becomes 1 instead and the offset stays at the start, 3, while v keeps its ordinary scale of 2.
TEST_F(SurfFunc, NullRangeHasUnitScale) {
    bounded p(new plane(position(0, 0, 0), unit_vector(0, 0, 1)), par_box(interval(3, 3), interval(-1, 1)));
    sphere_fn f(p.bs.get(), height);
    EXPECT_EQ(f.uscale(), 1.0);
    EXPECT_EQ(f.uoffset(), 3.0);
    EXPECT_EQ(f.vscale(), 2.0);
    EXPECT_EQ(f.voffset(), -1.0);
}

// A range closed round v alone gives 2 and one closed both ways gives 3, while a patch that closes
// neither way gives 0, even on a sphere. So the range counts as well as the kind of surface.
TEST_F(SurfFunc, PeriodicityFollowsTheBaseSurface) {
    struct Case {
        char const *what;
        surface *s;
        par_box range;
        int periodicity;
    } const cases[] = {
        {"patch of a sphere", new sphere(position(0, 0, 0), 1), par_box(interval(0, 1), interval(0, 1)), 0},
        {"sphere round in v", new sphere(position(0, 0, 0), 1), par_box(interval(-1, 1), interval(-pi, pi)), 2},
        {"whole torus", new torus(position(0, 0, 0), unit_vector(0, 0, 1), 3, 1),
         par_box(interval(-pi, pi), interval(-pi, pi)), 3},
    };
    for (Case const &c : cases) {
        // Each surface in the table is handed over here, once, and freed at the end of its turn of
        // the loop.
        bounded b(c.s, c.range);
        sphere_fn f(b.bs.get(), height);
        EXPECT_EQ(f.periodicity(), c.periodicity) << c.what;
    }
}

// By the chain rule each derivative in normalised parameters carries one factor of the scale for
// each time it is taken in that direction, so fuv has us * vs and fvv has vs * vs. The value
// itself has none, and sfu and sfuv give the derivatives in surface parameters again.
TEST_F(SurfFunc, EvaluateRescalesDerivativesButNotTheValue) {
    sphere_patch sp(default_patch());
    struct Case {
        char const *what;
        sfn_closed_form g;
        par_pos uv;
    } const cases[] = {
        {"height", height, par_pos(0.4, 0.3)},
        {"height elsewhere", height, par_pos(1.1, -0.7)},
        {"x offset", x_offset, par_pos(0.7, 0.9)},
        {"x offset elsewhere", x_offset, par_pos(0.2, -0.4)},
    };
    for (Case const &c : cases) {
        sphere_fn f(sp.bs.get(), c.g);
        double const us = 1.2, vs = 2.5;
        ASSERT_DOUBLE_EQ(f.uscale(), us);
        ASSERT_DOUBLE_EQ(f.vscale(), vs);
        SURF_FVAL &v = f.surf_fval();
        EXPECT_EQ(v.overwrite_svec(c.uv), 1) << c.what;
        sfn_values r = c.g(c.uv.u, c.uv.v);
        EXPECT_NEAR(v.value(), r.d[0], 1e-15) << c.what;
        EXPECT_NEAR(v.fu(), r.d[1] * us, 1e-14) << c.what;
        EXPECT_NEAR(v.fv(), r.d[2] * vs, 1e-14) << c.what;
        EXPECT_NEAR(v.fuu(), r.d[3] * us * us, 1e-14) << c.what;
        EXPECT_NEAR(v.fuv(), r.d[4] * us * vs, 1e-14) << c.what;
        EXPECT_NEAR(v.fvv(), r.d[5] * vs * vs, 1e-14) << c.what;
        EXPECT_NEAR(v.sfu(), r.d[1], 1e-14) << c.what;
        EXPECT_NEAR(v.sfuv(), r.d[4], 1e-14) << c.what;
        // The patch starts at u = 0.1 and v = -1. The first case, (0.4, 0.3), therefore sits at
        // 0.3 / 1.2 = 0.25 and 1.3 / 2.5 = 0.52.
        EXPECT_NEAR(v.uv().u, (c.uv.u - 0.1) / us, 1e-15) << c.what;
        EXPECT_NEAR(v.uv().v, (c.uv.v + 1.0) / vs, 1e-15) << c.what;
        // The point is the sphere's (an independent look at the base point).
        position const P = v.P();
        EXPECT_NEAR(P.z(), sin(c.uv.u), 1e-15);
        EXPECT_NEAR(P.x(), cos(c.uv.u) * cos(c.uv.v), 1e-15);
    }
}

TEST_F(SurfFunc, EvaluateLeavesUncomputedDerivativesNull) {
    sphere_patch sp(default_patch());
    // The index runs over the five derivatives in the order of the got array below. Index 0 is the
    // value, which is not left out here.
    for (int left = 1; left <= 5; ++left) {
        sphere_fn f(sp.bs.get(), x_offset);
        f.leave_out = left;
        SURF_FVAL &v = f.surf_fval();
        // The result is 0 when a derivative is missing, against 1 when all of them were computed.
        EXPECT_EQ(v.overwrite_svec(par_pos(0.5, 0.5)), 0) << left;
        double const got[6] = {v.value(), v.fu(), v.fv(), v.fuu(), v.fuv(), v.fvv()};
        EXPECT_EQ(got[left], null) << left;
        for (int i = 1; i <= 5; ++i) {
            if (i != left) {
                EXPECT_NE(got[i], null) << left << " " << i;
            }
        }
        // The null marker is an ordinary double, so arithmetic would take it for a number. This
        // call turns it into 0, and the values have to be read again afterwards.
        v.zero_null_values();
        double const zeroed[6] = {v.value(), v.fu(), v.fv(), v.fuu(), v.fuv(), v.fvv()};
        EXPECT_EQ(zeroed[left], 0.0) << left;
    }
}

TEST_F(SurfFunc, SpecialTerminationWithoutALimitChangesNothing) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height);
    SURF_FVAL a(&f), b(&f);
    a.overwrite_svec(par_pos(pi / 6, 0.0));
    b.overwrite_svec(par_pos(pi / 6, 0.05));
    STEP s(a, b, 0);
    EXP_STEP_TYPE const before = s.type();
    EXPECT_EQ(f.special_termination(s), 0);
    EXPECT_EQ(s.type(), before);
}

// The same step is judged again and again, so the marched length grows by one equal chord a turn.
// The circle at u = pi/6 has radius sqrt(0.75), and 0.06 in v gives a chord of about 0.05195. Then
// 5 / 0.05195 is about 96.2, so the 97th step is the first to reach the limit.
TEST_F(SurfFunc, TerminatingParameterStopsTheStepThatReachesIt) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height, 1000.0);  // no fitting: each step adds its chord
    f.start_new_curve();
    f.set_terminating_parameter(5.0);
    double const dv = 0.06;
    double const chord = 2 * sqrt(0.75) * sin(dv / 2);
    int const expected = (int)ceil(5.0 / chord);
    SURF_FVAL a(&f), b(&f);
    a.overwrite_svec(par_pos(pi / 6, 0.0));
    b.overwrite_svec(par_pos(pi / 6, dv));
    int stopped_at = 0;
    // The five spare turns bound the loop if the limit is never noticed; stopped_at then stays 0
    // and the comparison after the loop fails.
    for (int i = 1; i <= expected + 5 && !stopped_at; ++i) {
        STEP s(a, b, 0);
        ASSERT_LE(f.judge_step(s), 1 + resnor) << i;
        EXPECT_NEAR(f.lambda0(), chord, 1e-12);
        if (f.special_termination(s)) {
            EXPECT_EQ(s.type(), EXP_STEP_OUTSIDE);
            stopped_at = i;
        }
    }
    EXPECT_EQ(stopped_at, expected);
    EXPECT_GE(f.marched(), 5.0);
    EXPECT_EQ(f.fit_error(), 1000.0);
}

// The function keeps one working value for midpoints and hands out a reference to it. The second
// call overwrites what the first returned, so m1 moves from u = 0.4 to (0.2 + 1.0) / 2 = 0.6. A
// caller that needs two midpoints at once must copy the first.
TEST_F(SurfFunc, MidValueIsTheSingleWorkingValue) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height);
    SURF_FVAL a(&f), b(&f), c(&f);
    a.overwrite_svec(par_pos(0.2, 0.0));
    b.overwrite_svec(par_pos(0.6, 1.0));
    c.overwrite_svec(par_pos(1.0, -0.5));
    SURF_FVAL &m1 = f.mid_fval(a, b);
    EXPECT_DOUBLE_EQ(m1.base().uv().u, 0.4);
    EXPECT_DOUBLE_EQ(m1.base().uv().v, 0.5);
    SURF_FVAL &m2 = f.mid_fval(a, c);
    EXPECT_EQ(&m1, &m2);
    EXPECT_DOUBLE_EQ(m1.base().uv().u, 0.6);
}

TEST_F(SurfFunc, IntcurveTakesOverTheParameterCurves) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height);
    bs2_curve p0 = nullptr, p1 = nullptr;
    intcurve *ic = f.make_nt_intcurve(nullptr, 0.0, p0, p1, interval(0, 1));
    EXPECT_EQ(p0, nullptr);
    EXPECT_EQ(p1, nullptr);
    // The curve made above belongs to the caller.
    delete ic;
}

TEST_F(SurfFunc, InternalWithNullToleranceUsesResabs) {
    sphere_patch sp(default_patch());
    sphere_fn f(sp.bs.get(), height);
    SURF_FVAL &v = f.surf_fval();
    // Half a resabs inside the low u side (unit speed in u): on the side within resabs.
    v.overwrite_svec(par_pos(0.1 + 0.5e-6, 0.3));
    EXPECT_FALSE(f.internal(v, null));
    // Five resabs from the side is clear of the tolerance, so the point now counts as inside.
    v.overwrite_svec(par_pos(0.1 + 5e-6, 0.3));
    EXPECT_TRUE(f.internal(v, null));
}

TEST_F(SurfFunc, CrossingsOptionsAreRegistered) {
    option_header *o = find_option("abort_on_illegal_surface");
    // Stop here if the option is unknown, since the next line dereferences it.
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->on());
}

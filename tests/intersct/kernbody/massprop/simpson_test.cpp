/*
 * Checks the adaptive Simpson integration behind mass and area by feeding it integrands whose
 * results are known beforehand. The curve is a line on which x equals the parameter, so the point
 * callbacks read the parameter back from the position and pass it to one shared density function.
 * That function also counts its calls through the context pointer, which shows how many segments
 * were used. The tests cover early convergence, the choice between two end values, the
 * 4096-segment limit with its trace output, and the different stopping rules of mass and area.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "intersct/kernbody/faceprop/faceprop_errmod.h"
#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

class Simpson : public CrossingsTest {
protected:
    // x = t along the line.
    straight line{position(0, 0, 0), unit_vector(1, 0, 0)};
    // Only there because the integrators require a surface; neither point callback looks at it.
    plane flat{position(0, 0, 0), unit_vector(0, 0, 1)};
};

enum integrand_kind { cubic, wrong_end, exponential, area_linear_second_curved };

struct integrand {
    integrand_kind kind;
    // Mutable because the integrators hand the context on as a pointer to const. The count is
    // never reset, so each integration that checks it uses a fresh object.
    mutable int calls = 0;
};

// The zeroth, first and second densities at t for each kind, or unset.
moments density(integrand const &f, double t, interval_state where) {
    ++f.calls;
    switch (f.kind) {
    case cubic: {
        if (where == interval_alternative)
            return moments();
        // Every component is of degree three or less, which Simpson's rule integrates exactly, so
        // all errors can be expected to be zero.
        vector const m1(t * t, 2 * t, 1);
        symtensor const m2(vector(t, t * t * t, 3), vector(0, 1, t * t));
        return moments(t * t * t, &m1, &m2);
    }
    case wrong_end: {
        // t² with a false ordinary value at the end; the alternative there is the true one.
        if (where == interval_alternative)
            return t > 0.5 ? moments(t * t, nullptr, nullptr) : moments();
        // Left uncorrected, the false 100 would add 99 h / 3 to the integral: 4.125 with 8
        // segments and still 0.008 with 4096. At the start there is no alternative, as t > 0.5
        // fails.
        return moments(where == interval_end ? 100.0 : t * t, nullptr, nullptr);
    }
    case exponential:
        if (where == interval_alternative)
            return moments();
        return moments(exp(8 * t), nullptr, nullptr);
    case area_linear_second_curved: {
        if (where == interval_alternative)
            return moments();
        vector const m1(0, 0, 0);
        symtensor const m2(vector(exp(3 * t), 0, 0), vector(0, 0, 0));
        // The area density t is exact at once, while the second moment's exp(3t) is still about
        // 7e-4 off with 8 segments, which separates the two stopping rules.
        return moments(t, &m1, &m2);
    }
    }
    return moments();
}

mass_property mass_point(position const &P, vector const &, par_pos const &, surface const &, interval_state where,
                         double, double, double, void const *context) {
    return mass_property(density(*static_cast<integrand const *>(context), P.x(), where));
}

area_property area_point(position const &P, vector const &, par_pos const &, surface const &, range_pos where,
                         double, void const *context) {
    return area_property(density(*static_cast<integrand const *>(context), P.x(), where));
}

// Composite Simpson's rule for exp(8t) on [0, 1] with n segments.
double simpson_exp(int n) {
    // n has to be even for the weights 4, 2, 4 to end properly: with n = 4 they are 1, 4, 2, 4, 1.
    double const h = 1.0 / n;
    double s = exp(0.0) + exp(8.0);
    for (int k = 1; k < n; ++k)
        s += (k % 2 ? 4 : 2) * exp(8 * k * h);
    return s * h / 3;
}

// n = 8 costs the two ends, their two alternatives and seven interior points.
constexpr int calls_at_eight = 11;

TEST_F(Simpson, CubicConvergesAtEightSegmentsWithZeroError) {
    integrand const f{cubic};
    mass_property const m = mass_simpson(line, NULL_REF, interval(0, 1), flat, mass_point, 1e-9, 1e-9, 1e-9, &f);
    EXPECT_EQ(f.calls, calls_at_eight);
    // Exact equality is possible because the cubes of k / 8 have exact binary values: the weighted
    // sum is 6, and 6 / 24 = 0.25. A third has no such form, hence the looser check below.
    EXPECT_EQ(m.volume(), 0.25);
    EXPECT_EQ(m.zeroth_error(), 0.0);
    EXPECT_EQ(m.first_error(), 0.0);
    EXPECT_EQ(m.second_error(), 0.0);
    EXPECT_DOUBLE_EQ(m.first_moment().x(), 1.0 / 3);
    EXPECT_DOUBLE_EQ(m.second_moment().diagonal().y(), 0.25);

    integrand const g{cubic};
    double achieved = -1;
    area_property const a = area_simpson(line, NULL_REF, interval(0, 1), flat, area_point, 1e-9, achieved, &g);
    EXPECT_EQ(g.calls, calls_at_eight);
    EXPECT_EQ(a.area(), 0.25);
    EXPECT_EQ(achieved, 0.0);
}

TEST_F(Simpson, AlternativeEndValueWithTheSmallerErrorWins) {
    integrand const f{wrong_end};
    mass_property const m = mass_simpson(line, NULL_REF, interval(0, 1), flat, mass_point, 1e-9, 1, 1, &f);
    EXPECT_NEAR(m.volume(), 1.0 / 3, 1e-15);
    EXPECT_LT(m.zeroth_error(), 1e-9);
    integrand const g{wrong_end};
    double achieved = -1;
    area_property const a = area_simpson(line, NULL_REF, interval(0, 1), flat, area_point, 1e-9, achieved, &g);
    EXPECT_NEAR(a.area(), 1.0 / 3, 1e-15);
    EXPECT_EQ(achieved, a.zeroth_error());
}

TEST_F(Simpson, ZeroToleranceGivesThe4096SegmentEstimate) {
    integrand const f{exponential};
    mass_property const m = mass_simpson(line, NULL_REF, interval(0, 1), flat, mass_point, 0, 0, 0, &f);
    // 4097 points and two end alternatives. The total equals the points of the finest level, so
    // halving reuses the earlier values and does not evaluate them again.
    EXPECT_EQ(f.calls, 4096 + 1 + 2);
    double const truth = simpson_exp(4096), change = fabs(simpson_exp(4096) - simpson_exp(2048));
    // The change is about 4.5e-10 and a seventh of it about 6.5e-11; both must stand well clear of
    // the 1e-12 tolerance, or the checks could not tell the mass rule from the area rule.
    ASSERT_GT(change, 1e-10);
    EXPECT_NEAR(m.volume(), truth, 1e-12);
    // Between the 2048- and 4096-segment rules.
    EXPECT_NEAR(m.zeroth_error(), change / 7, 1e-12);

    integrand const g{exponential};
    double achieved = -1;
    area_property const a = area_simpson(line, NULL_REF, interval(0, 1), flat, area_point, 0, achieved, &g);
    EXPECT_EQ(g.calls, 4096 + 1 + 2);
    EXPECT_NEAR(a.area(), truth, 1e-12);
    EXPECT_EQ(achieved, a.zeroth_error());
    EXPECT_NEAR(achieved, change, 1e-12) << "not divided by 7 for areas";
}

TEST_F(Simpson, AreaStopsOnTheAreaErrorAlone) {
    integrand const g{area_linear_second_curved};
    double achieved = -1;
    area_property const a = area_simpson(line, NULL_REF, interval(0, 1), flat, area_point, 1e-12, achieved, &g);
    EXPECT_EQ(g.calls, calls_at_eight);
    EXPECT_DOUBLE_EQ(a.area(), 0.5);
    EXPECT_GT(a.second_error(), 1e-12) << "the second moment was still changing";

    integrand const f{area_linear_second_curved};
    mass_simpson(line, NULL_REF, interval(0, 1), flat, mass_point, 1e-12, 1e-12, 1e-12, &f);
    // Only a lower bound, since the number of halvings depends on how fast the second moment
    // settles.
    EXPECT_GT(f.calls, calls_at_eight) << "mass integration waits for the second moment too";
}

}  // namespace

namespace {

// Running out of halvings shows only in the trace, from level 20 of each family's module.
TEST_F(Simpson, RunningOutIsTraced) {
    captured_text out;
    // The debug file and both levels are global, so they are put back before the first check and
    // later tests do not write into this buffer.
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    massprop_module_header.level = DEBUG_FLOW;
    faceprop_module_header.level = DEBUG_FLOW;
    integrand const f{exponential}, g{exponential};
    mass_simpson(line, NULL_REF, interval(0, 1), flat, mass_point, 0, 0, 0, &f);
    double achieved = 0;
    area_property const a = area_simpson(line, NULL_REF, interval(0, 1), flat, area_point, 0, achieved, &g);
    massprop_module_header.level = 0;
    faceprop_module_header.level = 0;
    set_debug_file_ptr(was);
    std::string const t = out.text();
    EXPECT_NE(t.find("Simpson failed to converge after 4096 steps:\nvolume: "), std::string::npos) << t;
    char line_text[128];
    // Formatted from the returned values with the same %g, so the text matches whatever digits the
    // integration gave.
    snprintf(line_text, sizeof line_text, "Simpson failed to converge after 4096 steps: area %g, error %g\n", a.area(),
             a.zeroth_error());
    EXPECT_NE(t.find(line_text), std::string::npos);
}

}  // namespace

// The search for a zero of a take-off law: samples per pass, the narrowing window, the pass
// limit and the early end.

#include <gtest/gtest.h>

#include <math.h>

#include <memory>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/law/law.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

// a |t - at| + floor, counting its evaluations.
class dip_law : public law {
    double at_, a_, floor_;

protected:
    ~dip_law() override = default;

public:
    int used = 0;
    dip_law(double at, double a, double floor) : at_(at), a_(a), floor_(floor) {}
    void evaluate(double *in, double *out) override {
        ++used;
        out[0] = a_ * fabs(in[0] - at_) + floor_;
    }
};

struct dip_case {
    char const *name;
    double at, a, floor, abs_tol;
    int expect;
    int evaluations;  // -1 unchecked
};

class ReachesZero : public LofterTest, public ::testing::WithParamInterface<dip_case> {};

TEST_P(ReachesZero, Table) {
    dip_case const &k = GetParam();
    double const saved = resabs;
    resabs = k.abs_tol;
    auto *L = new dip_law(k.at, k.a, k.floor);
    int const got = reaches_zero(L);
    resabs = saved;
    EXPECT_EQ(k.expect, got);
    if (k.evaluations >= 0) {
        EXPECT_EQ(k.evaluations, L->used);
    }
    L->remove();
}

INSTANTIATE_TEST_SUITE_P(
    Dips, ReachesZero,
    ::testing::Values(
        // Never low: passes of 20 until the step falls below resabs (six passes at 1e-6).
        dip_case{"NeverLow", 0.37, 1.0, 0.5, 1e-6, 0, 120},
        // With a finer resabs the seven-pass limit ends it.
        dip_case{"PassLimit", 0.37, 1.0, 0.5, 1e-12, 0, 140},
        // A sample on the zero ends the search at once: t = 0.3 is the seventh sample.
        dip_case{"SampleOnZero", 0.3, 1.0, 0.0, 1e-6, 1, 7},
        // A zero between samples is found as the window narrows.
        dip_case{"ZeroBetweenSamples", 0.3712345, 1.0, 0.0, 1e-6, 1, -1},
        // A floor above resabs is never reached.
        dip_case{"FloorAbove", 0.3712345, 1.0, 2e-6, 1e-6, 0, -1}),
    [](::testing::TestParamInfo<dip_case> const &i) { return std::string(i.param.name); });

}  // namespace


namespace {

using namespace lofter_test;

// A segment from a to b over [0, |b - a|].
curve *segment(position const &a, position const &b) {
    curve *c = new straight(a, normalise(b - a), 1.0);
    c->limit(interval(0.0, (b - a).len()));
    return c;
}

struct take_off_case {
    char const *name;
    vector shift;      // of the second section from the first (on the plane z = 0)
    bool collapsed;    // the second section's start at the first's start
    int expect;
};

// Inside error handling, as in production (floating-point traps on).
int take_off_in_trap(curve **cs, surface **ss) {
    int bad = -1;
    EXPECT_EQ(0, trapped([&] { bad = bad_take_off(2, cs, ss); }));
    return bad;
}

class BadTakeOff : public LofterTest, public ::testing::WithParamInterface<take_off_case> {};

TEST_P(BadTakeOff, AgainstThePlaneNormal) {
    take_off_case const &k = GetParam();
    std::unique_ptr<curve> first(segment(position(0, 0, 0), position(1, 0, 0)));
    position const s0 = k.collapsed ? position(0, 0, 0) : position(0, 0, 0) + k.shift;
    std::unique_ptr<curve> second(segment(s0, position(1, 0, 0) + k.shift));
    plane ground(position(0, 0, 0), unit_vector(0, 0, 1));
    curve *cs[2] = {first.get(), second.get()};
    surface *ss[2] = {&ground, nullptr};
    EXPECT_EQ(k.expect, take_off_in_trap(cs, ss));
}

INSTANTIATE_TEST_SUITE_P(
    Sections, BadTakeOff,
    ::testing::Values(
        // Straight above the take-off plane: bad.
        take_off_case{"StraightUp", vector(0, 0, 1), false, 1},
        // Within 0.1 degree of the normal: still bad.
        take_off_case{"NearlyUp", vector(tan(0.05 * 3.14159265358979 / 180.0), 0, 1), false, 1},
        // Half a degree off: good.
        take_off_case{"Leaning", vector(0, tan(0.5 * 3.14159265358979 / 180.0), 1), false, 0},
        // The sections meet at their starts: that sample has no direction and does not count;
        // every other one rises straight up: bad.
        take_off_case{"CollapsedStartStraightUp", vector(0, 0, 1), true, 1},
        // Leaning 45 degrees everywhere but at the meeting point: good, with no 0/0 there.
        take_off_case{"CollapsedStartLeaning", vector(0, 1, 1), true, 0}),
    [](::testing::TestParamInfo<take_off_case> const &i) { return std::string(i.param.name); });

}  // namespace

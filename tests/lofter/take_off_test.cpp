// The search for a zero of a take-off law: samples per pass, the narrowing window, the pass
// limit and the early end.

#include <gtest/gtest.h>

#include <math.h>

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

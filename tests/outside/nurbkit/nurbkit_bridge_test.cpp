// What nurbkit takes from the core library: its message module, the option "check_output",
// omitted references, start and stop.
#include "kernel/kernutil/spline/nurbkit_bridge.h"
#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using NurbkitBridge = NurbkitTest;

TEST_F(NurbkitBridge, CheckOutputExistsAtLoadAndIsOff) {
    option_header *o = find_option("check_output");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->type(), logical_option);
    EXPECT_FALSE(o->on());
}

TEST_F(NurbkitBridge, TheMessageModuleIsNurbkits) {
    EXPECT_STREQ(outside_nurbkit_errmod.module(), "outside/nurbkit");
    EXPECT_EQ(outside_nurbkit_errmod.count(), NK_ERROR_COUNT);
    EXPECT_STREQ(outside_nurbkit_errmod.message(NK_NULL_CURVE)->ident, "BS_NULL_CURVE");
    // A call that needs a curve raises through the trap.
    int err = trapped([] { bs3_curve_position(0.0, nullptr); });
    EXPECT_EQ(err, outside_nurbkit_errmod.message_code(NK_NULL_CURVE));
}

TEST_F(NurbkitBridge, CurvesAreMadeAgainAfterFinalCleanup) {
    bs3_curve c = poly_cubic();
    bs3_curve_delete(c);
    final_cleanup();
    c = poly_cubic();
    ASSERT_NE(c, nullptr);
    EXPECT_LT(dist(bs3_curve_start(c), position(0, 0, 0)), 1e-15);
    bs3_curve_delete(c);
}

TEST_F(NurbkitBridge, OmittedReferencesAreRecognised) {
    // eval with the derivatives omitted writes only the point.
    bs3_curve c = poly_cubic();
    position P;
    bs3_curve_eval(0.25, c, P);
    EXPECT_LT(dist(P, bs3_curve_position(0.25, c)), 1e-15);
    double t = 0.0;
    EXPECT_TRUE(bs3_curve_testpt(P, 1e-9, c, NULL_REF, t));
    EXPECT_NEAR(t, 0.25, 1e-12);
    bs3_curve_delete(c);
}

}  // namespace

/*
 * Runs check_curve_ok on analytic curves and on helix intcurves, and checks the result, the
 * caller's range and the trace text. traced() changes two globals, the curve module's level and
 * the debug file, and puts both back before it returns, so the tests read only the string it hands
 * over.
 */
#include <string>

#include "kernel/bounded/check_curve_ok.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "tests/kernel/bounded/bounded_test_support.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace bounded_test;

namespace {

// The trace of one check at "curve" level 30.
std::string traced(curve const &c, interval &range, int &result) {
    unsigned const old = curve_module_header.level;
    curve_module_header.level = 30;
    FILE *const before = get_debug_file_ptr();
    std::string text = obri_test::written([&](FILE *fp) {
        set_debug_file_ptr(fp);
        result = check_curve_ok(c, range);
        // Put back inside the callback, so the global debug pointer no longer refers to fp once
        // written() has finished with it.
        set_debug_file_ptr(before);
    });
    curve_module_header.level = old;
    return text;
}

}  // namespace

TEST_F(BoundedTest, AnalyticCurvesPassUntouched) {
    straight line(position(0, 0, 0), x_axis);
    ellipse circle(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0);
    interval r(7.0, 8.0);
    EXPECT_EQ(check_curve_ok(line, r), 1);
    EXPECT_EQ(check_curve_ok(circle, r), 1);
    EXPECT_EQ(r.start_pt(), 7.0);
    EXPECT_EQ(r.end_pt(), 8.0);
    EXPECT_EQ(check_curve_ok(line), 1);
}

TEST_F(BoundedTest, CurveCheckOfIntersectionCurves) {
    struct Case {
        // With c = 1000 over a parameter length of 0.1 the helix is almost straight and no leaves
        // are expected. With c = 0.2 over 6.0, nearly a full turn of 2π, it bends enough to need
        // some.
        double R, c, t1;
        bool subdivides;
    } const cases[] = {{1.0, 1000.0, 0.1, false}, {1.0, 0.2, 6.0, true}};
    for (Case const &k : cases) {
        intcurve ic(new intcur_test::test_helix_cur(k.R, k.c, 0.0, k.t1, 1e-6));
        interval r(7.0, 8.0);
        // Starts at a value other than 1, so a result that was never assigned fails the test.
        int result = -1;
        std::string text = traced(ic, r, result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(r.start_pt(), 7.0);
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(text.rfind("Curve is ok\n\n", 0), 0u) << text;
        size_t const at = text.find("Number of leaves checked: ");
        ASSERT_NE(at, std::string::npos) << text;
        // 26 is the length of the label searched for, so atoi starts at the count itself.
        int const leaves = atoi(text.c_str() + at + 26);
        EXPECT_EQ(leaves > 0, k.subdivides) << text;
        EXPECT_EQ(text.find("Dodgy region is in "), std::string::npos);
    }
}

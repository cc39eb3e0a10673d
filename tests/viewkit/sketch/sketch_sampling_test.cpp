/*
 * Checks how many points a curve is sampled into for drawing, and where they lie. get_facet_tol()
 * turns the active view, or the lack of one, into a chord tolerance, and sample_curve() fills a
 * caller's buffer of sketch_max_points from it. The tests reach other tolerances by pushing the
 * pixel_tol option or by activating a view of a chosen width.
 */
#include "viewkit/sketch/sketch_sampling.h"

#include <gtest/gtest.h>

#include <math.h>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/option/option.h"
#include "tests/intersct/zk_husk/edge_makers.h"
#include "tests/support/modeller_fixture.h"
#include "tests/viewkit/recording_driver.h"
#include "viewkit/view/viewport_manager.h"

namespace {

// Runs with no active view, giving back whichever was active.
class SketchSampling : public ModellerTest {
protected:
    view3d *saved_active = nullptr;
    void SetUp() override {
        ModellerTest::SetUp();
        saved_active = get_All_Views().get_active_viewport();
        get_All_Views().set_active_viewport(nullptr);
    }
    void TearDown() override {
        get_All_Views().set_active_viewport(saved_active);
        ModellerTest::TearDown();
    }
};

TEST_F(SketchSampling, ToleranceWithoutAViewAndWithAViewportOfNoWidth) {
    // The tolerance with no view is 1/3, the value the circle counts in the next test are worked
    // out from.
    EXPECT_DOUBLE_EQ(get_facet_tol(), 100.0 / 300.0);
    view3d *view = viewkit_test::view_with_driver(600, 300);
    view->set_width(60);
    get_All_Views().set_active_viewport(view);
    EXPECT_DOUBLE_EQ(get_facet_tol(), view->get_width() / 600.0);
    // A viewport without width cannot be the divisor, so 300 takes its place and the tolerance
    // stays finite.
    view->set_viewport(0, 0, 0, 300);
    EXPECT_DOUBLE_EQ(get_facet_tol(), view->get_width() / 300.0);
    // Deactivated before it is deleted, so the manager is not left pointing at a dead view.
    get_All_Views().set_active_viewport(nullptr);
    delete view;
}

// One row of the table. The points include both ends, so they are one more than the segments.
struct circle_case {
    double radius, span;
    int pixel_tol;
    int points;
};

TEST_F(SketchSampling, CirclesAndStraightsTable) {
    // Half the circle needs 12.1 / 2, about 6.07, so 7 segments and 8 points. Radius 0.2 is
    // smaller than the tolerance and still gets 12 segments, a lower limit. A pixel_tol of 0 asks
    // for no deviation at all and runs into the upper limit of 255 segments.
    double const two_pi = 2 * M_PI;
    // Radius 10 at tolerance 1/3: π / acos(29/30) = 12.1…, so 13 segments round the circle.
    circle_case const cases[] = {{10, two_pi, 1, 14}, {10, M_PI, 1, 8}, {0.2, two_pi, 1, 13}, {10, two_pi, 0, 256}};
    position pts[sketch_max_points];
    for (circle_case const &c : cases) {
        SCOPED_TRACE(c.radius);
        SCOPED_TRACE(c.span);
        option_header *tol = find_option("pixel_tol");
        tol->push(c.pixel_tol);
        ellipse circle(position(1, 2, 3), unit_vector(0, 0, 1), vector(c.radius, 0, 0), 1.0);
        int const n = sample_curve(circle, 0.0, c.span, pts);
        // Popped before the first ASSERT, which would leave the test on failure with the option
        // still pushed.
        tol->pop();
        ASSERT_EQ(n, c.points);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR((pts[i] - position(1, 2, 3)).len(), c.radius, 1e-9);
            EXPECT_NEAR(pts[i].z(), 3.0, 1e-12);
        }
        EXPECT_NEAR((pts[n - 1] - circle.eval_position(c.span)).len(), 0.0, 1e-12);
        // Even spacing: every chord the same length.
        double const chord = (pts[1] - pts[0]).len();
        for (int i = 1; i < n; ++i)
            EXPECT_NEAR((pts[i] - pts[i - 1]).len(), chord, 1e-9);
    }
    straight line(position(0, 0, 0), unit_vector(1, 1, 0));
    // Two ends describe a straight exactly, whatever the tolerance. The direction is made unit
    // length, so parameter 2 lies at 2 / √2, about 1.414, in x and y.
    ASSERT_EQ(sample_curve(line, -1.0, 2.0, pts), 2);
    EXPECT_NEAR((pts[1] - position(2 / sqrt(2.0), 2 / sqrt(2.0), 0)).len(), 0.0, 1e-12);
    // An open curve given an empty range draws nothing.
    EXPECT_EQ(sample_curve(line, 2.0, 1.0, pts), 0);
}

TEST_F(SketchSampling, ClosedCurveWrapsAReversedRange) {
    ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(10, 0, 0), 1.0);
    position pts[sketch_max_points];
    // From 3π/2 round to π/2: half a circle through t = 0.
    int const n = sample_curve(circle, 1.5 * M_PI, 0.5 * M_PI, pts);
    // The end lies before the start, so one period is added: 3π/2 to 5π/2 spans π, which gives the
    // 8 points of the half circle in the table.
    ASSERT_EQ(n, 8);
    EXPECT_NEAR(pts[0].y(), -10, 1e-9);
    EXPECT_NEAR(pts[n - 1].y(), 10, 1e-9);
    for (int i = 0; i < n; ++i)
        EXPECT_GE(pts[i].x(), -1e-9);
}

// A fine tolerance makes the faceter want more than a polyline holds: 255 even steps instead.
TEST_F(SketchSampling, AnIntcurveBeyondTheBufferFallsBackToEvenSteps) {
    intcurve cubic(edge_makers::cubic_bs3(), 0.0);
    position pts[sketch_max_points];
    int const coarse = sample_curve(cubic, 0.0, 1.0, pts);
    // Along this curve x is 3t, so t is x / 3 and each point can be checked against y = 3t(1 -
    // t)(1 - 2t).
    EXPECT_GT(coarse, 2);
    EXPECT_LT(coarse, sketch_max_points);
    for (int i = 0; i < coarse; ++i)
        EXPECT_LT(fabs(pts[i].y() - 3 * (pts[i].x() / 3) * (1 - pts[i].x() / 3) * (1 - 2 * pts[i].x() / 3)), 1e-6);
    view3d *view = viewkit_test::view_with_driver(1000, 300);
    // A width of 1e-4 over 1000 pixels brings the tolerance down to about 1e-7, far below the 1/3
    // used for the coarse run.
    view->set_width(1e-4);
    get_All_Views().set_active_viewport(view);
    int const fine = sample_curve(cubic, 0.0, 1.0, pts);
    get_All_Views().set_active_viewport(nullptr);
    delete view;
    ASSERT_EQ(fine, sketch_max_points);
    for (int i = 0; i < fine; ++i)
        EXPECT_LT((pts[i] - edge_makers::cubic_at(i / 255.0)).len(), 1e-9) << i;
}

}  // namespace

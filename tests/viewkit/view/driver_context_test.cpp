/*
 * Follows geometry from model space to the drawing calls of a driver. Direct tests of ClipPoint,
 * ClipLine and ClipLine2D come first; then polylines and polygons go in through
 * view3d::draw_polyline_3d() and are read back from a recording_driver as drawable coordinates.
 * Later tests call the driver itself for point markers, text, picking and attributes. The polygon
 * scratch arrays outlive a single draw, so the test of their growth first measures them and then
 * expects a change relative to that.
 */
#include "viewkit/view/driver_context.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "tests/support/test_helpers.h"
#include "tests/viewkit/recording_driver.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"

namespace {

using viewkit_test::polyline_2d;
using viewkit_test::recording_driver;
using viewkit_test::view_with_driver;

// A view of the default camera over a 500 × 500 viewport: the model point (x, y, 0) is drawn at
// (250 + 5x, 250 - 5y), and x = ±50 are the side planes.
class DriverBase : public ::testing::Test {
protected:
    // Neither pointer is owned by the fixture: TearDown disposes of the view through
    // delete_all_views().
    view3d *view = nullptr;
    recording_driver *driver = nullptr;
    void SetUp() override {
        view = view_with_driver(500, 500);
        // The cast relies on view_with_driver() having given the view a recording_driver.
        driver = static_cast<recording_driver *>(view->get_driver_context());
    }
    void TearDown() override { delete_all_views(); }
    // Fifty model units reach from the centre to a side over 250 pixels, hence 5 pixels a unit. y
    // is subtracted because drawable y grows downwards.
    static float dx(double x) { return (float)(250 + 5 * x); }
    static float dy(double y) { return (float)(250 - 5 * y); }
};

// xy holds pairs, so point i sits at 2i and 2i + 1. The ASSERT keeps the index in range but leaves
// only this helper; the calling test goes on.
void expect_point(polyline_2d const &p, int i, float x, float y, char const *what) {
    ASSERT_LT(i, p.points()) << what;
    EXPECT_NEAR(p.xy[2 * i], x, 1e-3) << what << " point " << i;
    EXPECT_NEAR(p.xy[2 * i + 1], y, 1e-3) << what << " point " << i;
}

// ---- clipping

TEST(Clipping, OutcodesOfTheSixSingleViolations) {
    // Each outside point breaks a single limit, so the codes are single bits: 1 and 2 for y above
    // w and below -w, 4 and 8 for the same in x, 16 for z above w and 32 for z below 0. The last
    // two points lie on limits and get 0, so the boundary counts as inside.
    struct {
        Coord4D p;
        int code;
    } const cases[] = {
        {{0, 2, 0.5f, 1}, 1},  {{0, -2, 0.5f, 1}, 2}, {{2, 0, 0.5f, 1}, 4},  {{-2, 0, 0.5f, 1}, 8},
        {{0, 0, 2, 1}, 16},    {{0, 0, -0.5f, 1}, 32}, {{1, -1, 1, 1}, 0},   {{0, 0, 0, 1}, 0},
    };
    for (auto const &c : cases)
        EXPECT_EQ(ClipPoint(c.p), c.code) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(Clipping, ClipLineCases) {
    // The expected ends and flags have a meaning only where visible is 1; the rejected cases leave
    // them empty.
    struct Case {
        char const *what;
        Coord4D a, b;
        int visible, a_moved, b_moved;
        Coord4D a_out, b_out;
    } const cases[] = {
        // Inside, one end on the boundary plane x = w: untouched.
        {"inside", {0.1f, 0.2f, 0.3f, 1}, {1, -0.5f, 0.9f, 1}, 1, 0, 0, {0.1f, 0.2f, 0.3f, 1}, {1, -0.5f, 0.9f, 1}},
        // The clipper works on the exchanged pair, yet b is the end it reports moved.
        {"leaves right", {0, 0, 0.5f, 1}, {2, 0, 0.5f, 1}, 1, 0, 1, {0, 0, 0.5f, 1}, {1, 0, 0.5f, 1}},
        {"enters from the left", {-3, 0, 0.5f, 1}, {0, 0, 0.5f, 1}, 1, 1, 0, {-1, 0, 0.5f, 1}, {0, 0, 0.5f, 1}},
        // Right plane first, then the near plane z = 0: the segment from (0, 0, 0.5) to (3, 0, -2)
        // meets z = 0 at a fifth of its length, x = 0.6.
        {"side then near", {0, 0, 0.5f, 1}, {3, 0, -2, 1}, 1, 0, 1, {0, 0, 0.5f, 1}, {0.6f, 0, 0, 1}},
        {"both beyond x = w", {2, 0, 0.5f, 1}, {3, 0.5f, 0.2f, 1}, 0, 0, 0, {}, {}},
        {"both behind the near plane", {0, 0, -1, 1}, {0.5f, 0, -0.1f, 1}, 0, 0, 0, {}, {}},
    };
    for (Case const &c : cases) {
        // ClipLine moves the ends in place, so it works on copies of the constant table.
        Coord4D a = c.a, b = c.b;
        // Neither 0 nor 1, so a flag the clipper forgets to write fails the comparison.
        int am = -1, bm = -1;
        ASSERT_EQ(ClipLine(a, b, am, bm), c.visible) << c.what;
        if (!c.visible)
            continue;
        EXPECT_EQ(am, c.a_moved) << c.what;
        EXPECT_EQ(bm, c.b_moved) << c.what;
        EXPECT_NEAR(a.x, c.a_out.x, 1e-6) << c.what;
        EXPECT_NEAR(a.y, c.a_out.y, 1e-6) << c.what;
        EXPECT_NEAR(a.z, c.a_out.z, 1e-6) << c.what;
        EXPECT_NEAR(b.x, c.b_out.x, 1e-6) << c.what;
        EXPECT_NEAR(b.y, c.b_out.y, 1e-6) << c.what;
        EXPECT_NEAR(b.z, c.b_out.z, 1e-6) << c.what;
        // A clipped end must itself pass as inside. Otherwise a second clip of the same segment
        // would move it again.
        EXPECT_EQ(ClipPoint(a), 0) << c.what;
        EXPECT_EQ(ClipPoint(b), 0) << c.what;
    }
    // Exactly on the plane, not merely near it.
    Coord4D a{0, 0, 0.5f, 1}, b{2, 0, 0.5f, 1};
    int am = 0, bm = 0;
    ASSERT_EQ(ClipLine(a, b, am, bm), 1);
    // Exact equality matters because ClipPoint allows no tolerance: an end one rounding step
    // beyond x = w would still carry the code 4.
    EXPECT_EQ(b.x, 1.0f);
    EXPECT_EQ(b.w, 1.0f);
    Coord4D c{0, 0, 0.5f, 1}, d{3, 0, -2, 1};
    ASSERT_EQ(ClipLine(c, d, am, bm), 1);
    // The near plane is the last one this segment is cut on, so its z must be exactly 0 as well,
    // without a remainder of the interpolation.
    EXPECT_EQ(d.z, 0.0f);
}

TEST(Clipping, ClipLine2DTruncatesTowardZero) {
    // The same layout as above in whole pixels, where the rounding of the division decides the
    // expected values.
    struct Case {
        char const *what;
        int a[2], b[2];
        int visible, a_moved, b_moved;
        int a_out[2], b_out[2];
    } const cases[] = {
        {"inside", {1, 2}, {9, 10}, 1, 0, 0, {1, 2}, {9, 10}},
        // y = 0 + 5 · 3 / 8 = 1.875, truncated to 1.
        {"left, rising", {-3, 0}, {5, 5}, 1, 1, 0, {0, 1}, {5, 5}},
        // y = 10 + (-5) · 3 / 8 = 10 - 1.875: the quotient goes toward zero, giving 9 (not 8).
        {"left, falling", {-3, 10}, {5, 5}, 1, 1, 0, {0, 9}, {5, 5}},
        // b leaves through x = 10: y = 2 + 3 · (-3) / (-8) = 3.125, truncated to 3.
        {"right, exchanged", {5, 5}, {13, 2}, 1, 0, 1, {5, 5}, {10, 3}},
        {"above", {1, 11}, {9, 14}, 0, 0, 0, {}, {}},
    };
    for (Case const &c : cases) {
        int a[2] = {c.a[0], c.a[1]}, b[2] = {c.b[0], c.b[1]};
        int am = -1, bm = -1;
        // The window runs from 0 to 10 both ways and includes its limits: the inside case ends at
        // y = 10 and is left alone. In the last case both ends have y above 10, so the line is
        // rejected.
        ASSERT_EQ(ClipLine2D(0, 0, 10, 10, a, b, am, bm), c.visible) << c.what;
        if (!c.visible)
            continue;
        EXPECT_EQ(am, c.a_moved) << c.what;
        EXPECT_EQ(bm, c.b_moved) << c.what;
        EXPECT_EQ(a[0], c.a_out[0]) << c.what;
        EXPECT_EQ(a[1], c.a_out[1]) << c.what;
        EXPECT_EQ(b[0], c.b_out[0]) << c.what;
        EXPECT_EQ(b[1], c.b_out[1]) << c.what;
    }
}

// ---- open polylines

TEST_F(DriverBase, AnInsidePolylineIsDrawnInJoinedPiecesOfAHundredPoints) {
    // Neighbouring pieces share a point. 199 points fill two pieces, 100 + 100 - 1, and 250 need a
    // third, 100 + 100 + 52 - 2.
    for (int n : {199, 250}) {
        driver->polylines.clear();
        std::vector<float> xyz;
        for (int i = 0; i < n; ++i) {
            // The points run along an ellipse with half axes 40 and 30, well within the side
            // planes at 50, so the splits come from the piece size alone and not from clipping.
            double const t = i * 0.03;
            xyz.insert(xyz.end(), {(float)(40 * cos(t)), (float)(30 * sin(t)), 0.0f});
        }
        EXPECT_EQ(view->draw_polyline_3d(n, xyz.data(), 0), 0);
        std::vector<int> sizes;
        for (auto const &p : driver->polylines)
            sizes.push_back(p.points());
        EXPECT_EQ(sizes, n == 199 ? std::vector<int>({100, 100}) : std::vector<int>({100, 100, 52})) << n;
        // Every point where the view maps it, each piece starting where the last one ended.
        int k = 0;
        for (size_t piece = 0; piece < driver->polylines.size(); ++piece) {
            auto const &p = driver->polylines[piece];
            EXPECT_EQ(p.fill, 0);
            // Steps back over the joint, because the first point of a later piece is the last
            // point of the one before.
            if (piece > 0)
                --k;
            for (int i = 0; i < p.points(); ++i, ++k)
                expect_point(p, i, dx(xyz[3 * k]), dy(xyz[3 * k + 1]), "piece");
        }
        // With the shared joints taken off, every input point was drawn and none twice.
        EXPECT_EQ(k, n);
    }
}

TEST_F(DriverBase, APolylineThatLeavesAndReentersIsTwoPolylines) {
    // The points are (-20, 0), (0, 0), (80, 0), (0, 10) and (-20, 10). The third lies beyond x =
    // 50, so it ends the first polyline at the plane and the next segment begins a second one.
    float const xyz[] = {-20, 0, 0, 0, 0, 0, 80, 0, 0, 0, 10, 0, -20, 10, 0};
    EXPECT_EQ(view->draw_polyline_3d(5, xyz, 0), 0);
    ASSERT_EQ(driver->polylines.size(), 2u);
    auto const &out = driver->polylines[0], &back = driver->polylines[1];
    ASSERT_EQ(out.points(), 3);
    expect_point(out, 0, dx(-20), dy(0), "out");
    expect_point(out, 1, dx(0), dy(0), "out");
    expect_point(out, 2, dx(50), dy(0), "out, on the right plane");
    // Back in through x = 50 on the way from (80, 0) to (0, 10): y = 10 · 30 / 80.
    ASSERT_EQ(back.points(), 3);
    expect_point(back, 0, dx(50), dy(3.75), "back");
    expect_point(back, 1, dx(0), dy(10), "back");
    expect_point(back, 2, dx(-20), dy(10), "back");
}

TEST_F(DriverBase, APolylineWhollyOutsideDrawsNothing) {
    // Every x is above 50, so no segment comes into the window and the driver is not called.
    float const xyz[] = {60, 0, 0, 70, 10, 0, 60, 20, 0};
    EXPECT_EQ(view->draw_polyline_3d(3, xyz, 0), 0);
    EXPECT_TRUE(driver->polylines.empty());
}

TEST_F(DriverBase, InPickModeTheFirstVisibleSegmentIsAHitAndNothingIsDrawn) {
    // The aperture of 10 pixels around the drawable point (300, 250), the model point (10, 0).
    view->pick_mode(1, 295, 245, 10, 10);
    // The first segment, at y = 30, misses the aperture. The second ends at (10, 0), which is
    // drawn at (300, 250) in the middle of it, so the answer is 1.
    float const through[] = {-40, 30, 0, -30, 30, 0, 10, 0, 0, 40, -30, 0};
    EXPECT_EQ(view->draw_polyline_3d(4, through, 0), 1);
    // Only the segment that missed before, so the answer is now 0.
    float const away[] = {-40, 30, 0, -30, 30, 0};
    EXPECT_EQ(view->draw_polyline_3d(2, away, 0), 0);
    EXPECT_TRUE(driver->polylines.empty());
    view->pick_mode(0, 0, 0, 0, 0);
}

TEST_F(DriverBase, PerspectivePointsAreDividedByTheirWeight) {
    view->set_perspective(1);
    // On the target plane the window still spans the viewport.
    float const xyz[] = {-25, 10, 0, 25, 10, 0};
    // Points at z = 0 lie on the target plane, where perspective keeps the scale of 5 pixels a
    // unit. That holds only once x and y have been divided by w, so a missing division would show
    // here.
    view->draw_polyline_3d(2, xyz, 0);
    ASSERT_EQ(driver->polylines.size(), 1u);
    expect_point(driver->polylines[0], 0, dx(-25), dy(10), "perspective");
    expect_point(driver->polylines[0], 1, dx(25), dy(10), "perspective");
}

// ---- filled polygons

TEST_F(DriverBase, VerticesOnTheEyePlaneRaiseNoFaultUnderTheTraps) {
    // In perspective the weight w vanishes on the plane of the eye and is negative behind it:
    // polygons are divided by it before clipping. Eye distance 512 and far 1024 make it exactly 0.
    view->set_perspective(1);
    view->set_eye(position(0, 0, 512));
    view->set_yon(1024);
    // The second vertex has z = 512, the plane of the eye, where w is 0. The third, at z = 600, is
    // behind it with a negative w.
    float const through_eye[] = {-10, -10, 0, 10, 0, 512, 10, 10, 600, -10, 10, 0};
    int const got = obri_test::trapped([&] {
        // Drawn once filled and once open, since the two take different ways through the clipper.
        // trapped() answers the number of the error raised, or 0 for none.
        view->draw_polyline_3d(4, through_eye, 1);
        view->draw_polyline_3d(4, through_eye, 0);
    });
    EXPECT_EQ(got, 0);
    // How many pieces come out is left open. What matters is that no infinity or NaN from a
    // division by a vanishing w reaches the driver.
    for (auto const &p : driver->polylines)
        for (float v : p.xy)
            EXPECT_TRUE(std::isfinite(v));
}

TEST_F(DriverBase, ASquareHalfBeyondTheLeftPlaneIsCutOnIt) {
    // Runs from x = -80 to -20, so the plane x = -50 cuts the two horizontal sides. Two corners
    // are replaced by cut points and the count stays 4.
    float const square[] = {-80, -20, 0, -20, -20, 0, -20, 20, 0, -80, 20, 0};
    EXPECT_EQ(view->draw_polyline_3d(4, square, 1), 0);
    ASSERT_EQ(driver->polylines.size(), 1u);
    auto const &p = driver->polylines[0];
    EXPECT_EQ(p.fill, 1);
    ASSERT_EQ(p.points(), 4);
    // x = -1 in clip coordinates is the viewport's left edge, drawable 0.
    expect_point(p, 0, 0, dy(-20), "cut");
    expect_point(p, 1, dx(-20), dy(-20), "kept");
    expect_point(p, 2, dx(-20), dy(20), "kept");
    expect_point(p, 3, 0, dy(20), "cut");
    // Indices 0 and 6 are the x of the first and the last vertex, the two made by the cut. Unlike
    // expect_point, this allows no tolerance.
    EXPECT_EQ(p.xy[0], 0.0f) << "on the plane exactly";
    EXPECT_EQ(p.xy[6], 0.0f);
}

TEST_F(DriverBase, APolygonOutsideDrawsNothing) {
    float const square[] = {60, -20, 0, 80, -20, 0, 80, 20, 0, 60, 20, 0};
    EXPECT_EQ(view->draw_polyline_3d(4, square, 1), 0);
    EXPECT_TRUE(driver->polylines.empty());
}

TEST_F(DriverBase, ALongPolygonIsDrawnAsAFanSharingItsFirstVertex) {
    std::vector<float> xyz;
    // A circle of radius 40, inside all planes, so clipping leaves its 150 vertices as they are.
    for (int i = 0; i < 150; ++i) {
        double const t = 6.2831853071796 * i / 150;
        xyz.insert(xyz.end(), {(float)(40 * cos(t)), (float)(40 * sin(t)), 0.0f});
    }
    view->draw_polyline_3d(150, xyz.data(), 2);
    ASSERT_EQ(driver->polylines.size(), 2u);
    auto const &first = driver->polylines[0], &second = driver->polylines[1];
    EXPECT_EQ(first.fill, 2);
    ASSERT_EQ(first.points(), 100);
    for (int i = 0; i < 100; ++i)
        expect_point(first, i, dx(xyz[3 * i]), dy(xyz[3 * i + 1]), "first piece");
    // The second piece holds the first vertex, the last vertex of the piece before and the 50
    // still to come: 1 + 1 + 50 = 52. Repeating those two makes the pieces meet along a diagonal
    // without a gap.
    ASSERT_EQ(second.points(), 52);
    expect_point(second, 0, dx(xyz[0]), dy(xyz[1]), "the shared first vertex");
    // Point 1 is input vertex 99, where the first piece stopped, and point 51 is vertex 149, the
    // last.
    for (int i = 1; i < 52; ++i)
        expect_point(second, i, dx(xyz[3 * (98 + i)]), dy(xyz[3 * (98 + i) + 1]), "second piece");
}

TEST_F(DriverBase, TheScratchArraysGrowByNinetyAndAreFreedByAnError) {
    // Whatever an earlier polygon left, the arrays hold a square's vertices from here on.
    float const square[] = {-10, -10, 0, 10, -10, 0, 10, 10, 0, -10, 10, 0};
    view->draw_polyline_3d(4, square, 1);
    int a0 = 0, b0 = 0;
    // Both capacities are counted in floats, three to a vertex.
    get_polygon_scratch_capacities(a0, b0);
    ASSERT_GE(b0, 90);
    // Three floats more than the vertex array holds: it grows by 90, not by 3.
    int const n = b0 / 3 + 1;
    std::vector<float> xyz;
    for (int i = 0; i < n; ++i) {
        double const t = 6.2831853071796 * i / n;
        xyz.insert(xyz.end(), {(float)(40 * cos(t)), (float)(40 * sin(t)), 0.0f});
    }
    view->draw_polyline_3d(n, xyz.data(), 1);
    int a1 = 0, b1 = 0;
    get_polygon_scratch_capacities(a1, b1);
    // From a capacity of 90, n is 31 and needs 93 floats, so one step to 180 is enough.
    EXPECT_EQ(b1, b0 + 90);
    EXPECT_GE(a1, 3 * n);
    EXPECT_GE(a1, 90);

    int const raised = MATH_DOMAIN;
    // Makes the driver raise in the middle of a draw, while the scratch arrays are in use.
    driver->raise_on_polyline = raised;
    driver->polylines.clear();
    int const got = obri_test::trapped([&] { view->draw_polyline_3d(n, xyz.data(), 1); });
    EXPECT_EQ(got, raised) << "the error goes on to the caller";
    EXPECT_EQ(driver->polylines.size(), 1u) << "raised from the first piece";
    // Start at -1, so the zeros below must have been written by the query.
    int a2 = -1, b2 = -1;
    get_polygon_scratch_capacities(a2, b2);
    EXPECT_EQ(a2, 0);
    EXPECT_EQ(b2, 0);
    // And they come back at the next polygon.
    driver->raise_on_polyline = 0;
    view->draw_polyline_3d(4, xyz.data(), 1);
    get_polygon_scratch_capacities(a2, b2);
    // Four vertices need 12 floats, yet an empty array still grows by a whole step of 90.
    EXPECT_EQ(b2, 90);

    // A pending interrupt frees them too, and is raised.
    // (Inside error handling of its own: the outermost begins with none pending, and its end
    // would raise one still pending.)
    error_begin();
    set_obri_interrupted(1);
    // The draw sees the pending interrupt and raises it as SIGINT_FAULT, which trapped() hands
    // back as a number.
    int const interrupted = obri_test::trapped([&] { view->draw_polyline_3d(4, xyz.data(), 1); });
    set_obri_interrupted(0);
    error_end();
    EXPECT_EQ(interrupted, SIGINT_FAULT);
    get_polygon_scratch_capacities(a2, b2);
    EXPECT_EQ(a2, 0);
    EXPECT_EQ(b2, 0);
}

// ---- points, 2D polylines and text

TEST_F(DriverBase, PointMarkersByStyle) {
    struct Case {
        int style;
        std::vector<std::vector<float>> lines;
        int answer;
    } const cases[] = {
        {0, {{97, 47, 103, 53}, {97, 53, 103, 47}}, 0},
        {1, {{97, 50, 103, 50}, {100, 47, 100, 53}}, 0},
        {2, {{97, 47, 103, 47, 103, 53, 97, 53, 97, 47}}, 0},
        {3, {{100, 50, 100, 50}}, 0},
        {7, {}, 0},
    };
    // The markers reach 7 / 2 = 3 pixels to each side of (100, 50) in whole numbers, hence the 97,
    // 103, 47 and 53 in the table.
    driver->set_point_size(7);
    for (Case const &c : cases) {
        driver->polylines.clear();
        // The cast lets 7 through, a style that draws nothing and answers 0. Style 3 is a line of
        // no length at the point itself.
        driver->set_point_style((point_style)c.style);
        EXPECT_EQ(driver->draw_point_2d(100, 50), c.answer) << c.style;
        ASSERT_EQ(driver->polylines.size(), c.lines.size()) << c.style;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(driver->polylines[i].xy, c.lines[i]) << "style " << c.style << " line " << i;
    }
    // A hit on the first line of a cross is the answer, and the second is not drawn.
    driver->polyline_answer = 1;
    // Only these two styles consist of two separate lines, so only they can stop halfway.
    for (int style : {0, 1}) {
        driver->polylines.clear();
        driver->set_point_style((point_style)style);
        EXPECT_EQ(driver->draw_point_2d(100, 50), 1) << style;
        EXPECT_EQ(driver->polylines.size(), 1u) << style;
    }
}

TEST_F(DriverBase, TheBasePrintsPolylinesAndTextAndPicksThemInTheViewport) {
    // Turns off the recorder's own handling, so that the calls reach the base implementation and
    // its printing.
    driver->record_2d = 0;
    float const xy[] = {10.7f, 20.2f, -3.9f, 4};
    testing::internal::CaptureStdout();
    EXPECT_EQ(driver->draw_polyline_2d(2, xy, 0), 0);
    EXPECT_EQ(driver->draw_text_2d(12.9f, 7.2f, "label"), 0);
    // Coordinates are printed as whole numbers cut toward zero: 10.7 becomes 10 and -3.9 becomes
    // -3.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "driver_context::draw_polyline_2d 2 points: \t10 20\n\t-3 4\n"
              "driver_context::draw_text_2d: 12 7 label\n");

    view->pick_mode(1, 0, 0, 10, 10);
    testing::internal::CaptureStdout();
    struct {
        float x, y;
        int hit;
    } const texts[] = {{500, 500, 1}, {0, 250, 1}, {250, 0, 1}, {500.5f, 250, 0}, {-0.5f, 250, 0}, {250, 501, 0}};
    // The limits 0 and 500 are hits. The test uses the position before truncation: 500.5 would
    // become 500 and -0.5 would become 0, and both are misses.
    for (auto const &t : texts)
        EXPECT_EQ(driver->draw_text_2d(t.x, t.y, "t"), t.hit) << t.x << " " << t.y;
    // The first line passes through x = 0 into the viewport. The second has three points with
    // negative x, so it stays to the left throughout.
    float const crossing[] = {-20, 250, 20, 250};
    float const outside[] = {-20, 250, -5, 100, -1, 600};
    EXPECT_EQ(driver->draw_polyline_2d(2, crossing, 0), 1);
    EXPECT_EQ(driver->draw_polyline_2d(3, outside, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing printed in pick mode";
    view->pick_mode(0, 0, 0, 0, 0);
}

// ---- attributes

// Logs the setters that set_view_context calls.
class setter_log_driver : public recording_driver {
public:
    std::string log;
    // The constructor arguments only give the recorder its viewport; the attribute tests draw
    // nothing.
    setter_log_driver() : recording_driver(0, 0, 100, 100) {}
    void set_foreground_color(unsigned int i) override {
        log += "fg" + std::to_string(i) + " ";
        recording_driver::set_foreground_color(i);
    }
    // Most of these overrides log without forwarding, so the base keeps its default for the
    // attribute. The font is the exception and does go on to the base.
    void set_background_color(unsigned int i) override { log += "bg" + std::to_string(i) + " "; }
    void set_line_style(line_style s) override { log += "ls" + std::to_string((int)s) + " "; }
    void set_line_width(int w) override { log += "lw" + std::to_string(w) + " "; }
    void set_point_style(point_style s) override { log += "ps" + std::to_string((int)s) + " "; }
    void set_point_size(int s) override { log += "pz" + std::to_string(s) + " "; }
    int set_text_font(char const *f) override {
        log += std::string("font:") + f + " ";
        return driver_context::set_text_font(f);
    }
    void set_text_size(int s) override { log += "tz" + std::to_string(s) + " "; }
    void set_drawing_mode(drawing_mode m) override { log += "dm" + std::to_string((int)m) + " "; }
    void set_rubberband_mode(int m) override { log += "rb" + std::to_string(m) + " "; }
};

TEST(DriverAttributes, SetViewContextCallsOnlyTheSettersThatDifferInOrder) {
    setter_log_driver d;
    view_context same;
    d.set_view_context(same);
    EXPECT_EQ(d.log, "") << "defaults on both sides";

    // Every attribute differs from its default, so the log shows each setter once and fixes the
    // order in which they run.
    view_context all;
    all.set_foreground_color(rgb_color(0.9, 0.1, 0.0));
    all.set_background_color(3u);
    all.set_line_style((line_style)2);
    all.set_line_width(4);
    all.set_point_style((point_style)1);
    all.set_point_size(6);
    all.set_text_font("Times");
    all.set_text_size(20);
    all.set_drawing_mode(DRAW_XOR);
    all.set_rubberband_mode(1);
    d.set_view_context(all);
    // The colour goes as its nearest index: (0.9, 0.1, 0) is red, 1.
    EXPECT_EQ(d.log, "fg1 bg3 ls2 lw4 ps1 pz6 font:Times tz20 dm1 rb1 ");

    d.log.clear();
    view_context some;
    some.set_line_width(3);
    some.set_text_font("Times");
    d.set_view_context(some);
    // The setters that only logged left the driver at its defaults, so the defaults in some are no
    // difference and width 3 is the single change. "Times" was really stored, and it is compared
    // by its text.
    EXPECT_EQ(d.log, "lw3 ") << "the same font text is not set again";
}

TEST(DriverAttributes, SetFlagsKeepsBitZero) {
    recording_driver d(0, 0, 10, 10);
    d.set_flags(6);
    EXPECT_EQ(d.get_flags(), 6ul);
    // A new value replaces the other bits, so the earlier 6 is gone, while the 1 is masked out.
    d.set_flags(1);
    EXPECT_EQ(d.get_flags(), 0ul) << "bit 0 is not set from outside";
    // This is what sets bit 0. From then on it survives set_flags: 0 leaves 1, and 8 gives 8 + 1 =
    // 9.
    d.own_window();
    d.set_flags(0);
    EXPECT_EQ(d.get_flags(), 1ul);
    d.set_flags(8);
    EXPECT_EQ(d.get_flags(), 9ul);
}

TEST(DriverAttributes, TheColourOperationsAreDefinedThroughEachOther) {
    // The recording driver overrides the index forms; the rgb forms come from the base.
    recording_driver d(0, 0, 10, 10);
    d.set_foreground_rgb(rgb_color(0, 0, 1));
    // Setting the rgb form ends in the index override with the matching palette entry, 3 for this
    // blue. Reading the rgb form back builds the colour from that index.
    EXPECT_EQ(d.foreground, 3);
    EXPECT_TRUE(d.get_foreground_rgb() == rgb_color(0, 0, 1));
    d.set_background_rgb(rgb_color(1, 1, 0));
    EXPECT_EQ(d.background, 5);
    EXPECT_TRUE(d.get_background_rgb() == rgb_color(5));
}

}  // namespace

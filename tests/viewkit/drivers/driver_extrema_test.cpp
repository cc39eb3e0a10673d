/*
 * Checks a view that measures whatever is drawn into it and can then fit its camera to the
 * measured points. A typical test puts a view_3d_extrema on a base view, draws into it, calls
 * recompute_parameters or recenter_view and compares the resulting camera. The base view keeps its
 * camera until update_base_view carries the result over. A counting callback lets a test show that
 * no camera event was sent.
 */
#include "viewkit/drivers/driver_extrema.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/viewkit/recording_driver.h"
#include "viewkit/view/view_callback.h"
#include "viewkit/view/viewport_manager.h"

namespace {

using viewkit_test::counting_callback;
using viewkit_test::view_with_driver;

class Extents : public ::testing::Test {
protected:
    int events[3] = {0, 0, 0};
    view3d *base = nullptr;
    void SetUp() override {
        // Registered before the base view is made and cleared only after the views are deleted, so
        // events from both ends of a view's life reach a live counter.
        get_view_callback_list().add(new counting_callback(events));
        base = view_with_driver(500, 500);
    }
    void TearDown() override {
        delete_all_views();
        get_view_callback_list().clear();
    }
    static void corners(view_3d_extrema &v, position const &lo, position const &hi) {
        // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. So i = 5 gives
        // high x, low y, high z. With lo equal to hi the same point is drawn eight times.
        for (int i = 0; i < 8; ++i)
            v.draw_point_3d(position(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z()));
    }
};

void expect_at(position const &p, position const &q, char const *what) {
    EXPECT_NEAR(p.x(), q.x(), 1e-6) << what;
    EXPECT_NEAR(p.y(), q.y(), 1e-6) << what;
    EXPECT_NEAR(p.z(), q.z(), 1e-6) << what;
}

TEST_F(Extents, AParallelViewIsFittedToTheBoxOfThePoints) {
    // The default camera: eye (0, 0, 500), window 100 × 100, near 0.025, far 10000. The window
    // keeps its square aspect and takes the larger side; the eye keeps the ratio of distance to
    // width; near and far only ever widen.
    struct Case {
        // The eye stands five widths from the target, as 500 is to 100. A box 60 wide and 20 high
        // gives a window of 60, the eye at 300 and a scale of 100 / 60. For the deep box, five
        // widths is only 100 from the centre at -10000, which is inside the box, so the eye goes
        // 0.1 in front of it and the far plane to 0.1 + 20000.
        position lo, hi;
        double size, scale;
        position eye, target;
        double yon;
    } const cases[] = {
        {{-30, -10, -1}, {30, 10, 1}, 60, 100.0 / 60, {0, 0, 300}, {0, 0, 0}, 10000},
        {{-10, -5, -1}, {10, 5, 1}, 20, 5, {0, 0, 100}, {0, 0, 0}, 10000},
        // Far outside the view volume: measured all the same.
        {{-200, -100, -1}, {200, 100, 1}, 400, 0.25, {0, 0, 2000}, {0, 0, 0}, 10000},
        // Deep: the eye stays outside the box, and the far plane moves out behind it.
        {{-10, -10, -20000}, {10, 10, 0}, 20, 5, {0, 0, 0.1}, {0, 0, -10000}, 20000.1},
        // One point: no size, the view only moves onto it.
        {{5, 7, 3}, {5, 7, 3}, 100, 1, {5, 7, 503}, {5, 7, 3}, 10000},
    };
    for (Case const &c : cases) {
        // The previous round changed the base camera through update_base_view, so each case starts
        // again from the default one.
        base->set_camera(obri_camera());
        auto *v = new view_3d_extrema(base);
        corners(*v, c.lo, c.hi);
        EXPECT_EQ(v->is_valid(), 1);
        v->recompute_parameters();
        EXPECT_NEAR(v->get_width(), c.size, 1e-9);
        EXPECT_NEAR(v->get_height(), c.size, 1e-9);
        EXPECT_NEAR(v->get_image_scale(), c.scale, 1e-12);
        expect_at(v->get_eye(), c.eye, "eye");
        expect_at(v->get_target(), c.target, "target");
        EXPECT_DOUBLE_EQ(v->get_hither(), 0.025);
        EXPECT_NEAR(v->get_yon(), c.yon, 1e-6);
        // The base view changes only when told.
        EXPECT_EQ(base->get_width(), 100);
        v->update_base_view();
        EXPECT_NEAR(base->get_width(), c.size, 1e-9);
        expect_at(base->get_eye(), c.eye, "base eye");
        delete v;
    }
}

TEST_F(Extents, WithoutPointsNothingChanges) {
    // Moved off its default so that a reset camera would be noticed.
    base->set_eye(position(1, 2, 300));
    auto *v = new view_3d_extrema(base);
    // Read after the extents view exists, so that events from creating it do not count.
    int const before = events[2];
    v->recompute_parameters();
    v->recenter_view();
    v->update_base_view();
    EXPECT_EQ(events[2], before) << "no camera event, in either view";
    expect_at(v->get_eye(), position(1, 2, 300), "eye");
    expect_at(base->get_eye(), position(1, 2, 300), "base eye");
    EXPECT_EQ(v->get_width(), 100);
    delete v;
}

TEST_F(Extents, TheExtentsViewKeepsTheBaseCamera) {
    // Zooming by 4 narrows the window from 100 to 25.
    base->zoom(4);
    base->set_eye(position(0, 0, 800));
    auto *v = new view_3d_extrema(base);
    EXPECT_EQ(v->get_width(), 25) << "not reset to 100 by its new driver";
    expect_at(v->get_eye(), position(0, 0, 800), "eye");
    EXPECT_EQ(v->get_base_view(), base);
    int x, y, w, h;
    v->get_viewport(x, y, w, h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 500);
    delete v;
}

TEST_F(Extents, RecenteringMovesEyeAndTargetByOneVector) {
    base->set_eye(position(0, 0, 400));
    // A near distance other than the default shows that recentring leaves the clipping planes
    // alone.
    base->set_hither(2);
    auto *v = new view_3d_extrema(base);
    corners(*v, position(10, 20, -5), position(30, 40, 7));
    // The box has its centre at (20, 30, 1) and the target was the origin, so that vector is added
    // to both. The eye goes from (0, 0, 400) to (20, 30, 401), and the window is not resized.
    v->recenter_view();
    expect_at(v->get_target(), position(20, 30, 1), "target");
    expect_at(v->get_eye(), position(20, 30, 401), "eye");
    EXPECT_EQ(v->get_width(), 100);
    EXPECT_EQ(v->get_height(), 100);
    EXPECT_EQ(v->get_hither(), 2);
    EXPECT_EQ(v->get_yon(), 10000);
    v->update_base_view();
    expect_at(base->get_target(), position(20, 30, 1), "base target");
    delete v;
}

TEST_F(Extents, AllSortsOfDrawingAreMeasuredWhetherPickingOrNot) {
    auto *v = new view_3d_extrema(base);
    // With picking on, the draw calls still answer 0, meaning no hit, and their points are
    // measured all the same.
    v->pick_mode(1, 0, 0, 1, 1);
    float const xyz[] = {-40, 0, 0, 40, 0, 0};
    EXPECT_EQ(v->draw_polyline_3d(2, xyz, 0), 0);
    EXPECT_EQ(v->draw_text_3d(position(0, 20, 0), "top"), 0);
    EXPECT_EQ(v->draw_line(position(0, -20, 0), position(0, 0, 0)), 0);
    v->recompute_parameters();
    // The polyline spans 80 in x, while the text at y = 20 and the line's end at y = -20 span only
    // 40, so 80 wins. Without the text the centre would lie at y = -10 instead of 0.
    EXPECT_NEAR(v->get_width(), 80, 1e-9);
    EXPECT_NEAR(v->get_height(), 80, 1e-9);
    expect_at(v->get_target(), position(0, 0, 0), "target");
    delete v;
}

TEST_F(Extents, PerspectivePointsInsideTheFieldKeepTheFirstApex) {
    base->set_perspective(1);
    // Distance 500 and window 100: the field widens by one across for every ten back.
    struct Case {
        std::vector<position> points;
        position eye, target;
        double size;
    } const cases[] = {
        // The first point places the apex; the others lie inside its wedge.
        {{{2, 1, 50}, {0, 0, 0}, {4, -2, -10}}, {2, 1, 50}, {2, 1, 20}, 6},
        // A point beyond the apex moves it there.
        {{{2, 1, 50}, {0, 0, 0}, {2, 1, 60}}, {2, 1, 60.0001}, {2, 1, 30}, 2 * 30.0001 / 10},
    };
    for (Case const &c : cases) {
        auto *v = new view_3d_extrema(base);
        for (position const &p : c.points)
            v->draw_point_3d(p);
        v->recompute_parameters();
        expect_at(v->get_eye(), c.eye, "eye");
        expect_at(v->get_target(), c.target, "target");
        EXPECT_NEAR(v->get_width(), c.size, 1e-9);
        EXPECT_NEAR(v->get_height(), c.size, 1e-9);
        delete v;
    }
}

TEST_F(Extents, ACopyMeasuresOnItsOwnDriver) {
    auto *v = new view_3d_extrema(base);
    v->draw_point_3d(position(10, 0, 0));
    // The copy starts with the points measured so far, then goes its own way: 10 and -30 give it a
    // width of 40, while the original sees 10 and 20 and gets 10.
    auto *copy = new view_3d_extrema(*v);
    ASSERT_NE(copy->get_driver_context(), nullptr);
    EXPECT_NE(copy->get_driver_context(), v->get_driver_context());
    // The copy's driver has to point back to the copy; otherwise its drawing would be tied to the
    // wrong view.
    EXPECT_EQ(copy->get_driver_context()->get_view3d(), copy);
    copy->draw_point_3d(position(-30, 0, 0));
    copy->recompute_parameters();
    EXPECT_NEAR(copy->get_width(), 40, 1e-9);
    v->draw_point_3d(position(20, 0, 0));
    v->recompute_parameters();
    EXPECT_NEAR(v->get_width(), 10, 1e-9);
    delete copy;
    delete v;
}

}  // namespace

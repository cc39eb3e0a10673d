/*
 * Checks how the input grid snaps positions, which lines and points it draws, and how long its
 * display item lives. The tests on the Grid fixture share one view whose driver stores what it is
 * asked to draw, so counts and coordinates can be compared as numbers. Some call draw directly to
 * test the geometry; others call display, which goes through the global display list and ends at
 * the same driver. The stored lines and points pile up until a test clears them, so a second
 * drawing is counted correctly only after a clear.
 */
#include "viewkit/grid/input_grid.h"

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "tests/viewkit/display/display_fixture.h"
#include "tests/viewkit/recording_driver.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/view/view3d.h"

namespace {

// Records the 3D lines and points the grid draws, with the style in force.
class grid_driver : public viewkit_test::recording_driver {
public:
    struct line {
        position a, b;
        int style;
    };
    std::vector<line> lines;
    std::vector<position> points;
    std::vector<int> point_styles;
    grid_driver() : recording_driver(0, 0, 400, 400) {}
    int draw_line(position const &a, position const &b) override {
        lines.push_back({a, b, (int)get_line_style()});
        return 0;
    }
    int draw_point_3d(position const &p) override {
        points.push_back(p);
        point_styles.push_back((int)get_point_style());
        return 0;
    }
    // Adds up both kinds, so a test that expects nothing need not know which display method the
    // grid uses.
    size_t drawn() const { return lines.size() + points.size(); }
};

// One 400 × 400 view down the z axis over a 100 × 100 window centred on the origin.
class Grid : public ModellerTest {
protected:
    view3d *view = nullptr;
    grid_driver *driver = nullptr;
    transf const identity;
    void SetUp() override {
        ModellerTest::SetUp();
        view = new view3d;
        driver = new grid_driver;
        // The link is made in both directions: the driver learns its view here, and the view gets
        // its driver on the next line.
        driver->set_view3d(view);
        view->set_driver_context(driver);
    }
    void TearDown() override {
        delete view;
        ModellerTest::TearDown();
    }
    // Compares addresses and does not dereference the item, so it can also be asked about an item
    // that has since been deleted.
    static int in_global_list(DL_item *item) {
        DL_parent &list = get_global_display_list();
        for (DL_item *c = list.first(); c != nullptr; c = list.next_item(c))
            if (c == item)
                return 1;
        return 0;
    }
};

// With value 0.75 and interval 0.5 the quotient is 1.5, which rounds away from zero to 2 and gives
// 1; -2.5 by 1 gives -3 in the same way. Intervals of 0 and 1e-12 must return the value unchanged.
TEST(GridSnap, ValuesGoToTheNearestMultipleHalvesAwayFromZero) {
    struct {
        double c, s, expected;
    } const cases[] = {
        {0.75, 0.5, 1},   {-0.75, 0.5, -1}, {0.74, 0.5, 0.5}, {2.5, 1, 3},   {-2.5, 1, -3},
        {2.4999, 1, 2},   {-0.4, 1, 0},     {7.3, 0, 7.3},    {7.3, 1e-12, 7.3}, {-12, 10, -10},
    };
    for (auto const &c : cases)
        EXPECT_EQ(snap_value(c.c, c.s), c.expected) << c.c << " by " << c.s;
    // Snap intervals are 0.5 in x and y and 0 in z. The last three arguments are display
    // multiples, so the displayed spacing is 0.5 * 10 = 5.
    input_grid g(0.5, 0.5, 0, 10, 10, 0);
    position const p(0.74, -0.75, 3.3);
    position const off = g.snap(p);
    EXPECT_EQ(off.x(), 0.74);
    EXPECT_EQ(off.y(), -0.75);
    g.activate_snap(1);
    position const on = g.snap(p);
    EXPECT_EQ(on.x(), 0.5);
    EXPECT_EQ(on.y(), -1);
    EXPECT_EQ(on.z(), 3.3) << "z interval 0 keeps z";
    // The display spacing is 10 intervals, whatever the snap flag.
    g.activate_snap(0);
    // With a spacing of 5, 2.6 / 5 = 0.52 rounds to 1 and gives 5, while -7.4 / 5 = -1.48 rounds
    // to -1 and gives -5. The z spacing is 0, so z stays at 1.
    position const shown = g.snap_for_display(position(2.6, -7.4, 1));
    EXPECT_EQ(shown.x(), 5);
    EXPECT_EQ(shown.y(), -5);
    EXPECT_EQ(shown.z(), 1);
}

TEST_F(Grid, LinesAndPointsSpanTheViewOnDisplaySpacings) {
    // The window spans x and y from -50 to 50: spacings of 10 from -50, 11 along each axis.
    input_grid g;
    g.set_display_method(GRID_LINES);
    EXPECT_EQ(g.draw(view, identity, identity), 0);
    ASSERT_EQ(driver->lines.size(), 22u);
    // Entries 0 to 10 are the lines parallel to y, and 11 to 21 those parallel to x.
    for (int i = 0; i < 11; ++i) {
        auto const &along_y = driver->lines[i];
        EXPECT_EQ(along_y.style, 2);
        EXPECT_NEAR(along_y.a.x(), -50 + 10 * i, 1e-9);
        EXPECT_NEAR(along_y.a.y(), -50, 1e-9);
        EXPECT_NEAR(along_y.b.x(), -50 + 10 * i, 1e-9);
        // Lines start on the first grid position but end one spacing beyond the last: -50 + 11 *
        // 10 = 60, not 50.
        EXPECT_NEAR(along_y.b.y(), 60, 1e-9);
        auto const &along_x = driver->lines[11 + i];
        EXPECT_NEAR(along_x.a.y(), -50 + 10 * i, 1e-9);
        EXPECT_NEAR(along_x.a.x(), -50, 1e-9);
        EXPECT_NEAR(along_x.b.x(), 60, 1e-9);
    }
    input_grid points;
    EXPECT_EQ(points.get_display_method(), GRID_POINTS);
    points.draw(view, identity, identity);
    ASSERT_EQ(driver->points.size(), 121u);
    EXPECT_EQ(driver->point_styles[0], 3);
    // The index is 11 * i + j, so entry 1 is i = 0, j = 1 at (-50, -40), and entry 120 is i = j =
    // 10.
    EXPECT_NEAR(driver->points[1].x(), -50, 1e-9) << "i outer, j inner";
    EXPECT_NEAR(driver->points[1].y(), -40, 1e-9);
    EXPECT_NEAR(driver->points[120].x(), 50, 1e-9);
    // A grid placed higher up the z axis lies in its own plane.
    driver->points.clear();
    transf const up = translate_transf(vector(0, 0, 7));
    // The second transform is the inverse of the first, so the two must be changed together.
    points.draw(view, up, up.inverse());
    ASSERT_EQ(driver->points.size(), 121u);
    EXPECT_NEAR(driver->points[0].z(), 7, 1e-9);
}

TEST_F(Grid, NothingIsDrawnEdgeOnTooDenseOrWithoutSpacing) {
    // The first row has a spacing of 10 / 30, which makes 300 spacings across the 100 wide window,
    // above the default maximum of 200. The second would need 1e10 of them, more than a 32-bit int
    // can count. The remaining rows have no positive spacing to step by.
    struct {
        char const *what;
        double interval;
        int display;
    } const cases[] = {
        {"300 display spacings", 1.0 / 30, 10},
        {"an interval of 1e-9", 1e-9, 10},
        {"a display interval of 0", 1, 0},
        {"a negative display interval", 1, -3},
        {"zero intervals", 0, 10},
    };
    for (auto const &c : cases) {
        input_grid g(c.interval, c.interval, 0, c.display, c.display, 0);
        // Run under trapped, so a system error such as a division fault is reported against its
        // row instead of ending the test run.
        outcome const out = viewkit_test::trapped([&] { g.draw(view, identity, identity); });
        EXPECT_TRUE(out.ok()) << c.what;
        EXPECT_EQ(driver->drawn(), 0u) << c.what;
    }
    // Along the grid plane.
    view->set_eye(position(500, 0, 30));
    input_grid g;
    g.draw(view, identity, identity);
    // The driver was not cleared after the loop, so this zero covers the earlier cases as well.
    EXPECT_EQ(driver->drawn(), 0u) << "edge-on";
}

TEST_F(Grid, DisplayingPutsAGridItemInTheGlobalListAndHidingDeletesIt) {
    input_grid g;
    g.set_display_color(rgb_color(1, 0, 0));
    EXPECT_FALSE(g.is_displayed());
    g.display(1);
    ASSERT_TRUE(g.is_displayed());
    DL_item *item = g.get_display_item();
    EXPECT_EQ(item->type(), DL_GRID);
    EXPECT_TRUE(in_global_list(item));
    EXPECT_EQ(item->get_color(), rgb_color(1, 0, 0)) << "the colour set while hidden";
    // Displaying draws at once, without a separate draw call: 11 * 11 points, since points are the
    // default method.
    EXPECT_EQ(driver->points.size(), 121u) << "shown in the view";
    g.set_display_color(rgb_color(0, 1, 0));
    EXPECT_EQ(item->get_color(), rgb_color(0, 1, 0));
    // A copy starts hidden; it owns no item of its own.
    input_grid copy(g);
    EXPECT_FALSE(copy.is_displayed());
    copy = g;
    EXPECT_FALSE(copy.is_displayed());
    g.display(1);
    EXPECT_EQ(g.get_display_item(), item) << "shown again, not made again";
    g.display(0);
    EXPECT_FALSE(g.is_displayed());
    EXPECT_FALSE(in_global_list(item));
    // Hiding a grid that is already hidden must be harmless; the call just has to return.
    g.display(0);
}

TEST_F(Grid, ADestroyedGridTakesItsItemWithIt) {
    DL_item *item = nullptr;
    {
        input_grid g;
        g.display(1);
        item = g.get_display_item();
        ASSERT_TRUE(in_global_list(item));
    }
    // The pointer is stale by now and serves as an address to search for, nothing more.
    EXPECT_FALSE(in_global_list(item));
    // Drawing the global list afterwards meets no item of the gone grid.
    driver->points.clear();
    get_global_display_list().draw(view);
    EXPECT_EQ(driver->points.size(), 0u);
}

// Reads the one process-wide grid and the registered options without a fixture, so a test that
// changes either and does not restore it would make this one fail.
TEST(GlobalGrid, TheDefaults) {
    input_grid *g = get_global_grid();
    EXPECT_EQ(g->get_x_interval(), 1);
    EXPECT_EQ(g->get_y_interval(), 1);
    EXPECT_EQ(g->get_z_interval(), 0);
    EXPECT_EQ(g->get_x_display_interval(), 10);
    EXPECT_EQ(g->is_snap_active(), 0);
    EXPECT_EQ(g->get_display_color(), rgb_color(1, 1, 1));
    EXPECT_EQ(g, get_global_grid());
    option_header *min = find_option("grid_min_lines"), *max = find_option("grid_max_lines");
    ASSERT_NE(min, nullptr);
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(min->count(), 1);
    EXPECT_EQ(max->count(), 200);
}

}  // namespace

// Polylines, points and the foreground colour drawn straight into every view of the active
// manager: seen in the picture, gone at the next redraw, nothing stored.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernutil/vector/position.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/viewkit/drivers/picture_files.h"
#include "tools/obri/raster_driver.h"
#include "viewkit/display/display_list_context.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/display/rendering_context.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"

namespace {

using entity_test::operation;

// Two contexts of one manager, the first with two raster views and the second with one, all
// looking at a unit block.
class TransientDrawing : public ModellerTest {
protected:
    RENDERING_MANAGER *manager = nullptr;
    display_list_context *one = nullptr;
    display_list_context *two = nullptr;
    std::vector<view3d *> views;
    std::vector<raster_driver *> drivers;
    obri_test::block_body block;
    RENDERING_MANAGER *saved_active = nullptr;
    view3d *saved_viewport = nullptr;

    void SetUp() override {
        ModellerTest::SetUp();
        saved_active = active_rendering_manager();
        saved_viewport = get_All_Views().get_active_viewport();
        get_All_Views().set_active_viewport(nullptr);
        one = new display_list_context;
        two = new display_list_context;
        manager = new RENDERING_MANAGER(one);
        manager->add_rendering_context(two);
        for (int i = 0; i < 3; ++i) {
            raster_driver *d = nullptr;
            view3d *v = raster_view(60, 60, d);
            // Obliquely, as a modeller's default view.
            v->set_eye(position(3, -4, 5));
            (i < 2 ? one : two)->add_view(v);
            views.push_back(v);
            drivers.push_back(d);
        }
        operation([&] { block = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
        operation([&] {
            one->add(block.body, 1);
            two->add(block.body, 1);
        });
        for (view3d *v : views)
            zoom_all_in_view(v, 1.0, 1);
        manager->Activate();
    }
    void TearDown() override {
        delete manager;
        EXPECT_TRUE(api_del_entity(block.body).ok());
        if (saved_active)
            saved_active->Activate();
        get_All_Views().set_active_viewport(saved_viewport);
        ModellerTest::TearDown();
    }
    // The picture of a view as its PNM file holds it.
    std::string picture(int i) {
        viewkit_test::temp_picture file("view.ppm");
        EXPECT_EQ(write_raster_ppm(*drivers[i], file.c_str()), 1);
        return file.bytes();
    }
    std::vector<std::string> pictures() {
        std::vector<std::string> out;
        for (int i = 0; i < (int)views.size(); ++i)
            out.push_back(picture(i));
        return out;
    }
    // Pixels of exactly the colour, by the driver's buffer.
    int count(int i, int r, int g, int b) const {
        int n = 0;
        for (int y = 0; y < drivers[i]->height(); ++y)
            for (int x = 0; x < drivers[i]->width(); ++x) {
                uint8_t const *p = drivers[i]->pixel(x, y);
                n += p[0] == r && p[1] == g && p[2] == b;
            }
        return n;
    }
    void redraw() {
        for (view3d *v : views)
            v->refresh();
    }
};

// Two legs across the block's top.
position const diagonal[3] = {position(0.1, 0.1, 1), position(0.9, 0.9, 1), position(0.9, 0.5, 1)};

TEST_F(TransientDrawing, APolylineIsDrawnInEveryViewAndGoneAtTheNextRedraw) {
    std::vector<std::string> const before = pictures();
    ASSERT_EQ(count(0, 255, 0, 0), 0);
    rgb_color red(1, 0, 0);
    display_polyline(3, diagonal, red, 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Both legs, some pixels each.
        EXPECT_GT(count(i, 255, 0, 0), 10);
        EXPECT_NE(picture(i), before[(size_t)i]);
    }
    redraw();
    EXPECT_EQ(pictures(), before) << "nothing of the polyline was kept";
}

TEST_F(TransientDrawing, ErasingDrawsInTheBackgroundAndAColourOfNothingKeepsTheForeground) {
    rgb_color red(1, 0, 0);
    display_polyline(3, diagonal, red, 0);
    int const drawn = count(0, 255, 0, 0);
    ASSERT_GT(drawn, 0);
    erase_polyline(3, diagonal, 0);
    EXPECT_EQ(count(0, 255, 0, 0), 0) << "drawn over in the background colour";
    // Without a colour each view draws in its own foreground, set for all views first.
    rgb_color blue(0, 0, 1);
    set_foreground_color(blue);
    display_polyline(3, diagonal, NULL_REF, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(count(i, 0, 0, 255), drawn) << i;
    // The set colour stays the views' colour.
    for (raster_driver *d : drivers)
        EXPECT_TRUE(d->get_foreground_rgb() == blue);
}

TEST_F(TransientDrawing, APositionIsOnePointInEveryView) {
    std::vector<std::string> const before = pictures();
    // A colour the scene does not hold: each of its pixels is the point's.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(count(i, 255, 0, 255), 0) << i;
    rgb_color magenta(1, 0, 1);
    display_position(position(0.5, 0.5, 1), magenta, POINT_DEFAULT);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(count(i, 255, 0, 255), 1);
    }
    redraw();
    EXPECT_EQ(pictures(), before);
}

TEST_F(TransientDrawing, NothingIsDrawnWithoutAnActiveManagerOrWithFewerThanTwoPoints) {
    std::vector<std::string> const before = pictures();
    rgb_color red(1, 0, 0);
    display_polyline(1, diagonal, red, 0);
    erase_polyline(1, diagonal, 0);
    EXPECT_EQ(pictures(), before);
    {
        // Deleted while active, it leaves no manager active.
        RENDERING_MANAGER other;
        other.Activate();
    }
    ASSERT_EQ(active_rendering_manager(), nullptr);
    display_polyline(3, diagonal, red, 0);
    display_position(diagonal[0], red, POINT_DEFAULT);
    set_foreground_color(red);
    manager->Activate();
    EXPECT_EQ(pictures(), before);
    for (raster_driver *d : drivers)
        EXPECT_FALSE(d->get_foreground_rgb() == red);
}

}  // namespace

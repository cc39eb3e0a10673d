/*
 * Checks figures drawn over a view by comparing the pixels of a raster driver before, during and
 * after, and checks that plain doubles reach a figure's back end as positions. The fixture sets up
 * a context, a view and a red unit block; the pixel test uses them, while the conversion test
 * needs only a small figure that keeps what it is given.
 */
#include "viewkit/display/figures.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/kernutil/vector/position.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tools/obri/raster_driver.h"
#include "viewkit/color/attrib_rgb.h"
#include "viewkit/display/display_list_context.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"

namespace {

using entity_test::operation;

// Sets the active viewport to null for the length of a test and puts the saved one back at the
// end, so that the views of other tests are not affected.
class Figures : public ModellerTest {
protected:
    display_list_context *context = nullptr;
    raster_driver *driver = nullptr;
    view3d *view = nullptr;
    obri_test::block_body block;
    view3d *saved_active = nullptr;

    void SetUp() override {
        ModellerTest::SetUp();
        saved_active = get_All_Views().get_active_viewport();
        get_All_Views().set_active_viewport(nullptr);
        context = new display_list_context;
        // The call also sets `driver`, which is passed by reference; nothing else assigns it.
        view = raster_view(120, 120, driver);
        // Obliquely: no two edges of the block fall on one another.
        view->set_eye(position(3, -4, 5));
        context->add_view(view);
        operation([&] {
            block = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            new ATTRIB_RGB(block.body, rgb_color(1, 0, 0));
        });
    }
    void TearDown() override {
        // The context goes first, while the body it may still show exists.
        delete context;
        EXPECT_TRUE(api_del_entity(block.body).ok());
        get_All_Views().set_active_viewport(saved_active);
        ModellerTest::TearDown();
    }
    // Copies the picture row by row, three bytes a pixel, so 120 by 120 pixels give 43200 bytes.
    // It is a copy, so later drawing does not alter it.
    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> out;
        for (int y = 0; y < driver->height(); ++y)
            for (int x = 0; x < driver->width(); ++x)
                out.insert(out.end(), driver->pixel(x, y), driver->pixel(x, y) + 3);
        return out;
    }
};

TEST_F(Figures, DrawThenEraseGivesTheViewBackAndAnUndisplayedEntityTakesItsColour) {
    // A picture under the figure, so that exclusive-or has something to give back.
    operation([&] { context->add(block.body, 1); });
    context->update_view_extrema(view);
    view->refresh();
    std::vector<uint8_t> const before = pixels();
    ENTITY_LIST list;
    list.add(block.body);
    rendering_figure *fig = context->make_figure(list, view);
    fig->set_transform(translate_transf(vector(0.1, 0.2, 0)));
    fig->draw(view);
    std::vector<uint8_t> const drawn = pixels();
    EXPECT_NE(drawn, before);
    // Exclusive-or undoes itself: 255 ^ 255 gives 0, and 0 ^ 255 gives 255 again. This holds only
    // if nothing else draws in the view between the draw and the erase.
    fig->erase(view, 0);
    EXPECT_EQ(pixels(), before);
    delete fig;

    // Not shown by the context: sketched afresh in its own colour, red over black.
    operation([&] { context->remove(block.body); });
    view->clear();
    ASSERT_EQ(context->find_data(block.body), nullptr);
    auto *fresh = new display_list_figure(list, view, context);
    ASSERT_NE(fresh->get_list(), nullptr);
    fresh->draw(view);
    int red = 0, other = 0;
    for (int y = 0; y < driver->height(); ++y)
        for (int x = 0; x < driver->width(); ++x) {
            uint8_t const *p = driver->pixel(x, y);
            // Black pixels are ground and are skipped; any other must be pure red. Over black,
            // exclusive-or leaves the figure's own colour, as 0 ^ 255 is 255.
            if (p[0] | p[1] | p[2])
                (p[0] == 255 && p[1] == 0 && p[2] == 0 ? red : other)++;
        }
    EXPECT_GT(red, 0);
    EXPECT_EQ(other, 0);
    delete fresh;
}

// Stands in for a back end and keeps the last points and width it was given. It answers itself as
// the handle, so a test can tell that the base passes the handle through.
class polyline_catcher : public deformable_figure {
public:
    std::vector<position> got;
    float width = 0;
    polyline_catcher() : deformable_figure(nullptr) {}
    void draw(view3d *) override {}
    void erase(view3d *, int) override {}
    unsigned capabilities() override { return 0; }
    void *add_polyline(int n, position *const p, rgb_color const &, float w) override {
        // The points are copied because the array belongs to the caller and may be gone after the
        // call.
        got.assign(p, p + n);
        width = w;
        return this;
    }
    void *add_marker(position &p, marker_type, rgb_color const &, float) override {
        got.assign(1, p);
        return this;
    }
};

TEST_F(Figures, DoublesBecomePositionsForTheBackEnd) {
    polyline_catcher fig;
    double xyz[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(fig.add_polyline_doubles(3, xyz, rgb_color(), 2.5f), &fig);
    ASSERT_EQ(fig.got.size(), 3u);
    // Three doubles make one position, so point 1 comes from xyz[3] to xyz[5].
    EXPECT_LT((fig.got[1] - position(4, 5, 6)).len(), 1e-15);
    EXPECT_LT((fig.got[2] - position(7, 8, 9)).len(), 1e-15);
    EXPECT_FLOAT_EQ(fig.width, 2.5f);
    EXPECT_EQ(fig.add_marker_doubles(-1, 0, 1, MARKER_POINT, rgb_color(), 1.0f), &fig);
    EXPECT_LT((fig.got[0] - position(-1, 0, 1)).len(), 1e-15);
    // The base answers no handle for what it does not hold.
    EXPECT_EQ(fig.change_polyline_vertices(&fig, 0, nullptr, 1.0f), nullptr);
}

}  // namespace

/*
 * Checks the context that keeps entities as trees of display-list items and draws them into views.
 * Showing an entity builds its tree under the root list; later calls find, highlight, scale,
 * measure or draw what is there. Most tests read the polylines caught by a recording driver, while
 * one renders to a raster and looks at the pixels. Besides the trees, drawing takes in a
 * process-wide global list and deformable figures, which draw through a callback.
 */
#include "viewkit/display/display_list_context.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <math.h>

#include <vector>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "outside/tesskit/indexed_mesh.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/viewkit/recording_driver.h"
#include "tools/obri/raster_driver.h"
#include "viewkit/color/attrib_rgb.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"

namespace {

using entity_test::operation;
using viewkit_test::recording_driver;

class DisplayListContext : public ModellerTest {
protected:
    // Owned by the fixture. A test that deletes it must set it to null or to a replacement,
    // because tear-down deletes whatever is held here.
    display_list_context *context = nullptr;
    obri_test::block_body block, other;
    // The active viewport is shared by the process; it is cleared for the test and put back
    // afterwards.
    view3d *saved_active = nullptr;

    void SetUp() override {
        ModellerTest::SetUp();
        saved_active = get_All_Views().get_active_viewport();
        get_All_Views().set_active_viewport(nullptr);
        context = new display_list_context;
        operation([&] {
            block = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            other = obri_test::make_block_body(position(5, 0, 0), position(6, 1, 1));
        });
    }
    void TearDown() override {
        // The context goes before the bodies, because its items refer to their entities.
        delete context;
        EXPECT_TRUE(api_del_entity(block.body).ok());
        EXPECT_TRUE(api_del_entity(other.body).ok());
        get_All_Views().set_active_viewport(saved_active);
        ModellerTest::TearDown();
    }
    void show(ENTITY *e) {
        operation([&] { context->add(e, 1); });
    }
    // The cast is unchecked: it holds only for views made by view_with_driver, not for the raster
    // view.
    static recording_driver *recorder(view3d *v) { return static_cast<recording_driver *>(v->get_driver_context()); }
};

TEST_F(DisplayListContext, FindDataOfPartsAndTheTypeTag) {
    EXPECT_TRUE(context->is_a(get_Display_List_Context_Type()));
    EXPECT_STREQ(context->get_type().get_name(), "dl_context");
    EXPECT_EQ(context->dl_item_display_ok(), 1);
    show(block.body);
    auto *body_item = static_cast<DL_entity *>(context->find_data(block.body));
    ASSERT_NE(body_item, nullptr);
    EXPECT_EQ(body_item->get_entity(), block.body);
    auto *face_item = static_cast<DL_entity *>(context->find_data(block.faces[2]));
    ASSERT_NE(face_item, nullptr);
    EXPECT_EQ(face_item->get_entity(), block.faces[2]);
    // The item of a face is found both from the context and by searching down from the item of the
    // body, and it is the same item.
    EXPECT_EQ(body_item->find_entity(block.faces[2]), face_item);
    // A body that was never shown has no item, and neither have its parts.
    EXPECT_EQ(context->find_data(other.faces[2]), nullptr);
    EXPECT_EQ(context->find_data(other.body), nullptr);
    // The tree hangs under the root list.
    EXPECT_EQ(context->get_root()->first(), body_item);
}

TEST_F(DisplayListContext, HighlightingAFaceHighlightsItsEdgesOnly) {
    view3d *view = viewkit_test::view_with_driver(100, 100);
    context->add_view(view);
    show(block.body);
    operation([&] { context->highlight(block.faces[0], 1); });
    auto *face_item = static_cast<DL_entity *>(context->find_data(block.faces[0]));
    // The request on the face is passed on to its edges, so the face itself does not count as
    // highlighted, neither in its item nor in the context.
    EXPECT_FALSE(face_item->is_highlighted());
    EXPECT_FALSE(context->is_highlighted(block.faces[0]));
    // The face's four edges are lit, the others not.
    ENTITY_LIST edges;
    get_edges(block.faces[0], edges);
    ASSERT_EQ(edges.iteration_count(), 4);
    int lit = 0;
    for (EDGE *e : block.edges) {
        int const on = context->is_highlighted(e);
        // An edge must be lit exactly when it bounds the face; lookup gives a negative index for
        // the others.
        EXPECT_EQ(on, edges.lookup(e) >= 0 ? 1 : 0);
        lit += on;
    }
    EXPECT_EQ(lit, 4);
    operation([&] { context->highlight(block.faces[0], 0); });
    for (EDGE *e : block.edges)
        EXPECT_EQ(context->is_highlighted(e), 0);
}

// Global items first, then the trees, then the deformable figures; the view context as found.
void draw_a_line(ENTITY_LIST const *, deformable_figure *f) {
    // One segment in its own colour and width, so the figure adds a single polyline to the
    // picture.
    position pts[2] = {position(0.25, 0.75, 0), position(0.75, 0.25, 0)};
    f->add_polyline(2, pts, rgb_color(0, 0, 1), 3.0f);
}

TEST_F(DisplayListContext, DisplayAllDrawsGlobalThenTreesThenFigures) {
    view3d *view = viewkit_test::view_with_driver(100, 100);
    context->add_view(view);
    show(block.body);
    ENTITY_LIST none;
    deformable_figure *fig = context->make_deformable(none, view);
    fig->set_immediate_callback(draw_a_line);
    // Far from the unit block, so its first x on the screen differs from that of every block edge
    // and the order of drawing can be told.
    position const far_pts[2] = {position(-10, -10, 0), position(-11, -11, 0)};
    auto *global = new DL_polyline(2, far_pts, 0);
    // This list is shared by all contexts, so the item must be gone before the test ends. Deleting
    // it is enough: the second drawing below counts no global line.
    get_global_display_list().add(global);
    recording_driver *d = recorder(view);
    // Adding the view and showing the block may already have drawn something; only what
    // display_all draws is to be counted.
    d->polylines.clear();
    view->set_line_width(1);
    context->display_all(view);
    delete global;
    // 1 global line, 12 block edges, 1 figure line.
    ASSERT_EQ(d->polylines.size(), 14u);
    // The global line comes first, the block edges follow at 1 to 12, and the figure's line is the
    // last, at 13.
    float const gx = d->polylines.front().xy[0];
    for (size_t i = 1; i < 13; ++i)
        EXPECT_NE(d->polylines[i].xy[0], gx);
    EXPECT_EQ(d->polylines.front().points(), 2);
    // The figure drew last, at its own width; the view's width is given back.
    ASSERT_EQ(d->polylines.back().points(), 2);
    // The figure asked for width 3; drawing it must not leave that width behind in the view.
    EXPECT_EQ(view->get_view_context().get_line_width(), 1);
    // A figure takes itself out of its context when deleted, which leaves only the 12 block edges
    // to draw.
    delete fig;
    EXPECT_EQ(context->deformable_count(), 0);
    d->polylines.clear();
    context->display_all(view);
    EXPECT_EQ(d->polylines.size(), 12u);
}

TEST_F(DisplayListContext, ScalingTransformsTheTreesInPlace) {
    // Opens scale_data to the test, which the context does not offer to callers outside its class
    // tree.
    struct exposed : display_list_context {
        void scale(transf const &t) { scale_data(t); }
    };
    delete context;
    auto *mine = new exposed;
    // The fixture's context was deleted above; handing over the new one lets tear-down free it.
    context = mine;
    show(block.edges[4 * 0 + 3]);
    auto *before = static_cast<DL_entity *>(context->find_data(block.edges[3]));
    ASSERT_NE(before, nullptr);
    auto *line = static_cast<DL_polyline *>(before->first());
    ASSERT_EQ(line->type(), DL_POLYLINE);
    // Copied out as numbers, because the points themselves are about to change.
    float const x0 = line->points()[0], y0 = line->points()[1], z0 = line->points()[2];
    mine->scale(scale_transf(2.0));
    // The item is the same object as before, so pointers to it stay valid; a scale of 2 doubles
    // each stored coordinate.
    EXPECT_EQ(context->find_data(block.edges[3]), before);
    EXPECT_FLOAT_EQ(line->points()[0], 2 * x0);
    EXPECT_FLOAT_EQ(line->points()[1], 2 * y0);
    EXPECT_FLOAT_EQ(line->points()[2], 2 * z0);
}

TEST_F(DisplayListContext, OnlyTheRootListIsMeasured) {
    view3d *view = viewkit_test::view_with_driver(100, 100);
    context->add_view(view);
    show(block.body);
    context->update_view_extrema(view);
    // The first fit, with the block alone, is the measure for the second one.
    double const fitted = view->get_width();
    position const target = view->get_target();
    position const far_pts[2] = {position(100, 100, 0), position(200, 200, 0)};
    auto *global = new DL_polyline(2, far_pts, 0);
    get_global_display_list().add(global);
    context->update_view_extrema(view);
    // Taken away before the checks, so a failure cannot leave the line in the shared list.
    delete global;
    EXPECT_NEAR(view->get_width(), fitted, 1e-9);
    EXPECT_LT((view->get_target() - target).len(), 1e-9);
    // Including the line, which reaches out to 200, would need a far wider window than the unit
    // block does.
    EXPECT_LT(fitted, 5.0);
}

TEST_F(DisplayListContext, TheDestructorRemovesEveryEntity) {
    show(block.body);
    show(other.body);
    EXPECT_TRUE(is_displayed(block.body, context));
    // Keeps the old address, so the question can still be put for that context once the member is
    // null.
    rendering_context const *gone = context;
    delete context;
    context = nullptr;
    EXPECT_FALSE(is_displayed(block.body, gone));
    EXPECT_FALSE(is_displayed(other.body));
    EXPECT_FALSE(is_displayed(block.body));
}

// The lit pixels of a raster picture.
struct lit_pixels {
    int w = 0, h = 0;
    std::vector<int> on;
    // The limits start inside out, so the first lit pixel sets all four. With no lit pixel they
    // stay that way, which is why the count is checked before they are used.
    int min_x = 1 << 30, max_x = -1, min_y = 1 << 30, max_y = -1, count = 0;
    // The buffer is sized from w and h, which works because they are declared before it and so are
    // set first.
    explicit lit_pixels(raster_driver const &d) : w(d.width()), h(d.height()), on((size_t)w * h, 0) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t const *p = d.pixel(x, y);
                // A pixel is lit when one of its three channels is not zero, so the background has
                // to be black.
                if (p[0] | p[1] | p[2]) {
                    on[(size_t)y * w + x] = 1;
                    ++count;
                    min_x = x < min_x ? x : min_x;
                    max_x = x > max_x ? x : max_x;
                    min_y = y < min_y ? y : min_y;
                    max_y = y > max_y ? y : max_y;
                }
            }
    }
    // Row by row, without a range check: x must be below w and y below h.
    int at(int x, int y) const { return on[(size_t)y * w + x]; }
};

TEST_F(DisplayListContext, AUnitCubeFittedShowsItsSquareOutline) {
    raster_driver *driver = nullptr;
    view3d *view = raster_view(200, 200, driver);
    context->add_view(view);
    show(block.body);
    // Fits the block to the view and draws it; the pixels are read straight after.
    zoom_all_in_view(view, 1.0, 1);
    lit_pixels const px(*driver);
    ASSERT_GT(px.count, 0);
    // Seen along -z the cube is a square: as wide as high, within a pixel.
    int const side_x = px.max_x - px.min_x, side_y = px.max_y - px.min_y;
    // A pixel of difference is allowed for rounding the two sides to the grid.
    EXPECT_LE(abs(side_x - side_y), 1);
    EXPECT_GT(side_x, 100);
    // Every pixel of the four edges lit, and nothing else.
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x) {
            // The left and right columns of the outline; the test named top holds its upper and
            // lower rows.
            bool const edge = (x == px.min_x || x == px.max_x) && y >= px.min_y && y <= px.max_y;
            bool const top = (y == px.min_y || y == px.max_y) && x >= px.min_x && x <= px.max_x;
            ASSERT_EQ(px.at(x, y), edge || top ? 1 : 0) << x << ", " << y;
        }
    // A side from min to max covers side + 1 pixels, and the four corners lie on two sides each.
    // With sides of 10 that is 22 + 22 - 4 = 40 pixels.
    EXPECT_EQ(px.count, 2 * (side_x + 1) + 2 * (side_y + 1) - 4);
    // The writing of the same buffer through the PNM image protocol keeps it.
    std::string const path = ::testing::TempDir() + "vk_cube_" + std::to_string(getpid()) + ".ppm";
    // The process number in the file name keeps test runs side by side from writing to the same
    // file.
    ASSERT_EQ(write_raster_ppm(*driver, path.c_str()), 1);
    FILE *fp = fopen(path.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    // Room for the pixels at three bytes each, with 4096 bytes to spare for the header.
    std::vector<unsigned char> bytes(4096 + 200 * 200 * 3);
    size_t const n = fread(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
    remove(path.c_str());
    ASSERT_GE(n, (size_t)200 * 200 * 3);
    // The pixels are the last part of the file, so counting back from its end finds them without
    // reading the header.
    unsigned char const *pix = bytes.data() + n - 200 * 200 * 3;
    int file_lit = 0;
    for (int i = 0; i < 200 * 200; ++i)
        file_lit += (pix[3 * i] | pix[3 * i + 1] | pix[3 * i + 2]) != 0;
    EXPECT_EQ(file_lit, px.count);
}

// Deformable figures draw only through their callback: a triangle's three sides.
view3d *callback_view = nullptr;
// Written by the callback below; -1 means it has not run. The callback is given no view, so it
// reaches the view through the global above.
int width_seen = -1;
void draw_triangle(ENTITY_LIST const *, deformable_figure *f) {
    polygon_vertex const v[3] = {{position(0, 0, 0), unit_vector(0, 0, 1), par_pos(0, 0)},
                                 {position(1, 0, 0), unit_vector(0, 0, 1), par_pos(0, 0)},
                                 {position(0, 1, 0), unit_vector(0, 0, 1), par_pos(0, 0)}};
    int const sizes[1] = {3}, indices[3] = {0, 1, 2};
    // One polygon of three corners, listed by index into the three vertices.
    auto *mesh = new INDEXED_MESH(3, v, 1, sizes, indices);
    f->add_mesh(mesh, rgb_color(1, 0, 1), 0, 0, 0);
    // Gives up the reference held since the mesh was made; from here on this function must not use
    // it.
    mesh->remove_ref();
    // Read while the figure is being drawn, since the width may be given back once the drawing is
    // over.
    width_seen = callback_view->get_view_context().get_line_width();
}

TEST_F(DisplayListContext, DeformableFiguresDrawThroughTheirCallback) {
    view3d *view = viewkit_test::view_with_driver(100, 100);
    context->add_view(view);
    ENTITY_LIST none;
    auto *fig = static_cast<dl_deformable *>(context->make_deformable(none, view));
    EXPECT_EQ(fig->capabilities(), 2u);
    recording_driver *d = recorder(view);
    d->polylines.clear();
    fig->draw_figure(view);
    // Without a callback a figure has nothing to draw, even when it is asked directly.
    EXPECT_TRUE(d->polylines.empty());
    fig->set_immediate_callback(draw_triangle);
    // Must be set before the drawing below, because the callback reads it at once.
    callback_view = view;
    fig->draw_figure(view);
    // The mesh comes out as its outline, one polyline for each side of the triangle.
    EXPECT_EQ(d->polylines.size(), 3u);
    EXPECT_EQ(width_seen, 2);
    // The mesh colour is still the view's foreground after the drawing.
    EXPECT_EQ(view->get_foreground_rgb(), rgb_color(1, 0, 1));
    // A figure outlives its context: it only loses it.
    delete context;
    context = nullptr;
    EXPECT_EQ(fig->get_context(), nullptr);
    // Drawing with no context and no view must return without harm.
    fig->draw(nullptr);
    delete fig;
}

}  // namespace

/*
 * Checks figures that follow the cursor or an animation, by reading the pixels of two raster
 * views. Mouse positions reach the drag driver through rb_update_notify, either called directly or
 * after processMouseEvent has dispatched its queue, and the driver moves a figure made by the
 * view's context. The block itself is not added to the context, so lit pixels stand for the
 * figure. Drivers registered with rb_add_driver are cleared in the teardown before the context
 * goes.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tools/obri/raster_driver.h"
#include "viewkit/display/display_list_context.h"
#include "viewkit/display/figures.h"
#include "viewkit/input/input_events.h"
#include "viewkit/rubberband/rubberband_drivers.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"

namespace {

// A block shown by a display-list context in two raster views looking down the z axis.
class Drags : public ModellerTest {
protected:
    display_list_context *context = nullptr;
    raster_driver *d1 = nullptr, *d2 = nullptr;
    view3d *v1 = nullptr, *v2 = nullptr;
    obri_test::block_body block;
    ENTITY_LIST entities;
    view3d *saved_active = nullptr;
    void SetUp() override {
        ModellerTest::SetUp();
        saved_active = get_All_Views().get_active_viewport();
        context = new display_list_context;
        v1 = raster_view(200, 200, d1);
        v2 = raster_view(200, 200, d2);
        context->add_view(v1);
        context->add_view(v2);
        entity_test::operation([&] { block = obri_test::make_block_body(position(-10, -10, 0), position(10, 10, 5)); });
        entities.add(block.body);
    }
    // The order matters: drivers go while the context that made their figures still exists, and
    // the list is emptied before the block it names is deleted.
    void TearDown() override {
        rb_clear_drivers(1);
        entities.clear();
        delete context;
        EXPECT_TRUE(api_del_entity(block.body).ok());
        get_All_Views().set_active_viewport(saved_active);
        ModellerTest::TearDown();
    }
    // Counts the pixels that are not black. The comparisons joined by || add 0 or 1, so a pixel
    // with several lit channels counts once.
    static int lit(raster_driver const *d) {
        int n = 0;
        for (int y = 0; y < d->height(); ++y)
            for (int x = 0; x < d->width(); ++x)
                n += d->pixel(x, y)[0] != 0 || d->pixel(x, y)[1] != 0 || d->pixel(x, y)[2] != 0;
        return n;
    }
    position model(view3d *v, int x, int y) {
        position p(0, 0, 0);
        v->drawable_to_world(x, y, p);
        return p;
    }
};

TEST_F(Drags, ADragMovesItsFigureByTheCursorsTravel) {
    position const start = model(v1, 100, 100);
    auto *drag = new rubberband_drag(entities, start);
    rb_add_driver(drag);
    rb_update_notify(pick_event(100, 100, 0, v1));
    ASSERT_NE(drag->figure(), nullptr);
    EXPECT_NE(dynamic_cast<display_list_figure *>(drag->figure()), nullptr) << "made by the view's context";
    EXPECT_TRUE(drag->is_drawn());
    EXPECT_GT(lit(d1), 0);
    rb_update_notify(pick_event(130, 80, 0, v1));
    position const now = model(v1, 130, 80);
    // The travel is measured from the start position given to the constructor, not summed over
    // updates: 30 pixels right and 20 up from pixel (100, 100).
    vector const moved = drag->figure()->get_transform().translation();
    EXPECT_NEAR(moved.x(), now.x() - start.x(), 1e-9);
    EXPECT_NEAR(moved.y(), now.y() - start.y(), 1e-9);
    EXPECT_NEAR(drag->get_end_position().x(), now.x(), 1e-9);
    // Stopping erases the figure and keeps the view.
    rb_stop_notify();
    EXPECT_FALSE(drag->is_drawn());
    EXPECT_EQ(lit(d1), 0);
    EXPECT_EQ(drag->get_view(), v1);
    rb_clear_drivers(0);
}

// During a press's dispatch, a queued move is waiting when the drag updates.
class busy_handler : public input_event_handler {
public:
    rubberband_drag *drag;
    view3d *view;
    // Starts at -1 so that a handler that was never called cannot pass for one that saw 0, nothing
    // drawn.
    int drawn_while_busy = -1;
    busy_handler(rubberband_drag *d, view3d *v) : drag(d), view(v) {}
    int process_event(mouse_event_type type, pick_event const &) override {
        if (type != MOUSE_PRESS)
            return 0;
        pick_event later(150, 150, 0, view);
        // The press is still being dispatched, so this move waits in the queue. The update on the
        // next line then finds it waiting and must leave the drag undrawn.
        processMouseEvent(MOUSE_MOVE, later);
        rb_update_notify(pick_event(120, 120, 0, view));
        drawn_while_busy = drag->is_drawn();
        return 0;
    }
};

TEST_F(Drags, ADragDrawsNothingWhileMoreMouseEventsWait) {
    auto *drag = new rubberband_drag(entities, model(v1, 100, 100));
    rb_add_driver(drag);
    rb_update_notify(pick_event(100, 100, 0, v1));
    ASSERT_TRUE(drag->is_drawn());
    auto *h = new busy_handler(drag, v1);
    push_input_event_handler(h);
    pick_event press(120, 120, 1, v1);
    processMouseEvent(MOUSE_PRESS, press);
    // The handler's finding is read before the handlers are cleared. By now the press has returned
    // and the queued move has run.
    EXPECT_EQ(h->drawn_while_busy, 0);
    EXPECT_TRUE(drag->is_drawn()) << "the queued move drew it";
    clear_input_event_handlers();
}

TEST_F(Drags, AnimationFiguresCorrectTheirComposedTransforms) {
    auto *a = new animation_figure(entities);
    EXPECT_EQ(a->is_a("Animation Figure"), 1);
    // The name has to match whole; a mere beginning of it is not enough.
    EXPECT_EQ(a->is_a("Animation"), 0);
    EXPECT_EQ(a->is_a("Drag_Rubberband_Driver"), 0);
    a->show(1, v1);
    rendering_figure *first = a->figure();
    ASSERT_NE(first, nullptr);
    EXPECT_GT(lit(d1), 0);
    a->show(1, v1);
    EXPECT_EQ(a->figure(), first) << "the same view keeps the figure";
    a->set_transform(scale_transf(2));
    transf const turn = rotate_transf(0.01, vector(0, 0, 1));
    // Each turn multiplies another rounded matrix into the transform. The count rises to 100, and
    // the next turn corrects the product and starts again from 0.
    for (int i = 0; i < 100; ++i)
        a->apply_transform(turn);
    EXPECT_EQ(a->applied_count(), 100);
    a->apply_transform(turn);
    EXPECT_EQ(a->applied_count(), 0) << "the 101st corrects";
    transf const t = a->get_transform();
    EXPECT_NEAR(t.scaling(), 2, 1e-12);
    // Orthonormal up to its scale: the images of the axes are perpendicular and of length 2.
    vector const x = vector(1, 0, 0) * t, y = vector(0, 1, 0) * t;
    EXPECT_NEAR(x.len(), 2, 1e-9);
    EXPECT_NEAR(y.len(), 2, 1e-9);
    EXPECT_NEAR(x % y, 0, 1e-9);
    // 101 turns of 0.01 make 1.01 radians, below a half turn, so atan2 gives the angle back
    // without wrapping.
    EXPECT_NEAR(atan2(x.y(), x.x()), fmod(1.01, 6.2831853071796), 1e-9);
    // Another view remakes it; hiding erases it.
    a->show(1, v2);
    EXPECT_EQ(lit(d1), 0);
    EXPECT_GT(lit(d2), 0);
    a->show(0, v2);
    EXPECT_EQ(lit(d2), 0);
    // This figure was never registered with rb_add_driver, so the test disposes of it itself.
    a->lose();
}

}  // namespace

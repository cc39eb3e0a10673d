#pragma once
// Two blocks shown by a display-list context in one 400 × 400 view over a recording driver.
// The view looks down the z axis from (0, 0, 500) in parallel projection over a 100 × 100
// window: 0.25 model units a pixel, pixel (px, py) at x = (px + 0.5 - 200) / 4, y = (200 - py -
// 0.5) / 4. Block a spans (-20, -10, 0)–(-4, 10, 10), block b (4, -10, 0)–(20, 10, 10).

#include <gtest/gtest.h>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/kernapi/api/api_savres.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/viewkit/recording_driver.h"
#include "viewkit/display/display_list_context.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"

namespace viewkit_test {

// The edge pick of a context that picks by ray, open to the tests.
class edge_picking_context : public display_list_context {
public:
    using rendering_context::pick_edge;
};

class TwoBlocks : public ModellerTest {
protected:
    edge_picking_context *context = nullptr;
    view3d *view = nullptr;
    obri_test::block_body a, b;
    view3d *saved_active = nullptr;

    void SetUp() override {
        ModellerTest::SetUp();
        saved_active = get_All_Views().get_active_viewport();
        context = new edge_picking_context;
        view = view_with_driver(400, 400);
        context->add_view(view);
        entity_test::operation([&] {
            a = obri_test::make_block_body(position(-20, -10, 0), position(-4, 10, 10));
            b = obri_test::make_block_body(position(4, -10, 0), position(20, 10, 10));
        });
        entity_test::operation([&] {
            context->add(a.body, 1);
            context->add(b.body, 1);
        });
    }
    void TearDown() override {
        delete context;
        EXPECT_TRUE(api_del_entity(a.body).ok());
        EXPECT_TRUE(api_del_entity(b.body).ok());
        get_All_Views().set_active_viewport(saved_active);
        ModellerTest::TearDown();
    }
    // The pixel over model x and y.
    static int px(double x) { return (int)(x * 4 + 200); }
    static int py(double y) { return (int)(200 - y * 4); }
};

}  // namespace viewkit_test

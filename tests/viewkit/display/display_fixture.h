#pragma once
// A manager over two test contexts ("ctx_one", "ctx_two"), the first with two views over
// recording drivers, and a block (0, 0, 0)–(4, 2, 2). Tear-down deletes the manager (its
// contexts remove what they show, and delete their views) before the block, checks that every
// datum was freed and gives back the process-wide colours, handler and active manager.

#include <gtest/gtest.h>

#include <string>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/viewkit/recording_driver.h"
#include "tests/viewkit/test_context.h"
#include "viewkit/display/display_attrib.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/display/gi_entity_handler.h"
#include "viewkit/display/rendering_context.h"
#include "viewkit/view/viewport_manager.h"

namespace viewkit_test {

using entity_test::captured_file;
using entity_test::operation;

// An outcome for work that may raise.
template <class F>
outcome trapped(F work) {
    API_NOP_BEGIN_AS("trapped")
        work();
    API_NOP_END_AS("trapped")
    return result;
}

class DisplayTest : public ModellerTest {
protected:
    RENDERING_MANAGER *manager = nullptr;
    test_context *one = nullptr;
    test_context *two = nullptr;
    view3d *v1 = nullptr;
    view3d *v2 = nullptr;
    obri_test::block_body block;
    rgb_color saved_default, saved_highlight, saved_wcs;
    gi_entity_handler *saved_handler = nullptr;
    RENDERING_MANAGER *saved_active = nullptr;

    void SetUp() override {
        ModellerTest::SetUp();
        saved_default = get_default_color();
        saved_highlight = get_highlight_color();
        saved_wcs = get_active_wcs_color();
        saved_handler = get_gi_entity_handler();
        saved_active = active_rendering_manager();
        live_data = 0;
        one = new test_context(ctx_one_type);
        two = new test_context(ctx_two_type);
        manager = new RENDERING_MANAGER(one);
        manager->add_rendering_context(two);
        v1 = view_with_driver(100, 100);
        v2 = view_with_driver(200, 100);
        one->add_view(v1);
        one->add_view(v2);
        operation([&] { block = obri_test::make_block_body(position(0, 0, 0), position(4, 2, 2)); });
        one->log.clear();
    }
    void TearDown() override {
        delete manager;
        manager = nullptr;
        EXPECT_EQ(live_data, 0) << "a datum was not freed";
        if (block.body) {
            EXPECT_TRUE(api_del_entity(block.body).ok());
        }
        set_default_color(saved_default);
        set_highlight_color(saved_highlight);
        set_active_wcs_color(saved_wcs);
        set_gi_entity_handler(saved_handler);
        if (active_rendering_manager() != saved_active && saved_active)
            saved_active->Activate();
        ModellerTest::TearDown();
    }
    // The views of a context in its own order.
    static std::vector<view3d *> views_of(rendering_context *c) {
        std::vector<view3d *> out;
        viewport_iterator it(c->views());
        while (view3d *v = it.next())
            out.push_back(v);
        return out;
    }
    static recording_driver *driver_of(view3d *v) { return static_cast<recording_driver *>(v->get_driver_context()); }
};

}  // namespace viewkit_test

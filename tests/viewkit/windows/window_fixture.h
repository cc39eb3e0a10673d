#pragma once
// A block (-20, -10, 0)–(20, 10, 10) shown by a display-list context in a 400 × 400 view of the
// driver's own window, looking down the z axis over a 100 × 100 camera window: 0.25 model units
// a pixel, so the block's top outline runs along pixel rows 160 and 240 and columns 120 and 280.
// The window layer starts and ends reset, on a 24-bit display unless a test says otherwise.

#include <gtest/gtest.h>

#include <vector>

#include "kernel/zk_husk/api/api_history.h"
#include "outside/win32/win32_test.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "viewkit/display/display_list_context.h"
#include "viewkit/input/input_events.h"
#include "viewkit/view/viewport_manager.h"
#include "viewkit/windows/driver_ms.h"

namespace viewkit_test {

// Records every mouse event it is given, and keeps it.
class event_log : public input_event_handler {
public:
    struct entry {
        mouse_event_type type;
        int x, y, button;
        view3d *view;
    };
    std::vector<entry> *seen;
    explicit event_log(std::vector<entry> *out) : seen(out) {}
    int process_event(mouse_event_type type, pick_event const &e) override {
        seen->push_back({type, e.x(), e.y(), e.button(), e.view()});
        return 0;
    }
};

class WindowDriver : public ModellerTest {
protected:
    display_list_context *context = nullptr;
    obri_test::block_body block;
    view3d *saved_active = nullptr;

    void SetUp() override {
        ModellerTest::SetUp();
        win32_reset();
        saved_active = get_All_Views().get_active_viewport();
        context = new display_list_context;
        entity_test::operation(
            [&] { block = obri_test::make_block_body(position(-20, -10, 0), position(20, 10, 10)); });
    }
    void TearDown() override {
        driver_MS::set_window_callback(nullptr);
        clear_input_event_handlers();
        delete context;
        EXPECT_TRUE(api_del_entity(block.body).ok());
        get_All_Views().set_active_viewport(saved_active);
        win32_reset();
        ModellerTest::TearDown();
    }
    // A view in a window of its own, showing the block.
    view_3d_MS *shown(int backing = 0, int width = 400, int height = 400) {
        auto *v = new view_3d_MS(10, 20, width, height, backing, WS_OVERLAPPEDWINDOW);
        context->add_view(v);
        entity_test::operation([&] { context->add(block.body, 1); });
        return v;
    }
    static int count_of(std::vector<win32_rgb> const &pixels, win32_rgb c) {
        int n = 0;
        for (win32_rgb const &p : pixels)
            n += p == c;
        return n;
    }
    static int lit(std::vector<win32_rgb> const &pixels) {
        return (int)pixels.size() - count_of(pixels, win32_rgb{0, 0, 0});
    }
};

}  // namespace viewkit_test

#pragma once
// Tests of the RenderWare context: views drawing into windows of the window layer, a block in
// the middle of a parallel view, and every context destroyed (which closes the library) before
// the test ends.

#include <gtest/gtest.h>

#include <vector>

#include "kernel/kerndata/top/body.h"
#include "outside/renderware/renderware.h"
#include "outside/renderware/renderware_test.h"
#include "outside/win32/win32_test.h"
#include "outside/win32/windows.h"
#include "rwlink/rwlink.h"
#include "tests/outside/tesskit/tesskit_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "viewkit/view/view3d.h"

namespace rwlink_test {

// A driver drawing into a window: the context copies the camera's picture into its DC.
class window_driver : public driver_context {
    rgb_color foreground_, background_;

public:
    explicit window_driver(HWND window) : driver_context(window) {}
    unsigned long get_driver_capabilities() override { return 0; }
    HDC get_device_context() override { return GetDC(get_window_handle()); }
    void release_device_context(HDC dc) override { ReleaseDC(get_window_handle(), dc); }
    void set_foreground_rgb(rgb_color c) override { foreground_ = c; }
    rgb_color get_foreground_rgb() override { return foreground_; }
    void set_background_rgb(rgb_color c) override { background_ = c; }
    rgb_color get_background_rgb() override { return background_; }
    void set_foreground_to_background() override { foreground_ = background_; }
    void set_drawing_mode(drawing_mode) override {}
    void get_color_map(ColorMode &mode, int &r, int &g, int &b) override {
        mode = COLOR_DIRECT;
        r = g = b = 256;
    }
    void image_start(int, int, int, int) override {}
    int draw_scanline(int, int, int, int *) override { return 0; }
    void image_end() override {}
};

inline BYTE to_byte(double v) { return (BYTE)(255 * (v < 0 ? 0 : v > 1 ? 1 : v) + 0.5); }

class RwContextTest : public tesskit_test::TesskitTest {
protected:
    std::vector<HWND> windows;
    obri_test::block_body block;

    void SetUp() override {
        tesskit_test::TesskitTest::SetUp();
        ASSERT_EQ(renderware_context::m_nInstances, 0);
        WNDCLASSA c{};
        c.lpfnWndProc = DefWindowProcA;
        c.lpszClassName = "RwlinkView";
        RegisterClassA(&c);
        obri_test::in_board([&] { block = obri_test::make_block_body(position(0, 0, 0), position(4, 2, 1)); });
    }
    void TearDown() override {
        EXPECT_EQ(renderware_context::m_nInstances, 0);
        EXPECT_FALSE(rw_is_open());
        for (HWND w : windows)
            DestroyWindow(w);
        ResetDefaultRwSurfaceReflection();
        SetDefaultRwSurfaceOpacity(1.0);
        tesskit_test::TesskitTest::TearDown();
    }

    // A parallel view looking down -z at the block's middle, 8 × 8 model units, dark blue
    // background, added to the context (which owns it from then on).
    view3d *make_view(renderware_context &ctx, int w, int h, int perspective = 0) {
        // Room for a copy stretched to twice the view.
        HWND win = CreateWindowExA(0, "RwlinkView", "", WS_POPUP, 0, 0, 256, 256, nullptr, nullptr, nullptr, nullptr);
        windows.push_back(win);
        auto *v = new view3d;
        v->set_driver_context(new window_driver(win));
        v->set_viewport(0, 0, w, h);
        v->set_perspective(perspective);
        v->set_eye(position(2, 1, 10));
        v->set_target(position(2, 1, 0));
        v->set_up(vector(0, 1, 0));
        v->set_width(8);
        v->set_height(8);
        v->set_hither(0.5);
        v->set_yon(100);
        v->set_background_rgb(rgb_color(0, 0, 0.5));
        ctx.add_view(v);
        return v;
    }
};

}  // namespace rwlink_test

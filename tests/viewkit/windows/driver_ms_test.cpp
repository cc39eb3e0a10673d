/*
 * Drives the window driver through view_3d_MS and checks the result from outside: pixels read back
 * from the window or its backing, the state of the device context, and events passed to a handler.
 * Drawing calls go from the view to the driver, which paints the window and, if asked for, a
 * backing bitmap that can later repaint it; window messages travel the other way and end in a
 * refresh, a resize, a pick event or the view's deletion. Display depth, the window hook and the
 * refresh counter are shared between tests, so they are set or reset where a test depends on them.
 * Counts of live GDI objects show whether views give back what they took.
 */
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "kernel/kernutil/debug/debug.h"
#include "tests/viewkit/windows/window_fixture.h"
#include "viewkit/windows/driver_ms_output.h"

namespace {

using viewkit_test::event_log;
using viewkit_test::WindowDriver;

win32_rgb const black{0, 0, 0};
win32_rgb const green{0, 255, 0};

TEST_F(WindowDriver, TheDebugModulesAreRegistered) {
    for (char const *name : {"driver_ms", "view3dms", "drv_mf", "view3dmf", "drv_mp", "view3dmp"})
        EXPECT_NE(find_module(name), nullptr) << name;
}

TEST_F(WindowDriver, DeviceParametersFollowTheDisplay) {
    // One display depth and what the driver must derive from it. The colour count is the levels
    // cubed for a cube: 6 gives 216, 2 gives 8, 32 gives 32768.
    struct Case {
        int bits;
        ColorMode mode;
        int levels, colours;
        bool palette;
        win32_rgb background;
    } const cases[] = {
        {24, COLOR_DIRECT, 256, 0, false, black},
        {8, COLOR_CUBE, 6, 216, true, black},
        {4, COLOR_CUBE, 2, 8, true, black},
        {1, COLOR_PALETTE, 1, 1, true, win32_rgb{255, 255, 255}},
        {16, COLOR_CUBE, 32, 32768, false, black},
    };
    for (Case const &c : cases) {
        // Set before the view is made, so that the new driver sees this depth.
        win32_set_display_bits(c.bits);
        auto *v = new view_3d_MS(0, 0, 60, 40, 0, WS_OVERLAPPEDWINDOW);
        driver_MS *d = v->ms_driver();
        ColorMode mode{};
        int r = 0, g = 0, b = 0;
        v->get_color_map(mode, r, g, b);
        EXPECT_EQ(mode, c.mode) << c.bits;
        EXPECT_EQ(r, c.levels) << c.bits;
        EXPECT_EQ(g, c.levels) << c.bits;
        EXPECT_EQ(b, c.levels) << c.bits;
        // The 24-bit row's colour count is only a filler and is not compared.
        if (c.bits != 24) {
            EXPECT_EQ(d->colours(), c.colours) << c.bits;
        }
        EXPECT_EQ(d->palette() != nullptr, c.palette) << c.bits;
        if (c.palette) {
            EXPECT_EQ(GetCurrentObject(d->device_context(), OBJ_PAL), (HGDIOBJ)d->palette()) << "realised";
        }
        v->clear();
        bool const white = c.background == win32_rgb{255, 255, 255};
        // The high byte 0x02 marks a palette-relative colour. The driver keeps that form, while
        // the device context reports the plain colour here.
        EXPECT_EQ(d->background_ref(), white ? 0x02FFFFFFu : 0x02000000u) << c.bits;
        EXPECT_EQ(GetBkColor(d->device_context()), white ? 0xFFFFFFu : 0u) << c.bits;
        // A one-entry palette has only black to show.
        if (c.bits != 1) {
            EXPECT_EQ(win32_pixel(d->window(), 30, 20), c.background) << c.bits;
        }
        delete v;
    }
    EXPECT_EQ(win32_live_gdi_objects().total(), 0) << "every object given back";
}

TEST_F(WindowDriver, ItsOwnWindowHasTheClientSizeAndTheDriverAsUserData) {
    // This must run before any view is made in the test, since the first driver registers the
    // class.
    HWND const before = CreateWindowExA(0, "PipelineClass", "x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                        nullptr, nullptr, nullptr);
    EXPECT_EQ(before, nullptr) << "the class is not there before the first driver";
    WNDCLASSA other{};
    other.lpfnWndProc = DefWindowProcA;
    other.lpszClassName = "Other";
    ASSERT_NE(RegisterClassA(&other), 0);
    // An active application window is needed first, to see below that making two views gives the
    // activation back to it.
    HWND const app = CreateWindowExA(0, "Other", "app", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                     nullptr, nullptr);
    ShowWindow(app, SW_SHOWNORMAL);
    ASSERT_EQ(GetActiveWindow(), app);
    auto *v = new view_3d_MS(30, 40, 320, 200, 0, WS_OVERLAPPEDWINDOW);
    auto *second = new view_3d_MS(0, 0, 50, 50, 0, WS_OVERLAPPEDWINDOW);
    HWND const w = v->get_window_handle();
    ASSERT_NE(w, nullptr);
    RECT client{};
    GetClientRect(w, &client);
    // The size asked for is that of the drawing area; borders and title come on top of it.
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    int x = 0, y = 0, vw = 0, vh = 0;
    v->get_viewport(x, y, vw, vh);
    EXPECT_EQ(vw, 320);
    EXPECT_EQ(vh, 200);
    // The whole pointer, above 2^32 on this machine, comes back.
    LONG_PTR const stored = GetWindowLongPtrA(w, GWLP_USERDATA);
    EXPECT_EQ(stored, reinterpret_cast<LONG_PTR>(v->ms_driver()));
    // If the pointer fitted in 32 bits, the comparison above would also pass with the upper half
    // cut off.
    EXPECT_GT((uintptr_t)stored, (uintptr_t)UINT32_MAX);
    EXPECT_EQ(GetActiveWindow(), app) << "the application's window is active again";
    WNDCLASSA again{};
    again.lpfnWndProc = DefWindowProcA;
    // Window class names ignore case, so this spelling collides with the driver's own class.
    again.lpszClassName = "pipelineclass";
    EXPECT_EQ(RegisterClassA(&again), 0) << "registered already";
    // Without a name_window call a window keeps the default title, and renaming one view leaves
    // the other's title alone.
    EXPECT_STREQ(win32_window_text(second->get_window_handle()), "Obri View");
    v->name_window("Top view");
    EXPECT_STREQ(win32_window_text(w), "Top view");
    delete v;
    EXPECT_FALSE(IsWindow(w)) << "the driver destroys its own window";
    delete second;
    // Over an application window the window stays.
    auto *over = new view_3d_MS(app, nullptr, 0);
    EXPECT_EQ(over->get_window_handle(), app);
    over->get_viewport(x, y, vw, vh);
    GetClientRect(app, &client);
    EXPECT_EQ(vw, client.right);
    EXPECT_EQ(vh, client.bottom);
    delete over;
    EXPECT_TRUE(IsWindow(app));
    EXPECT_EQ(win32_live_gdi_objects().total(), 0);
}

TEST_F(WindowDriver, AChildWindowIsFoundByItsWholeHandle) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "App";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND const top = CreateWindowExA(0, "App", "top", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                                     nullptr, nullptr);
    HWND const child = CreateWindowExA(0, "App", "child", WS_CHILD, 0, 0, 120, 80, top, nullptr, nullptr, nullptr);
    auto *v = new view_3d_MS(child, top, 0);
    EXPECT_EQ(v->get_window_handle(), child);
    delete v;
    // A handle differing only above the low 12 bits is not that window.
    HWND const near = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(child) + 0x1000);
    testing::internal::CaptureStdout();
    auto *miss = new view_3d_MS(near, top, 0);
    std::string const printed = testing::internal::GetCapturedStdout();
    std::string const value = std::to_string((long long)(intptr_t)near);
    // The handle is printed as a signed decimal number. Only the text before the bracket is
    // compared.
    EXPECT_EQ(printed.substr(0, printed.find('(')), "Failed to find a window matching " + value + " ");
    // The view keeps the handle it was given even though the search failed; is_valid is what tells
    // the caller.
    EXPECT_EQ(miss->get_window_handle(), near);
    EXPECT_FALSE(miss->is_valid());
    delete miss;
}

TEST_F(WindowDriver, RefreshPaintsTheEdgesInTheForegroundOnBlack) {
    view_3d_MS *v = shown();
    HWND const w = v->get_window_handle();
    v->refresh();
    // The top face's outline: rows 160 and 240, columns 120 to 280.
    std::vector<win32_rgb> const row = win32_read_pixels(w, 130, 160, 140, 1);
    std::vector<win32_rgb> const column = win32_read_pixels(w, 120, 170, 1, 60);
    // win32_read_pixels gives an empty vector for an area it can't read, so the first element is
    // taken only if there is one.
    win32_rgb const ink = row.empty() ? black : row[0];
    EXPECT_NE(ink, black);
    EXPECT_EQ(count_of(row, ink), 140);
    EXPECT_EQ(count_of(column, ink), 60);
    COLORREF const f = v->ms_driver()->foreground_ref();
    // Taking the three channels out drops the palette marker in the high byte, which a pixel
    // doesn't have.
    EXPECT_EQ(ink, (win32_rgb{GetRValue(f), GetGValue(f), GetBValue(f)}));
    EXPECT_EQ(lit(win32_read_pixels(w, 130, 170, 140, 60)), 0) << "the inside stays background";
    EXPECT_EQ(lit(win32_read_pixels(w, 0, 0, 100, 100)), 0);
    delete v;
}

TEST_F(WindowDriver, ColoursBecomePaletteRelativeAndWidePensAreSolid) {
    // A COLORREF holds blue, green and red from high to low under the marker byte, so pure green
    // is 0x00FF00 after the 0x02.
    EXPECT_EQ(driver_ms_colour(rgb_color(0, 1, 0)), 0x0200FF00u);
    // Channels are clamped to 0 and 1 first: -0.5 gives 0 and 2 gives 255, while 0.5 gives 128, or
    // 0x80.
    EXPECT_EQ(driver_ms_colour(rgb_color(-0.5, 0.5, 2)), 0x02FF8000u);
    // These values fit a scale of 256 with the fraction dropped: 0.25 gives 64, and 0.1 gives
    // 25.6, so 25.
    EXPECT_EQ(driver_ms_colour(rgb_color(0.999, 0.25, 0.1)), PALETTERGB(255, 64, 25));
    auto *v = new view_3d_MS(0, 0, 100, 100, 0, WS_OVERLAPPEDWINDOW);
    HWND const w = v->get_window_handle();
    v->clear();
    v->set_foreground_rgb(rgb_color(1, 1, 1));
    v->set_line_style((line_style)1);
    EXPECT_EQ(v->ms_driver()->pen_style(), PS_DASH);
    // Points are x, y pairs and the count passed is in points, so this is one line from (10, 10)
    // to (90, 10).
    float const dashed[] = {10, 10, 90, 10};
    v->draw_polyline_2d(2, dashed, 0);
    EXPECT_LT(lit(win32_read_pixels(w, 10, 10, 80, 1)), 80) << "a dashed line has gaps";
    v->set_line_width(3);
    // The line style is still dashed here; the width alone makes the pen solid, since simple GDI
    // pens dash only at a width of one.
    EXPECT_EQ(v->ms_driver()->pen_style(), PS_SOLID);
    float const wide[] = {10, 50, 90, 50};
    v->draw_polyline_2d(2, wide, 0);
    // Three pixels centred on row 50 cover 49 to 51, and the rows on either side must stay dark.
    for (int y : {49, 50, 51})
        EXPECT_EQ(lit(win32_read_pixels(w, 10, y, 80, 1)), 80) << y;
    EXPECT_EQ(lit(win32_read_pixels(w, 10, 48, 80, 1)), 0);
    EXPECT_EQ(lit(win32_read_pixels(w, 10, 52, 80, 1)), 0);
    delete v;
}

TEST_F(WindowDriver, XorDrawsTwiceBackToTheBackground) {
    auto *v = new view_3d_MS(0, 0, 100, 100, 1, WS_OVERLAPPEDWINDOW);
    HWND const w = v->get_window_handle();
    v->clear();
    v->set_drawing_mode(DRAW_XOR);
    float const line[] = {5, 5, 80, 60};
    v->draw_polyline_2d(2, line, 0);
    EXPECT_GT(lit(win32_read_pixels(w, 0, 0, 100, 100)), 0);
    // Both surfaces need the same XOR, or a repaint from the backing would bring back a line
    // already erased.
    EXPECT_GT(lit(win32_read_pixels(v->ms_driver()->backing(), 0, 0, 100, 100)), 0) << "the backing too";
    v->draw_polyline_2d(2, line, 0);
    EXPECT_EQ(lit(win32_read_pixels(w, 0, 0, 100, 100)), 0);
    EXPECT_EQ(lit(win32_read_pixels(v->ms_driver()->backing(), 0, 0, 100, 100)), 0);
    // Rubberband mode draws with the white XOR pen.
    v->set_drawing_mode(DRAW_COPY);
    v->set_rubberband_mode(1);
    v->draw_polyline_2d(2, line, 0);
    // White XOR black gives white, and drawing again gives white XOR white, which is black.
    EXPECT_EQ(win32_pixel(w, 5, 5), (win32_rgb{255, 255, 255}));
    v->draw_polyline_2d(2, line, 0);
    EXPECT_EQ(win32_pixel(w, 5, 5), black);
    v->set_rubberband_mode(0);
    delete v;
}

TEST_F(WindowDriver, PixelsTextAndFonts) {
    auto *v = new view_3d_MS(0, 0, 100, 80, 0, WS_OVERLAPPEDWINDOW);
    HWND const w = v->get_window_handle();
    v->clear();
    EXPECT_EQ(v->set_pixel(101, 10), 0);
    EXPECT_EQ(v->set_pixel(10, -1), 0);
    EXPECT_EQ(v->set_pixel(10, 81), 0);
    EXPECT_EQ(v->set_pixel(20, 30), 1);
    EXPECT_EQ(win32_pixel(w, 20, 30), green);
    // Just one lit pixel in the whole window shows that the three refused calls painted nothing.
    EXPECT_EQ(lit(win32_read_pixels(w, 0, 0, 100, 80)), 1);
    EXPECT_EQ(v->set_text_font("Fixed"), 1);
    EXPECT_STREQ(v->get_view_context().get_text_font(), "Fixed");
    HFONT const font = v->ms_driver()->font();
    // A face that can't be found is refused, and both the stored name and the font handle stay as
    // they were.
    EXPECT_EQ(v->set_text_font("No Such Face"), 0);
    EXPECT_STREQ(v->get_view_context().get_text_font(), "Fixed");
    EXPECT_EQ(v->ms_driver()->font(), font);
    EXPECT_EQ(v->draw_text_2d(10, 60, "A"), 1);
    // Baseline alignment: the ink lies above row 60.
    EXPECT_GT(lit(win32_read_pixels(w, 10, 52, 6, 8)), 0);
    EXPECT_EQ(lit(win32_read_pixels(w, 10, 62, 6, 10)), 0);
    delete v;
}

TEST_F(WindowDriver, ImageRowsLandAtTheImageAndViewportOffsets) {
    auto *v = new view_3d_MS(0, 0, 100, 100, 0, WS_OVERLAPPEDWINDOW);
    HWND const w = v->get_window_handle();
    // The qualified name calls the base class's function directly, without virtual dispatch.
    v->ms_driver()->driver_context::set_viewport(10, 5, 80, 80);
    v->init_DIBitmap(80, 1);
    v->clear();
    int rows[3][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0x123456},
                      {0x010203, 0xFFFFFF, 0x808080, 0xABCDEF},
                      {0x7F0000, 0x007F00, 0x00007F, 0x000001}};
    // The image starts at column 20 of the viewport and is 4 pixels wide and 3 high.
    v->image_start(20, 0, 4, 3);
    for (int y = 0; y < 3; ++y)
        v->draw_scanline(0, y, 4, rows[y]);
    v->image_end();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            int const p = rows[y][x];
            // The window column is 10 for the viewport plus 20 for the image plus x, and the row
            // is 5 + y. Pixels are packed as 0xRRGGBB; entries such as 0x123456, with three
            // different channels, would reveal a swapped order.
            EXPECT_EQ(win32_pixel(w, 30 + x, 5 + y), (win32_rgb{(BYTE)(p >> 16), (BYTE)(p >> 8), (BYTE)p}))
                << x << ", " << y;
        }
    EXPECT_EQ(lit(win32_read_pixels(w, 0, 0, 30, 100)), 0);
    delete v;
}

TEST_F(WindowDriver, AnImageWiderThanTheViewportIsCutToTheRow) {
    // Thirty pixels of three bytes overrun a row of four bytes a viewport pixel, were they packed.
    auto *v = new view_3d_MS(0, 0, 20, 16, 0, WS_OVERLAPPEDWINDOW);
    HWND const w = v->get_window_handle();
    std::vector<int> row(30, 0xFFFFFF);
    v->image_start(0, 0, 30, 1);
    v->draw_scanline(0, 0, 30, row.data());
    // All 20 columns are lit and the ten surplus pixels are dropped. Packed at three bytes they
    // would take 90 bytes, against the row's 20 * 4 = 80.
    EXPECT_EQ(lit(win32_read_pixels(w, 0, 0, 20, 1)), 20);
    // Fewer pixels than the image is wide: only those are read.
    std::vector<int> few(5, 0xFFFFFF);
    v->image_start(0, 0, 18, 1);
    // The buffer holds five values though the image is declared 18 wide, so the count passed here,
    // not the image's width, must limit the reading.
    v->draw_scanline(0, 3, 5, few.data());
    EXPECT_EQ(lit(win32_read_pixels(w, 0, 3, 20, 1)), 5);
    delete v;
}

TEST_F(WindowDriver, ImagesOnPaletteAndSixteenBitDisplays) {
    win32_set_display_bits(8);
    {
        auto *v = new view_3d_MS(0, 0, 32, 8, 0, WS_OVERLAPPEDWINDOW);
        driver_MS *d = v->ms_driver();
        EXPECT_EQ(d->palette_device(), 1);
        // Cube indices red · 36 + green · 6 + blue: the brightest red and white.
        int row[2] = {5 * 36, 215};
        v->image_start(0, 0, 2, 1);
        v->draw_scanline(0, 0, 2, row);
        // Index 180 is red level 5 with no green or blue, and 215 = 5 * 36 + 5 * 6 + 5 is level 5
        // in all three. Level 5 is the top of the cube and shows as 255.
        EXPECT_EQ(win32_pixel(d->window(), 0, 0), (win32_rgb{255, 0, 0}));
        EXPECT_EQ(win32_pixel(d->window(), 1, 0), (win32_rgb{255, 255, 255}));
        delete v;
    }
    win32_set_display_bits(16);
    {
        auto *v = new view_3d_MS(0, 0, 32, 8, 0, WS_OVERLAPPEDWINDOW);
        // Five bits a channel: red 31, green 16, blue 1. Each level counts 8 on the screen, which
        // gives 248, 128 and 8.
        int row[1] = {31 * 1024 + 16 * 32 + 1};
        v->image_start(0, 0, 1, 1);
        v->draw_scanline(0, 0, 1, row);
        EXPECT_EQ(win32_pixel(v->get_window_handle(), 0, 0), (win32_rgb{248, 128, 8}));
        delete v;
    }
    // The display stays at 16 bits but now also claims a palette. The driver has no pixel format
    // for that pair, and reports it instead of drawing.
    win32_set_display_palette(true);
    {
        auto *v = new view_3d_MS(0, 0, 32, 8, 0, WS_OVERLAPPEDWINDOW);
        int row[1] = {7};
        v->image_start(0, 0, 1, 1);
        testing::internal::CaptureStdout();
        v->draw_scanline(0, 0, 1, row);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown bits/pixel in draw_pixels\n");
        delete v;
    }
}

TEST_F(WindowDriver, AOneBitPaletteHasOneBlackEntry) {
    win32_set_display_bits(1);
    auto *v = new view_3d_MS(0, 0, 16, 16, 0, WS_OVERLAPPEDWINDOW);
    HPALETTE const p = v->create_palette();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(v->ms_driver()->monochrome(), 1);
    // create_palette hands its palette to the caller, who has to delete it.
    DeleteObject(p);
    delete v;
}

// Counts the refreshes of a view.
int refreshes = 0;
// The clear matters for the backing as well as the window: it covers the whole bitmap and so makes
// it complete. The line lights 60 pixels, columns 0 to 59, because GDI leaves out a line's end
// point.
void counting_refresh(view3d *view) {
    ++refreshes;
    view->clear();
    float const line[] = {0, 10, 60, 10};
    view->draw_polyline_2d(2, line, 0);
}

TEST_F(WindowDriver, ACompleteBackingRepaintsWithoutRefresh) {
    for (int backing : {1, 0}) {
        refreshes = 0;
        auto *v = new view_3d_MS(0, 0, 80, 60, backing, WS_OVERLAPPEDWINDOW);
        HWND const w = v->get_window_handle();
        v->set_refresh_procedure(counting_refresh);
        EXPECT_EQ(v->local_backing(), backing);
        EXPECT_EQ(v->ms_driver()->backing_complete(), 0);
        v->refresh();
        EXPECT_EQ(refreshes, 1);
        EXPECT_EQ(v->ms_driver()->backing_complete(), backing) << "clear made it complete";
        // The window loses its picture and is repainted.
        RECT const all{0, 0, 80, 60};
        // Painting straight into the window's device context goes round the driver, so a backing
        // keeps its picture while the window loses it.
        FillRect(GetDC(w), &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
        ASSERT_EQ(lit(win32_read_pixels(w, 0, 0, 80, 60)), 0);
        InvalidateRect(w, nullptr, 0);
        win32_dispatch_messages();
        // With a backing the paint message copies the bitmap and the count stays at 1; without one
        // the view has to be refreshed a second time.
        EXPECT_EQ(refreshes, backing ? 1 : 2) << backing;
        EXPECT_EQ(lit(win32_read_pixels(w, 0, 10, 80, 1)), 60) << backing;
        delete v;
    }
}

TEST_F(WindowDriver, ANewViewportMakesANewBacking) {
    auto *v = new view_3d_MS(0, 0, 80, 60, 1, WS_OVERLAPPEDWINDOW);
    HDC const first = v->ms_driver()->backing();
    EXPECT_FALSE(win32_read_pixels(first, 0, 0, 80, 60).empty());
    // The read fails one column past the edge, which shows that the backing is exactly as wide as
    // the viewport.
    EXPECT_TRUE(win32_read_pixels(first, 0, 0, 81, 60).empty());
    v->set_viewport(0, 0, 120, 90);
    HDC const second = v->ms_driver()->backing();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(win32_read_pixels(second, 0, 0, 120, 90).empty());
    // The new bitmap has no picture yet, so it must not be used for repainting until the next
    // clear.
    EXPECT_EQ(v->ms_driver()->backing_complete(), 0);
    EXPECT_EQ(v->set_local_backing(0), 0);
    EXPECT_EQ(v->local_backing(), 0);
    delete v;
    EXPECT_EQ(win32_live_gdi_objects().total(), 0);
}

// A hook result of 0 for WM_PAINT tells the driver to leave the message alone.
long paint_refused(HWND, UINT message, WPARAM, LPARAM) { return message == WM_PAINT ? 0 : 1; }

TEST_F(WindowDriver, AHookRefusingPaintStopsThePaint) {
    refreshes = 0;
    auto *v = new view_3d_MS(0, 0, 80, 60, 0, WS_OVERLAPPEDWINDOW);
    v->set_refresh_procedure(counting_refresh);
    driver_MS::set_window_callback(paint_refused);
    EXPECT_EQ(win32_send_message(v->get_window_handle(), WM_PAINT, 0, 0), 0);
    EXPECT_EQ(refreshes, 0);
    // The hook is a static setting and not part of one view, so it is taken out again before the
    // same message is sent without it.
    driver_MS::set_window_callback(nullptr);
    win32_send_message(v->get_window_handle(), WM_PAINT, 0, 0);
    EXPECT_EQ(refreshes, 1);
    delete v;
}

TEST_F(WindowDriver, MouseMessagesBecomePickEvents) {
    auto *v = new view_3d_MS(0, 0, 200, 100, 0, WS_OVERLAPPEDWINDOW);
    HWND const w = v->get_window_handle();
    std::vector<event_log::entry> seen;
    push_input_event_handler(new event_log(&seen));
    // Handles whatever creating the window left in the queue, so that the count below covers only
    // the moves.
    win32_dispatch_messages();
    // Three queued moves arrive as one, at the last position.
    win32_mouse_move(w, 10, 20, 0);
    win32_mouse_move(w, 11, 21, 0);
    win32_mouse_move(w, 12, 22, 0);
    win32_dispatch_messages();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, MOUSE_MOVE);
    EXPECT_EQ(seen[0].x, 12);
    EXPECT_EQ(seen[0].y, 22);
    EXPECT_EQ(seen[0].view, v);
    // Buttons are numbered from left to right: 1 left, 2 middle, 3 right.
    struct Case {
        UINT message;
        mouse_event_type type;
        int button;
    } const cases[] = {
        {WM_LBUTTONDOWN, MOUSE_PRESS, 1},        {WM_LBUTTONUP, MOUSE_RELEASE, 1},
        {WM_LBUTTONDBLCLK, MOUSE_DOUBLE_CLICK, 1}, {WM_RBUTTONDOWN, MOUSE_PRESS, 3},
        {WM_RBUTTONUP, MOUSE_RELEASE, 3},        {WM_RBUTTONDBLCLK, MOUSE_DOUBLE_CLICK, 3},
        {WM_MBUTTONDOWN, MOUSE_PRESS, 2},        {WM_MBUTTONUP, MOUSE_RELEASE, 2},
        {WM_MBUTTONDBLCLK, MOUSE_DOUBLE_CLICK, 2},
    };
    for (Case const &c : cases) {
        seen.clear();
        // Sent directly and not queued, so each message gives one event at once. The position
        // packs x in the low word and y in the high word.
        win32_send_message(w, c.message, MK_SHIFT, MAKELPARAM(40, 30));
        ASSERT_EQ(seen.size(), 1u) << c.message;
        EXPECT_EQ(seen[0].type, c.type) << c.message;
        EXPECT_EQ(seen[0].button, c.button) << c.message;
        EXPECT_EQ(seen[0].x, 40);
        EXPECT_EQ(seen[0].y, 30);
    }
    delete v;
}

TEST_F(WindowDriver, ResizingTheWindowResizesTheViewKeepingThePixelSize) {
    view_3d_MS *v = shown();
    HWND const w = v->get_window_handle();
    // Model units per pixel, which a resize must keep: a wider window shows more of the model, not
    // a larger picture.
    double const per_pixel = v->get_width() / 400;
    win32_resize_window(w, 600, 300, SIZE_RESTORED);
    int x = 0, y = 0, vw = 0, vh = 0;
    v->get_viewport(x, y, vw, vh);
    EXPECT_EQ(vw, 600);
    EXPECT_EQ(vh, 300);
    EXPECT_NEAR(v->get_width() / 600, per_pixel, 1e-12);
    EXPECT_NEAR(v->get_height() / 300, per_pixel, 1e-12);
    win32_dispatch_messages();
    // Repainted at the new size: the outline is centred in the wider window.
    EXPECT_GT(lit(win32_read_pixels(w, 220, 110, 160, 1)), 100);
    win32_resize_window(w, 100, 100, SIZE_MINIMIZED);
    v->get_viewport(x, y, vw, vh);
    EXPECT_EQ(vw, 600) << "other size kinds leave the view";
    delete v;
}

TEST_F(WindowDriver, ClosingTheWindowDeletesTheView) {
    view_3d_MS *v = shown();
    HWND const w = v->get_window_handle();
    int const before = get_All_Views().count();
    EXPECT_EQ(get_All_Views().find(v), 1);
    // Closing deletes the view itself, so v is dangling from here on and the test must not delete
    // it.
    win32_send_message(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(get_All_Views().count(), before - 1);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(win32_live_gdi_objects().total(), 0);
}

TEST_F(WindowDriver, PaletteMessagesFollowThePalette) {
    win32_set_display_bits(8);
    auto *v = new view_3d_MS(0, 0, 40, 40, 1, WS_OVERLAPPEDWINDOW);
    HWND const w = v->get_window_handle();
    HDC const dc = v->ms_driver()->device_context();
    // The stock palette is put into both device contexts, so that the driver selecting its own
    // again can be seen.
    SelectPalette(dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), 0);
    SelectPalette(v->ms_driver()->backing(), (HPALETTE)GetStockObject(DEFAULT_PALETTE), 0);
    EXPECT_EQ(win32_send_message(w, WM_QUERYNEWPALETTE, 0, 0), 1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), (HGDIOBJ)v->ms_driver()->palette());
    EXPECT_EQ(GetCurrentObject(v->ms_driver()->backing(), OBJ_PAL), (HGDIOBJ)v->ms_driver()->palette());
    SelectPalette(dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), 0);
    // The message names the window that caused the change. A window must ignore its own, or
    // realising its palette would set off the next message without end.
    win32_send_message(w, WM_PALETTECHANGED, (WPARAM)w, 0);
    EXPECT_NE(GetCurrentObject(dc, OBJ_PAL), (HGDIOBJ)v->ms_driver()->palette()) << "its own change";
    // A change from elsewhere does make the driver select its palette again.
    win32_send_message(w, WM_PALETTECHANGED, 0, 0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), (HGDIOBJ)v->ms_driver()->palette());
    delete v;
}

TEST_F(WindowDriver, TheClipboardGetsTheWindowArea) {
    for (int bits : {24, 8}) {
        win32_set_display_bits(bits);
        view_3d_MS *v = shown();
        HWND const w = v->get_window_handle();
        v->refresh();
        // The area covers columns 100 to 149 and rows 140 to 179, so it holds the corner of the
        // outline at (120, 160) and can't be blank.
        v->copy_to_clipboard(100, 140, 50, 40);
        auto *bitmap = (HBITMAP)win32_clipboard_data(CF_BITMAP);
        ASSERT_NE(bitmap, nullptr) << bits;
        HDC const memory = CreateCompatibleDC(nullptr);
        HGDIOBJ const before = SelectObject(memory, bitmap);
        EXPECT_EQ(win32_read_pixels(memory, 0, 0, 50, 40), win32_read_pixels(w, 100, 140, 50, 40)) << bits;
        EXPECT_GT(lit(win32_read_pixels(memory, 0, 0, 50, 40)), 0);
        // The bitmap belongs to the clipboard, so it is taken out of the memory device context
        // before that is deleted.
        SelectObject(memory, before);
        DeleteDC(memory);
        EXPECT_EQ(win32_clipboard_data(CF_PALETTE) != nullptr, bits == 8) << bits;
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();
        context->remove_view(v);
        delete v;
    }
}

TEST_F(WindowDriver, AFailingClipboardBitmapShowsOutOfMemory) {
    auto *v = new view_3d_MS(0, 0, 80, 60, 0, WS_OVERLAPPEDWINDOW);
    // Armed after the view is built, so the failure hits the bitmap made for the copy.
    win32_fail_next_bitmap();
    v->copy_to_clipboard(0, 0, 50, 40);
    ASSERT_EQ(win32_message_boxes().size(), 1u);
    EXPECT_EQ(win32_message_boxes()[0].text, "Out of Memory");
    EXPECT_EQ(win32_message_boxes()[0].flags, MB_SYSTEMMODAL | MB_ICONERROR);
    EXPECT_EQ(win32_clipboard_data(CF_BITMAP), nullptr);
    // Opening succeeds only if the failing copy closed the clipboard on its way out.
    EXPECT_TRUE(OpenClipboard(nullptr)) << "closed again";
    CloseClipboard();
    delete v;
}

}  // namespace

namespace {

TEST_F(WindowDriver, PickModeTestsHitsAndDrawsNothing) {
    auto *v = new view_3d_MS(0, 0, 100, 100, 0, WS_OVERLAPPEDWINDOW);
    HWND const w = v->get_window_handle();
    v->clear();
    // While picking, a draw call returns whether it touches the given rectangle, 1 or 0, and
    // paints nothing.
    v->pick_mode(1, 0, 0, 100, 100);
    float const inside[] = {10, 10, 50, 50};
    float const outside[] = {-50, -10, -10, -50};
    EXPECT_EQ(v->draw_polyline_2d(2, inside, 0), 1);
    EXPECT_EQ(v->draw_polyline_2d(2, outside, 0), 0);
    EXPECT_EQ(v->draw_text_2d(20, 20, "hit"), 1);
    EXPECT_EQ(lit(win32_read_pixels(w, 0, 0, 100, 100)), 0);
    v->pick_mode(0, 0, 0, 0, 0);
    // Back in normal mode the same call returns 0 although it draws, so the result means a hit
    // only while picking.
    EXPECT_EQ(v->draw_polyline_2d(2, inside, 0), 0);
    EXPECT_GT(lit(win32_read_pixels(w, 0, 0, 100, 100)), 0);
    delete v;
}

TEST_F(WindowDriver, TextSizesAndTheForegroundFromTheBackground) {
    auto *v = new view_3d_MS(0, 0, 100, 100, 0, WS_OVERLAPPEDWINDOW);
    driver_MS *d = v->ms_driver();
    v->set_text_size(-4);
    // A negative size is stored as 0, which is why asking for 0 next changes nothing and keeps the
    // font handle.
    EXPECT_EQ(v->get_view_context().get_text_size(), 0);
    HFONT const first = d->font();
    v->set_text_size(0);
    EXPECT_EQ(d->font(), first) << "the same size makes no font";
    v->set_text_size(14);
    EXPECT_EQ(v->get_view_context().get_text_size(), 14);
    EXPECT_NE(d->font(), first);
    v->set_background_rgb(rgb_color(0, 0, 1));
    // Blue sits in the third byte of a COLORREF, below the palette marker.
    EXPECT_EQ(d->background_ref(), 0x02FF0000u);
    EXPECT_EQ(GetBkColor(d->device_context()), 0x02FF0000u);
    v->set_foreground_to_background();
    EXPECT_EQ(d->foreground_ref(), 0x02FF0000u);
    EXPECT_EQ(v->get_foreground_rgb(), rgb_color(0, 0, 1));
    v->clear();
    EXPECT_EQ(win32_pixel(v->get_window_handle(), 50, 50), (win32_rgb{0, 0, 255}));
    delete v;
    EXPECT_EQ(win32_live_gdi_objects().total(), 0);
}

int closes_seen = 0;
// The non-zero result lets the driver go on with the message, so the close still takes effect
// after being counted.
long count_closes(HWND, UINT message, WPARAM, LPARAM) {
    closes_seen += message == WM_CLOSE;
    return 5;
}

TEST_F(WindowDriver, TheHookSeesTheCloseBeforeTheViewGoes) {
    closes_seen = 0;
    view_3d_MS *v = shown(1);
    HWND const w = v->get_window_handle();
    driver_MS::set_window_callback(count_closes);
    // For a message that is let through, the sender gets the hook's own return value.
    EXPECT_EQ(win32_send_message(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200)), 5) << "the hook's result";
    win32_send_message(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(closes_seen, 1);
    // The close has deleted the view and its window, so there is no delete at the end here.
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(win32_live_gdi_objects().total(), 0);
}

}  // namespace

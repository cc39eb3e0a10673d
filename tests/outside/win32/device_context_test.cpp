/*
 * Takes device contexts from GetDC, CreateCompatibleDC and BeginPaint and checks what they answer
 * while they live and after they are given back. The win32_ calls change the display, the screen
 * or a window's size from outside, and contexts held across such a change must answer with the new
 * state. The tests also pin down which call ends a context, what state outlasts a release and
 * which failure value a dead handle gives. The paint and size tests set their handler in
 * reaction() before making the window, so they see the messages its creation causes.
 */
#include <cmath>
#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::gdi_test;
using win32_fixture::messages_of;
using win32_fixture::reaction;

using device_context_test = gdi_test;

// The levels are compared only below 24 bits, so the rows at 24 and 32 bits carry 0. For 8 bits
// 2^8 = 256, whose cube root is about 6.35, giving 6; for 16 bits 65536 gives about 40.3, so 40.
struct display_case {
    char const *name;
    int bits;
    int force_palette;  // -1: as the depth gives it
    int bits_answered;
    bool palette;
    int levels;  // floor of the cube root of 2^bits, as a palette driver derives them
};

// The answers of the screen's context, a window's and a memory context's agree, one display
// kind at a time.
TEST_F(device_context_test, CapabilitiesFollowTheDisplayDescription) {
    display_case const cases[] = {
        {"24 bits", 24, -1, 24, false, 0},
        {"32 bits", 32, -1, 32, false, 0},
        {"8 bits", 8, -1, 8, true, 6},
        {"4 bits", 4, -1, 4, true, 2},
        {"1 bit", 1, -1, 1, true, 1},
        {"16 bits with the palette bit forced", 16, 1, 16, true, 40},
        {"8 bits with the palette bit cleared", 8, 0, 8, false, 6},
        {"a depth of the test's own", 12, -1, 12, false, 16},
    };
    // One window serves every row, though it is made before the first depth is set; its context
    // has to answer with the description in force now.
    HWND const w = drawing_window(40, 30);
    for (display_case const &c : cases) {
        SCOPED_TRACE(c.name);
        win32_set_display_bits(c.bits);
        if (c.force_palette >= 0)
            win32_set_display_palette(c.force_palette != 0);
        HDC const screen = GetDC(nullptr);
        HDC const window = GetDC(w);
        HDC const memory = CreateCompatibleDC(nullptr);
        for (HDC dc : {screen, window, memory}) {
            ASSERT_NE(dc, nullptr);
            EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bits_answered);
            EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
            EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0, c.palette);
            EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT, 0);
            EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_DIBTODEV, 0);
        }
        int const bits = GetDeviceCaps(memory, BITSPIXEL) * GetDeviceCaps(memory, PLANES);
        if (bits < 24) {
            // The small addend keeps an exact cube from falling one short: 2^12 = 4096 has the
            // cube root 16, and a result a hair below it would be floored to 15.
            int levels = int(std::floor(std::cbrt(std::ldexp(1.0, bits)) + 1e-9));
            EXPECT_EQ(levels, c.levels);
        }
        EXPECT_TRUE(DeleteDC(memory));
        EXPECT_EQ(ReleaseDC(w, window), 1);
        EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    }
}

TEST_F(device_context_test, ScreenSizeInPixelsAndMillimetres) {
    HDC const screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1280);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 1024);
    EXPECT_EQ(GetDeviceCaps(screen, HORZSIZE), 320) << "0.25 mm a pixel";
    EXPECT_EQ(GetDeviceCaps(screen, VERTSIZE), 256);
    // The context stays held across the change, so its answers must come from the current screen:
    // 1024 × 0.3 = 307.2 and 768 × 0.3 = 230.4, both reported without the fraction.
    win32_set_screen(1024, 768, 0.3);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 768);
    EXPECT_EQ(GetDeviceCaps(screen, HORZSIZE), 307);
    EXPECT_EQ(GetDeviceCaps(screen, VERTSIZE), 230);
    EXPECT_EQ(GetDeviceCaps(screen, 999), 0);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 0) << "a released context answers nothing";
}

TEST_F(device_context_test, OwnContextIsKeptForTheWindowsLife) {
    register_class("OwnClass", CS_OWNDC);
    register_class("CommonClass", 0);
    HWND const own = CreateWindowExA(0, "OwnClass", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND const common =
        CreateWindowExA(0, "CommonClass", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HDC const first = GetDC(own);
    ASSERT_NE(first, nullptr);
    HPEN const pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    // The pen and the text colour mark the context's state. The pen replaced here is kept so that
    // it can be selected again before the new one is deleted.
    HGDIOBJ const default_pen = SelectObject(first, pen);
    SetTextColor(first, RGB(9, 9, 9));
    EXPECT_EQ(ReleaseDC(own, first), 1);
    HDC const again = GetDC(own);
    EXPECT_EQ(again, first) << "a CS_OWNDC window keeps one context";
    EXPECT_EQ(GetCurrentObject(again, OBJ_PEN), pen) << "and ReleaseDC changed nothing of it";
    EXPECT_EQ(SetTextColor(again, 0), RGB(9, 9, 9));
    EXPECT_FALSE(DeleteObject(pen)) << "the pen is still selected";
    EXPECT_EQ(SelectObject(again, default_pen), pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteDC(again)) << "a window's context is not deleted";

    HDC const a = GetDC(common);
    HDC const b = GetDC(common);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b) << "each GetDC of another window is a context of its own";
    SetTextColor(a, RGB(5, 5, 5));
    EXPECT_EQ(SetTextColor(b, 0), RGB(0, 0, 0)) << "in the default state";
    // A release through the wrong window must leave the context alive, which the count after it
    // confirms: it covers a and b, but not the window's own context, which is still held.
    EXPECT_EQ(ReleaseDC(own, a), 0) << "released only by its own window";
    EXPECT_EQ(win32_live_gdi_objects().contexts, 2);
    EXPECT_EQ(ReleaseDC(common, a), 1);
    EXPECT_EQ(ReleaseDC(common, b), 1);
    EXPECT_EQ(ReleaseDC(common, b), 0) << "twice";
    EXPECT_EQ(GetDeviceCaps(a, BITSPIXEL), 0);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(intptr_t(0x1234))), nullptr);

    // The own context goes with the window, and with it its selections.
    HBRUSH const brush = CreateSolidBrush(RGB(1, 1, 1));
    SelectObject(first, brush);
    // The refusal here and the success after DestroyWindow are the same call on the same brush,
    // which shows that the window's end let go of the selection.
    EXPECT_FALSE(DeleteObject(brush));
    DestroyWindow(own);
    EXPECT_EQ(GetDeviceCaps(first, BITSPIXEL), 0);
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(device_context_test, DefaultStateAndStateCallsAnswerThePreviousValue) {
    HDC const dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    EXPECT_NE(GetCurrentObject(dc, OBJ_BITMAP), nullptr) << "a 1 × 1 bitmap";
    EXPECT_EQ(GetCurrentObject(dc, 99), nullptr);

    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    // The colour is stored whole, with its high byte, and not reduced to the RGB part, so
    // GetBkColor returns exactly what was set.
    EXPECT_EQ(SetBkColor(dc, 0x02000000), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc), 0x02000000u);
    EXPECT_EQ(SetTextColor(dc, 0x0200FF00), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(dc, 0), 0x0200FF00u);
    EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
    // A refused mode answers 0 and changes nothing: the next call still finds R2_XORPEN as the
    // previous mode. SetTextAlign below treats the refused value 16 the same way, with GDI_ERROR.
    EXPECT_EQ(SetROP2(dc, 3), 0) << "only copy and exclusive or";
    EXPECT_EQ(SetROP2(dc, R2_COPYPEN), R2_XORPEN);
    EXPECT_EQ(SetTextAlign(dc, TA_BASELINE), TA_TOP | TA_LEFT);
    EXPECT_EQ(SetTextAlign(dc, TA_BOTTOM | TA_RIGHT), TA_BASELINE);
    EXPECT_EQ(SetTextAlign(dc, 16), GDI_ERROR);
    EXPECT_EQ(SetTextAlign(dc, TA_CENTER), TA_BOTTOM | TA_RIGHT);
    EXPECT_TRUE(DeleteDC(dc));

    // The handle value is kept after DeleteDC to show each call's own failure answer: CLR_INVALID
    // for colours, 0 for the drawing mode, GDI_ERROR for the alignment. CreateCompatibleDC accepts
    // null but not a dead handle.
    HDC const gone = dc;
    EXPECT_EQ(SetTextColor(gone, 0), CLR_INVALID);
    EXPECT_EQ(SetBkColor(gone, 0), CLR_INVALID);
    EXPECT_EQ(GetBkColor(gone), CLR_INVALID);
    EXPECT_EQ(SetROP2(gone, R2_COPYPEN), 0);
    EXPECT_EQ(SetTextAlign(gone, 0), GDI_ERROR);
    EXPECT_FALSE(DeleteDC(gone));
    EXPECT_EQ(CreateCompatibleDC(gone), nullptr);
}

// WM_PAINT comes once; BeginPaint hands out the area invalidated since the last validation and
// validates it.
TEST_F(device_context_test, BeginPaintCarriesTheInvalidArea) {
    std::vector<RECT> painted;
    // Messages other than WM_PAINT have to go on to DefWindowProcA, since this handler stands in
    // for the whole window procedure's answer.
    reaction() = [&](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        if (message != WM_PAINT)
            return DefWindowProcA(window, message, wparam, lparam);
        PAINTSTRUCT ps;
        HDC const dc = BeginPaint(window, &ps);
        EXPECT_EQ(ps.hdc, dc);
        EXPECT_EQ(ps.fErase, 0);
        painted.push_back(ps.rcPaint);
        EXPECT_TRUE(EndPaint(window, &ps));
        return 0;
    };
    HWND const w = drawing_window(100, 80);
    win32_dispatch_messages();
    ASSERT_EQ(painted.size(), 1u) << "shown when made";
    painted.clear();
    RECT const a{10, 20, 30, 40}, b{50, 5, 60, 70};
    // Two invalid areas give one message and one bounding rectangle: left min(10, 50) = 10, top
    // min(20, 5) = 5, right max(30, 60) = 60, bottom max(40, 70) = 70.
    InvalidateRect(w, &a, 1);
    InvalidateRect(w, &b, 1);
    win32_dispatch_messages();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].left, 10);
    EXPECT_EQ(painted[0].top, 5);
    EXPECT_EQ(painted[0].right, 60);
    EXPECT_EQ(painted[0].bottom, 70);
    EXPECT_EQ(win32_dispatch_messages(), 0) << "validated: no second WM_PAINT";

    // Shown anew, the whole client area is invalid.
    ShowWindow(w, SW_HIDE);
    ShowWindow(w, SW_SHOWNORMAL);
    win32_dispatch_messages();
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[1].right, 100);
    EXPECT_EQ(painted[1].bottom, 80);

    // Shrunk before it paints: the area lies within the new client area.
    InvalidateRect(w, nullptr, 1);
    // Nothing is dispatched between the two calls, so the 100 × 80 area is still pending when the
    // window becomes 50 × 30.
    win32_resize_window(w, 50, 30, SIZE_RESTORED);
    win32_dispatch_messages();
    ASSERT_EQ(painted.size(), 3u);
    EXPECT_EQ(painted[2].right, 50);
    EXPECT_EQ(painted[2].bottom, 30);

    // Painted while nothing is invalid: an empty area, and the context of a common window is freed
    // by EndPaint (the fixture counts it).
    register_class("CommonClass", 0);
    HWND const common =
        CreateWindowExA(0, "CommonClass", "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    PAINTSTRUCT ps;
    HDC const dc = BeginPaint(common, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ps.rcPaint.right - ps.rcPaint.left, 0);
    EXPECT_EQ(win32_live_gdi_objects().contexts, 1);
    // A mismatched EndPaint must not free the context, or the proper call after it would fail.
    EXPECT_FALSE(EndPaint(w, &ps)) << "another window's";
    EXPECT_TRUE(EndPaint(common, &ps));
    EXPECT_EQ(BeginPaint(reinterpret_cast<HWND>(intptr_t(0x1234)), &ps), nullptr);
}

// The framebuffer follows the client size; what both sizes share is kept, the rest is black.
TEST_F(device_context_test, FramebufferFollowsTheClientSize) {
    std::vector<int> widths_seen;
    reaction() = [&](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        if (message == WM_SIZE) {
            HDC const dc = GetDC(window);
            widths_seen.push_back(win32_framebuffer(dc).width);
            EXPECT_EQ(win32_framebuffer(dc).width, LOWORD(lparam)) << "sized before WM_SIZE arrives";
            EXPECT_EQ(win32_framebuffer(dc).height, HIWORD(lparam));
            ReleaseDC(window, dc);
        }
        return DefWindowProcA(window, message, wparam, lparam);
    };
    HWND const w = drawing_window(30, 20);
    HDC const dc = GetDC(w);
    RECT const all{0, 0, 30, 20};
    HBRUSH const red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    ASSERT_TRUE(win32_resize_window(w, 10, 40, SIZE_RESTORED));
    // Fetched after the resize, through the context held from before it. Both sizes share 10 × 20
    // pixels, which gives the 200 red ones counted below; the row stride is 10 pixels of 3 bytes.
    win32_frame const f = win32_framebuffer(dc);
    EXPECT_EQ(f.width, 10);
    EXPECT_EQ(f.height, 40);
    EXPECT_EQ(f.stride, 30u);
    EXPECT_EQ(win32_pixel(w, 9, 19), (win32_rgb{255, 0, 0}));
    EXPECT_EQ(win32_pixel(w, 9, 20), (win32_rgb{0, 0, 0}));
    EXPECT_EQ(count_pixels(w, win32_rgb{255, 0, 0}), 200);
    EXPECT_EQ(widths_seen, (std::vector<int>{30, 10}));
    EXPECT_TRUE(DeleteObject(red));

    DestroyWindow(w);
    EXPECT_EQ(win32_framebuffer(dc).rgb, nullptr);
    EXPECT_TRUE(win32_read_pixels(w, 0, 0, 1, 1).empty());
}

// A client area too large to hold gets no framebuffer: drawing into it does nothing, and it gets
// one again when it shrinks.
TEST_F(device_context_test, HugeClientAreaHasNoFramebuffer) {
    // At 3 bytes a pixel this area would take 1.2 billion bytes. The window and its context still
    // exist, only without pixels, so Polyline succeeds while SetPixel, which has to report a
    // colour, answers CLR_INVALID.
    HWND const w = drawing_window(20000, 20000);
    HDC const dc = GetDC(w);
    EXPECT_EQ(win32_framebuffer(dc).rgb, nullptr);
    EXPECT_EQ(win32_framebuffer(dc).width, 0);
    POINT const line[] = {{0, 0}, {100, 100}};
    EXPECT_TRUE(Polyline(dc, line, 2));
    EXPECT_EQ(SetPixel(dc, 1, 1, 0), CLR_INVALID);
    ASSERT_TRUE(win32_resize_window(w, 30, 20, SIZE_RESTORED));
    EXPECT_EQ(win32_framebuffer(dc).width, 30);
    EXPECT_EQ(win32_pixel(w, 29, 19), (win32_rgb{0, 0, 0}));
}

}  // namespace

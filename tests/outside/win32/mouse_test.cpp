/*
 * Feeds mouse input to windows and checks the messages that come of it: their kinds and order, the
 * position packed into lParam, and the button and key bits in wParam. Input first waits in the
 * message queue. A test then either takes the messages out with PeekMessageA, so that no window
 * procedure handles them, or dispatches them and looks at what the procedure received, through
 * seen() or a reaction() of its own.
 */
#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::reaction;
using win32_fixture::seen;
using win32_fixture::win32_test;

using mouse_test = win32_test;

TEST_F(mouse_test, MoveReachesTheProcedureWithPositionAndKeys) {
    HWND const w = make_window();
    seen().clear();
    EXPECT_TRUE(win32_mouse_move(w, 17, 300, MK_SHIFT));
    EXPECT_TRUE(seen().empty()) << "the move waits in the queue";
    EXPECT_EQ(win32_dispatch_messages(), 1);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].window, w);
    EXPECT_EQ(seen()[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(LOWORD(seen()[0].lparam), 17);
    EXPECT_EQ(HIWORD(seen()[0].lparam), 300);
    EXPECT_EQ(seen()[0].wparam, 4u);
}

TEST_F(mouse_test, PositionsLeftOfTheWindowKeepTheirSignInTheWords) {
    HWND const w = make_window();
    win32_mouse_move(w, -3, -1, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, w, 0, 0, PM_REMOVE));
    // LOWORD gives an unsigned word, so −3 reads as 65533 until the cast. The whole parameter is
    // 0xFFFFFFFD, which is positive only in an LPARAM wider than 32 bits.
    EXPECT_EQ(int16_t(LOWORD(m.lParam)), -3);
    EXPECT_EQ(int16_t(HIWORD(m.lParam)), -1);
    EXPECT_GE(m.lParam, 0) << "the parameter itself is the two words, not sign-extended";
}

struct button_case {
    win32_button button;
    UINT down, up, double_click;
    WPARAM held;
};

button_case const buttons[] = {
    {win32_button::left, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON},
    {win32_button::middle, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON},
    {win32_button::right, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON},
};

// Empties the queue in order, for all windows at once because of the null handle, and dispatches
// nothing.
std::vector<MSG> take_all() {
    std::vector<MSG> got;
    for (MSG m; PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);)
        got.push_back(m);
    return got;
}

TEST_F(mouse_test, ButtonsGiveTheirMessagesWithTheirOwnBitWhileDown) {
    HWND const w = make_window();
    for (button_case const &b : buttons) {
        SCOPED_TRACE(b.down);
        // The press is fed without the button's own bit and the release with it, but the messages
        // must show the reverse: the bit is set in the press and cleared in the release.
        EXPECT_TRUE(win32_mouse_down(w, b.button, 5, 6, MK_CONTROL));
        EXPECT_TRUE(win32_mouse_up(w, b.button, 7, 8, MK_CONTROL | b.held));
        std::vector<MSG> const got = take_all();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].message, b.down);
        EXPECT_EQ(got[0].wParam, MK_CONTROL | b.held);
        EXPECT_EQ(got[0].lParam, MAKELPARAM(5, 6));
        EXPECT_EQ(got[1].message, b.up);
        EXPECT_EQ(got[1].wParam, MK_CONTROL) << "the button is up by its release";
        EXPECT_EQ(got[1].lParam, MAKELPARAM(7, 8));
    }
}

TEST_F(mouse_test, DoubleClicksNeedTheClassStyle) {
    // Without CS_DBLCLKS in the class, the second press of a double click has to arrive as an
    // ordinary press.
    register_class("NoDoubles", CS_OWNDC);
    HWND const doubles = make_window();
    HWND const singles =
        CreateWindowExA(0, "NoDoubles", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(singles, nullptr);
    for (button_case const &b : buttons) {
        SCOPED_TRACE(b.down);
        EXPECT_TRUE(win32_mouse_double_click(doubles, b.button, 9, 10, MK_SHIFT));
        EXPECT_TRUE(win32_mouse_double_click(singles, b.button, 9, 10, 0));
        std::vector<UINT> got, wparams;
        for (MSG const &m : take_all()) {
            got.push_back(m.message);
            wparams.push_back(UINT(m.wParam));
        }
        // Four messages for each window. The first window's second press is the double click, with
        // shift in all four wParams; the second window gets two plain clicks. The button's bit h
        // is in the presses and absent from the releases.
        EXPECT_EQ(got, (std::vector<UINT>{b.down, b.up, b.double_click, b.up, b.down, b.up, b.down, b.up}));
        UINT const s = UINT(MK_SHIFT), h = UINT(b.held);
        EXPECT_EQ(wparams, (std::vector<UINT>{s | h, s, s | h, s, h, 0, h, 0}));
    }
}

TEST_F(mouse_test, DeadWindowsTakeNoMouse) {
    HWND const w = make_window();
    ASSERT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(win32_mouse_move(w, 1, 1, 0));
    EXPECT_FALSE(win32_mouse_down(w, win32_button::left, 1, 1, 0));
    EXPECT_FALSE(win32_mouse_up(w, win32_button::left, 1, 1, 0));
    EXPECT_FALSE(win32_mouse_double_click(w, win32_button::left, 1, 1, 0));
    EXPECT_TRUE(take_all().empty());
}

// A procedure that, like the view window's, folds the moves already queued into the one it
// handles, by looking at the next mouse message without taking it.
TEST_F(mouse_test, QueuedMovesFoldIntoOneThroughARangedLook) {
    HWND const w = make_window();
    std::vector<std::pair<UINT, LPARAM>> handled;
    reaction() = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_MOUSEMOVE) {
            MSG next;
            // The look covers all mouse messages and not just moves, so a queued press ends the
            // folding. Looking for moves alone would find the move to 4, 4 behind the press and
            // pull it ahead. The removal uses the same range, so it takes the message just seen.
            while (PeekMessageA(&next, h, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) && next.message == WM_MOUSEMOVE) {
                lp = next.lParam;
                PeekMessageA(&next, h, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE);
            }
        }
        if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST)
            handled.emplace_back(m, lp);
        return DefWindowProcA(h, m, wp, lp);
    };
    win32_mouse_move(w, 1, 1, 0);
    win32_mouse_move(w, 2, 2, 0);
    win32_mouse_move(w, 3, 3, 0);
    win32_mouse_down(w, win32_button::left, 3, 3, 0);
    win32_mouse_move(w, 4, 4, MK_LBUTTON);
    // Five inputs but three dispatches, as the procedure itself removes the moves to 2, 2 and 3, 3
    // while handling the first.
    EXPECT_EQ(win32_dispatch_messages(), 3);
    EXPECT_EQ(handled, (std::vector<std::pair<UINT, LPARAM>>{
                           {WM_MOUSEMOVE, MAKELPARAM(3, 3)}, {WM_LBUTTONDOWN, MAKELPARAM(3, 3)},
                           {WM_MOUSEMOVE, MAKELPARAM(4, 4)}}));
}

}  // namespace

/*
 * Checks the order in which queued messages are retrieved, the filters by window and by range,
 * dispatch to window procedures, nested sends and the clock that drives timers and waits. Messages
 * are posted or provoked, for example by InvalidateRect, then taken out by `take_all` or handed to
 * the windows by win32_dispatch_messages. What a window procedure received is read back from
 * `seen`, and `reaction` lets a test supply the handling. Time is simulated: the tests set or
 * advance it, and WaitMessage moves it on to the next timer.
 */
#include <functional>
#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::messages_of;
using win32_fixture::reaction;
using win32_fixture::seen;
using win32_fixture::win32_test;

using message_queue_test = win32_test;

// wParam is left out, so comparing these does not check a timer's number or a mouse message's
// buttons.
struct retrieved {
    HWND window;
    UINT message;
    LPARAM lparam;
    bool operator==(retrieved const &) const = default;
};

// Empties the queue, or with a filter only that window's share. The loop ends because taking a
// WM_PAINT with PM_REMOVE also settles the pending paint here; if it stayed pending, the same
// message would come back forever.
std::vector<retrieved> take_all(HWND filter = nullptr) {
    std::vector<retrieved> got;
    for (MSG m; PeekMessageA(&m, filter, 0, 0, PM_REMOVE);)
        got.push_back(retrieved{m.hwnd, m.message, m.lParam});
    return got;
}

struct queue_case {
    char const *name;
    // Both are functions of the handles, because the windows are made anew for each row and are
    // not known when the table is written.
    std::function<void(HWND shown, HWND hidden)> fill;
    std::function<std::vector<retrieved>(HWND shown, HWND hidden)> want;
};

TEST_F(message_queue_test, RetrievalOrder) {
    queue_case const cases[] = {
        {"empty queue", [](HWND, HWND) {}, [](HWND, HWND) { return std::vector<retrieved>{}; }},
        {"three moves then a press, in order",
         [](HWND w, HWND) {
             for (int x = 1; x <= 3; ++x)
                 win32_post_message(w, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(x), 9));
             win32_post_message(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 9));
         },
         [](HWND w, HWND) {
             return std::vector<retrieved>{{w, WM_MOUSEMOVE, MAKELPARAM(1, 9)},
                                           {w, WM_MOUSEMOVE, MAKELPARAM(2, 9)},
                                           {w, WM_MOUSEMOVE, MAKELPARAM(3, 9)},
                                           {w, WM_LBUTTONDOWN, MAKELPARAM(3, 9)}};
         }},
        {"however often invalidated, one paint",
         [](HWND w, HWND) {
             InvalidateRect(w, nullptr, 1);
             RECT const part{5, 5, 10, 10};
             InvalidateRect(w, &part, 0);
             InvalidateRect(w, nullptr, 0);
         },
         [](HWND w, HWND) { return std::vector<retrieved>{{w, WM_PAINT, 0}}; }},
        {"posted before paint before timer",
         [](HWND w, HWND) {
             // Timer, paint and post are set up in the reverse of the expected order, so the
             // result shows rank and not arrival. The clock moves exactly the 10 ms the timer
             // needs to fall due.
             SetTimer(w, 5, 10, nullptr);
             win32_advance_clock(10);
             InvalidateRect(w, nullptr, 0);
             win32_post_message(w, WM_CLOSE, 0, 0);
         },
         [](HWND w, HWND) {
             return std::vector<retrieved>{{w, WM_CLOSE, 0}, {w, WM_PAINT, 0}, {w, WM_TIMER, 0}};
         }},
        {"a hidden window is not painted",
         [](HWND, HWND hidden) { InvalidateRect(hidden, nullptr, 0); },
         [](HWND, HWND) { return std::vector<retrieved>{}; }},
        {"every window invalidated at once",
         [](HWND, HWND) { InvalidateRect(nullptr, nullptr, 0); },
         [](HWND w, HWND) { return std::vector<retrieved>{{w, WM_PAINT, 0}}; }},
        {"an empty rectangle paints nothing",
         [](HWND w, HWND) {
             RECT const outside{500, 500, 600, 600};
             InvalidateRect(w, &outside, 0);
         },
         [](HWND, HWND) { return std::vector<retrieved>{}; }},
        {"thread messages come too",
         [](HWND w, HWND) {
             win32_post_message(nullptr, 0x8001, 0, 42);
             win32_post_message(w, 0x8002, 0, 43);
         },
         [](HWND w, HWND) { return std::vector<retrieved>{{nullptr, 0x8001, 42}, {w, 0x8002, 43}}; }},
        {"a destroyed window's messages go with it",
         [](HWND w, HWND hidden) {
             win32_post_message(hidden, 0x8001, 0, 1);
             win32_post_message(w, 0x8002, 0, 2);
             DestroyWindow(hidden);
         },
         [](HWND w, HWND) { return std::vector<retrieved>{{w, 0x8002, 2}}; }},
    };
    for (queue_case const &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes first, and the class is then registered again before windows are made,
        // so no row sees what an earlier one left.
        win32_reset();
        win32_set_clock(1000);
        register_class("RecordingClass");
        HWND const shown = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        HWND const hidden = make_window();
        take_all();
        c.fill(shown, hidden);
        EXPECT_EQ(take_all(), c.want(shown, hidden));
        MSG m;
        EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) << "nothing is left behind";
    }
}

TEST_F(message_queue_test, RangedLookSeesTheNextMouseMessageWithoutTakingIt) {
    HWND const w = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    take_all();
    win32_post_message(w, WM_CLOSE, 0, 0);
    win32_post_message(w, WM_MOUSEMOVE, 0, MAKELPARAM(4, 5));
    win32_post_message(w, WM_RBUTTONUP, 0, MAKELPARAM(6, 7));
    InvalidateRect(w, nullptr, 0);
    MSG m;
    // Looking with PM_NOREMOVE leaves the message in place, so the second look finds the same one.
    // WM_CLOSE was posted earlier but lies outside the range and is passed over.
    for (int twice = 0; twice < 2; ++twice) {
        ASSERT_TRUE(PeekMessageA(&m, w, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
        EXPECT_EQ(m.message, WM_MOUSEMOVE);
        EXPECT_EQ(m.lParam, MAKELPARAM(4, 5));
    }
    ASSERT_TRUE(PeekMessageA(&m, w, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    ASSERT_TRUE(PeekMessageA(&m, w, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_RBUTTONUP);
    EXPECT_FALSE(PeekMessageA(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&m, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ((take_all(w)), (std::vector<retrieved>{{w, WM_CLOSE, 0}, {w, WM_RBUTTONUP, MAKELPARAM(6, 7)},
                                                       {w, WM_PAINT, 0}}));
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(message_queue_test, WindowFilterAndThreadFilter) {
    HWND const a = make_window();
    HWND const b = make_window();
    // The handle value -1 asks for messages posted without a window.
    HWND const thread_only = reinterpret_cast<HWND>(intptr_t(-1));
    win32_post_message(a, 0x8001, 0, 1);
    win32_post_message(nullptr, 0x8002, 0, 2);
    win32_post_message(b, 0x8003, 0, 3);
    EXPECT_EQ(take_all(b), (std::vector<retrieved>{{b, 0x8003, 3}}));
    EXPECT_EQ(take_all(thread_only), (std::vector<retrieved>{{nullptr, 0x8002, 2}}));
    EXPECT_EQ(take_all(), (std::vector<retrieved>{{a, 0x8001, 1}}));
    EXPECT_FALSE(win32_post_message(reinterpret_cast<HWND>(uintptr_t(0x1234000)), 0x8001, 0, 0));
}

TEST_F(message_queue_test, MessagesCarryTheTimeAndTheCursor) {
    HWND const w = make_window(WS_OVERLAPPEDWINDOW, nullptr, 100, 200);
    // The clock is wider than 32 bits and the message time keeps the low 32: 0x100000010 becomes
    // 0x10.
    win32_set_clock(0x1'0000'0010);
    win32_mouse_move(w, 3, 4, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.time, DWORD(0x10));
    // The cursor is in screen coordinates: window corner, then 4 right and 24 down to the client
    // area, then the position given, so 107 and 228.
    EXPECT_EQ(m.pt.x, 100 + 4 + 3);
    EXPECT_EQ(m.pt.y, 200 + 24 + 4);
}

TEST_F(message_queue_test, DefaultPaintValidates) {
    HWND const w = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    take_all();
    InvalidateRect(w, nullptr, 0);
    MSG m;
    // Only a look: PM_REMOVE would settle the paint itself, and the check after DefWindowProcA
    // would prove nothing.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    DefWindowProcA(w, WM_PAINT, 0, 0);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(message_queue_test, ShowingAWindowPaintsItOnce) {
    HWND const w = make_window();
    EXPECT_TRUE(take_all().empty());
    ShowWindow(w, SW_SHOWNORMAL);
    ShowWindow(w, SW_SHOWNORMAL);
    EXPECT_EQ(take_all(), (std::vector<retrieved>{{w, WM_PAINT, 0}}));
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, 0);
    EXPECT_TRUE(take_all().empty());
    ShowWindow(w, SW_SHOWNORMAL);
    EXPECT_EQ(take_all(), (std::vector<retrieved>{{w, WM_PAINT, 0}})) << "the hidden window's paint waited";
}

TEST_F(message_queue_test, DispatchHandsMessagesToTheirProcedures) {
    HWND const a = make_window();
    HWND const b = make_window();
    // Making the windows may already have sent messages to their procedure; dropping them lets the
    // indices below start at 0.
    seen().clear();
    win32_post_message(a, 0x8001, 11, 12);
    win32_post_message(nullptr, 0x8002, 0, 0);
    win32_post_message(b, 0x8003, 0, 0);
    // The thread message counts as dispatched although no procedure receives it, hence 3 here and
    // 2 below.
    EXPECT_EQ(win32_dispatch_messages(), 3);
    ASSERT_EQ(seen().size(), 2u) << "a thread message has no procedure";
    EXPECT_EQ(seen()[0].window, a);
    EXPECT_EQ(seen()[0].message, 0x8001u);
    EXPECT_EQ(seen()[0].wparam, 11u);
    EXPECT_EQ(seen()[0].lparam, 12);
    EXPECT_EQ(seen()[1].window, b);
    EXPECT_EQ(win32_dispatch_messages(), 0);
    EXPECT_EQ(win32_dispatch_message(nullptr), 0);
}

TEST_F(message_queue_test, SentMessagesRunAtOnceAndReentrantly) {
    HWND const w = make_window();
    std::vector<int> trail;
    // Trace of the send: 0x8001 pushes 1, the pump inside it runs the queued 0x8002 and pushes 2,
    // the nested send of 0x8003 pushes 3 and answers 33, then the outer handler pushes 4 and
    // answers 11. The lambda refers to `trail`, which must live as long as these messages can
    // reach it.
    reaction() = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == 0x8001) {
            trail.push_back(1);
            // A handler that pumps: the queued message and a nested send both run inside it.
            win32_post_message(h, 0x8002, 0, 0);
            win32_dispatch_messages();
            EXPECT_EQ(win32_send_message(h, 0x8003, 0, 0), 33);
            trail.push_back(4);
            return 11;
        }
        if (m == 0x8002)
            trail.push_back(2);
        if (m == 0x8003) {
            trail.push_back(3);
            return 33;
        }
        return DefWindowProcA(h, m, wp, lp);
    };
    seen().clear();
    EXPECT_EQ(win32_send_message(w, 0x8001, 0, 0), 11);
    EXPECT_EQ(trail, (std::vector<int>{1, 2, 3, 4}));
    // Messages are recorded on arrival, so the outer 0x8001 comes first although it finishes last.
    EXPECT_EQ(messages_of(w), (std::vector<UINT>{0x8001, 0x8002, 0x8003}));
}

TEST_F(message_queue_test, WaitReturnsForNewsAndOtherwiseWaitsForTheNextTimer) {
    HWND const w = make_window();
    take_all();
    uint64_t const start = win32_clock_ms();
    EXPECT_TRUE(WaitMessage()) << "nothing can arrive: the wait returns";
    EXPECT_EQ(win32_clock_ms(), start);

    win32_post_message(w, 0x8001, 0, 0);
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(win32_clock_ms(), start) << "a message arrived since the last look";

    // A message looked at and left in the queue is no news: the wait goes on to the timer.
    UINT_PTR const id = SetTimer(nullptr, 0, 25, nullptr);
    MSG m;
    // This look finds no timer, but it marks everything queued as seen, the waiting 0x8001
    // included. Without it the next WaitMessage would return at once and the clock would stand
    // still.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(win32_clock_ms(), start + 25);
    EXPECT_TRUE(WaitMessage()) << "the elapsed timer has not been looked at";
    EXPECT_EQ(win32_clock_ms(), start + 25);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.wParam, id);

    // Invalidating is news as well.
    ShowWindow(w, SW_SHOWNORMAL);
    take_all();
    InvalidateRect(w, nullptr, 0);
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(win32_clock_ms(), start + 25);
    take_all();
    // Nothing new is left, so the wait runs to the timer's next period, 25 ms after the first.
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(win32_clock_ms(), start + 50);
}

}  // namespace

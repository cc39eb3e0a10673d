/*
 * Checks timers, waiting and the tick count, mostly on a virtual clock that the fixture starts at
 * 1000 ms. Time passes there when a test advances the clock or when WaitMessage moves it on to the
 * next due timer, so exact times can be expected. WM_TIMER messages are then fetched with
 * PeekMessageA or dispatched to a callback. The last test switches to the real clock and can
 * therefore check only bounds.
 */
#include <time.h>

#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::win32_test;

using timer_test = win32_test;

// When SetTimer fails, timer stays 0 and so do the other fields.
struct short_sleep {
    int timer_messages = 0;
    WPARAM last_identifier = 0;
    UINT_PTR timer = 0;
};

// The short sleep of the view library: a thread timer asked for as 123, waited for with the tick
// count before and after each wait; other messages stay queued.
short_sleep sleep_as_the_views_do(UINT ms) {
    short_sleep s;
    s.timer = SetTimer(nullptr, 123, ms, nullptr);
    if (s.timer == 0)
        return s;
    DWORD const start = GetTickCount();
    DWORD const end = start + ms;
    // The second condition ends the wait if the tick count wraps round below its start.
    for (DWORD now = start; now < end && now >= start; now = GetTickCount()) {
        WaitMessage();
        MSG m;
        if (PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            ++s.timer_messages;
            s.last_identifier = m.wParam;
            // Only the identifier asked for ends the loop early. A timer that was given another
            // one leaves the loop through the time check instead.
            if (m.wParam == 123)
                break;
        }
    }
    // Must use the identifier SetTimer returned, as 123 need not name this timer.
    KillTimer(nullptr, s.timer);
    return s;
}

TEST_F(timer_test, ShortSleepEndsAfterItsTimeWithOneTimerMessage) {
    HWND const w = make_window();
    // Posted before the sleep, so it is waiting in the queue all the while and would show if the
    // sleep took more than timer messages.
    win32_post_message(w, 0x8001, 0, 0);
    uint64_t const start = win32_clock_ms();
    short_sleep const s = sleep_as_the_views_do(40);
    ASSERT_NE(s.timer, 0u);
    EXPECT_EQ(win32_clock_ms(), start + 40);
    EXPECT_EQ(s.timer_messages, 1);
    EXPECT_EQ(s.last_identifier, s.timer) << "the message carries the identifier SetTimer gave";
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "the other message stayed";
    EXPECT_EQ(m.message, 0x8001u);
    // Long enough for 25 more periods, had the timer been left running.
    win32_advance_clock(1000);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "the timer was killed";
}

TEST_F(timer_test, ThreadTimersGetIdentifiersOfTheirOwn) {
    UINT_PTR const a = SetTimer(nullptr, 123, 50, nullptr);
    UINT_PTR const b = SetTimer(nullptr, 123, 50, nullptr);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b) << "an identifier that names no thread timer is not taken";
    // Asking by a thread timer's own identifier resets that timer.
    win32_advance_clock(30);
    // Thirty ms in, a is moved from its due time of 50 to 130, while b stays due at 50.
    EXPECT_EQ(SetTimer(nullptr, a, 100, nullptr), a);
    win32_advance_clock(20);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.wParam, b);
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // The clock is now at 130. Timer b has been due again since 100, yet the first message must be
    // a's.
    win32_advance_clock(80);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.wParam, a);
}

TEST_F(timer_test, WindowTimersKeepTheirIdentifierAndDieWithTheWindow) {
    HWND const w = make_window();
    EXPECT_EQ(SetTimer(w, 7, 20, nullptr), 7u);
    win32_advance_clock(20);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 7u);
    ASSERT_TRUE(DestroyWindow(w));
    // Five periods pass without a message, as destroying the window removed its timer.
    win32_advance_clock(100);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(SetTimer(w, 7, 20, nullptr), 0u) << "a dead window takes no timer";
    EXPECT_FALSE(KillTimer(w, 7));
}

TEST_F(timer_test, KillTimerStopsTheMessages) {
    HWND const w = make_window();
    UINT_PTR const t = SetTimer(nullptr, 0, 10, nullptr);
    SetTimer(w, 3, 10, nullptr);
    // Both timers are due here but not yet fetched, so killing them has to withdraw the waiting
    // messages as well.
    win32_advance_clock(10);
    EXPECT_TRUE(KillTimer(nullptr, t));
    EXPECT_TRUE(KillTimer(w, 3));
    EXPECT_FALSE(KillTimer(w, 3));
    EXPECT_FALSE(KillTimer(nullptr, t));
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "not even the one already due";
    uint64_t const now = win32_clock_ms();
    // With nothing to wait for, WaitMessage must return with the clock unmoved instead of
    // blocking.
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(win32_clock_ms(), now) << "no timer left to wait for";
}

TEST_F(timer_test, ARepeatingTimerKeepsItsBeatAndNeverPilesUp) {
    uint64_t const start = win32_clock_ms();
    UINT_PTR const t = SetTimer(nullptr, 0, 30, nullptr);
    win32_advance_clock(100);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, t);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "one message however long overdue";
    EXPECT_TRUE(WaitMessage());
    // The beats at 30, 60 and 90 gave a single message. The next falls at 120, counted from the
    // start, and not at 130, a period after the late fetch.
    EXPECT_EQ(win32_clock_ms(), start + 120);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(timer_test, PeriodsAreHeldToTenMilliseconds) {
    uint64_t const start = win32_clock_ms();
    SetTimer(nullptr, 0, 0, nullptr);
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(win32_clock_ms(), start + 10);
}

// A timer callback is a plain function and cannot capture, so it finds the test's vector through
// this pointer. It must be set before a message is dispatched.
std::vector<DWORD> *callback_times = nullptr;

void note_timer(HWND window, UINT message, UINT_PTR id, DWORD time) {
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    EXPECT_NE(id, 0u);
    callback_times->push_back(time);
}

TEST_F(timer_test, DispatchRunsTheTimersCallback) {
    std::vector<DWORD> times;
    callback_times = &times;
    UINT_PTR const t = SetTimer(nullptr, 0, 15, note_timer);
    win32_advance_clock(15);
    MSG m;
    // Left in the queue so that the dispatch below still finds it.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(&note_timer));
    EXPECT_EQ(win32_dispatch_messages(), 1);
    // The fixture's starting time of 1000 plus the period of 15.
    EXPECT_EQ(times, std::vector<DWORD>{DWORD(1015)});
    KillTimer(nullptr, t);
    // The vector is local to this test, so the pointer must not outlive it.
    callback_times = nullptr;
}

TEST_F(timer_test, TickCountWrapsAsADwordWhileTimersGoOn) {
    // Five ms short of 2³². The timer's 40 ms then end at 2³² + 35, whose low 32 bits are 0x23.
    win32_set_clock(0xFFFF'FFFBull);
    EXPECT_EQ(GetTickCount(), DWORD(0xFFFFFFFB));
    UINT_PTR const t = SetTimer(nullptr, 0, 40, nullptr);
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(win32_clock_ms(), 0x1'0000'0023ull);
    EXPECT_EQ(GetTickCount(), DWORD(0x23));
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, t);
    EXPECT_EQ(m.time, DWORD(0x23));
    // A whole turn of the 32-bit count leaves the tick count unchanged.
    win32_advance_clock(uint64_t(1) << 32);
    EXPECT_EQ(GetTickCount(), DWORD(0x23));
}

TEST_F(timer_test, RealClockFollowsTheMonotonicClockAndWaitsForReal) {
    win32_use_real_clock();
    EXPECT_FALSE(win32_clock_is_virtual());
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Read before the layer's clock and cut to whole milliseconds, so the layer can only be equal
    // or later.
    uint64_t const before = uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
    uint64_t const layer = win32_clock_ms();
    EXPECT_GE(layer, before);
    EXPECT_LT(layer - before, 60000u);
    // The unsigned difference stays right even if the tick count has wrapped.
    EXPECT_EQ(GetTickCount() - DWORD(layer) < 60000u, true);

    UINT_PTR const id = SetTimer(nullptr, 0, 10, nullptr);
    EXPECT_TRUE(WaitMessage());
    EXPECT_GE(win32_clock_ms(), layer + 10);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.wParam, id);

    // Advancing a real clock holds it at the present first.
    win32_advance_clock(5);
    EXPECT_TRUE(win32_clock_is_virtual());
    // At least 10 ms from the real wait plus the 5 ms advanced.
    EXPECT_GE(win32_clock_ms(), layer + 15);
}

}  // namespace

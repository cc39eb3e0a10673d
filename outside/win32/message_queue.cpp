/*
 * Answers the message loop from three sources in a fixed order: posted messages, then windows
 * waiting to be painted, then elapsed timers. Only posted messages are stored; paint and timer
 * messages are made at the moment PeekMessageA looks. That look also clears arrived and marks
 * elapsed timers seen, and WaitMessage reads both, so it returns at once for news but not for
 * something the caller has already looked at and left.
 */
#include "outside/win32/message_queue.h"

#include <stddef.h>
#include <time.h>

#include <deque>
#include <vector>

#include "outside/win32/layer_internal.h"
#include "outside/win32/tick_count.h"
#include "outside/win32/window.h"

namespace {

struct timer {
    HWND window;
    UINT_PTR id;
    uint64_t period;
    TIMERPROC callback;
    uint64_t due;
    bool seen;  // elapsed, and looked at since
};

struct queue_state {
    std::deque<MSG> posted;
    std::vector<timer> timers;  // creation order
    bool arrived = false;       // something came since the last look at the queue
    POINT cursor{0, 0};
    UINT_PTR next_thread_timer = 0x4A00;
};

queue_state &state() {
    static queue_state *s = new queue_state;
    return *s;
}

HWND const thread_only = reinterpret_cast<HWND>(intptr_t(-1));

bool in_range(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (first <= message && message <= last);
}

// The pointer goes into the timers vector, so it must not be used after a timer is added or
// erased.
timer *find_timer(HWND window, UINT_PTR id) {
    for (timer &t : state().timers)
        if (t.window == window && t.id == id)
            return &t;
    return nullptr;
}

MSG message_of(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return MSG{window, message, wparam, lparam, GetTickCount(), state().cursor};
}

// The next due time after now, on the timer's own beat.
void restart(timer &t, uint64_t now) {
    // Missed beats merge into one: due 100, period 50 and now 230 give 100 + (130 / 50 + 1) × 50 =
    // 250. The period must not be 0, which SetTimer's minimum of 10 ensures.
    if (t.due <= now)
        t.due += ((now - t.due) / t.period + 1) * t.period;
    t.seen = false;
}

void sleep_until(uint64_t ms) {
    // A signal can end nanosleep early, so the clock is read again until the time has come.
    for (uint64_t now = win32_layer::now_ms(); now < ms; now = win32_layer::now_ms()) {
        uint64_t const wait = ms - now;
        timespec const span{static_cast<time_t>(wait / 1000), static_cast<long>(wait % 1000) * 1000000L};
        nanosleep(&span, nullptr);
    }
}

}  // namespace

namespace win32_layer {

bool passes_window_filter(HWND filter, HWND window) {
    if (filter == nullptr)
        return true;
    if (filter == thread_only)
        return window == nullptr;
    return window == filter;
}

void wake_waiter() { state().arrived = true; }

void set_cursor(POINT at) { state().cursor = at; }

POINT cursor() { return state().cursor; }

bool post(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (window != nullptr && !window_alive(window))
        return false;
    state().posted.push_back(message_of(window, message, wparam, lparam));
    wake_waiter();
    return true;
}

void forget_window(HWND window) {
    queue_state &s = state();
    for (auto at = s.posted.begin(); at != s.posted.end();)
        at = at->hwnd == window ? s.posted.erase(at) : at + 1;
    for (size_t k = 0; k < s.timers.size();)
        if (s.timers[k].window == window)
            s.timers.erase(s.timers.begin() + static_cast<ptrdiff_t>(k));
        else
            ++k;
}

void reset_queue() {
    queue_state &s = state();
    s.posted.clear();
    s.timers.clear();
    s.arrived = false;
    s.cursor = POINT{0, 0};
}

}  // namespace win32_layer

extern "C" {

BOOL PeekMessageA(MSG *message, HWND window, UINT first, UINT last, UINT remove) {
    queue_state &s = state();
    uint64_t const now = win32_layer::now_ms();
    // Cleared even when the filter hides what came, so a later WaitMessage may wait while that
    // message is still queued.
    s.arrived = false;
    for (timer &t : s.timers)
        if (t.due <= now)
            t.seen = true;
    if (message == nullptr)
        return 0;
    bool const take = (remove & PM_REMOVE) != 0;
    for (auto at = s.posted.begin(); at != s.posted.end(); ++at)
        if (in_range(at->message, first, last) && win32_layer::passes_window_filter(window, at->hwnd)) {
            *message = *at;
            if (take)
                s.posted.erase(at);
            return 1;
        }
    if (in_range(WM_PAINT, first, last))
        if (HWND const painted = win32_layer::next_window_to_paint(window)) {
            *message = message_of(painted, WM_PAINT, 0, 0);
            if (take)
                win32_layer::paint_retrieved(painted);
            return 1;
        }
    if (in_range(WM_TIMER, first, last))
        for (timer &t : s.timers)
            if (t.due <= now && win32_layer::passes_window_filter(window, t.window)) {
                *message = message_of(t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.callback));
                // Without removal the timer stays due and the next look finds it again, while
                // WaitMessage passes over it as seen.
                if (take)
                    restart(t, now);
                return 1;
            }
    return 0;
}

BOOL WaitMessage() {
    queue_state &s = state();
    if (s.arrived)
        return 1;
    uint64_t const now = win32_layer::now_ms();
    bool any = false;
    uint64_t next = 0;
    for (timer const &t : s.timers) {
        if (t.due <= now) {
            if (!t.seen)
                return 1;
            continue;
        }
        if (!any || t.due < next)
            next = t.due;
        any = true;
    }
    // With no timer still to come there is no time to wait for, so it answers instead of blocking.
    if (!any)
        return 1;
    // A virtual clock jumps straight to the earliest due time: with timers due at 250 and 300 it
    // goes from 200 to 250.
    if (win32_layer::clock_is_virtual())
        win32_layer::set_virtual_now(next);
    else
        sleep_until(next);
    return 1;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC callback) {
    if (window != nullptr && !win32_layer::window_alive(window))
        return 0;
    queue_state &s = state();
    uint64_t const period = milliseconds < 10 ? 10 : milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : milliseconds;
    // An existing timer is restarted in place with its new period and callback. For a null window,
    // an id that no timer has is replaced by a fresh one.
    timer *t = window != nullptr || id != 0 ? find_timer(window, id) : nullptr;
    if (t == nullptr) {
        if (window == nullptr) {
            do
                id = s.next_thread_timer++;
            while (id == 0 || find_timer(nullptr, id) != nullptr);
        }
        s.timers.push_back(timer{window, id, period, callback, 0, false});
        t = &s.timers.back();
    }
    t->period = period;
    t->callback = callback;
    t->due = win32_layer::now_ms() + period;
    t->seen = false;
    // 0 means failure, so a window's timer with id 0 answers 1; it is still stored, and killed,
    // under 0.
    return id != 0 ? id : 1;
}

// Timer messages are made when PeekMessageA looks, so a killed timer leaves none waiting in the
// queue.
BOOL KillTimer(HWND window, UINT_PTR id) {
    queue_state &s = state();
    for (size_t k = 0; k < s.timers.size(); ++k)
        if (s.timers[k].window == window && s.timers[k].id == id) {
            s.timers.erase(s.timers.begin() + static_cast<ptrdiff_t>(k));
            return 1;
        }
    return 0;
}

}  // extern "C"

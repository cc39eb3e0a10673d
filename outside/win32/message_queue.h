#pragma once
// The process's message queue and its timers. Posted messages are retrieved in order; a window
// with a pending paint gives WM_PAINT and an elapsed timer WM_TIMER when no posted message
// passes the filter. Timers run on the layer's clock (tick_count.h): with the virtual clock a
// wait advances the clock to the next timer instead of sleeping.

#include "outside/win32/win32_types.h"

extern "C" {

// Takes (PM_REMOVE) or looks at (PM_NOREMOVE) the first message for the window (null: every
// window and the thread's own messages; (HWND)-1: the thread's own only) whose number lies in
// [first, last] (0, 0: any). 0 when none waits.
BOOL PeekMessageA(MSG *message, HWND window, UINT first, UINT last, UINT remove);

// Returns at once when something arrived since the last look at the queue or a timer elapsed
// since; otherwise waits for the next timer. With no timer nothing can arrive: it returns.
BOOL WaitMessage();

// A timer of a window (identifier as given) or of the thread (null window: an identifier of the
// layer's own unless the given one names a thread timer already, which is then reset). The
// period is held to 10 ms at least. 0 for a dead window.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT_PTR id);

}

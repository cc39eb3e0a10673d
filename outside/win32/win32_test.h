#pragma once
// What tests do to the window layer and read back from it, in place of a user at the screen:
// messages sent and posted, a mouse moved and clicked, the queue pumped as an application's
// loop would, the clock set, and the windows, bells and message boxes the code left behind.

#include <stdint.h>

#include <string>
#include <vector>

#include "outside/win32/windows.h"

// Runs the window's procedure at once (re-entrantly when called from inside one); 0 for a dead
// window.
LRESULT win32_send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Queues a message for the window (null: for the thread); 0 for a dead window.
BOOL win32_post_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Hands a retrieved message to its window's procedure, or a WM_TIMER carrying a callback to the
// callback, as an application's loop does; answers the procedure's result.
LRESULT win32_dispatch_message(MSG const *message);

// Takes and dispatches every waiting message, in order; answers how many.
int win32_dispatch_messages();

// The mouse in the window's client area: queues the messages the window system makes, with the
// position in the low and high words of lParam and the key and button state in wParam (the
// button's own bit set while it is down).
enum class win32_button { left, middle, right };
BOOL win32_mouse_move(HWND window, int x, int y, WPARAM keys);
BOOL win32_mouse_down(HWND window, win32_button button, int x, int y, WPARAM keys);
BOOL win32_mouse_up(HWND window, win32_button button, int x, int y, WPARAM keys);
// Press, release, press and release: the second press is a double click when the window's
// class has CS_DBLCLKS.
BOOL win32_mouse_double_click(HWND window, win32_button button, int x, int y, WPARAM keys);

// The user drags the frame: the client area becomes width × height and the window receives
// WM_SIZE of that kind.
BOOL win32_resize_window(HWND window, int width, int height, WPARAM kind);

// Live windows in creation order; a window's title (null for a dead window) and visibility.
std::vector<HWND> win32_live_windows();
char const *win32_window_text(HWND window);
BOOL win32_window_visible(HWND window);

// The clock: a virtual clock set to a time, moved on, or the real one again.
void win32_set_clock(uint64_t ms);
void win32_advance_clock(uint64_t ms);
void win32_use_real_clock();
bool win32_clock_is_virtual();
uint64_t win32_clock_ms();

// Message boxes and bells since the last reset, oldest first.
struct win32_message_box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
};
struct win32_bell {
    DWORD frequency;
    DWORD duration;
};
std::vector<win32_message_box> const &win32_message_boxes();
std::vector<win32_bell> const &win32_bells();

// Everything back to how it was at load, silently: no windows or classes, an empty queue, no
// timers, nothing recorded, the real clock, no debugger output.
void win32_reset();

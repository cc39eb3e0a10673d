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

// The display every context answers for: bits per pixel (24 at load) with the palette bit on at 8
// and below, the palette bit forced either way, and the screen's size in pixels (1280 × 1024 at
// load) with the millimetres a pixel (0.25 at load).
void win32_set_display_bits(int bits_per_pixel);
void win32_set_display_palette(bool palette);
void win32_set_screen(int width, int height, double mm_per_pixel);

// The pixels of a window or of a context's target, row by row from (x, y); empty unless the
// rectangle lies wholly inside.
struct win32_rgb {
    BYTE r, g, b;
    friend bool operator==(win32_rgb const &, win32_rgb const &) = default;
};
std::vector<win32_rgb> win32_read_pixels(HWND window, int x, int y, int width, int height);
std::vector<win32_rgb> win32_read_pixels(HDC dc, int x, int y, int width, int height);
// One pixel; black outside (read a rectangle to tell).
win32_rgb win32_pixel(HWND window, int x, int y);
win32_rgb win32_pixel(HDC dc, int x, int y);

// The window's picture as a binary PPM (P6) file; 0 when the window has none or the file cannot
// be written.
BOOL win32_write_ppm(HWND window, char const *path);

// The next CreateCompatibleBitmap fails, as when memory runs out.
void win32_fail_next_bitmap();

// GDI objects alive, stock objects and windows' own contexts not counted.
struct win32_gdi_counts {
    int pens, brushes, fonts, palettes, bitmaps, contexts;
    int total() const { return pens + brushes + fonts + palettes + bitmaps + contexts; }
};
win32_gdi_counts win32_live_gdi_objects();

// Everything back to how it was at load, silently: no windows or classes, an empty queue, no
// timers, nothing recorded, the real clock, no debugger output, no GDI objects but the stock ones,
// the display of 24 bits.
void win32_reset();

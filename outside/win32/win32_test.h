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

// GDI objects alive, stock objects and windows' own contexts not counted; metafiles of both
// kinds.
struct win32_gdi_counts {
    int pens, brushes, fonts, palettes, bitmaps, contexts, metafiles;
    int total() const { return pens + brushes + fonts + palettes + bitmaps + contexts + metafiles; }
};
win32_gdi_counts win32_live_gdi_objects();

// Plays an old-style metafile into the context as a program showing it in a rectangle does: the
// recorded window origin and extent (in MM_ANISOTROPIC) map onto the rectangle, whatever
// viewport extent was recorded; in MM_TEXT the recording is only moved to the rectangle's corner.
// 0 as PlayEnhMetaFile.
BOOL win32_play_metafile(HDC dc, HMETAFILE metafile, RECT const *rect);

// How the print dialog answers (cancelled at load): OK with a printer of that page size in
// pixels and millimetres, or cancelled.
struct win32_print_answer {
    bool ok;
    int horzres, vertres, horzsize, vertsize;
};
void win32_set_print_answer(win32_print_answer const &answer);

// The pages printed since the last reset, oldest first, rows from the top; and one page as a
// binary PPM (P6) file (0 for no such page or a file that cannot be written).
struct win32_page {
    std::string document;
    int width, height;
    std::vector<win32_rgb> pixels;
};
std::vector<win32_page> const &win32_printed_pages();
BOOL win32_write_page_ppm(size_t index, char const *path);

// The formats the clipboard holds, in the order they were put there, and the handle held for a
// format (null for none); a switch making every OpenClipboard fail.
std::vector<UINT> win32_clipboard_formats();
HANDLE win32_clipboard_data(UINT format);
void win32_fail_open_clipboard(bool fail);

// While on, every GlobalAlloc fails, as when memory runs out.
void win32_fail_global_alloc(bool fail);

// Global blocks, heap blocks and FormatMessageA buffers alive; files, mappings and views open.
struct win32_memory_counts {
    int global_blocks, heap_blocks, local_blocks;
};
win32_memory_counts win32_live_memory();
struct win32_file_counts {
    int files, mappings, views;
};
win32_file_counts win32_live_files();

// Everything back to how it was at load, silently: no windows or classes, an empty queue, no
// timers, nothing recorded, the real clock, no debugger output, no GDI objects but the stock ones,
// the display of 24 bits, no metafiles, pages, clipboard data, memory blocks or open files, the
// print dialog cancelling, no failures switched on, last error 0.
void win32_reset();

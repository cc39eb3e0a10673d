#pragma once
// What the files of the window layer tell each other; not for callers of the layer.

#include <stdint.h>

#include "outside/win32/win32_types.h"

namespace win32_layer {

// A fresh handle value, never handed out before in this process. Values are 4096 apart, so
// that two handles never tell apart by their low 12 bits alone.
uintptr_t new_handle_value();

// Windows (window.cpp).
bool window_alive(HWND window);
LRESULT send_to_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
UINT window_class_style(HWND window);
// The first window in creation order, visible, with a pending paint and passing the queue's
// window filter; null for none.
HWND next_window_to_paint(HWND filter);
void paint_retrieved(HWND window);
// The window's update area since its last validation, within the client area, validated at
// once; false for none.
bool take_update(HWND window, RECT &area);
POINT client_to_screen(HWND window, int x, int y);
void reset_windows();

// Queue and timers (message_queue.cpp).
bool passes_window_filter(HWND filter, HWND window);
void wake_waiter();
// Queues a message for a live window (or the thread, for null).
bool post(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void set_cursor(POINT at);
POINT cursor();
void forget_window(HWND window);
void reset_queue();

// Clock (tick_count.cpp).
uint64_t now_ms();
bool clock_is_virtual();
void set_virtual_now(uint64_t ms);
void reset_clock();

// Alerts (alerts.cpp).
void reset_alerts();

}  // namespace win32_layer

/*
 * Plays the user and the application's message loop for tests. Mouse calls are turned into posted
 * messages, which wait in the queue until win32_dispatch_messages takes them out and runs the
 * window procedures or timer callbacks. Sending skips the queue and runs the procedure at once.
 * The reset at the end calls each module's own reset in turn.
 */
#include "outside/win32/win32_test.h"

#include "outside/win32/gdi_internal.h"
#include "outside/win32/layer_internal.h"
#include "outside/win32/opengl.h"

namespace {

struct button_messages {
    UINT down, up, double_click;
    WPARAM held;
};

button_messages messages_of(win32_button button) {
    switch (button) {
    case win32_button::left:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON};
    case win32_button::middle:
        return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON};
    case win32_button::right:
        break;
    }
    // The right button leaves the switch by break and is answered here, so every path returns a
    // value.
    return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON};
}

// The cursor moves first, so that the message carries its screen position too.
BOOL mouse(HWND window, UINT message, int x, int y, WPARAM keys) {
    // Checked before the cursor moves, so a dead or null window changes nothing.
    if (!win32_layer::window_alive(window))
        return 0;
    win32_layer::set_cursor(win32_layer::client_to_screen(window, x, y));
    // Each coordinate keeps its low 16 bits: (-1, 5) is packed as 0x0005FFFF, so a reader must
    // sign-extend the halves to get negatives back.
    return win32_layer::post(window, message, keys, MAKELPARAM(WORD(x), WORD(y)));
}

}  // namespace

LRESULT win32_send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return win32_layer::window_alive(window) ? win32_layer::send_to_window(window, message, wparam, lparam) : 0;
}

BOOL win32_post_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return win32_layer::post(window, message, wparam, lparam);
}

LRESULT win32_dispatch_message(MSG const *message) {
    if (message == nullptr)
        return 0;
    // The callback comes in lParam and runs even with a null window; its answer is 0, as a
    // TIMERPROC returns nothing.
    if (message->message == WM_TIMER && message->lParam != 0) {
        reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    return win32_send_message(message->hwnd, message->message, message->wParam, message->lParam);
}

int win32_dispatch_messages() {
    int count = 0;
    // Peeks afresh each round, so messages posted by a handler are dispatched and counted too.
    for (MSG m; PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++count)
        win32_dispatch_message(&m);
    return count;
}

BOOL win32_mouse_move(HWND window, int x, int y, WPARAM keys) { return mouse(window, WM_MOUSEMOVE, x, y, keys); }

BOOL win32_mouse_down(HWND window, win32_button button, int x, int y, WPARAM keys) {
    button_messages const b = messages_of(button);
    return mouse(window, b.down, x, y, keys | b.held);
}

BOOL win32_mouse_up(HWND window, win32_button button, int x, int y, WPARAM keys) {
    button_messages const b = messages_of(button);
    // The released button's bit is cleared even if the caller passed it: left with MK_LBUTTON |
    // MK_SHIFT sends 0x0004.
    return mouse(window, b.up, x, y, keys & ~b.held);
}

BOOL win32_mouse_double_click(HWND window, win32_button button, int x, int y, WPARAM keys) {
    button_messages const b = messages_of(button);
    bool const doubles = (win32_layer::window_class_style(window) & CS_DBLCLKS) != 0;
    // Stops at the first message that cannot be queued, leaving the earlier ones in the queue.
    return win32_mouse_down(window, button, x, y, keys) && win32_mouse_up(window, button, x, y, keys) &&
           mouse(window, doubles ? b.double_click : b.down, x, y, keys | b.held) &&
           win32_mouse_up(window, button, x, y, keys);
}

void win32_reset() {
    // Contexts first: they copy into framebuffers of the windows.
    win32_reset_opengl();
    win32_layer::reset_clipboard();
    win32_layer::reset_windows();
    win32_layer::reset_gdi();
    win32_layer::reset_metafiles();
    win32_layer::reset_printing();
    win32_layer::reset_files();
    win32_layer::reset_system();
    win32_layer::reset_queue();
    win32_layer::reset_alerts();
    win32_layer::reset_clock();
    clear_debug_output();
}

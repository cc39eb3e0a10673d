#pragma once
// Window classes and windows, held in memory: nothing reaches a screen. A window has a class
// (found by name without regard to case), a procedure that receives its messages at once and
// re-entrantly, a rectangle with a fixed frame, a title, a pointer-wide user value and a pending
// paint. Handles are never reused within a process.

#include "outside/win32/win32_types.h"

extern "C" {

// Registers a class; 0 for a missing name or procedure, or a name already registered for the
// same instance.
ATOM RegisterClassA(WNDCLASSA const *window_class);

// Makes a window of a registered class and sends it WM_SIZE (SIZE_RESTORED, client size). A
// WS_CHILD window lies in its parent's client area and needs a live parent; otherwise the
// position is on the screen and a parent, when given, owns the window. Null when the class is
// unknown or the parent is not a window.
HWND CreateWindowExA(DWORD ex_style, char const *class_name, char const *window_name, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void *param);

// Grows a client rectangle to the window rectangle of that style: 4 pixels on each side (none
// for a child window without border), 20 more on top with a caption and 20 more with a menu.
BOOL AdjustWindowRect(RECT *rect, DWORD style, BOOL menu);

// Shows or hides (SW_HIDE) a window; SW_SHOWNORMAL also makes a top-level window active. A
// window shown anew is invalidated whole. Answers whether it was visible before.
BOOL ShowWindow(HWND window, int command);

// Sends WM_DESTROY to the window and then to its children and owned windows, and kills them
// all (their queued messages and timers go with them). 0 for a dead handle, sending nothing.
BOOL DestroyWindow(HWND window);

BOOL IsWindow(HWND window);

// The default processing: WM_CLOSE destroys the window, WM_PAINT validates it; 0 for all.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Client rectangle (0, 0, width, height) and window rectangle in screen coordinates.
BOOL GetClientRect(HWND window, RECT *rect);
BOOL GetWindowRect(HWND window, RECT *rect);

BOOL SetWindowTextA(HWND window, char const *text);

// The user value (GWL_USERDATA / GWLP_USERDATA; every other index answers 0). The 32-bit calls
// keep and answer only the low 32 bits, sign-extended, as the 64-bit window system does.
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);

// The active top-level window and the window with the keyboard focus (null for none).
// SetActiveWindow gives the window the focus too and answers the window active before.
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
HWND GetFocus();

// Visits the top-level windows, or a window's children and their descendants, in creation
// order until the callback answers 0 (then the result is 0). A null parent enumerates the
// top-level windows.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM data);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM data);

// Any name (or small resource number) gives a handle, the same one for the same instance and
// name.
HICON LoadIconA(HINSTANCE instance, char const *name);
HCURSOR LoadCursorA(HINSTANCE instance, char const *name);

// Adds the rectangle (the whole client area for null; every window for a null window) to the
// window's update area. A visible window with a non-empty update area gives one WM_PAINT, at
// the next retrieval, however often it was invalidated.
BOOL InvalidateRect(HWND window, RECT const *rect, BOOL erase);

}

/*
 * Keeps the window classes and windows of the layer and carries out the window calls on them. A
 * class must be registered before a window can be created from it; the window takes over the
 * class's procedure and style. Handles are looked up in one shared list, kept in creation order,
 * which also decides the order of painting and enumeration. Invalidation gathers one update
 * rectangle a window and marks a paint as due; the painting side asks for the next such window and
 * later takes the rectangle. Destruction marks a whole tree, tells each window, then removes the
 * records.
 */
#include "outside/win32/window.h"

#include <stddef.h>
#include <string.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "outside/win32/gdi_internal.h"
#include "outside/win32/layer_internal.h"
#include "outside/win32/win32_test.h"

namespace {

struct window_class {
    WNDCLASSA fields;
    std::string name;
    ATOM atom;
};

// Held through unique_ptr, so a record keeps its address when the list grows. Destruction frees
// it, though: once a window procedure has run, look the window up again by its handle before
// touching its record.
struct window_record {
    HWND handle;
    WNDPROC procedure;
    UINT class_style;
    DWORD style;
    std::string text;
    HWND parent;  // the parent of a child window, the owner of a top-level one
    bool child;
    bool menu;
    // Width and height are the outer size, frame included; client_width and client_height derive
    // the inner size from them.
    LONG x, y, width, height;  // in the parent's client area, or on the screen
    LONG_PTR user_data;
    bool visible;
    // Can be false while invalid is still true: paint_retrieved clears this flag alone, and the
    // area stays until take_update.
    bool paint_pending;  // a WM_PAINT is due
    bool invalid;        // the update area holds what was invalidated since the last validation
    RECT update;
    // Set before the first WM_DESTROY goes out; it turns a second DestroyWindow away and keeps the
    // window from being chosen for painting.
    bool destroying;
};

struct loaded_resource {
    HINSTANCE instance;
    bool cursor;
    uintptr_t number;  // a resource number, or 0 for a named one
    std::string name;
    HICON handle;
};

struct window_state {
    std::vector<window_class> classes;
    std::vector<std::unique_ptr<window_record>> windows;  // creation order
    std::vector<loaded_resource> resources;
    // Raised before use, so the first class gets 0xC001. reset_windows leaves the counter alone,
    // so atoms are not handed out again after a reset.
    ATOM atoms = 0xC000;
    HWND active = nullptr;
    HWND focus = nullptr;
};

// Kept for the life of the process: a static destructor of a library above may still destroy
// its windows at unload.
window_state &state() {
    static window_state *s = new window_state;
    return *s;
}

// Compares without regard to case for A to Z alone, independent of the locale: "Edit" equals
// "EDIT", while bytes above 127 must match exactly. Neither pointer may be null.
bool same_name(char const *a, char const *b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

window_record *find(HWND handle) {
    if (handle == nullptr)
        return nullptr;
    for (auto &w : state().windows)
        if (w->handle == handle)
            return w.get();
    return nullptr;
}

// A window being destroyed still answers to its handle until its WM_DESTROY is over.
window_record *live(HWND handle) { return find(handle); }

struct frame {
    LONG side, top;
};

// Works out the border widths that client size, screen position and AdjustWindowRect all rely on,
// so they agree. The bottom border is as wide as the sides. WS_OVERLAPPEDWINDOW gives side 4 and
// top 24, or top 44 with a menu; a 200 × 100 window without a menu then has a client area of 192 ×
// 72.
frame frame_of(DWORD style, bool menu) {
    bool const framed = !(style & WS_CHILD) || (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME));
    frame f{framed ? 4 : 0, framed ? 4 : 0};
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set: a window
    // with WS_BORDER alone gets no title bar.
    if ((style & WS_CAPTION) == WS_CAPTION)
        f.top += 20;
    if (menu)
        f.top += 20;
    return f;
}

LONG client_width(window_record const &w) {
    LONG const c = w.width - 2 * frame_of(w.style, w.menu).side;
    return c > 0 ? c : 0;
}

LONG client_height(window_record const &w) {
    frame const f = frame_of(w.style, w.menu);
    LONG const c = w.height - f.top - f.side;
    return c > 0 ? c : 0;
}

// The screen position of the window's top left corner.
POINT screen_origin(window_record const &w) {
    POINT p{w.x, w.y};
    // A child's position counts from its parent's client area, so the parent's origin and frame
    // are added, up through every level. An owned top-level window already has screen coordinates.
    if (w.child)
        if (window_record const *parent = find(w.parent)) {
            frame const f = frame_of(parent->style, parent->menu);
            POINT const o = screen_origin(*parent);
            p.x += o.x + f.side;
            p.y += o.y + f.top;
        }
    return p;
}

// A child is shown when it and each parent up to the top-level window are visible. The walk ends
// at the top-level window, so a hidden owner does not hide the windows it owns.
bool shown(window_record const &w) {
    for (window_record const *at = &w; at != nullptr; at = at->child ? find(at->parent) : nullptr)
        if (!at->visible)
            return false;
    return true;
}

// The window's children and owned windows, each followed by its own, in creation order.
void add_descendants(HWND of, bool children_only, std::vector<HWND> &out) {
    // With B and C children of the window and D a child of B, the result is B, D, C. children_only
    // leaves out owned top-level windows, and with them whatever lies below them.
    std::vector<HWND> direct;
    for (auto &w : state().windows)
        if (w->parent == of && (w->child || !children_only))
            direct.push_back(w->handle);
    for (HWND h : direct) {
        out.push_back(h);
        add_descendants(h, children_only, out);
    }
}

// Walks a list of handles gathered beforehand, because the callback may create or destroy windows
// and so change the stored list. Windows that have died meanwhile are skipped; a callback
// answering 0 ends the walk and makes the result 0.
BOOL visit(std::vector<HWND> const &windows, WNDENUMPROC callback, LPARAM data) {
    for (HWND h : windows)
        if (live(h) && !callback(h, data))
            return 0;
    return 1;
}

void forget(HWND handle) {
    window_state &s = state();
    if (s.active == handle)
        s.active = nullptr;
    if (s.focus == handle)
        s.focus = nullptr;
    win32_layer::forget_window(handle);
    win32_layer::forget_window_drawing(handle);
}

// Drops the destroyed windows, and any window left without its parent (one made by a
// procedure while its parent was being destroyed).
void erase(std::vector<HWND> const &doomed) {
    auto &windows = state().windows;
    auto gone = [&](window_record const &w) {
        for (HWND h : doomed)
            if (w.handle == h)
                return true;
        return w.parent != nullptr && find(w.parent) == nullptr;
    };
    // Runs until a pass removes nothing, since dropping one window can orphan another that the
    // pass has already gone by. The index stays put after a removal because the next record has
    // moved into that place.
    for (bool again = true; again;) {
        again = false;
        for (size_t k = 0; k < windows.size();) {
            if (gone(*windows[k])) {
                forget(windows[k]->handle);
                windows.erase(windows.begin() + static_cast<ptrdiff_t>(k));
                again = true;
            } else {
                ++k;
            }
        }
    }
}

HICON load_resource(HINSTANCE instance, char const *name, bool cursor) {
    // A name pointer below 0x10000 is a resource number, not text, and must not be read as a
    // string. The same instance, kind and number or name get the same handle again.
    uintptr_t const number = reinterpret_cast<uintptr_t>(name) < 0x10000 ? reinterpret_cast<uintptr_t>(name) : 0;
    std::string const text = number || name == nullptr ? std::string() : std::string(name);
    for (loaded_resource const &r : state().resources)
        if (r.instance == instance && r.cursor == cursor && r.number == number && r.name == text)
            return r.handle;
    HICON const handle = reinterpret_cast<HICON>(win32_layer::new_handle_value());
    state().resources.push_back({instance, cursor, number, text, handle});
    return handle;
}

// Clips the rectangle to the client area, null meaning all of it, and merges it into the update
// area. The area is one bounding rectangle: (0, 0, 10, 10) followed by (50, 50, 60, 60) becomes
// (0, 0, 60, 60).
void add_to_update(window_record &w, RECT const *rect) {
    RECT r{0, 0, client_width(w), client_height(w)};
    if (rect) {
        r.left = rect->left > 0 ? rect->left : 0;
        r.top = rect->top > 0 ? rect->top : 0;
        r.right = rect->right < r.right ? rect->right : r.right;
        r.bottom = rect->bottom < r.bottom ? rect->bottom : r.bottom;
    }
    // Nothing inside the client area was touched, so no paint falls due and an earlier update area
    // stays as it is.
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    if (w.invalid) {
        RECT &u = w.update;
        u.left = r.left < u.left ? r.left : u.left;
        u.top = r.top < u.top ? r.top : u.top;
        u.right = r.right > u.right ? r.right : u.right;
        u.bottom = r.bottom > u.bottom ? r.bottom : u.bottom;
    } else {
        w.update = r;
        w.invalid = true;
    }
    w.paint_pending = true;
    win32_layer::wake_waiter();
}

}  // namespace

namespace win32_layer {

bool window_alive(HWND window) { return live(window) != nullptr; }

LRESULT send_to_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    window_record const *w = find(window);
    if (w == nullptr || w->procedure == nullptr)
        return 0;
    // The record is not used after the call, so a procedure may destroy its own window.
    return w->procedure(window, message, wparam, lparam);
}

UINT window_class_style(HWND window) {
    window_record const *w = live(window);
    return w ? w->class_style : 0;
}

// Hidden windows keep their pending paint and are passed over here, so the paint comes once they
// are shown. Among several due windows the oldest goes first.
HWND next_window_to_paint(HWND filter) {
    for (auto &w : state().windows)
        if (w->paint_pending && !w->destroying && shown(*w) && passes_window_filter(filter, w->handle))
            return w->handle;
    return nullptr;
}

// Marks the WM_PAINT as handed out, so that it is not offered again and again when the procedure
// never validates. A later invalidation makes a new one due.
void paint_retrieved(HWND window) {
    if (window_record *w = find(window))
        w->paint_pending = false;
}

// Hands over the update area and validates the window in one step. When nothing was invalid, area
// is left unwritten and the answer is false, but a pending paint is dropped all the same.
bool take_update(HWND window, RECT &area) {
    window_record *w = live(window);
    if (w == nullptr)
        return false;
    bool const had = w->invalid;
    if (had) {
        // The window may have shrunk since.
        area = w->update;
        area.right = area.right < client_width(*w) ? area.right : client_width(*w);
        area.bottom = area.bottom < client_height(*w) ? area.bottom : client_height(*w);
    }
    w->invalid = false;
    w->paint_pending = false;
    return had;
}

// For an unknown window the point comes back unchanged, as if it were on the screen already.
POINT client_to_screen(HWND window, int x, int y) {
    window_record const *w = find(window);
    if (w == nullptr)
        return POINT{x, y};
    frame const f = frame_of(w->style, w->menu);
    POINT const o = screen_origin(*w);
    return POINT{o.x + f.side + x, o.y + f.top + y};
}

// Drops the records without sending WM_DESTROY.
void reset_windows() {
    window_state &s = state();
    s.classes.clear();
    s.windows.clear();
    s.resources.clear();
    s.active = nullptr;
    s.focus = nullptr;
}

}  // namespace win32_layer

// The size given is that of the client area, so the frame is added before storing: 640 × 480 with
// a caption and no menu is kept as 648 × 508. The drawing side is told before WM_SIZE goes out, so
// the procedure runs after the change is known there.
BOOL win32_resize_window(HWND window, int width, int height, WPARAM kind) {
    window_record *w = live(window);
    if (w == nullptr)
        return 0;
    frame const f = frame_of(w->style, w->menu);
    w->width = (width > 0 ? width : 0) + 2 * f.side;
    w->height = (height > 0 ? height : 0) + f.top + f.side;
    win32_layer::window_resized(window, client_width(*w), client_height(*w));
    win32_layer::send_to_window(window, WM_SIZE, kind, MAKELPARAM(WORD(client_width(*w)), WORD(client_height(*w))));
    return 1;
}

std::vector<HWND> win32_live_windows() {
    std::vector<HWND> all;
    for (auto &w : state().windows)
        all.push_back(w->handle);
    return all;
}

// The pointer leads into the window's record: it holds until the title changes or the window is
// destroyed.
char const *win32_window_text(HWND window) {
    window_record const *w = live(window);
    return w ? w->text.c_str() : nullptr;
}

BOOL win32_window_visible(HWND window) {
    window_record const *w = live(window);
    return w && w->visible;
}

extern "C" {

// A name may be registered once for each instance, compared without case; a repeat answers 0. The
// name is copied into its own string, and the record is written as ::window_class because the
// parameter hides the type's name.
ATOM RegisterClassA(WNDCLASSA const *window_class) {
    if (window_class == nullptr || window_class->lpszClassName == nullptr || window_class->lpfnWndProc == nullptr)
        return 0;
    window_state &s = state();
    for (auto const &c : s.classes)
        if (c.fields.hInstance == window_class->hInstance && same_name(c.name.c_str(), window_class->lpszClassName))
            return 0;
    ::window_class c{*window_class, window_class->lpszClassName, ++s.atoms};
    c.fields.lpszClassName = nullptr;
    c.fields.lpszMenuName = nullptr;  // the caller's text need not outlive the call
    s.classes.push_back(c);
    return c.atom;
}

HWND CreateWindowExA(DWORD, char const *class_name, char const *window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void *) {
    if (class_name == nullptr)
        return nullptr;
    window_class const *found = nullptr;
    // The first class of that name serves as a fallback, and one registered by the calling
    // instance replaces it.
    for (auto const &c : state().classes)
        if (same_name(c.name.c_str(), class_name) && (found == nullptr || c.fields.hInstance == instance))
            found = &c;
    if (found == nullptr)
        return nullptr;
    bool const child = (style & WS_CHILD) != 0;
    // A child must have a parent; a top-level window may go without an owner, but one that is
    // given must be alive.
    if ((child && parent == nullptr) || (parent != nullptr && live(parent) == nullptr))
        return nullptr;
    auto w = std::make_unique<window_record>();
    w->handle = reinterpret_cast<HWND>(win32_layer::new_handle_value());
    w->procedure = found->fields.lpfnWndProc;
    w->class_style = found->fields.style;
    w->style = style;
    w->text = window_name ? window_name : "";
    w->parent = parent;
    w->child = child;
    // For a child window the menu argument is a control number in the window system, so it adds no
    // menu bar to the frame.
    w->menu = !child && menu != nullptr;
    w->x = x;
    w->y = y;
    w->width = width > 0 ? width : 0;
    w->height = height > 0 ? height : 0;
    w->user_data = 0;
    w->visible = (style & WS_VISIBLE) != 0;
    w->paint_pending = false;
    w->invalid = false;
    w->update = RECT{0, 0, 0, 0};
    w->destroying = false;
    HWND const handle = w->handle;
    LPARAM const size = MAKELPARAM(WORD(client_width(*w)), WORD(client_height(*w)));
    win32_layer::window_resized(handle, client_width(*w), client_height(*w));
    state().windows.push_back(std::move(w));
    // Looked up by handle because w has been moved into the list and is now null.
    if (find(handle)->visible)
        add_to_update(*find(handle), nullptr);
    win32_layer::send_to_window(handle, WM_SIZE, SIZE_RESTORED, size);
    // The procedure may have destroyed the window while handling WM_SIZE; the caller then gets
    // null instead of a dead handle.
    return live(handle) ? handle : nullptr;
}

// Grows a client rectangle to the window rectangle around it: (0, 0, 640, 480) with
// WS_OVERLAPPEDWINDOW and no menu becomes (-4, -24, 644, 484).
BOOL AdjustWindowRect(RECT *rect, DWORD style, BOOL menu) {
    if (rect == nullptr)
        return 0;
    frame const f = frame_of(style, menu != 0);
    rect->left -= f.side;
    rect->right += f.side;
    rect->top -= f.top;
    rect->bottom += f.side;
    return 1;
}

// Answers whether the window was visible before, not whether the call worked. Going from hidden to
// visible invalidates the whole client area; showing a visible window again does not.
BOOL ShowWindow(HWND window, int command) {
    window_record *w = live(window);
    if (w == nullptr)
        return 0;
    bool const was = w->visible;
    w->visible = command != SW_HIDE;
    if (!was && w->visible)
        add_to_update(*w, nullptr);
    if (command == SW_SHOWNORMAL && !w->child)
        state().active = state().focus = window;
    return was;
}

BOOL DestroyWindow(HWND window) {
    window_record *w = find(window);
    if (w == nullptr || w->destroying)
        return 0;
    std::vector<HWND> doomed{window};
    add_descendants(window, false, doomed);
    // The whole tree is marked before any procedure runs, so a procedure that calls DestroyWindow
    // on a window of the tree gets 0 and no record vanishes in the middle of the loop below.
    for (HWND h : doomed)
        find(h)->destroying = true;
    // Each hears of it while it still answers to its handle; after an error raised by a
    // procedure the rest go silently, and the error goes on.
    std::exception_ptr failed;
    for (HWND h : doomed) {
        try {
            win32_layer::send_to_window(h, WM_DESTROY, 0, 0);
        } catch (...) {
            failed = std::current_exception();
            break;
        }
    }
    erase(doomed);
    if (failed)
        std::rethrow_exception(failed);
    return 1;
}

BOOL IsWindow(HWND window) { return live(window) != nullptr; }

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE)
        DestroyWindow(window);
    else if (message == WM_PAINT) {
        RECT ignored;
        // Validates the window, so a procedure that leaves WM_PAINT to the default does not keep
        // an old update area.
        win32_layer::take_update(window, ignored);
    }
    return 0;
}

BOOL GetClientRect(HWND window, RECT *rect) {
    window_record const *w = live(window);
    if (w == nullptr || rect == nullptr)
        return 0;
    *rect = RECT{0, 0, client_width(*w), client_height(*w)};
    return 1;
}

BOOL GetWindowRect(HWND window, RECT *rect) {
    window_record const *w = live(window);
    if (w == nullptr || rect == nullptr)
        return 0;
    POINT const o = screen_origin(*w);
    *rect = RECT{o.x, o.y, o.x + w->width, o.y + w->height};
    return 1;
}

BOOL SetWindowTextA(HWND window, char const *text) {
    window_record *w = live(window);
    if (w == nullptr)
        return 0;
    w->text = text ? text : "";
    return 1;
}

// Passes on the low 32 bits of the value; a stored 64-bit pointer must be read with
// GetWindowLongPtrA.
LONG GetWindowLongA(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrA(window, index)); }

LONG SetWindowLongA(HWND window, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    window_record const *w = live(window);
    return w && index == GWLP_USERDATA ? w->user_data : 0;
}

// Answers the earlier value, so 0 can mean a first store as well as a dead window or an index
// other than GWLP_USERDATA.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    window_record *w = live(window);
    if (w == nullptr || index != GWLP_USERDATA)
        return 0;
    LONG_PTR const before = w->user_data;
    w->user_data = value;
    return before;
}

HWND GetActiveWindow() { return live(state().active) ? state().active : nullptr; }

// Null clears both the active window and the focus. A child or dead window is refused and changes
// neither; the null answer then looks the same as having had no active window.
HWND SetActiveWindow(HWND window) {
    if (window != nullptr) {
        window_record const *w = live(window);
        if (w == nullptr || w->child)
            return nullptr;
    }
    HWND const before = GetActiveWindow();
    state().active = state().focus = window;
    return before;
}

HWND GetFocus() { return live(state().focus) ? state().focus : nullptr; }

BOOL EnumWindows(WNDENUMPROC callback, LPARAM data) {
    if (callback == nullptr)
        return 0;
    std::vector<HWND> top;
    for (auto &w : state().windows)
        if (!w->child)
            top.push_back(w->handle);
    return visit(top, callback, data);
}

// Visits children at every depth, not owned windows. A null parent means the top-level windows, as
// with EnumWindows.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM data) {
    if (parent == nullptr)
        return EnumWindows(callback, data);
    if (callback == nullptr || live(parent) == nullptr)
        return 0;
    std::vector<HWND> children;
    add_descendants(parent, true, children);
    return visit(children, callback, data);
}

HICON LoadIconA(HINSTANCE instance, char const *name) { return load_resource(instance, name, false); }

HCURSOR LoadCursorA(HINSTANCE instance, char const *name) { return load_resource(instance, name, true); }

BOOL InvalidateRect(HWND window, RECT const *rect, BOOL) {
    if (window == nullptr) {
        // A null window invalidates every window not being destroyed, with the rectangle clipped
        // to each client area in turn.
        for (auto &w : state().windows)
            if (!w->destroying)
                add_to_update(*w, rect);
        return 1;
    }
    window_record *w = live(window);
    if (w == nullptr)
        return 0;
    add_to_update(*w, rect);
    return 1;
}

}  // extern "C"

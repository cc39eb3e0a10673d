/*
 * Keeps device contexts and window framebuffers in maps of one process-wide state and refuses
 * handles it does not find there. A context starts in the default state from make_dc, and drawing
 * reaches its pixels through target_of, which chooses by kind: the window's framebuffer, the
 * selected bitmap or the printer's current page. drop_dc ends a context and lets go of its
 * selected objects first. The attribute setters pass a change to `record` before storing it, so
 * that a recording sees it in order with the drawing.
 */
#include "outside/win32/device_context.h"

#include <math.h>
#include <string.h>

#include <unordered_map>

#include "outside/win32/framebuffer.h"
#include "outside/win32/gdi_internal.h"
#include "outside/win32/layer_internal.h"
#include "outside/win32/win32_test.h"
#include "outside/win32/window.h"

namespace {

using win32_layer::dc_kind;
using win32_layer::device_context;
using win32_layer::framebuffer;

struct dc_state {
    // Insertions leave references into an unordered_map good, so a pointer from find_dc holds
    // until that context is erased.
    std::unordered_map<uintptr_t, device_context> contexts;
    std::unordered_map<HWND, framebuffer> windows;
    // Contexts of CS_OWNDC windows. Each is an entry of `contexts` as well, so
    // forget_window_drawing removes both.
    std::unordered_map<HWND, HDC> own;
    win32_layer::display_description display;
};

// Kept for the life of the process, as the windows are.
dc_state &state() {
    static dc_state *s = new dc_state;
    return *s;
}

HDC make_dc(dc_kind kind, HWND window, bool own) {
    uintptr_t const h = win32_layer::new_handle_value();
    device_context &dc = state().contexts[h];
    dc.kind = kind;
    dc.window = window;
    dc.own = own;
    win32_layer::select_defaults(dc);
    return reinterpret_cast<HDC>(h);
}

void drop_dc(HDC handle) {
    auto &contexts = state().contexts;
    auto const at = contexts.find(reinterpret_cast<uintptr_t>(handle));
    if (at == contexts.end())
        return;
    // Has to come before erase, which destroys the context passed here.
    win32_layer::release_selections(at->second);
    contexts.erase(at);
}

// The window's context: its own one, made at the first call, or a fresh one.
HDC window_dc(HWND window) {
    if (!IsWindow(window))
        return nullptr;
    if (!(win32_layer::window_class_style(window) & CS_OWNDC))
        return make_dc(dc_kind::window, window, false);
    // The first use enters a null handle, which the test below takes as not made yet. make_dc
    // inserts into a different map, so this reference stays good across the call.
    HDC &own = state().own[window];
    if (own == nullptr)
        own = make_dc(dc_kind::window, window, true);
    return own;
}

}  // namespace

namespace win32_layer {

// Keeps the top-left part that both sizes share. Going from 4 × 3 to 6 × 2, for example, copies 2
// rows of 4 pixels into 36 zeroed bytes. A negative or too large size becomes 0 × 0. Pointers into
// the old pixels are dead afterwards unless the size was the same.
void framebuffer::resize(int w, int h) {
    // The signs are tested first, as a negative int would convert to a huge unsigned value; the
    // product of two non-negative ints fits in 64 bits.
    if (w < 0 || h < 0 || uint64_t(w) * uint64_t(h) > most_pixels)
        w = h = 0;
    if (w == width && h == height)
        return;
    std::vector<BYTE> grown(size_t(w) * size_t(h) * 3, 0);
    int const rows = h < height ? h : height, columns = w < width ? w : width;
    // Copied row by row, since rows start at different offsets in the two buffers when the widths
    // differ.
    for (int y = 0; y < rows; ++y)
        memcpy(grown.data() + size_t(y) * size_t(w) * 3, pixels.data() + size_t(y) * size_t(width) * 3,
               size_t(columns) * 3);
    pixels.swap(grown);
    width = w;
    height = h;
}

display_description &display() { return state().display; }

device_context *find_dc(HDC dc) {
    auto &contexts = state().contexts;
    auto const at = contexts.find(reinterpret_cast<uintptr_t>(dc));
    return at == contexts.end() ? nullptr : &at->second;
}

framebuffer *window_framebuffer(HWND window) {
    auto &windows = state().windows;
    auto const at = windows.find(window);
    return at == windows.end() ? nullptr : &at->second;
}

// Null tells that there is nothing to draw on, which callers treat as drawing without effect: a
// window without a framebuffer, a printer between pages, the screen or a metafile.
framebuffer *target_of(device_context &dc) {
    switch (dc.kind) {
    case dc_kind::window:
        return window_framebuffer(dc.window);
    case dc_kind::memory:
        if (gdi_object *b = find_object(dc.bitmap, object_kind::bitmap)) {
            // The caller may have written the section's bits since the last use, so the
            // framebuffer is refreshed from them before it is read or drawn on.
            if (b->section)
                section_to_frame(*b);
            return &b->bitmap;
        }
        return nullptr;
    case dc_kind::printer:
        return dc.in_page ? &dc.page : nullptr;
    case dc_kind::screen:
    case dc_kind::metafile:
        break;
    }
    return nullptr;
}

HDC make_context(dc_kind kind, HWND window) { return make_dc(kind, window, false); }

void delete_context(HDC dc) { drop_dc(dc); }

// Printer and metafile contexts stay out of palette matching whatever the display is.
bool palette_device(device_context const &dc) {
    return display().palette && dc.kind != dc_kind::printer && dc.kind != dc_kind::metafile;
}

void window_resized(HWND window, int client_width, int client_height) {
    // The framebuffer comes into being here, with the first size the window reports.
    state().windows[window].resize(client_width, client_height);
}

// Other contexts of the window stay live until released; target_of finds no framebuffer for them
// from here on, so drawing on them has no effect.
void forget_window_drawing(HWND window) {
    dc_state &s = state();
    s.windows.erase(window);
    auto const own = s.own.find(window);
    if (own != s.own.end()) {
        drop_dc(own->second);
        s.own.erase(own);
    }
}

void reset_gdi() {
    dc_state &s = state();
    s.contexts.clear();
    s.windows.clear();
    s.own.clear();
    s.display = display_description{};
    reset_objects();
}

}  // namespace win32_layer

void win32_set_display_bits(int bits_per_pixel) {
    win32_layer::display_description &d = win32_layer::display();
    d.bits_per_pixel = bits_per_pixel;
    // Follows the depth (8 bits give a palette, 24 none), so a different choice through
    // win32_set_display_palette has to come after this call.
    d.palette = bits_per_pixel <= 8;
}

void win32_set_display_palette(bool palette) { win32_layer::display().palette = palette; }

void win32_set_screen(int width, int height, double mm_per_pixel) {
    win32_layer::display_description &d = win32_layer::display();
    d.width = width;
    d.height = height;
    d.mm_per_pixel = mm_per_pixel;
}

win32_gdi_counts win32_live_gdi_objects() {
    using win32_layer::object_kind;
    win32_gdi_counts c{};
    c.pens = win32_layer::live_objects(object_kind::pen);
    c.brushes = win32_layer::live_objects(object_kind::brush);
    c.fonts = win32_layer::live_objects(object_kind::font);
    c.palettes = win32_layer::live_objects(object_kind::palette);
    c.bitmaps = win32_layer::live_objects(object_kind::bitmap);
    c.metafiles = win32_layer::live_metafiles();
    // A window's own context lasts as long as the window and is left out, so the count shows
    // contexts that a caller still has to release or delete.
    for (auto const &[h, dc] : state().contexts)
        if (!dc.own)
            ++c.contexts;
    return c;
}

// Rows are packed at 3 bytes a pixel, without padding. The pointer goes straight into the
// framebuffer, so a resize to another size ends its use.
win32_frame win32_framebuffer(HDC dc) {
    win32_layer::device_context *d = win32_layer::find_dc(dc);
    framebuffer *f = d ? win32_layer::target_of(*d) : nullptr;
    if (f == nullptr)
        return win32_frame{0, 0, 0, nullptr};
    return win32_frame{f->width, f->height, size_t(f->width) * 3, f->pixels.data()};
}

extern "C" {

HDC GetDC(HWND window) { return window == nullptr ? make_dc(dc_kind::screen, nullptr, false) : window_dc(window); }

int ReleaseDC(HWND window, HDC dc) {
    device_context const *d = win32_layer::find_dc(dc);
    // Memory contexts are made with a null window and would match a null `window`; the kind test
    // leaves them to DeleteDC.
    if (d == nullptr || d->kind == dc_kind::memory || d->window != window)
        return 0;
    if (!d->own)
        drop_dc(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC dc) {
    if (dc != nullptr && win32_layer::find_dc(dc) == nullptr)
        return nullptr;
    return make_dc(dc_kind::memory, nullptr, false);
}

BOOL DeleteDC(HDC dc) {
    device_context const *d = win32_layer::find_dc(dc);
    if (d == nullptr || (d->kind != dc_kind::memory && d->kind != dc_kind::printer))
        return 0;
    drop_dc(dc);
    return 1;
}

int GetDeviceCaps(HDC dc, int index) {
    device_context const *c = win32_layer::find_dc(dc);
    if (c == nullptr)
        return 0;
    // A context with capabilities of its own answers from them alone; an index missing here gives
    // 0 and does not fall through to the display.
    if (c->has_caps) {
        switch (index) {
        case HORZRES:
            return c->caps.horzres;
        case VERTRES:
            return c->caps.vertres;
        case HORZSIZE:
            return c->caps.horzsize;
        case VERTSIZE:
            return c->caps.vertsize;
        case BITSPIXEL:
            return c->caps.bits;
        case PLANES:
            return 1;
        case RASTERCAPS:
            return c->caps.rastercaps;
        default:
            return 0;
        }
    }
    win32_layer::display_description const &d = win32_layer::display();
    switch (index) {
    case HORZRES:
        return d.width;
    case VERTRES:
        return d.height;
    case HORZSIZE:
        // Rounded to whole millimetres: 1024 pixels of 0.3 mm make 307.2 and answer 307.
        return int(lround(d.width * d.mm_per_pixel));
    case VERTSIZE:
        return int(lround(d.height * d.mm_per_pixel));
    case BITSPIXEL:
        return d.bits_per_pixel;
    case PLANES:
        return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_DIBTODEV | (d.palette ? RC_PALETTE : 0);
    default:
        return 0;
    }
}

HDC BeginPaint(HWND window, PAINTSTRUCT *paint) {
    if (paint == nullptr || !IsWindow(window))
        return nullptr;
    RECT area{0, 0, 0, 0};
    // Taking the area also validates the window, so a second BeginPaint with no invalidation in
    // between gets an empty rectangle.
    if (!win32_layer::take_update(window, area))
        area = RECT{0, 0, 0, 0};
    HDC const dc = window_dc(window);
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->fErase = 0;
    paint->rcPaint = area;
    return dc;
}

BOOL EndPaint(HWND window, PAINTSTRUCT const *paint) {
    if (paint == nullptr)
        return 0;
    device_context const *d = win32_layer::find_dc(paint->hdc);
    if (d == nullptr || d->kind != dc_kind::window || d->window != window)
        return 0;
    if (!d->own)
        drop_dc(paint->hdc);
    return 1;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    device_context *d = win32_layer::find_dc(dc);
    if (d == nullptr)
        return CLR_INVALID;
    win32_layer::record(dc, win32_layer::record_kind::text_colour, {int32_t(colour)});
    COLORREF const before = d->text;
    // Stored as given, palette references included; TextOutA resolves it when it draws.
    d->text = colour;
    return before;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    device_context *d = win32_layer::find_dc(dc);
    if (d == nullptr)
        return CLR_INVALID;
    win32_layer::record(dc, win32_layer::record_kind::background, {int32_t(colour)});
    COLORREF const before = d->background;
    d->background = colour;
    return before;
}

COLORREF GetBkColor(HDC dc) {
    device_context const *d = win32_layer::find_dc(dc);
    return d ? d->background : CLR_INVALID;
}

int SetROP2(HDC dc, int mode) {
    device_context *d = win32_layer::find_dc(dc);
    // Refused modes return before `record`, so a recording holds accepted modes alone.
    if (d == nullptr || (mode != R2_COPYPEN && mode != R2_XORPEN))
        return 0;
    win32_layer::record(dc, win32_layer::record_kind::rop2, {mode});
    int const before = d->rop2;
    d->rop2 = mode;
    return before;
}

UINT SetTextAlign(HDC dc, UINT align) {
    device_context *d = win32_layer::find_dc(dc);
    // Each mask covers two bits, hence four values, of which 16 and 4 name no alignment. For
    // example, 14 is TA_BOTTOM (8) with TA_CENTER (6) and passes, while 20 has the vertical part
    // 16 and is refused. A bit outside both masks is refused too.
    UINT const vertical = align & TA_BASELINE, horizontal = align & TA_CENTER;
    if (d == nullptr || (align & ~(TA_BASELINE | TA_CENTER)) != 0 || vertical == 16 || horizontal == 4)
        return GDI_ERROR;
    win32_layer::record(dc, win32_layer::record_kind::align, {int32_t(align)});
    UINT const before = d->align;
    d->align = align;
    return before;
}

int SetMapMode(HDC dc, int mode) {
    device_context *d = win32_layer::find_dc(dc);
    if (d == nullptr || (mode != MM_TEXT && mode != MM_ANISOTROPIC)) {
        win32_layer::set_error(d == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    win32_layer::record(dc, win32_layer::record_kind::map_mode, {mode});
    int const before = d->map_mode;
    d->map_mode = mode;
    return before;
}

// Accepted in both mapping modes, unlike the extents below.
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT *before) {
    device_context *d = win32_layer::find_dc(dc);
    if (d == nullptr) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    win32_layer::record(dc, win32_layer::record_kind::window_org, {x, y});
    if (before != nullptr)
        *before = d->window_org;
    d->window_org = POINT{x, y};
    return 1;
}

namespace {

// An extent of 0 in either direction is refused; nothing changes in MM_TEXT.
BOOL set_extent(HDC dc, int x, int y, SIZE *before, bool window) {
    device_context *d = win32_layer::find_dc(dc);
    if (d == nullptr || x == 0 || y == 0) {
        win32_layer::set_error(d == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    SIZE &extent = window ? d->window_ext : d->viewport_ext;
    if (before != nullptr)
        *before = extent;
    // In MM_TEXT the call ends here as a success: `before` has been filled, but nothing is stored
    // or recorded.
    if (d->map_mode != MM_ANISOTROPIC)
        return 1;
    win32_layer::record(dc, window ? win32_layer::record_kind::window_ext : win32_layer::record_kind::viewport_ext,
                        {x, y});
    extent = SIZE{x, y};
    return 1;
}

}  // namespace

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE *before) { return set_extent(dc, x, y, before, true); }

BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE *before) { return set_extent(dc, x, y, before, false); }

}  // extern "C"

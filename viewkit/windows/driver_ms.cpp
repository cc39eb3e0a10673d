/*
 * Draws views into a Win32 window through GDI, and turns that window's messages into view and
 * mouse events. A driver either adopts a window or makes its own, then reads the size and colour
 * depth, makes the optional backing bitmap and creates its pens, brushes, palette and font, in
 * that order. Drawing goes through on_both, and do_paint copies the backing bitmap once a clear
 * has made it complete, or else asks the view to refresh. The window procedure finds the driver in
 * the window's user data, and view_3d_MS forwards its calls to the driver it holds.
 */
#include "viewkit/windows/driver_ms.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "viewkit/input/input_events.h"
#include "viewkit/pick/pick_event.h"

module_debug driver_ms_module_header("driver_ms");
module_debug view3dms_module_header("view3dms");

// Set this before a driver makes its first window: the class registration, its icon and cursor,
// and CreateWindowExA all take it.
HINSTANCE driver_MS::hAppInstance = nullptr;
window_callback driver_MS::AppWindowCallback = nullptr;

namespace {

char const class_name[] = "PipelineClass";
int class_registered = 0;

int register_class() {
    WNDCLASSA wc{};
    // CS_OWNDC gives each window a private device context that keeps its selected pens and modes
    // between calls, which lets a driver hold dc_ for its whole life. Without CS_DBLCLKS the
    // double-click messages would never arrive.
    wc.style = CS_OWNDC | CS_DBLCLKS;
    wc.lpfnWndProc = driver_ms_window_procedure;
    wc.hInstance = driver_MS::hAppInstance;
    wc.hIcon = LoadIconA(driver_MS::hAppInstance, "ObriIcon");
    wc.hCursor = LoadCursorA(driver_MS::hAppInstance, "ObriCursor");
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = class_name;
    return RegisterClassA(&wc) != 0;
}

// Splits 0 to 1 into 256 equal steps: 0.5 gives 128 and 0.999 gives 255. Values outside the range
// are held at its ends, and 1 needs its own case because 1 × 256 would not fit a byte.
int channel(double c) {
    if (c < 0)
        return 0;
    if (c >= 1)
        return 255;
    return (int)(c * 256);
}

HGDIOBJ stock(int index) { return GetStockObject(index); }

// The lookup of a child window of a top-level window, by whole handles.
struct window_search {
    // parent and window go in; found stays null unless the child turns up.
    HWND parent, window, found;
};

// Returning 0 ends the enumeration at the first match, and 1 asks for the next window.
BOOL find_child(HWND child, LPARAM data) {
    auto *s = reinterpret_cast<window_search *>(data);
    if (child == s->window) {
        s->found = child;
        return 0;
    }
    return 1;
}

// Runs for each top-level window. Only the wanted parent has its children searched, and the search
// of the others stops there whether or not the child was found.
BOOL find_parent(HWND top, LPARAM data) {
    auto *s = reinterpret_cast<window_search *>(data);
    if (top != s->parent)
        return 1;
    EnumChildWindows(top, find_child, data);
    return 0;
}

// Being called at all means that a font of the requested name exists, so the first call sets the
// flag and stops.
int font_found(LOGFONTA const *, TEXTMETRICA const *, DWORD, LPARAM data) {
    *reinterpret_cast<int *>(data) = 1;
    return 0;
}

}  // namespace

COLORREF driver_ms_colour(rgb_color const &c) {
    return PALETTERGB((BYTE)channel(c.red()), (BYTE)channel(c.green()), (BYTE)channel(c.blue()));
}

// Forgets the handles and buffers without freeing them. Call it only when this driver has none
// yet, or when those it holds belong to another driver.
void driver_MS::clear_gdi_handles() {
    backing_ = nullptr;
    backing_complete_ = 0;
    background_brush_ = nullptr;
    image_header_ = nullptr;
    palette_ = nullptr;
    row_buffer_ = nullptr;
    pen_ = nullptr;
    fill_brush_ = nullptr;
    xor_pen_ = nullptr;
    font_ = nullptr;
    row_width_ = 0;
}

void driver_MS::init_fields() {
    hwnd_ = nullptr;
    dc_ = nullptr;
    clear_gdi_handles();
    raster_caps_ = palette_device_ = image_x_ = image_width_ = 0;
    colours_ = levels_ = 0;
    level_step_ = 0;
    bits_per_pixel_ = 0;
    cube_base_ = red_max_ = green_max_ = blue_max_ = red_mult_ = green_mult_ = blue_mult_ = 0;
    background_ref_ = foreground_ref_ = 0;
    pen_style_ = PS_SOLID;
    pen_width_ = 0;
    memset(&font_description_, 0, sizeof font_description_);
    monochrome_ = 0;
    release_dc_ = 0;
}

driver_MS::driver_MS() : driver_context() {
    init_fields();
    store_flags(0);
}

// Takes the window of any driver but no device context, so dc_ stays null. A null source is
// replaced by the windowless driver.
driver_MS::driver_MS(driver_context *source) : driver_context(source ? *source : window_less_driver()) {
    init_fields();
    hwnd_ = get_window_handle();
    store_flags(0);
}

driver_MS::driver_MS(driver_MS *source) : driver_MS() {
    if (source)
        *this = *source;
    // The assignment brought over the source's handles. Dropping them here keeps this driver's
    // close from deleting objects the source still uses; the window, the device context and the
    // colour layout stay.
    clear_gdi_handles();
    release_dc_ = 0;
    store_flags(0);
}

driver_MS::driver_MS(driver_MS const &o) : driver_context(o) {
    init_fields();
    *this = o;
}

driver_MS &driver_MS::operator=(driver_MS const &o) {
    if (this == &o)
        return *this;
    driver_context::operator=(o);
    hwnd_ = o.hwnd_;
    dc_ = o.dc_;
    backing_ = o.backing_;
    backing_complete_ = o.backing_complete_;
    background_brush_ = o.background_brush_;
    raster_caps_ = o.raster_caps_;
    palette_device_ = o.palette_device_;
    image_x_ = o.image_x_;
    image_width_ = o.image_width_;
    image_header_ = o.image_header_;
    palette_ = o.palette_;
    colours_ = o.colours_;
    levels_ = o.levels_;
    level_step_ = o.level_step_;
    bits_per_pixel_ = o.bits_per_pixel_;
    row_buffer_ = o.row_buffer_;
    cube_base_ = o.cube_base_;
    red_max_ = o.red_max_;
    green_max_ = o.green_max_;
    blue_max_ = o.blue_max_;
    red_mult_ = o.red_mult_;
    green_mult_ = o.green_mult_;
    blue_mult_ = o.blue_mult_;
    pen_ = o.pen_;
    fill_brush_ = o.fill_brush_;
    xor_pen_ = o.xor_pen_;
    background_ref_ = o.background_ref_;
    foreground_ref_ = o.foreground_ref_;
    pen_style_ = o.pen_style_;
    pen_width_ = o.pen_width_;
    font_description_ = o.font_description_;
    font_ = o.font_;
    monochrome_ = o.monochrome_;
    row_width_ = o.row_width_;
    // The device context is given back once, by the driver that took it.
    release_dc_ = 0;
    return *this;
}

// Adopts an existing window. With a parent given, the window is looked up among that parent's
// descendants, and a failed lookup is only reported: the handle passed in is used all the same.
driver_MS::driver_MS(HWND window, HWND parent, int backing) : driver_context(window) {
    init_fields();
    store_flags(0);
    hwnd_ = window;
    if (parent) {
        window_search s{parent, window, nullptr};
        EnumWindows(find_parent, reinterpret_cast<LPARAM>(&s));
        if (s.found) {
            hwnd_ = s.found;
        } else {
            obri_printf("Failed to find a window matching %lld (0x%llx)\n", (long long)(intptr_t)window,
                        (unsigned long long)(uintptr_t)window);
        }
    }
    set_window_handle(hwnd_);
    // The order from here on matters. The device parameters are read from dc_, the backing bitmap
    // takes its size from the viewport, and Init_Device_Parameters clears the handles, so a
    // backing made before it would be lost.
    dc_ = GetDC(hwnd_);
    release_dc_ = dc_ != nullptr;
    Init_View_Parameters();
    Init_Device_Parameters();
    set_local_backing(backing);
    Init_Resources();
}

void driver_MS::create_own_window(int x, int y, int width, int height, unsigned long style, HWND parent) {
    if (!class_registered)
        class_registered = register_class();
    // Showing the new window may activate it, so the window that was active is remembered and
    // activated again at the end.
    HWND const active = GetActiveWindow();
    RECT r{x, y, x + width, y + height};
    // width and height are those of the client area, so the rectangle grows by the frame. That can
    // push its corner below zero, as for a window asked for at (0, 0), and make then holds the
    // corner at 0.
    AdjustWindowRect(&r, (DWORD)style, 0);
    auto make = [&] {
        return CreateWindowExA(0, "PipeLineClass", "Obri View", (DWORD)style, r.left > 0 ? r.left : 0,
                               r.top > 0 ? r.top : 0, r.right - r.left, r.bottom - r.top, parent, nullptr,
                               hAppInstance, nullptr);
    };
    // Windows compares class names without regard to case, so this name matches the registered
    // one.
    HWND w = make();
    // The window layer may have been reset under a registration made earlier.
    if (w == nullptr && register_class())
        w = make();
    if (w) {
        // From here on messages reach this driver. Those sent during CreateWindowExA found no user
        // data and took the default handling.
        SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(w, SW_SHOWNORMAL);
    }
    if (active)
        SetActiveWindow(active);
    hwnd_ = w;
    set_window_handle(w);
}

driver_MS::driver_MS(int x, int y, int width, int height, int backing, unsigned long style, HWND parent)
    : driver_context() {
    // The fields are cleared before the window exists, because ShowWindow can already send
    // messages that lead back to this driver.
    init_fields();
    create_own_window(x, y, width, height, style, parent);
    dc_ = hwnd_ ? GetDC(hwnd_) : nullptr;
    // Bit 1 marks the window as the driver's own: is_valid then answers true without asking
    // Windows, and the destructor destroys the window.
    store_flags(get_flags() | 1);
    Init_View_Parameters();
    Init_Device_Parameters();
    set_local_backing(backing);
    Init_Resources();
}

driver_MS::~driver_MS() {
    // The GDI objects go first, while the window and its device context still exist to deselect
    // them from.
    close();
    if (get_flags() & 1) {
        if (hwnd_ && IsWindow(hwnd_)) {
            // DestroyWindow sends more messages. With the user data cleared, they no longer reach
            // a driver that is going away.
            SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
            DestroyWindow(hwnd_);
        }
    } else if (release_dc_ && dc_) {
        // Only an adopted window's device context is given back; the private one of an own window
        // goes with the window.
        ReleaseDC(hwnd_, dc_);
    }
}

// Frees what the driver made but leaves the window alone. The pointers and handles it frees are
// nulled, so the destructor may run it again after an explicit call.
void driver_MS::close() {
    delete[] reinterpret_cast<unsigned char *>(image_header_);
    image_header_ = nullptr;
    delete[] row_buffer_;
    row_buffer_ = nullptr;
    row_width_ = 0;
    if (is_valid()) {
        // GDI does not delete a pen, brush or font that is selected in a device context, so stock
        // objects take their places first.
        if (dc_) {
            SelectPalette(dc_, (HPALETTE)stock(DEFAULT_PALETTE), 0);
            SelectObject(dc_, stock(WHITE_PEN));
            SelectObject(dc_, stock(BLACK_BRUSH));
            SelectObject(dc_, stock(ANSI_FIXED_FONT));
        }
        // The backing context holds the same pen, brush and font, so it must go before they are
        // deleted.
        set_local_backing(0);
        if (pen_)
            DeleteObject(pen_);
        if (fill_brush_)
            DeleteObject(fill_brush_);
        pen_ = nullptr;
        fill_brush_ = nullptr;
    }
    if (palette_)
        DeleteObject(palette_);
    if (xor_pen_)
        DeleteObject(xor_pen_);
    if (background_brush_)
        DeleteObject(background_brush_);
    if (font_)
        DeleteObject(font_);
    palette_ = nullptr;
    xor_pen_ = nullptr;
    background_brush_ = nullptr;
    font_ = nullptr;
}

// For an own window this is the private context that dc_ already names; for an adopted one the
// caller must hand it back through release_device_context.
HDC driver_MS::get_device_context() { return GetDC(hwnd_); }

void driver_MS::release_device_context(HDC dc) {
    if (!(get_flags() & 1))
        ReleaseDC(hwnd_, dc);
}

int driver_MS::is_valid() { return (get_flags() & 1) || IsWindow(hwnd_); }

void driver_MS::name_window(char const *title) { SetWindowTextA(hwnd_, title); }

void driver_MS::Init_View_Parameters() {
    RECT client{}, frame{};
    GetClientRect(hwnd_, &client);
    GetWindowRect(hwnd_, &frame);
    int const w = client.right - client.left, h = client.bottom - client.top;
    // The qualified call passes by this class's set_viewport, which would also rebuild the
    // scanline row and the backing bitmap, and in a constructor the colour depth is not known yet.
    driver_context::set_viewport(0, 0, w, h);
    set_display_window(frame.left, frame.top, w, h);
}

void driver_MS::Init_Device_Parameters() {
    // The handles are dropped, not deleted, so this must run before any resource is made.
    clear_gdi_handles();
    raster_caps_ = GetDeviceCaps(dc_, RASTERCAPS);
    palette_device_ = (raster_caps_ & RC_PALETTE) != 0;
    // Depth is bits per plane times planes. Anything from 24 up is treated as 24, so a 32-bit
    // display takes the direct colour path.
    bits_per_pixel_ = GetDeviceCaps(dc_, BITSPIXEL) * GetDeviceCaps(dc_, PLANES);
    if (bits_per_pixel_ >= 24)
        bits_per_pixel_ = 24;
    if (bits_per_pixel_ == 24 || bits_per_pixel_ <= 0) {
        levels_ = colours_ = 0;
        level_step_ = 0;
        cube_base_ = red_max_ = green_max_ = blue_max_ = red_mult_ = green_mult_ = blue_mult_ = 0;
    } else {
        double const possible = pow(2.0, bits_per_pixel_);
        // The largest cube of equal levels per channel that fits the depth: 8 bits allow 256
        // colours, whose cube root 6.35 gives 6 levels and 216 colours. The tiny addition keeps an
        // exact root from falling just short, and 16 bits are fixed at 32 levels, five bits a
        // channel.
        levels_ = bits_per_pixel_ == 16 ? 32 : (int)floor(cbrt(possible) + 1e-9);
        colours_ = levels_ * levels_ * levels_;
        red_mult_ = levels_ * levels_;
        green_mult_ = levels_;
        blue_mult_ = 1;
        red_max_ = green_max_ = blue_max_ = levels_ - 1;
        cube_base_ = 0;
        // The distance between neighbouring levels on a scale of 0 to 255, so 6 levels lie 51
        // apart. A single level has no neighbour, and its case avoids dividing by zero.
        level_step_ = levels_ > 1 ? 255.0f / (float)(levels_ - 1) : 255.0f;
    }
    monochrome_ = bits_per_pixel_ == 1;
    // One bit gives a cube of a single level, hence one colour; the table needs both white and
    // black.
    if (monochrome_ && !palette_device_)
        colours_ = 2;
    get_view_context().set_background_color(rgb_color(0, 0, 0));
    get_view_context().set_foreground_color(rgb_color(0, 1, 0));
    background_ref_ = 0x02000000;
    foreground_ref_ = 0x0200FF00;
    pen_style_ = PS_SOLID;
    pen_width_ = 0;
}

void driver_MS::Init_Resources() {
    // Uses the foreground colour and pen style left by Init_Device_Parameters, so that must have
    // run.
    set_drawing_pen();
    COLORREF const bk = monochrome_ ? 0xFFFFFF : 0;
    background_ref_ = monochrome_ ? 0x02FFFFFF : 0x02000000;
    if (background_brush_)
        DeleteObject(background_brush_);
    background_brush_ = CreateSolidBrush(background_ref_);
    on_both([&](HDC dc) { SetBkColor(dc, bk); });
    if (xor_pen_)
        DeleteObject(xor_pen_);
    xor_pen_ = CreatePen(PS_SOLID, 0, 0x02FFFFFF);
    create_colour_map();
    int x = 0, y = 0, w = 0, h = 0;
    get_viewport(x, y, w, h);
    // The header's colour table depends on the depth and the levels, and the row on the viewport's
    // width, so both must be known by now.
    init_DIBitmap(w, 1);
    init_font_data();
}

void driver_MS::set_drawing_pen() {
    // The old pen and brush are swapped for stock ones before deletion, since GDI keeps an object
    // that is still selected.
    on_both([](HDC dc) {
        SelectObject(dc, stock(WHITE_PEN));
        SelectObject(dc, stock(BLACK_BRUSH));
    });
    if (pen_)
        DeleteObject(pen_);
    if (fill_brush_)
        DeleteObject(fill_brush_);
    pen_ = CreatePen(pen_style_, pen_width_, foreground_ref_);
    fill_brush_ = CreateSolidBrush(foreground_ref_);
    on_both([&](HDC dc) {
        // In rubberband mode the XOR pen stays selected, and the new pen waits until
        // set_rubberband_mode(0) selects it.
        if (pen_ && !get_rubberband_mode())
            SelectObject(dc, pen_);
        else if (xor_pen_ && get_rubberband_mode())
            SelectObject(dc, xor_pen_);
        if (fill_brush_)
            SelectObject(dc, fill_brush_);
        SetTextColor(dc, foreground_ref_);
    });
}

void driver_MS::set_foreground_rgb(rgb_color c) {
    if (c == get_view_context().get_foreground_color())
        return;
    // The context keeps the colour as given, while foreground_ref_ keeps the GDI form that pens,
    // text and pixels use.
    get_view_context().set_foreground_color(c);
    foreground_ref_ = driver_ms_colour(c);
    set_drawing_pen();
}

rgb_color driver_MS::get_foreground_rgb() { return get_view_context().get_foreground_color(); }

void driver_MS::set_background_rgb(rgb_color c) {
    if (c == get_view_context().get_background_color())
        return;
    get_view_context().set_background_color(c);
    on_both([](HDC dc) { SelectObject(dc, stock(BLACK_BRUSH)); });
    // This brush serves the fills in clear. Changing the colour repaints nothing: the new
    // background shows from the next clear on.
    if (background_brush_)
        DeleteObject(background_brush_);
    background_ref_ = driver_ms_colour(c);
    background_brush_ = CreateSolidBrush(background_ref_);
    on_both([&](HDC dc) {
        SetBkColor(dc, background_ref_);
        // The fill brush was deselected with the background brush's slot.
        if (fill_brush_)
            SelectObject(dc, fill_brush_);
    });
}

rgb_color driver_MS::get_background_rgb() { return get_view_context().get_background_color(); }

void driver_MS::set_foreground_to_background() {
    get_view_context().set_foreground_color(get_view_context().get_background_color());
    // Read from the device context rather than converted again, so it matches what is really set:
    // on a monochrome device Init_Resources sets white there, while the view context holds black.
    foreground_ref_ = GetBkColor(dc_);
    set_drawing_pen();
}

void driver_MS::set_drawing_mode(drawing_mode m) {
    get_view_context().set_drawing_mode(m);
    // XOR drawing inverts what lies beneath, so drawing the same line twice restores the picture.
    int const rop = m == DRAW_XOR ? R2_XORPEN : R2_COPYPEN;
    on_both([&](HDC dc) { SetROP2(dc, rop); });
}

void driver_MS::set_line_style(line_style s) {
    driver_context::set_line_style(s);
    // Style 1 is dashed and 2 dotted; any other value draws solid. The pen is made anew only when
    // the result differs from the current style.
    int const style = (int)s == 1 ? PS_DASH : (int)s == 2 ? PS_DOT : PS_SOLID;
    if (style == pen_style_)
        return;
    pen_style_ = style;
    set_drawing_pen();
}

void driver_MS::set_line_width(int w) {
    driver_context::set_line_width(w);
    // A negative width reaches the base class but leaves the pen as it is. Width 0 is allowed, and
    // GDI draws it one pixel wide.
    if (w == pen_width_ || w < 0)
        return;
    pen_width_ = w;
    // Wide pens are always solid.
    pen_style_ = PS_SOLID;
    set_drawing_pen();
}

void driver_MS::set_rubberband_mode(int m) {
    driver_context::set_rubberband_mode(m);
    // The XOR pen and XOR mode go together, so that a rubberband line can be erased by drawing it
    // again; leaving the mode puts back the drawing pen and plain copying.
    on_both([&](HDC dc) {
        if (m) {
            SetROP2(dc, R2_XORPEN);
            if (xor_pen_)
                SelectObject(dc, xor_pen_);
        } else {
            SetROP2(dc, R2_COPYPEN);
            if (pen_)
                SelectObject(dc, pen_);
        }
    });
}

void driver_MS::init_font_data() {
    // A description of all zeros leaves size and face to GDI's defaults; set_text_font and
    // set_text_size later change one field each.
    memset(&font_description_, 0, sizeof font_description_);
    HFONT const made = CreateFontIndirectA(&font_description_);
    if (made) {
        // The new font is selected before the old one is deleted, so the old one is no longer in
        // use when it goes.
        on_both([&](HDC dc) { SelectObject(dc, made); });
        if (font_)
            DeleteObject(font_);
        font_ = made;
    }
    // The y given to draw_text_2d is thereby the baseline of the text, not its top.
    on_both([](HDC dc) { SetTextAlign(dc, TA_BASELINE); });
}

// Answers 1 when the font is in place, including when it was already, and 0 when no such font
// exists or GDI cannot make it. A null name counts as empty.
int driver_MS::set_text_font(char const *name) {
    if (name == nullptr)
        name = "";
    char const *held = get_view_context().get_text_font();
    if (strcmp(held ? held : "", name) == 0)
        return 1;
    // An empty name skips the search, since it leaves the choice of face to GDI.
    if (*name) {
        int found = 0;
        EnumFontsA(dc_, name, font_found, reinterpret_cast<LPARAM>(&found));
        if (!found)
            return 0;
    }
    // strncpy adds no terminator when the name fills the field, so the last byte is set by hand
    // and a longer name is cut.
    strncpy(font_description_.lfFaceName, name, LF_FACESIZE - 1);
    font_description_.lfFaceName[LF_FACESIZE - 1] = 0;
    HFONT const made = CreateFontIndirectA(&font_description_);
    // The description goes back to the face still in use, so that a later set_text_size does not
    // pick up the failed name.
    if (made == nullptr) {
        strncpy(font_description_.lfFaceName, held ? held : "", LF_FACESIZE - 1);
        font_description_.lfFaceName[LF_FACESIZE - 1] = 0;
        return 0;
    }
    get_view_context().set_text_font(name);
    on_both([&](HDC dc) { SelectObject(dc, made); });
    if (font_)
        DeleteObject(font_);
    font_ = made;
    return 1;
}

void driver_MS::set_text_size(int s) {
    // Sizes below zero become 0, which asks GDI for its default height.
    if (s <= 0)
        s = 0;
    if (s == get_view_context().get_text_size())
        return;
    LONG const before = font_description_.lfHeight;
    font_description_.lfHeight = s;
    HFONT const made = CreateFontIndirectA(&font_description_);
    if (made == nullptr) {
        // The old font is still selected and the context still holds the old size, so the
        // description must match them again.
        font_description_.lfHeight = before;
        return;
    }
    get_view_context().set_text_size(s);
    on_both([&](HDC dc) { SelectObject(dc, made); });
    if (font_)
        DeleteObject(font_);
    font_ = made;
}

void driver_MS::set_viewport(int x, int y, int w, int h) {
    driver_context::set_viewport(x, y, w, h);
    // A scanline may now be as wide as the new viewport, so the header and the row follow its
    // width.
    init_DIBitmap(w, 1);
    if (backing_)
        recreate_backing();
}

void driver_MS::recreate_backing() {
    // A bitmap cannot change its size, so it is thrown away and made again from the current
    // viewport. The new one counts as incomplete until the next clear.
    set_local_backing(0);
    set_local_backing(1);
}

void driver_MS::recompute_viewport() { update_viewport(); }

void driver_MS::update_viewport() {
    // Reads the size from the window itself, where set_viewport takes it from the caller.
    Init_View_Parameters();
    if (backing_)
        recreate_backing();
}

void driver_MS::clear() {
    int x = 0, y = 0, w = 0, h = 0;
    get_viewport(x, y, w, h);
    RECT const r{x, y, x + w, y + h};
    if (dc_)
        FillRect(dc_, &r, background_brush_);
    if (backing_) {
        FillRect(backing_, &r, background_brush_);
        // This is the only place that marks the backing bitmap complete. Before a clear it may
        // hold leftovers, and do_paint then refreshes the view instead of copying it.
        backing_complete_ = 1;
    }
}

int driver_MS::draw_polyline_2d(int n, float const *xy, int fill) {
    // In pick mode 1 nothing is drawn here: the base class gets the points instead. draw_text_2d
    // does the same.
    if (get_view3d() && get_view3d()->get_pickmode() == 1)
        return driver_context::draw_polyline_2d(n, xy, fill);
    if (xy == nullptr || n < 1)
        return 0;
    // Up to 100 points stay on the stack; longer lines use the vector, which must outlive the
    // drawing below.
    POINT local[100];
    std::vector<POINT> heap;
    POINT *points = local;
    if (n > 100) {
        heap.resize((size_t)n);
        points = heap.data();
    }
    // Coordinates lose their fraction toward zero, so 12.9 becomes 12.
    for (int i = 0; i < n; ++i)
        points[i] = POINT{(LONG)xy[2 * i], (LONG)xy[2 * i + 1]};
    on_both([&](HDC dc) {
        // Polygon joins the last point to the first and fills with the brush; Polyline leaves the
        // line open.
        if (fill)
            Polygon(dc, points, n);
        else
            Polyline(dc, points, n);
    });
    return 0;
}

int driver_MS::set_pixel(float x, float y) {
    int vx = 0, vy = 0, vw = 0, vh = 0;
    get_viewport(vx, vy, vw, vh);
    // A point outside the viewport is refused with 0, which tells the caller that nothing was
    // drawn.
    if (x < vx || x > vx + vw || y < vy || y > vy + vh)
        return 0;
    on_both([&](HDC dc) { SetPixel(dc, (int)x, (int)y, foreground_ref_); });
    return 1;
}

int driver_MS::draw_text_2d(float x, float y, char const *text) {
    if (get_view3d() && get_view3d()->get_pickmode() == 1)
        return driver_context::draw_text_2d(x, y, text);
    if (text == nullptr)
        return 1;
    on_both([&](HDC dc) { TextOutA(dc, (int)x, (int)y, text, (int)strlen(text)); });
    return 1;
}

void driver_MS::get_color_map(ColorMode &mode, int &r, int &g, int &b) {
    // Direct colour has 256 values a channel. Otherwise the counts are the cube's levels, 6 each
    // at 8 bits, one more than the highest level.
    if (bits_per_pixel_ == 24) {
        mode = COLOR_DIRECT;
        r = g = b = 256;
        return;
    }
    mode = monochrome_ ? COLOR_PALETTE : COLOR_CUBE;
    r = red_max_ + 1;
    g = green_max_ + 1;
    b = blue_max_ + 1;
}

// Must come before the scanlines of an image: draw_scanline ignores its own x and uses the one
// kept here, and a width still at 0 draws nothing.
void driver_MS::image_start(int x, int, int width, int) {
    image_x_ = x;
    image_width_ = width;
}

namespace {

// The cube's channel value of a level, through the square-root gamma.
BYTE cube_value(int level, float step) { return (BYTE)lround(255.0 * sqrt(level * (double)step / 255.0)); }

}  // namespace

// Always makes a fresh zeroed row of the given width. Only with rebuild set is the one-line bitmap
// header, with its colour table, made again too.
void driver_MS::init_DIBitmap(int width, int rebuild) {
    if (width < 0)
        width = 0;
    if (rebuild) {
        delete[] reinterpret_cast<unsigned char *>(image_header_);
        image_header_ = nullptr;
        // From 16 bits up a row is sent as 24-bit colour and needs no table. Space for one entry
        // is kept even so, because BITMAPINFO contains one.
        int const entries = bits_per_pixel_ >= 16 ? 0 : colours_;
        size_t const bytes = sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * (size_t)(entries > 0 ? entries : 1);
        auto *raw = new unsigned char[bytes]();
        image_header_ = reinterpret_cast<BITMAPINFO *>(raw);
        BITMAPINFOHEADER &h = image_header_->bmiHeader;
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = width;
        h.biHeight = 1;
        h.biPlanes = 1;
        h.biBitCount = (WORD)(bits_per_pixel_ >= 16 ? 24 : bits_per_pixel_);
        h.biCompression = BI_RGB;
        h.biClrUsed = (DWORD)entries;
        if (entries > 0) {
            if (palette_device_) {
                // With DIB_PAL_COLORS the table holds 16-bit indices into the selected palette
                // rather than colours. Entry i names palette entry i, so pixel values pass
                // straight through.
                auto *indices = reinterpret_cast<WORD *>(image_header_->bmiColors);
                for (int i = 0; i < entries; ++i)
                    indices[i] = (WORD)i;
            } else if (monochrome_) {
                // A clear bit shows white and a set bit black.
                image_header_->bmiColors[0] = RGBQUAD{255, 255, 255, 0};
                if (entries > 1)
                    image_header_->bmiColors[1] = RGBQUAD{0, 0, 0, 0};
            } else {
                for (int r = 0; r < levels_; ++r)
                    for (int g = 0; g < levels_; ++g)
                        for (int b = 0; b < levels_; ++b) {
                            // With 6 levels the multipliers are 36, 6 and 1, so r = 1, g = 2, b =
                            // 3 lands at 36 + 12 + 3 = 51. create_palette uses the same order.
                            int const i = r * red_mult_ + g * green_mult_ + b * blue_mult_;
                            image_header_->bmiColors[i] = RGBQUAD{cube_value(b, level_step_),
                                                                  cube_value(g, level_step_),
                                                                  cube_value(r, level_step_), 0};
                        }
            }
        }
    }
    delete[] row_buffer_;
    // Four bytes a pixel cover the widest format with its padding: 5 pixels of 24 bits take 15
    // bytes, rounded up to 16, and 20 are there.
    row_buffer_ = new unsigned char[4 * (size_t)width]();
    row_width_ = width;
}

int driver_MS::draw_scanline(int, int y, int n, int *pixels) {
    if (pixels == nullptr || n <= 0)
        return 0;
    if (palette_device_)
        LiImageScanlinePalette(y, n, pixels);
    else
        LiImageScanlineNoPalette(y, n, pixels);
    return 0;
}

void driver_MS::LiImageScanlinePalette(int y, int n, int const *pixels) {
    // Palette output exists only for indexed depths. The packing is shared with the other method,
    // which picks palette indices or colours by palette_device_.
    if (bits_per_pixel_ != 1 && bits_per_pixel_ != 4 && bits_per_pixel_ != 8) {
        obri_printf("Unknown bits/pixel in draw_pixels\n");
        return;
    }
    LiImageScanlineNoPalette(y, n, pixels);
}

void driver_MS::LiImageScanlineNoPalette(int y, int n, int const *pixels) {
    if (row_buffer_ == nullptr || image_header_ == nullptr || pixels == nullptr)
        return;
    // Never more than the caller gave, the image is wide or the row holds.
    int count = n < image_width_ ? n : image_width_;
    if (count > row_width_)
        count = row_width_;
    if (count <= 0)
        return;
    // The 1-bit and 4-bit cases OR their pixels in, so bits of the previous row must be gone.
    memset(row_buffer_, 0, 4 * (size_t)row_width_);
    unsigned char *out = row_buffer_;
    switch (bits_per_pixel_) {
    case 1:
        // The leftmost pixel is the highest bit: pixel 10 sets 0x80 >> 2 = 0x20 in byte 1.
        for (int i = 0; i < count; ++i)
            if (pixels[i] & 1)
                out[i / 8] |= (unsigned char)(0x80 >> (i % 8));
        break;
    case 4:
        // Two pixels share a byte, the even one in the upper half: values 3 and 10 pack to 0x3A.
        for (int i = 0; i < count; ++i)
            out[i / 2] |= (unsigned char)((pixels[i] & 15) << (i % 2 ? 0 : 4));
        break;
    case 8:
        for (int i = 0; i < count; ++i)
            out[i] = (unsigned char)(pixels[i] & 255);
        break;
    case 16:
        if (palette_device_)
            return;
        // Each five-bit channel is widened to a byte by multiplying by 8, so 31 becomes 248. The
        // lowest bits go first because a 24-bit row stores blue, green, red.
        for (int i = 0; i < count; ++i) {
            int const v = pixels[i];
            out[3 * i] = (unsigned char)((v & 31) * 8);
            out[3 * i + 1] = (unsigned char)(((v >> 5) & 31) * 8);
            out[3 * i + 2] = (unsigned char)(((v >> 10) & 31) * 8);
        }
        break;
    case 24:
        // The low byte of the value is blue and the third byte red, in the order the row stores
        // them.
        for (int i = 0; i < count; ++i) {
            int const v = pixels[i];
            out[3 * i] = (unsigned char)(v & 255);
            out[3 * i + 1] = (unsigned char)((v >> 8) & 255);
            out[3 * i + 2] = (unsigned char)((v >> 16) & 255);
        }
        break;
    default:
        return;
    }
    int vx = 0, vy = 0, vw = 0, vh = 0;
    get_viewport(vx, vy, vw, vh);
    // Must agree with the table init_DIBitmap wrote: indices for a palette device, colours
    // otherwise.
    UINT const usage = palette_device_ ? DIB_PAL_COLORS : DIB_RGB_COLORS;
    on_both([&](HDC dc) {
        SetDIBitsToDevice(dc, image_x_ + vx, y + vy, (DWORD)count, 1, 0, 0, 0, 1, row_buffer_, image_header_, usage);
    });
}

// The caller owns the palette it gets. The answer is null when the depth has no colour cube, as
// with 24 bits.
HPALETTE driver_MS::create_palette() {
    int const n = colours_;
    if (n <= 0)
        return nullptr;
    // LOGPALETTE already contains one entry, so the buffer is one entry larger than needed.
    std::vector<unsigned char> raw(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (size_t)n);
    auto *lp = reinterpret_cast<LOGPALETTE *>(raw.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)n;
    PALETTEENTRY *e = lp->palPalEntry;
    if (monochrome_) {
        // A single entry has no ramp to spread over.
        for (int i = 0; i < n; ++i) {
            // Spreads the entries evenly from black to white: two entries give 0 and 255.
            BYTE const v = n > 1 ? (BYTE)(i * 255 / (n - 1)) : 0;
            e[i] = PALETTEENTRY{v, v, v, 0};
        }
    } else {
        // Entries are stored red, green, blue, the reverse of RGBQUAD, but at the same index as in
        // init_DIBitmap, so a pixel value means the same colour in both.
        for (int r = 0; r < levels_; ++r)
            for (int g = 0; g < levels_; ++g)
                for (int b = 0; b < levels_; ++b)
                    e[r * levels_ * levels_ + g * levels_ + b] = PALETTEENTRY{
                        cube_value(r, level_step_), cube_value(g, level_step_), cube_value(b, level_step_), 0};
    }
    return CreatePalette(lp);
}

void driver_MS::create_colour_map() {
    // Without a palette device palette_ stays null, and the other methods test for that.
    if (!palette_device_)
        return;
    if (palette_)
        DeleteObject(palette_);
    palette_ = create_palette();
    if (palette_ == nullptr) {
        obri_printf("Cannot create palette\n");
        return;
    }
    if (dc_ && SelectPalette(dc_, palette_, 0) == nullptr)
        obri_printf("Cannot select palette %p\n", (void *)palette_);
    // The backing context needs the same palette for its indices to match, but only the window's
    // context is realized, which maps the palette to the screen.
    if (backing_)
        SelectPalette(backing_, palette_, 0);
    if (dc_)
        RealizePalette(dc_);
}

// Switches the backing bitmap on or off and answers whether there is one afterwards, so 0 after
// asking for one means it could not be made. Asking for the present state changes nothing.
int driver_MS::set_local_backing(int on) {
    if (backing_ && !on) {
        SelectObject(backing_, stock(WHITE_PEN));
        SelectObject(backing_, stock(BLACK_BRUSH));
        SelectObject(backing_, stock(ANSI_FIXED_FONT));
        SelectPalette(backing_, (HPALETTE)stock(DEFAULT_PALETTE), 0);
        // The bitmap's handle is not kept in a field, so it is fetched before the context goes,
        // and deleted after, when it is no longer selected.
        HGDIOBJ const bitmap = GetCurrentObject(backing_, OBJ_BITMAP);
        DeleteDC(backing_);
        if (bitmap)
            DeleteObject(bitmap);
        backing_ = nullptr;
        backing_complete_ = 0;
    } else if (on && !backing_) {
        int x = 0, y = 0, w = 0, h = 0;
        get_viewport(x, y, w, h);
        HBITMAP const bitmap = CreateCompatibleBitmap(dc_, w, h);
        HDC const memory = bitmap ? CreateCompatibleDC(dc_) : nullptr;
        if (memory == nullptr) {
            if (bitmap)
                DeleteObject(bitmap);
        } else {
            // A new memory context starts with GDI's defaults, so the pen, brush, font, palette,
            // colours, alignment and drawing mode are all repeated here; otherwise the backing
            // picture would differ from the window's.
            SelectObject(memory, bitmap);
            if (pen_)
                SelectObject(memory, get_rubberband_mode() && xor_pen_ ? (HGDIOBJ)xor_pen_ : (HGDIOBJ)pen_);
            if (fill_brush_)
                SelectObject(memory, fill_brush_);
            if (font_)
                SelectObject(memory, font_);
            if (palette_)
                SelectPalette(memory, palette_, 0);
            SetBkColor(memory, background_ref_);
            SetTextColor(memory, foreground_ref_);
            SetTextAlign(memory, TA_BASELINE);
            SetROP2(memory, get_drawing_mode() == DRAW_XOR || get_rubberband_mode() ? R2_XORPEN : R2_COPYPEN);
            backing_ = memory;
        }
        backing_complete_ = 0;
    }
    return backing_ != nullptr;
}

int driver_MS::local_backing() { return backing_ != nullptr; }

// Puts a copy of a window rectangle on the clipboard. If the clipboard cannot be opened, nothing
// happens.
void driver_MS::copy_to_clipboard(int x, int y, int w, int h) {
    if (!OpenClipboard(hwnd_))
        return;
    EmptyClipboard();
    HBITMAP const bitmap = CreateCompatibleBitmap(dc_, w, h);
    // The clipboard is closed before the message box, so other programs can use it while the box
    // waits.
    if (bitmap == nullptr) {
        CloseClipboard();
        MessageBoxA(nullptr, "Out of Memory", nullptr, MB_SYSTEMMODAL | MB_ICONERROR);
        return;
    }
    HDC const memory = CreateCompatibleDC(dc_);
    if (memory) {
        HGDIOBJ const before = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, w, h, dc_, x, y, SRCCOPY);
        // A bitmap still selected in a context cannot be handed to the clipboard, so the earlier
        // one goes back first.
        SelectObject(memory, before);
        DeleteDC(memory);
    }
    // The clipboard owns the bitmap from here on, and the palette below likewise, so neither is
    // deleted here.
    SetClipboardData(CF_BITMAP, bitmap);
    if (palette_device_) {
        HPALETTE const p = create_palette();
        if (p)
            SetClipboardData(CF_PALETTE, p);
    }
    CloseClipboard();
}

void driver_MS::do_paint() {
    if (palette_ && dc_) {
        SelectPalette(dc_, palette_, 0);
        RealizePalette(dc_);
    }
    PAINTSTRUCT ps{};
    // BeginPaint also marks the damaged area as handled. Without it and its EndPaint, Windows
    // would keep sending WM_PAINT.
    HDC const dc = BeginPaint(hwnd_, &ps);
    if (backing_ && backing_complete_) {
        RECT const &r = ps.rcPaint;
        // Only the damaged rectangle is copied, and it has the same coordinates in the backing
        // bitmap as in the window.
        BitBlt(dc ? dc : dc_, r.left, r.top, r.right - r.left, r.bottom - r.top, backing_, r.left, r.top, SRCCOPY);
    } else if (get_view3d()) {
        get_view3d()->refresh();
    }
    EndPaint(hwnd_, &ps);
}

void driver_MS::do_palette() {
    // With a complete backing a repaint is requested, and do_paint copies the bitmap under the new
    // palette. Without one, UpdateColors adjusts the pixels already on screen, which is quicker
    // than a redraw but less exact.
    if (backing_ && backing_complete_)
        InvalidateRect(hwnd_, nullptr, 0);
    else
        UpdateColors(dc_);
}

void driver_MS::update_colors() {
    on_both([&](HDC dc) { SelectPalette(dc, palette_, 0); });
    if (dc_)
        RealizePalette(dc_);
}

LRESULT driver_ms_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null for a window whose user data is not set yet or has been cleared by the destructor. view
    // is also null until the view has linked itself to the driver.
    auto *driver = reinterpret_cast<driver_MS *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    view3d *const view = driver ? driver->get_view3d() : nullptr;
    LRESULT result = 0;
    if (driver && driver_MS::AppWindowCallback) {
        long const hooked = driver_MS::AppWindowCallback(window, message, wparam, lparam);
        // The application's callback sees each message first. A 0 means it has dealt with the
        // message; another value lets the handling below go on and becomes its result.
        if (hooked == 0)
            return 0;
        result = hooked;
    }
    // Captures by reference, so it sees the newer position that WM_MOUSEMOVE puts in wparam and
    // lparam. Buttons are 1 for left, 2 for middle, 3 for right, and 0 for a move.
    auto button = [&](mouse_event_type kind, int which) {
        pick_event event(LOWORD((uintptr_t)lparam), HIWORD((uintptr_t)lparam), which, view, (unsigned)wparam);
        processMouseEvent(kind, event);
        return result;
    };
    switch (message) {
    case WM_SIZE:
        // Minimizing also sends WM_SIZE, with a size of zero; the view keeps its old size then.
        if ((wparam == SIZE_RESTORED || wparam == SIZE_MAXIMIZED) && view) {
            InvalidateRect(window, nullptr, 0);
            view->resize(LOWORD((uintptr_t)lparam), HIWORD((uintptr_t)lparam));
        }
        return result;
    case WM_PAINT:
        if (driver) {
            driver->do_paint();
            return result;
        }
        // Without a driver the default handling must validate the area, or the message would keep
        // coming.
        break;
    case WM_CLOSE:
        // The view takes the driver and the window with it: nothing of either is read after.
        delete view;
        // Uses only the message's own values. For an adopted window, or one without a view, the
        // default handling destroys the window.
        return DefWindowProcA(window, message, wparam, lparam);
    case WM_MOUSEMOVE: {
        // Moves that have piled up are folded into the latest one. The peek covers all mouse
        // messages, so folding stops at a button press and a click keeps its place among the
        // moves.
        MSG next{};
        while (PeekMessageA(&next, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) &&
               next.message == WM_MOUSEMOVE) {
            wparam = next.wParam;
            lparam = next.lParam;
            PeekMessageA(&next, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
        }
        return button(MOUSE_MOVE, 0);
    }
    case WM_LBUTTONDOWN:
        return button(MOUSE_PRESS, 1);
    case WM_LBUTTONUP:
        return button(MOUSE_RELEASE, 1);
    case WM_LBUTTONDBLCLK:
        return button(MOUSE_DOUBLE_CLICK, 1);
    case WM_RBUTTONDOWN:
        return button(MOUSE_PRESS, 3);
    case WM_RBUTTONUP:
        return button(MOUSE_RELEASE, 3);
    case WM_RBUTTONDBLCLK:
        return button(MOUSE_DOUBLE_CLICK, 3);
    case WM_MBUTTONDOWN:
        return button(MOUSE_PRESS, 2);
    case WM_MBUTTONUP:
        return button(MOUSE_RELEASE, 2);
    case WM_MBUTTONDBLCLK:
        return button(MOUSE_DOUBLE_CLICK, 2);
    case WM_QUERYNEWPALETTE:
        if (driver)
            driver->update_colors();
        return 1;
    case WM_PALETTECHANGED:
        if (driver) {
            // wparam names the window that realized its palette. Realizing again in answer to its
            // own change would set off the same message without end.
            if ((HWND)wparam != window)
                driver->update_colors();
            driver->do_palette();
        }
        return result;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// Driver and view are linked both ways: the view forwards its calls, and the window procedure
// finds the view through the driver. Until the second link is set, sizes and paints reach no view.
view_3d_MS::view_3d_MS(HWND window, HWND parent, int backing) : view3d() {
    auto *driver = new driver_MS(window, parent, backing);
    set_driver_context(driver);
    driver->set_view3d(this);
}

view_3d_MS::view_3d_MS(int x, int y, int width, int height, int backing, unsigned long style) : view3d() {
    auto *driver = new driver_MS(x, y, width, height, backing, style, nullptr);
    set_driver_context(driver);
    driver->set_view3d(this);
}

view_3d_MS::view_3d_MS(view_3d_MS *source) : view3d() {
    if (source)
        view3d::operator=(*source);
    set_flags(0);
}

view_3d_MS::view_3d_MS(view3d *source) : view3d(*source) { set_flags(0); }

view_3d_MS::~view_3d_MS() = default;

// The methods from here on pass straight to the driver and do nothing when ms_driver gives null.
void view_3d_MS::do_paint() {
    if (ms_driver())
        ms_driver()->do_paint();
}
void view_3d_MS::do_palette() {
    if (ms_driver())
        ms_driver()->do_palette();
}
// Without a driver the answer is 0, the same as for a backing that could not be made.
int view_3d_MS::set_local_backing(int on) { return ms_driver() ? ms_driver()->set_local_backing(on) : 0; }
int view_3d_MS::local_backing() { return ms_driver() ? ms_driver()->local_backing() : 0; }
void view_3d_MS::update_colors() {
    if (ms_driver())
        ms_driver()->update_colors();
}
void view_3d_MS::create_colour_map() {
    if (ms_driver())
        ms_driver()->create_colour_map();
}
HPALETTE view_3d_MS::create_palette() { return ms_driver() ? ms_driver()->create_palette() : nullptr; }
void view_3d_MS::LiImageScanlinePalette(int y, int n, int const *pixels) {
    if (ms_driver())
        ms_driver()->LiImageScanlinePalette(y, n, pixels);
}
void view_3d_MS::LiImageScanlineNoPalette(int y, int n, int const *pixels) {
    if (ms_driver())
        ms_driver()->LiImageScanlineNoPalette(y, n, pixels);
}
void view_3d_MS::init_DIBitmap(int width, int rebuild) {
    if (ms_driver())
        ms_driver()->init_DIBitmap(width, rebuild);
}

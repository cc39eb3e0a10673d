/*
 * Keeps pens, brushes, fonts, palettes and bitmaps in one table keyed by handle value, and turns
 * requested colours into those a palette display shows. The Create functions check their
 * arguments, fill a gdi_object and pass it to add_object for a handle; find_object leads back from
 * the handle to the record. Selections go through swap_selection, whose counts DeleteObject
 * consults before it erases anything. When drawing, resolve picks from the context's realised
 * palette or from the static colours the display's depth allows.
 */
#include "outside/win32/gdi_objects.h"

#include <string.h>

#include <unordered_map>

#include "outside/win32/gdi_internal.h"
#include "outside/win32/layer_internal.h"
#include "outside/win32/win32_test.h"

namespace {

// Growing an unordered_map leaves its elements in place, so a pointer from find_object stays good
// while other objects are added, until its own object is erased. The stock map holds handles into
// the objects table.
struct object_state {
    std::unordered_map<uintptr_t, win32_layer::gdi_object> objects;
    std::unordered_map<int, HGDIOBJ> stock;
    bool fail_next_bitmap = false;
};

// Kept for the life of the process, as the windows are.
object_state &state() {
    static object_state *s = new object_state;
    return *s;
}

using win32_layer::gdi_object;
using win32_layer::object_kind;

// The static colours of the display system, in palette order.
PALETTEENTRY const static_colours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

// An index without a case would come back as a zeroed object, whose kind reads as pen, the first
// enumerator; GetStockObject lets through just the indexes handled here.
gdi_object make_stock(int index) {
    gdi_object o{};
    o.stock = true;
    switch (index) {
    case WHITE_BRUSH:
    case BLACK_BRUSH:
        o.kind = object_kind::brush;
        o.colour = index == WHITE_BRUSH ? RGB(255, 255, 255) : RGB(0, 0, 0);
        break;
    case WHITE_PEN:
    case BLACK_PEN:
        o.kind = object_kind::pen;
        o.pen_style = PS_SOLID;
        o.colour = index == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
        break;
    case ANSI_FIXED_FONT:
    case SYSTEM_FONT:
        o.kind = object_kind::font;
        strcpy(o.font.lfFaceName, "Fixed");
        break;
    case DEFAULT_PALETTE:
        o.kind = object_kind::palette;
        o.entries.assign(static_colours, static_colours + 20);
        o.realised = true;
        break;
    }
    return o;
}

bool same_face(char const *a, char const *b) {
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

// The smallest sum of squared differences wins, and a tie keeps the earlier entry: among the
// static colours (64, 0, 0) lies 4096 from both black and (128, 0, 0) and gives black. The count
// must be at least 1, since the result for an empty list points at no entry.
PALETTEENTRY const *nearest(PALETTEENTRY const *entries, size_t count, win32_layer::rgb c) {
    PALETTEENTRY const *best = entries;
    long best_distance = -1;
    for (size_t k = 0; k < count; ++k) {
        long const dr = long(entries[k].peRed) - c.r, dg = long(entries[k].peGreen) - c.g,
                   db = long(entries[k].peBlue) - c.b;
        long const d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance) {
            best = entries + k;
            best_distance = d;
        }
    }
    return best;
}

PALETTEENTRY const two_colours[2] = {static_colours[0], static_colours[19]};
// Static colours 8 to 11 are left out, so the grey (160, 160, 164) shows as (192, 192, 192) at 4
// bits: its distance is 2832, against 3344 for (128, 128, 128).
PALETTEENTRY const sixteen_colours[16] = {
    static_colours[0],  static_colours[1],  static_colours[2],  static_colours[3],
    static_colours[4],  static_colours[5],  static_colours[6],  static_colours[7],
    static_colours[12], static_colours[13], static_colours[14], static_colours[15],
    static_colours[16], static_colours[17], static_colours[18], static_colours[19],
};

// The nearest of the static colours a display of that depth shows: black and white at 1 bit,
// the 16 plain colours up to 4 bits, all 20 beyond.
PALETTEENTRY const *nearest_static(win32_layer::rgb c) {
    int const bits = win32_layer::display().bits_per_pixel;
    if (bits <= 1)
        return nearest(two_colours, 2, c);
    if (bits <= 4)
        return nearest(sixteen_colours, 16, c);
    return nearest(static_colours, 20, c);
}

// Made on first request and remembered, so one index keeps giving the same handle. reset_objects
// spares stock objects, which keeps the remembered handles valid.
HGDIOBJ stock_object(int index) {
    auto &stock = state().stock;
    auto const at = stock.find(index);
    if (at != stock.end())
        return at->second;
    HGDIOBJ const h = win32_layer::add_object(make_stock(index));
    stock.emplace(index, h);
    return h;
}

}  // namespace

namespace win32_layer {

gdi_object *find_object(HGDIOBJ object) {
    auto &objects = state().objects;
    auto const at = objects.find(reinterpret_cast<uintptr_t>(object));
    return at == objects.end() ? nullptr : &at->second;
}

gdi_object *find_object(HGDIOBJ object, object_kind kind) {
    gdi_object *o = find_object(object);
    return o && o->kind == kind ? o : nullptr;
}

HGDIOBJ add_object(gdi_object object) {
    uintptr_t const h = new_handle_value();
    state().objects.emplace(h, std::move(object));
    return reinterpret_cast<HGDIOBJ>(h);
}

// Null, or a handle that is gone, counts nothing. Selecting an object over itself takes its count
// from 1 to 0 and back to 1. A selection changed without this call would leave the counts wrong.
void swap_selection(HGDIOBJ &held, HGDIOBJ taken) {
    if (gdi_object *o = find_object(held))
        --o->selections;
    if (gdi_object *o = find_object(taken))
        ++o->selections;
    held = taken;
}

// Expects the empty slots of a fresh context: an earlier palette would be overwritten here without
// its count being lowered.
void select_defaults(device_context &dc) {
    swap_selection(dc.pen, stock_object(BLACK_PEN));
    swap_selection(dc.brush, stock_object(WHITE_BRUSH));
    swap_selection(dc.font, stock_object(SYSTEM_FONT));
    HGDIOBJ palette = nullptr;
    swap_selection(palette, stock_object(DEFAULT_PALETTE));
    dc.palette = static_cast<HPALETTE>(palette);
    if (dc.kind == dc_kind::memory) {
        // One 1 × 1 bitmap stands in every memory context until another is selected.
        static HGDIOBJ one_pixel = nullptr;
        // Marked stock so that it survives reset_objects, cannot be deleted, and is exempt from
        // SelectObject's rule of one memory context per bitmap. It is not in the stock map, so
        // GetStockObject does not hand it out.
        if (find_object(one_pixel) == nullptr) {
            gdi_object o{};
            o.kind = object_kind::bitmap;
            o.stock = true;
            o.bitmap.resize(1, 1);
            one_pixel = add_object(std::move(o));
        }
        swap_selection(dc.bitmap, one_pixel);
    }
}

// Has to run before a context is dropped: a count left above 0 would make DeleteObject go on
// refusing that object.
void release_selections(device_context &dc) {
    swap_selection(dc.pen, nullptr);
    swap_selection(dc.brush, nullptr);
    swap_selection(dc.font, nullptr);
    swap_selection(dc.bitmap, nullptr);
    HGDIOBJ palette = dc.palette;
    swap_selection(palette, nullptr);
    dc.palette = nullptr;
}

int live_objects(object_kind kind) {
    int n = 0;
    for (auto const &[h, o] : state().objects)
        if (!o.stock && o.kind == kind)
            ++n;
    return n;
}

// Erases objects even if selected or held by the clipboard. A context that outlives this keeps
// handles find_object no longer knows, and releasing it afterwards would take the zeroed stock
// counts below 0.
void reset_objects() {
    object_state &s = state();
    for (auto at = s.objects.begin(); at != s.objects.end();) {
        if (at->second.stock) {
            at->second.selections = 0;
            ++at;
        } else {
            at = s.objects.erase(at);
        }
    }
    s.fail_next_bitmap = false;
}

rgb palette_colour(device_context const &dc, unsigned index) {
    gdi_object const *p = find_object(dc.palette, object_kind::palette);
    if (p == nullptr || index >= p->entries.size())
        return rgb{0, 0, 0};
    PALETTEENTRY const &e = p->entries[index];
    return rgb{e.peRed, e.peGreen, e.peBlue};
}

rgb resolve(device_context const &dc, COLORREF colour) {
    rgb const exact{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    if (!palette_device(dc))
        return exact;
    gdi_object const *p = find_object(dc.palette, object_kind::palette);
    // The high byte 0x02 marks a palette-relative colour: PALETTERGB(10, 20, 30) is 0x021E140A. It
    // is matched against the context's own palette once that is realised; a plain RGB, or a
    // context still holding the stock palette, uses the static colours.
    PALETTEENTRY const *const e = (colour >> 24) == 0x02 && p != nullptr && !p->stock && p->realised
                                      ? nearest(p->entries.data(), p->entries.size(), exact)
                                      : nearest_static(exact);
    return rgb{e->peRed, e->peGreen, e->peBlue};
}

}  // namespace win32_layer

namespace win32_layer {

bool take_bitmap_failure() {
    bool const fail = state().fail_next_bitmap;
    state().fail_next_bitmap = false;
    return fail;
}

}  // namespace win32_layer

void win32_fail_next_bitmap() { state().fail_next_bitmap = true; }

extern "C" {

HGDIOBJ GetStockObject(int index) {
    switch (index) {
    case WHITE_BRUSH:
    case BLACK_BRUSH:
    case WHITE_PEN:
    case BLACK_PEN:
    case ANSI_FIXED_FONT:
    case SYSTEM_FONT:
    case DEFAULT_PALETTE:
        return stock_object(index);
    default:
        return nullptr;
    }
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    if ((style != PS_SOLID && style != PS_DASH && style != PS_DOT) || width < 0)
        return nullptr;
    gdi_object o{};
    o.kind = object_kind::pen;
    o.pen_style = style;
    o.pen_width = width;
    o.colour = colour;
    return static_cast<HPEN>(win32_layer::add_object(std::move(o)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    gdi_object o{};
    o.kind = object_kind::brush;
    o.colour = colour;
    return static_cast<HBRUSH>(win32_layer::add_object(std::move(o)));
}

HFONT CreateFontIndirectA(LOGFONTA const *font) {
    if (font == nullptr)
        return nullptr;
    gdi_object o{};
    o.kind = object_kind::font;
    o.font = *font;
    // The caller's array may be full with no terminator; a name of 32 characters is cut to 31 so
    // that string functions stop inside it.
    o.font.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(win32_layer::add_object(std::move(o)));
}

int EnumFontsA(HDC dc, char const *face, FONTENUMPROCA callback, LPARAM data) {
    if (callback == nullptr || win32_layer::find_dc(dc) == nullptr)
        return 0;
    if (face != nullptr && face[0] != 0 && !same_face(face, "Fixed"))
        return 1;
    LOGFONTA font{};
    font.lfHeight = win32_layer::font_ascent + win32_layer::font_descent;
    font.lfWidth = win32_layer::font_cell_width;
    font.lfWeight = 400;
    font.lfCharSet = ANSI_CHARSET;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    strcpy(font.lfFaceName, "Fixed");
    TEXTMETRICA metrics{};
    metrics.tmHeight = win32_layer::font_ascent + win32_layer::font_descent;
    metrics.tmAscent = win32_layer::font_ascent;
    metrics.tmDescent = win32_layer::font_descent;
    // The ascent of 8 less the 7 rows that glyphs reach above the baseline.
    metrics.tmInternalLeading = 1;
    metrics.tmAveCharWidth = metrics.tmMaxCharWidth = win32_layer::font_cell_width;
    metrics.tmWeight = 400;
    metrics.tmDigitizedAspectX = metrics.tmDigitizedAspectY = 96;
    metrics.tmFirstChar = 32;
    metrics.tmLastChar = 126;
    metrics.tmDefaultChar = '?';
    metrics.tmBreakChar = ' ';
    // The pitch bit of a text metric is set for a variable pitch: clear for this font.
    metrics.tmPitchAndFamily = FF_MODERN;
    metrics.tmCharSet = ANSI_CHARSET;
    return callback(&font, &metrics, RASTER_FONTTYPE, data);
}

// The checks come before any change, so a refusal leaves the context and its recording as they
// were. Selecting the returned handle back later frees the new object for deletion.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    win32_layer::device_context *d = win32_layer::find_dc(dc);
    gdi_object *o = win32_layer::find_object(object);
    if (d == nullptr || o == nullptr)
        return nullptr;
    HGDIOBJ *slot = nullptr;
    switch (o->kind) {
    case object_kind::pen:
        slot = &d->pen;
        break;
    case object_kind::brush:
        slot = &d->brush;
        break;
    case object_kind::font:
        slot = &d->font;
        break;
    case object_kind::bitmap:
        if (d->kind != win32_layer::dc_kind::memory)
            return nullptr;
        // Selecting the bitmap this context already holds is let through even though its count is
        // 1; the stock 1 × 1 bitmap may be in many contexts at once.
        if (object != d->bitmap && !o->stock && o->selections > 0)
            return nullptr;  // in another memory context
        slot = &d->bitmap;
        break;
    case object_kind::palette:
        return nullptr;  // SelectPalette's
    }
    win32_layer::record_object(dc, *o);
    HGDIOBJ const before = *slot;
    win32_layer::swap_selection(*slot, object);
    return before;
}

// The stock test comes before the counts, because stock objects are selected by default and must
// still answer 1. A selected pen answers 0, then 1 once another has taken its place, and 0 on a
// second delete, as its handle is gone and its value is not reused.
BOOL DeleteObject(HGDIOBJ object) {
    gdi_object *o = win32_layer::find_object(object);
    if (o == nullptr)
        return 0;
    if (o->stock)
        return 1;
    if (o->selections > 0 || o->held)
        return 0;
    state().objects.erase(reinterpret_cast<uintptr_t>(object));
    return 1;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
    win32_layer::device_context *d = win32_layer::find_dc(dc);
    if (d == nullptr)
        return nullptr;
    switch (kind) {
    case OBJ_PEN:
        return d->pen;
    case OBJ_BRUSH:
        return d->brush;
    case OBJ_FONT:
        return d->font;
    case OBJ_PAL:
        return d->palette;
    case OBJ_BITMAP:
        return d->bitmap;
    default:
        return nullptr;
    }
}

// Refusing 0 entries keeps nearest from being given an empty list. The new palette starts
// unrealised, so colours go on using the static ones until RealizePalette.
HPALETTE CreatePalette(LOGPALETTE const *palette) {
    if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0)
        return nullptr;
    gdi_object o{};
    o.kind = object_kind::palette;
    o.entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(win32_layer::add_object(std::move(o)));
}

// The unnamed last argument has no effect. Unlike a bitmap, one palette may be selected into
// several contexts at once.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    win32_layer::device_context *d = win32_layer::find_dc(dc);
    if (d == nullptr || win32_layer::find_object(palette, object_kind::palette) == nullptr)
        return nullptr;
    win32_layer::record_object(dc, *win32_layer::find_object(palette));
    HGDIOBJ held = d->palette;
    HPALETTE const before = d->palette;
    win32_layer::swap_selection(held, palette);
    d->palette = static_cast<HPALETTE>(held);
    return before;
}

UINT RealizePalette(HDC dc) {
    win32_layer::device_context *d = win32_layer::find_dc(dc);
    if (d == nullptr)
        return GDI_ERROR;
    gdi_object *p = win32_layer::find_object(d->palette, object_kind::palette);
    if (p == nullptr)
        return GDI_ERROR;
    win32_layer::record(dc, win32_layer::record_kind::realise, {});
    // The mark belongs to the palette and not to the context, so other contexts holding the same
    // palette resolve through it as well, and it stays when the palette is selected out.
    p->realised = true;
    return UINT(p->entries.size());
}

BOOL UpdateColors(HDC dc) { return win32_layer::find_dc(dc) != nullptr; }

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (win32_layer::find_dc(dc) == nullptr || width < 0 || height < 0)
        return nullptr;
    // Spent after the checks above, so a dead context or a negative size leaves the switch set for
    // the next call, while a size that is too large uses it up.
    if (win32_layer::take_bitmap_failure())
        return nullptr;
    // One zero side is enough: 0 × 50 also becomes 1 × 1.
    if (width == 0 || height == 0)
        width = height = 1;
    // Multiplied in 64 bits because 70000 × 70000 overflows an int. 16384 × 16384 is exactly 2^28
    // and passes.
    if (uint64_t(width) * uint64_t(height) > win32_layer::most_pixels)
        return nullptr;
    gdi_object o{};
    o.kind = object_kind::bitmap;
    o.bitmap.resize(width, height);
    return static_cast<HBITMAP>(win32_layer::add_object(std::move(o)));
}

}  // extern "C"

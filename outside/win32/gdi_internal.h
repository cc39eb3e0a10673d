#pragma once
// What the drawing files of the window layer share: the records behind context and object
// handles, the window framebuffers and the display description. Not for callers of the layer.

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "outside/win32/gdi_types.h"

namespace win32_layer {

struct rgb {
    BYTE r, g, b;
};

// The most pixels a framebuffer or bitmap holds (768 MB of colour): a larger one is not made.
constexpr uint64_t most_pixels = uint64_t(1) << 28;

struct framebuffer {
    int width = 0;
    int height = 0;
    std::vector<BYTE> pixels;  // rows from the top, red, green, blue

    // Keeps the part both sizes share; the rest is black. A size beyond most_pixels leaves none.
    void resize(int w, int h);
    BYTE *at(int x, int y) { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
    bool holds(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

enum class object_kind { pen, brush, font, palette, bitmap };

struct gdi_object {
    object_kind kind;
    bool stock = false;
    int selections = 0;  // live contexts holding it
    int pen_style = 0;
    int pen_width = 0;
    COLORREF colour = 0;  // of a pen or brush
    LOGFONTA font{};
    std::vector<PALETTEENTRY> entries;
    bool realised = false;
    framebuffer bitmap;
};

enum class dc_kind { window, screen, memory };

struct device_context {
    dc_kind kind;
    HWND window = nullptr;
    bool own = false;  // a CS_OWNDC window's own context
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr;
    HPALETTE palette = nullptr;
    COLORREF text = 0, background = 0xFFFFFF;
    int rop2 = R2_COPYPEN;
    UINT align = TA_TOP | TA_LEFT;
};

struct display_description {
    int bits_per_pixel = 24;
    bool palette = false;
    int width = 1280, height = 1024;
    double mm_per_pixel = 0.25;
};

display_description &display();

// Null for a handle that is not (or no longer) one of the kind.
device_context *find_dc(HDC dc);
gdi_object *find_object(HGDIOBJ object);
gdi_object *find_object(HGDIOBJ object, object_kind kind);

// The pixels a context draws into; null for none.
framebuffer *target_of(device_context &dc);
framebuffer *window_framebuffer(HWND window);

// The RGB a colour is drawn in through that context, and the entry of its palette (black past
// the end).
rgb resolve(device_context const &dc, COLORREF colour);
rgb palette_colour(device_context const &dc, unsigned index);

// Windows tell the drawing files of their size and their end (window.cpp calls these).
void window_resized(HWND window, int client_width, int client_height);
void forget_window_drawing(HWND window);

// Stock objects stay for the life of the process; everything else goes.
void reset_gdi();

// The built-in font (fixed_font.cpp): 9 rows of 5 columns from 7 rows above the baseline, the
// high bit of each row (0x10) the leftmost column; null outside 32 … 126.
constexpr int font_cell_width = 6;
constexpr int font_ascent = 8;
constexpr int font_descent = 2;
BYTE const *glyph_rows(unsigned char character);

// Objects (gdi_objects.cpp).
HGDIOBJ add_object(gdi_object object);
// The context takes the object in place of the one it held (either may be null).
void swap_selection(HGDIOBJ &held, HGDIOBJ taken);
// The default selections of a fresh context, and their release when it goes.
void select_defaults(device_context &dc);
void release_selections(device_context &dc);
int live_objects(object_kind kind);
void reset_objects();

}  // namespace win32_layer

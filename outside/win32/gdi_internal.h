#pragma once
// What the drawing files of the window layer share: the records behind context and object
// handles, the window framebuffers and the display description. Not for callers of the layer.

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "outside/win32/system_types.h"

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
    bool held = false;  // by the clipboard, which alone may delete it
    framebuffer bitmap;
    // A section's own bits (rows padded to 4 bytes), which the caller reads and writes; the
    // framebuffer follows them before each drawing and they follow it after.
    bool section = false;
    int section_bits = 0;  // 24 or 32
    bool section_bottom_up = true;
    DWORD masks[3] = {0, 0, 0};  // red, green, blue of a 32-bit section
    std::vector<BYTE> section_data;
};

enum class dc_kind { window, screen, memory, metafile, printer };

// What GetDeviceCaps answers for a context that is not the display's.
struct device_caps {
    int horzres, vertres, horzsize, vertsize, bits, rastercaps;
};

struct recording;  // metafile.cpp

struct device_context {
    dc_kind kind;
    HWND window = nullptr;
    bool own = false;  // a CS_OWNDC window's own context
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr;
    HPALETTE palette = nullptr;
    COLORREF text = 0, background = 0xFFFFFF;
    int rop2 = R2_COPYPEN;
    UINT align = TA_TOP | TA_LEFT;
    int map_mode = MM_TEXT;
    POINT window_org{0, 0};
    SIZE window_ext{1, 1}, viewport_ext{1, 1};
    bool has_caps = false;
    device_caps caps{};
    std::shared_ptr<win32_layer::recording> recording;  // of a metafile context
    // A printer's document and page.
    bool in_document = false, in_page = false;
    std::string document;
    framebuffer page;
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

// Contexts of other kinds (device_context.cpp): a fresh one in the default state, and its end.
HDC make_context(dc_kind kind, HWND window);
void delete_context(HDC dc);

// Whether colours are drawn through a palette: on a palette display, for its own contexts
// (printers and recordings keep colours exact).
bool palette_device(device_context const &dc);

// The RGB a colour is drawn in through that context, and the entry of its palette (black past
// the end).
rgb resolve(device_context const &dc, COLORREF colour);
rgb palette_colour(device_context const &dc, unsigned index);

// Windows tell the drawing files of their size and their end (window.cpp calls these).
void window_resized(HWND window, int client_width, int client_height);
void forget_window_drawing(HWND window);

// Stock objects stay for the life of the process; everything else goes.
void reset_gdi();

// Recording contexts (metafile.cpp): every drawing and state call made on one is appended to
// its recording, in order; calls on any other context record nothing.
enum class record_kind : uint32_t {
    polyline = 1,
    polygon,
    pixel,
    text,
    fill,
    image,
    text_colour,
    background,
    rop2,
    align,
    pen,
    brush,
    font,
    palette,
    realise,
    map_mode,
    window_org,
    window_ext,
    viewport_ext,
};
void record(HDC dc, record_kind kind, std::vector<int32_t> const &values, std::string_view bytes = {});
void record_points(HDC dc, record_kind kind, POINT const *points, int count);
void record_object(HDC dc, gdi_object const &object);
// The part of the pixels drawn at (x, y) of the context.
void record_image(HDC dc, int x, int y, framebuffer &pixels, RECT const &part);
bool is_recording(HDC dc);

// Sections (bitmaps.cpp): the framebuffer made from the bits, and the bits from the framebuffer;
// after_drawing gives a memory context's section the pixels just drawn.
void section_to_frame(gdi_object &bitmap);
void frame_to_section(gdi_object &bitmap);
void after_drawing(device_context const &dc);
// Whether the bitmap creation now asked for is to fail (gdi_objects.cpp); the switch is spent.
bool take_bitmap_failure();

// Drawing an uncompressed image of 1, 4, 8, 16 (5-5-5), 24 or 32 bits into a framebuffer, as
// SetDIBitsToDevice does (drawing.cpp); answers the part of the frame it covered.
bool image_supported(BITMAPINFO const *info, UINT usage, bool all_depths);
RECT put_image(device_context const &dc, framebuffer &frame, int x, int y, DWORD width, DWORD height, int source_x,
               int source_y, UINT first_row, UINT rows, void const *bits, BITMAPINFO const *info, UINT usage);
// One pixel of such an image, row counted from the first stored row; black past the table.
rgb image_pixel(device_context const &dc, BITMAPINFO const *info, UINT usage, void const *row, int64_t column);

// Metafiles by handle (metafile.cpp), for the clipboard that holds them.
bool metafile_alive(void const *handle, bool enhanced);
void hold_metafile(void const *handle, bool enhanced, bool held);
void free_metafile(void const *handle, bool enhanced);
int live_metafiles();
void reset_metafiles();

// Printed pages, the clipboard, and memory, files and errors: back to how they were at load.
void reset_printing();
void reset_clipboard();
void reset_system();
void reset_files();

// Global blocks (system.cpp): the bytes of a live block (null for none), and its end.
std::vector<BYTE> *global_block(HGLOBAL block);
void hold_global(HGLOBAL block, bool held);
void free_global(HGLOBAL block);

// The last error of the layer (system.cpp).
void set_error(DWORD code);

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

/*
 * Creates bitmaps and moves pixels between them and packed images in the caller's memory. The
 * working copy of a bitmap is a framebuffer with red, green, blue bytes and row 0 at the top. A
 * section also has its own bytes, which the program can write directly, so the two copies must be
 * brought into step. SetDIBits and GetDIBits first pull the section into the frame, and changes to
 * the frame are pushed back afterwards. Refused arguments set the layer's last error and give null
 * or 0.
 */
#include "outside/win32/bitmaps.h"

#include <string.h>

#include <algorithm>

#include "outside/win32/gdi_internal.h"

namespace {

using win32_layer::device_context;
using win32_layer::framebuffer;
using win32_layer::gdi_object;
using win32_layer::object_kind;
using win32_layer::rgb;

// Byte offsets of red, green and blue within a section's pixel.
void channel_offsets(gdi_object const &b, int offset[3]) {
    // The masks are held in the order red, green, blue, and the lowest mask byte comes first in
    // memory. The default masks 0xFF0000, 0xFF00, 0xFF therefore give offsets 2, 1, 0.
    // CreateDIBSection refuses masks that would reach the final 3.
    for (int k = 0; k < 3; ++k)
        offset[k] = b.masks[k] == 0xFF ? 0 : b.masks[k] == 0xFF00 ? 1 : b.masks[k] == 0xFF0000 ? 2 : 3;
}

// Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits need 15 bytes and take (120 + 31)
// / 32 * 4 = 16.
size_t section_stride(gdi_object const &b) { return (size_t(b.section_bits) * size_t(b.bitmap.width) + 31) / 32 * 4; }

BYTE *section_pixel(gdi_object &b, int x, int y) {
    // Here y counts from the top, so in a bottom-up section row 0 is stored last.
    size_t const row = b.section_bottom_up ? size_t(b.bitmap.height - 1 - y) : size_t(y);
    return b.section_data.data() + row * section_stride(b) + size_t(x) * size_t(b.section_bits / 8);
}

HBITMAP add_bitmap(int width, int height) {
    gdi_object o{};
    o.kind = object_kind::bitmap;
    o.bitmap.resize(width, height);
    return static_cast<HBITMAP>(win32_layer::add_object(std::move(o)));
}

// Gives SetDIBits a context to read colours with when its dc is null. The blank one is static, so
// the reference stays valid.
device_context const &context_or_blank(HDC dc) {
    static device_context const blank{};
    device_context const *d = win32_layer::find_dc(dc);
    return d ? *d : blank;
}

// The false it returns becomes the 0 that the int functions answer on failure.
bool refuse(DWORD code) {
    win32_layer::set_error(code);
    return false;
}

}  // namespace

namespace win32_layer {

// The program writes through its pointer without telling the layer, so the frame may be stale
// until this copy is made.
void section_to_frame(gdi_object &b) {
    int offset[3];
    channel_offsets(b, offset);
    for (int y = 0; y < b.bitmap.height; ++y)
        for (int x = 0; x < b.bitmap.width; ++x) {
            BYTE const *s = section_pixel(b, x, y);
            BYTE *t = b.bitmap.at(x, y);
            for (int k = 0; k < 3; ++k)
                t[k] = s[offset[k]];
        }
}

// Writes just the three colour bytes; the fourth byte of a 32-bit pixel keeps what the program put
// there.
void frame_to_section(gdi_object &b) {
    int offset[3];
    channel_offsets(b, offset);
    for (int y = 0; y < b.bitmap.height; ++y)
        for (int x = 0; x < b.bitmap.width; ++x) {
            BYTE *t = section_pixel(b, x, y);
            BYTE const *s = b.bitmap.at(x, y);
            for (int k = 0; k < 3; ++k)
                t[offset[k]] = s[k];
        }
}

// To be called once a context's frame has changed, so that a program holding the pointer of a
// selected section sees the drawing.
void after_drawing(device_context const &dc) {
    if (dc.kind != dc_kind::memory)
        return;
    if (gdi_object *b = find_object(dc.bitmap, object_kind::bitmap); b != nullptr && b->section)
        frame_to_section(*b);
}

}  // namespace win32_layer

extern "C" {

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, void const *bits) {
    bool const depth = bits_per_pixel == 1 || bits_per_pixel == 4 || bits_per_pixel == 8 || bits_per_pixel == 16 ||
                       bits_per_pixel == 24 || bits_per_pixel == 32;
    // The depth is checked but not kept: bitmaps of each accepted depth get the same kind of
    // frame. Initial pixels are not taken, so bits must be null.
    if (width < 0 || height < 0 || planes != 1 || !depth || bits != nullptr) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // One zero dimension is enough to make the bitmap 1 × 1, so 0 × 50 gives 1 × 1 as well.
    if (width == 0 || height == 0)
        width = height = 1;
    // The product is formed in 64 bits so that it cannot wrap. take_bitmap_failure is consulted
    // only for a size that passes.
    if (uint64_t(width) * uint64_t(height) > win32_layer::most_pixels || win32_layer::take_bitmap_failure()) {
        win32_layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return add_bitmap(width, height);
}

HBITMAP CreateDIBSection(HDC dc, BITMAPINFO const *info, UINT usage, void **bits, HANDLE section, DWORD offset) {
    // Cleared before any check, so that each failure leaves the caller with a null pointer.
    if (bits != nullptr)
        *bits = nullptr;
    if (info == nullptr || (dc != nullptr && win32_layer::find_dc(dc) == nullptr) || section != nullptr ||
        offset != 0 || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    BITMAPINFOHEADER const &h = info->bmiHeader;
    DWORD masks[3] = {0xFF0000, 0xFF00, 0xFF};  // BI_RGB: blue, green, red in memory
    if (h.biCompression == BI_BITFIELDS && h.biBitCount == 32)
        memcpy(masks, reinterpret_cast<BYTE const *>(info) + h.biSize, sizeof masks);
    auto const whole_byte = [](DWORD m) { return m == 0xFF || m == 0xFF00 || m == 0xFF0000; };
    bool const layout = (h.biBitCount == 24 && h.biCompression == BI_RGB) ||
                        (h.biBitCount == 32 && (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS));
    // Each mask must be a whole byte and differ from the others, since channels are copied byte by
    // byte and two equal masks would share one byte.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 || !layout ||
        !whole_byte(masks[0]) || !whole_byte(masks[1]) || !whole_byte(masks[2]) || masks[0] == masks[1] ||
        masks[1] == masks[2] || masks[0] == masks[2]) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Widened before the sign is changed, because the most negative 32-bit height has no positive
    // counterpart in 32 bits.
    int64_t const height = h.biHeight > 0 ? int64_t(h.biHeight) : -int64_t(h.biHeight);
    if (uint64_t(h.biWidth) * uint64_t(height) > win32_layer::most_pixels || win32_layer::take_bitmap_failure()) {
        win32_layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    gdi_object o{};
    o.kind = object_kind::bitmap;
    o.bitmap.resize(h.biWidth, int(height));
    o.section = true;
    o.section_bits = h.biBitCount;
    o.section_bottom_up = h.biHeight > 0;
    memcpy(o.masks, masks, sizeof masks);
    o.section_data.assign(section_stride(o) * size_t(height), 0);
    HBITMAP const made = static_cast<HBITMAP>(win32_layer::add_object(std::move(o)));
    // Read from the stored object, since o has been moved from. The program keeps this address, so
    // section_data must not be reallocated while the bitmap lives.
    if (bits != nullptr)
        *bits = win32_layer::find_object(made)->section_data.data();
    return made;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void const *bits, BITMAPINFO const *info, UINT usage) {
    gdi_object *b = win32_layer::find_object(bitmap, object_kind::bitmap);
    if (b == nullptr || b->stock || bits == nullptr || (dc != nullptr && win32_layer::find_dc(dc) == nullptr))
        return refuse(ERROR_INVALID_PARAMETER);
    // Only bottom-up images are taken here; a negative height is refused.
    if (!win32_layer::image_supported(info, usage, true) || info->bmiHeader.biHeight < 0)
        return refuse(ERROR_INVALID_PARAMETER);
    BITMAPINFOHEADER const &h = info->bmiHeader;
    device_context const &context = context_or_blank(dc);
    // Without this the copy back at the end would overwrite the program's own writes with old
    // pixels wherever the new lines do not reach.
    if (b->section)
        win32_layer::section_to_frame(*b);
    framebuffer &frame = b->bitmap;
    int64_t const stride = (int64_t(h.biBitCount) * h.biWidth + 31) / 32 * 4;
    int64_t const last = std::min<int64_t>({int64_t(start) + lines, int64_t(h.biHeight), int64_t(frame.height)});
    int64_t const columns = std::min<int64_t>(h.biWidth, frame.width);
    int converted = 0;
    for (int64_t line = start; line < last; ++line, ++converted) {
        BYTE const *row = static_cast<BYTE const *>(bits) + (line - start) * stride;
        int const y = int(frame.height - 1 - line);
        for (int64_t x = 0; x < columns; ++x) {
            rgb const c = win32_layer::image_pixel(context, info, usage, row, x);
            BYTE *p = frame.at(int(x), y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    if (b->section)
        win32_layer::frame_to_section(*b);
    return converted;
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void *bits, BITMAPINFO *info, UINT usage) {
    gdi_object *b = win32_layer::find_object(bitmap, object_kind::bitmap);
    if (b == nullptr || info == nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        (dc != nullptr && win32_layer::find_dc(dc) == nullptr) || usage != DIB_RGB_COLORS)
        return refuse(ERROR_INVALID_PARAMETER);
    if (b->section)
        win32_layer::section_to_frame(*b);
    framebuffer &frame = b->bitmap;
    BITMAPINFOHEADER &h = info->bmiHeader;
    // Without a buffer this is a query: it fills in the header and answers the height. A depth of
    // 32 is kept and any other becomes 24; the positive height announces bottom-up rows.
    if (bits == nullptr) {
        WORD const depth = h.biBitCount == 32 ? 32 : 24;
        h.biWidth = frame.width;
        h.biHeight = frame.height;
        h.biPlanes = 1;
        h.biBitCount = depth;
        h.biCompression = BI_RGB;
        // Padded row size times rows: 5 × 3 pixels at 24 bits give 16 * 3 = 48.
        h.biSizeImage = DWORD((size_t(depth) * size_t(frame.width) + 31) / 32 * 4 * size_t(frame.height));
        return frame.height;
    }
    if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB || h.biWidth != frame.width ||
        h.biPlanes != 1)
        return refuse(ERROR_INVALID_PARAMETER);
    bool const bottom_up = h.biHeight > 0;
    int const size = h.biBitCount / 8;
    size_t const stride = (size_t(h.biBitCount) * size_t(frame.width) + 31) / 32 * 4;
    int64_t const last = std::min<int64_t>(int64_t(start) + lines, frame.height);
    int copied = 0;
    for (int64_t line = start; line < last; ++line, ++copied) {
        BYTE *row = static_cast<BYTE *>(bits) + size_t(line - start) * stride;
        // Clears the row's padding and the fourth byte of 32-bit pixels, which the loop below does
        // not write.
        memset(row, 0, stride);
        int const y = bottom_up ? int(frame.height - 1 - line) : int(line);
        for (int x = 0; x < frame.width; ++x) {
            BYTE const *p = frame.at(x, y);
            // The frame holds red first, the image blue first.
            row[size * x] = p[2];
            row[size * x + 1] = p[1];
            row[size * x + 2] = p[0];
        }
    }
    return copied;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int source_x, int source_y, int source_width,
                  int source_height, void const *bits, BITMAPINFO const *info, UINT usage, DWORD rop) {
    device_context *d = win32_layer::find_dc(dc);
    if (d == nullptr || bits == nullptr || rop != SRCCOPY || width <= 0 || height <= 0 || source_width <= 0 ||
        source_height <= 0 || !win32_layer::image_supported(info, usage, true))
        return refuse(ERROR_INVALID_PARAMETER);
    BITMAPINFOHEADER const &h = info->bmiHeader;
    bool const bottom_up = h.biHeight > 0;
    int64_t const image_rows = bottom_up ? int64_t(h.biHeight) : -int64_t(h.biHeight);
    int64_t const stride = (int64_t(h.biBitCount) * h.biWidth + 31) / 32 * 4;
    bool const recording = win32_layer::is_recording(dc);
    framebuffer drawn;
    framebuffer *frame = recording ? &drawn : win32_layer::target_of(*d);
    int64_t ox = x, oy = y;
    // While recording, the image is drawn into a picture of its own at the origin; x and y are
    // applied when it is recorded.
    if (recording) {
        drawn.resize(width, height);
        ox = oy = 0;
    }
    // A context with nothing to draw on still counts as success.
    if (frame == nullptr)
        return source_height;
    bool const palette = win32_layer::palette_device(*d) && usage == DIB_RGB_COLORS;
    // Starts inside out, so the first painted pixel sets all four sides and later ones widen them.
    // It stays so when nothing is painted.
    RECT covered{width, height, 0, 0};
    for (int64_t j = 0; j < height; ++j) {
        // Samples at the centre of each target row: 2 source rows stretched to 4 give t = 0, 0, 1,
        // 1. Columns below work the same way.
        int64_t const t = int64_t(__int128(2 * j + 1) * source_height / (2 * int64_t(height)));  // from the top
        // In a bottom-up image source_y counts from the bottom, so with source_y 0 and 2 source
        // rows the top one is stored row 1.
        int64_t const stored = bottom_up ? int64_t(source_y) + (source_height - 1 - t) : int64_t(source_y) + t;
        int64_t const ty = oy + j;
        if (stored < 0 || stored >= image_rows || ty < 0 || ty >= frame->height)
            continue;
        BYTE const *row = static_cast<BYTE const *>(bits) + stored * stride;
        // Limits the columns to the frame: with ox = -3, width 10 and a frame 5 wide, i runs from
        // 3 to 7 and lands on columns 0 to 4.
        int64_t const i_low = std::max<int64_t>(0, -ox), i_high = std::min<int64_t>(width, frame->width - ox);
        for (int64_t i = i_low; i < i_high; ++i) {
            int64_t const column =
                int64_t(source_x) + int64_t(__int128(2 * i + 1) * source_width / (2 * int64_t(width)));
            int64_t const tx = ox + i;
            // Target pixels whose source falls outside the image are left as they were.
            if (column < 0 || column >= h.biWidth)
                continue;
            rgb c = win32_layer::image_pixel(*d, info, usage, row, column);
            if (palette)
                c = win32_layer::resolve(*d, PALETTERGB(c.r, c.g, c.b));
            BYTE *p = frame->at(int(tx), int(ty));
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            covered = RECT{std::min<LONG>(covered.left, LONG(i)), std::min<LONG>(covered.top, LONG(j)),
                           std::max<LONG>(covered.right, LONG(i + 1)), std::max<LONG>(covered.bottom, LONG(j + 1))};
        }
    }
    // The recorder also gets the bounds of what was painted; a direct drawing instead brings a
    // selected section up to date.
    if (recording)
        win32_layer::record_image(dc, x, y, drawn, covered);
    else
        win32_layer::after_drawing(*d);
    return source_height;
}

}  // extern "C"

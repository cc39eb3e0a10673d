/*
 * Draws lines, polygons, text, rectangles and images into the RGB framebuffer behind a device
 * context. An entry point checks its arguments, opens the context into a `drawing`, passes the
 * call on for recording and then paints, clipped to the frame. A context without pixels still
 * counts as open, so that a metafile context records calls that paint nothing. When the `drawing`
 * goes out of scope, after_drawing carries the result back to a section's own bits. Coordinates
 * are widened to 64 bits before arithmetic, because callers may pass values anywhere in the int
 * range.
 */
#include "outside/win32/drawing.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "outside/win32/gdi_internal.h"

namespace {

using win32_layer::device_context;
using win32_layer::framebuffer;
using win32_layer::gdi_object;
using win32_layer::object_kind;
using win32_layer::rgb;

// Sets or combines pixels of one colour, clipped to the framebuffer.
struct painter {
    framebuffer &frame;
    rgb colour;
    // True for R2_XORPEN: the colour is combined by exclusive or, so painting the same pixel twice
    // restores it.
    bool combine;

    // Takes 64-bit coordinates and tests them before narrowing, so a far-off position cannot wrap
    // round into the frame.
    void put(int64_t x, int64_t y) const {
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
            return;
        BYTE *p = frame.at(int(x), int(y));
        if (combine) {
            p[0] ^= colour.r;
            p[1] ^= colour.g;
            p[2] ^= colour.b;
        } else {
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    }
};

// Division in C++ truncates towards zero, which already is the ceiling for a negative quotient: 7
// / 3 gives (7 + 2) / 3 = 3, and -7 / 3 gives -(7 / 3) = -2. The 128-bit type holds a step count
// times a coordinate difference, which can exceed 64 bits.
__int128 ceil_div(__int128 a, int64_t b) {  // b > 0
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// One pen over the segments of one call: the dash rhythm runs on from segment to segment.
class pen_walk {
  public:
    // Keeps a reference to `paint`, which has to outlive the walk. A width below 1 counts as 1,
    // and a pen wider than 1 is drawn solid whatever its style.
    pen_walk(painter const &paint, gdi_object const &pen) : paint_(paint) {
        width_ = pen.pen_width > 1 ? pen.pen_width : 1;
        style_ = width_ > 1 ? PS_SOLID : pen.pen_style;
        // Offset of the stamped square's first pixel from the line: width 3 covers -1 to 1, width
        // 4 covers -1 to 2.
        low_ = -(width_ - 1) / 2;
    }

    // From a to b, b left out.
    void segment(POINT a, POINT b) {
        // An integer error walk along the longer axis, one stamp a step. Leaving b out lets the
        // next segment start there without painting the joint twice with a thin pen, which matters
        // for exclusive or. A 45-degree line counts as x-major.
        int64_t const dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
        bool const x_major = llabs(dx) >= llabs(dy);
        int64_t const major = x_major ? llabs(dx) : llabs(dy), minor = x_major ? llabs(dy) : llabs(dx);
        int64_t const major_step = (x_major ? dx : dy) < 0 ? -1 : 1, minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
        int64_t const major_origin = x_major ? a.x : a.y, minor_origin = x_major ? a.y : a.x;
        // Only the steps whose major coordinate can reach the framebuffer are walked.
        int64_t const extent = x_major ? paint_.frame.width : paint_.frame.height;
        int64_t const reach_low = low_ - 1, reach_high = extent + width_;
        int64_t first = 0, last = major;  // steps [first, last)
        // For a one-pixel pen going from x = -50 to x = 200 on a frame 100 wide, the bounds are -1
        // and 101, so steps 49 to 150 are walked instead of all 250. Step numbers still count from
        // a, which keeps slope and dash phase unchanged.
        if (major_step > 0) {
            first = std::max<int64_t>(first, reach_low - major_origin);
            last = std::min<int64_t>(last, reach_high - major_origin);
        } else {
            first = std::max<int64_t>(first, major_origin - reach_high);
            last = std::min<int64_t>(last, major_origin - reach_low);
        }
        // Starting at half makes the line move sideways near the midpoint between two minor
        // positions instead of at the first overrun.
        int64_t const start_error = major / 2;
        // A segment of length 0 has major 0, so `last` is at most 0 and this test fails; that also
        // keeps the divisions by `major` below from dividing by zero.
        if (first < last) {
            if (style_ == PS_SOLID && width_ > 1 && paint_.combine)
                begin_mask(a, b);
            // Error and minor steps at the first step, as the walk from step 0 leaves them.
            int64_t steps = int64_t(ceil_div(__int128(first) * minor - start_error, major));
            if (steps < 0)
                steps = 0;
            // With major 10, minor 3 and first 4, the error starts at 5; steps is ceil(7 / 10) = 1
            // and the error 5 - 12 + 10 = 3. Walking from step 0 gives the same: 5, 2, 9 (one
            // minor step), 6, 3.
            int64_t error = int64_t(start_error - __int128(first) * minor + __int128(steps) * major);
            for (int64_t k = first; k < last; ++k) {
                int64_t const p = major_origin + major_step * k, q = minor_origin + minor_step * steps;
                if (on(rhythm_ + k))
                    x_major ? stamp(p, q) : stamp(q, p);
                error -= minor;
                if (error < 0) {
                    ++steps;
                    error += major;
                }
            }
            end_mask();
        }
        // Counts the whole length, also for parts off the frame, so the dashes of later segments
        // do not depend on clipping.
        rhythm_ += major;
    }

  private:
    // A dash is 6 steps on and 3 off, a dot one on and one off, counted along the major axis.
    // Other styles paint at each step.
    bool on(int64_t step) const {
        if (style_ == PS_DASH)
            return step % 9 < 6;
        if (style_ == PS_DOT)
            return step % 2 == 0;
        return true;
    }

    // Centres a width × width square on the point, as nearly as an even width allows. While a mask
    // is open, the square is noted there instead of painted.
    void stamp(int64_t x, int64_t y) {
        if (width_ == 1) {
            paint_.put(x, y);
            return;
        }
        for (int64_t j = y + low_; j < y + low_ + width_; ++j)
            for (int64_t i = x + low_; i < x + low_ + width_; ++i) {
                if (!masking_) {
                    paint_.put(i, j);
                } else if (i >= mask_.left && j >= mask_.top && i < mask_.right && j < mask_.bottom) {
                    mask_.set[size_t(j - mask_.top) * size_t(mask_.right - mask_.left) + size_t(i - mask_.left)] = 1;
                }
            }
    }

    // A wide pen in exclusive or touches each pixel of a segment once: the squares are gathered
    // first, over the segment's box within the frame, and combined after.
    void begin_mask(POINT a, POINT b) {
        // Neighbouring squares overlap, and a second exclusive or would undo the first. The box
        // spans the squares of both ends: x from 10 to 20 with width 4 gives columns 9 to 22,
        // `right` being 23.
        masking_ = true;
        mask_.left = std::max<int64_t>(std::min(a.x, b.x) + int64_t(low_), 0);
        mask_.top = std::max<int64_t>(std::min(a.y, b.y) + int64_t(low_), 0);
        mask_.right = std::min<int64_t>(std::max(a.x, b.x) + int64_t(low_) + width_, paint_.frame.width);
        mask_.bottom = std::min<int64_t>(std::max(a.y, b.y) + int64_t(low_) + width_, paint_.frame.height);
        // A segment beside the frame could leave right below left; raising it makes the box empty
        // instead of giving a negative size to the product below.
        mask_.right = std::max(mask_.right, mask_.left);
        mask_.bottom = std::max(mask_.bottom, mask_.top);
        mask_.set.assign(size_t(mask_.right - mask_.left) * size_t(mask_.bottom - mask_.top), 0);
    }

    // Also called for segments that opened no mask, where it does nothing.
    void end_mask() {
        if (!masking_)
            return;
        masking_ = false;
        size_t k = 0;
        for (int64_t y = mask_.top; y < mask_.bottom; ++y)
            for (int64_t x = mask_.left; x < mask_.right; ++x)
                if (mask_.set[k++])
                    paint_.put(x, y);
    }

    struct mask {
        int64_t left = 0, top = 0, right = 0, bottom = 0;
        std::vector<BYTE> set;
    };

    painter const &paint_;
    int width_;
    int style_;
    int low_;
    // Steps of all segments before the current one; the position in the dash pattern is this plus
    // the step number.
    int64_t rhythm_ = 0;
    bool masking_ = false;
    mask mask_;
};

// A section drawn on gets its bits back from the framebuffer when the drawing ends.
struct drawing {
    // Copying is deleted, as each copy would run after_drawing again. `dc` stays null until `open`
    // finds the context, so a call refused earlier ends without it.
    device_context *dc = nullptr;
    framebuffer *frame = nullptr;

    drawing() = default;
    drawing(drawing const &) = delete;
    drawing &operator=(drawing const &) = delete;
    ~drawing() {
        if (dc != nullptr)
            win32_layer::after_drawing(*dc);
    }
};

// The context and its pixels; no pixels for a context that has none (it draws nothing).
bool open(HDC handle, drawing &d) {
    d.dc = win32_layer::find_dc(handle);
    if (d.dc == nullptr)
        return false;
    d.frame = win32_layer::target_of(*d.dc);
    // True even with a null frame: callers still have to record the call and test `frame` before
    // painting.
    return true;
}

void outline(drawing const &d, POINT const *points, int count, bool closed) {
    gdi_object const *pen = win32_layer::find_object(d.dc->pen, object_kind::pen);
    if (d.frame == nullptr || pen == nullptr)
        return;
    painter const paint{*d.frame, win32_layer::resolve(*d.dc, pen->colour), d.dc->rop2 == R2_XORPEN};
    pen_walk walk(paint, *pen);
    // Segments leave out their end, so an open line leaves its last point unpainted, while a
    // closed one starts a segment at each vertex and has no gap.
    for (int k = 0; k + 1 < count; ++k)
        walk.segment(points[k], points[k + 1]);
    if (closed)
        walk.segment(points[count - 1], points[0]);
}

// Even-odd, sampled at pixel centres.
void fill(drawing const &d, POINT const *points, int count) {
    // For each row, finds where the edges cross the row's centre line, sorts the crossings and
    // fills between them in pairs. Reads points[0], so count has to be at least 1; Polygon asks
    // for 2.
    gdi_object const *brush = win32_layer::find_object(d.dc->brush, object_kind::brush);
    if (d.frame == nullptr || brush == nullptr)
        return;
    painter const paint{*d.frame, win32_layer::resolve(*d.dc, brush->colour), d.dc->rop2 == R2_XORPEN};
    int64_t top = points[0].y, bottom = points[0].y;
    for (int k = 1; k < count; ++k) {
        top = std::min<int64_t>(top, points[k].y);
        bottom = std::max<int64_t>(bottom, points[k].y);
    }
    top = std::max<int64_t>(top, 0);
    bottom = std::min<int64_t>(bottom, d.frame->height);
    std::vector<double> crossings;
    for (int64_t y = top; y < bottom; ++y) {
        // Vertices have whole coordinates and a centre ends in .5, so a row's centre cannot hit a
        // vertex and each edge is clearly crossed or not. A closed outline therefore gives an even
        // number of crossings.
        double const centre = double(y) + 0.5;
        crossings.clear();
        for (int k = 0; k < count; ++k) {
            POINT const a = points[k], b = points[(k + 1) % count];
            if (a.y == b.y || centre < std::min(a.y, b.y) || centre > std::max(a.y, b.y))
                continue;
            // The edge from (0, 0) to (10, 4) meets row 1, centre 1.5, at 1.5 × 10 / 4 = 3.75.
            crossings.push_back(double(a.x) + (centre - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // Pixels whose centre lies in [left, right).
            double const left = std::max(crossings[k] - 0.5, -1.0);
            // Crossings at 3.75 and 8 give the bounds 3.25 and 7.5, so pixels 4 to 7 are painted;
            // pixel 3 has its centre at 3.5, before the edge. Clamping both bounds to about the
            // frame keeps the loop short for huge shapes, and `put` drops a column of -1.
            double const right = std::min(crossings[k + 1] - 0.5, double(d.frame->width));
            for (int64_t x = int64_t(ceil(left)); double(x) < right; ++x)
                paint.put(x, y);
        }
    }
}

}  // namespace

namespace win32_layer {

// Has to pass before image_pixel or put_image reads the header, as neither checks it again. With
// `all_depths` false, 16 and 32 bits are refused. Palette indices make sense for the indexed
// depths alone, and a height of 0 gives no image.
bool image_supported(BITMAPINFO const *info, UINT usage, bool all_depths) {
    if (info == nullptr)
        return false;
    BITMAPINFOHEADER const &h = info->bmiHeader;
    int const depth = h.biBitCount;
    bool const indexed = depth == 1 || depth == 4 || depth == 8;
    bool const direct = depth == 24 || (all_depths && (depth == 16 || depth == 32));
    return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && h.biHeight != 0 && h.biPlanes == 1 &&
           h.biCompression == BI_RGB && (indexed || direct) &&
           (usage == DIB_RGB_COLORS || (usage == DIB_PAL_COLORS && indexed));
}

// Reads pixel `c` of one stored row. The caller keeps `c` within the image's width; an index past
// the colour table gives black instead of reading beyond it.
rgb image_pixel(device_context const &dc, BITMAPINFO const *info, UINT usage, void const *row, int64_t c) {
    BITMAPINFOHEADER const &h = info->bmiHeader;
    BYTE const *line = static_cast<BYTE const *>(row);
    int const depth = h.biBitCount;
    switch (depth) {
    case 24:
        return rgb{line[3 * c + 2], line[3 * c + 1], line[3 * c]};
    case 32:
        return rgb{line[4 * c + 2], line[4 * c + 1], line[4 * c]};
    case 16: {
        // 5-5-5, red highest; each channel widened to 8 bits by repeating its high bits.
        unsigned const v = unsigned(line[2 * c]) | (unsigned(line[2 * c + 1]) << 8);
        // Spreads 0 to 31 over the full 0 to 255: 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4
        // = 132.
        auto const widen = [](unsigned five) { return BYTE((five << 3) | (five >> 2)); };
        return rgb{widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31)};
    }
    default:
        break;
    }
    // The table follows the header at its stated size, which may be larger than BITMAPINFOHEADER.
    // A count of 0, or one beyond what the depth can index, means a full table.
    BYTE const *table = reinterpret_cast<BYTE const *>(info) + h.biSize;
    uint32_t const table_size = h.biClrUsed != 0 && h.biClrUsed < (1u << depth) ? h.biClrUsed : (1u << depth);
    // The leftmost pixel sits in the highest bits: a 4-bit byte of 0x3A holds 3 and then 10, and
    // 1-bit column 10 is in byte 1, shifted down by 5.
    unsigned const index = depth == 8   ? line[c]
                           : depth == 4 ? (line[c >> 1] >> ((c & 1) ? 0 : 4)) & 0xF
                                        : (line[c >> 3] >> (7 - (c & 7))) & 1;
    if (index >= table_size)
        return rgb{0, 0, 0};
    if (usage == DIB_PAL_COLORS) {
        WORD const entry = WORD(table[2 * index] | (table[2 * index + 1] << 8));
        return palette_colour(dc, entry);
    }
    // Table entries are stored blue, green, red, unused.
    BYTE const *q = table + 4 * index;
    return rgb{q[2], q[1], q[0]};
}

// Copies the part of an image that lies in the source rectangle, in the stored rows given and on
// the frame, and answers the frame rectangle it covered, empty when there is none. `bits` starts
// at row `first_row`, so an image can come in several bands that land where the whole image would.
RECT put_image(device_context const &dc, framebuffer &frame, int x, int y, DWORD width, DWORD height, int source_x,
               int source_y, UINT first_row, UINT rows, void const *bits, BITMAPINFO const *info, UINT usage) {
    BITMAPINFOHEADER const &h = info->bmiHeader;
    int const depth = h.biBitCount;
    // Row length rounded up to 4 bytes: 5 pixels of 24 bits take 120 bits, and (120 + 31) / 32 × 4
    // = 16 bytes.
    int64_t const stride = (int64_t(depth) * h.biWidth + 31) / 32 * 4;
    int64_t const image_rows = h.biHeight > 0 ? int64_t(h.biHeight) : -int64_t(h.biHeight);
    bool const bottom_up = h.biHeight > 0;
    bool const palette_display = palette_device(dc);

    // Source rows (counted from the image's first stored row) that exist and land on the frame.
    int64_t row_low = std::max<int64_t>({int64_t(first_row), 0, int64_t(source_y)});
    int64_t row_high = std::min<int64_t>({int64_t(first_row) + rows, image_rows, int64_t(source_y) + height});
    // Stored row r of a bottom-up image lands on last_target - r. With y 10, source_y 2 and height
    // 5 this is 16: row 2 lands on 14, and row 6, the topmost, on 10.
    int64_t const last_target = int64_t(y) + source_y + int64_t(height) - 1;  // of row source_y … , bottom up
    if (bottom_up) {
        // Solves 0 <= last_target - r < frame.height for r; the other branch does the same for
        // rows running downwards.
        row_low = std::max<int64_t>(row_low, last_target - (frame.height - 1));
        row_high = std::min<int64_t>(row_high, last_target + 1);
    } else {
        row_low = std::max<int64_t>(row_low, int64_t(source_y) - y);
        row_high = std::min<int64_t>(row_high, int64_t(source_y) - y + frame.height);
    }
    int64_t const column_low = std::max<int64_t>({int64_t(source_x), 0, int64_t(source_x) - x});
    int64_t const column_high =
        std::min<int64_t>({int64_t(source_x) + width, int64_t(h.biWidth), int64_t(source_x) - x + frame.width});
    if (row_low >= row_high || column_low >= column_high)
        return RECT{0, 0, 0, 0};

    for (int64_t r = row_low; r < row_high; ++r) {
        // row_low is at least first_row, so the offset into `bits` is not negative.
        BYTE const *line = static_cast<BYTE const *>(bits) + (r - first_row) * stride;
        int64_t const ty = bottom_up ? last_target - r : int64_t(y) + (r - source_y);
        for (int64_t c = column_low; c < column_high; ++c) {
            rgb colour = image_pixel(dc, info, usage, line, c);
            // On a palette display, direct colours are matched through PALETTERGB to what the
            // palette can show; with DIB_PAL_COLORS they came from the palette already.
            if (palette_display && usage == DIB_RGB_COLORS)
                colour = resolve(dc, PALETTERGB(colour.r, colour.g, colour.b));
            painter{frame, colour, false}.put(int64_t(x) + (c - source_x), ty);
        }
    }
    // Bottom-up, the highest source row is the topmost on the frame; in the example above, 16 - 6
    // = 10.
    LONG const top = LONG(bottom_up ? last_target - (row_high - 1) : int64_t(y) + (row_low - source_y));
    LONG const left = LONG(int64_t(x) + (column_low - source_x));
    return RECT{left, top, LONG(left + (column_high - column_low)), LONG(top + (row_high - row_low))};
}

}  // namespace win32_layer

extern "C" {

BOOL Polyline(HDC dc, POINT const *points, int count) {
    drawing d;
    if (points == nullptr || count < 2 || !open(dc, d))
        return 0;
    win32_layer::record_points(dc, win32_layer::record_kind::polyline, points, count);
    outline(d, points, count, false);
    return 1;
}

BOOL Polygon(HDC dc, POINT const *points, int count) {
    drawing d;
    if (points == nullptr || count < 2 || !open(dc, d))
        return 0;
    win32_layer::record_points(dc, win32_layer::record_kind::polygon, points, count);
    // The outline comes after the fill, so that with R2_COPYPEN the pen stays visible where both
    // cover a pixel.
    fill(d, points, count);
    outline(d, points, count, true);
    return 1;
}

// Writes the colour plainly, whatever the ROP2 mode, and answers the colour resolved for the
// device, which may differ from the one asked for.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    drawing d;
    if (!open(dc, d))
        return CLR_INVALID;
    // A recording has no frame to test against, so a point outside any bounds is recorded and
    // succeeds.
    if (win32_layer::is_recording(dc)) {
        win32_layer::record(dc, win32_layer::record_kind::pixel, {x, y, int32_t(colour)});
        rgb const c = win32_layer::resolve(*d.dc, colour);
        return RGB(c.r, c.g, c.b);
    }
    if (d.frame == nullptr || !d.frame->holds(x, y))
        return CLR_INVALID;
    rgb const c = win32_layer::resolve(*d.dc, colour);
    painter{*d.frame, c, false}.put(x, y);
    return RGB(c.r, c.g, c.b);
}

// Paints glyph dots alone, in the text colour: the background is not filled and the ROP2 mode
// plays no part. `count` rules the length, so the text needs no terminating zero.
BOOL TextOutA(HDC dc, int x, int y, char const *text, int count) {
    drawing d;
    if (count < 0 || (text == nullptr && count > 0) || !open(dc, d))
        return 0;
    win32_layer::record(dc, win32_layer::record_kind::text, {x, y, count}, std::string_view(text ? text : "", size_t(count)));
    if (d.frame == nullptr)
        return 1;
    int64_t const span = int64_t(count) * win32_layer::font_cell_width;
    UINT const vertical = d.dc->align & TA_BASELINE, horizontal = d.dc->align & TA_CENTER;
    // The anchor y is turned into the baseline first, so that the glyph loop needs no knowledge of
    // the alignment.
    int64_t const baseline = vertical == TA_BASELINE ? y
                             : vertical == TA_BOTTOM ? int64_t(y) - win32_layer::font_descent
                                                     : int64_t(y) + win32_layer::font_ascent;
    int64_t const start = horizontal == TA_RIGHT ? x - span : horizontal == TA_CENTER ? x - span / 2 : x;
    painter const paint{*d.frame, win32_layer::resolve(*d.dc, d.dc->text), false};
    for (int k = 0; k < count; ++k) {
        BYTE const *rows = win32_layer::glyph_rows(static_cast<unsigned char>(text[k]));
        int64_t const left = start + int64_t(k) * win32_layer::font_cell_width;
        // Cells wholly beside the frame are skipped. A character without a glyph leaves its cell
        // blank, and later ones keep their place because `left` comes from k.
        if (rows == nullptr || left >= d.frame->width || left + win32_layer::font_cell_width <= 0)
            continue;
        // Nine rows of five dots, the leftmost in bit 0x10. Rows 0 to 6 lie above the baseline
        // coordinate; 7 and 8 are on it and below.
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 5; ++c)
                if (rows[r] & (0x10 >> c))
                    paint.put(left + c, baseline - 7 + r);
    }
    return 1;
}

// Uses the brush passed in, not the selected one, and leaves the ROP2 mode aside. The right and
// bottom edges are excluded, and a rectangle with its sides swapped paints nothing but still
// answers 1.
int FillRect(HDC dc, RECT const *rect, HBRUSH brush) {
    drawing d;
    gdi_object const *b = win32_layer::find_object(brush, object_kind::brush);
    if (rect == nullptr || b == nullptr || !open(dc, d))
        return 0;
    win32_layer::record(dc, win32_layer::record_kind::fill,
                        {rect->left, rect->top, rect->right, rect->bottom, int32_t(b->colour)});
    if (d.frame == nullptr)
        return 1;
    painter const paint{*d.frame, win32_layer::resolve(*d.dc, b->colour), false};
    LONG const left = std::max<LONG>(rect->left, 0), right = std::min<LONG>(rect->right, d.frame->width);
    LONG const top = std::max<LONG>(rect->top, 0), bottom = std::min<LONG>(rect->bottom, d.frame->height);
    for (LONG y = top; y < bottom; ++y)
        for (LONG x = left; x < right; ++x)
            paint.put(x, y);
    return 1;
}

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int source_x, int source_y, DWORD rop) {
    // Both contexts are opened, so a section on either side is read fresh from its bits before
    // copying.
    drawing to, from;
    if (rop != SRCCOPY || width < 0 || height < 0 || !open(target, to) || !open(source, from))
        return 0;
    if (win32_layer::is_recording(target) && from.frame != nullptr) {
        // The source's pixels within it, placed as they would land.
        LONG const left = std::max<LONG>(source_x, 0), top = std::max<LONG>(source_y, 0);
        LONG const right = LONG(std::min<int64_t>(int64_t(source_x) + width, from.frame->width));
        LONG const bottom = LONG(std::min<int64_t>(int64_t(source_y) + height, from.frame->height));
        // The first two numbers are the shift from source to target: with source_x -5 and x 20,
        // source column 0 lands at 25.
        if (left < right && top < bottom)
            win32_layer::record_image(target, x - source_x, y - source_y, *from.frame, RECT{left, top, right, bottom});
    }
    if (to.frame == nullptr || from.frame == nullptr)
        return 1;
    // Offsets (i, j) whose pixel lies in both frames.
    int64_t const i_low = std::max<int64_t>({0, -int64_t(source_x), -int64_t(x)});
    // Negative origins move the start inwards: source_y -5 with y -2 starts at offset 5, the first
    // row that exists on both sides.
    int64_t const j_low = std::max<int64_t>({0, -int64_t(source_y), -int64_t(y)});
    int64_t const i_high = std::min<int64_t>(
        {int64_t(width), int64_t(from.frame->width) - source_x, int64_t(to.frame->width) - x});
    int64_t const j_high = std::min<int64_t>(
        {int64_t(height), int64_t(from.frame->height) - source_y, int64_t(to.frame->height) - y});
    if (i_low >= i_high || j_low >= j_high)
        return 1;
    // Through a copy, so that a context may copy onto itself.
    size_t const row = size_t(i_high - i_low) * 3;
    // Overlapping areas of one frame would otherwise be overwritten before they are read.
    std::vector<BYTE> copied(row * size_t(j_high - j_low));
    for (int64_t j = j_low; j < j_high; ++j) {
        BYTE const *p = from.frame->at(int(source_x + i_low), int(source_y + j));
        std::copy(p, p + row, copied.data() + size_t(j - j_low) * row);
    }
    for (int64_t j = j_low; j < j_high; ++j)
        std::copy(copied.data() + size_t(j - j_low) * row, copied.data() + size_t(j - j_low + 1) * row,
                  to.frame->at(int(x + i_low), int(y + j)));
    return 1;
}

// Answers `rows` as given once the arguments pass, even where clipping leaves fewer rows or none
// on the frame.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int source_x, int source_y,
                      UINT first_row, UINT rows, void const *bits, BITMAPINFO const *info, UINT usage) {
    drawing d;
    if (bits == nullptr || !win32_layer::image_supported(info, usage, false) || !open(dc, d))
        return 0;
    if (rows == 0)
        return 0;
    if (win32_layer::is_recording(dc)) {
        framebuffer drawn;
        // The image is decoded into a scratch frame of at most 16384 × 16384 pixels. put_image
        // still gets the full size, so that a bottom-up image keeps its position.
        drawn.resize(int(std::min<DWORD>(width, 1u << 14)), int(std::min<DWORD>(height, 1u << 14)));
        RECT const part = win32_layer::put_image(*d.dc, drawn, 0, 0, width, height, source_x, source_y, first_row,
                                                 rows, bits, info, usage);
        // `part` limits the record to pixels the image set, leaving out the untouched black of the
        // scratch frame.
        win32_layer::record_image(dc, x, y, drawn, part);
    }
    if (d.frame != nullptr)
        win32_layer::put_image(*d.dc, *d.frame, x, y, width, height, source_x, source_y, first_row, rows, bits, info,
                               usage);
    return int(rows);
}

}  // extern "C"

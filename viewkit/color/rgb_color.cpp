/*
 * Holds a colour as three components between 0 and 1 and converts it to and from a small palette
 * index and a packed integer. Constructors and setters clamp their input, and the other
 * conversions yield values already in range, so the remaining methods can rely on it.
 */
#include "viewkit/color/rgb_color.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"

namespace {

// NaN is tested by name because it would fail both comparisons and be returned unchanged.
double clamped(double v) {
    if (std::isnan(v) || v < 0.0)
        return 0.0;
    return v > 1.0 ? 1.0 : v;
}

struct corner {
    double r, g, b;
};
// The position in the table is the colour's index, used in both directions, so reordering it
// changes what stored indices mean. It is not a bit pattern: 3 is blue and 4 is cyan.
constexpr corner index_table[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                   {0, 1, 1}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}};

// Truncates rather than rounds, so 0.5 gives 127.
unsigned long byte_of(double v) {
    if (v < 0.0)
        return 0;
    if (v >= 1.0)
        return 255;
    return (unsigned long)(v * 255.0);
}

}  // namespace

rgb_color::rgb_color(double r, double g, double b) : red_(clamped(r)), green_(clamped(g)), blue_(clamped(b)) {}

rgb_color::rgb_color(double *const rgb) : red_(clamped(rgb[0])), green_(clamped(rgb[1])), blue_(clamped(rgb[2])) {}

rgb_color::rgb_color(int index) {
    // The absolute value taken without overflow for the most negative int.
    unsigned const u = index < 0 ? 0u - (unsigned)index : (unsigned)index;
    // Indices wrap around the table: 9 gives red, like 1, and -3 gives blue, like 3.
    corner const &c = index_table[u % 8];
    red_ = c.r;
    green_ = c.g;
    blue_ = c.b;
}

void rgb_color::set_red(double r) { red_ = clamped(r); }
void rgb_color::set_green(double g) { green_ = clamped(g); }
void rgb_color::set_blue(double b) { blue_ = clamped(b); }

// Each component is cut at 0.5, so (0.6, 0.2, 0.9) becomes magenta, index 6. The table has all
// eight combinations, so the loop finds a match.
rgb_color::operator int() const {
    bool const r = red_ >= 0.5, g = green_ >= 0.5, b = blue_ >= 0.5;
    for (int i = 0; i < 8; ++i)
        if ((index_table[i].r > 0) == r && (index_table[i].g > 0) == g && (index_table[i].b > 0) == b)
            return i;
    return 0;
}

bool rgb_color::operator==(rgb_color const &o) const {
    return fabs(red_ - o.red_) < 0.0001 && fabs(green_ - o.green_) < 0.0001 && fabs(blue_ - o.blue_) < 0.0001;
}

// Red sits in the lowest byte: pure red is 255 and pure blue is 16711680.
unsigned long rgb_color::windows_color() const {
    return byte_of(red_) | byte_of(green_) << 8 | byte_of(blue_) << 16;
}

// The masks limit each part to 0 to 255, so no clamping is needed, and bits above the third byte
// are ignored.
void rgb_color::set_windows_color(unsigned long packed) {
    red_ = (double)(packed & 0xFF) / 255.0;
    green_ = (double)((packed >> 8) & 0xFF) / 255.0;
    blue_ = (double)((packed >> 16) & 0xFF) / 255.0;
}

void rgb_color::debug(FILE *fp) const {
    debug_real(red_, fp);
    obri_fprintf(fp, ", ");
    debug_real(green_, fp);
    obri_fprintf(fp, ", ");
    debug_real(blue_, fp);
}

template <>
rgb_color &null_ref_object<rgb_color>() {
    // One static object, so every call refers to the same address.
    static rgb_color sentinel;
    return sentinel;
}

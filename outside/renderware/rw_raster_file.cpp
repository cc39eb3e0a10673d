/*
 * Decodes PNM and BMP bytes into one layout: rows from the top, three bytes a pixel in the order
 * red, green, blue. decode_raster picks the decoder by the first two bytes, and each decoder
 * checks its header and the picture's extent against the size before it fills the output. On
 * failure the caller's width, height and pixels stay as they were.
 */
#include "outside/renderware/rw_raster_file.h"

#include <stdint.h>

namespace rw_inner {

namespace {

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One decimal field of a PNM header after blanks and comments; false past the cap or the end.
bool pnm_number(unsigned char const *bytes, size_t size, size_t &at, long &value) {
    // Loops because blanks and comments may alternate; a comment is skipped up to its line end,
    // which the next round takes as a blank.
    for (;;) {
        while (at < size && is_space(bytes[at]))
            ++at;
        if (at < size && bytes[at] == '#') {
            while (at < size && bytes[at] != '\n' && bytes[at] != '\r')
                ++at;
            continue;
        }
        break;
    }
    if (at >= size || bytes[at] < '0' || bytes[at] > '9')
        return false;
    value = 0;
    while (at < size && bytes[at] >= '0' && bytes[at] <= '9') {
        value = value * 10 + (bytes[at] - '0');
        // Tested after each digit, so a long run of digits stops early and cannot overflow the
        // value. Zero passes here and is refused by decode_pnm.
        if (value > raster_size_cap)
            return false;
        ++at;
    }
    return true;
}

bool decode_pnm(unsigned char const *bytes, size_t size, int &width, int &height, std::vector<unsigned char> &rgb) {
    // Starts behind the two signature bytes, which decode_raster has already checked.
    size_t at = 2;
    long w = 0, h = 0, maxval = 0;
    if (!pnm_number(bytes, size, at, w) || !pnm_number(bytes, size, at, h) || !pnm_number(bytes, size, at, maxval))
        return false;
    // One blank ends the header; the samples follow at once.
    if (maxval != 255 || w < 1 || h < 1 || at >= size || !is_space(bytes[at]))
        return false;
    ++at;
    // Computed in 64 bits and compared with what is left after the header; bytes beyond the
    // picture are ignored.
    uint64_t const need = uint64_t(w) * uint64_t(h) * 3u;
    if (need > uint64_t(size - at))
        return false;
    rgb.assign(bytes + at, bytes + at + need);
    width = int(w);
    height = int(h);
    return true;
}

// Each byte is widened before its shift, so that a high top byte does not run into the sign bit of
// an int.
uint32_t le32(unsigned char const *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(unsigned char const *p) { return uint16_t(p[0] | p[1] << 8); }

bool decode_bmp(unsigned char const *bytes, size_t size, int &width, int &height, std::vector<unsigned char> &rgb) {
    // File header (14 bytes), then an information header of at least 40.
    if (size < 54)
        return false;
    uint64_t const offset = le32(bytes + 10);
    uint64_t const info_size = le32(bytes + 14);
    int32_t const w = int32_t(le32(bytes + 18));
    int32_t const h = int32_t(le32(bytes + 22));
    uint16_t const planes = le16(bytes + 26);
    uint16_t const bits = le16(bytes + 28);
    uint32_t const compression = le32(bytes + 30);
    if (info_size < 40 || 14 + info_size > size || planes != 1 || (bits != 24 && bits != 32) || compression != 0)
        return false;
    // A negative height is a top-down picture, which is not read.
    if (w < 1 || h < 1 || w > raster_size_cap || h > raster_size_cap)
        return false;
    uint64_t const pixel_bytes = bits / 8u;
    // Rows are padded to a multiple of 4 bytes. A width of 5 at 24 bits has 15 bytes: 15 + 3 = 18,
    // rounded down to 16.
    uint64_t const stride = (uint64_t(w) * pixel_bytes + 3u) & ~uint64_t(3);
    // The order matters: offset is known to be at most size before it is subtracted, so the
    // difference cannot wrap round.
    if (offset < 14 + info_size || offset > size || stride * uint64_t(h) > uint64_t(size) - offset)
        return false;
    rgb.resize(size_t(w) * size_t(h) * 3u);
    for (int32_t row = 0; row < h; ++row) {
        // Stored from the bottom row up.
        unsigned char const *in = bytes + offset + stride * uint64_t(h - 1 - row);
        unsigned char *out = rgb.data() + size_t(row) * size_t(w) * 3u;
        // Pixels are stored blue, green, red, so the outer two swap. At 32 bits the step of 4
        // passes over the fourth byte, which is dropped.
        for (int32_t x = 0; x < w; ++x, in += pixel_bytes, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    width = w;
    height = h;
    return true;
}

}  // namespace

// A null pointer or fewer than 2 bytes answers false before the signature is read.
bool decode_raster(unsigned char const *bytes, size_t size, int &width, int &height, std::vector<unsigned char> &rgb) {
    if (bytes == nullptr || size < 2)
        return false;
    if (bytes[0] == 'P' && bytes[1] == '6')
        return decode_pnm(bytes, size, width, height, rgb);
    if (bytes[0] == 'B' && bytes[1] == 'M')
        return decode_bmp(bytes, size, width, height, rgb);
    return false;
}

}  // namespace rw_inner

#pragma once
// Small picture files built byte by byte: binary PNM (P6) and BMP, from rows of RGB pixels given
// from the top. The renderware tests read them, and the raster fuzz target starts from them.

#include <stdint.h>

#include <string>
#include <vector>

namespace raster_pictures {

using bytes = std::vector<unsigned char>;

// The 3 × 2 test picture, rows from the top.
inline bytes sample_rgb() {
    return {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 200, 100, 50, 255, 255, 255};
}

inline bytes p6(int width, int height, bytes const &rgb, std::string const &maxval = "255") {
    std::string header = "P6\n# test picture\n" + std::to_string(width) + " " + std::to_string(height) + "\n" + maxval + "\n";
    bytes out(header.begin(), header.end());
    out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
}

inline void put32(bytes &out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = (unsigned char)(v >> (8 * i));
}

inline void put16(bytes &out, size_t at, uint16_t v) {
    out[at] = (unsigned char)(v & 0xff);
    out[at + 1] = (unsigned char)(v >> 8);
}

// A BMP of 24 or 32 bits a pixel, rows stored bottom-up (top-down when asked: a negative height).
inline bytes bmp(int width, int height, int bits, bytes const &rgb, uint32_t compression = 0, bool top_down = false) {
    size_t const pixel = size_t(bits / 8);
    size_t const stride = (size_t(width) * pixel + 3) & ~size_t(3);
    bytes out(54 + stride * size_t(height), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, uint32_t(out.size()));
    put32(out, 10, 54);
    put32(out, 14, 40);
    put32(out, 18, uint32_t(width));
    put32(out, 22, uint32_t(top_down ? -height : height));
    put16(out, 26, 1);
    put16(out, 28, uint16_t(bits));
    put32(out, 30, compression);
    put32(out, 34, uint32_t(stride * size_t(height)));
    for (int row = 0; row < height; ++row) {
        size_t const stored = size_t(top_down ? row : height - 1 - row);
        for (int x = 0; x < width; ++x) {
            unsigned char const *in = &rgb[(size_t(row) * size_t(width) + size_t(x)) * 3];
            unsigned char *p = &out[54 + stored * stride + size_t(x) * pixel];
            p[0] = in[2];
            p[1] = in[1];
            p[2] = in[0];
            if (pixel == 4)
                p[3] = 0x7f;
        }
    }
    return out;
}

}  // namespace raster_pictures

#pragma once
// Bitmap files of one two-colour picture in every depth and header the OpenGL driver's reader
// takes, for its tests and the fuzzer's seeds.

#include <stdint.h>

#include <vector>

namespace gl_bitmaps {

using bytes = std::vector<unsigned char>;

struct rgb {
    unsigned char r, g, b;
};

inline void put16(bytes &b, uint32_t v) {
    b.push_back((unsigned char)v);
    b.push_back((unsigned char)(v >> 8));
}
inline void put32(bytes &b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// Colours whose components are 0 or 255 survive every depth, 5-bit channels included.
inline rgb const palette[2] = {{255, 0, 0}, {0, 255, 255}};

// A picture of width × height, pixel (x, y) of colour (x + y / 2) % 2 (y from the bottom).
inline int colour_at(int x, int y) { return (x + y / 2) % 2; }

// A bitmap of the picture in the given depth; core: the 12-byte header; file: with "BM".
inline bytes make_bmp(int width, int height, int bits, bool core = false, bool file = true, uint32_t gap = 0,
               uint32_t compression = 0) {
    uint32_t const n = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    uint32_t const entry = core ? 3 : 4, header = core ? 12 : 40;
    uint32_t const stride = (uint32_t)(width * bits + 31) / 32 * 4;
    uint32_t const offset = (file ? 14 : 0) + header + n * entry + gap;
    bytes b;
    if (file) {
        b.push_back('B');
        b.push_back('M');
        put32(b, offset + stride * (uint32_t)height);
        put32(b, 0);
        put32(b, offset);
    }
    put32(b, header);
    if (core) {
        put16(b, (uint32_t)width);
        put16(b, (uint32_t)height);
        put16(b, 1);
        put16(b, (uint32_t)bits);
    } else {
        put32(b, (uint32_t)width);
        put32(b, (uint32_t)height);
        put16(b, 1);
        put16(b, (uint32_t)bits);
        put32(b, compression);
        put32(b, 0);
        put32(b, 0);
        put32(b, 0);
        put32(b, 0);
        put32(b, 0);
    }
    for (uint32_t i = 0; i < n; ++i) {
        rgb const c = i < 2 ? palette[i] : rgb{9, 9, 9};
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
        if (!core)
            b.push_back(0);
    }
    b.insert(b.end(), gap, 0xAB);
    for (int y = 0; y < height; ++y) {
        bytes row(stride, 0);
        for (int x = 0; x < width; ++x) {
            int const k = colour_at(x, y);
            rgb const c = palette[k];
            if (bits <= 8) {
                int const per = 8 / bits;
                row[(size_t)(x / per)] |= (unsigned char)(k << ((per - 1 - x % per) * bits));
            } else if (bits == 16) {
                uint32_t const v = (uint32_t)(c.r >> 3) << 10 | (uint32_t)(c.g >> 3) << 5 | (uint32_t)(c.b >> 3);
                row[(size_t)(2 * x)] = (unsigned char)v;
                row[(size_t)(2 * x + 1)] = (unsigned char)(v >> 8);
            } else {
                unsigned char *p = &row[(size_t)(x * bits / 8)];
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

inline bytes expected_rgb(int width, int height) {
    bytes e;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb const c = palette[colour_at(x, y)];
            e.insert(e.end(), {c.r, c.g, c.b});
        }
    return e;
}

}  // namespace gl_bitmaps

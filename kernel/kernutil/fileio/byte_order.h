#pragma once
// Byte order of saved values. Files are little-endian unless a tagged binary file says
// otherwise; values are encoded byte by byte, so the host's own order never leaks into a file.

#include <stdint.h>
#include <string.h>

// The system's order is the files' own: each answers its argument unchanged.
long byte_swap_long(long v);
double byte_swap_double(double v);
float byte_swap_float(float v);

inline void put_le16(unsigned char *b, uint16_t v) {
    b[0] = (unsigned char)(v & 0xffu);
    b[1] = (unsigned char)(v >> 8);
}
inline void put_le32(unsigned char *b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[i] = (unsigned char)((v >> (8 * i)) & 0xffu);
}
inline void put_le64(unsigned char *b, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        b[i] = (unsigned char)((v >> (8 * i)) & 0xffu);
}
inline uint16_t get_le16(unsigned char const *b) { return (uint16_t)(b[0] | (b[1] << 8)); }
inline uint32_t get_le32(unsigned char const *b) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}
inline uint64_t get_le64(unsigned char const *b) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

// IEEE bit patterns.
inline uint64_t double_bits(double d) {
    uint64_t u;
    memcpy(&u, &d, sizeof u);
    return u;
}
inline double bits_double(uint64_t u) {
    double d;
    memcpy(&d, &u, sizeof d);
    return d;
}
inline uint32_t float_bits(float f) {
    uint32_t u;
    memcpy(&u, &f, sizeof u);
    return u;
}
inline float bits_float(uint32_t u) {
    float f;
    memcpy(&f, &u, sizeof f);
    return f;
}
// Whether stored bits hold a finite value, told without loading them as a floating-point
// number (a signalling NaN would raise the invalid-operation exception in a test).
inline bool finite_double_bits(uint64_t u) { return ((u >> 52) & 0x7ffu) != 0x7ffu; }
inline bool finite_float_bits(uint32_t u) { return ((u >> 23) & 0xffu) != 0xffu; }

#pragma once
// Byte order of saved values. Files are little-endian unless a tagged binary file says
// otherwise; values are encoded in that order whatever the host's, so the host's own order
// never leaks into a file.

#include <stdint.h>
#include <string.h>

// The system's order is the files' own: each answers its argument unchanged.
long byte_swap_long(long v);
double byte_swap_double(double v);
float byte_swap_float(float v);

// The host's order applied to a value read or written as whole bytes: nothing on a
// little-endian host (one load or store instead of a loop over the bytes), a swap on another.
inline uint16_t le_order16(uint16_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap16(v);
#else
    return v;
#endif
}
inline uint32_t le_order32(uint32_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap32(v);
#else
    return v;
#endif
}
inline uint64_t le_order64(uint64_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap64(v);
#else
    return v;
#endif
}

inline void put_le16(unsigned char *b, uint16_t v) {
    v = le_order16(v);
    memcpy(b, &v, sizeof v);
}
inline void put_le32(unsigned char *b, uint32_t v) {
    v = le_order32(v);
    memcpy(b, &v, sizeof v);
}
inline void put_le64(unsigned char *b, uint64_t v) {
    v = le_order64(v);
    memcpy(b, &v, sizeof v);
}
inline uint16_t get_le16(unsigned char const *b) {
    uint16_t v;
    memcpy(&v, b, sizeof v);
    return le_order16(v);
}
inline uint32_t get_le32(unsigned char const *b) {
    uint32_t v;
    memcpy(&v, b, sizeof v);
    return le_order32(v);
}
inline uint64_t get_le64(unsigned char const *b) {
    uint64_t v;
    memcpy(&v, b, sizeof v);
    return le_order64(v);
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

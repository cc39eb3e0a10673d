// Numbers as the program prints and reads them.

#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <string>

#include "tools/obri/obri_command.h"

std::string obri_number(double v) {
    // Shortest round trip; -0 prints as 0.
    if (v == 0)
        v = 0;
    char buf[64];
    std::to_chars_result const r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool obri_direction(double x, double y, double z, double d[3]) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    double const m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
    if (m == 0)
        return false;
    // Far from 1 the squares of its length would overflow or vanish: the largest component is
    // brought to 1. Near it the direction goes as given, so its unit vector is the usual one.
    double const s = m > 1e100 || m < 1e-100 ? m : 1;
    d[0] = x / s;
    d[1] = y / s;
    d[2] = z / s;
    return true;
}

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

char const *obri_scan_number(char const *text, double &v) {
    // Only what a person writes as a decimal number: no spaces, hexadecimal, infinities or NaNs,
    // which strtod would take too.
    char const *at = text;
    if (*at == '+' || *at == '-')
        ++at;
    int digits = 0;
    while (is_digit(*at))
        ++at, ++digits;
    if (*at == '.') {
        ++at;
        while (is_digit(*at))
            ++at, ++digits;
    }
    if (digits == 0)
        return nullptr;
    if (*at == 'e' || *at == 'E') {
        char const *e = at + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (!is_digit(*e))
            return nullptr;
        while (is_digit(*e))
            ++e;
        at = e;
    }
    char *end = nullptr;
    v = strtod(text, &end);
    if (end != at || !std::isfinite(v))
        return nullptr;
    return at;
}

bool obri_read_number(char const *text, double &v) {
    char const *end = obri_scan_number(text, v);
    return end != nullptr && *end == '\0';
}

bool obri_read_integer(char const *text, long low, long high, long &v) {
    char const *at = text;
    if (*at == '+' || *at == '-')
        ++at;
    if (!is_digit(*at))
        return false;
    while (is_digit(*at))
        ++at;
    if (*at != '\0' || at - text > 18)
        return false;
    long const n = strtol(text, nullptr, 10);
    if (n < low || n > high)
        return false;
    v = n;
    return true;
}

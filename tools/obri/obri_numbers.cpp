// Numbers as the program prints and reads them.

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

#pragma once
// The closed wire of the wire-offset benchmarks: a regular polygon of 50 sides about the origin
// with its corners rounded by arcs of radius 0.5, 100 pieces alternating lines and arcs, each
// tangent to the next, anticlockwise. Offset by d to the right of travel (outward), the lines
// keep their lengths and the arcs take radius 0.5 + d.

#include <math.h>

#include <vector>

namespace rounded_polygon {

constexpr int sides = 50;
constexpr double centres = 10.0;  // the arcs' centres lie on this circle
constexpr double radius = 0.5;
constexpr double two_pi = 6.28318530717958647692;

struct piece {
    bool arc;
    double x0, y0, x1, y1;  // the ends
    double cx, cy, a0, a1;  // an arc's centre and angles, anticlockwise from a0 to a1
};

inline std::vector<piece> pieces() {
    std::vector<piece> out;
    auto centre = [](int k, double &x, double &y) {
        double const t = two_pi * k / sides;
        x = centres * cos(t);
        y = centres * sin(t);
    };
    for (int k = 0; k < sides; ++k) {
        double const phi = two_pi * (k + 0.5) / sides, next_phi = two_pi * (k + 1.5) / sides;
        double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
        centre(k, cx0, cy0);
        centre(k + 1, cx1, cy1);
        double const nx = cos(phi), ny = sin(phi);
        out.push_back({false, cx0 + radius * nx, cy0 + radius * ny, cx1 + radius * nx, cy1 + radius * ny, 0, 0, 0, 0});
        out.push_back({true, cx1 + radius * nx, cy1 + radius * ny, cx1 + radius * cos(next_phi),
                       cy1 + radius * sin(next_phi), cx1, cy1, phi, next_phi});
    }
    return out;
}

// The length of the offset by d (|d| below the arcs' radius).
inline double offset_length(double d) {
    return sides * 2 * centres * sin(two_pi / 2 / sides) + two_pi * (radius + d);
}

}  // namespace rounded_polygon

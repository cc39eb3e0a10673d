#pragma once
// Independent truth for the hidden-line tests: whether the open ray from a point towards the eye
// runs through the inside of a box or a cylinder on the z axis, in closed form.

#include <math.h>

#include <algorithm>
#include <vector>

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

namespace hidlines_test {

// The open ray p + t e, t > 0, against solids: whether it runs through the inside of one.
struct solid {
    enum kind { box, cylinder } what;
    position lo, hi;         // the box's corners; the cylinder's axis ends (0, 0, lo.z), (0, 0, hi.z)
    double radius = 0;

    // The stretch of t inside the solid.
    bool inside(position const &p, vector const &e, double &t0, double &t1) const {
        t0 = -1e300;
        t1 = 1e300;
        auto slab = [&](double pc, double ec, double a, double b) {
            if (fabs(ec) < 1e-15)
                return pc >= a && pc <= b;
            double u = (a - pc) / ec, v = (b - pc) / ec;
            if (u > v)
                std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
            return true;
        };
        if (what == box) {
            for (int a = 0; a < 3; ++a)
                if (!slab(p.coordinate(a), e.component(a), lo.coordinate(a), hi.coordinate(a)))
                    return false;
            return t0 <= t1;
        }
        if (!slab(p.z(), e.z(), lo.z(), hi.z()))
            return false;
        double const A = e.x() * e.x() + e.y() * e.y();
        double const B = 2 * (p.x() * e.x() + p.y() * e.y());
        double const C = p.x() * p.x() + p.y() * p.y() - radius * radius;
        if (A < 1e-15)
            return C <= 0 && t0 <= t1;
        double const D = B * B - 4 * A * C;
        if (D < 0)
            return false;
        t0 = std::max(t0, (-B - sqrt(D)) / (2 * A));
        t1 = std::min(t1, (-B + sqrt(D)) / (2 * A));
        return t0 <= t1;
    }
};

inline bool hidden_by(std::vector<solid> const &solids, position const &p, vector const &e) {
    for (solid const &s : solids) {
        double t0, t1;
        if (s.inside(p, e, t0, t1) && std::min(t1, 1e300) - std::max(t0, 0.0) > 1e-9)
            return true;
    }
    return false;
}

}  // namespace hidlines_test

#pragma once
// The box of a surface swept by a circle about an axis, over a rectangle of its parameters:
// coordinate i is c_i + (R + s cos u) D_i(v) + s sin u N_i with D_i(v) = X_i cos v + Y_i sin v
// (a sphere is R = 0). On the natural range R + s cos u >= 0, so the extreme of a coordinate
// over v is at the extreme of D_i, and then over u; the surface says how it finds the extreme
// over u, the walk over the coordinates and the angle of D_i's extreme are the same for all.

#include <math.h>

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/vector.h"

// An angle moved by whole turns to lie at or above lo and below hi when it can.
inline double wrap_angle(double a, double lo, double hi) {
    while (a >= hi)
        a -= TWO_PI;
    while (a < lo)
        a += TWO_PI;
    return a;
}

// The ends of a parameter rectangle, an unbounded u range taken as [-u_half, u_half] and an
// unbounded v range as [-π, π].
struct revolved_rect {
    double u_lo, u_hi, v_lo, v_hi;
};

inline revolved_rect revolved_rect_of(interval const &ur, interval const &vr, double u_half) {
    revolved_rect r{-u_half, u_half, -PI, PI};
    if (ur.finite()) {
        r.u_lo = ur.start_pt();
        r.u_hi = ur.end_pt();
    }
    if (vr.finite()) {
        r.v_lo = vr.start_pt();
        r.v_hi = vr.end_pt();
    }
    return r;
}

// The cosines and sines of the rectangle's ends.
struct revolved_trig {
    double cu_lo, su_lo, cu_hi, su_hi, cv_lo, sv_lo, cv_hi, sv_hi;
    explicit revolved_trig(revolved_rect const &r)
        : cu_lo(cos(r.u_lo)),
          su_lo(sin(r.u_lo)),
          cu_hi(cos(r.u_hi)),
          su_hi(sin(r.u_hi)),
          cv_lo(cos(r.v_lo)),
          sv_lo(sin(r.v_lo)),
          cv_hi(cos(r.v_hi)),
          sv_hi(sin(r.v_hi)) {}
};

// One coordinate's terms: X_i, Y_i, N_i and the two radii, all negated on the second pass.
struct revolved_terms {
    double X, Y, N, R, s;
};

// extreme(terms, phi, pass, rect, trig): the largest of (R + s cos u) D_i(v) + s sin u N_i over
// the rectangle, phi the angle of D_i's largest value moved into the v range when it can be.
// The second pass runs the same rule with every term negated, which yields the minimum.
template <class Extreme>
box revolved_box(position const &c, vector const &X, vector const &Y, vector const &N, double R, double s,
                 revolved_rect const &r, Extreme extreme) {
    revolved_trig const t(r);
    position high = c, low = c;
    for (int i = 0; i < 3; ++i) {
        revolved_terms k{X.component(i), Y.component(i), N.component(i), R, s};
        double phi = (fabs(k.X) < resnor && fabs(k.Y) < resnor) ? r.v_lo : atan2(k.Y, k.X);
        phi = wrap_angle(phi, r.v_lo, r.v_hi);
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                k.X = -k.X;
                k.Y = -k.Y;
                k.N = -k.N;
                k.R = -k.R;
                k.s = -k.s;
                phi -= PI;
                if (phi < r.v_lo)
                    phi += TWO_PI;
            }
            double const value = extreme(static_cast<revolved_terms const &>(k), phi, pass, r, t);
            if (pass == 0)
                high.coordinate(i) += value;
            else
                low.coordinate(i) += value;
        }
    }
    return box(low, high);
}

#include "hidlines/phl_sedge/period_shift.h"

#include <math.h>

#include <cmath>

namespace {

bool usable(double t, double limit, double period) {
    return usable_period(period) && std::isfinite(t) && std::isfinite(limit);
}

}  // namespace

bool usable_period(double period) { return std::isfinite(period) && period > 0.0; }

double shift_down_to(double t, double limit, double period) {
    if (!usable(t, limit, period) || !(t > limit))
        return t;
    double r = t - period * ceil((t - limit) / period);
    // Rounding may leave the quotient one off either way.
    if (r > limit)
        r -= period;
    else if (r + period <= limit)
        r += period;
    return r;
}

double shift_up_to(double t, double limit, double period) {
    if (!usable(t, limit, period) || !(t < limit))
        return t;
    double r = t + period * ceil((limit - t) / period);
    if (r < limit)
        r += period;
    else if (r - period >= limit)
        r -= period;
    return r;
}

/*
 * Moves curve parameters by whole periods and tests them against a range. Both shifts return the
 * input as it is when a value is not finite, the period is not above 0, or t already meets the
 * limit. param_in_range tries t unmoved first, then shifts towards the range from whichever side t
 * lies on.
 */
#include "hidlines/phl_sedge/period_shift.h"

#include <math.h>

#include <cmath>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool usable(double t, double limit, double period) {
    return usable_period(period) && std::isfinite(t) && std::isfinite(limit);
}

}  // namespace

bool usable_period(double period) { return std::isfinite(period) && period > 0.0; }

double shift_down_to(double t, double limit, double period) {
    if (!usable(t, limit, period) || !(t > limit))
        return t;
    // With t 10, limit 3 and period 2 the quotient 3.5 rounds up to 4, giving 2.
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

int param_in_range(parameter &t, double start, double end, curve const *c) {
    if (start - resabs < t && t < end + resabs)
        return 1;
    if (c == nullptr || !c->periodic())
        return 0;
    double const period = c->param_period();
    if (!usable_period(period))
        return 0;
    if (t > end + resabs) {
        // After this shift only the start is left to test.
        t = shift_down_to(t, end + resabs, period);
        return t > start - resabs;
    }
    t = shift_up_to(t, start - resabs, period);
    return t < end + resabs;
}

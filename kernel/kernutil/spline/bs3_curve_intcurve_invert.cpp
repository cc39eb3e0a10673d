/*
 * Inverts a point on the B-spline held by an intcurve, with or without a starting guess.
 */
#include "kernel/kernutil/spline/bs3_curve_intcurve_invert.h"

#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "outside/nurbkit/bs3_curve.h"

double bs3_curve_intcurve_invert(position const &p, intcurve const &c, parameter const &guess) {
    bs3_curve bs = c.cur();
    if (bs == nullptr)
        return 0.0;
    // Tested before the conversion to double, which would read through a null reference.
    if (is_null_ref(guess))
        return bs3_curve_invert(p, 0.0, bs);
    double const g = guess;
    return bs3_curve_invert(p, 0.0, bs, g);
}

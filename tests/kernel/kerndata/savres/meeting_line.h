#pragma once
// The intersection curve of the save tests: the x axis from 0 to 4 where the planes z = 0 and
// y = 0 meet, a B-spline line of two points and four knots, with both parameter curves and an
// empty discontinuity record.

#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace savres_test {

// The parameter line from p to q over [t0, t1].
inline bs2_curve bs2_line(par_pos const &p, par_pos const &q, double t0, double t1) {
    double achieved = 0.0;
    bs2_curve c = bs2_curve_make_line(p, q, 0.0, achieved);
    bs2_curve_reparam(t0, t1, c);
    return c;
}

inline intcurve meeting_line() {
    plane const floor(position(0, 0, 0), unit_vector(0, 0, 1));
    plane const wall(position(0, 0, 0), unit_vector(0, 1, 0));
    return intcurve(bs3_curve_make_line(position(0, 0, 0), position(4, 0, 0), 0.0, 4.0), 0.0, floor, wall,
                    bs2_line(par_pos(0, 0), par_pos(4, 0), 0.0, 4.0), bs2_line(par_pos(0, 0), par_pos(0, 4), 0.0, 4.0));
}

// The curve as an entity.
inline INTCURVE *meeting_line_entity() { return new INTCURVE(meeting_line()); }

}  // namespace savres_test

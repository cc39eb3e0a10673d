#pragma once
// Intersection curves to extend: the loops of two spline cylinders with perpendicular axes,
// x^2 + y^2 = 1 (axis z) and y^2 + z^2 = 4 (axis x), which meet in the two smooth loops
// (cos t, sin t, +-sqrt(4 - sin^2 t)); and pieces of them cut short.

#include <math.h>

#include <memory>

#include "intersct/kernint/extend/ext_int_cur_access.h"
#include "intersct/kernint/march/d3_sf_sf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/intcur/int_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "tests/intersct/kernint/march/ssi_support.h"

namespace ext_test {

using ssi_test::two_pi;

// The cylinder of radius R about the x axis from x0 to x1: u = x, v the angle.
inline surface *spline_cylinder_x(double R, double x0, double x1) {
    bs3_curve line = bs3_curve_make_line(position(x0, 0, R), position(x1, 0, R), x0, x1);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(line, position(0, 0, 0), unit_vector(1, 0, 0), 0.0, two_pi, 0.0, err);
    bs3_curve_delete(line);
    return new spline(s);
}

// Distances of a point from the two cylinders.
inline double off_z_cylinder(position const &P, double R) { return fabs(hypot(P.x(), P.y()) - R); }
inline double off_x_cylinder(position const &P, double R) { return fabs(hypot(P.y(), P.z()) - R); }

// The first record's curve of the two surfaces' intersection within the box, its definition
// copied (the caller owns it); null when there is none.
inline int_cur *traced_definition(surface const &a, surface const &b, box const &region, double fitol = 1e-5) {
    surf_surf_int *r = d3_sf_sf_int(a, b, region, fitol, nullptr, 5, 0, 0.0, 0.0);
    int_cur *out = nullptr;
    for (surf_surf_int *k = r; k && !out; k = k->next)
        if (intcurve *ic = dynamic_cast<intcurve *>(k->int_curve))
            if (ic->definition() && !ic->reversed())
                out = static_cast<int_cur *>(ic->definition()->copy());
    while (r) {
        surf_surf_int *n = r->next;
        delete r;
        r = n;
    }
    return out;
}

// The two cylinders of the loops.
struct loop_cylinders {
    std::unique_ptr<surface> cz{ssi_test::spline_cylinder(1.0, -3.0, 3.0)};
    std::unique_ptr<surface> cx{spline_cylinder_x(2.0, -3.0, 3.0)};
    // The whole upper loop.
    int_cur *upper_loop() const {
        return traced_definition(*cz, *cx, box(position(-3, -3, 0.5), position(3, 3, 3)));
    }
};

}  // namespace ext_test

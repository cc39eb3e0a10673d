#include "kernel/kernutil/spline/bs3_surface_revolve_curve.h"

#include "kernel/kerngeom/curve/straight.h"

bs3_surface bs3_surface_revolve_curve(bs3_curve profile, straight const &axis, double v0, double v1, double tol,
                                      double &err) {
    double got = 0.0;
    bs3_surface made = bs3_surface_revolve_curve(profile, axis.root_point, axis.direction, v0, v1, tol, got);
    if (made != nullptr && !is_null_ref(err))
        err = got;
    return made;
}

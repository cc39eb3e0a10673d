/*
 * Computes poles in closed form for cones, spheres and tori, and for type 10 surfaces by asking
 * which sides of the parameter range are singular. Both public functions start from
 * analytic_poles, but only zk_surface_get_poles looks at the sides, so zk_surface_pole answers 0
 * for a type 10 surface.
 */
#include "kernel/geomhusk/zk_surface_poles.h"

#include <math.h>

#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The poles of the analytic kinds; spline sides are added by the caller.
int analytic_poles(surface const &s, position *out) {
    switch (s.type()) {
    case 2: {
        cone const &c = static_cast<cone const &>(s);
        // A zero sine is a cylinder: it has no apex, and the division below would fail.
        if (c.sine_angle == 0.0)
            return 0;
        // The radius shrinks to nothing at radius * cos / sin back along the axis: radius 2 at a
        // half angle of 45 degrees puts the apex 2 below the centre.
        out[0] = c.base.centre - (c.base.major_axis.len() * c.cosine_angle / c.sine_angle) * c.base.normal;
        return 1;
    }
    case 3: {
        sphere const &sp = static_cast<sphere const &>(s);
        double r = fabs(sp.radius);
        out[0] = sp.centre + r * sp.pole_dir;
        out[1] = sp.centre - r * sp.pole_dir;
        return 2;
    }
    case 4: {
        torus const &t = static_cast<torus const &>(s);
        double R = fabs(t.major_radius), r = fabs(t.minor_radius);
        if (R >= r + resabs)
            return 0;
        double h2 = R < r - resabs ? r * r - R * R : resabs * R / 2.0;
        double h = sqrt(h2 > 0.0 ? h2 : 0.0);
        out[0] = t.centre - h * t.normal;
        out[1] = t.centre + h * t.normal;
        return 2;
    }
    default:
        return 0;
    }
}

}  // namespace

void zk_surface_get_poles(surface const &s, int &n, position *const poles) {
    // Four slots suffice: the analytic kinds fill at most two, and type 10 starts from none and
    // adds at most one for each side.
    position found[4];
    n = analytic_poles(s, found);
    if (s.type() == 10) {
        interval u = s.param_range_u(), v = s.param_range_v();
        double u0 = u.start_pt(), u1 = u.end_pt(), v0 = v.start_pt(), v1 = v.end_pt();
        // The bound is tested before the side is evaluated. A collapsed side is a single point, so
        // one of its ends serves for all of it.
        if (u.bounded_below() && s.singular_u(u0))
            found[n++] = s.eval_position(par_pos(u0, v0));
        if (u.bounded_above() && s.singular_u(u1))
            found[n++] = s.eval_position(par_pos(u1, v0));
        if (v.bounded_below() && s.singular_v(v0))
            found[n++] = s.eval_position(par_pos(u0, v0));
        if (v.bounded_above() && s.singular_v(v1))
            found[n++] = s.eval_position(par_pos(u0, v1));
    }
    if (poles)
        for (int i = 0; i < n; ++i)
            poles[i] = found[i];
}

int zk_surface_pole(surface const &s, position const &P) {
    position found[4];
    int n = analytic_poles(s, found);
    for (int i = 0; i < n; ++i)
        if ((P - found[i]).len() <= resabs)
            return 1;
    return 0;
}

#pragma once
// Test surface functions on a bounded patch of the unit sphere at the origin,
// P(u, v) = (cos u cos v, cos u sin v, sin u), with f and its derivatives in closed form.

#include <math.h>

#include <functional>
#include <memory>

#include "intersct/crossings.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/intersct/crossings_fixture.h"

// f, fu, fv, fuu, fuv, fvv in surface parameters.
struct sfn_values {
    double d[6];
};
using sfn_closed_form = std::function<sfn_values(double u, double v)>;

// Height above the plane z = 0.5: zero on the circle of radius sqrt(0.75) at u = pi/6.
inline sfn_values height(double u, double) { return {{sin(u) - 0.5, cos(u), 0, -sin(u), 0, 0}}; }
// x - 0.6.
inline sfn_values x_offset(double u, double v) {
    return {{cos(u) * cos(v) - 0.6, -sin(u) * cos(v), -cos(u) * sin(v), -cos(u) * cos(v), sin(u) * sin(v),
             -cos(u) * cos(v)}};
}

class sphere_fn : public SURF_FUNC {
public:
    sfn_closed_form g;
    int evaluations = 0;
    int raise_at = 0;       // raise an error on this evaluation (0: never)
    int leave_out = -1;     // leave this derivative (1..5) null and answer 0
    int raise_number = 0;
    bool raise_nested = false;  // raise in every evaluation of a nested boundary search

    sphere_fn(BOUNDED_SURFACE *bs, sfn_closed_form f, double fit_tol = 1e-3, int completeness = 5)
        : SURF_FUNC(bs, box(), fit_tol, resabs, completeness, 0), g(f) {}

    int evaluate_surf_fval(SURF_FVAL &v) override {
        ++evaluations;
        if ((raise_at && evaluations == raise_at) || (raise_nested && SFN_boundary_search_depth() > 0))
            sys_error(raise_number);
        par_pos uv = v.base().uv();
        sfn_values r = g(uv.u, uv.v);
        if (leave_out > 0)
            r.d[leave_out] = null;
        v.set_values(r.d[0], r.d[1], r.d[2], r.d[3], r.d[4], r.d[5], v.uv());
        return leave_out > 0 ? 0 : 1;
    }
    using SURF_FUNC::region_list;
};

// The unit sphere and a bounded patch of it.
struct sphere_patch {
    sphere sp;
    std::unique_ptr<BOUNDED_SURFACE> bs;
    explicit sphere_patch(par_box const &range) : sp(position(0, 0, 0), 1.0) {
        bs.reset(BSF_make_bounded_surface(&sp, range));
    }
};

inline par_box default_patch() { return par_box(interval(0.1, 1.3), interval(-1.0, 1.5)); }

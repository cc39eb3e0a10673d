#pragma once
// A test surface function on any base surface: the height of the base point above the plane
// z = h, f = P.z - h, with its derivatives taken from the surface point. On the unit sphere its
// zero set is the circle z = h of radius sqrt(1 - h^2).

#include <math.h>

#include <functional>
#include <memory>
#include <vector>

#include "intersct/crossings.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/intersct/crossings_fixture.h"

class height_fn : public SURF_FUNC {
public:
    double h = 0.5;
    int evaluations = 0;
    int raise_at = 0;  // raise raise_number on this evaluation (0: never)
    int raise_number = 0;
    int make_regions = 1;  // subdivision cannot exclude a bispan: it makes regions
    int fail_subdivision = 0;

    height_fn(BOUNDED_SURFACE *bs, double fit_tol = 1e-3, int completeness = 5)
        : SURF_FUNC(bs, box(position(-10, -10, -10), position(10, 10, 10)), fit_tol, resabs, completeness, 0) {}

    int evaluate_surf_fval(SURF_FVAL &v) override {
        ++evaluations;
        if (raise_at && evaluations == raise_at)
            sys_error(raise_number);
        SVEC &s = v.base();
        if (s.prepare_data(2) < 2)
            return 0;
        v.set_values(s.P().z() - h, s.Pu().z(), s.Pv().z(), s.Puu().z(), s.Puv().z(), s.Pvv().z(), v.uv());
        return 1;
    }
    int no_root_in_bispan(BISPAN &b) override { return make_regions ? 0 : SURF_FUNC::no_root_in_bispan(b); }
    int subdivide() override { return fail_subdivision ? 0 : SURF_FUNC::subdivide(); }

    using SURF_FUNC::entry_point_list;
    using SURF_FUNC::exit_point_list;
    using SURF_FUNC::help_point_list;
    using SURF_FUNC::isolated_point_list;
    using SURF_FUNC::terminator_list;
    using SURF_FUNC::curve_list;
    using SURF_FUNC::merge_entry_and_exit_points;
    using SURF_FUNC::merge_isolated_terminators;
    using SURF_FUNC::merge_help_point_lists;
    using SURF_FUNC::fit_pcurve;
};

// f in closed form on the base surface's parameters: g(u, v, d) returns f and writes fu, fv,
// fuu, fuv, fvv into d.
class closed_fn : public height_fn {
public:
    std::function<double(double, double, double *)> g;
    closed_fn(BOUNDED_SURFACE *bs, std::function<double(double, double, double *)> f, int completeness = 5)
        : height_fn(bs, 1e-3, completeness), g(std::move(f)) {}
    int evaluate_surf_fval(SURF_FVAL &v) override {
        ++evaluations;
        if (raise_at && evaluations == raise_at)
            sys_error(raise_number);
        par_pos uv = v.base().uv();
        double d[5];
        double f = g(uv.u, uv.v, d);
        v.set_values(f, d[0], d[1], d[2], d[3], d[4], v.uv());
        return 1;
    }
};

// A bounded patch of a surface that the patch owns.
struct owned_patch {
    std::unique_ptr<surface> sf;
    std::unique_ptr<BOUNDED_SURFACE> bs;
    owned_patch(surface *s, par_box const &range) : sf(s), bs(BSF_make_bounded_surface(s, range)) {}
};

// The unit sphere, u the latitude, v the longitude.
inline surface *unit_sphere() { return new sphere(position(0, 0, 0), 1.0); }

// The zone of the unit sphere between the latitudes lo and hi as a bicubic spline through a
// grid of its points with their derivatives (within about 1e-4 of the sphere), u the latitude,
// v the longitude over a whole turn (periodic).
inline surface *spline_sphere_zone(double lo, double hi, int nu = 9, int nv = 25) {
    double const two_pi = 6.2831853071796;
    std::vector<position> P((size_t)(nu * nv));
    std::vector<vector> Pu(P.size()), Pv(P.size()), Puv(P.size());
    std::vector<double> us((size_t)nu), vs((size_t)nv);
    for (int i = 0; i < nu; ++i)
        us[(size_t)i] = lo + (hi - lo) * i / (nu - 1);
    for (int j = 0; j < nv; ++j)
        vs[(size_t)j] = two_pi * j / (nv - 1);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            double u = us[(size_t)i], v = vs[(size_t)j];
            size_t k = (size_t)(i * nv + j);
            P[k] = position(cos(u) * cos(v), cos(u) * sin(v), sin(u));
            Pu[k] = vector(-sin(u) * cos(v), -sin(u) * sin(v), cos(u));
            Pv[k] = vector(-cos(u) * sin(v), cos(u) * cos(v), 0);
            Puv[k] = vector(sin(u) * sin(v), -sin(u) * cos(v), 0);
        }
    bs3_surface s = bs3_surface_hermite_intp(nu, nv, P.data(), Pu.data(), Pv.data(), Puv.data(), us.data(), vs.data());
    bs3_surface_set_periodic_v(s);
    return new spline(s);
}

// Records in a list.
inline int record_count(surf_surf_int *r) {
    int n = 0;
    for (; r; r = r->next)
        ++n;
    return n;
}

// Deletes a list the caller took.
inline void delete_records(surf_surf_int *r) {
    while (r) {
        surf_surf_int *n = r->next;
        delete r;
        r = n;
    }
}

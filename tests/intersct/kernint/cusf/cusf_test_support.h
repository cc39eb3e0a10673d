#pragma once
// Support for the curve-surface intersection tests: exact spline surfaces (a sphere patch made
// of rational arcs turned about an axis), straight lines and cubic intcurves, bounded forms of
// them, and the records of d3_cu_sf_int gathered into a vector.

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/cusf/csi.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/intersct/crossings_fixture.h"

namespace cusf_test {

// The sphere of radius r about the origin between latitudes lat0 and lat1 (u), turned from
// longitude v0 to v1 about z (v): rational quadratic arcs, the sphere exactly. The normal
// points away from the centre.
inline bs3_surface sphere_patch_bs(double r, double lat0, double lat1, double v0, double v1) {
    bs3_curve profile =
        bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 1, 0), vector(r, 0, 0), 1.0, lat0, lat1);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(profile, position(0, 0, 0), unit_vector(0, 0, 1), v0, v1, 0.0, err);
    bs3_curve_delete(profile);
    return s;
}

// The sphere of radius r about the origin, u the longitude and v the latitude (so that the
// normal Pu x Pv points away from the centre), for a fit.
class sphere_source : public bs3_surface_evaluator {
public:
    double r;
    par_box range;
    sphere_source(double radius, par_box const &b) : r(radius), range(b) {}
    void eval(par_pos const &uv, position &P, vector &Pu, vector &Pv, vector *Puv) const override {
        double const cu = cos(uv.u), su = sin(uv.u), cv = cos(uv.v), sv = sin(uv.v);
        P = position(r * cv * cu, r * cv * su, r * sv);
        Pu = vector(-r * cv * su, r * cv * cu, 0);
        Pv = vector(-r * sv * cu, -r * sv * su, r * cv);
        if (Puv)
            *Puv = vector(r * sv * su, -r * sv * cu, 0);
    }
    par_box param_range(box const &) const override { return range; }
};

// That patch (longitudes lon0 to lon1, latitudes lat0 to lat1) as a bicubic fit within tol:
// a polynomial spline, whose patches have tight normal cones.
inline bs3_surface sphere_fit_bs(double r, double lon0, double lon1, double lat0, double lat1, double tol) {
    sphere_source src(r, par_box(interval(lon0, lon1), interval(lat0, lat1)));
    double achieved = 0;
    return bs3_surface_make_sur(src, NULL_REF, tol, achieved);
}

// A cubic B-spline curve (one Bezier piece) through four control points.
inline bs3_curve cubic_bs(position const &p0, position const &p1, position const &p2, position const &p3, double t0 = 0,
                          double t1 = 1) {
    position pts[4] = {p0, p1, p2, p3};
    double knots[8] = {t0, t0, t0, t0, t1, t1, t1, t1};
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 0.0, 8, knots, 0.0);
}

// The records of a list, which it deletes.
struct record {
    position point;
    double param;
    par_pos uv;
    int fuzzy;
    double low, high;
    int low_rel, high_rel;
};

inline std::vector<record> take(curve_surf_int *list) {
    std::vector<record> out;
    while (list) {
        out.push_back({list->point, list->param, list->uv, list->fuzzy, list->low_param, list->high_param,
                       list->low_rel, list->high_rel});
        curve_surf_int *n = list->next;
        delete list;
        list = n;
    }
    return out;
}

// A bounded curve and surface with an intersector over them.
struct csi_case {
    std::unique_ptr<BOUNDED_CURVE> bc;
    std::unique_ptr<BOUNDED_SURFACE> bs;
    std::unique_ptr<CSI> csi;
    csi_case(curve const &c, interval const &r, surface const &s, par_box const &b, double tol = resabs,
             double angle = 0.0)
        : bc(new BOUNDED_CURVE(&c, r)), bs(BSF_make_bounded_surface(&s, b)), csi(new CSI(bc.get(), bs.get(), tol, angle)) {}
    ~csi_case() {
        csi.reset();
        bs.reset();
        bc.reset();
    }
    int count() const {
        int n = 0;
        for (CSI_ROOT *r = csi->first_csi_root(); r; r = r->next_root())
            ++n;
        return n;
    }
};

using CusfTest = CrossingsTest;

}  // namespace cusf_test

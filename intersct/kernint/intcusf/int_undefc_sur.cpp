/*
 * Intersects a curve of which only the two ends are used: an end becomes a record if it lies in
 * the box and on the surface. end_record turns the end's direction and curvature into relations,
 * int_undefc_sur links the records with the start first, and trim_to_range then cuts the list to
 * the bounds. The static entries let this one routine serve six surface types.
 */
#include <math.h>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/kerngeom/curve/undefc.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
// The record of one end of the curve when that end lies on the surface inside the box, else
// null; the relations come from the approach direction and the two curvatures.
curve_surf_int *end_record(curve_surf_int *next, position const &p, unit_vector const &d, vector const &k, double t,
                           surface const &sf, box const &region) {
    par_pos uv(0.0, 0.0);
    if (!(p << region) || !sf.test_point(p, NULL_REF, uv))
        return nullptr;
    unit_vector const n = sf.point_normal(p, uv);
    double const c = d % n;
    vector const dn = d * n;
    curve_surf_rel low = cur_surf_unknown, high = cur_surf_unknown;
    if (dn.len() < resnor) {
        // Along the normal there is no direction square to both to measure the surface's
        // curvature in; the sign of the approach decides alone.
        if (c > 0.0)
            low = cur_surf_inside, high = cur_surf_outside;
        else if (c < 0.0)
            low = cur_surf_outside, high = cur_surf_inside;
    } else {
        unit_vector const u = normalise(dn);
        double const ks = sf.point_cross(p, u, uv);
        // The sign is turned to suit point_cross: over a flat surface (ks = 0) a curve bending
        // towards n with k % n = 2 gives kc = -2, below ks, and so touches from outside.
        double const kc = -(k % n);
        double const e = fabs(kc - ks);
        // A curve at slope c with relative curvature e runs c * c / (2 * e) past the surface
        // before it turns back, so a slope up to tol keeps that within resabs and counts as a
        // touch. With e = 0.5 and resabs = 1e-6, tol is 0.001.
        double const tol = sqrt(2.0 * e * resabs);
        if (c > tol)
            low = cur_surf_inside, high = cur_surf_outside;
        else if (c < -tol)
            low = cur_surf_outside, high = cur_surf_inside;
        else if (e < resabs)
            low = high = cur_surf_unknown;
        else if (kc < ks)
            low = high = cur_surf_out_tangent;
        else if (kc > ks)
            low = high = cur_surf_in_tangent;
    }
    curve_surf_int *r = new curve_surf_int(next, p, t, low, high);
    r->uv = uv;
    return r;
}

curve_surf_int *undefc_entry(curve const &cu, surface const &sf, curve_bounds &bounds, box const &region) {
    return int_undefc_sur(static_cast<undefc const &>(cu), sf, bounds, region);
}

curve_surf_intersector const undefc_plane(21, 1, undefc_entry);
curve_surf_intersector const undefc_cone(21, 2, undefc_entry);
curve_surf_intersector const undefc_sphere(21, 3, undefc_entry);
curve_surf_intersector const undefc_torus(21, 4, undefc_entry);
curve_surf_intersector const undefc_spline(21, 10, undefc_entry);
curve_surf_intersector const undefc_stripc(21, 20, undefc_entry);
}  // namespace

void int_undefc_sur_anchor() {}

curve_surf_int *int_undefc_sur(undefc const &cu, surface const &sf, curve_bounds &bounds, box const &region) {
    if (is_null_ref(sf))
        return nullptr;
    interval const range = cu.param_range();
    // The end goes in first, since a new record is put in front; a start that misses gives null
    // and must not replace the list.
    curve_surf_int *list = end_record(nullptr, cu.end_point, cu.end_dir, cu.end_curv, range.end_pt(), sf, region);
    if (curve_surf_int *s = end_record(list, cu.start_point, cu.start_dir, cu.start_curv, range.start_pt(), sf, region))
        list = s;
    return trim_to_range(list, bounds, cu.param_period());
}

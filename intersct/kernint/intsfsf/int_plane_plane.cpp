#include "intersct/kernint/intsfsf/int_plane_plane.h"

#include <math.h>

#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
surf_surf_int *plane_plane(surface const &a, surface const &b, box const &region) {
    return int_plane_plane(static_cast<plane const &>(a), static_cast<plane const &>(b), region);
}
surf_surf_intersector const plane_with_plane(1, 1, plane_plane);

// The square of the sine below which the planes are parallel: resnor, or with a box resabs
// over its diagonal (at least 1). A box unbounded along an axis has no diagonal to scale by.
double parallel_tolerance_sq(box const &region) {
    if (is_null_ref(region) || region.x_range().unbounded() || region.y_range().unbounded() ||
        region.z_range().unbounded())
        return resnor * resnor;
    double const diag_sq = (region.high() - region.low()).len_sq();
    return diag_sq < 1.0 ? resabs * resabs : resabs * resabs / diag_sq;
}
}  // namespace

void int_plane_plane_anchor() {}

namespace {
// The root of the planes' line, cc the square of the length of n1 x n2.
position line_root(position const &q1, unit_vector const &n1, position const &q2, unit_vector const &n2, double cc) {
    position const p0 = interpolate(0.5, q1, q2) + (((q1 - q2) % n1) / 2.0) * n1;
    double const d = (q2 - p0) % n2;
    return p0 + (n1 * ((d * n2) * n1)) / cc;
}
}  // namespace

bool plane_plane_line(position const &q1, unit_vector const &n1, position const &q2, unit_vector const &n2,
                      box const &region, position &root, unit_vector &dir) {
    vector const c = n1 * n2;
    double const cc = c % c;
    if (!(cc >= parallel_tolerance_sq(region)))
        return false;
    root = line_root(q1, n1, q2, n2, cc);
    dir = normalise(c);
    return true;
}

bool plane_plane_lines(position const q1[2], unit_vector const &n1, position const &q2, unit_vector const &n2,
                       box const &region, position root[2], unit_vector &dir) {
    vector const c = n1 * n2;
    double const cc = c % c;
    if (!(cc >= parallel_tolerance_sq(region)))
        return false;
    root[0] = line_root(q1[0], n1, q2, n2, cc);
    root[1] = line_root(q1[1], n1, q2, n2, cc);
    dir = normalise(c);
    return true;
}

surf_surf_int *int_plane_plane(plane const &p1, plane const &p2, box const &region) {
    unit_vector const &n1 = p1.normal, &n2 = p2.normal;
    position const &q1 = p1.root_point, &q2 = p2.root_point;
    position p;
    unit_vector dir;
    if (plane_plane_line(q1, n1, q2, n2, region, p, dir))
        return new surf_surf_int(new straight(p, dir, 1.0), nullptr, nullptr, nullptr);
    if (fabs((q1 - q2) % n2) < resabs)
        return make_coincidence_record(n1 % n2 > 0.0 ? int_tangent : int_antitangent);
    return nullptr;
}

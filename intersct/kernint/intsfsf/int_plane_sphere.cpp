/*
 * Drops the sphere's centre onto the plane and compares that distance with the radius: farther
 * gives nothing, nearer a circle about the foot, and equal within resabs one touching point, which
 * then goes through the box split like the circle.
 */
#include "intersct/kernint/intsfsf/int_plane_sphere.h"

#include <math.h>

#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
surf_surf_pair_intersectors<plane, sphere, int_plane_sphere> const plane_sphere_pair(1, 3);
}  // namespace

void int_plane_sphere_anchor() {}

ellipse *make_int_circle(position const &centre, unit_vector const &normal, double radius) {
    return new ellipse(centre, normal, int_circle_major_axis(normal, radius), 1.0, 0.0);
}

surf_surf_int *int_plane_sphere(plane const &pl, sphere const &sp, int reversed, box const &region) {
    unit_vector const &n = pl.normal;
    position const &S = sp.centre;
    double const R = fabs(sp.radius);
    double const k = (pl.root_point - S) % n;
    position const F = S + k * n;
    double const d = fabs(k);
    if (R + resabs < d)
        return nullptr;
    surf_surf_int *rec;
    if (R - resabs > d) {
        // A hollow sphere and a reversed pair each turn the circle round, so both together cancel.
        bool const flip = (reversed != 0) != (sp.hollow() != 0);
        // R = 5 and d = 3 give radius 4; d < R - resabs keeps the root's argument positive.
        rec = new surf_surf_int(make_int_circle(F, flip ? -n : n, sqrt(R * R - d * d)), nullptr, nullptr, nullptr);
    } else {
        rec = new surf_surf_int(F, nullptr);
        int32_t const s = sp.hollow() ? surf_inside : surf_outside;  // the plane against the sphere
        // k > 0 means the centre lies behind the plane, against its normal, and so counts as
        // inside.
        int32_t const e = k > 0.0 ? surf_inside : surf_outside;     // the sphere against the plane
        rec->int_kind = s == e ? int_antitangent : int_tangent;
        int32_t const first = reversed ? e : s, second = reversed ? s : e;
        rec->left_containment[0] = rec->right_containment[0] = first;
        rec->left_containment[1] = rec->right_containment[1] = second;
    }
    return construct_split_points(rec, region);
}

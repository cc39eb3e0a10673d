#include "intersct/kernint/intsfsf/int_sphere_sphere.h"

#include <math.h>

#include "intersct/kernint/intsfsf/int_plane_sphere.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
surf_surf_int *sphere_sphere(surface const &a, surface const &b, box const &region) {
    return int_sphere_sphere(static_cast<sphere const &>(a), static_cast<sphere const &>(b), region);
}
surf_surf_intersector const sphere_with_sphere(3, 3, sphere_sphere);

// A touching point with the containments of each sphere against the other.
surf_surf_int *touch(position const &p, int32_t first, int32_t second, surf_int_kind kind) {
    surf_surf_int *r = new surf_surf_int(p, nullptr);
    r->left_containment[0] = r->right_containment[0] = first;
    r->left_containment[1] = r->right_containment[1] = second;
    r->int_kind = kind;
    return r;
}

// A difference of squares that only rounding took below 0.
double root_of(double h) { return h > 0.0 ? sqrt(h) : 0.0; }
}  // namespace

void int_sphere_sphere_anchor() {}

surf_surf_int *int_sphere_sphere(sphere const &s1, sphere const &s2, box const &region) {
    position const &C1 = s1.centre, &C2 = s2.centre;
    double const R1 = fabs(s1.radius), R2 = fabs(s2.radius);
    vector const axis = C2 - C1;
    double const D = axis.len();
    bool const one_hollow = (s1.hollow() != 0) != (s2.hollow() != 0);
    if (R1 + R2 + resabs < D)
        return nullptr;
    if (R1 + R2 - resabs <= D) {
        double const sum = R1 + R2;
        double const t = sum > 0.0 ? R1 / sum : 0.5;
        return touch(interpolate(t, C1, C2), s2.hollow() ? surf_inside : surf_outside,
                     s1.hollow() ? surf_inside : surf_outside, one_hollow ? int_tangent : int_antitangent);
    }
    double const gap = fabs(R1 - R2);
    if (gap + resabs < D) {
        // The record and its circle are taken first, so that the allocations run beside the
        // square roots and divisions below; their values are set once known.
        surf_surf_list_owner held{new surf_surf_int(nullptr, nullptr, nullptr, nullptr)};
        ellipse *circle = new ellipse;
        held.list->int_curve = circle;
        double const a = R1 * R1, b = R2 * R2, q = D * D;
        double const rho2 = (2.0 * a + 2.0 * b - q) / 4.0 + (2.0 * a * b - a * a - b * b) / (4.0 * q);
        // The two distances first: they lead to the centre, the longer chain.
        double s1d = root_of(a - rho2), s2d = root_of(b - rho2);
        double const rho = root_of(rho2);
        if (q + b < a)
            s2d = -s2d;
        else if (q + a < b)
            s1d = -s1d;
        double const sum = s1d + s2d;
        double const t = sum != 0.0 ? s1d / sum : 0.5;
        // normalise(axis) with its length D, already taken.
        unit_vector n;
        if (D >= resnor) {
            n.set_x(axis.x() / D);
            n.set_y(axis.y() / D);
            n.set_z(axis.z() / D);
        } else {
            n.set_x(0.0);
            n.set_y(0.0);
            n.set_z(0.0);
        }
        // make_int_circle's circle.
        unit_vector const normal = one_hollow ? -n : n;
        circle->major_axis = int_circle_major_axis(normal, rho);
        circle->normal = normal;
        circle->centre = interpolate(t, C1, C2);
        circle->radius_ratio = 1.0;
        return construct_split_points(held.release(), region);
    }
    if (gap - resabs > D)
        return nullptr;
    if (D < resabs)
        return make_coincidence_record(one_hollow ? int_antitangent : int_tangent);
    // Touching from inside: the point of the first sphere on the line of centres, on the far
    // side of the smaller sphere's centre. (A point made from R1 / (R1 - R2) fails for equal
    // radii and lies off both spheres when the radii differ by less than D.)
    position const p = C1 + (R1 >= R2 ? R1 / D : -R1 / D) * axis;
    int32_t const first = (R1 < R2) == (s2.hollow() != 0) ? surf_outside : surf_inside;
    int32_t const second = (R2 < R1) == (s1.hollow() != 0) ? surf_outside : surf_inside;
    return touch(p, first, second, one_hollow ? int_antitangent : int_tangent);
}

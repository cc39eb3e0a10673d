#include "intersct/kernint/intsfsf/int_sphere_sphere.h"

#include <math.h>

#include <new>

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

// Room for a record, given back unless one is made in it.
struct record_room {
    void *at = surf_surf_int::operator new(sizeof(surf_surf_int));
    record_room() = default;
    record_room(record_room const &) = delete;
    record_room &operator=(record_room const &) = delete;
    ~record_room() {
        if (at)
            surf_surf_int::operator delete(at);
    }
};

// Room for a circle, given back unless one is made in it.
struct curve_room {
    void *at = ::operator new(sizeof(ellipse));
    curve_room() = default;
    curve_room(curve_room const &) = delete;
    curve_room &operator=(curve_room const &) = delete;
    ~curve_room() {
        if (at)
            ::operator delete(at);
    }
};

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
        // The room for the record and its circle is taken first (the record's as before, its
        // allocation polling where it did), so that the allocations run beside the square
        // roots and divisions below; the two are made in it once their values are known.
        record_room rec_at;
        curve_room circle_at;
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
        unit_vector const n = normalise_by(axis, D);
        // make_int_circle's circle.
        unit_vector const normal = one_hollow ? -n : n;
        ellipse *circle =
            new (circle_at.at) ellipse(interpolate(t, C1, C2), normal, int_circle_major_axis(normal, rho), 1.0, 0.0);
        circle_at.at = nullptr;
        surf_surf_int *rec = ::new (rec_at.at) surf_surf_int(circle, nullptr, nullptr, nullptr);
        rec_at.at = nullptr;
        return construct_split_points(rec, region);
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

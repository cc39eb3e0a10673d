/*
 * Builds a surface that contains a given curve and cuts across the surface the curve lies on. A
 * line on a plane or cone gets a plane; an ellipse gets its own plane or a cylinder through it,
 * whichever meets the base surface at the steeper angle. Cases without a simple answer yield null
 * from the helpers and end in a strip surface.
 */
#include "intersct/kerndata/makeint/cross_surface.h"

#include <math.h>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

enum { straight_kind = 1, ellipse_kind = 2 };
enum { plane_kind = 1, cone_kind = 2, sphere_kind = 3, torus_kind = 4 };

// The plane holds both the line and the surface normal, so it stands square to the surface. A line
// along x on a plane with normal z gives the normal -y.
surface *line_surface(straight const &l, surface const &s) {
    if (s.type() == plane_kind)
        return new plane(l.root_point, normalise(l.direction * ((plane const &)s).normal));
    if (s.type() == cone_kind) {
        cone const &k = (cone const &)s;
        unit_vector n = k.point_normal(l.root_point);
        // A zero normal would leave the cross product without a direction, so a second point
        // further along the line is tried.
        if (n.len() == 0.0)
            n = k.point_normal(l.root_point + l.direction);
        return new plane(l.root_point, normalise(l.direction * n));
    }
    return nullptr;
}

surface *cylinder(ellipse const &e, double cosine) { return new cone(e, 0.0, cosine); }

// The plane of the ellipse, facing along its normal or against it.
surface *ellipse_plane(ellipse const &e, bool along) {
    return new plane(e.centre, along ? e.normal : unit_vector(-e.normal));
}

surface *ellipse_surface(ellipse const &e, surface const &s) {
    unit_vector const &m = e.normal;
    double const a = e.major_axis.len();
    switch (s.type()) {
    case plane_kind:
        return cylinder(e, m % ((plane const &)s).normal > 0.0 ? 1.0 : -1.0);
    case cone_kind: {
        cone const &k = (cone const &)s;
        // A steep cone crosses the ellipse's plane well; a flat one runs close to that plane, so a
        // cylinder is used instead.
        if (fabs(k.cosine_angle) > fabs(k.sine_angle))
            return ellipse_plane(e, k.hollow());
        bool const same = (k.base.normal % m > 0.0) == (k.positive() != 0);
        return cylinder(e, same ? 1.0 : -1.0);
    }
    case sphere_kind: {
        sphere const &sp = (sphere const &)s;
        // On a sphere of radius 10 the limit is about 7.07: a circle of radius 5 gets a cylinder,
        // one of radius 8 its plane.
        if (a <= sqrt(0.5) * fabs(sp.radius)) {
            bool const same = (((e.centre - sp.centre) % m) > 0.0) == (sp.hollow() != 0);
            return cylinder(e, same ? -1.0 : 1.0);
        }
        return ellipse_plane(e, sp.hollow());
    }
    case torus_kind: {
        torus const &t = (torus const &)s;
        double const r = fabs(t.minor_radius), R = t.major_radius;
        // The ellipse's normal is square to the torus axis here, so the curve runs round the tube
        // and its plane cuts the tube squarely.
        if (r > 0.0 && fabs(m % t.normal) < resabs / r)
            return ellipse_plane(e, t.hollow());
        if (r + R > 0.0 && (m * t.normal).len() < resabs / (r + R)) {
            // For R 10 and r 2 the limit is about 1.41: a circle of radius 11.8 gets its plane,
            // one of 10.5 a cylinder.
            if (fabs(a - R) > sqrt(0.5) * r)
                return ellipse_plane(e, (a > R) == (t.hollow() != 0));
            bool const same = (((e.centre - t.centre) % m) > 0.0) == (t.hollow() != 0);
            return cylinder(e, same ? -1.0 : 1.0);
        }
        return nullptr;
    }
    default:
        return nullptr;
    }
}

}  // namespace

surface *cross_surface(curve const &c, surface const &s, pcurve const &pc) {
    if (is_null_ref(c) || is_null_ref(s))
        return nullptr;
    surface *simple = nullptr;
    if (c.type() == straight_kind)
        simple = line_surface((straight const &)c, s);
    else if (c.type() == ellipse_kind)
        simple = ellipse_surface((ellipse const &)c, s);
    if (simple)
        return simple;
    return new stripc(c, s, is_null_ref(pc) ? nullptr : &pc);
}

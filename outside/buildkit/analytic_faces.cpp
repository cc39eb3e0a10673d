/*
 * Builds bounded faces on cones, spheres and tori. Each maker rejects unusable input by returning
 * null, then describes its face as a patch: a point function over two parameters and functions
 * that make the boundary curves. make_patch turns that description into vertices, edges, loops and
 * the face, and it alone decides which boundaries exist and which way the loops run. The curves
 * must be parametrised to agree with the point function, because the vertices come from the points
 * and the edge ranges from the curves.
 */
#include "outside/buildkit/analytic_faces.h"

#include <math.h>

#include <functional>
#include <utility>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// A boundary curve with the range it is used over: its point at a is where the boundary
// starts in its own direction.
struct piece {
    // Null means that the boundary has shrunk to a point and gets no edge.
    CURVE *curve = nullptr;
    double a = 0.0, b = 0.0;
};

// A face over the parameter rectangle [t0, t1] x [s0, s1] of a surface given by its point
// function: rails are the boundaries at fixed s (running in t), sides those at fixed t.
struct patch {
    std::function<position(double t, double s)> point;
    std::function<piece(double s)> rail;   // null curve: collapsed to a point
    std::function<piece(double t)> side;
    double t0 = 0.0, t1 = 0.0, s0 = 0.0, s1 = 0.0;
    // In a closed direction the two boundaries across it coincide, so make_patch gives them no
    // edges.
    bool full_t = false, full_s = false;
    // A rail collapsed to a point inside a whole turn keeps that point as a loop of its own
    // (a vertex on an edge without curve): a cone's apex, which the face's box and mass
    // properties need, as the loops alone would not reach it.
    bool point_loops = false;
};

// Sorted angles; a whole turn when they span one (within resnor).
bool angle_range(double a, double b, double &lo, double &hi) {
    // Returns false for a range that is not finite or is empty. Angles 1 and -1 give [-1, 1]; 0
    // and 7 are cut to [0, 2π], so that no part is covered twice.
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    lo = a < b ? a : b;
    hi = a < b ? b : a;
    if (hi - lo <= resnor)
        return false;
    if (hi - lo >= TWO_PI - resnor) {
        hi = lo + TWO_PI;
        return true;
    }
    return true;
}

// Uses the tolerance of angle_range, so a range that was set to lo + TWO_PI there still counts as
// whole after rounding.
bool whole_turn(double lo, double hi) { return hi - lo >= TWO_PI - resnor; }

// An edge as a loop runs through it: sense 0 along the edge, 1 against it.
struct use {
    EDGE *edge;
    int sense;
};

// Links the uses into a loop, reversed (order and senses) when flip is set.
LOOP *loop_of(std::vector<use> uses, bool flip, LOOP *next) {
    if (uses.empty())
        return next;
    // Both changes are needed: turning only the order or only the senses would leave edges that no
    // longer join end to end.
    if (flip) {
        std::vector<use> r(uses.rbegin(), uses.rend());
        for (use &u : r)
            u.sense = u.sense ? 0 : 1;
        uses = r;
    }
    COEDGE *first = nullptr, *prev = nullptr;
    for (use const &u : uses) {
        prev = new COEDGE(u.edge, u.sense, prev, nullptr);
        if (first == nullptr)
            first = prev;
    }
    // Closes the ring; a single use becomes its own next and previous.
    prev->set_next(first);
    first->set_previous(prev);
    return new LOOP(first, next);
}

// The vertex from must lie at the curve's point at p.a, and to at p.b. A closed edge passes the
// same vertex twice.
EDGE *edge_of(piece const &p, VERTEX *from, VERTEX *to) {
    EDGE *e = new EDGE(from, to, p.curve, 0);
    e->set_param_range(interval(p.a, p.b));
    return e;
}

VERTEX *vertex_at(position const &p) { return new VERTEX(new APOINT(p)); }

// Expects t0 < t1 and s0 < s1. rail and side make a new curve at each call, so they are called
// only where an edge takes the curve over.
FACE *make_patch(patch const &f, SURFACE *surf) {
    // Whether the anticlockwise loop of (t, s) keeps the face on its left about the normal.
    double const tm = 0.5 * (f.t0 + f.t1), sm = 0.5 * (f.s0 + f.s1);
    // The steps are a small fraction of the ranges, so the samples stay inside the patch. Only the
    // sign of the result counts, so the differences are not divided by the step.
    double const ht = 1e-4 * (f.t1 - f.t0), hs = 1e-4 * (f.s1 - f.s0);
    position const P = f.point(tm, sm);
    vector const dt = f.point(tm + ht, sm) - f.point(tm - ht, sm);
    vector const ds = f.point(tm, sm + hs) - f.point(tm, sm - hs);
    // dt * ds is the cross product and % the dot product. Asking the surface for its normal covers
    // surfaces whose normal points the other way, such as one made with a negative radius.
    bool const flip = (dt * ds) % surf->equation().point_normal(P) < 0.0;

    piece const r0 = f.full_s ? piece() : f.rail(f.s0);
    piece const r1 = f.full_s ? piece() : f.rail(f.s1);
    LOOP *loops = nullptr;
    if (f.full_t && f.full_s) {
        // No boundary.
    } else if (f.full_t) {
        // Anticlockwise in (t, s), the low rail runs with t and the high rail against it. Each is
        // closed on one vertex at t0.
        if (r0.curve) {
            VERTEX *v = vertex_at(f.point(f.t0, f.s0));
            loops = loop_of({{edge_of(r0, v, v), 0}}, flip, loops);
        }
        if (r1.curve) {
            VERTEX *v = vertex_at(f.point(f.t0, f.s1));
            loops = loop_of({{edge_of(r1, v, v), 1}}, flip, loops);
        }
        for (int end = 0; end < 2 && f.point_loops; ++end) {
            if ((end == 0 ? r0 : r1).curve)
                continue;
            VERTEX *v = vertex_at(f.point(f.t0, end == 0 ? f.s0 : f.s1));
            loops = loop_of({{new EDGE(v, v, nullptr, 0), 0}}, false, loops);
        }
    } else if (f.full_s) {
        // Closed in s only: the side at t1 runs forwards and the one at t0 backwards, each a loop
        // of its own.
        piece const a = f.side(f.t0), b = f.side(f.t1);
        VERTEX *va = vertex_at(f.point(f.t0, f.s0));
        VERTEX *vb = vertex_at(f.point(f.t1, f.s0));
        loops = loop_of({{edge_of(b, vb, vb), 0}}, flip, loops);
        loops = loop_of({{edge_of(a, va, va), 1}}, flip, loops);
    } else {
        VERTEX *v00 = vertex_at(f.point(f.t0, f.s0));
        // A collapsed rail has one vertex for both its corners, so the sides meet there. A sphere
        // patch from the equator to the pole over a quarter turn thus gets three edges and three
        // vertices.
        VERTEX *v10 = r0.curve ? vertex_at(f.point(f.t1, f.s0)) : v00;
        VERTEX *v01 = vertex_at(f.point(f.t0, f.s1));
        VERTEX *v11 = r1.curve ? vertex_at(f.point(f.t1, f.s1)) : v01;
        std::vector<use> uses;
        if (r0.curve)
            uses.push_back({edge_of(r0, v00, v10), 0});
        uses.push_back({edge_of(f.side(f.t1), v10, v11), 0});
        if (r1.curve)
            uses.push_back({edge_of(r1, v01, v11), 1});
        uses.push_back({edge_of(f.side(f.t0), v00, v01), 1});
        loops = loop_of(uses, flip, loops);
    }
    // The face sense stays 0, as the loops have already been turned to suit the surface's normal.
    return new FACE(loops, nullptr, surf, 0);
}

// The part of w at right angles to the axis; the axis must have unit length.
vector radial(vector const &w, unit_vector const &axis) { return w - (w % axis) * axis; }

}  // namespace

FACE *make_cnface(position const &centre, unit_vector const &axis, vector const &major_axis, double ratio,
                  double sine, double cosine, double start_angle, double end_angle, double height) {
    double const L = major_axis.len();
    double lo = 0.0, hi = 0.0;
    // Written as negated comparisons so that NaN is refused too.
    if (!(L > resabs) || !(ratio > resnor) || !(fabs(cosine) > resnor) || !(height > resabs) ||
        fabs(axis.len() - 1.0) > 1e-6 || !angle_range(start_angle, end_angle, lo, hi))
        return nullptr;
    vector const M = radial(major_axis, axis);
    if (M.len() <= resabs)
        return nullptr;
    // The minor axis, a quarter turn ahead of M about the axis.
    vector const N = ratio * (axis * M);
    double const slope = sine / cosine;  // radius gained per height
    // Size of the section at height h relative to the base. With L = 3, sine -0.6 and cosine 0.8
    // the slope is -0.75: height 4 gives 0, the apex, while height 5 gives -0.25 and is refused
    // below.
    auto scale = [=](double h) { return 1.0 + h * slope / L; };
    // The top may reach the apex, not pass it.
    if (scale(height) * L < -resabs)
        return nullptr;
    patch f;
    auto point = [=](double t, double h) { return centre + h * axis + scale(h) * (cos(t) * M + sin(t) * N); };
    f.point = point;
    f.rail = [=](double h) {
        piece p;
        // At the apex no ellipse can be made; the null curve tells make_patch that the rail is a
        // point.
        if (fabs(scale(h)) * L > resabs)
            p.curve = new ELLIPSE(centre + h * axis, axis, scale(h) * M, ratio);
        p.a = lo;
        p.b = hi;
        return p;
    };
    f.side = [=](double t) {
        position const a = point(t, 0.0), b = point(t, height);
        piece p;
        // The ruling is parametrised by length from the base, so its range is [0, length] and not
        // the height.
        p.curve = new STRAIGHT(a, normalise(b - a));
        p.a = 0.0;
        p.b = (b - a).len();
        return p;
    };
    f.t0 = lo;
    f.t1 = hi;
    f.s0 = 0.0;
    f.s1 = height;
    f.full_t = whole_turn(lo, hi);
    f.full_s = false;
    f.point_loops = true;
    return make_patch(f, new CONE(centre, axis, M, ratio, sine, cosine));
}

FACE *make_spface(position const &centre, double radius, unit_vector const &origin_dir, unit_vector const &pole,
                  double latitude_start, double latitude_end, double longitude_start, double longitude_end) {
    double lo = 0.0, hi = 0.0;
    double const R = fabs(radius);
    if (!(R > resabs) || !std::isfinite(latitude_start) || !std::isfinite(latitude_end) ||
        !angle_range(longitude_start, longitude_end, lo, hi))
        return nullptr;
    double p0 = latitude_start < latitude_end ? latitude_start : latitude_end;
    double p1 = latitude_start < latitude_end ? latitude_end : latitude_start;
    // Latitudes beyond a pole by no more than resnor are accepted and then clamped to it, so that
    // rounded input still works.
    if (p0 < -HALF_PI - resnor || p1 > HALF_PI + resnor || p1 - p0 <= resnor)
        return nullptr;
    p0 = p0 < -HALF_PI ? -HALF_PI : p0;
    p1 = p1 > HALF_PI ? HALF_PI : p1;
    unit_vector const Z = normalise(pole);
    vector const Xr = radial(origin_dir, Z);
    // An origin direction along the pole gives no zero longitude.
    if (Xr.len() <= resnor)
        return nullptr;
    unit_vector const X = normalise(Xr);
    unit_vector const Y = normalise(Z * X);
    auto e = [=](double t) { return cos(t) * X + sin(t) * Y; };
    patch f;
    f.point = [=](double t, double p) { return centre + R * (cos(p) * e(t) + sin(p) * Z); };
    f.rail = [=](double p) {
        piece q;
        // At a pole the circle vanishes. From -π/2 to π/2 over a whole turn both rails do, and the
        // face has no loops at all.
        if (R * fabs(cos(p)) > resabs)
            q.curve = new ELLIPSE(centre + R * sin(p) * Z, Z, R * cos(p) * X, 1.0);
        q.a = lo;
        q.b = hi;
        return q;
    };
    f.side = [=](double t) {
        piece q;
        // The normal e(t) * Z makes the circle run from the equator towards the pole, so its
        // parameter is the latitude itself.
        q.curve = new ELLIPSE(centre, normalise(e(t) * Z), R * e(t), 1.0);
        q.a = p0;
        q.b = p1;
        return q;
    };
    f.t0 = lo;
    f.t1 = hi;
    f.s0 = p0;
    f.s1 = p1;
    f.full_t = whole_turn(lo, hi);
    f.full_s = false;
    // The signed radius goes to the surface, while the points use its absolute value.
    return make_patch(f, new SPHERE(centre, radius));
}

FACE *make_trface(position const &centre, unit_vector const &normal, double major_radius, double minor_radius,
                  position const &origin, double tube_start, double tube_end, double axis_start, double axis_end) {
    double const R = major_radius, r = fabs(minor_radius);
    double v0 = 0.0, v1 = 0.0, w0 = 0.0, w1 = 0.0;
    if (!(r > resabs) || !std::isfinite(R) || !angle_range(axis_start, axis_end, v0, v1) ||
        !angle_range(tube_start, tube_end, w0, w1))
        return nullptr;
    unit_vector const Nz = normalise(normal);
    vector const w = origin - centre;
    vector const Xr = radial(w, Nz);
    // An origin on the axis gives no direction for the zero angle.
    if (Xr.len() <= resabs)
        return nullptr;
    unit_vector const X = normalise(Xr);
    unit_vector const Y = normalise(Nz * X);
    // The origin's angle round the tube, from the outer equator towards the normal.
    double const u0 = atan2(w % Nz, Xr.len() - R);
    auto e = [=](double t) { return cos(t) * X + sin(t) * Y; };
    patch f;
    f.point = [=](double t, double s) {
        return centre + (R + r * cos(u0 + s)) * e(t) + r * sin(u0 + s) * Nz;
    };
    f.rail = [=](double s) {
        piece q;
        // Signed distance from the axis. A negative rho turns the major axis round, which keeps
        // the rail's parameter equal to t; with R = r it is 0 at the inner equator and the rail
        // collapses.
        double const rho = R + r * cos(u0 + s);
        if (fabs(rho) > resabs)
            q.curve = new ELLIPSE(centre + r * sin(u0 + s) * Nz, Nz, rho * X, 1.0);
        q.a = v0;
        q.b = v1;
        return q;
    };
    f.side = [=](double t) {
        // a points to tube angle 0 and b a quarter turn further, so the circle's parameter is s,
        // already offset by u0.
        vector const a = cos(u0) * e(t) + sin(u0) * Nz, b = -sin(u0) * e(t) + cos(u0) * Nz;
        piece q;
        q.curve = new ELLIPSE(centre + R * e(t), normalise(a * b), r * a, 1.0);
        q.a = w0;
        q.b = w1;
        return q;
    };
    f.t0 = v0;
    f.t1 = v1;
    f.s0 = w0;
    f.s1 = w1;
    f.full_t = whole_turn(v0, v1);
    // When both directions are closed the face is the whole torus, without loops.
    f.full_s = whole_turn(w0, w1);
    return make_patch(f, new TORUS(centre, Nz, R, minor_radius));
}

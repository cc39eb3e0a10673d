#pragma once
// Round bodies for the tests, built with the topology constructors only, about the z axis:
// a cylinder, a cone frustum and a cone to its apex (planar caps and one cone face between
// circle edges; at an apex the cone face's second loop is an isolated vertex on an edge
// without curve), a sphere and a ring torus (one face without loops). Each face lies to the
// left of its coedges seen from outside; every circle edge runs anticlockwise about +z, from
// and to one vertex at angle 0, and carries the coedges of its two faces, one forward and one
// reversed. An optional body transform places the body. Build it inside a board.

#include <math.h>

#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"

namespace obri_test {

struct round_body {
    BODY *body = nullptr;
    // Caps first (bottom, then top where there is one), then the cone face; or the one face.
    std::vector<FACE *> faces;
    std::vector<EDGE *> edges;      // bottom circle, then top circle or the apex's point edge
    std::vector<VERTEX *> vertices; // one per edge, in the same order
    FACE *side = nullptr;           // the cone face (or the one face)
};

namespace round_detail {

// A one-coedge loop, closed on itself.
inline LOOP *ring_loop(EDGE *e, int sense) {
    COEDGE *c = new COEDGE(e, sense, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    return new LOOP(c, nullptr);
}

inline BODY *body_of(FACE *faces, transf const *placement) {
    BODY *b = new BODY(new LUMP(new SHELL(faces, nullptr, nullptr), nullptr));
    if (placement)
        b->set_transform(new TRANSFORM(*placement));
    return b;
}

// Started at the angle start about +z (0: on +x).
inline EDGE *circle_edge(double z, double r, VERTEX *&v, double start = 0.0) {
    vector const from(r * cos(start), r * sin(start), 0);
    v = new VERTEX(new APOINT(position(from.x(), from.y(), z)));
    return new EDGE(v, v, new ELLIPSE(position(0, 0, z), z_axis, from, 1.0), 0);
}

}  // namespace round_detail

// The solid of revolution from radius r0 at z = 0 to radius r1 at z = h (h > 0, r0 > 0,
// r1 >= 0): r0 == r1 a cylinder, r1 == 0 a cone to its apex.
inline round_body make_cone_body(double r0, double r1, double h, transf const *placement = nullptr) {
    using namespace round_detail;
    round_body b;
    VERTEX *v0 = nullptr, *v1 = nullptr;
    EDGE *bottom = circle_edge(0.0, r0, v0);
    EDGE *top = nullptr;
    if (r1 > 0.0) {
        top = circle_edge(h, r1, v1);
    } else {
        v1 = new VERTEX(new APOINT(position(0, 0, h)));
        top = new EDGE(v1, v1, nullptr, 0);
    }
    b.edges = {bottom, top};
    b.vertices = {v0, v1};
    double const slant = sqrt(h * h + (r1 - r0) * (r1 - r0));
    // The side's loops: anticlockwise along the bottom, clockwise along the top.
    LOOP *side_top = r1 > 0.0 ? ring_loop(top, 1) : ring_loop(top, 0);
    LOOP *side_loops = ring_loop(bottom, 0);
    side_loops->set_next(side_top);
    b.side = new FACE(side_loops, nullptr,
                      new CONE(position(0, 0, 0), z_axis, vector(r0, 0, 0), 1.0, (r1 - r0) / slant, h / slant), 0);
    FACE *faces = b.side;
    FACE *top_cap = nullptr;
    if (r1 > 0.0) {
        top_cap = new FACE(ring_loop(top, 0), faces, new PLANE(position(0, 0, h), z_axis), 0);
        faces = top_cap;
    }
    FACE *bottom_cap = new FACE(ring_loop(bottom, 1), faces, new PLANE(position(0, 0, 0), -z_axis), 0);
    b.faces.push_back(bottom_cap);
    if (top_cap)
        b.faces.push_back(top_cap);
    b.faces.push_back(b.side);
    b.body = body_of(bottom_cap, placement);
    return b;
}

inline round_body make_cylinder_body(double r, double h, transf const *placement = nullptr) {
    return make_cone_body(r, r, h, placement);
}

// The side of make_cone_body alone (r0, r1 > 0), an open sheet of one single-sided face whose
// outside is away from the axis, or towards it when reversed (face sense reversed, coedges
// turned). Its circles may start at other angles than 0 (bottom0 and top0 about +z).
inline round_body make_cone_sheet(double r0, double r1, double h, bool reversed = false,
                                  transf const *placement = nullptr, double bottom0 = 0.0, double top0 = 0.0) {
    using namespace round_detail;
    round_body b;
    VERTEX *v0 = nullptr, *v1 = nullptr;
    EDGE *bottom = circle_edge(0.0, r0, v0, bottom0), *top = circle_edge(h, r1, v1, top0);
    b.edges = {bottom, top};
    b.vertices = {v0, v1};
    double const slant = sqrt(h * h + (r1 - r0) * (r1 - r0));
    int const turn = reversed ? 1 : 0;
    LOOP *loops = ring_loop(bottom, turn);
    loops->set_next(ring_loop(top, 1 - turn));
    b.side = new FACE(loops, nullptr,
                      new CONE(position(0, 0, 0), z_axis, vector(r0, 0, 0), 1.0, (r1 - r0) / slant, h / slant),
                      turn);
    b.faces = {b.side};
    b.body = body_of(b.side, placement);
    return b;
}

// A tube from z = 0 to z = h, outer radius r and bore r_in (< r): faces bottom, top (each with
// its outer circle's loop and then the bore's), the outer side, then the bore's wall (a reversed
// cylinder); edges bottom, top, then the bore's bottom and top circle.
inline round_body make_tube_body(double r, double r_in, double h, transf const *placement = nullptr) {
    using namespace round_detail;
    round_body b = make_cone_body(r, r, h, placement);
    VERTEX *v2 = nullptr, *v3 = nullptr;
    EDGE *bottom = circle_edge(0.0, r_in, v2), *top = circle_edge(h, r_in, v3);
    b.edges.push_back(bottom);
    b.edges.push_back(top);
    b.vertices.push_back(v2);
    b.vertices.push_back(v3);
    // The bore's circles: forward on the bottom face, reversed on the top face.
    for (int k = 0; k < 2; ++k) {
        LOOP *hole = ring_loop(k == 0 ? bottom : top, k == 0 ? 0 : 1);
        b.faces[k]->loop()->set_next(hole);
        hole->set_face(b.faces[k]);
    }
    LOOP *wall_loops = ring_loop(bottom, 1);
    wall_loops->set_next(ring_loop(top, 0));
    FACE *wall = new FACE(wall_loops, nullptr, new CONE(position(0, 0, 0), z_axis, vector(r_in, 0, 0), 1.0, 0.0, 1.0), 1);
    b.side->set_next(wall);
    wall->set_shell(b.side->shell());
    b.faces.push_back(wall);
    return b;
}

inline round_body make_sphere_body(double r, transf const *placement = nullptr) {
    round_body b;
    b.side = new FACE(nullptr, nullptr, new SPHERE(position(0, 0, 0), r), 0);
    b.faces = {b.side};
    b.body = round_detail::body_of(b.side, placement);
    return b;
}

inline round_body make_torus_body(double major, double minor, transf const *placement = nullptr) {
    round_body b;
    b.side = new FACE(nullptr, nullptr, new TORUS(position(0, 0, 0), z_axis, major, minor), 0);
    b.faces = {b.side};
    b.body = round_detail::body_of(b.side, placement);
    return b;
}


// A sphere of radius r about the origin cut by the plane x·n = d (n unit, |d| < r), the part with
// x·n <= d kept: the sphere's face bounded by the circle, and the flat disc. The circle's vertex
// lies at `through` when given (a point of the circle), else anywhere.
inline round_body make_cut_sphere_body(double r, unit_vector const &n, double d, transf const *placement = nullptr,
                                       position const *through = nullptr) {
    using namespace round_detail;
    round_body b;
    double const rho = sqrt(r * r - d * d);
    position const centre(d * n.x(), d * n.y(), d * n.z());
    vector const major = through ? *through - centre : rho * normalise(n.make_ortho());
    VERTEX *v = new VERTEX(new APOINT(centre + major));
    // Anticlockwise about n: the disc lies to its left, the sphere's part to the right.
    EDGE *e = new EDGE(v, v, new ELLIPSE(centre, n, major, 1.0), 0);
    b.edges = {e};
    b.vertices = {v};
    b.side = new FACE(ring_loop(e, 1), nullptr, new SPHERE(position(0, 0, 0), r), 0);
    FACE *disc = new FACE(ring_loop(e, 0), b.side, new PLANE(centre, n), 0);
    b.faces = {disc, b.side};
    b.body = body_of(disc, placement);
    return b;
}

// The solid of revolution of radius r0 at z = 0 narrowing to an apex at height apex (0: a
// cylinder), cut by the plane z = c + m x below the apex: the bottom disc, the cone face between
// its circle and the ellipse of the cut, and the cut's flat face; or, with keep_top (a cone
// only), the part above the cut: the cone face from the ellipse to the apex (a loop of one
// vertex) and the cut's face.
inline round_body make_oblique_cone_body(double r0, double apex, double c, double m, bool keep_top = false,
                                         transf const *placement = nullptr) {
    using namespace round_detail;
    round_body b;
    VERTEX *v0 = nullptr;
    EDGE *bottom = keep_top && apex > 0 ? nullptr : circle_edge(0.0, r0, v0);
    // Over the plane z = 0 the cut is ρ = a − k x, an ellipse about x0.
    double const a = apex > 0 ? r0 * (1 - c / apex) : r0, k = apex > 0 ? r0 * m / apex : 0.0;
    double const ax = a / (1 - k * k), ay = a / sqrt(1 - k * k), x0 = -a * k / (1 - k * k);
    position const centre(x0, 0, c + m * x0);
    vector const major(ax, 0, m * ax);
    unit_vector const up = normalise(vector(-m, 0, 1));
    VERTEX *v1 = new VERTEX(new APOINT(centre + major));
    EDGE *top = new EDGE(v1, v1, new ELLIPSE(centre, up, major, ay / major.len()), 0);
    b.edges = {bottom, top};
    b.vertices = {v0, v1};
    double const h = apex > 0 ? apex : 1.0, r1 = apex > 0 ? 0.0 : r0, slant = sqrt(h * h + (r1 - r0) * (r1 - r0));
    if (keep_top && apex > 0) {
        VERTEX *tip = new VERTEX(new APOINT(position(0, 0, apex)));
        EDGE *point = new EDGE(tip, tip, nullptr, 0);
        LOOP *side_loops = ring_loop(top, 0);
        side_loops->set_next(ring_loop(point, 0));
        b.side = new FACE(side_loops, nullptr,
                          new CONE(position(0, 0, 0), z_axis, vector(r0, 0, 0), 1.0, (r1 - r0) / slant, h / slant), 0);
        FACE *cut = new FACE(ring_loop(top, 1), b.side, new PLANE(centre, -up), 0);
        b.edges = {top, point};
        b.vertices = {v1, tip};
        b.faces = {cut, b.side};
        b.body = body_of(cut, placement);
        return b;
    }
    LOOP *side_loops = ring_loop(bottom, 0);
    side_loops->set_next(ring_loop(top, 1));
    b.side = new FACE(side_loops, nullptr,
                      new CONE(position(0, 0, 0), z_axis, vector(r0, 0, 0), 1.0, (r1 - r0) / slant, h / slant), 0);
    FACE *top_cap = new FACE(ring_loop(top, 0), b.side, new PLANE(centre, up), 0);
    FACE *bottom_cap = new FACE(ring_loop(bottom, 1), top_cap, new PLANE(position(0, 0, 0), -z_axis), 0);
    b.faces = {bottom_cap, top_cap, b.side};
    b.body = body_of(bottom_cap, placement);
    return b;
}

// A cylinder face of radius r from z = 0 to h with a window cut through it: the angles t0 to t1
// (0 < t0 < t1 < 2π) between heights z0 and z1. One face, open.
inline round_body make_window_cylinder_body(double r, double h, double t0, double t1, double z0, double z1) {
    using namespace round_detail;
    round_body b;
    VERTEX *v0 = nullptr, *v1 = nullptr;
    EDGE *bottom = circle_edge(0.0, r, v0), *top = circle_edge(h, r, v1);
    auto at = [&](double t, double z) { return new VERTEX(new APOINT(position(r * cos(t), r * sin(t), z))); };
    VERTEX *a = at(t0, z0), *bb = at(t1, z0), *cc = at(t1, z1), *dd = at(t0, z1);
    auto arc = [&](VERTEX *from, VERTEX *to, double z) {
        return new EDGE(from, to, new ELLIPSE(position(0, 0, z), z_axis, vector(r, 0, 0), 1.0), 0);
    };
    auto rule = [&](VERTEX *from, VERTEX *to, double t) {
        return new EDGE(from, to, new STRAIGHT(position(r * cos(t), r * sin(t), 0), z_axis), 0);
    };
    EDGE *low = arc(a, bb, z0), *high = arc(dd, cc, z1), *left = rule(a, dd, t0), *right = rule(bb, cc, t1);
    // Clockwise seen from outside: along the top arc, down the right side, back along the
    // bottom arc, up the left side.
    COEDGE *c1 = new COEDGE(high, 0, nullptr, nullptr), *c2 = new COEDGE(right, 1, nullptr, nullptr);
    COEDGE *c3 = new COEDGE(low, 1, nullptr, nullptr), *c4 = new COEDGE(left, 0, nullptr, nullptr);
    COEDGE *ring[4] = {c1, c2, c3, c4};
    for (int i = 0; i < 4; ++i) {
        ring[i]->set_next(ring[(i + 1) % 4]);
        ring[i]->set_previous(ring[(i + 3) % 4]);
    }
    LOOP *hole = new LOOP(c1, nullptr);
    LOOP *loops = ring_loop(bottom, 0);
    LOOP *upper = ring_loop(top, 1);
    loops->set_next(upper);
    upper->set_next(hole);
    b.side = new FACE(loops, nullptr, new CONE(position(0, 0, 0), z_axis, vector(r, 0, 0), 1.0, 0.0, 1.0), 0);
    b.faces = {b.side};
    b.edges = {bottom, top, low, right, high, left};
    b.vertices = {v0, v1, a, bb, cc, dd};
    b.body = body_of(b.side, nullptr);
    return b;
}

}  // namespace obri_test

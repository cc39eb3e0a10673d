#pragma once
// Planar faces and polyhedral bodies for the tests of mass and area properties. A loop runs
// anticlockwise about the outward normal (the face on its left); a hole runs the other way. Each
// face has edges of its own (no partners), which is all the calculators read. Build inside a
// board (in_board); the models go with the history when the test ends.

#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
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

namespace props_test {

inline void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

// A loop of straight edges through the corners in order.
inline LOOP *polygon_loop(std::vector<position> const &corners, LOOP *next = nullptr) {
    size_t const n = corners.size();
    std::vector<VERTEX *> v;
    for (position const &c : corners)
        v.push_back(new VERTEX(new APOINT(c)));
    COEDGE *first = nullptr, *last = nullptr;
    for (size_t i = 0; i < n; ++i) {
        position const a = corners[i], b = corners[(i + 1) % n];
        auto *e = new EDGE(v[i], v[(i + 1) % n], new STRAIGHT(a, normalise(b - a)), 0);
        last = new COEDGE(e, 0, last, i + 1 == n ? first : nullptr);
        if (i == 0)
            first = last;
    }
    return new LOOP(first, next);
}

// A loop of one circular edge about axis (anticlockwise about it), starting at centre + major.
// With reversed_edge the edge's curve runs the other way and the coedge runs against the edge.
inline LOOP *circle_loop(position const &centre, unit_vector const &axis, vector const &major, LOOP *next = nullptr,
                         bool reversed_edge = false) {
    auto *v = new VERTEX(new APOINT(centre + major));
    unit_vector const n = reversed_edge ? unit_vector(-axis.x(), -axis.y(), -axis.z()) : axis;
    auto *e = new EDGE(v, v, new ELLIPSE(centre, n, major, 1.0), 0);
    auto *c = new COEDGE(e, reversed_edge ? 1 : 0, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    return new LOOP(c, next);
}

// The half disc of radius r on the +y side of centre in the plane z = centre.z(): the arc and
// the diameter, anticlockwise about +z when up, about -z otherwise.
inline LOOP *half_disc_loop(position const &centre, double r, bool up, LOOP *next = nullptr) {
    position const right = centre + vector(r, 0, 0), left = centre - vector(r, 0, 0);
    auto *a = new VERTEX(new APOINT(up ? right : left));
    auto *b = new VERTEX(new APOINT(up ? left : right));
    auto *arc = new EDGE(a, b,
                         new ELLIPSE(centre, unit_vector(0, 0, up ? 1.0 : -1.0), vector(up ? r : -r, 0, 0), 1.0),
                         0);
    position const from = up ? left : right, to = up ? right : left;
    auto *chord = new EDGE(b, a, new STRAIGHT(from, normalise(to - from)), 0);
    COEDGE *first = new COEDGE(arc, 0, nullptr, nullptr);
    new COEDGE(chord, 0, first, first);
    return new LOOP(first, next);
}

inline FACE *plane_face(LOOP *loops, position const &root, unit_vector const &normal, FACE *next = nullptr) {
    return new FACE(loops, next, new PLANE(root, normal), 0);
}

inline BODY *body_of(std::vector<FACE *> const &faces) {
    FACE *next = nullptr;
    for (size_t i = faces.size(); i-- > 0;) {
        faces[i]->set_next(next);
        next = faces[i];
    }
    return new BODY(new LUMP(new SHELL(next, nullptr, nullptr), nullptr));
}

// The right prism over a polygon of the plane z = 0 (listed anticlockwise about +z), from z = 0
// to z = height.
inline BODY *prism_body(std::vector<position> const &polygon, double height) {
    std::vector<FACE *> faces;
    std::vector<position> bottom(polygon.rbegin(), polygon.rend()), top;
    for (position const &p : polygon)
        top.push_back(position(p.x(), p.y(), height));
    faces.push_back(plane_face(polygon_loop(bottom), polygon[0], unit_vector(0, 0, -1)));
    faces.push_back(plane_face(polygon_loop(top), top[0], unit_vector(0, 0, 1)));
    size_t const n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        position const a = polygon[i], b = polygon[(i + 1) % n];
        position const b1(b.x(), b.y(), height), a1(a.x(), a.y(), height);
        faces.push_back(plane_face(polygon_loop({a, b, b1, a1}), a, normalise((b - a) * vector(0, 0, 1))));
    }
    return body_of(faces);
}

inline void place(BODY *body, transf const &t) { body->set_transform(new TRANSFORM(t)); }

}  // namespace props_test

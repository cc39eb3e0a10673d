#pragma once
// Single faces on spheres and tori for the point-in-loop tests: each loop one full circle
// edge from and to one vertex, or a patch of four arcs; the face lies to the left of its
// coedges seen from outside. Build and lose them inside a board.

#include <math.h>

#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/callback/point_face_containment.h"

namespace round_faces {

inline void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

inline char const *name(point_face_containment c) {
    switch (c) {
    case point_face_inside:
        return "inside";
    case point_face_boundary:
        return "boundary";
    case point_face_outside:
        return "outside";
    default:
        return "unknown";
    }
}

// A full circle: centre, normal (its sense of travel) and the vector to its one vertex.
struct circle_arc {
    position centre;
    unit_vector normal;
    vector major;
};

struct ring_face {
    FACE *face = nullptr;
    std::vector<ENTITY *> parts;  // everything but the face and its surface
};

inline ring_face make_ring_face(SURFACE *surf, std::vector<circle_arc> const &circles) {
    ring_face f;
    LOOP *loops = nullptr;
    for (size_t i = circles.size(); i-- > 0;) {
        circle_arc const &c = circles[i];
        VERTEX *v = new VERTEX(new APOINT(c.centre + c.major));
        EDGE *e = new EDGE(v, v, new ELLIPSE(c.centre, c.normal, c.major, 1.0), 0);
        COEDGE *k = new COEDGE(e, 0, nullptr, nullptr);
        k->set_next(k);
        k->set_previous(k);
        loops = new LOOP(k, loops);
        f.parts.insert(f.parts.end(), {v, e, k, loops});
    }
    f.face = new FACE(loops, nullptr, surf, 0);
    return f;
}

// One loop of arcs, each from its vertex to the next one's, on the given curves.
inline ring_face make_arc_face(SURFACE *surf, std::vector<position> const &corners,
                               std::vector<CURVE *> const &curves) {
    ring_face f;
    std::vector<VERTEX *> v;
    for (position const &p : corners) {
        v.push_back(new VERTEX(new APOINT(p)));
        f.parts.push_back(v.back());
    }
    COEDGE *first = nullptr, *last = nullptr;
    size_t const n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        EDGE *e = new EDGE(v[i], v[(i + 1) % n], curves[i], 0);
        last = new COEDGE(e, 0, last, i + 1 == n ? first : nullptr);
        if (first == nullptr)
            first = last;
        f.parts.insert(f.parts.end(), {e, last});
    }
    LOOP *l = new LOOP(first, nullptr);
    f.parts.push_back(l);
    f.face = new FACE(l, nullptr, surf, 0);
    return f;
}

// The patch u, v in [-a, a] of the ring torus about z (outer equator at v = 0 on +x), its
// arcs about the axis split at v = 0 so that their middles are vertices off the tube arcs.
inline ring_face make_torus_patch(double major, double minor, double a) {
    auto at = [&](double u, double v) {
        double const s = major + minor * cos(u);
        return position(s * cos(v), s * sin(v), minor * sin(u));
    };
    auto round_axis = [&](double u, double sense) {
        return new ELLIPSE(position(0, 0, minor * sin(u)), sense > 0 ? z_axis : -z_axis,
                           vector(major + minor * cos(u), 0, 0), 1.0);
    };
    auto tube = [&](double v, double sense) {
        vector const r(cos(v), sin(v), 0);
        unit_vector const n = normalise(r * vector(0, 0, 1));
        return new ELLIPSE(position(major * cos(v), major * sin(v), 0), sense > 0 ? n : -n, r * minor, 1.0);
    };
    return make_arc_face(new TORUS(position(0, 0, 0), z_axis, major, minor),
                         {at(-a, -a), at(-a, 0), at(-a, a), at(a, a), at(a, 0), at(a, -a)},
                         {round_axis(-a, 1), round_axis(-a, 1), tube(a, 1), round_axis(a, -1), round_axis(a, -1),
                          tube(-a, -1)});
}

// The half y >= 0 of the lemon of tube radius 2 about a spine of radius -1, between the
// meridians at v = 0 and v = π from apex to apex.
inline ring_face make_lemon_half() {
    double const d = sqrt(3.0);
    return make_arc_face(new TORUS(position(0, 0, 0), z_axis, -1.0, 2.0), {position(0, 0, d), position(0, 0, -d)},
                         {new ELLIPSE(position(-1, 0, 0), y_axis, vector(2, 0, 0), 1.0),
                          new ELLIPSE(position(1, 0, 0), y_axis, vector(-2, 0, 0), 1.0)});
}

inline void lose_ring_face(ring_face &f) {
    for (ENTITY *e : f.parts)
        e->lose();
    f.face->lose();
    f.parts.clear();
    f.face = nullptr;
}

}  // namespace round_faces

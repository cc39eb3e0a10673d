#pragma once
// Faces for the tests of curves on faces: a square plane face with a round hole, a half
// cylinder, and the checks that a point lies on a face's boundary or inside it. Build them
// inside a board (trial() rolls them back with everything the test made).

#include <math.h>

#include <vector>

#include "intersct/kerndata/ptinface/point_in_face.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/position.h"

namespace curve_faces {

double const pi = 3.14159265358979323846;

inline VERTEX *vertex_at(position const &p) { return new VERTEX(new APOINT(p)); }

inline EDGE *line_edge(VERTEX *a, VERTEX *b) {
    position const pa = a->geometry()->coords(), pb = b->geometry()->coords();
    return new EDGE(a, b, new STRAIGHT(pa, normalise(pb - pa)), 0);
}

// A loop of coedges (edge, sense) in order.
inline LOOP *loop_of(std::vector<std::pair<EDGE *, int>> const &coedges, LOOP *next = nullptr) {
    COEDGE *first = nullptr, *last = nullptr;
    for (size_t i = 0; i < coedges.size(); ++i) {
        last = new COEDGE(coedges[i].first, coedges[i].second, last, i + 1 == coedges.size() ? first : nullptr);
        if (i == 0)
            first = last;
    }
    if (coedges.size() == 1) {
        first->set_next(first);
        first->set_previous(first);
    }
    return new LOOP(first, next);
}

// The square [0, 2]² in z = 0, normal +z, with a round hole of radius 0.5 about (1, 1, 0).
inline FACE *holed_square() {
    VERTEX *v[4] = {vertex_at(position(0, 0, 0)), vertex_at(position(2, 0, 0)), vertex_at(position(2, 2, 0)),
                    vertex_at(position(0, 2, 0))};
    std::vector<std::pair<EDGE *, int>> sides;
    for (int i = 0; i < 4; ++i)
        sides.push_back({line_edge(v[i], v[(i + 1) % 4]), 0});
    VERTEX *h = vertex_at(position(1.5, 1, 0));
    EDGE *hole = new EDGE(h, h, new ELLIPSE(position(1, 1, 0), z_axis, vector(0.5, 0, 0), 1.0), 0);
    // The hole runs clockwise seen from +z: the face stays on the left.
    LOOP *loops = loop_of(sides, loop_of({{hole, 1}}));
    return new FACE(loops, nullptr, new PLANE(position(0, 0, 0), z_axis), 0);
}

// The half of the cylinder of radius 1 about z from z = 0 to 2 on the side x <= 0: between
// the generators at (0, 1) and (0, -1), the arcs through (-1, 0).
inline FACE *half_cylinder() {
    VERTEX *a = vertex_at(position(0, 1, 0)), *b = vertex_at(position(0, -1, 0));
    VERTEX *c = vertex_at(position(0, -1, 2)), *d = vertex_at(position(0, 1, 2));
    EDGE *bottom = new EDGE(a, b, new ELLIPSE(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0), 0);
    EDGE *top = new EDGE(d, c, new ELLIPSE(position(0, 0, 2), z_axis, vector(1, 0, 0), 1.0), 0);
    EDGE *right = line_edge(b, c), *left = line_edge(d, a);
    // Outward normal radial: angle and height make a right-handed pair, so the loop runs
    // anticlockwise in (angle, z).
    LOOP *l = loop_of({{bottom, 0}, {right, 0}, {top, 1}, {left, 0}});
    return new FACE(l, nullptr, new CONE(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0), 0);
}

inline std::vector<EDGE *> edges_of(ENTITY_LIST const &l) {
    std::vector<EDGE *> out;
    for (int i = 0; i < l.count(); ++i)
        if (l[i] != LIST_ENTRY_DELETED)
            out.push_back(static_cast<EDGE *>(l[i]));
    return out;
}

inline position edge_point(EDGE *e, double s) {
    interval const r = e->param_range();
    double const t = r.start_pt() + s * (r.end_pt() - r.start_pt());
    return e->geometry()->equation().eval_position(e->sense() ? -t : t);
}

}  // namespace curve_faces

#pragma once
// A block body for the tests: an axis-aligned box of six planar faces, twelve straight edges
// and eight vertices, built with the topology constructors only. Each face's loop runs
// anticlockwise seen from outside, so that the face lies to the left of its coedges; every
// edge runs towards the higher coordinate and carries the two coedges of its faces, one
// forward and one reversed. Build it inside a board (an operation or an api frame).

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

namespace obri_test {

struct block_body {
    BODY *body = nullptr;
    // Vertex i sits at the high end of axis a when bit a of i is set.
    VERTEX *vertices[8] = {};
    // Edges 4a to 4a + 3 run along axis a.
    EDGE *edges[12] = {};
    // Faces 2a and 2a + 1 lie at the low and the high end of axis a, in the shell's order.
    FACE *faces[6] = {};
};

namespace block_detail {

inline double coordinate(position const &low, position const &high, int vertex, int axis) {
    return (vertex >> axis) & 1 ? high.coordinate(axis) : low.coordinate(axis);
}

inline position corner(position const &low, position const &high, int vertex) {
    return position(coordinate(low, high, vertex, 0), coordinate(low, high, vertex, 1),
                    coordinate(low, high, vertex, 2));
}

inline unit_vector axis_direction(int axis, double sign) {
    return unit_vector(axis == 0 ? sign : 0.0, axis == 1 ? sign : 0.0, axis == 2 ? sign : 0.0);
}

// The edge between two vertices that differ in one bit.
inline EDGE *edge_between(block_body const &b, int p, int q) {
    for (EDGE *e : b.edges)
        if ((e->start() == b.vertices[p] && e->end() == b.vertices[q]) ||
            (e->start() == b.vertices[q] && e->end() == b.vertices[p]))
            return e;
    return nullptr;
}

}  // namespace block_detail

// The block spanning low to high. With vertex_edges set every vertex records all three of its
// edges (through its vertex-edge attribute); otherwise each records the first edge built on it.
inline block_body make_block_body(position const &low, position const &high, bool vertex_edges = false) {
    using namespace block_detail;
    block_body b;
    for (int i = 0; i < 8; ++i)
        b.vertices[i] = new VERTEX(new APOINT(corner(low, high, i)));
    for (int axis = 0; axis < 3; ++axis) {
        int const o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
        for (int k = 0; k < 4; ++k) {
            int const from = ((k & 1) << o1) | ((k >> 1) << o2);
            int const to = from | (1 << axis);
            auto *line = new STRAIGHT(corner(low, high, from), axis_direction(axis, 1.0));
            b.edges[4 * axis + k] = new EDGE(b.vertices[from], b.vertices[to], line, 0);
        }
    }
    if (vertex_edges)
        for (EDGE *e : b.edges) {
            e->start()->add_edge(e);
            e->end()->add_edge(e);
        }
    // Built last to first, so that the faces are chained in index order.
    FACE *next_face = nullptr;
    for (int f = 5; f >= 0; --f) {
        int const axis = f / 2, high_side = f % 2;
        int const b1 = (axis + 1) % 3, b2 = (axis + 2) % 3;  // e_b1 x e_b2 = e_axis
        int const base = high_side << axis;
        int const ring_up[4] = {base, base | 1 << b1, base | 1 << b1 | 1 << b2, base | 1 << b2};
        int ring[4];
        for (int k = 0; k < 4; ++k)  // anticlockwise about the outward normal
            ring[k] = high_side ? ring_up[k] : ring_up[(4 - k) % 4];
        COEDGE *first = nullptr, *last = nullptr;
        for (int k = 0; k < 4; ++k) {
            int const p = ring[k], q = ring[(k + 1) % 4];
            EDGE *e = edge_between(b, p, q);
            int const sense = e->start() == b.vertices[p] ? 0 : 1;
            last = new COEDGE(e, sense, last, k == 3 ? first : nullptr);
            if (k == 0)
                first = last;
        }
        auto *plane = new PLANE(corner(low, high, base), axis_direction(axis, high_side ? 1.0 : -1.0));
        next_face = new FACE(new LOOP(first, nullptr), next_face, plane, 0);
        b.faces[f] = next_face;
    }
    b.body = new BODY(new LUMP(new SHELL(next_face, nullptr, nullptr), nullptr));
    return b;
}

// The face's plane given a null normal, as a save file may hold it: the same root and a usable u
// direction (the old one), so that the plane still restores and evaluates its u axis. Inside a
// board.
inline void give_null_normal(FACE *face) {
    plane p = static_cast<plane const &>(face->geometry()->equation());
    p.u_deriv = p.u_axis();
    p.normal = null_unitvec;
    face->set_geometry(new PLANE(p));
}

// The edge's line given a zero direction, as a save file may hold it (the saved vector zero:
// a null direction and scale 0), its root kept. Inside a board.
inline void give_zero_direction(EDGE *edge) {
    auto const &line = static_cast<straight const &>(edge->geometry()->equation());
    auto *zero = new STRAIGHT(line.root_point, x_axis);
    zero->set_direction(vector(0, 0, 0));
    edge->set_geometry(zero);
}

}  // namespace obri_test

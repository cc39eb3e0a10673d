#pragma once
// A planar polygon face for the tests of the face-face intersection records: one loop of
// straight edges, each running forward from corner i to corner i + 1 and carrying one forward
// coedge, on the plane z = 0 with normal +z, so that a polygon listed anticlockwise has the
// face on the left of its coedges. Build and lose it inside a board.

#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"

namespace makeint_test {

struct polygon_face {
    FACE *face = nullptr;
    std::vector<VERTEX *> vertices;
    std::vector<EDGE *> edges;
    std::vector<COEDGE *> coedges;  // coedge i runs from vertex i
};

inline void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

inline polygon_face make_polygon_face(std::vector<position> const &corners) {
    polygon_face p;
    size_t const n = corners.size();
    for (position const &c : corners)
        p.vertices.push_back(new VERTEX(new APOINT(c)));
    COEDGE *last = nullptr;
    for (size_t i = 0; i < n; ++i) {
        position const a = corners[i], b = corners[(i + 1) % n];
        auto *line = new STRAIGHT(a, normalise(b - a));
        p.edges.push_back(new EDGE(p.vertices[i], p.vertices[(i + 1) % n], line, 0));
        last = new COEDGE(p.edges.back(), 0, last, i + 1 == n ? p.coedges.front() : nullptr);
        p.coedges.push_back(last);
    }
    p.face = new FACE(new LOOP(p.coedges.front(), nullptr), nullptr, new PLANE(position(0, 0, 0), z_axis), 0);
    return p;
}

inline void lose_polygon_face(polygon_face &p) {
    LOOP *l = p.face->loop();
    for (COEDGE *c : p.coedges)
        c->lose();
    for (EDGE *e : p.edges)
        e->lose();
    for (VERTEX *v : p.vertices)
        v->lose();
    l->lose();
    p.face->lose();
}

}  // namespace makeint_test

#pragma once
// Tests of the blending library: the trapped modeller fixture with the library started, work in
// one outermost board, prisms over a polygon (an L-block, a wedge with a tilted end), faces
// split by an edge, and what a rounded body shows.

#include <math.h>

#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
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
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/roundkit/roundkit.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"
#include "tests/support/trapped_modeller_test.h"

namespace roundkit_test {

constexpr double pi = 3.14159265358979323846;

class RoundkitTest : public TrappedModellerTest {
protected:
    void SetUp() override {
        TrappedModellerTest::SetUp();
        ASSERT_TRUE(initialize_blending());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_blending());
        TrappedModellerTest::TearDown();
    }
};

using obri_test::in_board;
using obri_test::trial;

inline int rk_error(char const *ident) { return obri_test::error_number("outside/roundkit/blending", ident); }

inline position at(VERTEX const *v) { return v->geometry()->coords(); }

// A prism over a polygon in z = 0 (anticlockwise seen from above), its top at z = h + slope x
// (a tilted top for a slope). Faces: 0 the bottom, 1 the top, 2 + i the side over points i and
// i + 1. Edges: 3i the bottom edge from point i, 3i + 1 the top edge from point i, 3i + 2 the
// vertical edge at point i, each running towards the next point or upwards.
struct prism_body {
    BODY *body = nullptr;
    std::vector<VERTEX *> bottom, top;
    std::vector<EDGE *> edges;
    std::vector<FACE *> faces;
};

inline prism_body make_prism(std::vector<position> const &points, double h, double slope = 0.0) {
    prism_body p;
    int const n = (int)points.size();
    auto top_of = [&](int i) {
        return position(points[i].x(), points[i].y(), h + slope * points[i].x());
    };
    for (int i = 0; i < n; ++i) {
        p.bottom.push_back(new VERTEX(new APOINT(points[i])));
        p.top.push_back(new VERTEX(new APOINT(top_of(i))));
    }
    for (int i = 0; i < n; ++i) {
        int const j = (i + 1) % n;
        p.edges.push_back(new EDGE(p.bottom[i], p.bottom[j],
                                   new STRAIGHT(points[i], normalise(points[j] - points[i])), 0));
        p.edges.push_back(new EDGE(p.top[i], p.top[j], new STRAIGHT(top_of(i), normalise(top_of(j) - top_of(i))), 0));
        p.edges.push_back(new EDGE(p.bottom[i], p.top[i], new STRAIGHT(points[i], unit_vector(0, 0, 1)), 0));
    }
    auto ring = [](std::vector<std::pair<EDGE *, int>> const &es) {
        COEDGE *first = nullptr, *last = nullptr;
        for (size_t k = 0; k < es.size(); ++k) {
            last = new COEDGE(es[k].first, es[k].second, last, k + 1 == es.size() ? first : nullptr);
            if (k == 0)
                first = last;
        }
        return new LOOP(first, nullptr);
    };
    std::vector<std::pair<EDGE *, int>> bottom, top;
    for (int i = n - 1; i >= 0; --i)
        bottom.push_back({p.edges[3 * i], 1});
    for (int i = 0; i < n; ++i)
        top.push_back({p.edges[3 * i + 1], 0});
    p.faces.push_back(new FACE(ring(bottom), nullptr, new PLANE(points[0], unit_vector(0, 0, -1)), 0));
    p.faces.push_back(
        new FACE(ring(top), nullptr, new PLANE(top_of(0), normalise(vector(-slope, 0, 1))), 0));
    for (int i = 0; i < n; ++i) {
        int const j = (i + 1) % n;
        vector const d = points[j] - points[i];
        LOOP *l = ring({{p.edges[3 * i], 0}, {p.edges[3 * j + 2], 0}, {p.edges[3 * i + 1], 1}, {p.edges[3 * i + 2], 1}});
        p.faces.push_back(new FACE(l, nullptr, new PLANE(points[i], normalise(vector(d.y(), -d.x(), 0))), 0));
    }
    for (size_t f = 0; f + 1 < p.faces.size(); ++f)
        p.faces[f]->set_next(p.faces[f + 1]);
    p.body = new BODY(new LUMP(new SHELL(p.faces[0], nullptr, nullptr), nullptr));
    return p;
}

// The L-block: a 10 by 10 square less the 6 by 6 square at its high corner, h high; its concave
// edge is the vertical one at (4, 4).
inline prism_body make_l_block(double h) {
    return make_prism({position(0, 0, 0), position(10, 0, 0), position(10, 4, 0), position(4, 4, 0),
                       position(4, 10, 0), position(0, 10, 0)},
                      h);
}

// The face's loop split by a new straight edge from a to b (two vertices of its one loop): the
// part after b up to a stays, the rest goes to a new face on a copy of the plane.
inline EDGE *split_face(FACE *f, VERTEX *a, VERTEX *b) {
    COEDGE *ca = nullptr, *cb = nullptr;  // the coedges starting at a and at b
    COEDGE *c = f->loop()->start();
    do {
        if (c->start() == a)
            ca = c;
        if (c->start() == b)
            cb = c;
        c = c->next();
    } while (c != f->loop()->start());
    COEDGE *before_a = ca->previous(), *before_b = cb->previous();
    auto *e = new EDGE(a, b, new STRAIGHT(at(a), normalise(at(b) - at(a))), 0);
    // This face: ... before_a, a -> b, cb ...; the new face: ... before_b, b -> a, ca ...
    auto *forward = new COEDGE(e, 0, before_a, cb);
    auto *back = new COEDGE(e, 1, before_b, ca);
    f->loop()->set_start(forward);
    for (COEDGE *k = forward;;) {
        k->set_loop(f->loop());
        k = k->next();
        if (k == forward)
            break;
    }
    plane const &pl = static_cast<plane const &>(f->geometry()->equation());
    auto *g = new FACE(new LOOP(back, nullptr), f->next_in_list(), new PLANE(pl.root_point, pl.normal), f->sense());
    g->set_shell(f->shell());
    f->set_next(g);
    return e;
}

// The faces, edges and vertices of the body, once each.
struct body_counts {
    int faces = 0, edges = 0, vertices = 0;
};

inline body_counts count(BODY *b) {
    obri_test::topology_walk w(b);
    body_counts n;
    n.faces = w.faces;
    n.edges = w.edges;
    n.vertices = w.vertices;
    return n;
}

inline std::string faults(BODY *b) {
    obri_test::topology_walk w(b);
    return w.faults.empty() ? std::string() : w.faults[0];
}

// Every blend face of the body.
inline std::vector<FACE *> blend_faces(BODY *b) {
    std::vector<FACE *> out;
    for (FACE *f = b->lump()->shell()->face_list(); f; f = f->next_in_list())
        if (find_blend_face_attrib(f))
            out.push_back(f);
    return out;
}

inline cone const &cylinder_of(FACE *f) { return static_cast<cone const &>(f->geometry()->equation()); }

// The edges of the face whose other face is the given one.
inline std::vector<EDGE *> edges_between(FACE *f, FACE *g) {
    std::vector<EDGE *> out;
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *c = l->start();
        do {
            COEDGE *p = c->partner();
            if (p && p->loop() && p->loop()->face() == g)
                out.push_back(c->edge());
            c = c->next();
        } while (c != l->start());
    }
    return out;
}

// Distance from the point to the cylinder's axis.
inline double from_axis(cone const &c, position const &p) {
    vector const d = p - c.base.centre;
    return (d - (d % c.base.normal) * c.base.normal).len();
}

// Rounds the edge with the radius: the outcome's error number.
inline int round_edges(std::vector<EDGE *> const &edges, double r) {
    ENTITY_LIST list;
    for (EDGE *e : edges) {
        new ATTRIB_CONST_ROUND(e, r);
        list.add(e);
    }
    return api_fix_blends(list).error_number();
}

}  // namespace roundkit_test

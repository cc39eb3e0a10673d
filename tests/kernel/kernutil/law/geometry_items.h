#pragma once
// Geometry for the tests of law items and geometric laws: a line that counts its evaluations,
// and small chains of edges (a line of length 2 then a quarter circle of radius 1).

#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "tests/kernel/kerndata/data/test_entities.h"

namespace law_geometry {

// A straight line that counts how often it is evaluated (copies count into the same total).
class counting_line : public straight {
public:
    inline static int evaluations = 0;
    counting_line(position const &root, unit_vector const &dir) : straight(root, dir) {}
    curve *make_copy() const override { return new counting_line(*this); }
    void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int repeat = 0,
              int approx_ok = 0) const override {
        ++evaluations;
        straight::eval(t, P, D1, D2, repeat, approx_ok);
    }
};

// The entities of a chain, lost together.
struct chain {
    WIRE *wire = nullptr;
    BODY *body = nullptr;
    std::vector<COEDGE *> coedges;
    std::vector<EDGE *> edges;
    std::vector<VERTEX *> vertices;

    ~chain() {
        entity_test::operation([&] {
            for (COEDGE *k : coedges)
                k->lose();
            for (EDGE *e : edges)
                e->lose();
            for (VERTEX *v : vertices)
                v->lose();
            if (wire)
                wire->lose();
            if (body)
                body->lose();
        });
    }
};

// Coedges along the edges in order, linked as a chain (closed: the last leads to the first;
// open: the ends point at themselves), held by a wire whose coedge is the one at `held`.
inline void link(chain &c, bool closed, int held, std::vector<int> const &senses) {
    int const n = (int)c.edges.size();
    for (int i = 0; i < n; ++i)
        c.coedges.push_back(new COEDGE(c.edges[i], senses[i], nullptr, nullptr));
    for (int i = 0; i < n; ++i) {
        c.coedges[i]->set_next(i + 1 < n ? c.coedges[i + 1] : (closed ? c.coedges[0] : c.coedges[i]));
        c.coedges[i]->set_previous(i > 0 ? c.coedges[i - 1] : (closed ? c.coedges[n - 1] : c.coedges[i]));
    }
    c.wire = new WIRE(c.coedges[held], nullptr);
    for (COEDGE *k : c.coedges)
        k->set_wire(c.wire);
}

// The line from (0,0,0) to (2,0,0), then the quarter circle about (2,1,0) to (3,1,0); held
// by a wire at its second coedge. With a_gap an edge without geometry follows, to (3,1,0)
// again; with reversed the line's edge runs the other way and its coedge against it.
inline void make_line_arc(chain &c, bool a_gap = false, bool reversed = false) {
    entity_test::operation([&] {
        c.vertices.push_back(new VERTEX(new APOINT(0, 0, 0)));
        c.vertices.push_back(new VERTEX(new APOINT(2, 0, 0)));
        c.vertices.push_back(new VERTEX(new APOINT(3, 1, 0)));
        if (reversed)
            c.edges.push_back(
                new EDGE(c.vertices[1], c.vertices[0], new STRAIGHT(position(2, 0, 0), unit_vector(-1, 0, 0)), 0));
        else
            c.edges.push_back(
                new EDGE(c.vertices[0], c.vertices[1], new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0));
        c.edges.push_back(new EDGE(c.vertices[1], c.vertices[2],
                                   new ELLIPSE(position(2, 1, 0), unit_vector(0, 0, 1), vector(0, -1, 0), 1.0), 0));
        std::vector<int> senses{reversed ? 1 : 0, 0};
        if (a_gap) {
            c.edges.push_back(new EDGE(c.vertices[2], c.vertices[2], nullptr, 0));
            senses.push_back(0);
        }
        link(c, false, 1, senses);
    });
}

// A closed square of side 1 in the xy-plane, its wire held at the third coedge.
inline void make_square(chain &c) {
    entity_test::operation([&] {
        position const p[4] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)};
        for (auto const &q : p)
            c.vertices.push_back(new VERTEX(new APOINT(q)));
        for (int i = 0; i < 4; ++i) {
            position const &a = p[i], &b = p[(i + 1) % 4];
            c.edges.push_back(new EDGE(c.vertices[i], c.vertices[(i + 1) % 4], new STRAIGHT(a, normalise(b - a)), 0));
        }
        link(c, true, 2, {0, 0, 0, 0});
    });
}

}  // namespace law_geometry

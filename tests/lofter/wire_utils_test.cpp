/*
 * Exercises the wire helpers on small hand-built bodies: counting coedges, finding a wire's ends,
 * telling closed, open and degenerate wires apart, repairing a chain's start and making curves
 * from coedges. The three builders supply the awkward shapes: a point, an open wire with a
 * reversed coedge and a square missing one curve. The tests run their checks in a lambda passed to
 * trial(), so a failing ASSERT leaves that lambda rather than the test function itself. Curves
 * returned by the helpers belong to the test, which deletes them.
 */
#include <gtest/gtest.h>

#include "kernel/kerndata/top/wire_query.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

// A point section: one edge without geometry from a vertex to itself.
BODY *point_wire(position const &p) {
    VERTEX *v = new_vertex(p);
    auto *e = new EDGE(v, v, nullptr, 0);
    v->add_edge(e);
    // The closing flag is true, so the lone coedge forms a ring and the point counts as a closed
    // wire of one coedge.
    return wire_of({new COEDGE(e, 0, nullptr, nullptr)}, true);
}

// An open wire (0,0,0) -> (1,0,0) -> (1,1,0) whose first coedge runs against its edge.
BODY *open_wire_reversed_first() {
    VERTEX *a = new_vertex(position(0, 0, 0)), *b = new_vertex(position(1, 0, 0)), *c = new_vertex(position(1, 1, 0));
    // The edge runs from b to a and the sense 1 turns it round, so the coedge goes from (0,0,0) to
    // (1,0,0). Code that ignored the sense would report (1,0,0) as the wire's start.
    COEDGE *first = new COEDGE(line_edge(b, a), 1, nullptr, nullptr);
    COEDGE *second = new COEDGE(line_edge(b, c), 0, nullptr, nullptr);
    return wire_of({first, second}, false);
}

// A square whose third edge has lost its curve.
BODY *square_with_bare_edge() {
    BODY *b = polygon(4, 1.0, 0.0);
    coedges(b)[2]->edge()->set_geometry(nullptr);
    return b;
}

// Covers both the BODY and the WIRE overloads, since callers may hold either.
TEST_F(LofterTest, WireUtilitiesTable) {
    trial([&] {
        struct count_case {
            char const *name;
            BODY *body;
            int coedges;
        } const counts[] = {
            {"null body", nullptr, 0},
            {"square", polygon(4, 1.0, 0.0), 4},
            {"circle", circle(position(0, 0, 0), 1.0), 1},
            {"open polyline", polyline({position(0, 0, 0), position(1, 0, 0), position(2, 1, 0)}, false), 2},
            {"point", point_wire(position(0, 0, 3)), 1},
        };
        for (auto const &k : counts) {
            SCOPED_TRACE(k.name);
            EXPECT_EQ(zk_no_coedges_in_wire(k.body), k.coedges);
            // The null body passes through here too, so zk_wire_of_body must accept null and its
            // result must count as 0.
            EXPECT_EQ(zk_no_coedges_in_wire(zk_wire_of_body(k.body)), k.coedges);
        }
        // The cast chooses the overload; a bare nullptr would fit BODY and WIRE pointers equally.
        EXPECT_EQ(zk_no_coedges_in_wire((WIRE *)nullptr), 0);

        BODY *open = open_wire_reversed_first();
        position s, e;
        zk_find_start_and_end_of_wire(zk_wire_of_body(open), s, e);
        EXPECT_LE(dist(s, position(0, 0, 0)), resabs);
        EXPECT_LE(dist(e, position(1, 1, 0)), resabs);
        vector vs, ve;
        zk_find_start_and_end_of_wire(zk_wire_of_body(open), vs, ve);
        EXPECT_LE((vs - vector(0, 0, 0)).len(), resabs);
        EXPECT_LE((ve - vector(1, 1, 0)).len(), resabs);

        BODY *closed_set[3] = {polygon(4, 1.0, 0.0), point_wire(position(0, 0, 1)), circle(position(0, 0, 2), 1.0)};
        EXPECT_EQ(zk_are_all_wires_closed(3, closed_set), 1);
        WIRE *closed_wires[3] = {zk_wire_of_body(closed_set[0]), zk_wire_of_body(closed_set[1]),
                                 zk_wire_of_body(closed_set[2])};
        EXPECT_EQ(zk_are_all_wires_closed(3, closed_wires), 1);
        // The open wire stands last, so an answer taken from the first wire alone would be wrong.
        BODY *mixed[2] = {closed_set[0], open};
        EXPECT_EQ(zk_are_all_wires_closed(2, mixed), 0);

        // One edge without a curve among four is enough to make the wire degenerate.
        EXPECT_EQ(zk_degenerate_wire(square_with_bare_edge()), 1);
        EXPECT_EQ(zk_degenerate_wire(closed_set[1]), 1);
        EXPECT_EQ(zk_degenerate_wire(closed_set[0]), 0);
        EXPECT_EQ(zk_degenerate_wire((BODY *)nullptr), 0);
    });
}

// An open wire handed over with its chain started in the middle: the fix-up finds the end
// that is its own previous and makes it the wire's first coedge.
TEST_F(LofterTest, FixupWireStartsAnOpenWireAtItsEnd) {
    trial([&] {
        BODY *b = polyline({position(0, 0, 0), position(1, 0, 0), position(2, 0, 0), position(3, 1, 0)}, false);
        WIRE *w = zk_wire_of_body(b);
        std::vector<COEDGE *> cs = coedges(b);
        // The chain is cs[0], cs[1], cs[2]; walking forward from cs[1] would meet only two of the
        // three coedges.
        w->set_coedge(cs[1]);
        zk_fixup_wire(w);
        EXPECT_EQ(w->coedge(), cs[0]);
        EXPECT_EQ(w->coedge()->previous(), w->coedge());
        EXPECT_EQ(zk_no_coedges_in_wire(w), 3);
        EXPECT_FALSE(closed_wire(w));
    });
}

// Points of section curves from lofter's own copy: in the coedge's direction, limited to it.
TEST_F(LofterTest, LimitedCoedgeCurveRunsWithTheCoedge) {
    trial([&] {
        BODY *open = open_wire_reversed_first();
        COEDGE *first = coedges(open)[0];
        curve *c = zk_limited_coedge_curve(first);
        ASSERT_NE(c, nullptr);
        // The ends are taken from the curve's own range, so the test assumes nothing about its
        // parameter values.
        interval const r = c->param_range();
        EXPECT_LE(dist(c->eval_position(r.start_pt()), position(0, 0, 0)), resabs);
        EXPECT_LE(dist(c->eval_position(r.end_pt()), position(1, 0, 0)), resabs);
        delete c;
        BODY *pt = point_wire(position(0, 0, 3));
        // An edge without geometry still yields a curve, one that evaluates to the vertex's
        // position.
        curve *d = zk_limited_coedge_curve(coedges(pt)[0]);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->type(), 3);
        EXPECT_LE(dist(d->eval_position(0.0), position(0, 0, 3)), resabs);
        delete d;
        EXPECT_EQ(zk_limited_coedge_curve(nullptr), nullptr);
    });
}

// The curves of several wires come back in one array, wire after wire: the square fills indices 0
// to 3 and the triangle 4 to 6.
TEST_F(LofterTest, CurvesFromWiresComeInWireOrder) {
    trial([&] {
        WIRE *wires[2] = {zk_wire_of_body(polygon(4, 1.0, 0.0)), zk_wire_of_body(polygon(3, 1.0, 1.0))};
        curve **curves = nullptr;
        int const n = zk_create_curves_from_wires(2, wires, &curves);
        // This must stop the test on a mismatch, because the loop below indexes both curves and
        // order up to n.
        ASSERT_EQ(n, 7);
        std::vector<COEDGE *> order;
        for (WIRE *w : wires)
            for (COEDGE *c = w->coedge(); c; c = zk_wire_walk_next(c, w->coedge()))
                order.push_back(c);
        for (int i = 0; i < n; ++i) {
            interval const r = curves[i]->param_range();
            EXPECT_LE(dist(curves[i]->eval_position(r.start_pt()), coedge_start_pt(order[i])), resabs) << i;
            EXPECT_LE(dist(curves[i]->eval_position(r.end_pt()), coedge_end_pt(order[i])), resabs) << i;
            delete curves[i];
        }
        // The array is a separate allocation from the curves it points to, so it goes after them.
        delete[] curves;
        curve **none = nullptr;
        EXPECT_EQ(zk_create_curves_from_wire(nullptr, &none), 0);
        EXPECT_EQ(none, nullptr);
    });
}

}  // namespace

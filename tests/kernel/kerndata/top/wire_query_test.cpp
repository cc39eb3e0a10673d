/*
 * Builds small wires from tables and compares the answers of the wire and vertex queries with
 * expected values. wire_model turns points and edge plans into linked entities; two tests make
 * their coedges by hand because they need links that the model does not give. Entities are
 * created, changed and lost inside operation, and the queries run between those calls. The model
 * object holds only pointers, so its lose() has to run before it is deleted.
 */
#include "kernel/kerndata/top/wire_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using entity_test::captured_file;
using entity_test::debug_file_scope;
using entity_test::debug_level_scope;
using entity_test::operation;

// An edge of a wire: from and to are indices of the model's points (equal for a closed
// circle through the point), sense that of its coedge.
struct edge_plan {
    int from, to, sense;
};

// A wire built from edge plans. Each coedge's next is another coedge at its end and
// its previous another at its start (the first after it in the list, round to the start), or
// the coedge itself at an open end: differing senses give links that a walk has to turn round,
// and the coedges at a branch point form a ring.
struct wire_model {
    std::vector<VERTEX *> vertices;
    std::vector<EDGE *> edges;
    std::vector<COEDGE *> coedges;
    WIRE *wire = nullptr;

    // The order matters: edges index into finished vertices, and other_at searches the complete
    // coedge list, so the links start as null and are set once the last coedge exists. The indices
    // in plans and first must lie within their vectors.
    wire_model(std::vector<position> const &points, std::vector<edge_plan> const &plans, int first = 0) {
        for (position const &p : points)
            vertices.push_back(new VERTEX(new APOINT(p)));
        for (edge_plan const &s : plans) {
            position const &p = points[(size_t)s.from];
            CURVE *c = nullptr;
            if (s.from == s.to)
                c = new ELLIPSE(position(p.x() - 1, p.y(), p.z()), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
            else
                c = new STRAIGHT(p, normalise(points[(size_t)s.to] - p));
            edges.push_back(new EDGE(vertices[(size_t)s.from], vertices[(size_t)s.to], c, 0));
            coedges.push_back(new COEDGE(edges.back(), s.sense, nullptr, nullptr));
        }
        for (COEDGE *k : coedges) {
            // start() and end() follow the coedge's sense. In the triangle of mixed senses coedge
            // 0 runs from point 0 to 1 and coedge 1 from point 2 to 1, so each becomes the other's
            // next.
            k->set_next(other_at(k, k->end()));
            k->set_previous(other_at(k, k->start()));
        }
        wire = new WIRE(coedges[(size_t)first], nullptr);
        for (COEDGE *k : coedges)
            k->set_wire(wire);
    }

    // Scans round the list from the coedge after k and stops before coming back to it, so a lone
    // coedge gets itself for both links, circle and segment alike. For three edges leaving one
    // vertex the previous links go from 0 to 1, to 2 and back to 0. k must be in coedges, since
    // the first loop ends only on finding it.
    COEDGE *other_at(COEDGE *k, VERTEX *v) const {
        size_t at = 0;
        while (coedges[at] != k)
            ++at;
        for (size_t step = 1; step < coedges.size(); ++step) {
            COEDGE *m = coedges[(at + step) % coedges.size()];
            if (m->start() == v || m->end() == v)
                return m;
        }
        return k;
    }

    // Belongs inside an operation, like the constructor. Points and curves are not kept in these
    // vectors, so they are not lost here by name.
    void lose() {
        for (COEDGE *k : coedges)
            k->lose();
        for (EDGE *e : edges)
            e->lose();
        for (VERTEX *v : vertices)
            v->lose();
        wire->lose();
    }
};

// A to D are the corners of a 4 by 3 rectangle. E lies outside it, so an edge from E to A is a
// tail that touches the square at one corner only.
position const A(0, 0, 0), B(4, 0, 0), C(4, 3, 0), D(0, 3, 0), E(-2, -2, 0);

struct shape_case {
    char const *what;
    std::vector<position> points;
    std::vector<edge_plan> edges;
    int first;  // the wire's coedge
    int closed, branched;
};

class WireQuery : public ModellerTest {};

TEST_F(WireQuery, ClosedAndBranchedWires) {
    // Triangle and open chain are repeated with other senses and starting coedges, because the
    // answers must not depend on them. In the circle on a segment, B has one end of the segment
    // and both ends of the circle, hence branched, while A has a single end, hence not closed. The
    // tailed square is entered from its tail, coedge 4.
    shape_case const cases[] = {
        {"circle", {A}, {{0, 0, 0}}, 0, 1, 0},
        {"segment", {A, B}, {{0, 1, 0}}, 0, 0, 0},
        {"chained triangle", {A, B, C}, {{0, 1, 0}, {1, 2, 0}, {2, 0, 0}}, 0, 1, 0},
        {"triangle of mixed senses", {A, B, C}, {{0, 1, 0}, {2, 1, 0}, {2, 0, 1}}, 0, 1, 0},
        {"triangle entered in the middle", {A, B, C}, {{0, 1, 0}, {2, 1, 1}, {0, 2, 0}}, 1, 1, 0},
        {"open chain", {A, B, C, D}, {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}}, 0, 0, 0},
        {"open chain entered in the middle", {A, B, C, D}, {{0, 1, 0}, {2, 1, 1}, {2, 3, 0}}, 1, 0, 0},
        {"three edges at a vertex", {A, B, C, D}, {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}, 0, 0, 1},
        {"circle on a segment", {A, B}, {{0, 1, 0}, {1, 1, 0}}, 0, 0, 1},
        {"square with a tail", {A, B, C, D, E}, {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 0, 0}, {4, 0, 0}}, 4, 0, 1},
    };
    for (shape_case const &c : cases) {
        wire_model *m = nullptr;
        operation([&] { m = new wire_model(c.points, c.edges, c.first); });
        EXPECT_EQ(closed_wire(m->wire), c.closed) << c.what;
        EXPECT_EQ(branched_wire(m->wire), c.branched) << c.what;
        operation([&] { m->lose(); });
        delete m;
    }
}

// Checks the text and its threshold together: closed_wire is called twice but the expected text is
// one line, so the call at level 29 must write nothing and the one at level 30 must write once.
TEST_F(WireQuery, ASingleEdgeWireTracesWhetherItIsClosed) {
    struct {
        std::vector<position> points;
        std::vector<edge_plan> edges;
        char const *trace;
    } const cases[] = {
        {{A}, {{0, 0, 0}}, "test closed_wire: single edge is closed\n"},
        {{A, B}, {{0, 1, 1}}, "test closed_wire: single edge is open\n"},
    };
    for (auto const &c : cases) {
        wire_model *m = nullptr;
        operation([&] { m = new wire_model(c.points, c.edges); });
        captured_file out;
        {
            // This scope closes before out.text() is read, and the inner level scope closes before
            // level 30 is set.
            debug_file_scope file(out.fp());
            {
                debug_level_scope below("wire", 29);
                closed_wire(m->wire);
            }
            debug_level_scope at("wire", 30);
            closed_wire(m->wire);
        }
        EXPECT_EQ(out.text(), c.trace);
        operation([&] { m->lose(); });
        delete m;
    }
}

// In these rows a vertex is a spur when just one edge end meets it. A circle brings two ends to
// its vertex, so that vertex is no spur even though it has a single edge.
TEST_F(WireQuery, SpurVerticesAreFreeEndsOfDanglingEdges) {
    struct {
        char const *what;
        std::vector<position> points;
        std::vector<edge_plan> edges;
        std::vector<int> spur;  // per point
    } const cases[] = {
        // The inner vertices record the edge before them, whose chain goes on elsewhere.
        {"open chain", {A, B, C, D}, {{0, 1, 0}, {1, 2, 0}, {2, 3, 1}}, {1, 0, 0, 1}},
        {"triangle", {A, B, C}, {{0, 1, 0}, {2, 1, 0}, {2, 0, 1}}, {0, 0, 0}},
        {"circle on a segment", {A, B}, {{0, 1, 0}, {1, 1, 0}}, {1, 0}},
        {"circle", {A}, {{0, 0, 0}}, {0}},
    };
    for (auto const &c : cases) {
        wire_model *m = nullptr;
        operation([&] { m = new wire_model(c.points, c.edges); });
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_EQ(spur_vertex(m->vertices[i]), c.spur[i]) << c.what << " vertex " << i;
        operation([&] { m->lose(); });
        delete m;
    }
}

TEST_F(WireQuery, AChainThatTurnsBackOnItsEdgeMakesASpur) {
    // There and back along one edge: the coedge at the far end is followed by its partner.
    VERTEX *a = nullptr, *b = nullptr;
    EDGE *e = nullptr;
    COEDGE *there = nullptr, *back = nullptr;
    WIRE *w = nullptr;
    operation([&] {
        a = new VERTEX(new APOINT(A));
        b = new VERTEX(new APOINT(B));
        e = new EDGE(a, b, new STRAIGHT(A, unit_vector(1, 0, 0)), 0);
        there = new COEDGE(e, 0, nullptr, nullptr);
        // Previous and next are both the first coedge, giving a ring of two. With sense 1 on the
        // same edge, this coedge runs from b to a.
        back = new COEDGE(e, 1, there, there);
        w = new WIRE(there, nullptr);
        there->set_wire(w);
        back->set_wire(w);
    });
    // No line above sets a partner, so the pairing has to come from making a second coedge on the
    // same edge.
    ASSERT_EQ(there->partner(), back);
    EXPECT_EQ(spur_vertex(b), 1);
    EXPECT_EQ(spur_vertex(a), 1);
    EXPECT_EQ(isolated_vertex(b), 0);
    // Closed although both vertices are spurs: going there and back returns to a without meeting
    // an open link.
    EXPECT_EQ(closed_wire(w), 1);
    EXPECT_EQ(branched_wire(w), 0);
    operation([&] {
        for (ENTITY *x : std::vector<ENTITY *>{there, back, e, a, b, w})
            x->lose();
    });
}

TEST_F(WireQuery, AnIsolatedPointHasACurvelessEdgeAndNoNeighbours) {
    // How the coedge's next and previous are set: both left null, both the coedge itself, or next
    // itself with previous null.
    enum links { both_null, both_self, self_and_null };
    // Two conditions are tested: the edge has no curve, and both links agree, being either null or
    // the coedge itself. Breaking one of them gives 0.
    struct {
        char const *what;
        bool curve;
        links link;
        int isolated;
    } const cases[] = {
        {"curveless, links to itself", false, both_self, 1},
        {"curveless, no links", false, both_null, 1},
        {"curveless, one link to itself", false, self_and_null, 0},
        {"with a curve", true, both_self, 0},
    };
    for (auto const &c : cases) {
        VERTEX *v = nullptr;
        EDGE *e = nullptr;
        COEDGE *k = nullptr;
        operation([&] {
            v = new VERTEX(new APOINT(A));
            CURVE *curve = c.curve ? new ELLIPSE(position(-1, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0)
                                   : nullptr;
            e = new EDGE(v, v, curve, 0);
            k = new COEDGE(e, 0, nullptr, nullptr);
            if (c.link != both_null)
                k->set_next(k);
            if (c.link == both_self)
                k->set_previous(k);
        });
        EXPECT_EQ(isolated_vertex(v), c.isolated) << c.what;
        // The edge runs from v to v, so no row leaves a free end, isolated or not.
        EXPECT_EQ(spur_vertex(v), 0) << c.what;
        operation([&] {
            k->lose();
            e->lose();
            v->lose();
        });
    }
}

// A coedge is reported when its owner is the shell itself rather than a wire or a loop, and the
// list receives the coedge.
TEST_F(WireQuery, OddWiresAreTheCoedgesAShellOwnsDirectly) {
    wire_model *m = nullptr;
    SHELL *shell = nullptr;
    LOOP *loop = nullptr;
    // A, B, C on a chain whose middle vertex records both its edges.
    operation([&] {
        m = new wire_model({A, B, C, D}, {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}});
        // The chain alone leaves this vertex with one recorded edge; the second makes the count of
        // 2 asserted below and lets one vertex lead to two coedges with different owners.
        m->vertices[1]->add_edge(m->edges[1]);
        shell = new SHELL(nullptr, nullptr, nullptr);
        loop = new LOOP(nullptr, nullptr);
    });
    ASSERT_EQ(m->vertices[1]->count_edges(), 2);
    // Filled after the operation because the rows store pointers created in it. owner0 and owner1
    // go to coedges 0 and 1; coedge 2 stays with the wire.
    struct {
        char const *what;
        ENTITY *owner0, *owner1;
        int vertex;
        std::vector<ENTITY *> want;
    } const cases[] = {
        {"wire coedge", m->wire, m->wire, 0, {}},
        {"loop coedge", loop, m->wire, 0, {}},
        {"shell coedge at a single edge", shell, m->wire, 0, {m->coedges[0]}},
        {"shell coedge among two edges", m->wire, shell, 1, {m->coedges[1]}},
        {"both shell coedges", shell, shell, 1, {m->coedges[0], m->coedges[1]}},
    };
    for (auto const &c : cases) {
        operation([&] {
            // Both owners are set in each row, so nothing carries over from the row before.
            m->coedges[0]->set_owner(c.owner0);
            m->coedges[1]->set_owner(c.owner1);
        });
        ENTITY_LIST got;
        got.add(m->wire);  // what the list held stays
        get_odd_wires_at_vertex(m->vertices[(size_t)c.vertex], got);
        // One more than wanted, for the wire already in the list. A wrong count ends the test
        // before the indexing below.
        ASSERT_EQ(got.count(), (int)c.want.size() + 1) << c.what;
        EXPECT_EQ(got[0], m->wire);
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(got[(int)i + 1], c.want[i]) << c.what;
    }
    operation([&] {
        m->lose();
        shell->lose();
        loop->lose();
    });
    delete m;
}

}  // namespace

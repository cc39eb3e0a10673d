// The wire enquiries on small wire bodies: planar and bent polygons, a polygon whose edges
// run against their coedges, straight runs of edges, a circle and a single point.

#include "kernel/geomhusk/wire_plane.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/topology_compare.h"

namespace {

using entity_test::operation;

// Sensitive to sense: opposite unit vectors are 2 apart, so a flipped normal fails.
bool same(unit_vector const &a, unit_vector const &b, double tol = 1e-9) { return (a - b).len() < tol; }

// A wire through the points in order (closed back to the first when asked). An edge marked
// backwards is stored from its far point to its near one, and its coedge runs against it.
struct wire_shape {
    std::vector<position> pts;
    // A closed wire has as many edges as points, an open one has one fewer; the flag lists below
    // need that many entries unless they are empty.
    bool closed;
    std::vector<int> backwards;  // one flag per edge, or empty
    // One flag per edge, or empty: the edge keeps its ends but runs against its curve, which
    // is stored the other way.
    std::vector<int> against_curve = {};
};

// Creates entities, so it has to be called inside an operation, as the tests do.
BODY *make_wire(wire_shape const &w) {
    // One vertex per point, shared by the edges that meet there, so the wire is joined in its
    // topology and not just by equal coordinates.
    std::vector<VERTEX *> v;
    for (position const &p : w.pts)
        v.push_back(new VERTEX(new APOINT(p)));
    int n = (int)w.pts.size();
    int edges = w.closed ? n : n - 1;
    COEDGE *first = nullptr, *prev = nullptr;
    for (int i = 0; i < edges; ++i) {
        // Wraps round for the closing edge: with four points, edge 3 runs from point 3 to point 0.
        int j = (i + 1) % n;
        bool back = !w.backwards.empty() && w.backwards[i];
        // Swapping the ends stores the edge from j to i; the coedge then gets sense 1, so the wire
        // as a whole still runs from i to j.
        VERTEX *a = back ? v[j] : v[i], *b = back ? v[i] : v[j];
        position pa = back ? w.pts[j] : w.pts[i], pb = back ? w.pts[i] : w.pts[j];
        bool rev = !w.against_curve.empty() && w.against_curve[i];
        // The reversed curve starts at the edge's end pb and points towards pa. With sense 1 the
        // edge still runs from pa to pb, so the two kinds of reversal are independent and can be
        // combined on one edge.
        EDGE *e = rev ? new EDGE(a, b, new STRAIGHT(pb, normalise(pa - pb)), 1)
                      : new EDGE(a, b, new STRAIGHT(pa, normalise(pb - pa)), 0);
        // The last coedge of a closed wire is given the first as its next, which closes the ring.
        COEDGE *c = new COEDGE(e, back ? 1 : 0, prev, (w.closed && i == edges - 1) ? first : nullptr);
        if (!first)
            first = c;
        prev = c;
    }
    WIRE *wire = new WIRE(first, nullptr);
    COEDGE *c = first;
    // The owner can be set only once the wire exists. The walk ends at a null next for an open
    // wire and back at the first coedge for a closed one.
    do {
        c->set_owner(wire);
        c = c->next();
    } while (c && c != first);
    return new BODY(wire);
}

// For an edge that make_wire cannot build, such as a full circle or a single point; its one coedge
// has no neighbours.
BODY *make_single_edge_wire(EDGE *e) {
    COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
    WIRE *wire = new WIRE(c, nullptr);
    c->set_owner(wire);
    return new BODY(wire);
}

WIRE *wire_of(BODY *b) { return b->wire(); }

class WirePlane : public ModellerTest {
protected:
    std::vector<BODY *> bodies;
    // Returns its argument so that a body can be built, noted for clean-up and assigned in one
    // expression.
    BODY *add(BODY *b) {
        bodies.push_back(b);
        return b;
    }
    void SetUp() override {
        ModellerTest::SetUp();
        error_begin();
    }
    // Undoes SetUp in reverse. The bodies are lost in an operation of their own, before the base
    // fixture is taken down.
    void TearDown() override {
        error_end();
        operation([&] {
            for (BODY *b : bodies)
                obri_test::lose_body_tree(b);
        });
        ModellerTest::TearDown();
    }
};

TEST_F(WirePlane, PlanarAndBestPlanes) {
    BODY *flat = nullptr, *bent = nullptr, *bumpy = nullptr, *bumpy_back = nullptr, *mixed = nullptr,
         *against = nullptr, *both = nullptr;
    // The corners lie by turns 0.1 above and below z = 0, so no plane holds them all. Their mean
    // is (1, 1, 0), and the diagonals (2, 2, 0) and (-2, 2, 0) have a cross product along +z,
    // which gives the point and normal expected below.
    std::vector<position> square = {{0, 0, 0.1}, {2, 0, -0.1}, {2, 2, 0.1}, {0, 2, -0.1}};
    std::vector<position> reversed(square.rbegin(), square.rend());
    operation([&] {
        flat = add(make_wire({{{0, 0, 1}, {4, 0, 1}, {0, 3, 1}}, true, {}}));
        // The first three points lie in z = 0 and the last one leaves it.
        bent = add(make_wire({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, false, {}}));
        bumpy = add(make_wire({square, true, {}}));
        bumpy_back = add(make_wire({reversed, true, {}}));
        mixed = add(make_wire({square, true, {0, 1, 0, 1}}));
        against = add(make_wire({square, true, {}, {0, 1, 1, 0}}));
        // Its flags cover the four combinations: edge 0 is against its curve, edge 1 against both,
        // edge 2 against its coedge and edge 3 against neither.
        both = add(make_wire({square, true, {0, 1, 1, 0}, {1, 1, 0, 0}}));
        flat->set_transform(new TRANSFORM(translate_transf(vector(0, 0, 5))));
    });
    position p;
    unit_vector n;
    ASSERT_EQ(is_planar_wire(wire_of(flat), p, n, 0), 1);
    // Either sense of the normal is accepted from is_planar_wire; get_wire_plane below has to give
    // the one that follows the wire.
    EXPECT_TRUE(same(n, unit_vector(0, 0, 1)) || same(n, unit_vector(0, 0, -1)));
    EXPECT_NEAR(p.z(), 1.0, 1e-12);
    // The last argument decides whether the body's transform is applied: the triangle lies at z =
    // 1 in the body and, moved up by 5, at z = 6 outside it.
    ASSERT_EQ(is_planar_wire(wire_of(flat), p, n, 1), 1);
    EXPECT_NEAR(p.z(), 6.0, 1e-12);
    EXPECT_EQ(is_planar_wire(wire_of(bent), p, n, 0), 0);
    EXPECT_EQ(is_planar_wire(wire_of(bumpy), p, n, 0), 0);

    // The bent square's best plane is z by symmetry, turned by the way the wire runs; edges
    // stored backwards are taken the way their coedges run.
    struct {
        char const *what;
        BODY *body;
        double z;
    } const cases[] = {
        {"anticlockwise from +z", bumpy, 1.0},
        {"clockwise", bumpy_back, -1.0},
        {"edges against their coedges", mixed, 1.0},
        {"edges against their curves", against, 1.0},
        {"edges against coedges and curves", both, 1.0},
    };
    for (auto const &c : cases) {
        ASSERT_EQ(get_wire_plane(wire_of(c.body), p, n, 0), 1) << c.what;
        EXPECT_TRUE(same(n, unit_vector(0, 0, c.z))) << c.what;
        EXPECT_NEAR((p - position(1, 1, 0)).len(), 0.0, 1e-12) << c.what;
    }
    // A flat wire's best plane is its plane.
    ASSERT_EQ(get_wire_plane(wire_of(flat), p, n, 1), 1);
    // The triangle runs anticlockwise seen from +z, so the sense is fixed here.
    EXPECT_TRUE(same(n, unit_vector(0, 0, 1)));
}

TEST_F(WirePlane, LinearWires) {
    BODY *same_way = nullptr, *other_way = nullptr, *off_line = nullptr, *ring = nullptr, *dot = nullptr,
         *single = nullptr;
    operation([&] {
        same_way = add(make_wire({{{0, 0, 0}, {1, 1, 0}, {3, 3, 0}}, false, {}}));
        // The same points as same_way, but the second edge is stored from (3, 3, 0) to (1, 1, 0).
        // It lies on the same line, yet the wire is expected not to count as linear.
        other_way = add(make_wire({{{0, 0, 0}, {1, 1, 0}, {3, 3, 0}}, false, {0, 1}}));
        off_line = add(make_wire({{{0, 0, 0}, {1, 1, 0}, {3, 3, 1}}, false, {}}));
        single = add(make_wire({{{1, 2, 3}, {1, 2, 7}}, false, {}}));
        // The circle's edge starts and ends at this one vertex, which lies on the circle of radius
        // 1 about the origin.
        VERTEX *v = new VERTEX(new APOINT(position(1, 0, 0)));
        ring = add(make_single_edge_wire(
            new EDGE(v, v, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0)));
        // A point is an edge with a start vertex but no end vertex and no curve.
        dot = add(make_single_edge_wire(new EDGE(new VERTEX(new APOINT(position(4, 5, 6))), nullptr, nullptr, 0)));
    });
    struct {
        char const *what;
        BODY *body;
        int linear, is_point;
    } const cases[] = {
        {"two edges the same way", same_way, 1, 0},
        {"second edge the other way", other_way, 0, 0},
        {"second edge off the line", off_line, 0, 0},
        {"one straight edge", single, 1, 0},
        {"a circle", ring, 0, 0},
        {"a point", dot, 1, 1},
    };
    for (auto const &c : cases) {
        position p;
        unit_vector d;
        // Neither 0 nor 1, so the check below proves that is_point is set even when the wire is
        // not linear.
        int is_point = -1;
        EXPECT_EQ(is_linear_wire(wire_of(c.body), p, d, is_point), c.linear) << c.what;
        EXPECT_EQ(is_point, c.is_point) << c.what;
        // The line is given by the start of the wire and the direction in which it runs. For the
        // point below, the direction is left unchecked.
        if (c.body == same_way) {
            EXPECT_TRUE(same(d, normalise(vector(1, 1, 0)))) << c.what;
            EXPECT_NEAR((p - position(0, 0, 0)).len(), 0.0, 1e-12) << c.what;
        }
        if (c.body == dot) {
            EXPECT_NEAR((p - position(4, 5, 6)).len(), 0.0, 1e-12) << c.what;
        }
    }
}

}  // namespace

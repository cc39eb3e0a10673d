// The edge-curve enquiries in model space, on the block and on a placed wire body of circular
// and elliptical edges: lengths against closed forms and a summed polygon, the ellipse data
// under the placement, and 0 for the wrong kinds.

#include "kernel/geomhusk/curve_edge_enquiry.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/topology_compare.h"

namespace {

using entity_test::operation;

// The test is strict and on absolute distance, so the tolerance means the same for values near
// zero as for values near 6.
bool near(position const &a, position const &b, double tol = 1e-9) { return (a - b).len() < tol; }
bool near(vector const &a, vector const &b, double tol = 1e-9) { return (a - b).len() < tol; }

// A wire body of loose edges (one coedge each in a chain), placed by t.
struct edge_body {
    BODY *body = nullptr;
    // Kept in the order given; the wire's coedges follow the same order.
    std::vector<EDGE *> edges;
};

// Creates entities, so it must run inside an operation, as SetUp does. The edges keep their own
// coordinates; t is held only by the body, so an enquiry has to go up from the edge to the body to
// answer in model space.
edge_body make_edge_body(std::vector<EDGE *> const &edges, transf const &t) {
    edge_body b;
    b.edges = edges;
    COEDGE *prev = nullptr, *first = nullptr;
    for (EDGE *e : edges) {
        // Only the previous coedge is passed. The walk by next() below relies on the constructor
        // linking that one forward to the new one; without that link it would stop at the first
        // coedge.
        COEDGE *c = new COEDGE(e, 0, prev, nullptr);
        if (!first)
            first = c;
        prev = c;
    }
    WIRE *w = new WIRE(first, nullptr);
    // The wire is built from its first coedge, so the coedges exist before their owner does and
    // get it in a second pass. The chain is open, and the walk ends at the null next().
    for (COEDGE *c = first; c; c = c->next())
        c->set_owner(w);
    b.body = new BODY(w);
    b.body->set_transform(new TRANSFORM(t));
    return b;
}

// The length of major is the radius, and ratio times that length is the other semi-axis. The
// angles a0 and a1 are in radians and fix where the vertices lie.
EDGE *ellipse_edge(position const &c, unit_vector const &n, vector const &major, double ratio, double a0,
                   double a1) {
    ellipse e(c, n, major, ratio);
    VERTEX *v0 = new VERTEX(new APOINT(e.eval_position(a0)));
    // A whole turn gets one vertex at both ends, which makes the edge closed by its topology; two
    // vertices at one point would not. The arc, 0 to HALF_PI, gets two.
    VERTEX *v1 = fabs(a1 - a0 - TWO_PI) < 1e-12 ? v0 : new VERTEX(new APOINT(e.eval_position(a1)));
    return new EDGE(v0, v1, new ELLIPSE(c, n, major, ratio), 0);
}

class CurveEdgeEnquiry : public ModellerTest {
protected:
    // The placement: scale 2, a quarter turn about z, then a shift.
    transf placement = scale_transf(2.0) * rotate_transf(HALF_PI, vector(0, 0, 1)) * translate_transf(vector(5, 0, 0));
    edge_body b;
    obri_test::block_body block;
    // The first three belong to the placed wire body. The last is in no body, so no placement
    // applies to it and TearDown loses it separately.
    EDGE *circle = nullptr, *arc = nullptr, *oval = nullptr, *bare = nullptr;

    void SetUp() override {
        ModellerTest::SetUp();
        operation([&] {
            circle = ellipse_edge(position(1, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, TWO_PI);
            arc = ellipse_edge(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, 0.0, HALF_PI);
            oval = ellipse_edge(position(0, 0, 1), unit_vector(1, 0, 0), vector(0, 3, 0), 0.5, 0.0, TWO_PI);
            // A start vertex only, with no end vertex and no curve: the edge that the enquiries
            // must answer without geometry to read.
            bare = new EDGE(new VERTEX(new APOINT(position(1, 1, 1))), nullptr, nullptr, 0);
            b = make_edge_body({circle, arc, oval}, placement);
            block = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3));
            block.body->set_transform(new TRANSFORM(placement));
        });
        // Opened after the entities are made and closed before they are lost, so only the test
        // body runs inside this frame.
        error_begin();
    }
    void TearDown() override {
        error_end();
        operation([&] {
            obri_test::lose_body_tree(b.body);
            obri_test::lose_body_tree(block.body);
            // The vertex is reached through the edge, so it has to be lost first.
            bare->start()->lose();
            bare->lose();
        });
        ModellerTest::TearDown();
    }
};

TEST_F(CurveEdgeEnquiry, ClosedAndLength) {
    // Ellipse perimeter by a fine polygon, scaled by the placement.
    double perimeter = 0.0;
    int const n = 200000;
    // The semi-axes are 3 and 0.5 * 3 = 1.5. Chords fall short of the curve by roughly (PI / n)^2
    // / 6 of its length, about 4e-11 here, far below the tolerance used later.
    for (int i = 0; i < n; ++i) {
        double a = TWO_PI * i / n, c = TWO_PI * (i + 1) / n;
        perimeter += hypot(3 * (cos(c) - cos(a)), 1.5 * (sin(c) - sin(a)));
    }
    // Lengths carry the placement's factor of 2: the arc of radius 3 gives 2 * 3 * HALF_PI, about
    // 9.42, and the block's side of 3 gives 6.
    struct {
        char const *what;
        EDGE *edge;
        int closed;
        double length;
    } const cases[] = {
        {"whole circle", circle, 1, 2.0 * TWO_PI * 1.0},
        {"quarter arc", arc, 0, 2.0 * 3.0 * HALF_PI},
        {"ellipse", oval, 1, 2.0 * perimeter},
        {"block edge along z", block.edges[8], 0, 2.0 * 3.0},
        {"point edge", bare, 0, 0.0},
    };
    for (auto const &c : cases) {
        EXPECT_EQ(is_closed_curve(c.edge), c.closed) << c.what;
        // The ellipse's own length is good to a few parts in 1e7.
        EXPECT_NEAR(curve_length(c.edge), c.length, 1e-6 * (1.0 + c.length)) << c.what;
    }
}

// The placement takes (x, y, z) to (5 - 2y, 2x, 2z). So the circle's centre (1, 0, 0) goes to (5,
// 2, 0), and the oval's (0, 0, 1) to (5, 0, 2). Vectors skip the shift: major (0, 3, 0) becomes
// (-6, 0, 0), whose length 6 is the radius expected. Normals are only turned.
TEST_F(CurveEdgeEnquiry, EllipseData) {
    struct {
        char const *what;
        EDGE *edge;
        int ok;
        double radius;
        position centre;
        vector major;
        unit_vector normal;
    } const cases[] = {
        {"whole circle", circle, 1, 2.0, position(5, 2, 0), vector(0, 2, 0), unit_vector(0, 0, 1)},
        {"ellipse", oval, 1, 6.0, position(5, 0, 2), vector(-6, 0, 0), unit_vector(0, 1, 0)},
        {"block edge", block.edges[0], 0, 0.0, position(0, 0, 0), vector(0, 0, 0), unit_vector(0, 0, 0)},
        {"point edge", bare, 0, 0.0, position(0, 0, 0), vector(0, 0, 0), unit_vector(0, 0, 0)},
    };
    for (auto const &c : cases) {
        // Starts at a value no case expects, so the 0 for a refused edge has to be written by the
        // call.
        double r = -1.0;
        position centre(0, 0, 0);
        vector major(0, 0, 0);
        unit_vector normal(0, 0, 0);
        EXPECT_EQ(get_curve_radius(c.edge, r), c.ok) << c.what;
        EXPECT_NEAR(r, c.radius, 1e-9) << c.what;
        EXPECT_EQ(get_curve_center(c.edge, centre), c.ok) << c.what;
        EXPECT_TRUE(near(centre, c.centre)) << c.what;
        EXPECT_EQ(get_curve_major_axis(c.edge, major), c.ok) << c.what;
        EXPECT_TRUE(near(major, c.major)) << c.what;
        EXPECT_EQ(get_curve_normal(c.edge, normal), c.ok) << c.what;
        EXPECT_TRUE(near(normal, c.normal)) << c.what;
    }
}

// Parameters are not scaled by the placement: the ellipses answer in angles, and the block edge
// runs 0 to 2, its unplaced side, although it measures 4 in model space.
TEST_F(CurveEdgeEnquiry, ParameterRanges) {
    struct {
        char const *what;
        EDGE *edge;
        double start, end;
    } const cases[] = {
        {"whole circle", circle, 0.0, TWO_PI},
        {"quarter arc", arc, 0.0, HALF_PI},
        {"block edge", block.edges[4], 0.0, 2.0},
    };
    for (auto const &c : cases) {
        double s = -1, e = -1;
        EXPECT_EQ(get_curve_parameter_range(c.edge, s, e), 1) << c.what;
        EXPECT_NEAR(s, c.start, 1e-9) << c.what;
        EXPECT_NEAR(e, c.end, 1e-9) << c.what;
    }
}

TEST_F(CurveEdgeEnquiry, WholeEllipseWithinTolerance) {
    // Stored ends that agree only to within resabs still make a whole turn.
    operation([&] { circle->set_param_range(interval(0.0, 1e-8)); });
    position centre;
    unit_vector normal;
    vector major;
    double ratio = 0, s = 0, e = 0;
    // Asserted, since the values checked below mean something only when the call succeeds.
    ASSERT_EQ(get_ellipse_parameters(circle, centre, normal, major, ratio, s, e), 1);
    EXPECT_EQ(s, 0.0);
    // The end is moved on by a whole turn and keeps its 1e-8. The tolerance is tight enough to
    // tell this from a plain TWO_PI.
    EXPECT_NEAR(e, 1e-8 + TWO_PI, 1e-12);
    EXPECT_TRUE(near(centre, position(5, 2, 0)));
    EXPECT_EQ(ratio, 1.0);
    ASSERT_EQ(get_ellipse_parameters(arc, centre, normal, major, ratio, s, e), 1);
    // Ends that are truly apart get no turn added.
    EXPECT_NEAR(e - s, HALF_PI, 1e-12);
    EXPECT_EQ(get_ellipse_parameters(block.edges[0], centre, normal, major, ratio, s, e), 0);
}

}  // namespace

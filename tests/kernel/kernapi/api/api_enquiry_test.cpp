/*
 * Puts the enquiry calls to a block with known corners and known numbers of parts, and compares
 * the answers with values worked out apart from those calls. Two cases also place the body by a
 * quarter turn and a shift, to show that positions come back in model space and not in the body's
 * own. Calls that must be refused get outputs with preset values, which shows whether they leave
 * them alone or clear them. The gatherers share one signature, so tables of function pointers run
 * them all through the same checks.
 */
#include "kernel/kernapi/api/api_enquiry.h"

#include <gtest/gtest.h>

#include "kernel/geomhusk/wcs.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/kernapi/api/api_wcs.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kernapi/api/core_api_support.h"

namespace {

using namespace core_api_test;

class CoreApiEnquiry : public ModellerTest {};

// Rounded at the thirteenth decimal, about 7e-15 from the true value, which is far inside the 1e-9
// allowed where a full turn is compared.
double const pi = 3.1415926535898;

// A quarter turn about z then a shift: (x, y, z) goes to (10 - y, x, z + 1).
transf quarter_turn() { return rotate_transf(pi / 2, vector(0, 0, 1)) * translate_transf(vector(10, 0, 1)); }
// The same map written out by hand, so that expected points do not depend on the transform code.
// For example (1, 2, 3) goes to (8, 1, 4).
position quarter_turned(position const &p) { return position(10.0 - p.y(), p.x(), p.z() + 1.0); }

// Finds the vertex by identity, not by position, so the answer stays the same once the body has
// been moved. The index is what block_corner takes to give the untransformed corner.
int vertex_index(obri_test::block_body const &b, VERTEX const *v) {
    for (int i = 0; i < 8; ++i)
        if (b.vertices[i] == v)
            return i;
    // Not one of this block's eight vertices.
    return -1;
}

TEST_F(CoreApiEnquiry, CurveEndsAreTheVertexCornersInModelSpace) {
    obri_test::block_body b = noted_block();
    // The unplaced pass has to come first, because the transform stays on the body once it is
    // applied.
    for (bool placed : {false, true}) {
        if (placed) {
            ASSERT_TRUE(api_apply_transf(b.body, quarter_turn()).ok());
        }
        for (EDGE *e : b.edges) {
            position start, end;
            ASSERT_TRUE(api_get_curve_ends(e, start, end).ok());
            // The expected ends come from the corner numbers, not from the points stored in the
            // model, and are turned by hand in the placed pass.
            position s = block_corner(vertex_index(b, e->start()));
            position t = block_corner(vertex_index(b, e->end()));
            if (placed) {
                s = quarter_turned(s);
                t = quarter_turned(t);
            }
            expect_near(start, s);
            expect_near(end, t);
        }
    }
    retire(b.body);
}

TEST_F(CoreApiEnquiry, CurveEndsOfAnEdgeWithoutACurveAreRefused) {
    int const not_a_curve = obri_test::error_number("kernel/geomhusk", "NOT_A_CURVE");
    // Zero is the number of a successful outcome, so a failed lookup would let the comparisons
    // below pass for a call that refused nothing.
    ASSERT_NE(not_a_curve, 0);
    VERTEX *v = nullptr;
    EDGE *bare = nullptr;
    operation([&] {
        v = new VERTEX(new APOINT(position(1, 2, 3)));
        // One vertex serves as both ends, and the null third argument leaves the edge without a
        // curve.
        bare = new EDGE(v, v, nullptr, 0);
    });
    // A null edge must give the same error as an edge without a curve. The two points start at
    // different values and are compared with zero tolerance, so any write to them shows.
    for (EDGE *e : {bare, static_cast<EDGE *>(nullptr)}) {
        position start(7, 7, 7), end(8, 8, 8);
        EXPECT_EQ(api_get_curve_ends(e, start, end).error_number(), not_a_curve);
        expect_near(start, position(7, 7, 7), 0.0);
        expect_near(end, position(8, 8, 8), 0.0);
    }
    operation([&] {
        bare->lose();
        v->lose();
    });
}

TEST_F(CoreApiEnquiry, EllipseParametersOfAWholeCirclePlacedByItsBody) {
    int const not_an_ellipse = obri_test::error_number("kernel/geomhusk", "NOT_AN_ELLIPSE");
    ASSERT_NE(not_an_ellipse, 0);
    EDGE *circle = nullptr;
    operation([&] {
        auto *v = new VERTEX(new APOINT(position(3, 0, 0)));
        // The centre (1, 0, 0) plus the major axis (2, 0, 0) gives (3, 0, 0), where the single
        // vertex lies, and the ratio 1.0 makes the ellipse a circle.
        circle = new EDGE(v, v, new ELLIPSE(position(1, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0), 0);
    });
    position centre;
    unit_vector normal;
    vector major;
    double ratio = 0, start = 0, end = 0;
    ASSERT_TRUE(api_get_ellipse_parameters(circle, centre, normal, major, ratio, start, end).ok());
    expect_near(centre, position(1, 0, 0));
    EXPECT_NEAR(normal.z(), 1.0, 1e-12);
    EXPECT_NEAR(major.x(), 2.0, 1e-12);
    EXPECT_EQ(ratio, 1.0);
    // Only the length of the range is checked, so the test does not depend on where the parameter
    // starts.
    EXPECT_NEAR(end - start, 2 * pi, 1e-9);
    // A straight edge of a block is no ellipse and its arguments stay as they were.
    obri_test::block_body b = noted_block();
    // Differs from the 1.0 that the successful call left, so a write by the refused call would
    // show.
    ratio = 5.0;
    EXPECT_EQ(api_get_ellipse_parameters(b.edges[0], centre, normal, major, ratio, start, end).error_number(),
              not_an_ellipse);
    EXPECT_EQ(ratio, 5.0);
    operation([&] {
        // Read before the edge is lost, since the vertex is reached through it.
        VERTEX *v = circle->start();
        circle->lose();
        v->lose();
    });
    retire(b.body);
}

// What each gatherer finds from a body, a face, an edge and a vertex of the block.
TEST_F(CoreApiEnquiry, GatherersFindTheBlocksPartsOfEachKind) {
    obri_test::block_body b = noted_block();
    typedef outcome (*gatherer)(ENTITY *, ENTITY_LIST &);
    struct row {
        char const *name;
        gatherer get;
        // The counts agree with one another: six loops of four coedges give 24, two coedges to an
        // edge give 12 edges, and the three edges at a corner give 6 coedges.
        int from_body, from_face, from_edge, from_vertex;
    } const rows[] = {
        // Up as well as down: an edge lies on two faces, a corner vertex meets three edges
        // (found round its coedges although it lists one) and three faces.
        {"lumps", api_get_lumps, 1, 1, 1, 1},     {"shells", api_get_shells, 1, 1, 1, 1},
        {"faces", api_get_faces, 6, 1, 2, 3},     {"loops", api_get_loops, 6, 1, 2, 3},
        {"coedges", api_get_coedges, 24, 4, 2, 6}, {"edges", api_get_edges, 12, 4, 1, 3},
        {"vertices", api_get_vertices, 8, 4, 2, 1},
    };
    FACE *top = b.faces[5];  // the face at the high end of z
    for (row const &r : rows) {
        ENTITY *from[4] = {b.body, top, b.edges[0], b.vertices[0]};
        int const expected[4] = {r.from_body, r.from_face, r.from_edge, r.from_vertex};
        for (int k = 0; k < 4; ++k) {
            ENTITY_LIST found;
            ASSERT_TRUE(r.get(from[k], found).ok());
            EXPECT_EQ(found.count(), expected[k]) << r.name << " from entity " << k;
        }
    }
    // The top face's vertices are the four with the z bit set; the edge's its two ends.
    ENTITY_LIST vertices;
    api_get_vertices(top, vertices);
    // Vertices 4 to 7 have the bit set and must be in the list, 0 to 3 must not; lookup gives a
    // negative index for an entity that is absent.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(vertices.lookup(b.vertices[i]) >= 0, (i & 4) != 0) << i;
    ENTITY_LIST ends;
    api_get_vertices(b.edges[0], ends);
    EXPECT_GE(ends.lookup(b.edges[0]->start()), 0);
    EXPECT_GE(ends.lookup(b.edges[0]->end()), 0);
    ENTITY_LIST nothing;
    // Gathering from null succeeds and finds nothing, unlike the curve enquiry, which refuses a
    // null edge.
    EXPECT_TRUE(api_get_faces(nullptr, nothing).ok());
    EXPECT_EQ(nothing.count(), 0);
    retire(b.body);
}

// Each gatherer traces its entry and exit under its own name.
TEST_F(CoreApiEnquiry, GatherersTraceUnderTheirOwnNames) {
    obri_test::block_body b = noted_block();
    typedef outcome (*gatherer)(ENTITY *, ENTITY_LIST &);
    struct row {
        char const *name;
        gatherer get;
    } const rows[] = {
        {"api_get_lumps", api_get_lumps},     {"api_get_shells", api_get_shells},
        {"api_get_faces", api_get_faces},     {"api_get_loops", api_get_loops},
        {"api_get_coedges", api_get_coedges}, {"api_get_edges", api_get_edges},
        {"api_get_vertices", api_get_vertices},
    };
    for (row const &r : rows) {
        entity_test::captured_file out;
        {
            // The debug file and level are changed only within these braces, so the asserted trace
            // is that of the single call inside them.
            entity_test::debug_file_scope file(out.fp());
            entity_test::debug_level_scope level("api", DEBUG_FLOW);
            ENTITY_LIST found;
            ASSERT_TRUE(r.get(b.body, found).ok());
        }
        // The whole text is compared, so a trace line from any other function called on the way
        // would fail the test too.
        EXPECT_EQ(out.text(), std::string("calling ") + r.name + "\nleaving " + r.name + ": SUCCESS\n");
    }
    retire(b.body);
}

TEST_F(CoreApiEnquiry, OwnerIsTheTopLevelBody) {
    obri_test::block_body b = noted_block();
    // One start from each depth, including a coedge and the body itself, which is its own owner.
    ENTITY *from[] = {b.body, b.faces[2], b.faces[2]->loop()->start(), b.edges[7], b.vertices[6]};
    for (ENTITY *e : from) {
        ENTITY *owner = nullptr;
        ASSERT_TRUE(api_get_owner(e, owner).ok());
        EXPECT_EQ(owner, b.body);
    }
    // Preset to the body, so that the null below can only have been written by the call.
    ENTITY *owner = b.body;
    EXPECT_TRUE(api_get_owner(nullptr, owner).ok());
    EXPECT_EQ(owner, nullptr);
    retire(b.body);
}

TEST_F(CoreApiEnquiry, EntityBoxInModelSpaceAndInAWorkingSystem) {
    obri_test::block_body b = noted_block();
    ENTITY_LIST list;
    list.add(b.body);
    position low, high;
    outcome r = api_get_entity_box(list, nullptr, low, high);
    ASSERT_TRUE(r.ok());
    expect_near(low, block_low);
    expect_near(high, block_high);
    // The box was cached through the call's board: rolling it back empties the cache.
    EXPECT_NE(b.body->bound(), nullptr);
    // The first check runs with the call undone, the second with it done again.
    roll_back_and_forth([&] { EXPECT_EQ(b.body->bound(), nullptr); },
                        [&] { EXPECT_NE(b.body->bound(), nullptr); });
    // Placed by a quarter turn: the corners are the turned block's.
    ASSERT_TRUE(api_apply_transf(b.body, quarter_turn()).ok());
    ASSERT_TRUE(api_get_entity_box(list, nullptr, low, high).ok());
    // The turn makes x out of 10 - y, so the block's high y gives the low x, and its low y the
    // high x.
    expect_near(low, position(10.0 - block_high.y(), block_low.x(), block_low.z() + 1.0));
    expect_near(high, position(10.0 - block_low.y(), block_high.x(), block_high.z() + 1.0));
    // A system turned back by a quarter about its origin at (10, 0, 1): the block's own box in
    // its coordinates, whose corners come back in model space.
    WCS *wcs = nullptr;
    // These three points are where the quarter turn sends (0, 0, 0), (1, 0, 0) and (0, 1, 0), so
    // in this system the placed body has its untransformed coordinates again.
    ASSERT_TRUE(api_wcs_create(position(10, 0, 1), position(10, 1, 1), position(9, 0, 1), wcs).ok());
    ASSERT_TRUE(api_get_entity_box(list, wcs, low, high).ok());
    // The corners are low and high in the working system only. In model space x is 10 - y, so the
    // returned low has the larger x of the two.
    expect_near(low, block_low * wcs->to_model());
    expect_near(high, block_high * wcs->to_model());
    ASSERT_TRUE(api_del_entity(wcs).ok());
    // One face: its own slab.
    ENTITY_LIST face;
    face.add(b.faces[5]);
    ASSERT_TRUE(api_get_entity_box(face, nullptr, low, high).ok());
    // The face is flat in z, so both corners have the same z: the block's top raised by the shift
    // of 1.
    EXPECT_NEAR(low.z(), block_high.z() + 1.0, 1e-9);
    EXPECT_NEAR(high.z(), block_high.z() + 1.0, 1e-9);
    retire(b.body);
}

TEST_F(CoreApiEnquiry, EntityBoxOfNothingBoxableIsRefused) {
    int const not_valid = obri_test::error_number("kernel/geomhusk", "NOT_VALID_ENTITY");
    ASSERT_NE(not_valid, 0);
    VERTEX *v = nullptr;
    operation([&] { v = new VERTEX(new APOINT(position(1, 1, 1))); });
    ENTITY_LIST empty, vertex_only;
    vertex_only.add(v);
    // A lone vertex contributes no box, so a list holding only a vertex is refused just like an
    // empty one.
    for (ENTITY_LIST *list : {&empty, &vertex_only}) {
        position low(5, 5, 5), high(6, 6, 6);
        EXPECT_EQ(api_get_entity_box(*list, nullptr, low, high).error_number(), not_valid);
        // Here the refused call does write its outputs: both corners are set to the origin,
        // replacing the 5s and 6s.
        expect_near(low, position(0, 0, 0), 0.0);
        expect_near(high, position(0, 0, 0), 0.0);
    }
    operation([&] { v->lose(); });
}

}  // namespace

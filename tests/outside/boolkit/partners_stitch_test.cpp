/*
 * Checks that unit squares lying side by side are joined along their common side, first by
 * zk_make_partners on two chosen coedges and then by api_stitch, which finds the coincident edges
 * of two bodies itself. A join leaves one edge with two partner coedges of opposite sense and
 * moves the second square onto the first one's edge and vertices. The refusals matter as much:
 * squares that lie apart or run the same way must raise or return the expected error and leave the
 * model as it was.
 */
#include <gtest/gtest.h>

#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/outside/boolkit/squares.h"

namespace {

using boolkit_test::BoolkitTest;
using boolkit_test::make_square;
using boolkit_test::sheet_of;
using boolkit_test::square;
using boolkit_test::vertex_pos;

struct counts {
    int shells, faces, edges, vertices;
};

counts count(BODY *b) {
    obri_test::topology_walk w(b);
    return {w.shells, w.faces, w.edges, w.vertices};
}

// The right side of the first square and the left side of the second lie on x = 1.
TEST_F(BoolkitTest, MakePartnersJoinsTwoSquaresOfOneSheet) {
    boolkit_test::trial([] {
        square a = make_square(0), b = make_square(1);
        // The faces are chained before the sheet is built, so one body holds both squares.
        a.face->set_next(b.face);
        BODY *body = sheet_of(a.face);
        EDGE *kept = a.sides[1]->edge();
        zk_make_partners(a.sides[1], b.sides[3], body, 1);
        EXPECT_EQ(boolkit_test::body_faults(body), "");
        counts const n = count(body);
        EXPECT_EQ(n.faces, 2);
        // Two separate squares have 8 edges and 8 vertices; sharing one side saves one edge and
        // its two end vertices, leaving 7 and 6.
        EXPECT_EQ(n.edges, 7);
        EXPECT_EQ(n.vertices, 6);
        // The first coedge's edge is the survivor, and the second coedge is moved over to it.
        EXPECT_EQ(b.sides[3]->edge(), kept);
        EXPECT_EQ(a.sides[1]->partner(), b.sides[3]);
        EXPECT_EQ(b.sides[3]->partner(), a.sides[1]);
        // Neighbouring faces with the same orientation run along their common edge in opposite
        // directions.
        EXPECT_NE(a.sides[1]->sense(), b.sides[3]->sense());
        // The second square's ring still closes at the shared vertices.
        for (COEDGE *c : b.sides) {
            EXPECT_EQ(c->end(), c->next()->start());
            EXPECT_LE((vertex_pos(c->end()) - vertex_pos(c->next()->start())).len(), resabs);
        }
    });
}

TEST_F(BoolkitTest, MakePartnersRefusesCoedgesApart) {
    boolkit_test::trial([] {
        square a = make_square(0), b = make_square(2);
        a.face->set_next(b.face);
        BODY *body = sheet_of(a.face);
        // The right side of the first square is at x = 1 and the left side of the second at x = 2.
        // The error is raised rather than returned here, so the call is wrapped to get its number.
        int const err = boolkit_test::raised([&] { zk_make_partners(a.sides[1], b.sides[3], body, 1); });
        EXPECT_EQ(err, boolkit_test::boolkit_error("BOOL_NOT_COINCIDENT"));
        EXPECT_EQ(count(body).edges, 8);
    });
}

TEST_F(BoolkitTest, StitchTwoSquareBodies) {
    BODY *b1 = nullptr;
    square a{}, b{};
    boolkit_test::trial([&] {
        a = make_square(0);
        b = make_square(1);
        b1 = sheet_of(a.face);
        BODY *b2 = sheet_of(b.face);
        outcome const r = api_stitch(b1, b2, 0);
        ASSERT_TRUE(r.ok()) << r.error_number();
        EXPECT_EQ(boolkit_test::body_faults(b1), "");
        counts const n = count(b1);
        EXPECT_EQ(n.shells, 1);
        EXPECT_EQ(n.faces, 2);
        EXPECT_EQ(n.edges, 7);
        EXPECT_EQ(n.vertices, 6);
        // The second face has moved into the first body's shell, which is why one shell with two
        // faces is counted.
        EXPECT_EQ(b.face->shell(), a.face->shell());
        EXPECT_EQ(a.sides[1]->partner(), b.sides[3]);
    });
}

TEST_F(BoolkitTest, StitchRefusesSameWayAndApartLeavingTheModel) {
    struct stitch_case {
        char const *name;
        double x0;
        // Reverses the second square, so that the sides meeting at x = 1 run the same way and
        // cannot be partners.
        bool flipped;
    } const cases[] = {{"second square reversed", 1, true}, {"no coincident edge", 3, false}};
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        boolkit_test::trial([&] {
            square a = make_square(0), b = make_square(k.x0, k.flipped);
            BODY *b1 = sheet_of(a.face), *b2 = sheet_of(b.face);
            outcome const r = api_stitch(b1, b2, 0);
            EXPECT_EQ(r.error_number(), boolkit_test::boolkit_error("BOOL_NO_STITCH"));
            EXPECT_EQ(count(b1).faces, 1);
            EXPECT_EQ(count(b2).faces, 1);
            EXPECT_EQ(count(b2).edges, 4);
            // A refused stitch must not have begun to move faces: the second face is still in its
            // own body's shell.
            EXPECT_EQ(b.face->shell(), b2->lump()->shell());
            EXPECT_EQ(a.sides[1]->partner(), nullptr);
            EXPECT_EQ(boolkit_test::body_faults(b1), "");
            EXPECT_EQ(boolkit_test::body_faults(b2), "");
        });
    }
}

TEST_F(BoolkitTest, StitchJoinsAPlacedBodyInTheFirstBodysFrame) {
    boolkit_test::trial([] {
        square a = make_square(0), b = make_square(0);
        BODY *b1 = sheet_of(a.face), *b2 = sheet_of(b.face);
        // The second square, at x in [0, 1] in its own frame, is placed at [1, 2].
        b2->set_transform(new TRANSFORM(translate_transf(vector(1, 0, 0))));
        outcome const r = api_stitch(b1, b2, 0);
        ASSERT_TRUE(r.ok()) << r.error_number();
        EXPECT_EQ(count(b1).edges, 7);
        // The corner is at (1, 1, 0) in the square's own frame. After the join its point must hold
        // the placed coordinates, as the face now belongs to a body without that transform.
        EXPECT_LE((vertex_pos(b.sides[1]->end()) - position(2, 1, 0)).len(), resabs);
        EXPECT_EQ(boolkit_test::body_faults(b1), "");
    });
}

}  // namespace

// Copying one entity out of a placed block: a vertex, an edge, a closed edge and a face come
// out free-standing in model space; a top-level body copies whole; an owned loop is refused.

#include "kernel/geomhusk/copy_single_entity.h"

#include <gtest/gtest.h>

#include <set>

#include "kernel/geomhusk/del_entity.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace {

using entity_test::operation;

// Compares by straight-line distance, strictly below the tolerance, because placed coordinates
// pass through a rotation and can't be expected to match exactly.
bool near(position const &a, position const &b, double tol = 1e-9) { return (a - b).len() < tol; }

// Each test gets two placed bodies: a block with corners (0,0,0) and (1,2,3), and a wire body
// holding one closed circular edge. Both carry the same transform, so a copy that ignored its
// body's placement would land visibly elsewhere.
class CopySingleEntity : public ModellerTest {
protected:
    // The left factor applies first: a quarter turn about z, then a move of 10 along x. The corner
    // (1,2,3) turns to (-2,1,3) and ends at (8,1,3).
    transf placement = rotate_transf(HALF_PI, vector(0, 0, 1)) * translate_transf(vector(10, 0, 0));
    obri_test::block_body block;
    BODY *ring_body = nullptr;
    EDGE *ring = nullptr;

    void SetUp() override {
        ModellerTest::SetUp();
        operation([&] {
            block = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3));
            block.body->set_transform(new TRANSFORM(placement));
            VERTEX *v = new VERTEX(new APOINT(position(2, 0, 0)));
            // The same vertex at both ends closes the edge. The major axis of length 2 with ratio
            // 1.0 gives a circle of radius 2 that starts at that vertex.
            ring = new EDGE(v, v, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0), 0);
            COEDGE *c = new COEDGE(ring, 0, nullptr, nullptr);
            WIRE *w = new WIRE(c, nullptr);
            c->set_owner(w);
            ring_body = new BODY(w);
            ring_body->set_transform(new TRANSFORM(placement));
        });
    }
    // The bodies go while the modeller is still up, so the base class's TearDown has to come last.
    // Copies aren't covered here; each test deletes its own.
    void TearDown() override {
        operation([&] {
            obri_test::lose_body_tree(block.body);
            obri_test::lose_body_tree(ring_body);
        });
        ModellerTest::TearDown();
    }
    // Takes a point from body space to model space, giving the expected place of anything copied
    // out.
    position model(position const &p) const { return p * placement; }
};

TEST_F(CopySingleEntity, VertexAndEdges) {
    ENTITY *copy = nullptr;
    VERTEX *v = block.vertices[7];
    ASSERT_TRUE(copy_single_entity(v, copy).ok());
    ASSERT_TRUE(copy && is_VERTEX(copy));
    VERTEX *cv = static_cast<VERTEX *>(copy);
    EXPECT_NE(cv, v);
    EXPECT_EQ(cv->count_edges(), 0);
    EXPECT_TRUE(near(cv->geometry()->coords(), model(v->geometry()->coords())));
    // The original must keep its body-space coordinates; transforming its point in place would
    // show up here.
    EXPECT_TRUE(near(v->geometry()->coords(), position(1, 2, 3)));

    ENTITY *ecopy = nullptr;
    EDGE *e = block.edges[4];
    ASSERT_TRUE(copy_single_entity(e, ecopy).ok());
    ASSERT_TRUE(ecopy && is_EDGE(ecopy));
    EDGE *ce = static_cast<EDGE *>(ecopy);
    // The copied edge needs vertices of its own, and two distinct ones, since this edge is open.
    EXPECT_NE(ce->start(), e->start());
    EXPECT_NE(ce->start(), ce->end());
    EXPECT_TRUE(near(ce->start_pos(), model(e->start_pos())));
    EXPECT_TRUE(near(ce->end_pos(), model(e->end_pos())));
    EXPECT_EQ(ce->sense(), e->sense());
    EXPECT_EQ(ce->coedge(), nullptr);
    // The ends alone wouldn't show that the curve moved too. A turn and a move keep lengths, so
    // the same parameter must give the matching point on both curves.
    position mid = ce->geometry()->equation().eval_position(1.0);
    EXPECT_TRUE(near(mid, model(e->geometry()->equation().eval_position(1.0))));

    ENTITY *rcopy = nullptr;
    ASSERT_TRUE(copy_single_entity(ring, rcopy).ok());
    EDGE *cr = static_cast<EDGE *>(rcopy);
    // One shared vertex must become one new shared vertex, not two at the same place, or the copy
    // would no longer be closed.
    EXPECT_EQ(cr->start(), cr->end());
    EXPECT_NE(cr->start(), ring->start());
    // The ring's start (2,0,0) turns to (0,2,0) and moves to (10,2,0).
    EXPECT_TRUE(near(cr->start_pos(), position(10, 2, 0)));
    operation([&] {
        del_entity(cv);
        del_entity(ce);
        del_entity(cr);
    });
}

TEST_F(CopySingleEntity, FaceOutOfAPlacedBody) {
    FACE *f = block.faces[5];  // the face at the top of z
    ENTITY *copy = nullptr;
    ASSERT_TRUE(copy_single_entity(f, copy).ok());
    ASSERT_TRUE(copy && is_FACE(copy));
    FACE *cf = static_cast<FACE *>(copy);
    EXPECT_NE(cf, f);
    EXPECT_EQ(cf->shell(), nullptr);
    EXPECT_EQ(cf->subshell(), nullptr);
    EXPECT_EQ(cf->next(), nullptr);
    ASSERT_TRUE(cf->loop());
    EXPECT_EQ(cf->loop()->face(), cf);
    EXPECT_EQ(cf->loop()->next(), nullptr);
    // Four coedges in a ring, none with a partner, each its edge's coedge, the corners in
    // model space and every vertex one of the loop's edges.
    std::set<ENTITY *> originals;
    // Gathers the original coedges, edges and start vertices. The exit test sits after the step
    // because the walk begins at the coedge where it ends.
    for (COEDGE *c = f->loop()->start();;) {
        originals.insert(c);
        originals.insert(c->edge());
        originals.insert(c->start());
        c = c->next();
        if (c == f->loop()->start())
            break;
    }
    COEDGE *first = cf->loop()->start();
    COEDGE *oc = f->loop()->start();
    int n = 0;
    // The copy is walked in step with the original, so corners are compared pairwise and must keep
    // their order. The limit of 10 stops a copy whose ring never returns to its first coedge; the
    // count check after the loop then fails.
    for (COEDGE *c = first; c && n < 10;) {
        ++n;
        EXPECT_EQ(originals.count(c), 0u);
        EXPECT_EQ(originals.count(c->edge()), 0u);
        EXPECT_EQ(c->partner(), nullptr);
        EXPECT_EQ(c->edge()->coedge(), c);
        EXPECT_EQ(c->loop(), cf->loop());
        EXPECT_TRUE(near(c->start()->geometry()->coords(), model(oc->start()->geometry()->coords())));
        EXPECT_GE(c->start()->count_edges(), 1);
        // Two of the copied loop's edges meet at each corner, the one leaving and the one
        // arriving. The vertex may record either of them, so both are accepted.
        EXPECT_TRUE(c->start()->edge_linked(c->edge()) || c->start()->edge_linked(c->previous()->edge()));
        EXPECT_EQ(c->next()->previous(), c);
        c = c->next();
        oc = oc->next();
        if (c == first)
            break;
    }
    EXPECT_EQ(n, 4);
    // The original keeps its partners; the copy's surface is in model space.
    EXPECT_NE(f->loop()->start()->partner(), nullptr);
    plane const &pl = static_cast<plane const &>(cf->geometry()->equation());
    // The placement turns about z and moves along x, so the top face keeps its height of 3 and its
    // upward normal.
    EXPECT_NEAR(pl.root_point.z(), 3.0, 1e-9);
    EXPECT_NEAR(pl.normal.z(), 1.0, 1e-12);
    operation([&] { del_entity(cf); });
}

TEST_F(CopySingleEntity, TopLevelAndRefused) {
    ENTITY *copy = nullptr;
    ASSERT_TRUE(copy_single_entity(block.body, copy).ok());
    ASSERT_TRUE(copy && is_BODY(copy));
    // A body is compared whole with its source, without going through model(), unlike the pieces
    // copied in the other tests.
    EXPECT_EQ(obri_test::compare_bodies(block.body, static_cast<BODY *>(copy)), "");

    // Starts as a non-null marker that is never dereferenced, so the null check below proves that
    // the refused call itself cleared the result.
    ENTITY *none = reinterpret_cast<ENTITY *>(1);
    outcome o = copy_single_entity(block.faces[0]->loop(), none);
    EXPECT_EQ(o.error_number(), obri_test::error_number("kernel/geomhusk", "NOT_VALID_ENTITY"));
    EXPECT_EQ(none, nullptr);
    operation([&] { obri_test::lose_body_tree(static_cast<BODY *>(copy)); });
}

}  // namespace

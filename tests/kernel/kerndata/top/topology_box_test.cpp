// Boxes of topology entities: what each level covers, what is cached and when, the boxes
// under a transform, resetting, roll back, and the requests made between operations.

#include "kernel/kerndata/top/topology_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/callback/hooks.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace {

using entity_test::bulletin_count;
using entity_test::operation;
using entity_test::option_scope;
using obri_test::block_body;
using obri_test::lose_body_tree;
using obri_test::make_block_body;

class TopBox : public ModellerTest {};

// The sides are 3, 5 and 4 long, so an axis mixed up with another gives a different box.
position const low(-1, 0, 2), high(2, 5, 6);

// The box of the points, found coordinate by coordinate.
box box_of(std::vector<position> const &points) {
    // The first point seeds both ends of each range, so the list must hold at least one point.
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = hi[a] = points[0].coordinate(a);
        for (position const &p : points) {
            lo[a] = std::min(lo[a], p.coordinate(a));
            hi[a] = std::max(hi[a], p.coordinate(a));
        }
    }
    return box(position(lo[0], lo[1], lo[2]), position(hi[0], hi[1], hi[2]));
}

// A tolerance of 0.0 asks for exactly equal coordinates; the tests use it where a box should take
// over coordinates unchanged. The ASSERT leaves only this helper, so the calling test goes on
// after an empty box.
void expect_box_near(box const &got, box const &want, double tol = 1e-9) {
    ASSERT_FALSE(got.empty());
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(got.low().coordinate(a), want.low().coordinate(a), tol) << "axis " << a;
        EXPECT_NEAR(got.high().coordinate(a), want.high().coordinate(a), tol) << "axis " << a;
    }
}

// With t left null the points serve as the untransformed reference; with a transform each point is
// moved first, so box_of then gives the tight box of the moved vertices.
std::vector<position> vertex_points(block_body const &b, transf const *t = nullptr) {
    std::vector<position> points;
    for (VERTEX *v : b.vertices)
        points.push_back(v->geometry()->coords() * t);
    return points;
}

// A closed ring of straight edges through the points in order, and its loop.
LOOP *polygon_loop(std::vector<position> const &points) {
    // Successive points must differ, the last and the first included, since each edge's direction
    // is their normalised difference.
    int const n = (int)points.size();
    std::vector<VERTEX *> v;
    for (position const &p : points)
        v.push_back(new VERTEX(new APOINT(p)));
    COEDGE *first = nullptr, *last = nullptr;
    for (int i = 0; i < n; ++i) {
        // Wraps round at the end: with four points the last edge runs from point 3 back to point
        // 0, sharing its vertices with its neighbours.
        int const q = (i + 1) % n;
        auto *line = new STRAIGHT(points[i], normalise(points[q] - points[i]));
        auto *e = new EDGE(v[i], v[q], line, 0);
        // Each coedge is given the one before it, and the last is also given first as its next,
        // which closes the ring. On the last pass first is already set, as a polygon has more than
        // one point.
        last = new COEDGE(e, 0, last, i == n - 1 ? first : nullptr);
        if (i == 0)
            first = last;
    }
    return new LOOP(first, nullptr);
}

// Puts the face under a shell, a lump and a body, so that the tests can request boxes or reset
// them through the whole chain of owners.
BODY *body_of_face(FACE *f) { return new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr)); }

// Every box field of the block, by level.
struct block_caches {
    // The upper levels exist once in a block and are flags; the lower ones are counts, full at 6
    // faces, 6 loops and 12 edges.
    bool body, lump, shell;
    int faces, loops, edges;
};

block_caches caches(block_body const &b) {
    block_caches c{b.body->bound() != nullptr, b.body->lump()->bound() != nullptr,
                   b.body->lump()->shell()->bound() != nullptr, 0, 0, 0};
    for (FACE *f : b.faces) {
        // A comparison adds 0 or 1. A face of the block has one loop, so looking at its first is
        // enough.
        c.faces += f->bound() != nullptr;
        c.loops += f->loop()->bound() != nullptr;
    }
    for (EDGE *e : b.edges)
        c.edges += e->bound() != nullptr;
    return c;
}

// A placement whose rotation is a quarter turn, so that an axis-aligned box maps to the box
// of its moved corners.
transf placement() {
    // Scaling by 2 and swapping x and y turns the 3 by 5 by 4 block into one of 10 by 6 by 8, so a
    // forgotten transform cannot pass.
    return scale_transf(2.0) * rotate_transf(1.5707963267948966, vector(0, 0, 1)) * translate_transf(vector(1, -2, 3));
}

TEST_F(TopBox, ABlockBodysBoxIsTheBoxOfItsVertices) {
    block_body b;
    operation([&] { b = make_block_body(low, high); });
    box got;
    operation([&] { got = get_body_box(b.body); });
    expect_box_near(got, box_of(vertex_points(b)), 0.0);
    // One request fills every level on the way down.
    block_caches const c = caches(b);
    EXPECT_TRUE(c.body && c.lump && c.shell);
    EXPECT_EQ(c.faces, 6);
    EXPECT_EQ(c.loops, 6);
    EXPECT_EQ(c.edges, 12);

    transf const t = placement();
    box moved;
    // Every level is cached by now, so the answer needs no change to any entity and the
    // operation's board stays without bulletins.
    BULLETIN_BOARD *bb = operation([&] { moved = get_body_box(b.body, &t); });
    expect_box_near(moved, box_of(vertex_points(b, &t)));
    EXPECT_EQ(bulletin_count(bb), 0) << "a transformed request maps the cache";
    // The cache must still hold the untransformed box; storing the moved one would make the next
    // plain request wrong.
    expect_box_near(*b.body->bound(), box_of(vertex_points(b)), 0.0);
    operation([&] { lose_body_tree(b.body); });
}

TEST_F(TopBox, ALumpRequestCachesItsPartsAndATransformedOneMapsTheCache) {
    block_body b;
    operation([&] { b = make_block_body(low, high); });
    LUMP *lump = b.body->lump();
    operation([&] { get_lump_box(lump); });
    block_caches const c = caches(b);
    // A request goes down to the parts but not up to the owner, so the body stays without a box.
    EXPECT_FALSE(c.body);
    EXPECT_TRUE(c.lump && c.shell);
    EXPECT_EQ(c.faces + c.loops + c.edges, 6 + 6 + 12);

    transf const t = placement();
    box moved;
    BULLETIN_BOARD *bb = operation([&] { moved = get_lump_box(lump, &t); });
    EXPECT_EQ(bulletin_count(bb), 0);
    // Exact equality with the mapped cache shows where the answer came from; the next check shows
    // that it is also the tight box, which holds because of the quarter turn.
    expect_box_near(moved, *lump->bound() * t, 0.0);
    expect_box_near(moved, box_of(vertex_points(b, &t)));
    operation([&] { lose_body_tree(b.body); });
}

TEST_F(TopBox, EdgeAndLoopBoxesUnderATransformAreComputedAfresh) {
    // A square standing on its corners: under an eighth turn its moved corners span half the
    // width that its mapped box would.
    double const h = 0.70710678118654757;
    std::vector<position> const diamond = {position(1, 0, 0), position(0, 1, 0), position(-1, 0, 0),
                                           position(0, -1, 0)};
    FACE *f = nullptr;
    BODY *body = nullptr;
    operation([&] {
        f = new FACE(polygon_loop(diamond), nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), 0);
        body = body_of_face(f);
    });
    transf const t = rotate_transf(0.78539816339744828, vector(0, 0, 1)) * translate_transf(vector(0, 0, 7));
    LOOP *loop = f->loop();
    EDGE *e = loop->start()->edge();

    // Not cached: the edges are boxed under t, and nothing is kept.
    box loop_moved;
    // This must come before any plain request: once the loop has a box, the same call maps that
    // box, as the end of the test shows.
    BULLETIN_BOARD *bb = operation([&] { loop_moved = get_loop_box(loop, &t); });
    EXPECT_EQ(bulletin_count(bb), 0);
    EXPECT_EQ(loop->bound(), nullptr);
    EXPECT_EQ(e->bound(), nullptr);
    // The corner (1, 0, 0) turns to (h, h, 0) and is lifted to z = 7, so the square now lies along
    // the axes with sides of 2h, about 1.414.
    expect_box_near(loop_moved, box(position(-h, -h, 7), position(h, h, 7)));

    // Cached edge: under t still computed afresh, and the cache stays as it was.
    box cached;
    operation([&] { cached = get_edge_box(e); });
    box const *kept = e->bound();
    ASSERT_NE(kept, nullptr);
    expect_box_near(cached, box(e->start_pos(), e->end_pos()), 0.0);
    box moved;
    bb = operation([&] { moved = get_edge_box(e, &t); });
    EXPECT_EQ(bulletin_count(bb), 0);
    // The pointer is compared as well as the contents, so replacing the box with an equal one
    // would also be noticed.
    EXPECT_EQ(e->bound(), kept);
    expect_box_near(*e->bound(), cached, 0.0);
    expect_box_near(moved, box(e->start_pos() * t, e->end_pos() * t));
    // The edge from (1, 0) to (0, 1) turns to lie level at y = h, with a y range of 0, while its
    // cached unit square turned by the same angle spans about 1.414 in y.
    EXPECT_LT(moved.y_range().length(), (cached * t).y_range().length() - 1.0);

    // A cached loop box is mapped by the transform.
    operation([&] { get_loop_box(loop); });
    ASSERT_NE(loop->bound(), nullptr);
    bb = operation([&] { loop_moved = get_loop_box(loop, &t); });
    EXPECT_EQ(bulletin_count(bb), 0);
    // Here the result is looser than the fresh one above: the cached square from -1 to 1 maps to
    // about -1.414 to 1.414 in x and y, against -h to h before.
    expect_box_near(loop_moved, *loop->bound() * t, 0.0);
    operation([&] { lose_body_tree(body); });
}

// The index and the loop flag choose what is reset; the three cleared flags are what the test then
// expects to find empty.
struct reset_case {
    char const *what;
    int face_index;  // -1: the edge
    bool loop;       // reset the face's loop rather than the face
    bool loop_cleared;
    bool face_cleared, owners_cleared;
};

// A reset clears the entity's own box and those of its owners, never those below: resetting a face
// leaves its loop's box, resetting the loop takes the face's too. An edge clears only itself and
// does not climb to the loops that use it.
TEST_F(TopBox, ResettingClimbsWhileTheOwnersHaveBoxes) {
    reset_case const cases[] = {
        {"face", 2, false, false, true, true},
        {"loop", 2, true, true, true, true},
        {"edge", -1, false, false, false, false},
    };
    for (reset_case const &rc : cases) {
        // Each case needs a fresh block with all boxes filled, since a reset stops having anything
        // to climb through once the owners are empty.
        block_body b;
        operation([&] {
            b = make_block_body(low, high);
            get_body_box(b.body);
        });
        EDGE *edge = b.edges[0];
        operation([&] {
            if (rc.face_index < 0)
                reset_boxes(edge);
            else if (rc.loop)
                reset_boxes(b.faces[rc.face_index]->loop());
            else
                reset_boxes(b.faces[rc.face_index]);
        });
        // Face 2 is looked at in the edge case too, where the index is -1 and cannot be used.
        FACE *f = b.faces[2];
        EXPECT_EQ(f->loop()->bound() == nullptr, rc.loop_cleared) << rc.what;
        EXPECT_EQ(f->bound() == nullptr, rc.face_cleared) << rc.what;
        EXPECT_EQ(b.body->bound() == nullptr, rc.owners_cleared) << rc.what;
        EXPECT_EQ(b.body->lump()->bound() == nullptr, rc.owners_cleared) << rc.what;
        EXPECT_EQ(b.body->lump()->shell()->bound() == nullptr, rc.owners_cleared) << rc.what;
        EXPECT_EQ(edge->bound() == nullptr, rc.face_index < 0) << rc.what;
        // Elsewhere in the body nothing changes.
        for (int i = 0; i < 6; ++i)
            if (i != 2) {
                EXPECT_NE(b.faces[i]->bound(), nullptr) << rc.what;
                EXPECT_NE(b.faces[i]->loop()->bound(), nullptr) << rc.what;
            }
        // Starts at 1 because edge 0 is the one that may have been reset and is checked above.
        for (int i = 1; i < 12; ++i)
            EXPECT_NE(b.edges[i]->bound(), nullptr) << rc.what;
        operation([&] { lose_body_tree(b.body); });
    }
}

// A face's owner is its shell, past the subshells that hold it: their boxes go too.
TEST_F(TopBox, ResettingAFaceInASubshellClearsTheSubshellsAbove) {
    FACE *f = nullptr, *g = nullptr;
    SUBSHELL *inner = nullptr, *outer = nullptr;
    BODY *body = nullptr;
    std::vector<position> const near = {position(0, 0, 0), position(1, 0, 0), position(0, 1, 0)};
    std::vector<position> const far = {position(5, 5, 1), position(6, 5, 1), position(5, 7, 1)};
    operation([&] {
        f = new FACE(polygon_loop(near), nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), 0);
        g = new FACE(polygon_loop(far), nullptr, new PLANE(position(0, 0, 1), unit_vector(0, 0, 1)), 0);
        inner = new SUBSHELL(f, nullptr, nullptr);
        // The outer subshell holds g and the inner one, and the shell below gets no face of its
        // own, so f is reached only through both subshells.
        outer = new SUBSHELL(g, inner, nullptr);
        body = new BODY(new LUMP(new SHELL(nullptr, outer, nullptr), nullptr));
    });
    box got;
    operation([&] { got = get_body_box(body); });
    std::vector<position> all = near;
    all.insert(all.end(), far.begin(), far.end());
    expect_box_near(got, box_of(all), 0.0);
    ASSERT_TRUE(inner->bound() && outer->bound());
    // The inner box covers f alone, from (0, 0, 0) to (1, 1, 0), while the body's reaches (6, 7,
    // 1) because of g.
    expect_box_near(*inner->bound(), box_of(near), 0.0);
    operation([&] { reset_boxes(f); });
    EXPECT_EQ(f->bound(), nullptr);
    EXPECT_EQ(inner->bound(), nullptr);
    EXPECT_EQ(outer->bound(), nullptr);
    EXPECT_EQ(body->lump()->shell()->bound(), nullptr);
    EXPECT_EQ(body->bound(), nullptr);
    // The climb goes straight up: g keeps its box although the subshell that holds it lost its
    // own.
    EXPECT_NE(g->bound(), nullptr);
    EXPECT_NE(f->loop()->bound(), nullptr);
    operation([&] { lose_body_tree(body); });
}

// Coedges that a shell owns directly, as old files hold them: reached from a face's vertex and
// then along their chain.
TEST_F(TopBox, AShellsBoxCoversTheCoedgesItOwnsDirectly) {
    block_body b;
    position const far1(10, 10, 10), far2(-20, 1, 1);
    COEDGE *c1 = nullptr, *c2 = nullptr;
    VERTEX *v1 = nullptr, *v2 = nullptr;
    operation([&] {
        b = make_block_body(low, high);
        SHELL *shell = b.body->lump()->shell();
        v1 = new VERTEX(new APOINT(far1));
        v2 = new VERTEX(new APOINT(far2));
        // Neither edge has a curve, so their boxes come from the end points alone.
        EDGE *e1 = new EDGE(b.vertices[7], v1, nullptr, 0);
        EDGE *e2 = new EDGE(v1, v2, nullptr, 0);
        // Entering e1 on a vertex of the block is what links the faces to the chain; e2 touches no
        // face and is reached only from c1 through c2.
        b.vertices[7]->add_edge(e1);
        c1 = new COEDGE(e1, 0, nullptr, nullptr);
        c2 = new COEDGE(e2, 0, c1, nullptr);
        c1->set_shell(shell);
        c2->set_shell(shell);
    });
    box got;
    operation([&] { got = get_shell_box(b.body->lump()->shell()); });
    // The block alone ends at x = 2, so both far points show: far1 sets the high corner (10, 10,
    // 10) and far2 the low x of -20 and low z of 1.
    expect_box_near(got, box_of({low, high, far1, far2}), 0.0);
    operation([&] {
        for (COEDGE *c : {c1, c2}) {
            // The edge is fetched before its coedge is lost. These entities hang outside the
            // block's faces and are lost one by one before the body tree.
            EDGE *e = c->edge();
            c->lose();
            e->lose();
        }
        v1->lose();
        v2->lose();
        lose_body_tree(b.body);
    });
}

TEST_F(TopBox, RollBackRestoresTheEmptyCaches) {
    block_body b;
    operation([&] { b = make_block_body(low, high); });
    // The block was made in an earlier operation, so this board records only the filling of the
    // boxes and rolling it leaves the block in place.
    BULLETIN_BOARD *bb = operation([&] { get_body_box(b.body); });
    bb->roll();
    block_caches const none = caches(b);
    EXPECT_FALSE(none.body || none.lump || none.shell);
    EXPECT_EQ(none.faces + none.loops + none.edges, 0);
    // Rolling the same board a second time goes forward again and brings back all 24 lower boxes
    // and the three upper ones.
    bb->roll();
    block_caches const again = caches(b);
    EXPECT_TRUE(again.body && again.lump && again.shell);
    EXPECT_EQ(again.faces + again.loops + again.edges, 24);
    expect_box_near(*b.body->bound(), box(low, high), 0.0);
    operation([&] { lose_body_tree(b.body); });
}

TEST_F(TopBox, AnEmptyBodyCachesTheEmptyBox) {
    BODY *body = nullptr;
    operation([&] { body = new BODY(); });
    // Starts as the box of one point, so that finding it empty afterwards proves the call assigned
    // it.
    box got(position(0, 0, 0));
    operation([&] { got = get_body_box(body); });
    EXPECT_TRUE(got.empty());
    // An empty box that is cached differs from no box: the pointer is set, and the box behind it
    // is empty.
    ASSERT_NE(body->bound(), nullptr);
    EXPECT_TRUE(body->bound()->empty());
    transf const t = placement();
    operation([&] {
        error_begin();
        got = get_body_box(body, &t);
        error_end();
    });
    EXPECT_TRUE(got.empty());
    operation([&] { body->lose(); });
}

// The flags say which end gets a vertex; a missing one is passed to the edge as null.
struct bare_edge_case {
    char const *what;
    bool has_start, has_end;
    int sense;
};

// Without a curve an edge's box spans the points of the vertices it has.
TEST_F(TopBox, AnEdgeWithoutCurveSpansItsPoints) {
    // The y values run against x and z, so the box from (1, -1, -2) to (4, 5, 3) takes each corner
    // from both points and cannot be made from p and q as they stand.
    position const p(1, 5, -2), q(4, -1, 3);
    bare_edge_case const cases[] = {
        {"both", true, true, 0},
        {"both, reversed", true, true, 1},
        {"no start", false, true, 0},
        {"no end", true, false, 1},
    };
    for (bare_edge_case const &ec : cases) {
        EDGE *e = nullptr;
        VERTEX *a = nullptr, *z = nullptr;
        operation([&] {
            a = ec.has_start ? new VERTEX(new APOINT(p)) : nullptr;
            z = ec.has_end ? new VERTEX(new APOINT(q)) : nullptr;
            e = new EDGE(a, z, nullptr, ec.sense);
        });
        box got;
        operation([&] { got = get_edge_box(e); });
        std::vector<position> points;
        if (a)
            points.push_back(p);
        if (z)
            points.push_back(q);
        // With one vertex the box is that single point, which still counts as not empty.
        expect_box_near(got, box_of(points), 0.0);
        operation([&] {
            e->lose();
            for (VERTEX *v : {a, z})
                if (v)
                    v->lose();
        });
    }
}

// Between operations a history is logged but no board is open: the box is answered and
// nothing is kept, instead of failing for want of a board to record the cache in.
TEST_F(TopBox, WithoutACurrentBoardTheBoxIsAnsweredAndNotKept) {
    block_body b;
    operation([&] { b = make_block_body(low, high); });
    note_state();
    // The case depends on this: with a board open the request would cache the boxes as in the
    // other tests.
    ASSERT_EQ(current_bb(), nullptr);
    box got;
    int const error = obri_test::trapped([&] { got = get_body_box(b.body); });
    EXPECT_EQ(error, 0);
    expect_box_near(got, box(low, high), 0.0);
    block_caches const c = caches(b);
    // No level may keep a box, not even the edges and loops that were worked out on the way to the
    // answer.
    EXPECT_FALSE(c.body || c.lump || c.shell);
    EXPECT_EQ(c.faces + c.loops + c.edges, 0);
    // A cache filled in an operation is still answered afterwards.
    operation([&] { get_edge_box(b.edges[0]); });
    // Reading a box that is already there records nothing, so it needs no board.
    EXPECT_EQ(obri_test::trapped([&] { got = get_edge_box(b.edges[0]); }), 0);
    expect_box_near(got, box(b.edges[0]->start_pos(), b.edges[0]->end_pos()), 0.0);
    operation([&] { lose_body_tree(b.body); });
}

TEST_F(TopBox, AFaceWithoutSurfaceRaisesAfterItsBackupAndCachesNothing) {
    int const null_surface = obri_test::error_number("kernel/kerndata/geometry", "NULL_SURFACE_GEOM");
    // A result of 0 from trapped means that no error was raised, so an error number of 0 would let
    // the checks below pass without one.
    ASSERT_NE(null_surface, 0);
    FACE *f = nullptr;
    BODY *body = nullptr;
    operation([&] {
        f = new FACE(polygon_loop({position(0, 0, 0), position(1, 0, 0), position(0, 1, 0)}), nullptr, nullptr, 0);
        body = body_of_face(f);
    });
    operation([&] {
        // The error is trapped inside the operation, so the operation goes on and the state left
        // behind can be looked at.
        EXPECT_EQ(obri_test::trapped([&] { get_face_box(f); }), null_surface);
        EXPECT_NE(f->rollback(), nullptr) << "recorded before the error";
        EXPECT_EQ(f->bound(), nullptr);
        // Also when the body asks.
        EXPECT_EQ(obri_test::trapped([&] { get_body_box(body); }), null_surface);
        // The body's request fails on its way down at the face, so the levels above must not be
        // left with a box of the parts seen so far.
        EXPECT_EQ(body->bound(), nullptr);
        EXPECT_EQ(f->bound(), nullptr);
    });
    operation([&] { lose_body_tree(body); });
}

TEST_F(TopBox, AnOpenWiresBoxCoversEveryEdge) {
    // Four points joined by three edges; the wire starts at the middle coedge, whose chain runs
    // both ways and ends without a next coedge.
    position const p[4] = {position(0, 0, 0), position(3, 1, 0), position(4, -2, 5), position(-1, 6, 2)};
    BODY *body = nullptr;
    operation([&] {
        VERTEX *v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = new VERTEX(new APOINT(p[i]));
        COEDGE *c[3] = {};
        for (int i = 0; i < 3; ++i) {
            auto *e = new EDGE(v[i], v[i + 1], new STRAIGHT(p[i], normalise(p[i + 1] - p[i])), 0);
            c[i] = new COEDGE(e, 0, i ? c[i - 1] : nullptr, nullptr);
        }
        // Starting at c[1] means that following next alone would miss the first edge, and
        // following previous alone the last.
        WIRE *w = new WIRE(c[1], nullptr);
        for (COEDGE *k : c)
            k->set_wire(w);
        body = new BODY(w);
    });
    box got;
    operation([&] { got = get_body_box(body); });
    // The box runs from (-1, -2, 0) to (4, 6, 5); its low x and high y come from p[3], an end of
    // the last edge.
    expect_box_near(got, box_of({p[0], p[1], p[2], p[3]}), 0.0);
    ASSERT_NE(body->wire()->bound(), nullptr);
    // The wire is the body's only content, so both boxes must be equal.
    expect_box_near(*body->wire()->bound(), got, 0.0);
    operation([&] { lose_body_tree(body); });
}

TEST_F(TopBox, AFaceBoxCoversAllItsLoops) {
    FACE *f = nullptr;
    BODY *body = nullptr;
    std::vector<position> const outer = {position(0, 0, 0), position(4, 0, 0), position(4, 4, 0), position(0, 4, 0)};
    std::vector<position> const other = {position(10, 1, 0), position(10, 2, 0), position(11, 2, 0)};
    operation([&] {
        LOOP *a = polygon_loop(outer);
        LOOP *c = polygon_loop(other);
        // The second loop lies wholly outside the first, so leaving it out would end the box at x
        // = 4 instead of 11.
        a->set_next(c);
        f = new FACE(a, nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), 0);
        body = body_of_face(f);
    });
    box got;
    operation([&] { got = get_face_box(f); });
    std::vector<position> all = outer;
    all.insert(all.end(), other.begin(), other.end());
    expect_box_near(got, box_of(all), 0.0);
    for (LOOP *l = f->loop(); l; l = l->next())
        EXPECT_NE(l->bound(), nullptr) << "the loop boxes are kept on the way";
    operation([&] { lose_body_tree(body); });
}

// The point-in-loop stub: only the north pole of the sphere below lies inside, and only when
// the case says so.
bool pole_inside = false;
// The pole is compared exactly, as the sphere has its centre at the origin and radius 2. Any other
// extreme point asked about counts as outside, so only the high z can grow.
point_face_containment pole_only(position const &p, LOOP *, transf const &, surface const *, int, par_pos const &) {
    bool const pole = p.x() == 0.0 && p.y() == 0.0 && p.z() == 2.0;
    return pole && pole_inside ? point_face_inside : point_face_outside;
}

// The first two values after the name set up the case, the option and the stub's answer; the last
// two describe the box expected from them.
struct sphere_case {
    char const *what;
    int tight;
    bool inside;
    double high_z;     // of the face's box
    bool whole_sphere;  // the loose cube
};

TEST_F(TopBox, ATightSphereFaceGrowsOnlyByTheExtremesInsideIt) {
    double const z = 1.9799;  // below the pole, so the loop box misses it
    double const s = 0.1;
    std::vector<position> const square = {position(-s, -s, z), position(s, -s, z), position(s, s, z),
                                           position(-s, s, z)};
    sphere_case const cases[] = {
        {"pole inside", 1, true, 2.0, false},
        {"pole outside", 1, false, z, false},
        {"option off", 0, true, 2.0, true},
    };
    // The hook is shared by the whole program, so the earlier function is kept and put back after
    // the last case.
    pt_srf_loop_function const saved = set_pt_srf_loop_cb(pole_only);
    for (sphere_case const &sc : cases) {
        // The stub is a plain function and takes its answer from this variable, which must be set
        // before the box is requested.
        pole_inside = sc.inside;
        option_scope tight("tight_s#phere_box", sc.tight);
        FACE *f = nullptr;
        BODY *body = nullptr;
        box got;
        operation([&] {
            f = new FACE(polygon_loop(square), nullptr, new SPHERE(position(0, 0, 0), 2.0), 0);
            body = body_of_face(f);
        });
        operation([&] { got = get_face_box(f); });
        if (sc.whole_sphere) {
            // With the option off the loop and the stub do not matter: the box is the cube round
            // the sphere, from -2 to 2 on each axis.
            expect_box_near(got, box(position(-2, -2, -2), position(2, 2, 2)), 0.0);
        } else {
            // The loop's own box is flat at z = 1.9799. With the pole inside it grows up to 2.0;
            // with the pole outside it stays flat, and x and y keep to the square in both cases.
            expect_box_near(got, box(position(-s, -s, z), position(s, s, sc.high_z)), 0.0);
        }
        operation([&] { lose_body_tree(body); });
    }
    set_pt_srf_loop_cb(saved);
}

}  // namespace

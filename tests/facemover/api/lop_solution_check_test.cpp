#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_loop.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_shadow.h"
#include "facemover/api/tweak.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using facemover_test::one_face_op;
using obri_test::trial;

using LopChecks = FacemoverTest;

position pos_of(VERTEX *v) { return v->geometry()->coords(); }


// A candidate of x from p to q on the straight line through p along dir (by default towards q),
// with the partner candidate; after previous when given, starting at its end when joined. The
// line's root is p unless given: equal curves need equal roots.
LOP_COEDGE *line_candidate(COEDGE *x, position const &p, position const &q, TWEAK *t, SURFACE *sf,
                           LOP_COEDGE *previous = nullptr, bool joined = true, vector dir = vector(0, 0, 0),
                           int sense = 0, position const *root = nullptr) {
    LOP_VERTEX *s = previous && joined ? previous->lop_end() : new LOP_VERTEX(p);
    LOP_VERTEX *e = new LOP_VERTEX(q);
    if (dir.len() == 0.0)
        dir = q - p;
    LOP_EDGE *le = new LOP_EDGE(s, e, new STRAIGHT(root ? *root : p, normalise(dir)), sense);
    LOP_COEDGE *c = new LOP_COEDGE(le, 0, previous, nullptr, x, sf, 0, t);
    new LOP_COEDGE(le, 1, nullptr, nullptr, x->partner(), nullptr, 0, t);
    return c;
}

// The top of the block [0, 4] x [0, 3] x [0, 2] raised to z = 3; x the top's first coedge, the
// vertical edge at its end vertex unchanged. A candidate end off that edge by 2 resabs is
// rejected; by half resabs it goes on, and meets the lateral edge at its end only.
TEST_F(LopChecks, TheLateralEdgeAtAnEnd) {
    struct row {
        double off;
        int want;
    } const rows[] = {{0.0, 1}, {0.5, 1}, {2.0, 0}};
    for (row const &r : rows)
        trial([&] {
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
            FACE *top = b.faces[5];
            one_face_op op(top, plane(position(0, 0, 3), unit_vector(0, 0, 1)));
            COEDGE *x = top->loop()->start();
            position const p = pos_of(x->start()) + vector(0, 0, 1), q = pos_of(x->end()) + vector(0, 0, 1);
            vector const along = normalise(q - p);
            LOP_COEDGE *c = line_candidate(x, p, q + r.off * resabs * along, &op.t, op.tool);
            lop_init();
            EXPECT_EQ(c->check_against_lateral(), r.want) << r.off;
            EXPECT_EQ(lop_error_set(), 0);
        });
}

// A free edge met by the lateral scan rejects and records its error.
TEST_F(LopChecks, AFreeEdgeInTheLateralScan) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *top = b.faces[5];
        one_face_op op(top, plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        COEDGE *x = top->loop()->start();
        // Sever the vertical edge at x's end from one of its faces.
        EDGE *vertical = nullptr;
        for (EDGE *e : b.edges)
            if ((e->start() == x->end() || e->end() == x->end()) && e != x->edge() && e != x->next()->edge())
                vertical = e;
        ASSERT_NE(vertical, nullptr);
        COEDGE *c0 = vertical->coedge(), *c1 = c0->partner();
        c0->set_partner(nullptr);
        c1->set_partner(nullptr);
        LOP_COEDGE *c = line_candidate(x, pos_of(x->start()) + vector(0, 0, 1), pos_of(x->end()) + vector(0, 0, 1),
                                       &op.t, op.tool);
        lop_init();
        EXPECT_EQ(c->check_against_lateral(), 0);
        EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_FREE_EDGE"));
        lop_init();
        c0->set_partner(c1);
        c1->set_partner(c0);
    });
}

// The same body edge met twice in one loop: the two candidates must be the same edge.
TEST_F(LopChecks, APropEdgeNeedsTheSameNewEdge) {
    struct row {
        double reach;
        int want;
    } const rows[] = {{1.0, 1}, {0.75, 0}};
    for (row const &r : rows)
        trial([&] {
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
            FACE *top = b.faces[5];
            one_face_op op(top, plane(position(0, 0, 3), unit_vector(0, 0, 1)));
            COEDGE *x = top->loop()->start()->next();
            position const p = pos_of(x->start()) + vector(0, 0, 1), q = pos_of(x->end()) + vector(0, 0, 1);
            // The earlier candidate stands for x's partner and runs back from q towards p.
            position const back = q + r.reach * (p - q);
            LOP_COEDGE *q_cand = line_candidate(x->partner(), q, back, &op.t, nullptr, nullptr, true, p - q, 0, &p);
            LOP_COEDGE *c = line_candidate(x, p, q, &op.t, op.tool, q_cand, false);
            EXPECT_EQ(c->lop_previous(), q_cand);
            EXPECT_EQ(c->check_against_previous(), r.want) << r.reach;
        });
}

// The partner test: no attribute or no tree on the partner's loop accepts; with the tree the
// candidate must match one of its candidates end for end on an equal curve.
TEST_F(LopChecks, ThePartnerLoopsCandidates) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *top = b.faces[5];
        one_face_op op(top, plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        ASSERT_EQ(op.ok, 1);
        COEDGE *x = top->loop()->start();
        COEDGE *side = x->partner();
        position const p = pos_of(x->start()) + vector(0, 0, 1), q = pos_of(x->end()) + vector(0, 0, 1);
        // On the same line as the top's candidate, its edge reversed.
        LOP_COEDGE *mine = line_candidate(side, q, p, &op.t, nullptr, nullptr, true, q - p, 1, &p);
        EXPECT_EQ(mine->check_against_partner(), 1) << "no attribute on the top's loop";
        int ok = 0;
        ATTRIB_LOP_LOOP *a = new ATTRIB_LOP_LOOP(top->loop(), &op.t, op.tool, ok);
        EXPECT_EQ(mine->check_against_partner(), 1) << "not searched yet";
        // The top's tree: one candidate of x from p to q.
        LOP_COEDGE *m = line_candidate(x, p, q, &op.t, op.tool);
        a->set_root(new coedge_solution(nullptr, nullptr, new coedge_solution(x, m)));
        EXPECT_EQ(mine->check_against_partner(), 1) << "q to p on the same line";
        LOP_COEDGE *off = line_candidate(side, q, p + 0.1 * (q - p), &op.t, nullptr, nullptr, true, q - p, 1, &p);
        EXPECT_EQ(off->check_against_partner(), 0);
        LOP_COEDGE *along = line_candidate(side, q, p, &op.t, nullptr, nullptr, true, q - p, 0, &p);
        EXPECT_EQ(along->check_against_partner(), 0) << "the edge's sense not reversed";
        LOP_COEDGE *other = line_candidate(side, q, p, &op.t, nullptr);
        EXPECT_EQ(other->check_against_partner(), 0) << "a curve running the other way is not equal";
        a->lose();
    });
}

// A circle loop of the hole's wall whose new circle equals, reversed, the kept circle of the
// wall's other loop is rejected; another circle passes.
TEST_F(LopChecks, AClosedCandidateRepeatingAKeptCircle) {
    trial([] {
        obri_test::lop_body b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
        FACE *wall = b.faces.back();
        one_face_op op(wall, cone(position(2, 1.5, 0), unit_vector(0, 0, 1), vector(0.7, 0, 0), 1.0, 0.0, 1.0));
        ASSERT_EQ(op.ok, 1);
        LOOP *first = wall->loop(), *second = first->next();
        ASSERT_NE(second, nullptr);
        COEDGE *x = second->start();
        curve const &kept = first->start()->edge()->geometry()->equation();
        std::unique_ptr<curve> reversed(kept.make_copy());
        reversed->negate();
        for (int same = 0; same < 2; ++same) {
            std::unique_ptr<curve> cand(reversed->make_copy());
            if (!same) {
                cand.reset(kept.make_copy());
                *cand *= translate_transf(vector(0, 0, 1));
            }
            LOP_VERTEX *v = new LOP_VERTEX(cand->eval_position(0.0));
            LOP_EDGE *e = new LOP_EDGE(v, v, make_curve(*cand), 0);
            LOP_COEDGE *c = new LOP_COEDGE(e, 0, nullptr, nullptr, x, op.tool, wall->sense(), &op.t);
            EXPECT_EQ(c->check_closed_duplication(), same ? 0 : 1) << same;
            c->lose();
            e->lose();
            v->lose();
        }
    });
}

}  // namespace

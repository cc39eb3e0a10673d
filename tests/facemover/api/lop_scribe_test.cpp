#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/raising_poll.h"
#include "tests/support/topology_compare.h"

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;

double const pi = 3.14159265358979323846;

using LopScribe = FacemoverTest;

std::vector<EDGE *> edges_of(BODY *b) { return obri_test::walked_edges(b); }

// The edges on the circle about (5, 5, 4) of radius 2 that the scribe made.
std::vector<EDGE *> circle_edges(BODY *b) {
    std::vector<EDGE *> out;
    for (EDGE *e : edges_of(b))
        if (e->geometry() && dynamic_cast<ellipse const *>(&e->geometry()->equation()))
            out.push_back(e);
    return out;
}

// The part of the circle's parameter range an edge covers, and whether its points lie on it.
double covered(EDGE *e) { return e->param_range().length(); }

TEST_F(LopScribe, AFullCircleInsideTheBoxSplitsTheTopFace) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 4));
        obri_test::topology_walk before(b.body);
        curve *c = new ellipse(position(5, 5, 4), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
        int const r = lop_scribe(b.faces[5], c, box(position(2, 2, 3), position(8, 8, 5)), 0);
        EXPECT_NE(r, 0);
        obri_test::topology_walk after(b.body);
        EXPECT_TRUE(after.faults.empty());
        EXPECT_EQ(after.faces, before.faces + 1);
        std::vector<EDGE *> made = circle_edges(b.body);
        ASSERT_EQ(made.size(), 1u);
        EDGE *e = made[0];
        EXPECT_EQ(e->start(), e->end()) << "one closed edge";
        EXPECT_NEAR(covered(e), 2 * pi, 1e-9) << "the whole circle";
        EXPECT_FALSE(e->geometry()->equation().subsetted()) << "the circle stays unbounded";
        for (int k = 0; k < 8; ++k) {
            position const p = e->geometry()->equation().eval_position(k * pi / 4);
            EXPECT_NEAR((p - position(5, 5, 4)).len(), 2, 1e-9);
        }
    });
}

TEST_F(LopScribe, ABoxAroundHalfTheCircleLimitsTheCurve) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 4));
        // The circle about a point of the face's edge y = 10; the box holds its lower half,
        // which ends on that edge.
        obri_test::topology_walk before(b.body);
        curve *c = new ellipse(position(5, 10, 4), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
        int const r = lop_scribe(b.faces[5], c, box(position(2, 7, 3), position(8, 10, 5)), 0);
        EXPECT_NE(r, 0);
        obri_test::topology_walk after(b.body);
        EXPECT_TRUE(after.faults.empty());
        EXPECT_EQ(after.faces, before.faces + 1);
        std::vector<EDGE *> made = circle_edges(b.body);
        ASSERT_FALSE(made.empty());
        double total = 0;
        for (EDGE *e : made) {
            total += covered(e);
            position const s = e->start()->geometry()->coords(), t = e->end()->geometry()->coords();
            EXPECT_NEAR(s.y(), 10, 1e-6);
            EXPECT_NEAR(t.y(), 10, 1e-6);
            EXPECT_LT(edge_mid_pos(e).y(), 9);
            EXPECT_TRUE(e->geometry()->equation().subsetted()) << "the curve limited to the box";
        }
        EXPECT_NEAR(total, pi, 1e-6) << "half the circle";
    });
}

// An error raised at any poll inside the scribe (the evaluators', the allocations') comes out
// of it with the curve, the copies, the cross surface, the records and the tool body freed:
// the sanitizers see no leak. Walks the raising check up until the scribe runs through.
TEST_F(LopScribe, AnErrorAtAnyPollFreesWhatTheScribeHolds) {
    int raised = 0;
    bool through = false;
    for (int k = 1; k < 400 && !through; ++k) {
        trial([&] {
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 4));
            curve *c = new ellipse(position(5, 10, 4), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
            int err = 0;
            {
                obri_test::poll_injection inject;
                obri_test::checks_left = k;
                err = obri_test::trapped([&] { lop_scribe(b.faces[5], c, box(position(2, 7, 3), position(8, 10, 5)), 0); });
                through = obri_test::checks_left > 0;
            }
            if (err != 0)
                ++raised;
            else
                EXPECT_TRUE(through) << k;
        });
    }
    EXPECT_TRUE(through);
    EXPECT_GT(raised, 0);
}

TEST_F(LopScribe, ACurveMissingTheBoxChangesNothing) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 4));
        obri_test::topology_walk before(b.body);
        curve *c = new ellipse(position(5, 5, 4), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
        EXPECT_EQ(lop_scribe(b.faces[5], c, box(position(20, 20, 3), position(30, 30, 5)), 0), 0);
        obri_test::topology_walk after(b.body);
        EXPECT_EQ(after.faces, before.faces);
        EXPECT_EQ(after.edges, before.edges);
    });
}

}  // namespace

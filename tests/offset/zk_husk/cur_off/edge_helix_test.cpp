#include <gtest/gtest.h>

#include <math.h>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/option/option.h"
#include "tests/offset/spacer_test_support.h"
#include "tests/support/raising_poll.h"

using namespace spacer_test;

namespace {

class EdgeHelix : public SpacerTest {};

position const axis_start(0, 0, 0), axis_end(0, 0, 10);

// The body owning an edge through its coedge's wire.
BODY *owner_body(EDGE *e) {
    WIRE *w = e->coedge()->wire();
    if (!w)
        return nullptr;
    if (w->body())
        return w->body();
    return w->shell() && w->shell()->lump() ? w->shell()->lump()->body() : nullptr;
}

}  // namespace

// Two full turns of radius 2 over the axis (0,0,0)-(0,0,10), a quarter turn at height 1.25.
TEST_F(EdgeHelix, RightAndLeftHanded) {
    struct Case {
        int right;
        position quarter;
    } const cases[] = {{1, position(0, 2, 1.25)}, {0, position(0, -2, 1.25)}};
    for (Case const &c : cases) {
        trial([&] {
            EDGE *e = nullptr;
            ASSERT_TRUE(api_edge_helix(axis_start, axis_end, vector(1, 0, 0), 2.0, 5.0, c.right, &e).ok());
            ASSERT_NE(e, nullptr);
            EXPECT_LT(dist(edge_start_pos(e), position(2, 0, 0)), resfit);
            EXPECT_LT(dist(edge_end_pos(e), position(2, 0, 10)), resfit);
            ASSERT_NE(e->geometry(), nullptr);
            curve const &cu = e->geometry()->equation();
            // Every point at radius 2 from the axis, turned by 2 pi z / 5 (or back).
            interval const r = e->param_range();
            double nearest = 1e30;
            for (int i = 0; i <= 200; ++i) {
                position const p = edge_param_pos(e, r.interpolate(i / 200.0));
                EXPECT_NEAR(sqrt(p.x() * p.x() + p.y() * p.y()), 2.0, resfit) << i;
                double const phi = (c.right ? 1 : -1) * 2 * pi * p.z() / 5;
                EXPECT_LT(dist(p, position(2 * cos(phi), 2 * sin(phi), p.z())), 10 * resfit) << i;
            }
            position foot;
            cu.point_perp(c.quarter, foot);
            nearest = dist(foot, c.quarter);
            EXPECT_LT(nearest, resfit);
            // The offset body stays as the edge's owner.
            BODY *b = owner_body(e);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->lump()->shell()->wire()->coedge()->edge(), e);
        });
    }
}

TEST_F(EdgeHelix, RadiusZeroIsTheAxis) {
    trial([&] {
        EDGE *e = nullptr;
        ASSERT_TRUE(api_edge_helix(axis_start, axis_end, vector(1, 0, 0), 0.0, 5.0, 1, &e).ok());
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->geometry()->identity(2), STRAIGHT_TYPE);
        auto const &line = static_cast<straight const &>(e->geometry()->equation());
        EXPECT_LT((line.direction - unit_vector(0, 0, 1)).len(), resnor);
        EXPECT_LT(dist(edge_start_pos(e), axis_start), resabs);
        EXPECT_LT(dist(edge_end_pos(e), axis_end), resabs);
    });
}

TEST_F(EdgeHelix, TracesAndRefusals) {
    trial([&] {
        EDGE *e = nullptr;
        std::string const text = debug_text([&] {
            debug_level api("api", 20);
            EXPECT_TRUE(api_edge_helix(axis_start, axis_end, vector(1, 0, 0), 1.0, 5.0, 1, &e).ok());
        });
        EXPECT_EQ(text.find("calling api_edge_helix\n"), 0u) << text;
        EXPECT_NE(text.find("leaving api_edge_helix: SUCCESS\n"), std::string::npos) << text;
        // No thread, or a start direction along the axis: refused with nothing made.
        e = nullptr;
        EXPECT_EQ(api_edge_helix(axis_start, axis_end, vector(1, 0, 0), 1.0, 0.0, 1, &e).error_number(), API_FAILED);
        EXPECT_EQ(e, nullptr);
        EXPECT_EQ(api_edge_helix(axis_start, axis_end, vector(0, 0, 3), 1.0, 5.0, 1, &e).error_number(), API_FAILED);
        EXPECT_EQ(e, nullptr);
    });
}

// An interrupt raised anywhere inside fails the call and writes no edge; the sanitizers see
// that the laws and lists are freed.
TEST_F(EdgeHelix, RaisingInsideWritesNoEdge) {
    int failed = 0, passed = 0;
    for (int k = 1; k < 400; k += 7) {
        trial([&] {
            EDGE *e = nullptr;
            outcome o;
            {
                obri_test::poll_injection inject;
                obri_test::checks_left = k;
                o = api_edge_helix(axis_start, axis_end, vector(1, 0, 0), 2.0, 5.0, 1, &e);
            }
            if (o.ok()) {
                ++passed;
                EXPECT_NE(e, nullptr);
            } else {
                ++failed;
                EXPECT_EQ(e, nullptr) << k;
            }
        });
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(passed, 0);
}

// With "new_dangling_wires" off the offset body keeps its wire under itself, with no lump: there
// is no first shell to take the edge from, so the call fails and writes no edge.
TEST_F(EdgeHelix, AnOffsetBodyWithoutAShellWritesNoEdge) {
    trial([&] {
        option_header off("new_dangling_wires", 0);
        EDGE *e = nullptr;
        EXPECT_EQ(api_edge_helix(axis_start, axis_end, vector(1, 0, 0), 2.0, 5.0, 1, &e).error_number(), API_FAILED);
        EXPECT_EQ(e, nullptr);
    });
}

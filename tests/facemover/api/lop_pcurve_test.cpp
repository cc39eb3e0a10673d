#include <gtest/gtest.h>

#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "outside/buildkit/coedge_pcurve.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"

namespace {

using CheckPcurve = facemover_test::FacemoverTest;

// The fillet's coedges with their fitted pcurves pass; negated they run backwards, fail, and
// are put right by the repair; without pcurve a plane's coedge passes even when required.
TEST_F(CheckPcurve, FollowsBackwardsAndRepair) {
    obri_test::trial([] {
        EXPECT_EQ(check_pcurve(nullptr, 1, 1), 1);
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EXPECT_EQ(check_pcurve(b.faces[5]->loop()->start(), 1, 0), 1);
        obri_test::lop_body f = obri_test::make_fillet_block_body(10, 10, 10, 2);
        FACE *fillet = f.faces.back();
        COEDGE *c = fillet->loop()->start();
        int n = 0;
        do {
            zk_add_pcurve_to_coedge(c, 0, 0);
            ASSERT_NE(c->geometry(), nullptr);
            EXPECT_EQ(check_pcurve(c, 1, 0), 1);
            c->geometry()->negate();
            EXPECT_EQ(check_pcurve(c, 1, 0), 0) << "backwards";
            EXPECT_EQ(check_pcurve(c, 1, 1), 1) << "repaired";
            EXPECT_EQ(check_pcurve(c, 1, 0), 1);
            ++n;
            c = c->next();
        } while (c != fillet->loop()->start());
        EXPECT_EQ(n, 4);
    });
}

}  // namespace

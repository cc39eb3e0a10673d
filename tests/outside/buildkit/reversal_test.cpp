/*
 * Reverses bodies and checks that face senses, coedge senses and loop order all turn together,
 * that a second reversal restores the block, and that parameter curves are turned along with their
 * coedges.
 */
#include <gtest/gtest.h>

#include "tests/outside/buildkit/buildkit_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/topology_compare.h"

namespace {

using namespace buildkit_test;

class Reversal : public BuildkitTest {};

TEST_F(Reversal, ReversingABlockFlipsEveryFaceAndCoedgeAndTwiceIsTheIdentity) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3));
        // A second block of the same size is left alone as the reference for the comparisons.
        obri_test::block_body same = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3));
        // Loop order and senses are noted beforehand, since the reversal changes both in the same
        // coedge objects.
        std::vector<std::vector<COEDGE *>> before;
        std::vector<std::vector<int>> senses;
        for (FACE *f : b.faces) {
            before.push_back(ring(f->loop()));
            senses.emplace_back();
            for (COEDGE *c : before.back())
                senses.back().push_back(c->sense());
        }
        zk_reverse_body(b.body);
        for (size_t i = 0; i < 6; ++i) {
            FACE *f = b.faces[i];
            EXPECT_EQ(f->sense(), 1);
            std::vector<COEDGE *> const after = ring(f->loop());
            ASSERT_EQ(after.size(), 4u);
            for (size_t j = 0; j < 4; ++j) {
                // Indexed by the old order: the new next is the old previous, (j + 3) % 4, which
                // for j = 0 is coedge 3.
                COEDGE *c = before[i][j];
                EXPECT_NE(c->sense(), senses[i][j]);
                // Still a closed loop, now run the other way.
                EXPECT_EQ(c->next(), before[i][(j + 3) % 4]);
                EXPECT_EQ(c->end(), c->next()->start());
            }
        }
        // An empty string means no difference. Finding one here shows that the comparison notices
        // a reversal, without which the equality after the second one would prove little.
        EXPECT_NE(obri_test::compare_bodies(b.body, same.body), "");
        EXPECT_TRUE(api_reverse_body(b.body).ok());
        EXPECT_EQ(obri_test::compare_bodies(b.body, same.body), "");
    });
}

TEST_F(Reversal, ApiReversalOfANullBodyFails) {
    EXPECT_EQ(api_reverse_body(nullptr).error_number(), api_error("NULL_BODY"));
}

TEST_F(Reversal, ReversedSplineFacesKeepTheirParameterCurves) {
    trial([] {
        FACE *f = make_spface(position(0, 0, 0), 2.0, unit_vector(1, 0, 0), unit_vector(0, 0, 1), 0.2, 1.2, 0.0, 1.5);
        for (COEDGE *c : ring(f->loop()))
            zk_add_pcurve_to_coedge(c, 0, 0);
        // The reversal takes a body, so the lone face is wrapped in a shell and a lump.
        BODY *b = new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
        zk_reverse_body(b);
        for (COEDGE *c : ring(f->loop())) {
            ASSERT_NE(c->geometry(), nullptr);
            // Measured in the coedge's new direction, so a curve left running the old way would
            // fail.
            EXPECT_LT(pcurve_error(c), resfit);
        }
    });
}

}  // namespace

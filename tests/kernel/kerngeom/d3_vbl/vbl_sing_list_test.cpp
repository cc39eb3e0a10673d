// The chain of singular-side records of a vertex blend: untrimmed search, trimming, deep
// copies that own their curves, and the subtype numbers of the blend definitions.

#include <gtest/gtest.h>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/d3_vbl/vbl_sing_list.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/support/modeller_fixture.h"

namespace {

using VblBoundedSingListTest = ModellerTest;

}  // namespace

TEST_F(VblBoundedSingListTest, TrimAndUntrimmedSearch) {
    VBL_SING_LIST *chain = new VBL_SING_LIST(1, new VBL_SING_LIST(3, new VBL_SING_LIST(4, nullptr)));
    EXPECT_EQ(chain->boundary(), 1);
    EXPECT_EQ(chain->next()->boundary(), 3);
    EXPECT_FALSE(chain->trimmed());
    EXPECT_EQ(chain->uv0().u, null);
    EXPECT_EQ(chain->cur(), nullptr);
    EXPECT_EQ(chain->check_untrimmed(), chain);
    chain->trim(par_pos(0.1, 0.2), par_pos(0.3, 0.4), 0.25, 0.5);
    EXPECT_TRUE(chain->trimmed());
    EXPECT_EQ(chain->uv1().v, 0.4);
    EXPECT_EQ(chain->first(), 0.25);
    EXPECT_EQ(chain->second(), 0.5);
    EXPECT_EQ(chain->check_untrimmed(), chain->next());
    chain->next()->trim(par_pos(0, 0), par_pos(1, 1), 0.1, 0.1);
    chain->next()->next()->trim(par_pos(0, 0), par_pos(1, 1), 0.1, 0.1);
    EXPECT_EQ(chain->check_untrimmed(), nullptr);
    chain->kill();
}

TEST_F(VblBoundedSingListTest, CopiesAreDeep) {
    VBL_SING_LIST *chain = new VBL_SING_LIST(0, new VBL_SING_LIST(2, nullptr));
    chain->next()->trim(par_pos(0.5, 0), par_pos(0, 0.5), 0.3, 0.2);
    chain->next()->set_cur(new straight(position(0, 0, 0), x_axis));
    chain->next()->set_cur(new straight(position(1, 0, 0), y_axis));  // the first is deleted
    VBL_SING_LIST *c = chain->copy();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->next(), nullptr);
    EXPECT_EQ(c->next()->next(), nullptr);
    EXPECT_EQ(c->boundary(), 0);
    EXPECT_FALSE(c->trimmed());
    EXPECT_TRUE(c->next()->trimmed());
    EXPECT_EQ(c->next()->second(), 0.2);
    ASSERT_NE(c->next()->cur(), nullptr);
    EXPECT_NE(c->next()->cur(), chain->next()->cur());
    chain->kill();
    // The copy stands alone.
    position P;
    c->next()->cur()->eval(2.0, P);
    EXPECT_EQ(P.y(), 2.0);
    c->kill();
}

TEST_F(VblBoundedSingListTest, BlendKindsHaveTheirOwnNumbers) {
    EXPECT_EQ(VBL_SURF::id(), VBL_SURF::id());
    EXPECT_NE(VBL_SURF::id(), VBL_OFFSURF::id());
    EXPECT_NE(VBL_SURF::id(), exact_spl_sur::id());
}

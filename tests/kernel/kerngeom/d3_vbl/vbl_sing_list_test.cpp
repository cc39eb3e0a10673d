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
    // The second constructor argument becomes next(), so the nested calls link the boundaries in
    // the order 1, 3, 4.
    VBL_SING_LIST *chain = new VBL_SING_LIST(1, new VBL_SING_LIST(3, new VBL_SING_LIST(4, nullptr)));
    EXPECT_EQ(chain->boundary(), 1);
    EXPECT_EQ(chain->next()->boundary(), 3);
    EXPECT_FALSE(chain->trimmed());
    EXPECT_EQ(chain->uv0().u, 0.0);
    EXPECT_EQ(chain->uv1().v, 0.0);
    // n() counts from the record it is called on to the end of the chain, so the head gives 3 and
    // the last record 1.
    EXPECT_EQ(chain->n(), 3);
    EXPECT_EQ(chain->next()->next()->n(), 1);
    EXPECT_EQ(chain->n_untrimmed(), 3);
    EXPECT_EQ(chain->cur(), nullptr);
    EXPECT_EQ(chain->check_untrimmed(), chain);
    // The two numbers each come back under two names: 0.25 through first() and trim_next(), 0.5
    // through second() and trim_prev().
    chain->trim(par_pos(0.1, 0.2), par_pos(0.3, 0.4), 0.25, 0.5);
    EXPECT_TRUE(chain->trimmed());
    EXPECT_EQ(chain->uv1().v, 0.4);
    EXPECT_EQ(chain->first(), 0.25);
    EXPECT_EQ(chain->second(), 0.5);
    EXPECT_EQ(chain->trim_next(), 0.25);
    EXPECT_EQ(chain->trim_prev(), 0.5);
    EXPECT_EQ(chain->n_untrimmed(), 2);
    // The search starts at the record it is called on and returns the first untrimmed one, here
    // boundary 3; once all three are trimmed it returns null.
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
    // Unlike the copy constructor, copy() duplicates the following records too.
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
    // The original goes first, so a curve shared with the copy would already be gone when the copy
    // evaluates it below.
    chain->kill();
    // The copy stands alone.
    position P;
    c->next()->cur()->eval(2.0, P);
    // The second line starts at (1, 0, 0) and runs along y, so parameter 2 gives y = 2; the
    // replaced line along x would give 0.
    EXPECT_EQ(P.y(), 2.0);
    c->kill();
}

TEST_F(VblBoundedSingListTest, CopyConstructorAndAssignmentOwnTheirCurves) {
    VBL_SING_LIST *chain = new VBL_SING_LIST(2, new VBL_SING_LIST(4, nullptr));
    chain->trim(par_pos(0.5, 0.1), par_pos(0.2, 0.6), 0.3, 0.7);
    chain->set_cur(new straight(position(0, 0, 0), x_axis));
    {
        // Copy construction takes the record alone: next() is null and n() is 1 although the
        // source has a successor.
        VBL_SING_LIST one(*chain);
        EXPECT_EQ(one.next(), nullptr);
        EXPECT_EQ(one.n(), 1);
        EXPECT_EQ(one.boundary(), 2);
        EXPECT_TRUE(one.trimmed());
        EXPECT_EQ(one.uv0().u, 0.5);
        EXPECT_EQ(one.uv1().v, 0.6);
        EXPECT_EQ(one.trim_next(), 0.3);
        EXPECT_EQ(one.trim_prev(), 0.7);
        ASSERT_NE(one.cur(), nullptr);
        EXPECT_NE(one.cur(), chain->cur());
        // A different boundary number and a curve of its own make the assignment replace existing
        // values, not just fill empty ones.
        VBL_SING_LIST other(7, nullptr);
        other.set_cur(new straight(position(0, 0, 0), y_axis));
        other = *chain;
        EXPECT_EQ(other.boundary(), 2);
        // Assignment does take over the link, so both records point at boundary 4. Destroying this
        // one at the end of the block must leave that successor alone, because the chain still
        // uses it.
        EXPECT_EQ(other.next(), chain->next());
        EXPECT_EQ(other.trim_prev(), 0.7);
        ASSERT_NE(other.cur(), nullptr);
        EXPECT_NE(other.cur(), chain->cur());
        // Each record deletes its own curve (the sanitizer sees a double delete otherwise).
    }
    position P;
    // Both local records are destroyed by now, so this evaluation needs the chain's own curve to
    // have survived them.
    chain->cur()->eval(2.0, P);
    EXPECT_EQ(P.x(), 2.0);
    chain->kill();
}

TEST_F(VblBoundedSingListTest, BlendKindsHaveTheirOwnNumbers) {
    // Repeated calls must give the same number, not a fresh one each time.
    EXPECT_EQ(VBL_SURF::id(), VBL_SURF::id());
    EXPECT_NE(VBL_SURF::id(), VBL_OFFSURF::id());
    EXPECT_NE(VBL_SURF::id(), exact_spl_sur::id());
}

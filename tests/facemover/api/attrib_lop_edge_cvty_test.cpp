/*
 * Checks the attribute that holds an edge's convexity: its identity, its value, the operations it
 * refuses and how two of them merge. A block body or a filleted block supplies the edges. Work
 * inside `trial` is rolled back when the trial ends, while work inside `in_board` stays, so the
 * merge test builds in a board, changes the value in a trial and reads it again afterwards.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/topology_compare.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

using LopCvtyAttrib = FacemoverTest;

TEST_F(LopCvtyAttrib, RegisteredUnderTheSystemAttributes) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        ATTRIB_LOP_EDGE_CVTY *a = new ATTRIB_LOP_EDGE_CVTY(b.edges[0]);
        EXPECT_EQ(a->convexity(), cvty_convex) << "computed at once on its edge";
        EXPECT_STREQ(a->type_name(), "lop_edge_cvty_att");
        EXPECT_EQ(a->identity(0), ATTRIB_LOP_EDGE_CVTY_TYPE);
        // Level 0 asks for the most derived type and level 3 is that same class counted from the
        // base, so both give one answer. Level 4 lies deeper than the class and gives -1.
        EXPECT_EQ(a->identity(3), ATTRIB_LOP_EDGE_CVTY_TYPE);
        EXPECT_EQ(a->identity(2), ATTRIB_SYS_TYPE);
        EXPECT_EQ(a->identity(4), -1);
        EXPECT_TRUE(is_ATTRIB_LOP_EDGE_CVTY(a));
        EXPECT_EQ(find_lop_cvty_attrib(b.edges[0]), a);
        EXPECT_EQ(find_lop_cvty_attrib(b.edges[1]), nullptr);
        // An assertion, since the next check dereferences this pointer.
        ASSERT_NE(ATTRIB_LOP_EDGE_CVTY::free_list().data, nullptr);
        EXPECT_STREQ(ATTRIB_LOP_EDGE_CVTY::free_list().data->name, "lop_edge_cvty_att");
        ATTRIB_LOP_EDGE_CVTY *bare = new ATTRIB_LOP_EDGE_CVTY(static_cast<ENTITY *>(nullptr));
        EXPECT_EQ(bare->convexity(), cvty_unknown) << "no owner: not computed";
        EXPECT_TRUE(*a == *bare) << "any two compare equal";
        bare->lose();
    });
}

TEST_F(LopCvtyAttrib, SavingCopyingAndCopyAreRefused) {
    int const refused = lop_code("LOP_TWK_BAD_OP_ON_ATT");
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        ATTRIB_LOP_EDGE_CVTY *a = new ATTRIB_LOP_EDGE_CVTY(b.edges[3]);
        FILE *fp = tmpfile();
        ENTITY_LIST list;
        // Only the body is listed. The save meets the attribute by walking down to the edge that
        // carries it.
        list.add(b.body);
        EXPECT_EQ(api_save_entity_list(fp, 1, list).error_number(), refused);
        fclose(fp);
        EXPECT_EQ(obri_test::trapped([&] { a->copy(); }), refused);
    });
}

// The copy that history keeps works: a merge changes the value and the rollback restores it.
TEST_F(LopCvtyAttrib, MergeByClassAndTheHistoryCopy) {
    obri_test::lop_body f;
    ATTRIB_LOP_EDGE_CVTY *spring = nullptr, *plain = nullptr;
    EDGE *spring_edge = nullptr, *plain_edge = nullptr;
    // Built in a board so that both attributes outlive this block and their values become the
    // state the later trial returns to.
    obri_test::in_board([&] {
        f = obri_test::make_fillet_block_body(10, 10, 10, 2);
        for (EDGE *e : f.edges)
            if (lop_calc_convexity(e, resnor) == cvty_tangent_convex && spring_edge == nullptr)
                spring_edge = e;
        plain_edge = f.edges[1];
        spring = new ATTRIB_LOP_EDGE_CVTY(spring_edge);
        plain = new ATTRIB_LOP_EDGE_CVTY(plain_edge);
    });
    ASSERT_NE(spring_edge, nullptr);
    ASSERT_EQ(spring->convexity(), cvty_tangent_convex);
    ASSERT_EQ(plain->convexity(), cvty_convex);
    trial([&] {
        // The second argument says whether the owner is going away; with 1 the value stays even
        // though `plain_edge` carries an attribute.
        spring->merge_owner(plain_edge, 1);
        EXPECT_EQ(spring->convexity(), cvty_tangent_convex) << "the owner deleted: nothing changes";
        spring->merge_owner(f.edges[0], 0);
        EXPECT_EQ(spring->convexity(), cvty_tangent_convex) << "no attribute on the other: nothing changes";
        spring->merge_owner(plain_edge, 0);
        EXPECT_EQ(spring->convexity(), cvty_convex) << "tangent meets convex: convex";
    });
    EXPECT_EQ(spring->convexity(), cvty_tangent_convex) << "the history copy put the old value back";
    // The board's work was kept, so the body has to be lost explicitly.
    obri_test::in_board([&] { obri_test::lose_body_tree(f.body); });
}

}  // namespace

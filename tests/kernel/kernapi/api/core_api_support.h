#pragma once
// Shared pieces of the core api tests: a block body made in an operation of its own, and the
// model-space positions of its vertices read back independently of the enquiries.

#include <gtest/gtest.h>

#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace core_api_test {

using entity_test::bulletin_count;
using entity_test::operation;

inline position const block_low(1.0, 2.0, 3.0);
inline position const block_high(4.0, 6.0, 9.0);

// The block in its own noted state, so that what a test does next is a state of its own.
inline obri_test::block_body noted_block() {
    obri_test::block_body b;
    operation([&] { b = obri_test::make_block_body(block_low, block_high); });
    note_state();
    return b;
}

// The corner of vertex i of the block in the block's own coordinates.
inline position block_corner(int i) { return obri_test::block_detail::corner(block_low, block_high, i); }

// Ends the body in an operation; the fixture's free-list check then sees whether it was whole.
inline void retire(BODY *body) {
    operation([&] { obri_test::lose_body_tree(body); });
}

inline void expect_near(position const &a, position const &b, double tol = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

// The last noted state undone, checked, then done again.
template <class F, class G>
void roll_back_and_forth(F check_before, G check_after) {
    DELTA_STATE *ds = note_state();
    ASSERT_NE(ds, nullptr);
    change_state(ds);
    check_before();
    change_state(ds);
    check_after();
}

}  // namespace core_api_test

/*
 * Tests the undo history the part manager keeps in a list of its own when history is not
 * distributed. A state is opened by start_delta_state_nd and closed by note_delta_state_nd;
 * rolling, naming and pruning then work along the list. The block's x grows by 1 with a move, so x
 * after a roll tells which states are undone. Rolls return the number of states passed, negative
 * for back, and stop at the ends of the list.
 */
#include "part/pmhusk/part_state_list.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <string>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_state.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "part/pmhusk/part_history.h"
#include "part/pmhusk/pm_errmod.h"
#include "tests/part/part_fixture.h"
#include "tests/support/block_body.h"

namespace {

using namespace part_test;

// History kept in the part manager's own list: each state moves one block by 1 along x, so
// the block's x tells the state the model is in.
class StateList : public PartTest {
protected:
    obri_test::block_body b;
    void SetUp() override {
        PartTest::SetUp();
        // The option has to be 0 before the mode is reset, because the mode is settled from it;
        // the assert checks what came out.
        distributed_history_option.push(0);
        reset_history_mode_for_test();
        ASSERT_EQ(distributed_history(), 0);
        operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
        // The block's making stays behind every state of the list.
        DELTA_STATE *made = nullptr;
        ASSERT_TRUE(api_note_state(made).ok());
    }
    void TearDown() override {
        // The states go before the body, and the keep count goes back to -1, so that a limit set
        // by one test does not reach the next.
        delete_all_states_nd();
        set_number_of_states_to_keep_nd(-1);
        EXPECT_TRUE(api_del_entity(b.body).ok());
        distributed_history_option.pop();
        reset_history_mode_for_test();
        PartTest::TearDown();
    }
    void move() { ASSERT_TRUE(api_apply_transf(b.body, translate_transf(vector(1, 0, 0))).ok()); }
    // One noted state holding one move.
    void state() {
        start_delta_state_nd();
        move();
        // The 0 is the number of states still open after the note.
        EXPECT_EQ(note_delta_state_nd(outcome(0)), 0);
    }
    double x() const { return get_owner_transf(b.body).translation().x(); }
};

TEST_F(StateList, RollBackThenNoteDiscardsTheStatesAhead) {
    state();
    state();
    EXPECT_EQ(nd_depth_for_test(), 2);
    EXPECT_EQ(roll_n_states_nd(-1), -1);
    EXPECT_EQ(x(), 1.0);
    EXPECT_TRUE(can_roll_forward_nd());
    EXPECT_TRUE(can_roll_back_nd());
    // The new state starts from x 1 and takes the place of the one rolled back, so the depth stays
    // 2 rather than 3.
    state();
    EXPECT_FALSE(can_roll_forward_nd());
    EXPECT_EQ(x(), 2.0);
    EXPECT_EQ(nd_depth_for_test(), 2);
    EXPECT_EQ(roll_n_states_nd(-2), -2);
    EXPECT_EQ(x(), 0.0);
    EXPECT_FALSE(can_roll_back_nd());
}

TEST_F(StateList, RollingByACountStopsAtTheEnds) {
    struct {
        char const *what;
        int n;
        int rolled;
        double x;
    } const cases[] = {
        {"back past the root", -5, -2, 0.0},
        {"the most negative count", INT_MIN, -2, 0.0},
        {"forward past the newest", 7, 0, 2.0},
        {"nothing", 0, 0, 2.0},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        state();
        state();
        // INT_MIN has no positive counterpart in int, so the roll must not depend on negating the
        // count.
        EXPECT_EQ(roll_n_states_nd(c.n), c.rolled);
        EXPECT_EQ(x(), c.x);
        if (c.rolled < 0) {
            EXPECT_EQ(roll_n_states_nd(INT_MAX), -c.rolled);
            EXPECT_EQ(x(), 2.0);
        }
        delete_all_states_nd();
        // Moves the block back to 0, with the list emptied before and after, so that the next row
        // starts from the same place.
        ASSERT_TRUE(api_apply_transf(b.body, translate_transf(vector(-x(), 0, 0))).ok());
        delete_all_states_nd();
    }
}

TEST_F(StateList, RollingToANameFindsItBehindAndAhead) {
    state();
    name_current_state_nd("first");
    state();
    state();
    name_current_state_nd("third");
    // From x 3 to x 1: the third and second states are undone, and the named state itself stays in
    // force.
    EXPECT_EQ(roll_to_named_state_nd("first"), -2);
    EXPECT_EQ(x(), 1.0);
    EXPECT_EQ(roll_to_named_state_nd("third"), 2);
    EXPECT_EQ(x(), 3.0);
    EXPECT_EQ(roll_to_named_state_nd("nowhere"), 0);
    EXPECT_EQ(x(), 3.0);
    // The names start and end reach the two ends although no state here was given them.
    EXPECT_EQ(roll_to_named_state_nd("start"), -3);
    EXPECT_EQ(x(), 0.0);
    EXPECT_EQ(roll_to_named_state_nd("end"), 3);
    EXPECT_EQ(x(), 3.0);
    name_current_state_nd(nullptr);
    EXPECT_EQ(roll_to_named_state_nd("third"), 0);
}

TEST_F(StateList, AHiddenStateIsRolledButNotCounted) {
    state();
    move();  // outside any state
    close_open_states_nd();
    // Root, noted state and hidden state are three nodes; the depth counts the noted one alone.
    EXPECT_EQ(nd_node_count_for_test(), 3);
    EXPECT_EQ(nd_depth_for_test(), 1);
    EXPECT_EQ(x(), 2.0);
    // Back from the hidden node: it and one real state.
    EXPECT_EQ(roll_n_states_nd(-1), -1);
    EXPECT_EQ(x(), 0.0);
    // Forward does not stop before the hidden state.
    EXPECT_EQ(roll_n_states_nd(1), 1);
    EXPECT_EQ(x(), 2.0);
}

TEST_F(StateList, ClosingWhenNotAtTheNewestUndoesTheLooseChanges) {
    state();
    state();
    EXPECT_EQ(roll_n_states_nd(-1), -1);
    move();
    close_open_states_nd();
    // The loose move took x from 1 to 2 and is undone, which leaves the state ahead within reach.
    EXPECT_EQ(x(), 1.0);
    EXPECT_EQ(nd_node_count_for_test(), 3);
    EXPECT_TRUE(can_roll_forward_nd());
}

TEST_F(StateList, ClosingOpenStatesNotesThemOnce) {
    EXPECT_EQ(start_delta_state_nd(), 1);
    EXPECT_EQ(start_delta_state_nd(), 2);
    move();
    close_open_states_nd();
    EXPECT_EQ(nd_depth_for_test(), 1);
    EXPECT_EQ(start_delta_state_nd(), 1);  // the count was left at 0
    note_delta_state_nd(outcome(0));
}

TEST_F(StateList, OnlyTheOutermostSuccessfulNoteMakesAState) {
    EXPECT_EQ(start_delta_state_nd(), 1);
    EXPECT_EQ(start_delta_state_nd(), 2);
    move();
    // The inner note only lowers the open count from 2 to 1; its changes wait for the outer one.
    EXPECT_EQ(note_delta_state_nd(outcome(0)), 1);
    EXPECT_EQ(nd_depth_for_test(), 0);
    EXPECT_EQ(note_delta_state_nd(outcome(0)), 0);
    EXPECT_EQ(nd_depth_for_test(), 1);
    EXPECT_EQ(note_delta_state_nd(outcome(0)), 0);  // nothing open
    start_delta_state_nd();
    move();
    // A failed outcome closes the state without adding one to the list.
    EXPECT_EQ(note_delta_state_nd(outcome(API_FAILED)), 0);
    EXPECT_EQ(nd_depth_for_test(), 1);
    close_open_states_nd();
}

TEST_F(StateList, TheOutermostNotePrintsAndClearsTheWarnings) {
    start_delta_state_nd();
    start_delta_state_nd();
    // The warning waits through the inner note, which prints nothing.
    sys_warning(PM_NO_PART_NAME);
    testing::internal::CaptureStdout();
    note_delta_state_nd(outcome(0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    note_delta_state_nd(outcome(0));
    std::string const printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("No part name set for PART::save"), std::string::npos) << printed;
    int *list = nullptr;
    EXPECT_EQ(get_warnings(list), 0);
}

TEST_F(StateList, KeepingALimitDropsTheOldest) {
    for (int i = 0; i < 4; ++i)
        state();
    // Of states 1 to 4 the first two go, which is the 2 returned. The fifth state then pushes out
    // the third, so a full roll back undoes 5 and 4 and stops at x 3.
    EXPECT_EQ(set_number_of_states_to_keep_nd(2), 2);
    EXPECT_EQ(nd_depth_for_test(), 2);
    state();
    EXPECT_EQ(nd_depth_for_test(), 2);
    // Back as far as kept: the oldest kept state undone, and no further.
    EXPECT_EQ(roll_n_states_nd(-9), -2);
    EXPECT_EQ(x(), 3.0);
    EXPECT_EQ(roll_n_states_nd(-1), 0);
    EXPECT_EQ(x(), 3.0);
    EXPECT_EQ(roll_n_states_nd(9), 2);
    EXPECT_EQ(x(), 5.0);
}

TEST_F(StateList, KeepingNoStatesDeletesEveryNote) {
    state();
    state();
    EXPECT_EQ(set_number_of_states_to_keep_nd(0), 2);
    // The note is dropped at once but the move stays in the model, so x reaches 3 with nothing to
    // roll back.
    state();
    EXPECT_EQ(nd_depth_for_test(), 0);
    EXPECT_FALSE(can_roll_back_nd());
    EXPECT_EQ(x(), 3.0);
}

TEST_F(StateList, Pruning) {
    struct {
        char const *what;
        int (*prune)();
        int deleted;
        int depth_after;
        bool back_after;
        bool forward_after;
    } const cases[] = {
        {"following", delete_following_states_nd, 1, 1, true, false},
        // The current state goes with the earlier ones, and the one ahead could never be
        // reached again: it goes too.
        {"previous", delete_previous_states_nd, 2, 0, false, false},
        {"all", delete_all_states_nd, 2, 0, false, false},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        state();
        state();
        // Leaves one state behind and one ahead, with x at 1; pruning forgets states and must not
        // move the block.
        roll_n_states_nd(-1);
        EXPECT_EQ(c.prune(), c.deleted);
        EXPECT_EQ(nd_depth_for_test(), c.depth_after);
        EXPECT_EQ(can_roll_back_nd() != 0, c.back_after);
        EXPECT_EQ(can_roll_forward_nd() != 0, c.forward_after);
        EXPECT_EQ(x(), 1.0);
        delete_all_states_nd();
        EXPECT_EQ(nd_node_count_for_test(), 0);
        ASSERT_TRUE(api_apply_transf(b.body, translate_transf(vector(-x(), 0, 0))).ok());
        delete_all_states_nd();
    }
}

TEST_F(StateList, TheDistributedCallsHandOver) {
    // With distribution off these calls work on the part manager's own list, so null will do for
    // the stream.
    EXPECT_EQ(start_delta_state(), 1);
    move();
    EXPECT_EQ(note_delta_state(outcome(0)), 0);
    name_current_state("one", nullptr);
    EXPECT_TRUE(can_roll_back(nullptr));
    int done = 7;
    EXPECT_TRUE(roll_to_named_state("start", nullptr, done));
    EXPECT_EQ(done, -1);
    EXPECT_TRUE(can_roll_forward(nullptr));
    EXPECT_EQ(roll_n_states(1, nullptr), 1);
    // After the roll forward nothing lies ahead, so no state is inactive.
    EXPECT_EQ(delete_inactive_states(nullptr), 0);
    EXPECT_EQ(delete_all_states(nullptr), 1);
}

TEST_F(StateList, TracesAtLevel30) {
    captured_file out;
    FILE *was = get_debug_file_ptr();  // set_ answers the new file
    set_debug_file_ptr(out.fp());
    roll_utl_module_header.level = 30;
    state();
    roll_n_states_nd(-1);
    roll_utl_module_header.level = 0;
    set_debug_file_ptr(was);
    std::string const text = out.text();
    EXPECT_NE(text.find("roll_utl::note_state\n"), std::string::npos);
    // The roll is traced once it is done, with its signed count.
    EXPECT_NE(text.find("roll_utl::roll_n_states(After Roll -1)\n"), std::string::npos);
}

}  // namespace

/*
 * Drives the part manager through its api functions, which answer with an outcome and hand results
 * back through reference arguments. The fixture runs the real start-up, so the background part
 * comes from there, and stops the manager afterwards if a test has not. Several result variables
 * are given odd values before a call, so that a check shows whether the call wrote to them. A
 * started state is closed by a note, and an open one can make a later deletion of states refuse.
 */
#include "part/pmhusk/pm_api.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "part/partbook.h"
#include "tests/part/part_fixture.h"
#include "tests/support/block_body.h"

namespace {

using part_test::captured_file;
using part_test::operation;

// The part manager started by its own start-up.
class PmApi : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        // The mode is reset before the start-up so that a mode settled by an earlier test does not
        // carry over.
        reset_history_mode_for_test();
        set_next_part_id(1);
        ASSERT_TRUE(api_initialize_part_manager().ok());
    }
    void TearDown() override {
        ActivePart.SetActivePart(nullptr);
        // StartAndStopAreCounted ends with the manager stopped, and one more stop would fail with
        // API_FAILED.
        if (backgroundPart != nullptr) {
            EXPECT_TRUE(api_terminate_part_manager().ok());
        }
        release_empty_part_registry();
        set_next_part_id(1);
        reset_history_mode_for_test();
        ModellerTest::TearDown();
    }
};

TEST_F(PmApi, StartAndStopAreCounted) {
    ASSERT_NE(backgroundPart, nullptr);
    EXPECT_EQ(backgroundPart->history_stream(), get_default_stream());
    EXPECT_EQ(backgroundPart->get_history_index(get_default_stream()), -1);
    // The second start beside the fixture's: the first stop below merely lowers the count, and the
    // second deletes the parts and the background part.
    EXPECT_TRUE(api_initialize_part_manager().ok());
    new HASHTABLE_PART;
    EXPECT_TRUE(api_terminate_part_manager().ok());
    EXPECT_NE(backgroundPart, nullptr);
    EXPECT_EQ(count_parts(), 1);
    EXPECT_TRUE(api_terminate_part_manager().ok());
    EXPECT_EQ(backgroundPart, nullptr);
    EXPECT_EQ(count_parts(), 0);
    EXPECT_NE(get_default_stream(), nullptr);
    EXPECT_EQ(api_terminate_part_manager().error_number(), API_FAILED);
}

TEST_F(PmApi, TheCalls) {
    auto *part = new HASHTABLE_PART;
    part->attach_history_stream();
    APOINT *loose = nullptr;
    obri_test::block_body b;
    operation([&] {
        loose = new APOINT(position(0, 0, 0));
        b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
    });
    part->add(b.body);
    int count = -1;
    ASSERT_TRUE(api_pm_start_state(count).ok());
    EXPECT_EQ(count, 0);
    DELTA_STATE *before = part->history_stream()->get_active_ds();
    // Noting runs without a board of its own: in one, the distribution would be refused.
    ASSERT_TRUE(api_pm_note_state(outcome(0), count).ok());
    EXPECT_EQ(count, 0);
    EXPECT_NE(part->history_stream()->get_active_ds(), before);
    ASSERT_TRUE(api_pm_start_state(count).ok());
    outcome const moved = api_apply_transf(b.body, translate_transf(vector(1, 0, 0)));
    ASSERT_TRUE(api_pm_note_state(moved, count).ok());
    ASSERT_TRUE(api_pm_name_state("moved", part->history_stream()).ok());
    unsigned long id = 9;
    PART *in = part;
    ASSERT_TRUE(api_pm_entity_id(loose, id, in).ok());
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(in, nullptr);
    ASSERT_TRUE(api_pm_entity_id(b.body, id, in).ok());
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(in, part);
    ENTITY *found = loose;
    ASSERT_TRUE(api_pm_lookup_entity(77, part, found).ok());
    EXPECT_EQ(found, nullptr);
    ENTITY_LIST list;
    ASSERT_TRUE(api_pm_part_entities(part, nullptr, list).ok());
    EXPECT_EQ(list.count(), 1);
    int done = -7;
    ASSERT_TRUE(api_pm_roll_to_state("nowhere", part->history_stream(), done).ok());
    // An unknown name is no error and leaves the count of states rolled as it was.
    EXPECT_EQ(done, -7);
    ASSERT_TRUE(api_pm_roll_n_states(-1, part->history_stream(), done).ok());
    EXPECT_EQ(done, -1);
    ASSERT_TRUE(api_pm_roll_to_state("moved", part->history_stream(), done).ok());
    // The roll back by one undid the move, so the named state lies one ahead.
    EXPECT_EQ(done, 1);
    auto *empty = new HISTORY_STREAM;
    // Stripped of its states, the stream has nothing a name could go on.
    empty->delete_delta_states();
    EXPECT_EQ(api_pm_name_state("x", empty).error_number(), PM_NO_STATE_TO_NAME);
    delete empty;
    captured_file out;
    ASSERT_TRUE(api_pm_save_part(out.fp(), 1, part, 0).ok());
    // The save left the file at its end; the load has to read from the start.
    rewind(out.fp());
    auto *other = new HASHTABLE_PART;
    ENTITY_LIST loaded;
    ASSERT_TRUE(api_pm_load_part(out.fp(), 1, other, 0, loaded).ok());
    EXPECT_EQ(other->count(), 1);
    // With the option at 1 the state opened next makes the deletion refuse; once it is popped, the
    // same call goes through.
    check_open_states_option.push(1);
    ASSERT_TRUE(api_pm_start_state(count).ok());
    EXPECT_EQ(api_pm_delete_all_states(part->history_stream()).error_number(), PM_UNBALANCED_STATES);
    check_open_states_option.pop();
    ASSERT_TRUE(api_pm_delete_all_states(part->history_stream()).ok());
    // No part holds this point, so no part will delete it.
    EXPECT_TRUE(api_del_entity(loose).ok());
}

TEST_F(PmApi, TracesWithTheFunctionsNames) {
    captured_file out;
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    api_module_header.level = 20;
    int count = 0;
    api_pm_start_state(count);
    api_pm_note_state(outcome(0), count);
    api_terminate_part_manager();
    // The stop comes before the start, so the manager is running again when the test ends.
    api_initialize_part_manager();
    api_module_header.level = 0;
    set_debug_file_ptr(was);
    std::string const text = out.text();
    // The leaving lines are matched up to the colon; what follows it is left open.
    for (char const *line : {"calling api_pm_start_state\n", "calling api_pm_note_state\n", "leaving api_pm_note_state: ",
                             "calling api_terminate_part_manager\n", "leaving api_terminate_part_manager: ",
                             "calling api_initialize_part_manager\n", "leaving api_initialize_part_manager: "})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

}  // namespace

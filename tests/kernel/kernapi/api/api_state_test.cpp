#include "kernel/kernapi/api/api_state.h"

#include <gtest/gtest.h>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "tests/kernel/kernapi/api/core_api_support.h"

namespace {

using namespace core_api_test;

class CoreApiState : public ModellerTest {};

TEST_F(CoreApiState, NotedStatesRollTheModel) {
    TEST_ENT *e = nullptr;
    operation([&] { e = new TEST_ENT(1); });
    DELTA_STATE *made = nullptr;
    ASSERT_TRUE(api_note_state(made).ok());
    ASSERT_NE(made, nullptr);
    operation([&] { e->set_value(2); });
    DELTA_STATE *changed = nullptr;
    ASSERT_TRUE(api_note_state(changed).ok());
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed, made);
    ASSERT_TRUE(api_change_state(changed).ok());
    EXPECT_EQ(e->value(), 1);
    // The plain frame opens no board of its own.
    EXPECT_EQ(get_default_stream()->get_current_ds(), nullptr);
    ASSERT_TRUE(api_change_state(changed).ok());
    EXPECT_EQ(e->value(), 2);
    operation([&] { e->lose(); });
}

TEST_F(CoreApiState, NothingToNoteIsAFailure) {
    TEST_ENT *e = nullptr;
    operation([&] { e = new TEST_ENT(1); });
    DELTA_STATE *ds = nullptr;
    ASSERT_TRUE(api_note_state(ds).ok());
    // Nothing recorded since.
    DELTA_STATE *again = ds;
    EXPECT_EQ(api_note_state(again).error_number(), API_FAILED);
    EXPECT_EQ(again, nullptr);
    // With "logging" off the operation is not kept as a state.
    logging_option.push(0);
    operation([&] { e->set_value(5); });
    DELTA_STATE *unlogged = ds;
    EXPECT_EQ(api_note_state(unlogged).error_number(), API_FAILED);
    EXPECT_EQ(unlogged, nullptr);
    logging_option.pop();
    EXPECT_EQ(e->value(), 5);
    operation([&] { e->lose(); });
}

TEST_F(CoreApiState, NullStatesAndDeletion) {
    EXPECT_EQ(api_change_state(nullptr).error_number(), NULL_DELTA);
    EXPECT_TRUE(api_delete_ds(nullptr).ok());
    // With checking off a null state is simply not rolled to.
    api_checking_option.push(0);
    EXPECT_TRUE(api_change_state(nullptr).ok());
    api_checking_option.pop();
    TEST_ENT *e = nullptr;
    operation([&] { e = new TEST_ENT(1); });
    DELTA_STATE *made = nullptr;
    ASSERT_TRUE(api_note_state(made).ok());
    operation([&] { e->set_value(3); });
    DELTA_STATE *set = nullptr;
    ASSERT_TRUE(api_note_state(set).ok());
    // The newest state deleted: the stream no longer holds it and still rolls what is left.
    ASSERT_TRUE(api_delete_ds(set).ok());
    EXPECT_NE(get_default_stream()->get_active_ds(), set);
    EXPECT_EQ(e->value(), 3);
    operation([&] { e->lose(); });
}

}  // namespace

/*
 * Checks the part manager's table of nine error messages from both ends: by position, through the
 * module object, and by code, through the general lookups for identifier, text and module.
 */
#include "part/pmhusk/pm_errmod.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/part/part_fixture.h"

namespace {

TEST(PmErrmod, TheMessagesInTheirOrder) {
    struct {
        int code;
        char const *ident;
        char const *text;
    } const cases[] = {
        {PM_HM_RESTORE_NOT_EMPTY, "PM_HM_RESTORE_NOT_EMPTY", "Part not empty.  History not restored"},
        {PM_HM_RESTORE_UNDISTRIBUTED, "PM_HM_RESTORE_UNDISTRIBUTED", "Not distributing history.  History not restored"},
        {PM_HM_SAVE_UNDISTRIBUTED, "PM_HM_SAVE_UNDISTRIBUTED", "Not distributing history.  History not saved"},
        {PM_HM_CANT_CHANGE_DISTRIBUTE_MODE, "PM_HM_CANT_CHANGE_DISTRIBUTE_MODE",
         "History mode already established.  Option reset."},
        {PM_HM_HISTORY_CONFLICT, "PM_HM_HISTORY_CONFLICT", "attempt to merge history by moving entities between parts"},
        {PM_NO_PART_NAME, "PM_NO_PART_NAME", "No part name set for PART::save"},
        {PM_NO_STATE_TO_NAME, "PM_NO_STATE_TO_NAME", "attempt to name state when no state exists"},
        {PM_CANNOT_OPEN_FILE, "PM_CANNOT_OPEN_FILE", "cannot open file"},
        {PM_UNBALANCED_STATES, "PM_UNBALANCED_STATES",
         "api_pm_start_state and api_pm_note_state unbalanced when balance expected"},
    };
    EXPECT_STREQ(part_pmhusk_errmod.module(), "part/pmhusk");
    // The count is checked apart from the rows, so a message added to the module without a row
    // here is noticed.
    EXPECT_EQ(part_pmhusk_errmod.count(), 9);
    int i = 0;
    for (auto const &c : cases) {
        SCOPED_TRACE(c.ident);
        // Codes are compared by position, so two messages that swap places in the module fail here
        // even if their texts are right.
        EXPECT_EQ(c.code, part_pmhusk_errmod.message_code(i++));
        EXPECT_STREQ(find_err_ident(c.code), c.ident);
        EXPECT_STREQ(find_err_mess(c.code), c.text);
        EXPECT_STREQ(find_err_module(c.code), "part/pmhusk");
    }
}

}  // namespace

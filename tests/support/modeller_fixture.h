#pragma once
// A test that leaves the modeller as it found it: no free-list item in use, options and
// debug levels back at their defaults, no error handling left open, no board left open.
// History is deleted at the end, with the entities only history held, as stopping the
// modeller does.

#include <gtest/gtest.h>

#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "kernel/kernutil/option/option.h"

class ModellerTest : public ::testing::Test {
protected:
    void SetUp() override {
        in_use_ = check_free_lists();
        ASSERT_TRUE(initialize_kernel());
    }
    void TearDown() override {
        terminate_kernel();
        EXPECT_EQ(error_nesting(), 0);
        if (HISTORY_STREAM *s = find_default_stream()) {
            EXPECT_EQ(s->nesting_level(), 0) << "bulletin board left open";
        }
        clear_debug_lists();
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use_) << "free-list items left in use";
        for (option_header *o = get_option_list(); o; o = o->next())
            EXPECT_EQ(o->current_value(), o->default_value()) << "option left set: " << o->name();
        for (module_debug *m = get_module_list(); m; m = m->next())
            EXPECT_EQ(m->level, 0u) << "debug level left set: " << m->name();
    }
private:
    int in_use_ = 0;
};

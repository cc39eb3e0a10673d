/*
 * Starts, stops and restarts the modeller and checks what is left behind: trace text, callback
 * runs, error numbers, option values, entity counts and the stored file information. SetUp starts
 * the modeller through api_start_modeller for each test, and a test that stops it or gives up the
 * fixture's start must start it again before it returns. The counter behind the restart callback
 * is global, so SetUp clears it before its own start.
 */
#include <gtest/gtest.h>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/savres/file_info.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/heap/heap_errmod.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using namespace entity_test;

int restarts = 0;
void count_restart() { ++restarts; }
restart_callback restart_counter(count_restart);

class ModellerLife : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        // Read before the start below, since afterwards modeller_started() is true in either case.
        bool const first = !modeller_started();
        restarts = 0;
        ASSERT_TRUE(api_start_modeller(0).ok());
        // The first start of the process is no restart.
        if (first) {
            EXPECT_EQ(restarts, 0);
        }
    }
};

TEST_F(ModellerLife, StaticInitialisationHasFinishedAtLoad) {
    EXPECT_TRUE(static_init_done());
    EXPECT_TRUE(modeller_started());
}

TEST_F(ModellerLife, StartTracesOnlyItsExit) {
    captured_file out;
    {
        debug_file_scope file(out.fp());
        debug_level_scope level("api", DEBUG_FLOW);
        api_start_modeller(0);
    }
    EXPECT_EQ(out.text(), "leaving api_start_modeller: SUCCESS\n");
}

TEST_F(ModellerLife, OnlyARestartRunsTheRestartCallbacks) {
    restarts = 0;
    ASSERT_TRUE(api_start_modeller(0).ok());
    EXPECT_EQ(restarts, 1);
    ASSERT_TRUE(api_start_modeller(0, "unused", 0).ok());
    EXPECT_EQ(restarts, 2);
}

TEST_F(ModellerLife, StopReportsAnEntityOnlyTheApplicationHolds) {
    TEST_ENT *held;
    {
        logging_off_scope quiet;
        // Made while logging is off, so no history holds it. The stop deletes history but cannot
        // reach this entity, and reports the memory as in use.
        held = new TEST_ENT(1);
    }
    outcome r = api_stop_modeller();
    EXPECT_EQ(r.error_number(), FREELIST_IN_USE);
    EXPECT_STREQ(find_err_mess(r.error_number()), "OBRI memory still in use after api_stop_modeller");
    {
        logging_off_scope quiet;
        held->lose();
    }
    EXPECT_TRUE(api_stop_modeller().ok());
    EXPECT_TRUE(api_start_modeller(0).ok());
}

TEST_F(ModellerLife, StopPutsEveryOptionBackAndDeletesHistory) {
    // A model made under history goes with the history.
    operation([] { new TEST_ENT(3); });
    find_option("save_entity_count")->push(1);
    ASSERT_TRUE(api_checking(0).ok());
    ASSERT_TRUE(api_logging(0).ok());
    EXPECT_TRUE(api_stop_modeller().ok());
    for (option_header *o = get_option_list(); o; o = o->next())
        EXPECT_EQ(o->current_value(), o->default_value()) << o->name();
    EXPECT_EQ(in_use("tent"), 0);
    EXPECT_TRUE(api_start_modeller(0).ok());
}

TEST_F(ModellerLife, TerminatingAnUnstartedKernelFails) {
    terminate_kernel();  // the fixture's start
    EXPECT_EQ(api_terminate_kernel().error_number(), API_FAILED);
    EXPECT_TRUE(api_initialize_kernel().ok());
    EXPECT_TRUE(api_terminate_kernel().ok());
    // Gives back the start that the first line of the test took away from the fixture.
    ASSERT_TRUE(initialize_kernel());
}

TEST_F(ModellerLife, FileInformationIsSetByMaskAndReadBack) {
    FileInfo info;
    info.set_product_id("a product");
    info.set_units(25.4);
    // Mask 2 sets the units alone and mask 1 the product id. info holds both, yet after this call
    // the stored id is still null; mask 3 further down sets the two together.
    ASSERT_TRUE(api_set_file_info(2, info).ok());
    EXPECT_EQ(save_file_info().product_id(), nullptr);
    EXPECT_EQ(save_file_info().units(), 25.4);
    ASSERT_TRUE(api_set_file_info(1, info).ok());
    EXPECT_STREQ(save_file_info().product_id(), "a product");
    // A fresh FileInfo has a null product id and units of -1.0, so setting both from it also
    // clears what this test stored globally.
    FileInfo reset;
    api_set_file_info(3, reset);
    EXPECT_EQ(save_file_info().product_id(), nullptr);
    EXPECT_EQ(save_file_info().units(), -1.0);
    FileInfo got;
    EXPECT_TRUE(api_get_file_info(got).ok());
}

}  // namespace

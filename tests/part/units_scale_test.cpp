/*
 * Checks that a UNITS_SCALE holds three scales, each 1.0 unless an acceptable value was given,
 * through construction, setters, rollback, save and restore, and entity copying. Entities are made
 * and changed inside operation(), whose bulletins the history calls later roll back and forward.
 * The restore tests read either a file the test has just saved or a single record written by hand
 * under a fixed header.
 */
#include "part/pmhusk/units_scale.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/api_state.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/part/part_fixture.h"

namespace {

using namespace part_test;

using UnitsScale = PartTest;

// The constructor refuses 0.0 and -3.0, so those two scales stay 1.0 and only 2.0 is taken. A
// refusing setter keeps the value already held: the model scale stays 2.0, it does not fall back
// to 1.0.
TEST_F(UnitsScale, OnlyScalesAboveTheToleranceAreTaken) {
    UNITS_SCALE *u = nullptr;
    operation([&] { u = new UNITS_SCALE(2.0, 0.0, -3.0); });
    EXPECT_EQ(u->model_scale(), 2.0);
    EXPECT_EQ(u->input_scale(), 1.0);
    EXPECT_EQ(u->output_scale(), 1.0);
    EXPECT_STREQ(u->type_name(), "units");
    EXPECT_TRUE(is_UNITS_SCALE(u));
    DELTA_STATE *made = nullptr;
    // Closes off the creation as a state of its own, so that the rollback below undoes the setters
    // and not the making of the entity.
    ASSERT_TRUE(api_note_state(made).ok());
    // Refused values are still recorded: the entity was backed up.
    BULLETIN_BOARD *bb = operation([&] {
        u->set_model_scale(0.0);
        u->set_input_scale(INFINITY);
        u->set_output_scale(4.0);
    });
    EXPECT_NE(bb->start_bulletin(), nullptr);
    EXPECT_EQ(u->model_scale(), 2.0);
    EXPECT_EQ(u->input_scale(), 1.0);
    EXPECT_EQ(u->output_scale(), 4.0);
    DELTA_STATE *changed = nullptr;
    ASSERT_TRUE(api_note_state(changed).ok());
    ASSERT_TRUE(api_change_state(changed).ok());
    EXPECT_EQ(u->output_scale(), 1.0);
    // Changing to the same state a second time rolls forward again, so the entity is back in its
    // latest state before it is deleted.
    ASSERT_TRUE(api_change_state(changed).ok());
    EXPECT_TRUE(api_del_entity(u).ok());
}

TEST_F(UnitsScale, SavesAndRestoresItsScales) {
    UNITS_SCALE *u = nullptr;
    operation([&] { u = new UNITS_SCALE(25.4, 2.0, 0.5); });
    ENTITY_LIST list;
    list.add(u);
    for (int text : {1, 0}) {
        SCOPED_TRACE(text);
        captured_file out;
        ASSERT_TRUE(api_save_entity_list(out.fp(), text, list).ok());
        if (text) {
            // The text carries enough digits for 25.4 to read back as the same double, so the
            // checks below can compare exactly.
            EXPECT_NE(out.text().find("units $-1 25.39999999999999858 2 0.5 #"), std::string::npos) << out.text();
        }
        // Saving leaves the file position at the end; the restore has to read from the start.
        rewind(out.fp());
        ENTITY_LIST back;
        ASSERT_TRUE(api_restore_entity_list(out.fp(), text, back).ok());
        ASSERT_EQ(back.count(), 1);
        ASSERT_TRUE(is_UNITS_SCALE(back[0]));
        auto *r = static_cast<UNITS_SCALE *>(back[0]);
        EXPECT_EQ(r->model_scale(), 25.4);
        EXPECT_EQ(r->input_scale(), 2.0);
        EXPECT_EQ(r->output_scale(), 0.5);
        EXPECT_TRUE(api_del_entity(r).ok());
    }
    EXPECT_TRUE(api_del_entity(u).ok());
}

TEST_F(UnitsScale, DamagedScalesRestoreAsOne) {
    struct {
        char const *record;
        bool restores;
        double model, input, output;
    } const cases[] = {
        {"units $-1 0 -2 1e-300 #", true, 1.0, 1.0, 1.0},
        {"units $-1 1e999 2 3 #", false, 0, 0, 0},
        // Not numbers: the restore fails and leaves nothing behind.
        {"units $-1 inf nan 3 #", false, 0, 0, 0},
        {"units $-1 2 #", false, 0, 0, 0},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.record);
        captured_file in;
        // The record under test goes in as the only entity, between a valid header and end marker,
        // so a failure can only come from its own fields.
        fprintf(in.fp(),
                "300 0 1 0\n7 Unknown 11 OBRI 3.0 NT 24 Tue Dec 29 16:07:01 2026\n-1 1e-06 1e-10\n%s\n"
                "End-of-OBRI-data\n",
                c.record);
        rewind(in.fp());
        ENTITY_LIST back;
        outcome const restored = api_restore_entity_list(in.fp(), 1, back);
        if (!c.restores) {
            EXPECT_FALSE(restored.ok());
            continue;
        }
        // Reports and goes on instead of asserting, so the remaining cases still run and back[0]
        // is not touched when nothing came back.
        if (!restored.ok() || back.count() != 1) {
            ADD_FAILURE() << "not restored: " << restored.error_number();
            continue;
        }
        auto *r = static_cast<UNITS_SCALE *>(back[0]);
        EXPECT_EQ(r->model_scale(), c.model);
        EXPECT_EQ(r->input_scale(), c.input);
        EXPECT_EQ(r->output_scale(), c.output);
        EXPECT_TRUE(api_del_entity(r).ok());
    }
}

TEST_F(UnitsScale, ACopyByEntityCopyingIsADefaultOne) {
    UNITS_SCALE *u = nullptr;
    operation([&] { u = new UNITS_SCALE(25.4, 2.0, 0.5); });
    ENTITY *copy = nullptr;
    ASSERT_TRUE(api_copy_entity(u, copy).ok());
    ASSERT_TRUE(is_UNITS_SCALE(copy));
    // The source holds 25.4, so 1.0 shows that the copy did not take over its scales.
    EXPECT_EQ(static_cast<UNITS_SCALE *>(copy)->model_scale(), 1.0);
    captured_file out;
    u->debug_ent(out.fp());
    EXPECT_NE(out.text().find("units scale"), std::string::npos) << out.text();
    EXPECT_NE(out.text().find("25.4"), std::string::npos) << out.text();
    EXPECT_TRUE(api_del_entity(copy).ok());
    EXPECT_TRUE(api_del_entity(u).ok());
}

}  // namespace

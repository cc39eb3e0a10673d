#include "kernel/kerndata/savres/history_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/history_errmod.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "tests/kernel/kerndata/savres/history_test_support.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace savres_test;
using namespace entity_test;

size_t occurrences(std::string const &text, std::string const &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class SavedHistory : public ModellerTest {
protected:
    TEST_ENT *e = nullptr;
    DELTA_STATE *d1 = nullptr, *d2 = nullptr;

    // Two noted states: e made with 1, then changed to 2.
    void two_states() {
        operation([&] { e = new TEST_ENT(1); });
        d1 = note_state();
        operation([&] { e->set_value(2); });
        d2 = note_state();
    }

    // The default stream's history with e, saved in text.
    std::string save_text() { return saved_with_history(e, 1); }

    void restore_text(std::string const &text, restored_history &r) { restore_with_history(text, 1, r); }

    // The restored stream and entity go: the stream first (with the entity live in the model),
    // then the entity in an operation of the default stream.
    void drop(restored_history &r) {
        ASSERT_EQ(r.streams.count(), 1);
        TEST_ENT *back = r.entity();
        delete r.stream();
        operation([&] { back->lose(); });
    }

    // Restores the text and checks that its stream rolls back to e's first state and forward
    // again.
    void expect_rolls(std::string const &text) {
        restored_history r;
        restore_text(text, r);
        ASSERT_EQ(r.error, 0) << find_err_ident(r.error);
        ASSERT_EQ(r.list.count(), 1);
        ASSERT_EQ(r.streams.count(), 1);
        TEST_ENT *back = r.entity();
        ASSERT_TRUE(is_TEST_ENT(back));
        EXPECT_EQ(back->value(), 2);
        EXPECT_EQ(HISTORY_MANAGER::rollNStates(r.stream(), -1), -1);
        EXPECT_EQ(back->value(), 1);
        EXPECT_EQ(HISTORY_MANAGER::rollNStates(r.stream(), 1), 1);
        EXPECT_EQ(back->value(), 2);
        drop(r);
    }
};

TEST_F(SavedHistory, TwoNotedStatesWriteTheWholeSection) {
    two_states();
    std::string const text = save_text();
    EXPECT_EQ(text.rfind("300 0 1 1 ", 0), 0u) << text.substr(0, 40);
    size_t const start = text.find("Begin-of-OBRI-History-Data");
    size_t const stream = text.find("history_stream");
    size_t const state = text.find("delta_state");
    size_t const end = text.find("End-of-OBRI-History-Section");
    ASSERT_NE(start, std::string::npos);
    EXPECT_LT(start, stream);
    EXPECT_LT(stream, state);
    EXPECT_LT(state, end);
    EXPECT_EQ(occurrences(text, "history_stream"), 1u);
    EXPECT_EQ(occurrences(text, "delta_state "), 3u);  // the root and the two noted states
    // The older copy of e is a history entity, after the section and before the end.
    size_t const copy = text.find("tent", end);
    EXPECT_NE(copy, std::string::npos);
    size_t const last = text.rfind("End-of-OBRI-data");
    EXPECT_LT(copy, last);
    EXPECT_EQ(occurrences(text, "End-of-OBRI-data"), 1u);
    expect_rolls(text);
}

TEST_F(SavedHistory, TheRestoredStreamRollsBackToTheFirstState) {
    two_states();
    restored_history r;
    restore_text(save_text(), r);
    ASSERT_EQ(r.error, 0) << find_err_ident(r.error);
    ASSERT_EQ(r.states.count(), 3);
    HISTORY_STREAM *s = r.stream();
    DELTA_STATE *active = s->get_active_ds();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->id(), d2->id());
    EXPECT_EQ(s->get_root_ds()->id(), get_default_stream()->get_root_ds()->id());
    EXPECT_EQ(s->get_current_ds(), nullptr);
    EXPECT_EQ(s->get_current_state(), get_default_stream()->get_current_state());
    for (int i = 0; i < r.states.count(); ++i)
        EXPECT_EQ(r.states[i]->history_stream(), s);
    TEST_ENT *back = r.entity();
    // Back by state changes, as the original would.
    change_state(active, s);
    EXPECT_EQ(back->value(), 1);
    EXPECT_EQ(s->get_current_state(), d1->id());
    change_state(active, s);
    EXPECT_EQ(back->value(), 2);
    EXPECT_EQ(s->get_current_state(), d2->id());
    drop(r);
}

TEST_F(SavedHistory, StateNamesAreWrittenWithALogical) {
    two_states();
    d2->set_name("second");
    std::string const text = save_text();
    // The unnamed root and first state write F and no string; the named one T and the name.
    EXPECT_NE(text.find(" F "), std::string::npos);
    EXPECT_NE(text.find(" T 6 second "), std::string::npos) << text;
    restored_history r;
    restore_text(text, r);
    ASSERT_EQ(r.error, 0);
    DELTA_STATE *active = r.stream()->get_active_ds();
    ASSERT_NE(active->get_name(), nullptr);
    EXPECT_STREQ(active->get_name(), "second");
    EXPECT_EQ(active->next()->get_name(), nullptr);
    drop(r);
}

TEST_F(SavedHistory, BoardsKeepTheirOrderNewestFirst) {
    operation([&] { e = new TEST_ENT(1); });
    note_state();
    for (int v = 2; v <= 4; ++v)
        operation([&] { e->set_value(v); });
    DELTA_STATE *three = note_state();
    auto copies = [](DELTA_STATE const *ds) {
        std::vector<int> values;
        for (BULLETIN_BOARD *bb = ds->bb(); bb; bb = bb->next())
            values.push_back(static_cast<TEST_ENT *>(bb->start_bulletin()->old_entity_ptr())->value());
        return values;
    };
    ASSERT_EQ(copies(three), (std::vector<int>{3, 2, 1}));
    restored_history r;
    restore_text(save_text(), r);
    ASSERT_EQ(r.error, 0);
    DELTA_STATE *active = r.stream()->get_active_ds();
    EXPECT_EQ(copies(active), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(r.stream(), -1), -1);
    EXPECT_EQ(r.entity()->value(), 1);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(r.stream(), 1), 1);
    EXPECT_EQ(r.entity()->value(), 4);
    drop(r);
}

TEST_F(SavedHistory, BeforeVersion105HistoryIsRefused) {
    two_states();
    set_save_file_version(1, 4);
    int error = 0;
    EXPECT_EQ(saved_with_history(e, 1, error, false), "");
    EXPECT_EQ(error, HM_SAVE_EARLY_VERSION);
    set_save_file_version(0, -1);
}

// Files whose header counts the entity section only: at 105 (no history flag), and with
// "save_entity_count" on. The restore reads on into the section.
TEST_F(SavedHistory, AFileOf105CountsItsEntitiesAndStillRestoresItsHistory) {
    two_states();
    set_save_file_version(1, 5);
    std::string const text = save_text();
    set_save_file_version(0, -1);
    EXPECT_EQ(text.rfind("105 1 1 0 ", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("Begin-of-OBRI-History-Data"), std::string::npos);
    expect_rolls(text);
}

TEST_F(SavedHistory, ACountedFileStillRestoresItsHistory) {
    two_states();
    option_scope count("save_entity_count", 1);
    std::string const text = save_text();
    EXPECT_EQ(text.rfind("300 1 1 0 ", 0), 0u) << text.substr(0, 40);
    EXPECT_EQ(occurrences(text, "End-of-OBRI-data"), 1u);
    expect_rolls(text);
}

TEST_F(SavedHistory, ADamagedSectionRaisesAndLeavesRecordingOn) {
    two_states();
    std::string text = save_text();
    size_t at = text.find("bulletin_board");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 14, "bulletin_bored");
    int const entities = in_use("tent");
    int const streams = in_use("HISTORY_STREAM");
    restored_history r;
    restore_text(text, r);
    EXPECT_EQ(r.error, HM_RESTORE_ERROR);
    EXPECT_TRUE(live(r.list).empty());
    EXPECT_EQ(r.streams.count(), 0);
    EXPECT_EQ(in_use("tent"), entities);
    EXPECT_EQ(in_use("HISTORY_STREAM"), streams);
    EXPECT_EQ(restoring_history, 0);
    EXPECT_EQ(get_default_stream()->state_linking(), 1);
    EXPECT_EQ(logging_opt_on(), 1);
    // An operation records normally afterwards.
    BULLETIN_BOARD *bb = operation([&] { e->set_value(9); });
    ASSERT_NE(bb, nullptr);
    EXPECT_EQ(bulletin_count(bb), 1);
    EXPECT_EQ(bb->start_bulletin()->new_entity_ptr(), e);
}

TEST_F(SavedHistory, ABadIndexIsARestoreErrorNotAWildPointer) {
    two_states();
    std::string text = save_text();
    // The stream's root delta state names a record that does not exist.
    size_t at = text.find("history_stream");
    ASSERT_NE(at, std::string::npos);
    size_t root = text.find("$", text.find("$", text.find("$", at) + 1) + 1);
    ASSERT_NE(root, std::string::npos);
    text.replace(root, 2, "$9");
    restored_history r;
    restore_text(text, r);
    EXPECT_EQ(r.error, HM_RESTORE_ERROR);
    EXPECT_EQ(restoring_history, 0);
}

class SavedHistoryBinary : public SavedHistory, public ::testing::WithParamInterface<int> {};

TEST_P(SavedHistoryBinary, TheBinaryFormsCarryTheHistoryToo) {
    int const old_form = GetParam();
    two_states();
    option_scope old("save_old_qbx", old_form);
    int error = 0;
    std::string const bytes = saved_with_history(e, 0, error);
    ASSERT_EQ(error, 0);
    restored_history r;
    restore_with_history(bytes, 0, r);
    ASSERT_EQ(r.error, 0) << find_err_ident(r.error) << " old form " << old_form;
    ASSERT_EQ(r.streams.count(), 1);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(r.stream(), -1), -1);
    EXPECT_EQ(r.entity()->value(), 1);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(r.stream(), 1), 1);
    drop(r);
}

INSTANTIATE_TEST_SUITE_P(SavedHistoryForms, SavedHistoryBinary, ::testing::Values(0, 1));

TEST_F(SavedHistory, AStreamWithoutLinksIsNotSaved) {
    two_states();
    get_default_stream()->set_state_linking(0);
    int error = 0;
    saved_with_history(e, 1, error);
    EXPECT_EQ(error, HM_SAVE_UNLINKED_STREAM);
    get_default_stream()->set_state_linking(1);
}

TEST_F(SavedHistory, WithoutHistoryTheSectionIsSkipped) {
    two_states();
    std::string const text = save_text();
    int const streams = in_use("HISTORY_STREAM");
    ENTITY_LIST list;
    ASSERT_EQ(restored(text, 1, list), 0);
    ASSERT_EQ(list.count(), 1);
    TEST_ENT *back = (TEST_ENT *)list[0];
    EXPECT_EQ(back->value(), 2);
    EXPECT_EQ(in_use("HISTORY_STREAM"), streams);
    EXPECT_EQ(logging_opt_on(), 1);
    operation([&] { back->lose(); });
}

}  // namespace

// ---- sequence numbers that come back after the entity section

// A text file saved with history: header, entity records, an empty section, the records after
// it, the end.
std::string with_history_section(std::string const &entities, std::string const &after, int count = 1) {
    std::string head = text_head(300, 0, count);
    std::string const counts = "300 0 " + std::to_string(count) + " 0 ";
    EXPECT_EQ(head.find(counts), 0u);
    head.replace(0, counts.size(), "300 0 " + std::to_string(count) + " 1 ");
    return head + entities + "Begin-of-OBRI-History-Data\nEnd-of-OBRI-History-Section\n" + after +
           "End-of-OBRI-data\n";
}

class RenumberedRecords : public ModellerTest {
protected:
    // Restores through the api, with history or without; the outcome's number, the list in back.
    static int restore_api(std::string const &text, bool history, ENTITY_LIST &back) {
        captured_file in;
        fwrite(text.data(), 1, text.size(), in.fp());
        rewind(in.fp());
        testing::internal::CaptureStderr();
        int error = 0;
        if (history) {
            HISTORY_STREAM_LIST streams;
            DELTA_STATE_LIST states;
            error = api_restore_entity_list_with_history(in.fp(), 1, back, streams, states).error_number();
            EXPECT_EQ(streams.count(), 0);
            EXPECT_EQ(states.count(), 0);
        } else {
            error = api_restore_entity_list(in.fp(), 1, back).error_number();
        }
        testing::internal::GetCapturedStderr();
        return error;
    }
    static void lose_all(ENTITY_LIST &back) {
        for (ENTITY *e : live(back))
            EXPECT_TRUE(api_del_entity(e).ok());
        back.clear();
    }
};

// A record after the section that takes a slot of the entity section would keep its
// references as record numbers, and the record it replaces may be referred to: refused.
TEST_F(RenumberedRecords, ARecordNumberedIntoTheEntitySectionAfterTheHistoryIsRefused) {
    std::string const point_file = with_history_section("point $-1 0 0 0 #\n", "-0 point $3 1 1 1 #\n");
    std::string const tent_file = with_history_section("-0 tent $-1 1 $1 $-1 #\n-1 tent $-1 2 $-1 $-1 #\n",
                                                       "-1 tent $-1 3 $-1 $-1 #\n");
    int const bad_id = obri_test::error_number("kernel/kerndata/savres", "BAD_ENTITY_ID");
    for (std::string const &file : {point_file, tent_file}) {
        int const points = in_use("point"), tents = in_use("tent");
        ENTITY_LIST back;
        EXPECT_EQ(restore_api(file, true, back), bad_id);
        EXPECT_TRUE(live(back).empty());
        EXPECT_EQ(in_use("point"), points);
        EXPECT_EQ(in_use("tent"), tents);
    }
    // Without history the section and what follows it are skipped: the point restores.
    ENTITY_LIST back;
    ASSERT_EQ(restore_api(point_file, false, back), 0);
    std::vector<ENTITY *> got = live(back);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(is_APOINT(got[0]));
    position const p = static_cast<APOINT *>(got[0])->coords();
    EXPECT_EQ(p.x(), 0.0);
    EXPECT_EQ(p.y(), 0.0);
    EXPECT_EQ(p.z(), 0.0);
    lose_all(back);
    // The modeller goes on: the same file without the renumbered record restores with history.
    ENTITY_LIST again;
    ASSERT_EQ(restore_api(with_history_section("point $-1 0 0 0 #\n", ""), true, again), 0);
    ASSERT_EQ(live(again).size(), 1u);
    lose_all(again);
}

// Numbered records of the entity section may run back: the section's records come after the
// highest, and the entity section's references are fixed once only.
TEST_F(RenumberedRecords, AnEntitySectionNumberedBackwardsKeepsItsReferences) {
    std::string const file =
        with_history_section("-2 tent $-1 2 $-1 $-1 #\n-0 tent $-1 1 $2 $-1 #\n", "", 2);
    ENTITY_LIST back;
    ASSERT_EQ(restore_api(file, true, back), 0);
    std::vector<ENTITY *> got = live(back);
    ASSERT_EQ(got.size(), 2u);
    auto *first = static_cast<TEST_ENT *>(got[0]);
    auto *second = static_cast<TEST_ENT *>(got[1]);
    ASSERT_TRUE(is_TEST_ENT(first) && is_TEST_ENT(second));
    // The list keeps the file's order of records.
    EXPECT_EQ(first->value(), 2);
    EXPECT_EQ(second->value(), 1);
    EXPECT_EQ(second->first(), first);
    // The second reaches the first: deleting it takes both (the fixture finds none left).
    EXPECT_TRUE(api_del_entity(second).ok());
    back.clear();
}

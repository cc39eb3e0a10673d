/*
 * Checks how changes become states that can be rolled, and in which stream they end up. A test
 * opens a state with start_delta_state, changes bodies and closes it with note_delta_state; when
 * the outermost note succeeds, the changes are handed out to the streams of the parts they belong
 * to. Changes that belong to no part with a stream stay in the default stream. On this rest the
 * tests of rolling, naming, pruning, callbacks, and clearing or deleting a part. Starts and notes
 * have to balance, because the count of open states is shared by all parts.
 */
#include "part/pmhusk/part_history.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <algorithm>

#include <string>
#include <vector>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_state.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/attrib_history.h"
#include "part/pmhusk/part.h"
#include "part/pmhusk/part_registry.h"
#include "part/pmhusk/pm_errmod.h"
#include "tests/part/part_fixture.h"
#include "tests/support/block_body.h"

namespace {

using namespace part_test;

// A change of a body that its part's stream records: its revision rises.
void bump(BODY *b) { get_part(b)->update(b); }
// The revision makes rolling visible: it goes up with each bump and comes back down when that bump
// is undone.
int rev(BODY *b) { return find_ID_ATTRIB(b)->revision(); }

// The assertion is fatal for this helper alone: on failure it returns from here, and the calling
// test carries on.
void move(BODY *b, double dx = 1.0) { ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(dx, 0, 0))).ok()); }

// The parts of the entities of the delta state's bulletins (the entity as it is now; the old
// one of a deletion), one per bulletin.
std::vector<PART *> parts_in(DELTA_STATE *ds) {
    // A null state gives an empty list, so callers check for emptiness before comparing contents.
    std::vector<PART *> parts;
    for (BULLETIN_BOARD *bb = ds ? ds->bb() : nullptr; bb; bb = bb->next())
        for (BULLETIN *b = bb->start_bulletin(); b; b = b->next())
            parts.push_back(get_part(b->new_entity_ptr() ? b->new_entity_ptr() : b->old_entity_ptr()));
    return parts;
}

int count_states(HISTORY_STREAM *s) {
    DELTA_STATE_LIST list;
    s->list_delta_states(list);
    return list.count();
}

// Two parts with streams of their own, a block in each, their making distributed.
class History : public PartTest {
protected:
    // Each part has its own stream, attached before the blocks are made.
    HASHTABLE_PART *pa = nullptr;
    HASHTABLE_PART *pb = nullptr;
    obri_test::block_body a, b;
    void SetUp() override {
        PartTest::SetUp();
        // The mode is fixed at its first use, so it is reset before each test and the call on the
        // next line then fixes it as distributed.
        reset_history_mode_for_test();
        ASSERT_EQ(distributed_history(), 1);
        pa = new HASHTABLE_PART;
        pb = new HASHTABLE_PART;
        // The streams must be there before the blocks are made and noted. Otherwise the making
        // would be recorded in the default stream, and the parts could not roll back past it.
        pa->attach_history_stream();
        pb->attach_history_stream();
        start_delta_state();
        operation([&] {
            a = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        });
        pa->add(a.body);
        pb->add(b.body);
        // The answer 0 says that no state is left open; this note puts the making of a into the
        // stream of pa and that of b into the stream of pb.
        EXPECT_EQ(note_delta_state(outcome(0)), 0);
    }
    void TearDown() override {
        reset_history_mode_for_test();
        PartTest::TearDown();
    }
    DELTA_STATE *active(PART *p) const { return p->history_stream()->get_active_ds(); }
};

// start_delta_state answers how many states were open before it, and note_delta_state how many are
// left after it. Two starts give 0 and 1, and the two notes give 1 and 0; only the note that
// reaches 0 changes the active state of pa.
TEST_F(History, OnlyTheOutermostSuccessfulNoteDistributes) {
    DELTA_STATE *before = active(pa);
    EXPECT_EQ(start_delta_state(), 0);
    EXPECT_EQ(start_delta_state(), 1);
    bump(a.body);
    EXPECT_EQ(note_delta_state(outcome(0)), 1);
    EXPECT_EQ(active(pa), before);
    EXPECT_EQ(note_delta_state(outcome(0)), 0);
    EXPECT_NE(active(pa), before);
    // A failed outcome lowers the count and notes nothing.
    before = active(pa);
    EXPECT_EQ(start_delta_state(), 0);
    bump(a.body);
    EXPECT_EQ(note_delta_state(outcome(API_FAILED)), 0);
    EXPECT_EQ(active(pa), before);
    // The failed note left the second bump pending, so it is settled here before the test ends.
    close_open_states();
}

// One state changes three bodies: one in each part with a stream and one in the background part.
// After the note, each stream must hold exactly the changes of its own part.
TEST_F(History, ANoteOfTwoPartsSplitsBulletinByBulletin) {
    obri_test::block_body c;
    operation([&] { c = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    backgroundPart->add(c.body);
    // Settles the making of c first, so that the states remembered and counted below are a fixed
    // starting point.
    close_open_states();
    DELTA_STATE *in_a = active(pa);
    DELTA_STATE *in_b = active(pb);
    int const default_states = count_states(get_default_stream());
    start_delta_state();
    bump(a.body);
    bump(b.body);
    bump(c.body);
    note_delta_state(outcome(0));
    ASSERT_NE(active(pa), in_a);
    ASSERT_NE(active(pb), in_b);
    std::vector<PART *> const in_pa = parts_in(active(pa));
    std::vector<PART *> const in_pb = parts_in(active(pb));
    // Without this check an empty list would pass the comparison below, which builds a list of the
    // same length filled with the one part.
    ASSERT_FALSE(in_pa.empty());
    ASSERT_FALSE(in_pb.empty());
    EXPECT_EQ(in_pa, std::vector<PART *>(in_pa.size(), pa));
    EXPECT_EQ(in_pb, std::vector<PART *>(in_pb.size(), pb));
    // The background part's change stays in the default stream's state.
    EXPECT_EQ(count_states(get_default_stream()), default_states + 1);
    std::vector<PART *> const in_default = parts_in(get_default_stream()->get_active_ds());
    ASSERT_FALSE(in_default.empty());
    EXPECT_EQ(in_default, std::vector<PART *>(in_default.size(), backgroundPart));
    // Each part rolls by itself.
    EXPECT_EQ(roll_n_states(-1, pa->history_stream()), -1);
    EXPECT_EQ(rev(a.body), 0);
    // Rolling back pa undoes the bump of a alone; b keeps revision 1 although both were changed in
    // the same state.
    EXPECT_EQ(rev(b.body), 1);
    EXPECT_EQ(roll_n_states(1, pa->history_stream()), 1);
    EXPECT_EQ(rev(a.body), 1);
    EXPECT_TRUE(api_del_entity(c.body).ok());
}

// An empty state is dropped: the default stream does not grow, and the part's active state stays
// the same.
TEST_F(History, ANoteWithoutChangesLeavesNoState) {
    int const states = count_states(get_default_stream());
    DELTA_STATE *in_a = active(pa);
    start_delta_state();
    note_delta_state(outcome(0));
    EXPECT_EQ(count_states(get_default_stream()), states);
    EXPECT_EQ(active(pa), in_a);
}

// With the fast option a state is not split by part but goes as a whole to the stream of the
// active part, so changes of other parts are recorded there and roll along with it.
TEST_F(History, FastDistributionMovesTheWholeStateToTheActivePart) {
    fast_distribute_option.push(1);
    ActivePart.SetActivePart(pa);
    start_delta_state();
    bump(a.body);
    bump(b.body);
    note_delta_state(outcome(0));
    std::vector<PART *> const parts = parts_in(active(pa));
    // A change of pb is found in the stream of pa, which the ordinary way of distributing would
    // not allow.
    EXPECT_NE(std::find(parts.begin(), parts.end(), pb), parts.end());
    EXPECT_EQ(roll_n_states(-1, nullptr), -1);  // the active part's stream
    EXPECT_EQ(rev(a.body), 0);
    // Here b goes back as well, although its own part's stream was not rolled.
    EXPECT_EQ(rev(b.body), 0);
    fast_distribute_option.pop();
}

TEST_F(History, TheModeIsLatchedAtFirstUse) {
    init_warnings();
    // SetUp has already asked for the mode, so this change comes too late. The next call still
    // answers 1, puts the option back to 1 and leaves one warning.
    distributed_history_option.set(0);
    EXPECT_EQ(distributed_history(), 1);
    EXPECT_EQ(distributed_history_option.on(), 1);
    int *warnings = nullptr;
    ASSERT_EQ(get_warnings(warnings), 1);
    EXPECT_EQ(warnings[0], PM_HM_CANT_CHANGE_DISTRIBUTE_MODE);
    EXPECT_STREQ(find_err_mess(warnings[0]), "History mode already established.  Option reset.");
    init_warnings();
    distributed_history_option.pop();
    distributed_history_option.push(1);
    distributed_history_option.pop();
}

// Shows the order of the search: a history attribute on the body wins over the body's part, the
// part's stream comes next, and null is the answer when neither gives one. Asking with a face or
// an edge must lead to the same stream as the body it belongs to.
TEST_F(History, TheFinderAsksTheAttributeThenThePart) {
    obri_test::block_body c, d, e;
    auto *own = new HISTORY_STREAM;
    operation([&] {
        c = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        d = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        e = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        // c gets the attribute and is also added to pa, so the finder has two streams to choose
        // from.
        new ATTRIB_HISTORY(c.body, own);
        pa->add(c.body);
        backgroundPart->add(d.body);
    });
    PartStreamFinder finder;
    EXPECT_EQ(finder.findStream(c.faces[0]), own);
    EXPECT_EQ(finder.findStream(a.faces[0]), pa->history_stream());
    EXPECT_EQ(finder.findStream(b.edges[3]), pb->history_stream());
    // The background part has no stream of its own, and e belongs to no part at all; both give
    // null.
    EXPECT_EQ(finder.findStream(d.body), nullptr);
    EXPECT_EQ(finder.findStream(e.body), nullptr);
    // What was found is mapped with everything below it.
    EXPECT_EQ(finder.findInStreamMap(a.vertices[5]), pa->history_stream());
    // Empties the map before the bodies are deleted, so it keeps no entries for entities that are
    // gone.
    finder.clearMap();
    for (BODY *body : {d.body, e.body})
        EXPECT_TRUE(api_del_entity(body).ok());
}

// The stream holds three steps: the making of the block, the first bump, named "one", and the
// second bump. Each case starts from where the one before left the stream.
TEST_F(History, RollingToANamedState) {
    start_delta_state();
    bump(a.body);
    note_delta_state(outcome(0));
    name_current_state("one", pa->history_stream());
    start_delta_state();
    bump(a.body);
    note_delta_state(outcome(0));
    HISTORY_STREAM *s = pa->history_stream();
    // From the end, "one" is 1 step back and leaves revision 1. "start" is 3 steps back and undoes
    // the block itself, and "end" is 3 steps forward again to revision 2.
    struct {
        char const *name;
        int done;
        int revision;  // -1: the block's making undone
    } const cases[] = {
        {"one", 1, 1},
        {"start", 3, -1},
        {"end", 3, 2},
        {"nowhere", -7, 2},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        // An unlikely start value: for an unknown name the call still succeeds and leaves this
        // variable untouched, which is what the last case expects.
        int done = -7;
        EXPECT_TRUE(roll_to_named_state(c.name, s, done));
        EXPECT_EQ(done, c.done);
        // Once the making is undone the body has no revision to ask for, so that case checks that
        // nothing is left to roll back.
        if (c.revision >= 0)
            EXPECT_EQ(rev(a.body), c.revision);
        else
            EXPECT_FALSE(can_roll_back(s));
        // Returns to the end after the first case, so that "start" really is 3 steps away.
        if (c.revision == 1)
            roll_n_states(INT_MAX, s);
    }
    DELTA_STATE_LIST named;
    list_named_states("one", s, named);
    EXPECT_EQ(named.count(), 1);
}

TEST_F(History, NamingWithoutAStateIsAnError) {
    auto *empty = new HISTORY_STREAM;
    // Empties the stream, since the error is about having no state that could take the name.
    empty->delete_delta_states();
    EXPECT_EQ(raised([&] { name_current_state("x", empty); }), PM_NO_STATE_TO_NAME);
    delete empty;
}

// The answer is the number of steps really taken, so asking for 3 in either direction on a new
// stream gives 0 and no error.
TEST_F(History, AStreamThatCannotRollRollsNothing) {
    auto *fresh = new HISTORY_STREAM;
    EXPECT_EQ(roll_n_states(-3, fresh), 0);
    EXPECT_EQ(roll_n_states(3, fresh), 0);
    EXPECT_FALSE(can_roll_back(fresh));
    delete fresh;
}

// Three bumps bring the revision to 3 and one step back makes it 2. Deleting the following states
// gives up the third bump for good, and deleting the previous ones gives up the way back to the
// block's making.
TEST_F(History, Pruning) {
    HISTORY_STREAM *s = pa->history_stream();
    for (int i = 0; i < 3; ++i) {
        start_delta_state();
        bump(a.body);
        note_delta_state(outcome(0));
    }
    roll_n_states(-1, s);
    EXPECT_TRUE(can_roll_forward(s));
    EXPECT_EQ(delete_following_states(s), 0);
    EXPECT_FALSE(can_roll_forward(s));
    EXPECT_TRUE(can_roll_back(s));
    int const states = count_states(s);
    EXPECT_EQ(delete_previous_states(s), 0);
    EXPECT_LT(count_states(s), states);
    // What is left cannot roll back to the block's making.
    roll_n_states(INT_MIN, s);
    EXPECT_EQ(pa->count(), 1);
    EXPECT_GE(rev(a.body), 1);
    roll_n_states(INT_MAX, s);
    // 2 and not 3, because the state with the third bump was deleted while it was rolled back.
    EXPECT_EQ(rev(a.body), 2);
    EXPECT_EQ(delete_inactive_states(s), 0);
    start_delta_state();
    bump(a.body);
    note_delta_state(outcome(0));
    EXPECT_EQ(delete_all_states(s), 0);
    EXPECT_FALSE(can_roll_back(s));
    // Deleting all states still leaves the stream with an active state, so later changes can be
    // recorded. The body itself keeps revision 3.
    EXPECT_NE(s->get_active_ds(), nullptr);
    EXPECT_EQ(rev(a.body), 3);
    EXPECT_EQ(set_number_of_states_to_keep(4, s), 0);
    EXPECT_EQ(s->max_states_to_keep(), 4);
}

// With the check switched on, every operation in the table must refuse to run while states are
// open, and must do so before changing anything. With it off, the open states are closed quietly.
TEST_F(History, UnbalancedStatesAreAnErrorWhenChecked) {
    struct {
        char const *what;
        // The lambdas capture nothing, so they convert to plain function pointers and get the part
        // as an argument.
        void (*op)(PART *);
    } const cases[] = {
        {"close", [](PART *) { close_open_states(); }},
        {"roll", [](PART *p) { roll_n_states(-1, p->history_stream()); }},
        {"roll to a name", [](PART *p) {
             int done = 0;
             // The trap of the roll keeps the error: its result says it.
             if (!roll_to_named_state("start", p->history_stream(), done))
                 sys_error(PM_UNBALANCED_STATES);
         }},
        {"delete previous", [](PART *p) { delete_previous_states(p->history_stream()); }},
        {"delete following", [](PART *p) { delete_following_states(p->history_stream()); }},
        {"delete inactive", [](PART *p) { delete_inactive_states(p->history_stream()); }},
        {"delete all", [](PART *p) { delete_all_states(p->history_stream()); }},
        {"clear", [](PART *p) { p->clear(); }},
    };
    check_open_states_option.push(1);
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        start_delta_state();
        start_delta_state();
        EXPECT_EQ(raised([&] { c.op(pa); }), PM_UNBALANCED_STATES);
        // Matters most for the clear case: the error has to come before the part gives up its
        // block.
        EXPECT_EQ(pa->count(), 1);
        // Two notes match the two starts, bringing the count back to 0 so that the next case
        // begins balanced. The check that follows confirms it.
        note_delta_state(outcome(0));
        note_delta_state(outcome(0));
        EXPECT_EQ(raised([&] { close_open_states(); }), 0);
    }
    check_open_states_option.pop();
    // Off: the open changes are noted as a hidden state and the count is 0 again.
    start_delta_state();
    start_delta_state();
    bump(a.body);
    close_open_states();
    EXPECT_TRUE(active(pa)->hidden());
    // An answer of 0 shows that both open starts were taken back, not just one.
    EXPECT_EQ(start_delta_state(), 0);
    note_delta_state(outcome(0));
}

// The roll callback receives nothing but the event, so its counters and the body it deletes are
// globals.
int before_rolls = 0;
int after_rolls = 0;
BODY *victim = nullptr;

// Misbehaves on purpose before the roll: it deletes a body of another part and then raises an
// error. Neither may affect the roll or remain afterwards.
void deleting_callback(roll_event_type event) {
    if (event == pm_before_roll) {
        ++before_rolls;
        api_del_entity(victim);
        sys_error(API_FAILED);  // dropped
    } else {
        ++after_rolls;
    }
}

TEST_F(History, RollCallbacksChangeNothingAndTheirErrorsAreDropped) {
    start_delta_state();
    bump(a.body);
    note_delta_state(outcome(0));
    victim = b.body;
    register_Roll_Callback(deleting_callback);
    // Appended behind the raising callback, so in the round before the roll its turn never comes,
    // while in the round after the roll it prints.
    get_roll_callback_list().append(new roll_callback);
    testing::internal::CaptureStdout();
    EXPECT_EQ(roll_n_states(-1, pa->history_stream()), -1);
    // The raising callback stops its own round before the printing one; the roll goes on.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "After roll\n");
    EXPECT_EQ(before_rolls, 1);
    EXPECT_EQ(after_rolls, 1);
    // The deletion made by the callback has been taken back: pb still holds its block under the
    // same number.
    EXPECT_EQ(pb->count(), 1);
    EXPECT_EQ(pb->lookup(1), b.body);
    EXPECT_EQ(rev(a.body), 0);
    // The list outlives the test, and deleting_callback would otherwise act on later rolls with a
    // body that no longer exists.
    get_roll_callback_list().clear();
}

// Clearing must not free what the default stream still records: a block whose making was
// noted there before its part had a stream, and a block whose transform alone changed (its
// transform belongs to no part, so that change stays in the default stream).
TEST_F(History, ClearingKeepsWhatTheDefaultStreamRecords) {
    // Both orders are tried: with the stream attached late, the block's making is in the default
    // stream; with it attached first, the default stream holds the two transform changes.
    for (bool stream_first : {false, true}) {
        SCOPED_TRACE(stream_first);
        auto *pc = new HASHTABLE_PART;
        if (stream_first)
            pc->attach_history_stream();
        obri_test::block_body c;
        start_delta_state();
        operation([&] { c = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
        pc->add(c.body);
        if (stream_first) {
            note_delta_state(outcome(0));
            for (int i = 0; i < 2; ++i) {
                start_delta_state();
                move(c.body);
                note_delta_state(outcome(0));
            }
        } else {
            DELTA_STATE *made = nullptr;
            // Notes the making while pc has no stream yet, so it stays in the default stream.
            // Attaching the stream before this call would change what is tested.
            ASSERT_TRUE(api_note_state(made).ok());
            close_open_states();
            pc->attach_history_stream();
        }
        pc->clear();
        EXPECT_EQ(pc->count(), 0);
        // Clearing leaves changes pending; they are noted here before the default stream is
        // searched.
        close_open_states();
        ENTITY_LIST deleted;
        get_default_stream()->find_entities(2, deleted);
        // A position of 0 or more means that the stream still lists the body among its entities.
        EXPECT_GE(deleted.lookup(c.body), 0);
        delete pc;
    }
}

// A part whose stream came after its block's making (noted in the default stream) refuses the
// block's later change when the pending state is distributed: deleting the part deletes the
// block all the same, the refused state staying noted in the default stream.
TEST_F(History, DeletingAPartWhosePendingStateItsStreamRefuses) {
    auto *pc = new HASHTABLE_PART;
    obri_test::block_body c;
    start_delta_state();
    operation([&] { c = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    pc->add(c.body);
    DELTA_STATE *made = nullptr;
    ASSERT_TRUE(api_note_state(made).ok());
    close_open_states();
    // Attached after the making was noted, so this stream has no record of where the block came
    // from.
    pc->attach_history_stream();
    start_delta_state();
    bump(c.body);
    // The bump is still open at this point, so deleting the part has to deal with the pending
    // state as well as with the block.
    delete pc;
    ENTITY_LIST deleted;
    get_default_stream()->find_entities(2, deleted);
    EXPECT_GE(deleted.lookup(c.body), 0) << "the block outlived its part";
}

TEST_F(History, TracesAtLevel30) {
    captured_file out;
    FILE *was = get_debug_file_ptr();  // set_ answers the new file
    set_debug_file_ptr(out.fp());
    // The level is a global of the module. It is raised for one note and one roll, then set back
    // to 0 before the debug file is restored, so the trace stays within the captured file.
    roll_hm_module_header.level = 30;
    start_delta_state();
    bump(a.body);
    note_delta_state(outcome(0));
    roll_n_states(-1, pa->history_stream());
    roll_hm_module_header.level = 0;
    set_debug_file_ptr(was);
    std::string const text = out.text();
    EXPECT_NE(text.find("note_delta_state: open states 0\n"), std::string::npos) << text;
    // The trace gives the number of steps taken, negative for a roll back.
    EXPECT_NE(text.find("After Roll: -1\n"), std::string::npos);
}

}  // namespace

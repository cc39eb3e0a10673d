/*
 * Exercises the splitting of one recorded state over the streams of the parts it touches, and the
 * rolling of those streams afterwards. Operations are recorded in the default stream and noted as
 * a state; distributeDeltaState then asks the finder which stream each entity belongs to and moves
 * its bulletins there, leaving behind those of no stream. A refused distribution must leave the
 * source state whole. Rolls answer a signed number of visible states, negative for backward, so
 * the tests compare that number with the values the entities hold afterwards.
 */
#include "kernel/zk_husk/history/history_manager.h"

#include <gtest/gtest.h>

#include "kernel/zk_husk/history/history_errmod.h"
#include "tests/kernel/zk_husk/history/history_test_support.h"

namespace {

using namespace history_test;

class HistoryManager : public ModellerTest {
protected:
    // One object serves several distributions in a test, so nothing found in one run may leak into
    // the next.
    attribute_finder finder;
};

TEST_F(HistoryManager, EachPartRecordsIntoItsOwnStream) {
    part a = make_part(1, finder);
    part b = make_part(10, finder);
    TEST_ENT *loose = nullptr;
    ASSERT_TRUE(distributed_step(
                    [&] {
                        a.root->set_value(2);
                        b.root->set_value(20);
                        loose = new TEST_ENT(7);
                    },
                    finder)
                    .ok());
    // Each part's change went to its stream; the entity of no stream stayed behind.
    DELTA_STATE *da = a.stream->get_active_ds();
    DELTA_STATE *db = b.stream->get_active_ds();
    EXPECT_EQ(bulletins_in(da), 1);
    EXPECT_EQ(bulletins_in(db), 1);
    EXPECT_EQ(da->bb()->start_bulletin()->new_entity_ptr(), a.root);
    EXPECT_EQ(db->bb()->start_bulletin()->new_entity_ptr(), b.root);
    EXPECT_NE(da->id(), 0);  // noted
    EXPECT_EQ(a.stream->get_current_ds(), nullptr);
    DELTA_STATE *kept = get_default_stream()->get_active_ds();
    EXPECT_EQ(bulletins_in(kept), 1);
    EXPECT_EQ(kept->bb()->start_bulletin()->new_entity_ptr(), loose);

    // Rolling one part's stream leaves the other part and the default stream alone.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, -1), -1);
    EXPECT_EQ(a.root->value(), 1);
    EXPECT_EQ(b.root->value(), 20);
    EXPECT_EQ(get_default_stream()->get_active_ds(), kept);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(b.stream, -1), -1);
    EXPECT_EQ(b.root->value(), 10);
    // The streams need not be rolled forward in the reverse order of rolling back: a returns to 2
    // while b is still at 10.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, 1), 1);
    EXPECT_EQ(a.root->value(), 2);
    EXPECT_EQ(b.root->value(), 10);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(b.stream, 1), 1);
    EXPECT_EQ(b.root->value(), 20);
    retire({a.root, b.root}, {loose});
}

TEST_F(HistoryManager, EntitiesReachedFromAPartGoWithIt) {
    part a = make_part(1, finder);
    TEST_ENT *child = nullptr;
    // The child is recorded before the root that references it: the second pass finds it.
    ASSERT_TRUE(distributed_step(
                    [&] {
                        child = new TEST_ENT(5);
                        a.root->set_first(child);
                    },
                    finder)
                    .ok());
    // One bulletin is for the new child and one for the changed root.
    EXPECT_EQ(bulletins_in(a.stream->get_active_ds()), 2);
    EXPECT_TRUE(HISTORY_MANAGER::isStateEmpty(get_default_stream()->get_active_ds()));
    // The finder's map lasts one distribution: a change of the child alone has no stream, one
    // made with its part goes there.
    ASSERT_TRUE(distributed_step([&] { child->set_value(6); }, finder).ok());
    EXPECT_EQ(bulletins_in(get_default_stream()->get_active_ds()), 1);
    ASSERT_TRUE(distributed_step(
                    [&] {
                        child->set_value(7);
                        a.root->set_value(2);
                    },
                    finder)
                    .ok());
    EXPECT_EQ(bulletins_in(a.stream->get_active_ds()), 2);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, -1), -1);
    // The child returns to 6, not 5: the change from 5 to 6 was left in the default stream, so
    // rolling a's stream does not touch it.
    EXPECT_EQ(child->value(), 6);
    EXPECT_EQ(a.root->value(), 1);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, 1), 1);
    EXPECT_EQ(child->value(), 7);
    retire({a.root}, {child});
}

TEST_F(HistoryManager, AStateOfNoOtherStreamIsLeftUnchanged) {
    part a = make_part(1, finder);
    DELTA_STATE *before = a.stream->get_active_ds();
    // Kept to show that a distribution with nothing for this stream does not use up a state
    // number.
    int const next_state = a.stream->get_next_state();
    TEST_ENT *loose = nullptr;
    operation([&] { loose = new TEST_ENT(3); });
    DELTA_STATE *ds = note_state();
    ASSERT_TRUE(HISTORY_MANAGER::distributeDeltaState(ds, &finder, 1, 0).ok());
    EXPECT_EQ(get_default_stream()->get_active_ds(), ds);
    EXPECT_EQ(bulletins_in(ds), 1);
    EXPECT_EQ(a.stream->get_active_ds(), before);
    EXPECT_EQ(a.stream->get_next_state(), next_state);
    retire({a.root}, {loose});
}

TEST_F(HistoryManager, TwoSourceBoardsBecomeTwoBoardsOfOneState) {
    part a = make_part(1, finder);
    operation([&] { a.root->set_value(2); });
    operation([&] { a.root->set_value(3); });
    // Noted once after two operations, so both boards belong to a single state.
    DELTA_STATE *ds = note_state();
    ASSERT_EQ(boards_in(ds), 2);
    ASSERT_TRUE(HISTORY_MANAGER::distributeDeltaState(ds, &finder, 1, 0).ok());
    DELTA_STATE *moved = a.stream->get_active_ds();
    ASSERT_EQ(boards_in(moved), 2);
    // Newest first, as in the source: the newest board holds the contents before the second
    // operation.
    BULLETIN_BOARD *newest = moved->bb();
    EXPECT_EQ(static_cast<TEST_ENT *>(newest->start_bulletin()->old_entity_ptr())->value(), 2);
    EXPECT_EQ(static_cast<TEST_ENT *>(newest->next()->start_bulletin()->old_entity_ptr())->value(), 1);
    EXPECT_TRUE(newest->successful());
    EXPECT_TRUE(newest->next()->successful());
    // Both boards are undone in one roll, newest first, which takes the value from 3 through 2 to
    // 1.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, -1), -1);
    EXPECT_EQ(a.root->value(), 1);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, 1), 1);
    EXPECT_EQ(a.root->value(), 3);
    retire({a.root});
}

TEST_F(HistoryManager, HiddenStatesAreRolledButNotCounted) {
    part a = make_part(0, finder);
    // The last argument hides the state made for 3, so after the creation the stream holds the
    // visible 1 and 2, the hidden 3 and the visible 4.
    for (int v = 1; v <= 4; ++v)
        ASSERT_TRUE(distributed_step([&] { a.root->set_value(v); }, finder, v == 3).ok());
    // Three visible states and one hidden between them: four rolls, -3 done.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, -3), -3);
    EXPECT_EQ(a.root->value(), 0);
    // The hidden state is redone on the way without being counted, so three visible states lead
    // from 0 to 4.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, 3), 3);
    EXPECT_EQ(a.root->value(), 4);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, 0), 0);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, 5), 0);  // nothing ahead
    retire({a.root});
}

TEST_F(HistoryManager, AtTheRootNothingRollsBack) {
    HISTORY_STREAM *s = new HISTORY_STREAM;
    // A new stream has no state before its root, so the answer is 0, as it is for a null stream.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(s, -2), 0);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(nullptr, -2), 0);
    delete s;
}

TEST_F(HistoryManager, ChangeToStateRollsEveryStateOnTheWay) {
    part a = make_part(0, finder);
    // The state in which the part was created; the three changes below lie after it.
    DELTA_STATE *made = a.stream->get_active_ds();
    for (int v = 1; v <= 3; ++v)
        ASSERT_TRUE(distributed_step([&] { a.root->set_value(v); }, finder).ok());
    DELTA_STATE *newest = a.stream->get_active_ds();
    int count = 0;
    HISTORY_MANAGER::changeToState(a.stream, made, count);
    // The number of states rolled comes back through the argument and is positive in both
    // directions, unlike the answer of rollNStates.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(a.root->value(), 0);
    // The target state itself stays applied: the part still exists, with its first value 0.
    EXPECT_EQ(a.stream->get_active_ds(), made);
    count = 0;
    HISTORY_MANAGER::changeToState(a.stream, newest, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(a.root->value(), 3);
    retire({a.root});
}

TEST_F(HistoryManager, AChangeOfAnEntityOfAnotherStreamIsRefused) {
    part a = make_part(1, finder);
    TEST_ENT *outsider = nullptr;
    // The outsider is created in a separate state that is never distributed, so its creation stays
    // in the default stream.
    operation([&] { outsider = new TEST_ENT(4); });
    note_state();
    operation([&] {
        // The outsider changes in the same state that makes it reachable from a's root. Its change
        // would therefore go to a's stream, which holds no record of its creation.
        outsider->set_value(5);
        a.root->set_first(outsider);
    });
    DELTA_STATE *ds = note_state();
    DELTA_STATE *before = a.stream->get_active_ds();
    EXPECT_EQ(trapped([&] { HISTORY_MANAGER::distributeDeltaState(ds, &finder, 1, 0); }), HM_ENTITY_NOT_IN_STREAM);
    // Nothing moved.
    EXPECT_EQ(bulletins_in(ds), 2);
    EXPECT_EQ(a.stream->get_active_ds(), before);
    // The refusal must not leave a check list behind on the stream either.
    EXPECT_EQ(a.stream->check_list(), nullptr);
    {
        option_scope off("history_checks", 0);
        // The refused state is still whole, so the same call can be repeated; with the check off
        // it raises no error, and both bulletins move.
        EXPECT_EQ(trapped([&] { HISTORY_MANAGER::distributeDeltaState(ds, &finder, 1, 0); }), 0);
    }
    EXPECT_EQ(bulletins_in(a.stream->get_active_ds()), 2);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, -1), -1);
    // Undoing the step restores the outsider's 4 as well, since its change from 4 to 5 now belongs
    // to a's stream.
    EXPECT_EQ(outsider->value(), 4);
    EXPECT_EQ(a.root->first(), nullptr);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, 1), 1);
    retire({a.root}, {outsider});
}

TEST_F(HistoryManager, DistributingWithAnOpenBoardIsRefused) {
    part a = make_part(1, finder);
    operation([&] { a.root->set_value(2); });
    DELTA_STATE *ds = note_state();
    // The state is already noted, so the board opened here is the only thing that stands in the
    // way.
    open_bulletin_board(0);
    EXPECT_EQ(trapped([&] { HISTORY_MANAGER::distributeDeltaState(ds, &finder, 1, 0); }), HM_DISTRIBUTE_OPEN_BB);
    close_bulletin_board(1, 0);
    // The refusal came before any bulletin was moved.
    EXPECT_EQ(bulletins_in(ds), 1);
    retire({a.root});
}

TEST_F(HistoryManager, AnEntityReachedFromTwoStreamsIsRefused) {
    part a = make_part(1, finder);
    part b = make_part(2, finder);
    // a's part reaches b's root, whose own change names b's stream.
    operation([&] {
        a.root->set_first(b.root);
        b.root->set_value(3);
    });
    DELTA_STATE *ds = note_state();
    // The root of b is claimed twice, by a through the new reference and by its own stream, so no
    // single stream can take its bulletin.
    EXPECT_EQ(trapped([&] { HISTORY_MANAGER::distributeDeltaState(ds, &finder, 1, 0); }), HM_ENTITY_IN_TWO_STREAMS);
    // Both bulletins are still in the source state, including the one for a's root, which belongs
    // to one stream only.
    EXPECT_EQ(bulletins_in(ds), 2);
    retire({a.root, b.root});
}

TEST_F(HistoryManager, EmptyStatesAndMakingARoot) {
    EXPECT_TRUE(HISTORY_MANAGER::isStateEmpty(nullptr));
    part a = make_part(0, finder);
    for (int v = 1; v <= 2; ++v)
        ASSERT_TRUE(distributed_step([&] { a.root->set_value(v); }, finder).ok());
    DELTA_STATE *newest = a.stream->get_active_ds();
    DELTA_STATE *older = newest->next();
    // What lies before the new root can no longer be undone.
    EXPECT_TRUE(HISTORY_MANAGER::makeRootDS(older));
    EXPECT_EQ(a.stream->get_root_ds(), older);
    EXPECT_FALSE(a.stream->can_roll_forward());
    // Five are asked for but only the newest state lies after the root, so the roll stops after
    // one and the value stays at 1 instead of going back to 0.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, -5), -1);
    EXPECT_EQ(a.root->value(), 1);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, 1), 1);
    retire({a.root});
}

}  // namespace

/*
 * Exercises the attribute that ties an entity to its history stream, and how many users that
 * stream has. Each test makes parts, a root entity with a stream attached, and then copies,
 * detaches or merges the attribute while watching the use count. Losing the attribute does not end
 * the stream, because the recorded change can still bring the attribute back. After a merge two
 * owners share one stream, and states of the merged stream become tied to the state that took them
 * in.
 */
#include "kernel/zk_husk/history/attrib_history.h"

#include <gtest/gtest.h>

#include "kernel/kerndata/attrib/attrib.h"
#include "tests/kernel/zk_husk/history/history_test_support.h"

namespace {

using namespace history_test;

class HistoryAttrib : public ModellerTest {
protected:
    // One finder serves the whole test: making parts and distributing steps both take it.
    attribute_finder finder;
};

TEST_F(HistoryAttrib, IsAnAttributeOfItsOwnType) {
    part a = make_part(1, finder);
    ATTRIB *at = find_attrib(a.root, ATTRIB_HISTORY_TYPE);
    ASSERT_NE(at, nullptr);
    EXPECT_TRUE(is_ATTRIB_HISTORY(at));
    EXPECT_TRUE(is_ATTRIB(at));
    EXPECT_EQ(at->identity(1), ATTRIB_TYPE);
    EXPECT_EQ(at->identity(2), ATTRIB_HISTORY_TYPE);
    EXPECT_STREQ(at->type_name(), "history");
    EXPECT_EQ(at->size(), (int)sizeof(ATTRIB_HISTORY));
    EXPECT_EQ(HISTORY_MANAGER::getAttachedStream(a.root), a.stream);
    EXPECT_EQ(HISTORY_MANAGER::getAttachedStream(nullptr), nullptr);
    EXPECT_EQ(a.stream->get_attribute(), at);
    EXPECT_EQ(history_stream_uses(a.stream), 1);
    retire({a.root});
}

TEST_F(HistoryAttrib, ABackupCopyNamesTheStreamButOwnsNothing) {
    part a = make_part(1, finder);
    ATTRIB *at = find_attrib(a.root, ATTRIB_HISTORY_TYPE);
    ENTITY *copy = nullptr;
    operation([&] { copy = at->backup(); });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<ATTRIB_HISTORY *>(copy)->stream(), a.stream);
    // Two attributes now name the stream but the count stays at 1, so the copy is not one of its
    // users.
    EXPECT_EQ(history_stream_uses(a.stream), 1);
    retire({a.root});
}

TEST_F(HistoryAttrib, DetachLosesTheAttributeAndARollBackBringsItBack) {
    part a = make_part(1, finder);
    DELTA_STATE *before = get_default_stream()->get_active_ds();
    HISTORY_MANAGER::detach(a.root);
    EXPECT_EQ(HISTORY_MANAGER::getAttachedStream(a.root), nullptr);
    // Detaching must leave no operation open in the default stream.
    EXPECT_EQ(get_default_stream()->nesting_level(), 0);
    HISTORY_MANAGER::detach(a.root);  // nothing left to detach
    HISTORY_MANAGER::detach(nullptr);
    // The lost attribute's record keeps the stream.
    EXPECT_EQ(history_stream_uses(a.stream), 1);
    DELTA_STATE *detached = note_state();
    ASSERT_NE(detached, nullptr);
    // next() leads to the older state.
    EXPECT_EQ(detached->next(), before);
    // The first change to this state undoes it and the attribute returns; the second, with the
    // same argument, applies it again.
    change_state(detached);
    EXPECT_EQ(HISTORY_MANAGER::getAttachedStream(a.root), a.stream);
    change_state(detached);
    EXPECT_EQ(HISTORY_MANAGER::getAttachedStream(a.root), nullptr);
    operation([&] { a.root->lose(); });
}

TEST_F(HistoryAttrib, MergedOwnersShareOneStreamDeletedOnce) {
    part a = make_part(1, finder);
    part b = make_part(2, finder);
    // Gives b a state of its own after its creation, so that the merge has one to tie to a's
    // stream.
    ASSERT_TRUE(distributed_step([&] { b.root->set_value(20); }, finder).ok());
    DELTA_STATE *b_changed = b.stream->get_active_ds();
    // b goes into a: b's attribute takes a's stream, into which b's is merged.
    ASSERT_TRUE(distributed_step(
                    [&] {
                        merge_attrib(a.root, b.root);
                        a.root->set_value(3);
                    },
                    finder)
                    .ok());
    EXPECT_EQ(HISTORY_MANAGER::getAttachedStream(b.root), a.stream);
    EXPECT_EQ(history_stream_uses(a.stream), 2);
    EXPECT_EQ(history_stream_uses(b.stream), 1);  // held by the merge
    DELTA_STATE *merged_into = a.stream->get_active_ds();
    ASSERT_NE(merged_into->merged_states(), nullptr);
    EXPECT_EQ(merged_into->merged_states()->lookup(b_changed), 0);
    EXPECT_EQ(b_changed->dependent(), merged_into);
    // The list is empty once the step has been distributed; the tie now rests in merged_states and
    // dependent.
    EXPECT_EQ(a.stream->merged_list(), nullptr);

    // Rolling b's stream back first undoes the state that depends on it.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(b.stream, -1), -1);
    EXPECT_EQ(b.root->value(), 2);
    EXPECT_EQ(a.root->value(), 1);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(b.stream, 1), 1);
    // Rolling b forward does not redo the dependent state, so a's stream needs a roll of its own.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(a.stream, 1), 1);
    EXPECT_EQ(a.root->value(), 3);
    EXPECT_EQ(b.root->value(), 20);
    // Both attributes go; the fixture's free-list check sees each stream freed once.
    retire({a.root, b.root});
}

}  // namespace

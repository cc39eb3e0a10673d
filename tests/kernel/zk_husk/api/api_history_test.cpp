/*
 * Drives the history calls of the API from outside: naming and finding states, pruning, rolling,
 * saving with history, deleting, and sampling points along a coedge. Most tests build a short
 * history in the default stream, call the API, and then read the entity's value to see which state
 * the model is really in. Refused calls are checked by their error number and, where it matters,
 * by showing that nothing changed. Entities made by a test are lost again in an operation of their
 * own, after the history checks are done.
 */
#include "kernel/zk_husk/api/api_history.h"

#include <gtest/gtest.h>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/zk_husk/api/zkapi_errmod.h"
#include "tests/kernel/zk_husk/history/history_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace {

using namespace history_test;

class HistoryApi : public ModellerTest {
protected:
    TEST_ENT *e = nullptr;
    DELTA_STATE *states[3] = {};
    // Three noted states of the default stream: e made with 1, then set to 2 and 3.
    void three_states() {
        operation([&] { e = new TEST_ENT(1); });
        // Noting after each operation gives each value a state of its own. The value v belongs to
        // states[v - 1], so rolling to states[0] must show 1 and to states[2] must show 3.
        states[0] = note_state();
        for (int v = 2; v <= 3; ++v) {
            operation([&] { e->set_value(v); });
            states[v - 1] = note_state();
        }
    }
};

TEST_F(HistoryApi, FindingNamedStatesByPattern) {
    three_states();
    ASSERT_TRUE(api_name_state("start", states[0]).ok());
    ASSERT_TRUE(api_name_state("step two", states[1]).ok());
    DELTA_STATE_LIST found;
    // A pattern without a match is a success with an empty list, not an error. states[2] has no
    // name and must not turn up in the next search either.
    ASSERT_TRUE(api_find_named_state("nothing*", get_default_stream(), found).ok());
    EXPECT_EQ(found.count(), 0);
    ASSERT_TRUE(api_find_named_state("st*", get_default_stream(), found).ok());
    ASSERT_EQ(found.count(), 2);
    // The stream's order: from the active state back.
    EXPECT_EQ(found[0], states[1]);
    EXPECT_EQ(found[1], states[0]);
    EXPECT_EQ(api_find_named_state("st*", nullptr, found).error_number(), NULL_STREAM);
    operation([&] { e->lose(); });
}

TEST_F(HistoryApi, PruningWithAStateOfAnotherStreamIsRefused) {
    three_states();
    HISTORY_STREAM *other = new HISTORY_STREAM;
    int const refused = obri_test::error_number("kernel/zk_husk/api", "STATE_NOT_IN_STREAM");
    // The number is looked up by module and name; zero would make the comparison below pass for a
    // call that succeeded.
    ASSERT_NE(refused, 0);
    // states[1] belongs to the default stream, while other is a new stream without it.
    EXPECT_EQ(api_prune_history(other, states[1]).error_number(), refused);
    EXPECT_EQ(refused, ZKAPI_STATE_NOT_IN_STREAM);
    // Nothing pruned: the whole history still rolls back.
    int n = 0;
    EXPECT_TRUE(api_change_to_state(get_default_stream(), states[0], n).ok());
    // From the third state back to the first is two states, and the same two lead forward again.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(e->value(), 1);
    EXPECT_TRUE(api_change_to_state(get_default_stream(), states[2], n).ok());
    EXPECT_EQ(n, 2);
    EXPECT_EQ(e->value(), 3);
    delete other;
    operation([&] { e->lose(); });
}

TEST_F(HistoryApi, RollingByNumbersOfStates) {
    three_states();
    // A value no roll here can give, so the 0 below must have been written by the call.
    int done = -9;
    EXPECT_TRUE(api_roll_n_states(get_default_stream(), 0, done).ok());
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(api_roll_n_states(get_default_stream(), -2, done).ok());
    EXPECT_EQ(done, -2);
    EXPECT_EQ(e->value(), 1);
    // Only two states lie ahead after the roll back, so a request for 5 stops at the newest one
    // and reports 2.
    EXPECT_TRUE(api_roll_n_states(get_default_stream(), 5, done).ok());
    EXPECT_EQ(done, 2);
    EXPECT_EQ(e->value(), 3);
    EXPECT_EQ(api_roll_n_states(nullptr, 1, done).error_number(), NULL_STREAM);
    // The plain frame opens no board.
    EXPECT_EQ(get_default_stream()->get_current_ds(), nullptr);
    operation([&] { e->lose(); });
}

TEST_F(HistoryApi, HistoryChecksRunOnlyWhileLogging) {
    EXPECT_EQ(api_name_state("x", nullptr).error_number(), NULL_DELTA);
    {
        option_scope off("logging", 0);
        // Unchecked, a null delta state is still refused rather than followed.
        EXPECT_EQ(api_name_state("x", nullptr).error_number(), API_FAILED);
    }
}

TEST_F(HistoryApi, SavedWithHistoryAndRestoredThroughTheApi) {
    three_states();
    ENTITY_LIST list;
    list.add(e);
    HISTORY_STREAM_LIST streams;
    streams.add(get_default_stream());
    DELTA_STATE_LIST saved_states;
    captured_file file;
    ASSERT_TRUE(api_save_entity_list_with_history(file.fp(), 1, list, streams, saved_states).ok());
    // Saving leaves the file position behind the data; restoring reads through the same pointer
    // and has to start at the beginning.
    rewind(file.fp());
    ENTITY_LIST back;
    HISTORY_STREAM_LIST back_streams;
    DELTA_STATE_LIST back_states;
    outcome r = api_restore_entity_list_with_history(file.fp(), 1, back, back_streams, back_states);
    ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
    ASSERT_EQ(back_streams.count(), 1);
    TEST_ENT *restored = (TEST_ENT *)back[0];
    // The restored entity comes back in its newest state. The older values are reached only
    // through the restored stream, which shows that the history was saved along with the entity.
    EXPECT_EQ(restored->value(), 3);
    int done = 0;
    EXPECT_TRUE(api_roll_n_states(back_streams[0], -2, done).ok());
    EXPECT_EQ(done, -2);
    EXPECT_EQ(restored->value(), 1);
    EXPECT_TRUE(api_roll_n_states(back_streams[0], 2, done).ok());
    EXPECT_EQ(restored->value(), 3);
    delete back_streams[0];
    operation([&] {
        restored->lose();
        e->lose();
    });
    EXPECT_EQ(api_save_entity_list_with_history(nullptr, 1, list, streams, saved_states).error_number(), NULL_FILE);
}

TEST_F(HistoryApi, DeletingAnEntityLosesWhatItReaches) {
    TEST_ENT *a = nullptr, *b = nullptr, *c = nullptr;
    operation([&] {
        c = new TEST_ENT(3);
        // c is reached both from a and through b, so the count of three below also shows that it
        // is deleted once and not twice.
        b = new TEST_ENT(2, c);
        a = new TEST_ENT(1, b, c);
    });
    // Closes the creation in a state of its own, so that rolling back the deletion later does not
    // undo the creation as well.
    note_state();
    int const before = in_use("tent");
    outcome r = api_del_entity(a);
    ASSERT_TRUE(r.ok());
    ASSERT_NE(r.bb(), nullptr);
    // Three deletions, one each, recorded in the operation's board.
    EXPECT_EQ(bulletin_count(r.bb()), 3);
    for (BULLETIN *bl = r.bb()->start_bulletin(); bl; bl = bl->next())
        EXPECT_EQ(bl->type(), DELETE_BULLETIN);
    DELTA_STATE *deleted = note_state();
    EXPECT_EQ(in_use("tent"), before);  // held by the history until it goes
    // Rolls the deletion back, after which the pointers between the three entities must be as
    // before. The second change through the same state runs it the other way, so the entities are
    // deleted again.
    change_state(deleted);
    EXPECT_EQ(a->first(), b);
    EXPECT_EQ(b->first(), c);
    change_state(deleted);
    EXPECT_EQ(api_del_entity(nullptr).error_number(), NULL_ENTITY);
}

TEST_F(HistoryApi, CoedgeSamplesRunAlongTheEdgeAndPointOutOfTheFace) {
    obri_test::block_body b;
    position const low(0, 0, 0), high(2, 3, 4);
    operation([&] { b = obri_test::make_block_body(low, high); });
    for (int f = 0; f < 6; ++f) {
        FACE *face = b.faces[f];
        position centre(0, 0, 0);
        COEDGE *first = face->loop()->start();
        for (COEDGE *c = first;;) {
            position const s = c->start()->geometry()->coords();
            // The mean of the four corners, which relies on each face of the block having one loop
            // of four coedges. For the face z = 0 the corners (0,0), (2,0), (2,3) and (0,3) give
            // the centre (1, 1.5, 0).
            centre = position(centre.x() + s.x() / 4, centre.y() + s.y() / 4, centre.z() + s.z() / 4);
            c = c->next();
            if (c == first)
                break;
        }
        for (COEDGE *c = first;;) {
            // All four settings of the two flags are tried: forward chooses the end at which the
            // samples begin, outward the side to which the directions point.
            for (int forward : {0, 1})
                for (int outward : {0, 1}) {
                    position p[3];
                    unit_vector d[3];
                    ASSERT_TRUE(api_extract_coed_info(c, forward, outward, 3, p, d).ok());
                    position const s = c->start()->geometry()->coords(), e = c->end()->geometry()->coords();
                    position const from = forward ? s : e, to = forward ? e : s;
                    EXPECT_LT((p[0] - from).len(), 1e-9) << f;
                    EXPECT_LT((p[2] - to).len(), 1e-9) << f;
                    vector const along = to - from;
                    for (int i = 0; i < 3; ++i) {
                        EXPECT_NEAR(d[i].len(), 1.0, 1e-12);
                        EXPECT_NEAR(d[i] % along, 0.0, 1e-12);
                        // Across the edge, in the face's plane, out of the face (or in).
                        double const out = d[i] % (p[1] - centre);
                        EXPECT_GT(outward ? out : -out, 0.0) << "face " << f << " i " << i;
                        vector const to_centre = centre - p[1];
                        // The cross product of two vectors in the face is normal to it. Only a
                        // zero product with it is tested, so neither its length nor its sign
                        // matters.
                        vector const normal = along * to_centre;
                        EXPECT_NEAR(d[i] % normal, 0.0, 1e-9);
                    }
                }
            c = c->next();
            if (c == first)
                break;
        }
    }
    // The sevens mark the output, to show that a refused call leaves the first position as it was.
    position untouched[2] = {position(7, 7, 7), position(7, 7, 7)};
    unit_vector dirs[2];
    // A body passed as a coedge must be refused by what the entity is, as the cast hides the
    // mistake from the compiler.
    EXPECT_EQ(api_extract_coed_info(reinterpret_cast<COEDGE *>(b.body), 1, 1, 2, untouched, dirs).error_number(),
              API_FAILED);
    EXPECT_EQ(untouched[0].x(), 7);
    EXPECT_EQ(api_extract_coed_info(nullptr, 1, 1, 2, untouched, dirs).error_number(), API_FAILED);
    operation([&] { obri_test::lose_body_tree(b.body); });
}

}  // namespace

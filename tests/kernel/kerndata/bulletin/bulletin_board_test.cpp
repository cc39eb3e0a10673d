#include "kernel/kerndata/bulletin/bulletin_board.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "kernel/kerndata/bulletin/bulletin_errmod.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using namespace entity_test;

class Boards : public ModellerTest {
protected:
    // Entities made in a first, successful operation.
    std::vector<TEST_ENT *> made(int n) {
        std::vector<TEST_ENT *> v;
        operation([&] {
            for (int i = 0; i < n; ++i)
                v.push_back(new TEST_ENT(i + 1));
        });
        return v;
    }
    static int boards_of(DELTA_STATE const *ds) {
        int n = 0;
        for (BULLETIN_BOARD *bb = ds ? ds->bb() : nullptr; bb; bb = bb->next())
            ++n;
        return n;
    }
};

TEST_F(Boards, TwoChangesMakeOneBulletinAndRollingKeepsTheAddress) {
    TEST_ENT *e = made(1)[0];
    TEST_ENT *const address = e;
    BULLETIN_BOARD *bb = operation([&] {
        e->set_value(10);
        e->set_value(11);
    });
    ASSERT_EQ(bulletin_count(bb), 1);
    BULLETIN *b = bb->start_bulletin();
    ASSERT_EQ(b->type(), CHANGE_BULLETIN);
    ENTITY *copy = b->old_entity_ptr();
    EXPECT_EQ(((TEST_ENT *)copy)->value(), 1);

    TEST_ENT::notified[CHANGE_BULLETIN] = 0;
    bb->roll();
    EXPECT_EQ(TEST_ENT::notified[CHANGE_BULLETIN], 1);
    // Same objects, exchanged contents.
    EXPECT_EQ(b->new_entity_ptr(), address);
    EXPECT_EQ(b->old_entity_ptr(), copy);
    EXPECT_EQ(e->value(), 1);
    EXPECT_EQ(((TEST_ENT *)copy)->value(), 11);
    bb->roll();
    EXPECT_EQ(e->value(), 11);
}

TEST_F(Boards, RollingTwiceGivesBackModelAndBoard) {
    std::vector<TEST_ENT *> e = made(3);
    TEST_ENT *born = nullptr;
    BULLETIN_BOARD *bb = operation([&] {
        e[0]->set_value(100);
        born = new TEST_ENT(50, e[0]);
        e[1]->lose();
        e[2]->set_first(born);
    });
    ASSERT_EQ(bulletin_count(bb), 4);
    std::vector<BULLETIN *> order;
    std::vector<BULLETIN_TYPE> types;
    for (BULLETIN *b = bb->start_bulletin(); b; b = b->next()) {
        order.push_back(b);
        types.push_back(b->type());
    }
    bb->roll();
    // Undone: the order reversed, every record turned round.
    EXPECT_EQ(e[0]->value(), 1);
    EXPECT_EQ(e[2]->first(), nullptr);
    EXPECT_EQ(bb->start_bulletin(), order.back());
    EXPECT_EQ(order[1]->type(), DELETE_BULLETIN);  // the creation now takes the entity out
    EXPECT_EQ(order[2]->type(), CREATE_BULLETIN);  // the deletion now brings it back
    bb->roll();
    std::vector<BULLETIN *> again;
    for (BULLETIN *b = bb->start_bulletin(); b; b = b->next()) {
        again.push_back(b);
        EXPECT_EQ(b->previous(), again.size() > 1 ? again[again.size() - 2] : nullptr);
    }
    EXPECT_EQ(again, order);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i]->type(), types[i]) << i;
    EXPECT_EQ(e[0]->value(), 100);
    EXPECT_EQ(e[2]->first(), born);
    EXPECT_EQ(born->first(), e[0]);
}

struct settle_case {
    char const *what;
    int immediate;       // "bb_immediate_close"
    bool undone_at_once;  // undone by the close itself
};

TEST_F(Boards, AFailedOperationIsUndone) {
    settle_case const cases[] = {
        {"at the next open", 0, false},
        {"at once", 1, true},
    };
    for (auto const &c : cases) {
        option_scope immediate("bb_immediate_close", c.immediate);
        TEST_ENT *e = made(1)[0];
        int const before = in_use("tent");
        BULLETIN_BOARD *failed = operation(
            [&] {
                e->set_value(99);
                new TEST_ENT(5);
            },
            0);
        if (c.undone_at_once) {
            EXPECT_EQ(failed, nullptr) << c.what;  // a board undone at once is never handed out
            EXPECT_EQ(e->value(), 1) << c.what;
            EXPECT_EQ(in_use("tent"), before) << c.what;
        } else {
            ASSERT_NE(failed, nullptr) << c.what;
            EXPECT_TRUE(failed->failure()) << c.what;
            EXPECT_EQ(e->value(), 99) << c.what;
            EXPECT_EQ(current_bb(), failed) << c.what;
            open_bulletin_board(0);
            EXPECT_EQ(e->value(), 1) << c.what;
            EXPECT_EQ(in_use("tent"), before) << c.what;
            close_bulletin_board(1, 0);
        }
        delete_all_delta_states();
    }
}

TEST_F(Boards, WithLoggingOffOnlyTheOperationInProgressIsKept) {
    option_scope logging("logging", 0);
    TEST_ENT *e = nullptr;
    BULLETIN_BOARD *bb = operation([&] { e = new TEST_ENT(1); });
    EXPECT_EQ(bb, nullptr);
    HISTORY_STREAM *s = get_default_stream();
    DELTA_STATE *first = s->get_current_ds();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(boards_of(first), 1);
    open_bulletin_board(0);
    // The previous delta state is dropped: a new one holds only this operation.
    EXPECT_NE(s->get_current_ds(), nullptr);
    EXPECT_EQ(boards_of(s->get_current_ds()), 1);
    EXPECT_EQ(bulletin_count(current_bb()), 0);
    e->set_value(2);
    EXPECT_EQ(close_bulletin_board(0, 0), nullptr);
    open_bulletin_board(0);  // the failed one is undone
    EXPECT_EQ(e->value(), 1);
    e->lose();
    close_bulletin_board(1, 0);
}

// A board is freed walking ahead of the bulletin it deletes: boards shorter and longer than
// that walk free every bulletin, clear every surviving entity's pointer and free the lost.
TEST_F(Boards, DroppingAStateOfAnyLengthFreesEachBulletinOnce) {
    option_scope logging("logging", 0);
    for (int n : {0, 1, 2, 7, 8, 9, 15, 16, 17, 18, 40}) {
        SCOPED_TRACE(n);
        std::vector<TEST_ENT *> kept;
        operation([&] {
            for (int i = 0; i < n; ++i)
                kept.push_back(new TEST_ENT(i));
        });
        open_bulletin_board(0);  // drops the state that made them
        for (TEST_ENT *e : kept)
            EXPECT_EQ(e->rollback(), nullptr);
        // Changes and losses in turn, all dropped by the next operation.
        for (int i = 0; i < n; ++i) {
            if (i % 2 == 0)
                kept[i]->set_value(100 + i);
            else
                kept[i]->lose();
        }
        EXPECT_EQ(bulletin_count(current_bb()), n);
        close_bulletin_board(1, 0);
        open_bulletin_board(0);
        EXPECT_EQ(bulletin_count(current_bb()), 0);
        for (int i = 0; i < n; i += 2) {
            EXPECT_EQ(kept[i]->rollback(), nullptr);
            EXPECT_EQ(kept[i]->value(), 100 + i);
            kept[i]->lose();
        }
        close_bulletin_board(1, 0);
    }
}

TEST_F(Boards, ANestedOperationJoinsTheEnclosingBoard) {
    TEST_ENT *e = made(1)[0];
    open_bulletin_board(0);
    BULLETIN_BOARD *outer = current_bb();
    e->set_value(2);
    open_bulletin_board(0);
    EXPECT_EQ(current_bb(), outer);
    EXPECT_EQ(get_default_stream()->nesting_level(), 2);
    TEST_ENT *inner = new TEST_ENT(3);
    EXPECT_EQ(close_bulletin_board(1, 0), nullptr);
    EXPECT_EQ(bulletin_count(outer), 2);
    EXPECT_EQ(inner->rollback(), outer->end_bulletin());
    EXPECT_EQ(close_bulletin_board(1, 0), outer);
    EXPECT_TRUE(outer->successful());
}

TEST_F(Boards, AStackedBoardClosedWithDiscardIsUndone) {
    TEST_ENT *e = made(1)[0];
    int const before = in_use("tent");
    open_bulletin_board(0);
    BULLETIN_BOARD *outer = current_bb();
    e->set_value(2);
    open_bulletin_board(1);
    BULLETIN_BOARD *trial = current_bb();
    EXPECT_NE(trial, outer);
    EXPECT_EQ(trial->status(), bb_stacked);
    e->set_value(3);  // recorded anew in the stacked board
    new TEST_ENT(4);
    EXPECT_EQ(bulletin_count(trial), 2);
    EXPECT_EQ(close_bulletin_board(1, 1), nullptr);
    EXPECT_EQ(e->value(), 2);
    EXPECT_EQ(in_use("tent"), before + 1);  // the copy from the outer board
    EXPECT_EQ(current_bb(), outer);
    // The enclosing board takes over again: a further change needs no new record.
    EXPECT_EQ(e->rollback(), outer->start_bulletin());
    e->set_value(5);
    EXPECT_EQ(bulletin_count(outer), 1);
    close_bulletin_board(1, 0);
}

TEST_F(Boards, CompressedBoardsRollBackToBeforeTheFirst) {
    // Later operation loses the entity, or changes it again.
    for (bool lose : {true, false}) {
        option_scope compress("compress_bb", 1);
        TEST_ENT *e = made(1)[0];
        note_state();
        operation([&] { e->set_value(2); });
        operation([&] {
            if (lose)
                e->lose();
            else
                e->set_value(3);
        });
        DELTA_STATE *ds = note_state();
        ASSERT_NE(ds, nullptr);
        ASSERT_EQ(boards_of(ds), 1) << lose;
        BULLETIN_BOARD *bb = ds->bb();
        ASSERT_EQ(bulletin_count(bb), 1) << lose;
        BULLETIN *b = bb->start_bulletin();
        EXPECT_EQ(b->type(), lose ? DELETE_BULLETIN : CHANGE_BULLETIN) << lose;
        if (!lose) {
            EXPECT_EQ(((TEST_ENT *)b->old_entity_ptr())->value(), 1);
        }
        EXPECT_EQ(change_state(ds), 1);
        EXPECT_EQ(e->value(), 1) << lose;
        EXPECT_EQ(e->rollback(), nullptr) << lose;
        change_state(ds);
        if (!lose) {
            EXPECT_EQ(e->value(), 3);
        }
        delete_all_delta_states();
    }
}

TEST_F(Boards, MergeFollowsTheTableOfPairs) {
    // Older board, then newer board, merged by merge_next(0) on the newer one.
    TEST_ENT *kept = made(1)[0];
    note_state();
    int const before = in_use("tent");
    TEST_ENT *born_then_lost = nullptr, *born_then_changed = nullptr;
    operation([&] {
        born_then_lost = new TEST_ENT(1);
        born_then_changed = new TEST_ENT(2);
        kept->set_value(10);
    });
    BULLETIN_BOARD *newer = operation([&] {
        born_then_lost->lose();
        born_then_changed->set_value(20);
        kept->set_value(11);
    });
    open_bulletin_board(0);  // settles the newer board; it stays the delta state's newest
    close_bulletin_board(1, 0);
    BULLETIN_BOARD *newest = get_default_stream()->get_current_ds()->bb();
    ASSERT_EQ(newest->next(), newer);
    ASSERT_EQ(newer->merge_next(0) + newest->merge_next(0), 2);
    // What is left: the creation of born_then_changed (it keeps its first record), the
    // change of kept holding its contents from before both; born_then_lost is freed.
    ASSERT_EQ(bulletin_count(newest), 2);
    EXPECT_EQ(in_use("tent"), before + 2);
    for (BULLETIN *b = newest->start_bulletin(); b; b = b->next()) {
        if (b->new_entity_ptr() == kept) {
            EXPECT_EQ(b->type(), CHANGE_BULLETIN);
            EXPECT_EQ(((TEST_ENT *)b->old_entity_ptr())->value(), 1);
        } else {
            EXPECT_EQ(b->new_entity_ptr(), born_then_changed);
            EXPECT_EQ(b->type(), CREATE_BULLETIN);
        }
    }
    EXPECT_EQ(newest->merge_next(0), 0);
}

TEST_F(Boards, ChangedThenLostAcrossBoardsMergesIntoTheDeletion) {
    TEST_ENT *e = made(1)[0];
    operation([&] { e->set_value(2); });
    BULLETIN_BOARD *newer = operation([&] { e->lose(); });
    release_bb();
    ASSERT_EQ(newer->merge_next(0), 1);
    ASSERT_EQ(bulletin_count(newer), 1);
    EXPECT_EQ(newer->start_bulletin()->type(), DELETE_BULLETIN);
    EXPECT_EQ(e->value(), 1);
    newer->roll();  // brings it back as it was before both
    EXPECT_EQ(newer->start_bulletin()->type(), CREATE_BULLETIN);
    EXPECT_EQ(e->value(), 1);
    newer->roll();
}

TEST_F(Boards, CompressingADeltaStateMergesAllItsBoards) {
    TEST_ENT *e = made(1)[0];
    note_state();
    TEST_ENT *born = nullptr;
    operation([&] { e->set_value(2); });
    operation([&] { born = new TEST_ENT(7); });
    operation([&] { e->set_value(3); });
    DELTA_STATE *ds = note_state();
    ASSERT_EQ(boards_of(ds), 3);
    ds->compress();
    ASSERT_EQ(boards_of(ds), 1);
    EXPECT_EQ(bulletin_count(ds->bb()), 2);
    struct {
        int type;
        int count;
    } const found[] = {{0, 1}, {1, 1}, {2, 0}, {3, 1}, {4, 1}};
    for (auto const &f : found) {
        ENTITY_LIST list;
        ds->find_entities(f.type, list);
        EXPECT_EQ(list.iteration_count(), f.count) << f.type;
    }
    change_state(ds);
    EXPECT_EQ(e->value(), 1);
    change_state(ds);
    EXPECT_EQ(e->value(), 3);
    EXPECT_EQ(born->value(), 7);
}

TEST_F(Boards, ChangesThenALossCompressToOneDeletion) {
    // However many boards changed the entity before it was lost, one deletion remains and
    // the entity holds its contents from before the first.
    TEST_ENT *e = made(1)[0];
    note_state();
    operation([&] { e->set_value(2); });
    operation([&] { e->set_value(3); });
    operation([&] { e->lose(); });
    DELTA_STATE *ds = note_state();
    ds->compress();
    ASSERT_EQ(boards_of(ds), 1);
    ASSERT_EQ(bulletin_count(ds->bb()), 1);
    EXPECT_EQ(ds->bb()->start_bulletin()->type(), DELETE_BULLETIN);
    EXPECT_EQ(e->value(), 1);
    change_state(ds);
    EXPECT_EQ(e->value(), 1);
    EXPECT_EQ(e->rollback(), nullptr);
}

// Backed up and lost in one board, whether or not it changed in between: one deletion, the
// entity holding its contents from before the board, and rolling the board brings it back so.
TEST_F(Boards, ALossAfterABackupInOneBoardKeepsTheContentsFromBefore) {
    for (bool const change : {false, true}) {
        TEST_ENT *e = made(1)[0];
        BULLETIN_BOARD *bb = operation([&] {
            e->backup();
            if (change)
                e->set_value(5);
            e->lose();
        });
        ASSERT_EQ(bulletin_count(bb), 1) << change;
        BULLETIN *b = bb->start_bulletin();
        EXPECT_EQ(b->type(), DELETE_BULLETIN) << change;
        EXPECT_EQ(b->old_entity_ptr(), e) << change;
        EXPECT_EQ(e->value(), 1) << change;
        bb->roll();
        EXPECT_EQ(b->new_entity_ptr(), e) << change;
        EXPECT_EQ(e->value(), 1) << change;
        bb->roll();
    }
}

TEST_F(Boards, BracketErrors) {
    EXPECT_EQ(trapped([] { close_bulletin_board(1, 0); }), BAD_AUTO_CHECK);
    EXPECT_EQ(get_default_stream()->nesting_level(), 0);
    option_scope immediate("bb_immediate_close", 1);
    EXPECT_EQ(trapped([] { new BULLETIN(nullptr, nullptr); }), NO_CUR_BB);
    EXPECT_EQ(trapped([] { new BULLETIN_BOARD(nullptr); }), NO_CUR_DS);
}

TEST_F(Boards, AbortUndoesOpenBoardsAndTheNesting) {
    TEST_ENT *e = made(1)[0];
    open_bulletin_board(0);
    e->set_value(5);
    open_bulletin_board(0);
    abort_bb();
    EXPECT_EQ(get_default_stream()->nesting_level(), 0);
    EXPECT_EQ(e->value(), 1);
}

TEST_F(Boards, TracesOpeningClosingAndRolls) {
    TEST_ENT *e = made(1)[0];
    captured_file log;
    {
        debug_file_scope to_log(log.fp());
        debug_level_scope level("bulletin", 30);
        BULLETIN_BOARD *bb = operation([&] { e->set_value(2); });
        bb->roll();
        bb->roll();
    }
    std::string const text = log.text();
    for (char const *line : {"open_bulletin_board called\n", "close_bulletin_board called\n", ": change tent ",
                             "BULLETIN_BOARD::roll() called for ", "exchanging records\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

TEST_F(Boards, UpdateHookOnlyForTheOutermostOperation) {
    static int calls;
    calls = 0;
    update_func = [] { ++calls; };
    open_bulletin_board(0);
    update_from_bb();
    open_bulletin_board(0);
    update_from_bb();
    close_bulletin_board(1, 0);
    close_bulletin_board(1, 0);
    update_func = nullptr;
    EXPECT_EQ(calls, 1);
}

}  // namespace

namespace {

// While a history section is read the restore links each bulletin itself; the constructor still
// leaves every member set, so that a restore failing before linking frees a clean bulletin.
TEST_F(Boards, ABulletinMadeWhileRestoringHistoryStartsUnlinked) {
    // The free list hands back the bytes it was given: leave a pattern there first.
    void *used = BULLETIN::operator new(sizeof(BULLETIN));
    memset(used, 0x5a, sizeof(BULLETIN));
    BULLETIN::operator delete(used, sizeof(BULLETIN));
    int const saved = restoring_history;
    restoring_history = 1;
    BULLETIN *b = new BULLETIN(nullptr, nullptr);
    restoring_history = saved;
    EXPECT_EQ(b->next(), nullptr);
    EXPECT_EQ(b->previous(), nullptr);
    EXPECT_EQ(b->old_entity_ptr(), nullptr);
    EXPECT_EQ(b->new_entity_ptr(), nullptr);
    delete b;
}

}  // namespace

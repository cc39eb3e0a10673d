/*
 * Drives the entity model through two small classes, TEST_ENT and TEST_SUB, and checks type
 * identity, the lookup of saved names, and what changing or losing an entity leaves behind. The
 * effects are observed from outside: in_use counts the items a class's free list has handed out,
 * and bulletin_count counts the records on a board. The backup tests mostly work inside operation,
 * which opens a board, runs the work and closes it. Where an entity should leave no record,
 * logging_off_scope surrounds the code. Errors are turned into numbers by trapped, so a test can
 * go on and close its board.
 */
#include "kernel/kerndata/data/entity.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/kerndata/bulletin/bulletin_errmod.h"
#include "kernel/kerndata/data/data_errmod.h"
#include "kernel/kerndata/data/entity_hbl.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using namespace entity_test;

class EntityPattern : public ModellerTest {};

// Looks a type number up by its saved type name, as a restore would.
int type_of(char const *saved_name) {
    // The name goes into a writable buffer because the lookup of saved names shortens its argument
    // in place. It must fit in 63 characters and the terminator, as strcpy checks nothing.
    char name[64];
    strcpy(name, saved_name);
    return find_entity_code(name);
}

TEST_F(EntityPattern, IdentityAtEveryLevel) {
    int const ent = type_of("tent");
    int const sub = type_of("tsub-tent");
    ASSERT_GT(ent, 0);
    ASSERT_GT(sub, 0);
    EXPECT_NE(ent, sub);
    EXPECT_EQ(ent, TEST_ENT_TYPE);
    EXPECT_EQ(sub, TEST_SUB_TYPE);

    logging_off_scope quiet;
    TEST_ENT *e = new TEST_ENT;
    TEST_SUB *s = new TEST_SUB;
    // Level 0 asks for the object's own type, positive levels count down from ENTITY, and negative
    // ones climb from the object towards ENTITY. TEST_SUB sits at level 2, so 1 gives its parent,
    // -2 gives ENTITY_TYPE, and 3 lies below it and gives -1.
    struct {
        ENTITY const *entity;
        int level;
        int expected;
    } const cases[] = {
        {e, 0, ent}, {e, 1, ent}, {e, -1, ENTITY_TYPE}, {e, 2, -1}, {e, -2, -1},
        {s, 0, sub}, {s, 1, ent}, {s, 2, sub},          {s, -1, ent}, {s, -2, ENTITY_TYPE},
        {s, 3, -1},
    };
    for (auto const &c : cases)
        EXPECT_EQ(c.entity->identity(c.level), c.expected) << c.entity->type_name() << " level " << c.level;

    EXPECT_EQ(is_TEST_ENT(nullptr), 0);
    EXPECT_EQ(is_TEST_SUB(nullptr), 0);
    EXPECT_EQ(is_TEST_ENT(e), 1);
    EXPECT_EQ(is_TEST_ENT(s), 1);
    EXPECT_EQ(is_TEST_SUB(s), 1);
    EXPECT_EQ(is_TEST_SUB(e), 0);
    EXPECT_EQ(is_ENTITY_HBL(e), 0);
    // type_name gives the class's own part alone, so TEST_SUB answers "tsub" and not the full
    // saved name "tsub-tent".
    EXPECT_STREQ(e->type_name(), "tent");
    EXPECT_STREQ(s->type_name(), "tsub");
    EXPECT_EQ(e->size(), (int)sizeof(TEST_ENT));
    EXPECT_EQ(s->size(), (int)sizeof(TEST_SUB));
    // The destructors are protected, so lose is the way for outside code to dispose of an entity.
    e->lose();
    s->lose();
}

TEST_F(EntityPattern, EachClassHasItsOwnFreeList) {
    logging_off_scope quiet;
    int const ents = in_use("tent"), subs = in_use("tsub");
    // in_use answers -1 when no list has the name, so this separates a missing list from an empty
    // one.
    ASSERT_GE(ents, 0);
    ASSERT_GE(subs, 0);
    TEST_ENT *e = new TEST_ENT;
    TEST_SUB *s = new TEST_SUB;
    // TEST_SUB derives from TEST_ENT, yet making one of each raises this count by one and not by
    // two.
    EXPECT_EQ(in_use("tent"), ents + 1);
    EXPECT_EQ(in_use("tsub"), subs + 1);
    e->lose();
    s->lose();
    EXPECT_EQ(in_use("tent"), ents);
    EXPECT_EQ(in_use("tsub"), subs);
}

TEST_F(EntityPattern, SavedNamesResolveFromTheLastPart) {
    // A saved name puts the base class last and is resolved from that end. For "mystery-tsub-tent"
    // the lookup takes "tent", then "tsub" below it, stops at the unknown part and leaves
    // "mystery" in the buffer.
    struct {
        char const *name;
        int expected_type;  // 0: none found
        char const *left;
    } const cases[] = {
        {"tent", TEST_ENT_TYPE, ""},
        {"tsub-tent", TEST_SUB_TYPE, ""},
        {"mystery-tent", TEST_ENT_TYPE, "mystery"},
        {"mystery-tsub-tent", TEST_SUB_TYPE, "mystery"},
        {"hbl", ENTITY_HBL_TYPE, ""},
        {"mystery", 0, "mystery"},
        {"tsub", 0, "tsub"},  // a level-2 name is not a top-level one
    };
    for (auto const &c : cases) {
        char name[64];
        strcpy(name, c.name);
        restore_def const *r = find_restore_def(name);
        if (c.expected_type == 0) {
            EXPECT_EQ(r, nullptr) << c.name;
        } else {
            ASSERT_NE(r, nullptr) << c.name;
            EXPECT_EQ(r->type(), c.expected_type) << c.name;
        }
        EXPECT_STREQ(name, c.left) << c.name;
    }
}

class BackupAndLose : public ModellerTest {};

TEST_F(BackupAndLose, CreatedAndLostInOneBoardLeavesNothing) {
    int const before = in_use("tent");
    BULLETIN_BOARD *bb = operation([&] {
        TEST_ENT *e = new TEST_ENT(1);
        // A failed ASSERT returns from the lambda only, so operation still closes the board.
        ASSERT_EQ(bulletin_count(current_bb()), 1);
        EXPECT_EQ(bulletin_type(e->rollback()), CREATE_BULLETIN);
        e->lose();
        // Freed at once, not when history goes.
        EXPECT_EQ(in_use("tent"), before);
    });
    // bulletin_count gives 0 for a null board too, so the zero below means something only after
    // this check.
    ASSERT_NE(bb, nullptr);
    EXPECT_EQ(bulletin_count(bb), 0);
}

TEST_F(BackupAndLose, ChangedThenLostGoesBackToItsContentsFromBeforeTheBoard) {
    TEST_ENT *e = nullptr;
    TEST_ENT *other = nullptr;
    operation([&] {
        other = new TEST_ENT(9);
        e = new TEST_ENT(1, other);
    });
    BULLETIN_BOARD *bb = operation([&] {
        // The first setter makes the copy that holds value 1 and the reference to other. The later
        // changes add no copy, so losing e brings back 1 and not 5 or 6.
        e->set_value(5);
        e->set_first(nullptr);
        e->set_value(6);
        ASSERT_EQ(bulletin_count(current_bb()), 1);  // first change only
        e->lose();
    });
    ASSERT_EQ(bulletin_count(bb), 1);
    BULLETIN *b = bb->start_bulletin();
    EXPECT_EQ(b->type(), DELETE_BULLETIN);
    EXPECT_EQ(b->old_entity_ptr(), e);
    // The lost entity can still be read here because its deletion bulletin keeps it from being
    // freed.
    EXPECT_EQ(e->value(), 1);
    EXPECT_EQ(e->first(), other);
    // The copy made for the change is gone; only the two entities remain.
    EXPECT_EQ(in_use("tent"), 2);
}

TEST_F(BackupAndLose, WithLoggingOffNothingIsRecordedAndLoseFrees) {
    int const before = in_use("tent");
    open_bulletin_board(0);
    {
        logging_off_scope quiet;
        TEST_ENT *e = new TEST_ENT(1);
        EXPECT_EQ(e->rollback(), nullptr);
        // Null here means nothing was copied because logging is off; the next test gets the same
        // answer for an entity already recorded in the board.
        EXPECT_EQ(e->backup(), nullptr);
        e->set_value(2);
        EXPECT_EQ(bulletin_count(current_bb()), 0);
        e->lose();
        EXPECT_EQ(in_use("tent"), before);
    }
    close_bulletin_board(1, 0);
}

TEST_F(BackupAndLose, FirstBackupReturnsTheCopyOfTheOldContents) {
    TEST_ENT *e = nullptr;
    // The entity comes from an earlier board, so the next board has old contents to copy.
    operation([&] { e = new TEST_ENT(3); });
    operation([&] {
        ENTITY *copy = e->backup();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, e);
        EXPECT_EQ(((TEST_ENT *)copy)->value(), 3);
        EXPECT_EQ(e->backup(), nullptr);  // already recorded in this board
        // The entity and its copy point to the same bulletin.
        EXPECT_EQ(e->rollback(), copy->rollback());
    });
}

TEST_F(BackupAndLose, CopiesRecordNothing) {
    open_bulletin_board(0);
    TEST_ENT *e = new TEST_ENT(3);
    ASSERT_EQ(bulletin_count(current_bb()), 1);
    TEST_ENT *plain = nullptr;
    {
        // Made with logging off, plain gets no creation bulletin, so the one on the board belongs
        // to e.
        logging_off_scope quiet;
        plain = new TEST_ENT;
    }
    *plain = *e;
    EXPECT_EQ(bulletin_count(current_bb()), 1);
    EXPECT_EQ(plain->value(), 3);
    {
        logging_off_scope quiet;
        // With its bulletin pointer null, plain is lost as an entity without a record, and the
        // bulletin of e is left alone.
        plain->rollback() = nullptr;
        plain->lose();
    }
    e->lose();
    close_bulletin_board(1, 0);
}

TEST_F(BackupAndLose, ErrorsOnLostEntities) {
    // A change or a second loss of an entity lost in the open board is an error, whatever the
    // trace level: tracing writes its line and the error is raised all the same.
    struct {
        char const *what;
        unsigned level;
        bool change;
        // Each error code sits behind a function and is read when its row is checked, not when the
        // table is built.
        int (*error)();
    } const cases[] = {
        {"change", 0, true, [] { return CHANGE_LOST_ENT; }},
        {"lose", 0, false, [] { return ALREADY_LOST; }},
        {"lose traced", 30, false, [] { return ALREADY_LOST; }},
    };
    for (auto const &c : cases) {
        TEST_ENT *e = nullptr;
        // Creation needs a board of its own: an entity created and lost in one board is freed at
        // once, and the second call would then touch freed memory.
        operation([&] { e = new TEST_ENT(1); });
        captured_file log;
        int got;
        {
            // The inner scope ends before the log is read, so the debug file is already switched
            // back by then.
            debug_file_scope to_log(log.fp());
            open_bulletin_board(0);
            e->lose();
            // The level is raised after the first loss, so it applies only to the call that should
            // fail.
            debug_level_scope level("entity", c.level);
            got = trapped([&] {
                if (c.change)
                    e->set_value(2);
                else
                    e->lose();
            });
            close_bulletin_board(1, 0);
        }
        EXPECT_EQ(got, c.error()) << c.what;
        if (c.level >= 30) {
            EXPECT_NE(log.text().find(" **** already lost ***\n"), std::string::npos) << c.what;
        }
    }
}

TEST_F(BackupAndLose, NoBoardNoRecordAndNoCopyLeft) {
    TEST_ENT *e = nullptr;
    {
        // Without logging the entity can be made and, at the end, lost with no board to record it.
        logging_off_scope quiet;
        e = new TEST_ENT(1);
    }
    int const before = in_use("tent");
    // Closed boards are settled at once, so none is current.
    option_scope immediate("bb_immediate_close", 1);
    EXPECT_EQ(current_bb(), nullptr);
    EXPECT_EQ(trapped([&] { e->set_value(2); }), NO_CUR_BB);
    // The failed change must not leave its backup copy in use, and the failed construction below
    // must not leave its new item.
    EXPECT_EQ(in_use("tent"), before);
    EXPECT_EQ(trapped([&] { new TEST_ENT(5); }), NO_CUR_BB);
    EXPECT_EQ(in_use("tent"), before);
    logging_off_scope quiet;
    e->lose();
}

TEST_F(BackupAndLose, LostEntitiesAreFreedWithTheirHistory) {
    int const before = in_use("tent");
    TEST_ENT *e = nullptr;
    operation([&] { e = new TEST_ENT(1); });
    operation([&] { e->lose(); });
    // Unlike an entity created and lost in one board, this one existed before the board that lost
    // it, so undoing that board would need it.
    EXPECT_EQ(in_use("tent"), before + 1);  // the deletion bulletin holds it
    delete_all_delta_states();
    EXPECT_EQ(in_use("tent"), before);
}

}  // namespace

// Copying an entity graph in memory while no board is current, and a copy that fails half-way:
// the copy either works or fails with its error, leaving nothing behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/bulletin_errmod.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/heap_errmod.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using namespace entity_test;

// A chain of n entities, each referring to the next.
std::vector<TEST_ENT *> make_chain(int n) {
    std::vector<TEST_ENT *> chain((size_t)n, nullptr);
    operation([&] {
        for (int i = n - 1; i >= 0; --i)
            chain[(size_t)i] = new TEST_ENT(i, i + 1 < n ? chain[(size_t)i + 1] : nullptr);
    });
    return chain;
}

void lose_chain(ENTITY *first) {
    operation([&] {
        for (ENTITY *e = first; e;) {
            ENTITY *next = static_cast<TEST_ENT *>(e)->first();
            e->lose();
            e = next;
        }
    });
}

class Fault2CopyNoBoard : public ModellerTest {};

TEST_F(Fault2CopyNoBoard, ACopyRightAfterNoteStateWorksUnrecorded) {
    std::vector<TEST_ENT *> const chain = make_chain(3);
    note_state();
    ASSERT_EQ(current_bb(), nullptr);
    ASSERT_TRUE(logging_opt_on());
    int const before = in_use("tent");
    ENTITY *copy = nullptr;
    int const error = trapped([&] { copy = copy_entity_from_entity(chain[0]); });
    ASSERT_EQ(error, 0) << find_err_ident(error);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(logging_opt_on());
    EXPECT_EQ(in_use("tent"), before + 3);
    int n = 0;
    for (ENTITY *e = copy; e; e = static_cast<TEST_ENT *>(e)->first(), ++n) {
        EXPECT_EQ(e->rollback(), nullptr);
        EXPECT_EQ(static_cast<TEST_ENT *>(e)->value(), n);
        EXPECT_NE(e, chain[(size_t)n]);
    }
    EXPECT_EQ(n, 3);
    // A later board records changes to the copies as to any entity.
    BULLETIN_BOARD *bb = operation([&] { static_cast<TEST_ENT *>(copy)->set_value(7); });
    EXPECT_GT(bulletin_count(bb), 0);
    lose_chain(copy);
    lose_chain(chain[0]);
}

// Counts the polls of the free lists; raises from the first one while armed.
int polls = 0;
bool armed = false;
void poll_checker(char const *) {
    ++polls;
    if (armed) {
        armed = false;
        sys_error(WATCH_POINT);
    }
}

// Allocates until a free-list poll has just run, then `ahead` more, so that the next poll
// comes after (poll period - ahead) further allocations. Discards count too: the items are
// kept until discard_items.
std::vector<void *> position_poll(int ahead) {
    free_list_desc &fl = TEST_LONG_NAME::free_list();
    std::vector<void *> items;
    set_obri_interrupt_checker(poll_checker);
    int const start = polls;
    for (int i = 0; i < 3000 && polls == start; ++i)
        items.push_back(fl.allocate());
    for (int i = 0; i < ahead; ++i)
        items.push_back(fl.allocate());
    return items;
}

void discard_items(std::vector<void *> const &items) {
    for (void *p : items)
        TEST_LONG_NAME::free_list().discard(p);
}

struct failing_copy_row {
    char const *name;
    bool no_board;  // right after note_state, else with logging off
};
failing_copy_row const failing_copy_rows[] = {{"no board", true}, {"logging off", false}};

// An interrupt raised by the allocation of some copy: whatever was made is freed, once.
TEST_F(Fault2CopyNoBoard, ACopyFailingHalfWayLeavesNothing) {
    int constexpr length = 60;
    std::vector<TEST_ENT *> const chain = make_chain(length);
    for (failing_copy_row const &row : failing_copy_rows) {
        int failed = 0;
        // Polls land in the scan and at different copies along the chain.
        for (int ahead = 800; ahead < 1000; ahead += 7) {
            SCOPED_TRACE(std::string(row.name) + " " + std::to_string(ahead));
            note_state();
            ASSERT_EQ(current_bb(), nullptr);
            logging_off_scope *off = row.no_board ? nullptr : new logging_off_scope;
            int const before = in_use("tent");
            std::vector<void *> const items = position_poll(ahead);
            armed = true;
            ENTITY *copy = nullptr;
            int const error = trapped([&] { copy = copy_entity_from_entity(chain[0]); });
            armed = false;
            set_obri_interrupt_checker(nullptr);
            discard_items(items);
            delete off;
            EXPECT_TRUE(logging_opt_on());
            if (error == 0) {
                lose_chain(copy);
                continue;
            }
            ++failed;
            EXPECT_EQ(error, WATCH_POINT) << find_err_ident(error);
            EXPECT_EQ(in_use("tent"), before);
        }
        EXPECT_GT(failed, 0);
    }
    lose_chain(chain[0]);
}

}  // namespace

/*
 * Checks methods that are registered on entity classes by name and argument id and called through
 * the entity. METHOD_ID objects with equal names share a counted METHOD_ENTRY, whose index picks
 * the slot in a METHOD_TABLE. The first tests follow those use counts through construction,
 * assignment and table slots; the last one registers two methods and calls them on a base and a
 * derived entity. The names registered are particular to each test, because the entry list is
 * shared.
 */
#include "kernel/kerndata/data/method.h"

#include <gtest/gtest.h>

#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using namespace entity_test;

class NamedMethods : public ModellerTest {};

// The id must equal the argument id given to the METHOD_ID, since that match is what makes the
// unchecked cast in twice_value valid.
class NUMBER_ARGS : public METHOD_ARGS {
public:
    int n;
    explicit NUMBER_ARGS(int v) : n(v) {}
    char const *id() const override { return "number"; }
};

// Counts the method bodies entered, because a result of 0 alone can't tell a method that returned
// 0 from no method at all.
int runs = 0;

int twice_value(void *e, METHOD_ARGS const &args) {
    ++runs;
    return ((TEST_ENT *)e)->value() * 2 + ((NUMBER_ARGS const &)args).n;
}

int answer_one(void *, METHOD_ARGS const &) {
    ++runs;
    return 1;
}

TEST_F(NamedMethods, EntriesAreSharedPerNameAndArgumentId) {
    METHOD_ID a("test_share_method", "number");
    METHOD_ID b("test_share_method", "number");
    METHOD_ID c("test_share_method", "void");
    EXPECT_EQ(a.entry(), b.entry());
    EXPECT_EQ(a.index(), b.index());
    EXPECT_NE(a.entry(), c.entry());
    EXPECT_NE(a.index(), c.index());
    EXPECT_STREQ(c.arg_id(), "void");
    // Only a and b hold this entry; c has another argument id and so an entry of its own.
    EXPECT_EQ(a.entry()->use_count(), 2);
    // The list stays sorted by name, then argument id, byte by byte.
    for (METHOD_ENTRY *e = get_method_entry_list(); e && e->next(); e = e->next()) {
        int by_name = strcmp(e->name(), e->next()->name());
        // The comparison is strict, so two neighbours with the same name and argument id would
        // fail as well.
        EXPECT_TRUE(by_name < 0 || (by_name == 0 && strcmp(e->arg_id(), e->next()->arg_id()) < 0));
    }
}

TEST_F(NamedMethods, AssignmentKeepsTheUseCountsRight) {
    METHOD_ID kept("test_assign_kept", "void");
    METHOD_ENTRY *entry = kept.entry();
    {
        METHOD_ID other("test_assign_other", "void");
        EXPECT_EQ(entry->use_count(), 1);
        other = kept;
        EXPECT_EQ(entry->use_count(), 2);
        // Assigning an id to itself must neither add a use nor drop one.
        other = other;
        EXPECT_EQ(entry->use_count(), 2);
        // The entry other named had no other use: it is gone.
        EXPECT_EQ(METHOD_ENTRY::lookup(other.index()), entry);
    }
    EXPECT_EQ(entry->use_count(), 1);
    EXPECT_STREQ(kept.name(), "test_assign_kept");
}

TEST_F(NamedMethods, TableGrowsToTheMethodNumberAndHoldsAUse) {
    // Take method numbers until one is at least 7, then register it in an empty table.
    METHOD_ID ids[16];
    int pick = -1;
    for (int i = 0; i < 16 && pick < 0; ++i) {
        char name[32];
        snprintf(name, sizeof name, "test_grow_%d", i);
        ids[i] = METHOD_ID(name, "void");
        if (ids[i].index() >= 7)
            pick = i;
    }
    ASSERT_GE(pick, 0);
    METHOD_ID const &id = ids[pick];
    int const n = id.index();
    int const uses = id.entry()->use_count();
    {
        METHOD_TABLE table;
        EXPECT_EQ(table.slots(), 0);
        EXPECT_EQ(table.find(id), nullptr);
        EXPECT_EQ(table.add(id, answer_one), nullptr);
        // The table grows past the slot it needs: for method number 7 it has 12 slots, where 8
        // would just reach.
        EXPECT_EQ(table.slots(), n + 5);
        EXPECT_EQ(table.find(id), answer_one);
        EXPECT_EQ(id.entry()->use_count(), uses + 1);
        EXPECT_EQ(table.add(id, answer_one), answer_one);  // a filled slot takes no second use
        EXPECT_EQ(id.entry()->use_count(), uses + 1);
        // Adding null empties the slot, returns the function that was there and gives the use
        // back.
        EXPECT_EQ(table.add(id, nullptr), answer_one);
        EXPECT_EQ(id.entry()->use_count(), uses);
        EXPECT_EQ(table.find(id), nullptr);
        // The slot is filled again so that the destructor has a use to return.
        table.add(id, answer_one);
    }
    // The table's destructor gave its use back.
    EXPECT_EQ(id.entry()->use_count(), uses);
}

TEST_F(NamedMethods, DispatchByArgumentIdAndDerivation) {
    logging_off_scope quiet;
    TEST_ENT *e = new TEST_ENT(10);
    TEST_SUB *s = new TEST_SUB(20);
    METHOD_ID twice("test_twice", "number");
    METHOD_ID only_sub("test_only_sub", "void");
    METHOD_FUNCTION old_twice = TEST_ENT::add_method(twice, twice_value);
    METHOD_FUNCTION old_sub = TEST_SUB::add_method(only_sub, answer_one);
    EXPECT_EQ(old_twice, nullptr);
    EXPECT_EQ(old_sub, nullptr);

    runs = 0;
    // Each row owns its argument pack, which the loop deletes after the call. The first row gives
    // 10 * 2 + 1 = 21 and the second 20 * 2 + 2 = 42.
    struct {
        ENTITY *entity;
        METHOD_ID const *id;
        METHOD_ARGS const *args;
        int expected;
        int ran;
    } const cases[] = {
        {e, &twice, new NUMBER_ARGS(1), 21, 1},
        {s, &twice, new NUMBER_ARGS(2), 42, 1},  // the parent's method, for a derived class
        {e, &twice, new VOID_ARGS, 0, 0},        // the pack's id differs: nothing runs
        {s, &only_sub, new VOID_ARGS, 1, 1},
        {e, &only_sub, new VOID_ARGS, 0, 0},     // registered on the derived class only
        {s, &only_sub, new METHOD_ARGS, 0, 0},   // "" is not "void"
    };
    for (auto const &c : cases) {
        int const before = runs;
        EXPECT_EQ(c.entity->call_method(*c.id, *c.args), c.expected) << c.entity->type_name() << " " << c.id->name();
        EXPECT_EQ(runs - before, c.ran) << c.entity->type_name() << " " << c.id->name();
        delete c.args;
    }
    // The registrations are held by the classes and would outlast this test, so they are taken out
    // by adding null.
    TEST_ENT::add_method(twice, nullptr);
    TEST_SUB::add_method(only_sub, nullptr);
    // Were the method still registered, this would give 20 * 2 + 0 = 40.
    EXPECT_EQ(s->call_method(twice, NUMBER_ARGS(0)), 0);
    e->lose();
    s->lose();
}

}  // namespace

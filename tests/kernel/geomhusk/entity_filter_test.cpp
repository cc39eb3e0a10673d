// Entity filters: the and, or and not rules with absent operands, both operands always asked,
// the use counts of shared operands and their release with the expression.

#include "kernel/geomhusk/entity_filter.h"

#include <gtest/gtest.h>

#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using entity_test::operation;

// Small filter trees are built on the heap, asked with test and given up with lose. The counted
// functions add to one shared counter, which shows how many operands were asked, and the watched
// filter adds to a counter of its test when it is deleted. A filter built into another becomes its
// operand, so the tests call lose on the outer one and leave the operand to it. Test entities are
// made and lost inside operation.
class EntityFilters : public ModellerTest {};

int calls = 0;
int counted_yes(ENTITY const *) {
    ++calls;
    return 1;
}
int counted_no(ENTITY const *) {
    ++calls;
    return 0;
}
// Refuses null, which is why a not around it accepts null. Comparing with 0 rather than 1 also
// accepts negative odd values, as -3 % 2 is -1. The cast needs every entity asked about to be a
// TEST_ENT.
int odd_value(ENTITY const *e) { return e && static_cast<TEST_ENT const *>(e)->value() % 2 != 0; }

// A filter that says when it goes and what its count is.
class watched_filter : public entity_filter {
    // Points at a counter owned by the test, which must outlive the filter.
    int *gone_;

protected:
    // Protected, so the filter can be neither a local nor deleted directly: it goes through lose.
    ~watched_filter() override { ++*gone_; }

public:
    explicit watched_filter(int *gone) : gone_(gone) {}
    int test(ENTITY const *) const override { return 1; }
    int count() const { return use_count_; }
};

TEST_F(EntityFilters, RulesOverAbsentAndPresentOperands) {
    TEST_ENT *odd = nullptr, *even = nullptr;
    operation([&] {
        odd = new TEST_ENT(3);
        even = new TEST_ENT(4);
    });
    auto yes = [] { return new entity_test_filter(counted_yes); };
    auto no = [] { return new entity_test_filter(counted_no); };
    // An absent operand counts as accepting: or(null, no) gives 1, and(null, null) gives 1 and
    // not(null) gives 0. A test filter without a function refuses instead.
    struct {
        char const *what;
        entity_filter *f;
        int on_odd, on_even;
    } const cases[] = {
        {"or, null left", new entity_or_filter(nullptr, no()), 1, 1},
        {"or, null right", new entity_or_filter(no(), nullptr), 1, 1},
        {"or, two refusing", new entity_or_filter(no(), no()), 0, 0},
        {"and, two null", new entity_and_filter(nullptr, nullptr), 1, 1},
        {"and, one refusing", new entity_and_filter(yes(), no()), 0, 0},
        {"not, no operand", new entity_not_filter(nullptr), 0, 0},
        {"not, refusing", new entity_not_filter(no()), 1, 1},
        {"test, no function", new entity_test_filter(nullptr), 0, 0},
        {"test, odd", new entity_test_filter(odd_value), 1, 0},
        {"not odd", new entity_not_filter(new entity_test_filter(odd_value)), 0, 1},
        {"odd and not odd", new entity_and_filter(new entity_test_filter(odd_value),
                                                  new entity_not_filter(new entity_test_filter(odd_value))), 0, 0},
    };
    for (auto const &c : cases) {
        EXPECT_EQ(c.f->test(odd), c.on_odd) << c.what;
        EXPECT_EQ(c.f->test(even), c.on_even) << c.what;
        // Null fares as the even entity does: odd_value refuses both, and the counted functions
        // ignore their argument.
        EXPECT_EQ(c.f->test(nullptr), c.on_even) << c.what;
        c.f->lose();
    }
    operation([&] {
        odd->lose();
        even->lose();
    });
}

TEST_F(EntityFilters, BothOperandsAreAlwaysAsked) {
    struct {
        char const *what;
        entity_filter *f;
        int result;
    } const cases[] = {
        {"or, left accepts", new entity_or_filter(new entity_test_filter(counted_yes), new entity_test_filter(counted_no)), 1},
        {"and, left refuses", new entity_and_filter(new entity_test_filter(counted_no), new entity_test_filter(counted_yes)), 0},
    };
    for (auto const &c : cases) {
        calls = 0;
        EXPECT_EQ(c.f->test(nullptr), c.result) << c.what;
        // In both cases the left operand already decides the result, so stopping there would leave
        // calls at 1.
        EXPECT_EQ(calls, 2) << c.what;
        c.f->lose();
    }
}

TEST_F(EntityFilters, SharedOperandLivesUntilItsLastHolderGoes) {
    int gone = 0;
    auto *shared = new watched_filter(&gone);
    EXPECT_EQ(shared->count(), 0);
    auto *first = new entity_and_filter(shared, nullptr);
    auto *second = new entity_and_filter(nullptr, shared);
    EXPECT_EQ(shared->count(), 2);
    first->lose();
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(shared->count(), 1);
    EXPECT_EQ(second->test(nullptr), 1);
    second->lose();
    EXPECT_EQ(gone, 1);
    // A fresh filter goes with one lose.
    auto *fresh = new watched_filter(&gone);
    fresh->lose();
    EXPECT_EQ(gone, 2);
}

TEST_F(EntityFilters, CopiesHoldOperandsOfTheirOwn) {
    int gone = 0;
    auto *a = new watched_filter(&gone);
    auto *b = new watched_filter(&gone);
    auto *c = new watched_filter(&gone);
    auto *both = new entity_or_filter(a, nullptr);
    // Two uses taken by hand bring the count to 2, so a copy that took the count along would
    // survive its single lose below.
    both->increment_use();
    both->increment_use();
    auto *copy = new entity_or_filter(*both);
    auto *negated = new entity_not_filter(b);
    auto *negated_copy = new entity_not_filter(*negated);
    auto *other = new entity_not_filter(c);
    // The copies count as holders of the operands.
    EXPECT_EQ(a->count(), 2);
    EXPECT_EQ(b->count(), 2);
    // Assigning the same operand keeps it; another moves the holding over.
    *negated_copy = *negated;
    EXPECT_EQ(b->count(), 2);
    *negated_copy = *other;
    EXPECT_EQ(b->count(), 1);
    EXPECT_EQ(c->count(), 2);
    // The copy of a filter held twice is held by nobody: one lose deletes it.
    copy->lose();
    EXPECT_EQ(a->count(), 1);
    both->lose();
    EXPECT_EQ(gone, 0);
    both->lose();
    EXPECT_EQ(gone, 1);
    negated->lose();
    EXPECT_EQ(gone, 2);
    negated_copy->lose();
    other->lose();
    // c went from two holders to one with negated_copy and to none with other.
    EXPECT_EQ(gone, 3);
}

}  // namespace

// Values, roots and the base behaviour of a one-parameter function.

#include "kernel/numeric/function.h"

#include "tests/kernel/numeric/numeric_test_support.h"

namespace {

using FunctionTest = NumericTest;

TEST_F(FunctionTest, ValueArgumentsComeInTheirOrder) {
    test_function fn(line(0));
    FVAL v(&fn);
    // A fresh value carries the null marker as its parameter until overwrite sets it.
    EXPECT_EQ(v.t(), null);
    EXPECT_EQ(v.fn(), &fn);
    // All the numbers differ, so two arguments swapped inside overwrite would show up in the
    // accessors.
    v.overwrite(1.5, 2.5, 3.5, 0.25, FVAL_BOUND);
    EXPECT_EQ(v.value(), 1.5);
    EXPECT_EQ(v.derivative(), 2.5);
    EXPECT_EQ(v.second_derivative(), 3.5);
    EXPECT_EQ(v.t(), 0.25);
    EXPECT_TRUE(v.is_bound());
    EXPECT_FALSE(v.is_root());
    EXPECT_EQ(v.deriv(0), 1.5);
    EXPECT_EQ(v.deriv(1), 2.5);
    EXPECT_EQ(v.deriv(2), 3.5);
    // An order above 2, here 7, falls back to the second derivative.
    EXPECT_EQ(v.deriv(7), 3.5);
    // The copy is allocated on the heap and belongs to the caller, hence the delete below.
    FVAL *c = v.copy();
    EXPECT_EQ(c->t(), 0.25);
    EXPECT_EQ(c->type(), FVAL_BOUND);
    delete c;
}

// The full constructor takes the derivatives before the parameter.
struct kinded_value : FVAL {
    explicit kinded_value(FUNCTION *fn) : FVAL(fn, 1.0, 2.0, 3.0, 4.0, FVAL_BOUND) {}
};

TEST_F(FunctionTest, TheFullConstructorTakesTheParameterAfterTheDerivatives) {
    test_function fn(line(0));
    kinded_value v(&fn);
    EXPECT_EQ(v.value(), 1.0);
    EXPECT_EQ(v.derivative(), 2.0);
    EXPECT_EQ(v.second_derivative(), 3.0);
    EXPECT_EQ(v.t(), 4.0);
    EXPECT_TRUE(v.is_bound());
    FVAL w(&fn);
    // Assignment carries the parameter and the kind along with the value and derivatives.
    w = v;
    EXPECT_EQ(w.t(), 4.0);
    EXPECT_EQ(w.type(), FVAL_BOUND);
}

TEST_F(FunctionTest, PeriodicCopyMovesByThePeriod) {
    test_function fn(sine());
    FVAL v = fn.at(1.0);
    FVAL *p = v.periodic_copy();
    EXPECT_GT(p->t(), 0.9e37);  // no period: t plus the unset marker
    delete p;
    fn.per = TWO_PI;
    p = v.periodic_copy();
    // The value and slope are compared exactly because they are carried over; a fresh sine at 1 +
    // 2 pi could differ in its last bits.
    EXPECT_EQ(p->t(), 1.0 + TWO_PI);
    EXPECT_EQ(p->value(), v.value());
    EXPECT_EQ(p->derivative(), v.derivative());
    delete p;
}

TEST_F(FunctionTest, ZeroAndFlatAreStrict) {
    test_function fn(line(0), 1e-3);
    FVAL v(&fn);
    // The tolerance is 1e-3 for the value and resabs for the slope, and a number equal to its
    // tolerance fails: 1e-3 is not zero, 0.999e-3 is. The two tests are independent, so 2e-3 with
    // half of resabs as its slope is flat but not zero. A null slope is unknown and doesn't count
    // as flat.
    struct {
        double value, d1;
        bool zero, flat;
    } const cases[] = {
        {0.0, 0.0, true, true},          {1e-3, 0.0, false, true},
        {-1e-3, 0.0, false, true},       {0.999e-3, resabs, true, false},
        {0.0, -resabs, true, false},     {0.0, 0.5 * resabs, true, true},
        {0.0, null, true, false},        {2e-3, -0.5 * resabs, false, true},
    };
    for (auto const &c : cases) {
        v.overwrite(c.value, c.d1, null, 0, FVAL_OTHER);
        EXPECT_EQ(fn.zero(v), c.zero) << c.value;
        EXPECT_EQ(fn.flat(v), c.flat) << c.d1;
    }
}

TEST_F(FunctionTest, ResabsTestsIncludeTheirBounds) {
    // Unlike zero() and flat(), this helper accepts a number that lies exactly on the bound.
    EXPECT_TRUE(zero_within_resabs(resabs));
    EXPECT_TRUE(zero_within_resabs(-resabs));
    EXPECT_FALSE(zero_within_resabs(2 * resabs));
    EXPECT_TRUE(equal_within_resabs(1.0, 1.0 + 0.5 * resabs));
    EXPECT_FALSE(equal_within_resabs(1.0, 1.0 + 2 * resabs));
}

TEST_F(FunctionTest, ParameterEqualityIsOneSided) {
    test_function fn(line(0));
    FVAL a = fn.at(1.0), near = fn.at(1.0 + 0.5 * resnor), far = fn.at(2.0), before = fn.at(0.0);
    EXPECT_TRUE(fn.fvals_equal(a, near));
    EXPECT_FALSE(fn.fvals_equal(a, far));
    EXPECT_TRUE(fn.fvals_equal(a, before));  // the wrong order always counts equal
    EXPECT_TRUE(fn.fvals_equal(1.0, near));
    EXPECT_FALSE(fn.fvals_equal(1.0, far));
    // The second parameter lies below the first, so this too counts as equal. Callers must pass
    // the lower parameter first to learn anything from the answer.
    EXPECT_TRUE(fn.fvals_equal(far, 1.0));
    EXPECT_TRUE(fn.fvals_equal(a, 1.0 + 0.5 * resnor));
    EXPECT_FALSE(fn.fvals_equal(a, 2.0));
}

TEST_F(FunctionTest, RootsClassifyBySign) {
    test_function fn(line(0));
    // The root takes over the heap copy and deletes it with itself. The second argument is the far
    // end of a coincident region, with nullptr for a plain root.
    ROOT *r = fn.new_root(fn.at(0.0).copy(), nullptr);
    EXPECT_EQ(r->entry_type(), ROOT_UNKNOWN);
    EXPECT_EQ(r->leave_type(), ROOT_UNKNOWN);
    r->classify_entry(fn.at(-1));
    r->classify_leave(fn.at(1));
    EXPECT_EQ(r->entry_type(), ROOT_NOT_POSITIVE);
    EXPECT_EQ(r->leave_type(), ROOT_POSITIVE);
    // Classifying again replaces the earlier answer, and a value of exactly 0 falls on the
    // not-positive side.
    r->classify_leave(fn.at(0));
    EXPECT_EQ(r->leave_type(), ROOT_NOT_POSITIVE);
    // A copy owns copies of the values: deleting both deletes each value once.
    ROOT copy(*r);
    EXPECT_NE(copy.fval(), r->fval());
    EXPECT_EQ(copy.t(), 0.0);
    delete r;
}

TEST_F(FunctionTest, MergedListsKeepOrderAndOwnRootsFirst) {
    test_function fn(line(0));
    double const own[] = {0.1, 0.5, 0.9};
    ROOT *last = nullptr;
    for (double t : own) {
        ROOT *r = fn.new_root(fn.at(t).copy(), nullptr);
        // The first argument is the root to insert after; null puts the new root at the head, so
        // last has to follow the tail to keep the chain in order.
        fn.add_root(last, r);
        last = r;
    }
    // A second ordered chain: 0.0, 0.5 (equal to one of ours), 1.0.
    test_function other(line(0));
    ROOT *tail = nullptr, *mark = nullptr;
    for (double t : {0.0, 0.5, 1.0}) {
        ROOT *r = other.new_root(fn.at(t).copy(), nullptr);
        if (t == 0.5)
            mark = r;
        other.add_root(tail, r);
        tail = r;
    }
    ROOT *own_half = fn.first_root()->next();
    // detach empties the other list before the merge, so each root ends up with a single owner and
    // isn't deleted by both functions.
    fn.merge_root_lists(other.detach());
    std::vector<double> ts;
    std::vector<ROOT *> rs;
    for (ROOT *r = fn.first_root(); r; r = r->next()) {
        ts.push_back(r->t());
        rs.push_back(r);
    }
    EXPECT_EQ(ts, (std::vector<double>{0.0, 0.1, 0.5, 0.5, 0.9, 1.0}));
    // Equal parameters are both kept, and the pointers tell them apart: the root already in the
    // list comes before the merged one.
    EXPECT_EQ(rs[2], own_half);
    EXPECT_EQ(rs[3], mark);
}

TEST_F(FunctionTest, MergingIntoAnEmptyListTakesTheChain) {
    test_function fn(line(0)), other(line(0));
    ROOT *r = other.new_root(fn.at(0.3).copy(), nullptr);
    other.add_root(nullptr, r);
    fn.merge_root_lists(other.detach());
    // The same pointer comes back, so the chain is taken over whole rather than copied.
    EXPECT_EQ(fn.first_root(), r);
}

TEST_F(FunctionTest, RemoveRootUnlinksAndStripEmpties) {
    test_function fn(line(0));
    ROOT *a = fn.new_root(fn.at(0.1).copy(), nullptr);
    ROOT *b = fn.new_root(fn.at(0.2).copy(), fn.at(0.3).copy());
    fn.add_root(nullptr, b);
    // Each insertion with a null predecessor goes to the head, so b added first and a second gives
    // the order a, b.
    fn.add_root(nullptr, a);
    EXPECT_EQ(fn.first_root(), a);
    EXPECT_EQ(a->next(), b);
    // Only the second value goes; the root stays in the list and is still found there below.
    b->remove_coi_region();
    EXPECT_EQ(b->coi_region(), nullptr);
    fn.remove_root(a);
    EXPECT_EQ(fn.first_root(), b);
    // The abort and the cleared derivative flag move the state away from its defaults, so that
    // strip has something to restore.
    fn.abort(FUN_ABORT_STOP);
    fn.unset_approximate_derivatives();
    EXPECT_TRUE(fn.aborted());
    fn.strip();
    EXPECT_EQ(fn.first_root(), nullptr);
    EXPECT_FALSE(fn.aborted());
    EXPECT_EQ(fn.approximate_derivatives(), 1);
    EXPECT_EQ(fn.calls_to_find_roots(), 0);
}

// A copy of a function starts with no roots of its own, so the two never delete one root twice
// (the sanitizer build checks the deletions).
TEST_F(FunctionTest, CopiesDoNotShareRoots) {
    test_function *fn = new test_function(sine());
    FVAL a = fn->at(0.5), b = fn->at(7.0);
    fn->find_roots(a, b);
    // Between 0.5 and 7 the sine vanishes at pi and 2 pi.
    ASSERT_EQ(fn->root_count(), 2);
    test_function *copy = new test_function(*fn);
    EXPECT_EQ(copy->first_root(), nullptr);
    EXPECT_EQ(copy->epsilon(), fn->epsilon());
    // The count of searches is copied although the roots they found are not.
    EXPECT_EQ(copy->calls_to_find_roots(), 1);
    test_function assigned(line(0));
    // The target has a root of its own beforehand, which the assignment has to drop as well as not
    // taking over those of fn.
    assigned.add_root(nullptr, assigned.new_root(assigned.at(0).copy(), nullptr));
    assigned = *fn;
    EXPECT_EQ(assigned.first_root(), nullptr);
    // The source goes first, and the copy then has to search without it; up to 4.0 it finds just
    // the root at pi.
    delete fn;
    FVAL c = copy->at(0.5), d = copy->at(4.0);
    copy->find_roots(c, d);
    EXPECT_EQ(copy->root_count(), 1);
    delete copy;
}

}  // namespace

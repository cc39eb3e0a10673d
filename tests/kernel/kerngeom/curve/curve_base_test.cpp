// The frame every curve kind shares: subset ranges, splitting, the evaluation frame with its
// finite differences, and the interrupt poll of curve evaluators.

#include <gtest/gtest.h>

#include <memory>

#include "kernel/kerngeom/curve/straight.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

class CurveBase : public CurveTest {};

// The open rows fit a natural range of -2 to 2: asking for -5 to 1 gives -2 to 1. A periodic curve
// keeps a request shorter than its period wherever it lies, such as -1 to 2.5, but -1 to 3.5 is
// too long and leaves the range unbounded.
TEST_F(CurveBase, LimitRestrictsRanges) {
    interval const none = unbounded_interval();
    struct row {
        char const *what;
        int periodic;
        interval start;  // the range before
        interval req;
        bool absent;     // req passed as NULL_REF
        interval expect;
    } const rows[] = {
        {"absent request", 0, interval(-1.0, 1.0), none, true, interval(-1.0, 1.0)},
        {"infinite request", 0, interval(-1.0, 1.0), none, false, interval(-1.0, 1.0)},
        {"open curve clipped to natural range", 0, none, interval(-5.0, 1.0), false, interval(-2.0, 1.0)},
        {"open curve, half-bounded", 0, none, interval(finite_below_interval, 0.5, NULL_REF), false,
         interval(0.5, 2.0)},
        {"meets the current range", 0, interval(0.0, 1.5), interval(1.0, 3.0), false, interval(1.0, 1.5)},
        {"periodic, shorter than a period", 1, none, interval(-1.0, 2.5), false, interval(-1.0, 2.5)},
        {"periodic, longer than a period", 1, none, interval(-1.0, 3.5), false, none},
        {"periodic, half-bounded", 1, none, interval(finite_below_interval, 0.5, NULL_REF), false, none},
    };
    for (row const &r : rows) {
        ranged_test_curve c(r.periodic);
        // An unbounded start means no first limit, so the curve is tested as constructed.
        // Otherwise two limits meet: 0 to 1.5 and then 1 to 3 leave 1 to 1.5.
        if (!r.start.infinite())
            c.limit(r.start);
        if (r.absent)
            c.limit(NULL_REF);
        else
            c.limit(r.req);
        EXPECT_TRUE(c.range() == r.expect) << r.what;
        // The flag must agree with the range: a request that leaves the curve unbounded must not
        // mark it as subsetted.
        EXPECT_EQ(c.subsetted(), !r.expect.infinite()) << r.what;
    }
}

// Both calls return a new curve that the caller owns, and the source keeps its own range.
TEST_F(CurveBase, SubsetAndUnsubsetMakeNewCurves) {
    ranged_test_curve c(0);
    std::unique_ptr<curve> part(c.subset(interval(0.0, 1.0)));
    EXPECT_FALSE(c.subsetted());
    EXPECT_TRUE(part->subsetted());
    EXPECT_TRUE(part->param_range() == interval(0.0, 1.0));
    std::unique_ptr<curve> whole(part->unsubset());
    EXPECT_FALSE(whole->subsetted());
    EXPECT_TRUE(part->subsetted());
}

TEST_F(CurveBase, SplitOnlyWithTheOption) {
    ranged_test_curve open(0);
    // With the option unset, split returns null and must leave the curve as it was.
    EXPECT_EQ(open.split(0.5), nullptr);
    EXPECT_FALSE(open.subsetted());

    split_curves_option.set(1);
    std::unique_ptr<curve> before(open.split(0.5));
    ASSERT_NE(before, nullptr);
    // The returned piece is the part before the parameter, and the curve itself becomes the part
    // after it. The outer sides stay infinite; they are not clipped to the natural range as limit
    // does.
    EXPECT_TRUE(static_cast<ranged_test_curve *>(before.get())->range() ==
                interval(finite_above_interval, NULL_REF, 0.5));
    EXPECT_TRUE(open.range() == interval(finite_below_interval, 0.5, NULL_REF));

    ranged_test_curve loop(1);
    std::unique_ptr<curve> start(loop.split(0.5));
    ASSERT_NE(start, nullptr);
    // A periodic curve does not fall in two: the returned piece is the single point 0.5, and the
    // curve becomes one whole period from there, 4 long.
    EXPECT_TRUE(static_cast<ranged_test_curve *>(start.get())->range() == interval(0.5));
    EXPECT_TRUE(loop.range() == interval(0.5, 4.5));
    // Put back so that the setting does not reach later tests.
    split_curves_option.reset();
}

TEST_F(CurveBase, BaseEvaluateGivesAtMostTwoDerivatives) {
    eval_only_curve c;
    position P(0.0, 0.0, 0.0);
    vector d[5];
    // Filled with a recognisable value to show which slots evaluate writes. On y = x² at 2 the
    // derivatives are (1, 4, 0) and (0, 2, 0), and the third slot must still hold nines.
    for (vector &v : d)
        v = vector(9.0, 9.0, 9.0);
    vector *slots[5] = {&d[0], &d[1], &d[2], &d[3], &d[4]};
    // The return value, not the number asked for, tells how many slots hold results: five
    // requested, two given.
    EXPECT_EQ(c.evaluate(2.0, P, slots, 5), 2);
    expect_near(P, position(2.0, 4.0, 0.0), 0.0);
    expect_near(d[0], vector(1.0, 4.0, 0.0), 0.0);
    expect_near(d[1], vector(0.0, 2.0, 0.0), 0.0);
    expect_near(d[2], vector(9.0, 9.0, 9.0), 0.0, "untouched");
    EXPECT_EQ(c.evaluate(2.0, P, slots, 1), 1);
    EXPECT_EQ(c.evaluate(2.0, P, slots, 0), 0);
    // The convenience forms go through eval.
    expect_near(c.eval_position(3.0), position(3.0, 9.0, 0.0), 0.0);
    EXPECT_NEAR(c.eval_deriv_len(0.0), 1.0, 1e-15);
    // Curvature of y = x² at 0 is 2, towards +y.
    expect_near(c.eval_curvature(0.0), vector(0.0, 2.0, 0.0), 1e-14);
}

TEST_F(CurveBase, FiniteDifferencesConvergeAtSecondOrder) {
    double const t = 0.7;
    struct row {
        char const *what;
        int exact;   // orders the curve computes itself
        int nd;      // orders asked for
        evaluate_curve_side side;
        double step;  // large enough that rounding stays below the truncation error
    } const rows[] = {
        {"first from positions, central", 0, 1, evaluate_curve_unknown, 2e-3},
        {"first from positions, above", 0, 1, evaluate_curve_above, 2e-3},
        {"first from positions, below", 0, 1, evaluate_curve_below, 2e-3},
        {"second from first, central", 1, 2, evaluate_curve_unknown, 2e-3},
        {"second from first, above", 1, 2, evaluate_curve_above, 2e-3},
        {"second from first, below", 1, 2, evaluate_curve_below, 2e-3},
        {"third and fourth from second", 2, 4, evaluate_curve_unknown, 2e-2},
        {"three orders from positions", 0, 3, evaluate_curve_above, 2e-2},
    };
    for (row const &r : rows) {
        wave_curve c(r.exact);
        double errors[2] = {0.0, 0.0};
        for (int pass = 0; pass < 2; ++pass) {
            double dparam = pass == 0 ? r.step : r.step / 2.0;
            position P(0.0, 0.0, 0.0);
            vector d[4];
            vector *slots[4] = {&d[0], &d[1], &d[2], &d[3]};
            // evaluate fills the orders that the curve knows, and differences works from them to
            // fill orders exact + 1 to nd. With exact 2 and nd 4 those are d[2] and d[3], the
            // third and fourth derivatives.
            ASSERT_EQ(c.evaluate(t, P, slots, r.exact), r.exact);
            EXPECT_EQ(c.differences(t, P, slots, r.nd, r.exact, dparam, r.side), r.nd) << r.what;
            for (int k = r.exact; k < r.nd; ++k) {
                double e = (d[k] - wave_curve::derivative(t, k + 1)).len();
                // The worst of the computed orders counts, so a good lower order cannot hide a
                // poor higher one.
                if (e > errors[pass])
                    errors[pass] = e;
            }
        }
        // Halving the step quarters the error; both are small.
        EXPECT_LT(errors[0], 200.0 * r.step * r.step) << r.what;
        // A first-order formula would only halve its error here, giving a ratio near 2, so this
        // also shows that the one-sided rows keep second order.
        EXPECT_GT(errors[0] / errors[1], 3.0) << r.what;
        EXPECT_LT(errors[0] / errors[1], 5.0) << r.what;
    }
}

TEST_F(CurveBase, FiniteDifferencesLeaveNullSlotsNull) {
    wave_curve c(1);
    vector d2(0.0, 0.0, 0.0);
    // Order 1 is known although its slot is null, and order 3 is asked for without a slot. The
    // count returned still includes both, and the middle slot is filled.
    vector *slots[3] = {nullptr, &d2, nullptr};
    EXPECT_EQ(c.differences(0.3, NULL_REF, slots, 3, 1, 1e-3, evaluate_curve_unknown), 3);
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[2], nullptr);
    expect_near(d2, wave_curve::derivative(0.3, 2), 1e-4);
}

TEST_F(CurveBase, FiniteDifferencesWithNothingToDoComputeNothing) {
    wave_curve c(0);
    vector d(5.0, 5.0, 5.0);
    vector *slots[1] = {&d};
    // One order is asked for, so 1 and 2 mean that enough is already known; a negative count is
    // passed through as well. The slot must stay unwritten.
    for (int nfound : {1, 2, -1}) {
        EXPECT_EQ(c.differences(0.3, NULL_REF, slots, 1, nfound, 1e-3, evaluate_curve_unknown), nfound);
        expect_near(d, vector(5.0, 5.0, 5.0), 0.0);
    }
}

namespace {
int checks = 0;
void count_check(char const *name) {
    // The checker receives the name of its caller, so checks made under other names do not disturb
    // the count.
    if (strcmp(name, "curve_evaluator") == 0)
        ++checks;
}
}  // namespace

// The first check comes at call 1002, when the counter has reached 1001. That call already counts
// towards the next round, so later checks are 1001 calls apart, at 2003, 3004 and 4005, which
// makes 4.
TEST_F(CurveBase, PollChecksOncePerThousandAndOneCalls) {
    set_obri_interrupt_checker(count_check);
    curve_evaluator_count = 0;
    checks = 0;
    for (int i = 0; i < 1001; ++i)
        curve_evaluator_poll();
    EXPECT_EQ(checks, 0);
    curve_evaluator_poll();
    EXPECT_EQ(checks, 1);
    for (int i = 0; i < 3 * 1001; ++i)
        curve_evaluator_poll();
    EXPECT_EQ(checks, 4);
}

TEST_F(CurveBase, StraightEvaluatorsPollButEvaluateDoesNot) {
    straight s(position(0.0, 0.0, 0.0), x_axis, 1.0);
    position P(0.0, 0.0, 0.0), foot(0.0, 0.0, 0.0);
    struct row {
        char const *what;
        bool polls;
        void (*call)(straight const &, position &, position &);
    } const rows[] = {
        {"param", true, [](straight const &c, position &p, position &) { c.param(p); }},
        {"eval", true, [](straight const &c, position &p, position &) { c.eval(1.0, p); }},
        {"point_perp", true, [](straight const &c, position &p, position &f) { c.point_perp(p, f); }},
        {"evaluate", false, [](straight const &c, position &p, position &) { c.evaluate(1.0, p); }},
    };
    for (row const &r : rows) {
        // Cleared for each row, so a value above 0 afterwards shows that this very call polled.
        curve_evaluator_count = 0;
        r.call(s, P, foot);
        EXPECT_EQ(curve_evaluator_count > 0, r.polls) << r.what;
    }
}

TEST_F(CurveBase, AnInterruptingCheckerStopsAnEvaluator) {
    set_obri_interrupt_checker([](char const *) { sys_error(curve_error("MULT_USE")); });
    straight s(position(0.0, 0.0, 0.0), x_axis, 1.0);
    // At 1001 the next poll calls the checker, here from within param.
    curve_evaluator_count = 1001;
    EXPECT_EQ(trapped([&] { s.param(position(1.0, 0.0, 0.0)); }), curve_error("MULT_USE"));
    // The counter has to be cleared before the checker is called, because sys_error does not
    // return to the poll. Left at 1001, it would interrupt the next evaluator at once.
    EXPECT_EQ(curve_evaluator_count, 0);
}

TEST_F(CurveBase, NullReferenceCurveIsASentinel) {
    curve const &none = NULL_REF;
    EXPECT_TRUE(is_null_ref(none));
    straight s;
    // A default straight is a real object, so it is not a null reference, yet undefined() below
    // reports 1 for it just as for a null pointer.
    EXPECT_FALSE(is_null_ref(static_cast<curve const &>(s)));
    EXPECT_EQ(copy_curve(nullptr), nullptr);
    EXPECT_EQ(undefined(nullptr), 1);
    EXPECT_EQ(undefined(&s), 1);
}

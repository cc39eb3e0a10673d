/*
 * Traces the zero curves of functions of two parameters over the box and checks the curves,
 * terminators and error counts that result. A test seeds a test_fn with help, entry or exit points
 * or with a terminator, runs explore or a single march through explore_help_point, and then walks
 * the linked lists the function holds. Tracing consumes or marks those seeds, so a later explore
 * on the same function works on what the earlier one left. The completeness argument changes how
 * terminator branches are treated, and several tests run or tabulate more than one value of it.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/kernutil/option/option.h"
#include "kernel/numeric/two_param/func_2v.h"
#include "kernel/numeric/two_param/step.h"
#include "two_param_test_support.h"

namespace {

using Explore = TwoParam;

int count_curves(FUNC_2V const &fn) {
    int n = 0;
    for (FN2_CURVE *c = fn.curves(); c != nullptr; c = c->next())
        ++n;
    return n;
}

// Every point of every curve is a zero, and consecutive tangents stay within the control angle.
void expect_zeros_within_control(FUNC_2V &fn, analytic const &g) {
    // The function is evaluated again through g, so a stored value that does not belong to its
    // position shows up as well.
    for (FN2_CURVE *c = fn.curves(); c != nullptr; c = c->next()) {
        for (FN2_CURVE_POINT *p = c->start(); p != nullptr; p = p->next()) {
            EXPECT_TRUE(p->fval().zero()) << p->uv().u << " " << p->uv().v;
            double f = g(p->uv().u, p->uv().v).d[0];
            // The zero band is half open: -epsilon itself is inside, +epsilon is not.
            EXPECT_TRUE(-fn.epsilon() <= f && f < fn.epsilon());
            if (p->next() != nullptr) {
                // % is the dot product, so for unit tangents this bounds the turn between
                // neighbours to 0.4 radians, with 1e-9 for rounding.
                EXPECT_GE(par_vec(p->duv()) % par_vec(p->next()->duv()), cos(0.4) - 1e-9);
            }
        }
    }
}

// Without seeds explore must return before it evaluates the function even once, so a function with
// no help points yields no curves.
TEST_F(Explore, NothingToExplore) {
    test_fn fn(circle(0.3));
    fn.explore();
    EXPECT_EQ(fn.curves(), nullptr);
    EXPECT_EQ(fn.error_count(), 0);
    EXPECT_EQ(fn.evaluations, 0);
}

TEST_F(Explore, CircleFromOnePlainHelpPoint) {
    test_fn fn(circle(0.3));
    std::unique_ptr<FVAL_2V> v(value_at(&fn, circle(0.3), par_pos(0.8, 0.5)));
    ASSERT_NE(fn.add_help_point(*v, null), nullptr);
    HELP_POINT start(value_at(&fn, circle(0.3), par_pos(0.8, 0.5)), null);
    // The march is run directly on a local help point, apart from the list that explore works
    // through. EXP_STEP_START reports that it came back to where it began.
    EXPECT_EQ(fn.explore_help_point(start, 0, start.fval()->tangent(), nullptr), EXP_STEP_START);
    ASSERT_EQ(count_curves(fn), 1);
    FN2_CURVE *c = fn.curves();
    int n = 0;
    double turned = 0.0;
    for (FN2_CURVE_POINT *p = c->start(); p != nullptr; p = p->next(), ++n) {
        EXPECT_NEAR((p->uv() - par_pos(0.5, 0.5)).len(), 0.3, 1e-6);
        if (p->next() != nullptr) {
            par_vec a = p->uv() - par_pos(0.5, 0.5), b = p->next()->uv() - par_pos(0.5, 0.5);
            // * is the cross product and % the dot product, so atan2 gives the signed angle
            // between the two radii. The sum tells direction and number of rounds apart: clockwise
            // would give -2π and two rounds 4π.
            turned += atan2(a * b, a % b);
        }
    }
    // Closed: more than n_turn = 15 steps, once round counter-clockwise, ending at the start.
    EXPECT_GT(n, 16);
    EXPECT_NEAR(turned, 2 * PI, 1e-6);
    EXPECT_NEAR((c->end()->uv() - c->start()->uv()).len(), 0.0, 1e-9);
    expect_zeros_within_control(fn, circle(0.3));
    EXPECT_EQ(fn.error_count(), 0);

    // Through explore the help point is traced once into one closed curve.
    test_fn g(circle(0.3));
    g.add_help_point(*v, null);
    g.explore();
    EXPECT_EQ(count_curves(g), 1);
    // The list is empty afterwards because explore takes a help point off it once its curve is
    // known.
    EXPECT_EQ(g.help_points(), nullptr);
    EXPECT_EQ(g.error_count(), 0);
    expect_zeros_within_control(g, circle(0.3));
}

// A single curve must join the two boundary points, and both of them must record it, so that
// neither end is left to be traced a second time.
TEST_F(Explore, LineFromEntryToExit) {
    for (int completeness : {2, 5}) {
        test_fn fn(line(0.4), resabs, completeness);
        // f = v - 0.4 runs along -u: it enters at u = 1 and leaves at u = 0.
        std::unique_ptr<FVAL_2V> in(value_at(&fn, line(0.4), par_pos(1.0, 0.4)));
        std::unique_ptr<FVAL_2V> out(value_at(&fn, line(0.4), par_pos(0.0, 0.4)));
        HELP_POINT *entry = fn.add_entry_point(*in, 0.0);
        HELP_POINT *exit = fn.add_exit_point(*out, 0.0);
        fn.explore();
        ASSERT_EQ(count_curves(fn), 1);
        FN2_CURVE *c = fn.curves();
        EXPECT_EQ(entry->curve(), c);
        EXPECT_EQ(exit->curve(), c);
        // The start is the entry position itself and compares exactly; the far end is reached by
        // marching and gets a tolerance.
        EXPECT_EQ(c->start()->uv().u, 1.0);
        EXPECT_NEAR(c->end()->uv().u, 0.0, 1e-12);
        for (FN2_CURVE_POINT *p = c->start(); p != nullptr; p = p->next())
            EXPECT_NEAR(p->uv().v, 0.4, 1e-12);
        EXPECT_EQ(fn.error_count(), 0);
    }
}

// HELP_POINT::_pruned marks an entry whose march was given up. It differs from null, which would
// leave the entry looking unexplored, and from a real curve.
TEST_F(Explore, AbandonedEntryRecordsPrunedNotAnotherCurve) {
    test_fn fn(line(0.4), resabs, 2);
    std::unique_ptr<FVAL_2V> in(value_at(&fn, line(0.4), par_pos(1.0, 0.4)));
    std::unique_ptr<FVAL_2V> out(value_at(&fn, line(0.4), par_pos(0.0, 0.4)));
    fn.add_exit_point(*out, 0.0);
    HELP_POINT *first = fn.add_entry_point(*in, 0.0);
    // A second entry whose march cannot get anywhere: evaluation fails all round it.
    std::unique_ptr<FVAL_2V> stuck(value_at(&fn, line(0.8), par_pos(1.0, 0.8)));
    // The function under test is v - 0.4, which is 0.4 at this place and no zero. The values are
    // therefore set by hand to a zero with slope 1 in v, so that the point passes for the start of
    // a curve along v = 0.8.
    stuck->set_values(0.0, 0.0, 1.0, 0, 0, 0, par_pos(1.0, 0.8));
    // The failing region starts at v = 0.6, so the first line at v = 0.4 is traced undisturbed
    // while the one at v = 0.8 has nowhere to go.
    fn.fails = [](par_pos const &p) { return p.v > 0.6; };
    fn.explore();
    ASSERT_NE(fn.curves(), nullptr);
    FN2_CURVE *traced = fn.curves();
    EXPECT_EQ(first->curve(), traced);
    // Added only after the first explore, so that the second run has just this entry to deal with
    // and the curve already traced must survive it unchanged.
    HELP_POINT *second = fn.add_entry_point(*stuck, 0.0);
    ASSERT_NE(second, first);
    fn.explore();
    EXPECT_EQ(second->curve(), HELP_POINT::_pruned);
    EXPECT_EQ(fn.curves(), traced);
    EXPECT_EQ(count_curves(fn), 1);
}

// The terminator at the centre is the only seed, and four branches leave it. Completeness decides
// what becomes of a branch that reaches the edge of the box: at 2 it is kept as a curve, at 3 it
// is pruned. In both cases it must count as visited, or explore would still have work left.
TEST_F(Explore, SaddleCrossingLeavesNoEndUnvisited) {
    for (int completeness : {2, 3}) {
        test_fn fn(saddle(), resabs, completeness);
        std::unique_ptr<FVAL_2V> c(value_at(&fn, saddle(), par_pos(0.5, 0.5)));
        TERMINATOR *t = fn.add_terminator(*c, null, NULL_REF, 0, nullptr);
        ASSERT_NE(t, nullptr);
        fn.explore();
        ASSERT_NE(fn.terminators(), nullptr);
        for (TERMINATOR *u = fn.terminators(); u != nullptr; u = u->next())
            for (int i = 0; i < u->n_branch(); ++i)
                EXPECT_TRUE(u->visited(i)) << completeness << " end " << i;
        if (completeness == 2) {
            // Each branch runs out along one of the lines u = 0.5, v = 0.5.
            EXPECT_EQ(count_curves(fn), 4);
            // The product of the two offsets vanishes on either line, so one check serves all four
            // branches.
            for (FN2_CURVE *k = fn.curves(); k != nullptr; k = k->next())
                for (FN2_CURVE_POINT *p = k->start(); p != nullptr; p = p->next())
                    EXPECT_NEAR(fabs((p->uv().u - 0.5) * (p->uv().v - 0.5)), 0.0, 1e-9);
            expect_zeros_within_control(fn, saddle());
        } else {
            // Branches that leave the box are abandoned.
            for (int i = 0; i < t->n_branch(); ++i)
                EXPECT_TRUE(t->pruned_branch(i)) << i;
        }
    }
}

// The same seed as in the saddle test above, but at completeness 1 the branches are not followed:
// no curves appear, and the ends stay unvisited instead of being marked as pruned.
TEST_F(Explore, CompletenessOneLeavesTerminatorBranchesAlone) {
    test_fn fn(saddle(), resabs, 1);
    std::unique_ptr<FVAL_2V> c(value_at(&fn, saddle(), par_pos(0.5, 0.5)));
    TERMINATOR *t = fn.add_terminator(*c, null, NULL_REF, 0, nullptr);
    fn.explore();
    EXPECT_EQ(fn.curves(), nullptr);
    for (int i = 0; i < t->n_branch(); ++i)
        EXPECT_FALSE(t->visited(i));
}

TEST_F(Explore, StepLimitEndsTheMarchInABlackHole) {
    option_header *limit = find_option("exploration_step_limit");
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->count(), 500);
    // Closing this circle takes more than 15 steps, so a limit of 3 is sure to stop the march on
    // the way. The option is a stack: the push hides the default of 500 until the pop at the end.
    limit->push(3);
    test_fn fn(circle(0.3));
    HELP_POINT start(value_at(&fn, circle(0.3), par_pos(0.8, 0.5)), null);
    EXPECT_EQ(fn.explore_help_point(start, 0, start.fval()->tangent(), nullptr), EXP_STEP_TERMINATOR);
    EXPECT_GE(fn.error_count(), 1);
    ASSERT_NE(fn.terminators(), nullptr);
    int black = 0;
    for (TERMINATOR *t = fn.terminators(); t != nullptr; t = t->next()) {
        // Each terminator, black hole or not, must still lie on the circle, since the march stops
        // at a point it has already reached.
        black += t->black_hole();
        EXPECT_NEAR((t->uv() - par_pos(0.5, 0.5)).len(), 0.3, 1e-6);
    }
    EXPECT_GE(black, 1);
    // The curve ends there, short of closing.
    ASSERT_EQ(count_curves(fn), 1);
    expect_zeros_within_control(fn, circle(0.3));
    limit->pop();
}

TEST_F(Explore, HelpPointOnATracedCurveIsNotTracedAgain) {
    test_fn fn(circle(0.3));
    std::unique_ptr<FVAL_2V> a(value_at(&fn, circle(0.3), par_pos(0.8, 0.5)));
    // Offsets of 0.3 / √2 ≈ 0.212 in both directions put the second point at a distance of 0.3
    // from the centre, on the same circle but at no round parameter value.
    double s = 0.3 / sqrt(2.0);
    std::unique_ptr<FVAL_2V> b(value_at(&fn, circle(0.3), par_pos(0.5 - s, 0.5 - s)));
    fn.add_help_point(*b, null);
    fn.add_help_point(*a, null);
    fn.explore();
    // Whichever point is traced first, the other must be recognised as lying on that curve and
    // dropped from the list; otherwise the same circle would appear twice.
    EXPECT_EQ(count_curves(fn), 1);
    EXPECT_EQ(fn.help_points(), nullptr);
    EXPECT_EQ(fn.error_count(), 0);
}

}  // namespace

namespace {

TEST_F(Explore, PeriodicWaveClosesAcrossTheSeam) {
    // v = 0.5 + 0.1 sin 2πu, periodic in u: one closed curve once round the period.
    analytic wave = [](double u, double v) {
        double s = sin(2 * PI * u), c = cos(2 * PI * u), k = 2 * PI;
        // The value comes first, then the u and v slopes, the second derivatives and the third
        // ones. Since v enters linearly, only the pure u derivatives of higher order differ from
        // zero.
        return derivs{{v - 0.5 - 0.1 * s, -0.1 * k * c, 1, 0.1 * k * k * s, 0, 0, 0.1 * k * k * k * c, 0, 0, 0}};
    };
    test_fn fn(wave);
    // Makes u periodic, so the march may pass the edge of the box in u instead of ending there.
    fn.set_periodicity(1);
    std::unique_ptr<FVAL_2V> v(value_at(&fn, wave, par_pos(0.3, 0.5 + 0.1 * sin(0.6 * PI))));
    fn.add_help_point(*v, null);
    fn.explore();
    ASSERT_EQ(count_curves(fn), 1);
    FN2_CURVE *c = fn.curves();
    double travelled = 0.0;
    int n = 0;
    for (FN2_CURVE_POINT *p = c->start(); p != nullptr; p = p->next(), ++n) {
        EXPECT_NEAR(p->uv().v, 0.5 + 0.1 * sin(2 * PI * p->uv().u), 1e-6);
        if (p->next() != nullptr)
            travelled += p->next()->uv().u - p->uv().u;
    }
    // Along the curve's tangent, towards -u.
    EXPECT_NEAR(travelled, -1.0, 1e-6);
    EXPECT_GE(n, 4);
    EXPECT_EQ(fn.error_count(), 0);
    expect_zeros_within_control(fn, wave);
}

}  // namespace

namespace {

TEST_F(Explore, CheckTerminationByStepType) {
    // Each row holds the step's type, code and march kind with the completeness, then the expected
    // answer, kind and type. In these rows 0 lets the march go on, 1 ends it and 2 goes with
    // failed or abandoned steps. Answer 3 comes where a march of kind 0 meets a special point or
    // the edge, and the kind then becomes 1.
    struct {
        EXP_STEP_TYPE type;
        int code, kind, completeness;
        int answer, kind_after;
        EXP_STEP_TYPE type_after;
    } const cases[] = {
        {EXP_STEP_START, 0, 0, 5, 1, 0, EXP_STEP_START},
        {EXP_STEP_NORMAL, 0, 0, 5, 0, 0, EXP_STEP_NORMAL},
        {EXP_STEP_FAILED, 0, 0, 5, 2, 0, EXP_STEP_FAILED},
        {EXP_STEP_BOUNDARY_ISOLATED, 0, 0, 5, 2, 0, EXP_STEP_BOUNDARY_ISOLATED},
        {EXP_STEP_ABANDONED, 0, 2, 5, 2, 2, EXP_STEP_ABANDONED},
        {EXP_STEP_SPECIAL, 0, 0, 5, 3, 1, EXP_STEP_SPECIAL},
        {EXP_STEP_SPECIAL, 0, 2, 5, 1, 2, EXP_STEP_SPECIAL},
        {EXP_STEP_OUTSIDE, 0, 0, 5, 3, 1, EXP_STEP_OUTSIDE},
        {EXP_STEP_OUTSIDE, 0, 4, 5, 2, 4, EXP_STEP_ABANDONED},  // a terminator branch leaving the box
        {EXP_STEP_OUTSIDE, 0, 4, 2, 1, 4, EXP_STEP_OUTSIDE},
        {EXP_STEP_OUTSIDE, 2, 6, 2, 2, 6, EXP_STEP_ABANDONED},  // tangent steps
    };
    for (auto const &c : cases) {
        test_fn fn(line(0.5), resabs, c.completeness);
        std::unique_ptr<FVAL_2V> a(value_at(&fn, line(0.5), par_pos(0.4, 0.5)));
        std::unique_ptr<FVAL_2V> b(value_at(&fn, line(0.5), par_pos(0.3, 0.5)));
        HELP_POINT start(a->copy(), null);
        STEP s(*a, *b, c.code);
        // The type is forced, so that the decision is tested without marching to a place that
        // would produce it.
        s.set_type(c.type);
        // check_termination may change the kind through its argument, so it gets a copy and the
        // row keeps the original for the messages.
        int kind = c.kind;
        EXPECT_EQ(fn.check_termination(s, start, kind), c.answer) << c.type << " kind " << c.kind;
        EXPECT_EQ(kind, c.kind_after) << c.type;
        EXPECT_EQ(s.type(), c.type_after) << c.type;
    }
}

TEST_F(Explore, UnfinishedMarchEndsInANewBlackHole) {
    test_fn fn(line(0.5));
    // The terminator created below is linked to the current curve, so a curve has to exist before
    // the check runs.
    fn.start_new_curve();
    std::unique_ptr<FVAL_2V> a(value_at(&fn, line(0.5), par_pos(0.4, 0.5)));
    std::unique_ptr<FVAL_2V> b(value_at(&fn, line(0.5), par_pos(0.3, 0.5)));
    HELP_POINT start(a->copy(), null);
    STEP s(*a, *b, 0);
    s.set_type(EXP_STEP_CONTINUE);
    int kind = 2;
    EXPECT_EQ(fn.check_termination(s, start, kind), 1);
    EXPECT_EQ(s.type(), EXP_STEP_TERMINATOR);
    ASSERT_NE(fn.terminators(), nullptr);
    EXPECT_TRUE(fn.terminators()->black_hole());
    // The black hole sits at the far end of the step, u = 0.3, the last point reached, and not at
    // u = 0.4 where the step began.
    EXPECT_EQ(fn.terminators()->uv().u, 0.3);
    EXPECT_EQ(fn.terminators()->branch(1), fn.curves());  // a forward march arrives by an odd end
    // A second march stuck at the same place finds that terminator and is abandoned.
    STEP again(*a, *b, 0);
    again.set_type(EXP_STEP_CONTINUE);
    EXPECT_EQ(fn.check_termination(again, start, kind), 2);
    EXPECT_EQ(again.type(), EXP_STEP_ABANDONED);
    // Stuck at its own start: abandoned, no terminator.
    STEP home(*a, *a, 0);
    home.set_type(EXP_STEP_CONTINUE);
    EXPECT_EQ(fn.check_termination(home, start, kind), 2);
    // Still a single terminator, so neither of the two repeated marches added one.
    EXPECT_EQ(fn.terminators()->next(), nullptr);
}

}  // namespace

namespace {

TEST_F(Explore, SaddleArmsTracedFromTheBoxEndAtTheCrossing) {
    // The arms of (u - 0.5)(v - 0.5) along u = 0.5 run out of the box from the crossing, those
    // along v = 0.5 run in towards it.
    test_fn fn(saddle());
    std::unique_ptr<FVAL_2V> c(value_at(&fn, saddle(), par_pos(0.5, 0.5)));
    TERMINATOR *t = fn.add_terminator(*c, null, NULL_REF, 0, nullptr);
    // A curve runs along the gradient turned a quarter counter-clockwise. At (0.5, 0) the gradient
    // is (-0.5, 0), which gives (0, -0.5), out of the box; at (1, 0.5) it is (0, 0.5), which gives
    // (-0.5, 0), into it. So the even places are exits and the odd ones entries.
    par_pos const ends[] = {{0.5, 0.0}, {1.0, 0.5}, {0.5, 1.0}, {0.0, 0.5}};
    HELP_POINT *exits[4];
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<FVAL_2V> e(value_at(&fn, saddle(), ends[i]));
        exits[i] = i % 2 == 0 ? fn.add_exit_point(*e, 0.0) : fn.add_entry_point(*e, 0.0);
    }
    fn.explore();
    EXPECT_EQ(count_curves(fn), 4);
    EXPECT_EQ(fn.error_count(), 0);
    for (int i = 0; i < 4; ++i) {
        FN2_CURVE *k = exits[i]->curve();
        ASSERT_NE(k, nullptr);
        // The pruned marker is not null, so it needs its own check before the curve's points are
        // read.
        ASSERT_NE(k, HELP_POINT::_pruned);
        // Between the box and near the crossing, running out or in.
        FN2_CURVE_POINT *outer = i % 2 == 0 ? k->end() : k->start();
        FN2_CURVE_POINT *inner = i % 2 == 0 ? k->start() : k->end();
        EXPECT_EQ(outer->uv().u, ends[i].u);
        EXPECT_EQ(outer->uv().v, ends[i].v);
        EXPECT_LT((inner->uv() - par_pos(0.5, 0.5)).len(), 0.01);
        // The arm stops short of the crossing: it ends near the terminator, but not on the point
        // itself, where both slopes vanish and no tangent is defined.
        EXPECT_GT((inner->uv() - par_pos(0.5, 0.5)).len(), 0.0);
    }
    // Each arm traced from the box has to be matched with a branch of the terminator, or that
    // branch would be followed again from the inside and add a fifth curve.
    for (int i = 0; i < t->n_branch(); ++i)
        EXPECT_TRUE(t->visited(i)) << i;
    expect_zeros_within_control(fn, saddle());
}

}  // namespace

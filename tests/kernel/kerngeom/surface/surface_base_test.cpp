// The surface base: subset ranges, the default answers of the base, the evaluators that call
// each other, the curvature queries built on evaluation, and the interrupt poll.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/kerngeom/surface/pt_derivs.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

using namespace surface_test;

namespace {

// Doubles as the mark for "no second limit" in the table of LimitUCombinesWithTheNaturalRange.
interval const whole = unbounded_interval();

bool same_interval(interval const &a, interval const &b) { return a == b; }

// P(u, v) = (u, v, u v): a saddle whose derivatives are known, given only through eval.
class saddle_eval_only : public plain_test_surface {
public:
    // Switches the handedness between queries on one object. eval does not look at it, so the
    // points and derivatives stay the same.
    int left = 0;
    surface *make_copy() const override { return new saddle_eval_only(*this); }
    void eval(par_pos const &uv, position &pos, vector *first, vector *second) const override {
        // The position is a reference that callers may omit with NULL_REF, so it has to be tested
        // before it is written.
        if (!is_null_ref(pos))
            pos = position(uv.u, uv.v, uv.u * uv.v);
        if (first) {
            first[0] = vector(1.0, 0.0, uv.v);
            first[1] = vector(0.0, 1.0, uv.u);
        }
        if (second) {
            // In the order uu, uv, vv. u v is linear in u and in v, so the mixed derivative is the
            // one that is not null.
            second[0] = null_vector;
            second[1] = vector(0.0, 0.0, 1.0);
            second[2] = null_vector;
        }
    }
    int left_handed_uv() const override { return left; }
};

// The same saddle given only through evaluate.
class saddle_evaluate_only : public plain_test_surface {
public:
    surface *make_copy() const override { return new saddle_evaluate_only(*this); }
    // derivs[i] points to the derivatives of order i + 1. A null table or a null entry means that
    // the order is not wanted.
    int evaluate(par_pos const &uv, position &pos, vector **derivs, int nd, evaluate_surface_quadrant) const override {
        if (!is_null_ref(pos))
            pos = position(uv.u, uv.v, uv.u * uv.v);
        if (nd >= 1 && derivs && derivs[0]) {
            derivs[0][0] = vector(1.0, 0.0, uv.v);
            derivs[0][1] = vector(0.0, 1.0, uv.u);
        }
        if (nd >= 2 && derivs && derivs[1]) {
            derivs[1][0] = null_vector;
            derivs[1][1] = vector(0.0, 0.0, 1.0);
            derivs[1][2] = null_vector;
        }
        // The result is the number of orders supplied, between 0 and 2: nd = -1 gives 0, 1 gives 1
        // and 3 gives 2. An order left out through a null entry still counts.
        return nd < 2 ? (nd < 0 ? 0 : nd) : 2;
    }
};

// Principal curvatures set by the test, for the cross-curvature rules.
class fixed_curvature_surface : public plain_test_surface {
public:
    using surface::eval_prin_curv;
    using surface::point_prin_curv;
    double k1 = 0.0, k2 = 0.0;
    surface *make_copy() const override { return new fixed_curvature_surface(*this); }
    // Gives a point and no derivatives, so the curvatures can come from nowhere but the overrides
    // below.
    void eval(par_pos const &, position &pos, vector *, vector *) const override {
        if (!is_null_ref(pos))
            pos = position(0.0, 0.0, 0.0);
    }
    // An override hides the base's other overloads of the same name. The using declarations above
    // bring them back; CrossCurvatureRules calls the one that returns a surf_princurv.
    void point_prin_curv(position const &, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &) const override {
        dir1 = x_axis;
        dir2 = y_axis;
        cur1 = k1;
        cur2 = k2;
    }
    // Needed beside the override by position: point_cross is given a point and eval_cross
    // parameters, and both must see the same curvatures.
    void eval_prin_curv(par_pos const &, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override {
        dir1 = x_axis;
        dir2 = y_axis;
        cur1 = k1;
        cur2 = k2;
    }
};

int checker_calls = 0;
// Filters by name, so that checks made by other parts of the kernel do not disturb the count.
void counting_checker(char const *name) {
    if (strcmp(name, "surface_evaluator") == 0)
        ++checker_calls;
}

int interrupt_number = 0;
// Leaves through the error, so control does not return to the surface operation that polled.
// interrupt_number must be set to a non-zero error first.
void raising_checker(char const *) { sys_error(interrupt_number); }

}  // namespace

class SurfaceBase : public SurfaceTest {};

TEST_F(SurfaceBase, NewSurfaceIsUnrestricted) {
    // The constructor argument says whether the surface is periodic in u.
    ranged_test_surface s(0);
    EXPECT_FALSE(s.subsetted());
    EXPECT_TRUE(s.subset_range_of().u_range().infinite());
    EXPECT_TRUE(s.subset_range_of().v_range().infinite());
}

// On an open surface a limit is met with the natural range, so -20..3 becomes -10..3, and then
// with the limit already set, so 0..1 and 0.5..2 leave 0.5..1. On a periodic one 0..7 covers a
// full period and restricts nothing, while 0..6 falls short of one and does; 1..8 then narrows it
// to 1..6.
TEST_F(SurfaceBase, LimitUCombinesWithTheNaturalRange) {
    struct row {
        char const *what;
        int periodic;
        interval first, second;  // second: applied after first (whole: not applied)
        bool restricted;
        interval expect;
    } const rows[] = {
        {"open, nested limits meet", 0, interval(0.0, 1.0), interval(0.5, 2.0), true, interval(0.5, 1.0)},
        {"open, clipped to natural range", 0, interval(-20.0, 3.0), whole, true, interval(-10.0, 3.0)},
        {"open, infinite interval ignored", 0, interval(0.0, 1.0), whole, true, interval(0.0, 1.0)},
        {"periodic, longer than a period stays free", 1, interval(0.0, 7.0), whole, false, whole},
        {"periodic, shorter than a period restricts", 1, interval(0.0, 6.0), whole, true, interval(0.0, 6.0)},
        {"periodic, narrowed again", 1, interval(0.0, 6.0), interval(1.0, 8.0), true, interval(1.0, 6.0)},
    };
    for (row const &r : rows) {
        ranged_test_surface s(r.periodic);
        s.limit_u(r.first);
        // An infinite second interval marks a row with a single limit.
        if (!r.second.infinite())
            s.limit_u(r.second);
        EXPECT_EQ(s.subsetted_u(), r.restricted) << r.what;
        EXPECT_FALSE(s.subsetted_v()) << r.what;
        // An unrestricted row has no stored range to compare, so its expect column is not read.
        if (r.restricted) {
            EXPECT_TRUE(same_interval(s.subset_range_of().u_range(), r.expect)) << r.what;
        }
    }
}

TEST_F(SurfaceBase, LimitWithNothingChangesNothing) {
    ranged_test_surface s(0);
    s.limit_u(interval(0.0, 1.0));
    s.limit_u(whole);
    // An omitted interval or box counts as no limit, just like the infinite interval above.
    s.limit_u(NULL_REF);
    s.limit(NULL_REF);
    EXPECT_TRUE(same_interval(s.subset_range_of().u_range(), interval(0.0, 1.0)));
    EXPECT_FALSE(s.subsetted_v());
    s.unlimit_u();
    EXPECT_FALSE(s.subsetted_u());
    EXPECT_FALSE(s.subsetted());
}

TEST_F(SurfaceBase, LimitBothDirectionsAndUnlimitOne) {
    ranged_test_surface s(0);
    s.limit(par_box(interval(-1.0, 1.0), interval(2.0, 3.0)));
    EXPECT_TRUE(same_interval(s.subset_range_of().u_range(), interval(-1.0, 1.0)));
    EXPECT_TRUE(same_interval(s.subset_range_of().v_range(), interval(2.0, 3.0)));
    s.unlimit_v();
    EXPECT_TRUE(s.subsetted_u());
    EXPECT_FALSE(s.subsetted_v());
    // Puts a v range back, so that unlimit has both directions to clear.
    s.limit_v(interval(0.0, 4.0));
    s.unlimit();
    EXPECT_FALSE(s.subsetted());
}

// The subset and unsubset calls return new surfaces that the caller owns, and leave the object
// they are called on unchanged. The chain goes from no limit to u, then to u and v, and back from
// there along three separate branches.
TEST_F(SurfaceBase, SubsetCopiesLeaveTheOriginal) {
    ranged_test_surface s(0);
    std::unique_ptr<surface> u(s.subset_u(interval(0.0, 1.0)));
    EXPECT_FALSE(s.subsetted());
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(same_interval(u->subset_range_of().u_range(), interval(0.0, 1.0)));

    std::unique_ptr<surface> v(u->subset_v(interval(-2.0, 2.0)));
    EXPECT_FALSE(u->subsetted_v());
    EXPECT_TRUE(v->subsetted_u() && v->subsetted_v());
    std::unique_ptr<surface> only_v(v->unsubset_u());
    EXPECT_TRUE(!only_v->subsetted_u() && only_v->subsetted_v());
    std::unique_ptr<surface> only_u(v->unsubset_v());
    EXPECT_TRUE(only_u->subsetted_u() && !only_u->subsetted_v());
    std::unique_ptr<surface> none(v->unsubset());
    EXPECT_FALSE(none->subsetted());
    // Checked after the three unsubset calls, since they were all made on v.
    EXPECT_TRUE(v->subsetted_u() && v->subsetted_v());
    std::unique_ptr<surface> both(s.subset(par_box(interval(1.0, 2.0), interval(3.0, 4.0))));
    EXPECT_TRUE(both->subsetted_u() && both->subsetted_v());
    EXPECT_FALSE(s.subsetted());
}

TEST_F(SurfaceBase, CopyAndAssignmentKeepTheRange) {
    ranged_test_surface s(0);
    s.limit_u(interval(0.0, 1.0));
    ranged_test_surface c(s);
    EXPECT_TRUE(same_interval(c.subset_range_of().u_range(), interval(0.0, 1.0)));
    // Starts unrestricted, so the range can have come only from the assignment.
    ranged_test_surface a(0);
    a = s;
    EXPECT_TRUE(same_interval(a.subset_range_of().u_range(), interval(0.0, 1.0)));
}

TEST_F(SurfaceBase, DefaultAnswersOfTheBase) {
    ranged_test_surface s(0);
    surf_normcone cone = s.normal_cone(NULL_REF);
    EXPECT_EQ(cone.axis.x(), 1.0);
    EXPECT_EQ(cone.axis.y(), 0.0);
    EXPECT_EQ(cone.axis.z(), 0.0);
    // Compared exactly. The literal is rounded to 13 decimals and is a different double from the
    // nearest one to π, so a base using a more precise constant would fail here.
    EXPECT_EQ(cone.angle, 3.1415926535898);
    EXPECT_EQ(cone.vardir, surface_vardir_none);
    EXPECT_EQ(cone.approximate, 0);
    EXPECT_EQ(cone.enclosing, 0);

    box b(position(-1.0, 2.0, 3.0), position(4.0, 5.0, 6.0));
    box got = s.bound(b);
    EXPECT_EQ(got.low().x(), -1.0);
    EXPECT_EQ(got.high().z(), 6.0);
    // bound is overloaded on box and par_box, so a bare NULL_REF would not say which is meant. The
    // typed references choose the overload.
    box const &no_box = NULL_REF;
    EXPECT_TRUE(s.bound(no_box).empty());
    par_box const &no_rect = NULL_REF;
    EXPECT_TRUE(s.bound(no_rect).empty());

    // The base cannot compare shapes and answers "not equal" even for one and the same object.
    // Code that looks for equal surfaces must not count on identity being noticed.
    EXPECT_FALSE(s.operator==(s));
    EXPECT_TRUE(s != s);
    EXPECT_EQ(s.undef(), 1);
    EXPECT_EQ(s.parametric(), 0);
    EXPECT_EQ(s.accurate_derivs(), 2);
    EXPECT_EQ(s.make_evaldata(), nullptr);
    EXPECT_EQ(s.u_param_line(0.0), nullptr);
    EXPECT_EQ(s.v_param_line(0.0), nullptr);
    // None of these answers is expected to be negative, so one comparison of the sum with 0 covers
    // them together.
    EXPECT_EQ(s.singular_u(1.0) + s.singular_v(1.0) + s.left_handed_uv(), 0);
    EXPECT_EQ(s.closed_u() + s.closed_v() + s.periodic_v(), 0);
    EXPECT_EQ(s.param_period_v(), 0.0);
    // Starts at 7 so that the 0 below proves the count was written and not left as it was.
    int n = 7;
    EXPECT_EQ(s.discontinuities_u(n, 1), nullptr);
    EXPECT_EQ(n, 0);
    n = 7;
    EXPECT_EQ(s.discontinuities_v(n, 2), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(s.discontinuous_at_u(0.0) + s.discontinuous_at_v(0.0), 0);

    // planar answers no but still overwrites both arguments, the root with the origin and the
    // normal with a null vector. A caller cannot keep earlier values in them across the call.
    position root(9.0, 9.0, 9.0);
    unit_vector nrm = z_axis;
    EXPECT_EQ(s.planar(root, nrm), 0);
    EXPECT_EQ(root.x(), 0.0);
    EXPECT_EQ(nrm.len(), 0.0);

    // The base has no way to find a foot, so it hands the guess back, or (0, 0) when there is
    // none.
    par_pos p = s.param(position(1.0, 2.0, 3.0), par_pos(0.25, 0.5));
    EXPECT_EQ(p.u, 0.25);
    EXPECT_EQ(p.v, 0.5);
    p = s.param(position(1.0, 2.0, 3.0));
    EXPECT_EQ(p.u, 0.0);
    EXPECT_EQ(p.v, 0.0);
    par_vec d = s.param_unitvec(x_axis, par_pos(0.0, 0.0));
    EXPECT_EQ(d.u, 0.0);
    EXPECT_EQ(d.v, 0.0);
    // The base parameter box and ranges of a kind that does not answer are empty.
    saddle_eval_only plain;
    EXPECT_TRUE(plain.param_range().u_range().empty());
    EXPECT_TRUE(plain.param_range_u().empty());
    EXPECT_TRUE(plain.param_range_v().empty());
}

// The free functions accept a null pointer where a member call could not be made.
TEST_F(SurfaceBase, NullSurfaceForms) {
    EXPECT_EQ(copy_surf(nullptr), nullptr);
    EXPECT_EQ(undefined(nullptr), 1);
    ranged_test_surface s(0);
    std::unique_ptr<surface> c(copy_surf(&s));
    EXPECT_NE(c, nullptr);
    // A surface that exists still counts as undefined here, because the answer comes from undef(),
    // which is 1 in the base.
    EXPECT_EQ(undefined(&s), 1);
    // The sentinel of an omitted surface is one object.
    surface const &a = NULL_REF;
    surface const &b = NULL_REF;
    EXPECT_EQ(&a, &b);
    EXPECT_TRUE(is_null_ref(a));
    EXPECT_FALSE(is_null_ref(static_cast<surface const &>(s)));
}

// The default eval is built on evaluate and the default evaluate on eval, so a kind has to supply
// at least one of them. The two saddles supply one each and must give the same answers through
// both.
TEST_F(SurfaceBase, EvalAndEvaluateCallEachOther) {
    saddle_eval_only by_eval;
    saddle_evaluate_only by_evaluate;
    surface const *kinds[] = {&by_eval, &by_evaluate};
    // The coordinates differ in size and sign, so that swapping u and v would show: S_u = (1, 0,
    // -2) and S_v = (0, 1, 0.5).
    par_pos const uv(0.5, -2.0);
    for (surface const *s : kinds) {
        position pos(0, 0, 0);
        vector first[2] = {null_vector, null_vector};
        vector second[3] = {null_vector, null_vector, null_vector};
        s->eval(uv, pos, first, second);
        expect_near(pos, position(0.5, -2.0, -1.0), 0.0);
        expect_near(first[0], vector(1.0, 0.0, -2.0), 0.0);
        expect_near(first[1], vector(0.0, 1.0, 0.5), 0.0);
        expect_near(second[1], vector(0.0, 0.0, 1.0), 0.0);
        expect_near(s->eval_position(uv), position(0.5, -2.0, -1.0), 0.0);

        vector d1[2] = {null_vector, null_vector};
        vector d2[3] = {null_vector, null_vector, null_vector};
        vector d3[4];
        // Order n has n + 1 derivatives, hence arrays of 2, 3 and 4. Both saddles stop at order 2,
        // so asking for 3 returns 2 and d3 is not examined.
        vector *table[3] = {d1, d2, d3};
        EXPECT_EQ(s->evaluate(uv, pos, table, 0), 0);
        EXPECT_EQ(s->evaluate(uv, pos, table, 1), 1);
        EXPECT_EQ(s->evaluate(uv, pos, table, 3), 2);
        expect_near(d2[1], vector(0.0, 0.0, 1.0), 0.0);
        // A null evaldata means that there is no cached state to continue from.
        EXPECT_EQ(s->evaluate_iter(uv, nullptr, pos, table, 2), 2);
        // An order that is not wanted is skipped.
        vector *only_second[2] = {nullptr, d2};
        EXPECT_EQ(s->evaluate(uv, NULL_REF, only_second, 2), 2);
    }
}

TEST_F(SurfaceBase, NormalAndCurvaturesFromDerivatives) {
    // The saddle z = u v at the origin: normal z, principal curvatures ∓1 along (1, ±1, 0).
    saddle_eval_only s;
    par_pos const origin(0.0, 0.0);
    unit_vector n = s.eval_normal(origin);
    expect_near(n, vector(0.0, 0.0, 1.0), 1e-15);
    expect_near(s.eval_outdir(origin), vector(0.0, 0.0, 1.0), 1e-15);
    surf_princurv c = s.eval_prin_curv(origin);
    // Which of the two curvatures comes first is not laid down, so the checks use the sum,
    // absolute values and the sign instead of fixed places.
    EXPECT_NEAR(c.cur1 + c.cur2, 0.0, 1e-12);
    EXPECT_NEAR(fabs(c.cur1), 1.0, 1e-12);
    EXPECT_NEAR(fabs(c.dir1 % c.dir2), 0.0, 1e-12);
    EXPECT_NEAR(fabs(c.dir1.x()), sqrt(0.5), 1e-12);
    EXPECT_NEAR(fabs(c.dir1.y()), sqrt(0.5), 1e-12);
    // Curvature across each principal direction is the other one's curvature.
    EXPECT_NEAR(s.eval_cross(origin, c.dir1), c.cur2, 1e-12);
    EXPECT_NEAR(s.eval_cross(origin, c.dir2), c.cur1, 1e-12);
    // Along (1, 1, 0) the saddle bends towards its normal: curvature -1 there.
    unit_vector down = c.cur1 < 0 ? c.dir1 : c.dir2;
    // For (1, 1, 0) / √2 the components add up to ±√2, while for (1, -1, 0) / √2 they cancel to 0.
    // The check therefore tells the two directions apart whatever their sign.
    EXPECT_NEAR(fabs(down.x() + down.y()), sqrt(2.0), 1e-12);

    // Left-handed: the normal flips and so does the sign of the curvatures.
    s.left = 1;
    expect_near(s.eval_normal(origin), vector(0.0, 0.0, -1.0), 1e-15);
    surf_princurv l = s.eval_prin_curv(origin);
    // Each curvature is negated in its place and not sorted again, so cur1 still belongs to the
    // same direction. dir2 turns round to keep the pair right-handed about the new normal.
    EXPECT_NEAR(l.cur1, -c.cur1, 1e-12);
    EXPECT_NEAR(l.cur2, -c.cur2, 1e-12);
    expect_near(l.dir1, c.dir1, 1e-12);
    expect_near(l.dir2, -c.dir2, 1e-12);
    // dir1 × dir2 along the normal in both senses.
    EXPECT_GT((c.dir1 * c.dir2) % vector(0, 0, 1), 0.0);
    EXPECT_GT((l.dir1 * l.dir2) % vector(0, 0, -1), 0.0);
}

// The curvature across a direction weighs k1 and k2 by the squares of the components at right
// angles to it. For (1, 1, 0) with 1 and 3 that is 0.5 * 1 + 0.5 * 3 = 2, and along dir1 it is k2
// alone. An infinite curvature whose weight is 0 must be left out instead of multiplied.
TEST_F(SurfaceBase, CrossCurvatureRules) {
    fixed_curvature_surface s;
    position const p(0.0, 0.0, 0.0);
    struct row {
        char const *what;
        double k1, k2;
        unit_vector dir;
        double expect;
    } const rows[] = {
        {"finite, along dir1", 0.5, 2.0, x_axis, 2.0},
        {"finite, along dir2", 0.5, 2.0, y_axis, 0.5},
        {"finite, between", 1.0, 3.0, unit_vector(1.0, 1.0, 0.0), 2.0},
        {"infinite k1, along dir1", HUGE_VAL, 2.0, x_axis, 2.0},
        {"infinite k1, across it", HUGE_VAL, 2.0, y_axis, HUGE_VAL},
        {"infinite k2, along dir2", 0.25, HUGE_VAL, y_axis, 0.25},
        {"infinite k2, across it", 0.25, HUGE_VAL, x_axis, HUGE_VAL},
    };
    for (row const &r : rows) {
        s.k1 = r.k1;
        s.k2 = r.k2;
        double got = 0.0;
        EXPECT_EQ(trapped([&] { got = s.point_cross(p, r.dir); }), 0) << r.what;
        if (r.expect == HUGE_VAL) {
            // Infinity is compared by equality, because the difference of two infinities is not a
            // number.
            EXPECT_EQ(got, HUGE_VAL) << r.what;
        } else {
            EXPECT_NEAR(got, r.expect, 1e-14) << r.what;
        }
    }
    // The surface still holds the curvatures of the last row.
    surf_princurv c = s.point_prin_curv(p);
    EXPECT_EQ(c.cur1, 0.25);
    EXPECT_EQ(c.cur2, HUGE_VAL);
}

TEST_F(SurfaceBase, EvalCrossTrapsOnInfiniteTimesZero) {
    // Without the tests of point_cross, an infinite curvature across its own direction is an
    // invalid operation, which the floating-point trap turns into an error.
    fixed_curvature_surface s;
    s.k1 = HUGE_VAL;
    s.k2 = 1.0;
    EXPECT_EQ(trapped([&] { s.eval_cross(par_pos(0.0, 0.0), x_axis); }), SIGFPE_FAULT);
    // The same curvatures and direction as above, but point_cross drops the infinite one before
    // multiplying, so no error arises.
    EXPECT_EQ(trapped([&] { s.point_cross(position(0, 0, 0), x_axis); }), 0);
}

TEST_F(SurfaceBase, ParamDirIsNormalised) {
    class scaled_params : public plain_test_surface {
    public:
        surface *make_copy() const override { return new scaled_params(*this); }
        par_vec param_unitvec(unit_vector const &, par_pos const &) const override { return par_vec(3.0, 4.0); }
    } s;
    // (3, 4) has length 5, which gives (0.6, 0.8).
    par_dir d = s.param_dir(x_axis, par_pos(0.0, 0.0));
    EXPECT_NEAR(d.u, 0.6, 1e-15);
    EXPECT_NEAR(d.v, 0.8, 1e-15);
    EXPECT_EQ(s.point_outdir(position(0, 0, 0)).z(), 1.0);
}

TEST_F(SurfaceBase, PollCallsTheCheckerOncePer1001CountedCalls) {
    checker_calls = 0;
    set_obri_interrupt_checker(counting_checker);
    // The counter is global and keeps what earlier tests left in it, so exact counts need it to
    // start from 0.
    surface_evaluator_poll_count = 0;
    ranged_test_surface s(0);
    // param_unitvec counts once and calls nothing else counted.
    for (int i = 0; i < 1001; ++i)
        s.param_unitvec(x_axis, par_pos(0.0, 0.0));
    EXPECT_EQ(checker_calls, 0);
    // Call 1002 is the first to run the checker. The count then starts again with this call
    // included, so 1000 more pass quietly and call 2003 runs it for the second time.
    s.param_unitvec(x_axis, par_pos(0.0, 0.0));
    EXPECT_EQ(checker_calls, 1);
    for (int i = 0; i < 1000; ++i)
        s.param_unitvec(x_axis, par_pos(0.0, 0.0));
    EXPECT_EQ(checker_calls, 1);
    s.param_unitvec(x_axis, par_pos(0.0, 0.0));
    EXPECT_EQ(checker_calls, 2);

    // One counter for every surface and every counted operation.
    checker_calls = 0;
    surface_evaluator_poll_count = 0;
    ranged_test_surface other(1);
    // The calls alternate between two surfaces and two operations, 501 of each. Separate counters
    // would not come near the limit, so the single check proves that they share one.
    for (int i = 0; i < 1002; ++i) {
        if (i % 2)
            s.normal_cone(NULL_REF);
        else
            other.param(position(0, 0, 0));
    }
    EXPECT_EQ(checker_calls, 1);
}

TEST_F(SurfaceBase, RaisingCheckerInterruptsALongLoop) {
    interrupt_number = surface_error("UNIMPLEMENTED_SURFACE");
    // With 0 the trapped call could not be told from one that ended without an error.
    ASSERT_NE(interrupt_number, 0);
    set_obri_interrupt_checker(raising_checker);
    surface_evaluator_poll_count = 0;
    saddle_eval_only s;
    // Volatile so that the value written in the loop is still there after the error has left it.
    volatile int done = 0;
    int got = trapped([&] {
        // The bound ends the loop even if the interrupt is not raised, in which case the test
        // fails instead of hanging.
        for (int i = 0; i < 100000; ++i) {
            s.eval_position(par_pos(i, 0.0));
            // Set after the evaluation, so the pass that is interrupted does not count: the error
            // comes at i = 1001, with done still at 1001 from the pass before.
            done = i + 1;
        }
    });
    EXPECT_EQ(got, interrupt_number);
    // eval_position is the only counted call of each pass: the check at the 1002nd stops it.
    EXPECT_EQ(done, 1001);
}

TEST_F(SurfaceBase, CompanionRecords) {
    // 0 to 3 are the quadrants in order round the point; 4 and 7 lie outside them and must still
    // give a name and not read past a table.
    struct row {
        int q;
        char const *name;
    } const names[] = {{0, "above-above"}, {1, "below-above"}, {2, "below-below"},
                       {3, "above-below"}, {4, "unknown"},     {7, "unknown"}};
    for (row const &r : names)
        EXPECT_STREQ(evaluate_surface_quadrant_name(static_cast<evaluate_surface_quadrant>(r.q)), r.name);

    pt_derivs d;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d.deriv(i).len(), 0.0) << i;
    // deriv returns a reference into the record, so it can be assigned to. The last slot is used
    // because a copy that stopped short would lose it.
    d.deriv(5) = vector(1, 2, 3);
    pt_derivs c(d);
    EXPECT_EQ(c.deriv(5).z(), 3.0);

    surface_evaldata e;
    EXPECT_EQ(e.cached_a, 0.0);
    EXPECT_EQ(e.cached_b, 0.0);
    EXPECT_EQ(e.cached_flag, 0);
}

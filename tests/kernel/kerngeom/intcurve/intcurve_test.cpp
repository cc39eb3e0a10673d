// The intersection-curve holder over test definitions with closed forms: reversal, linear
// extension past the ends, derivatives by differences, splits, subsets, joins,
// reparametrisation of a shared definition, the discontinuity cache, names, law forms and the
// saved form.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/law/law.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

// The helix of radius 2 and pitch 0.5 over [0, 6], with given discontinuities.
test_helix_cur *helix_def(discontinuity_info const &disc = NULL_REF, interval const &safe = NULL_REF) {
    // The new definition has no holder yet; the callers pass it to an intcurve, which counts its
    // use.
    return new test_helix_cur(2.0, 0.5, 0.0, 6.0, 1e-5, safe, disc);
}

// Remembers the side its evaluations were asked from.
evaluate_curve_side last_side = evaluate_curve_unknown;
class side_helix_cur : public test_helix_cur {
public:
    side_helix_cur() : test_helix_cur(2.0, 0.5, 0.0, 6.0, 1e-5) {}
    int evaluate_iter(double t, curve_evaldata *data, position &P, vector **derivs, int nd,
                      evaluate_curve_side side) const override {
        // One global keeps just the latest side, so a test must read it straight after the call it
        // asks about.
        last_side = side;
        return test_helix_cur::evaluate_iter(t, data, P, derivs, nd, side);
    }
};

// A B-spline definition with a name of the tests' choosing.
class named_cur : public test_bs_cur {
public:
    // type_name() returns a pointer into this string, so the pointer is good only while the
    // definition lives.
    std::string name;
    named_cur(bs3_curve c, std::string n) : test_bs_cur(c), name(std::move(n)) {}
    char const *type_name() const override { return name.c_str(); }
};

// Differentiating (r cos t, r sin t, c t) three times leaves (r sin t, -r cos t, 0), as the linear
// z part drops out. For radius 2 the scale factor is 1, and t = 1 gives about (1.683, -1.081, 0).
vector third(test_helix_cur const &h, double t) { return vector(2.0 * sin(t), -2.0 * cos(t), 0.0) * (h.h.R / 2.0); }

}  // namespace

class IntCurve : public IntcurTest {};

TEST_F(IntCurve, ReversedCurveMirrorsTheForwardOne) {
    intcurve f(helix_def(NULL_REF, interval(1.0, 5.0)));
    intcurve r = -f;
    ASSERT_TRUE(r.reversed());
    // Each row: what the reversed curve answers at -t against the forward one at t, and the
    // sign relating them.
    struct row {
        char const *what;
        std::function<vector(intcurve const &, double)> op;
        // The chain rule gives the sign: each differentiation with respect to -t brings a factor
        // -1, so odd derivatives and directions flip while positions, second derivatives and
        // curvatures stay.
        double sign;
    };
    // d(i) builds the operation for derivative i + 1. It asks for three each time and picks one,
    // so the count returned is checked along the way.
    auto d = [](int i) {
        return [i](intcurve const &c, double t) {
            vector v[3];
            vector *s[3] = {&v[0], &v[1], &v[2]};
            EXPECT_EQ(c.evaluate(t, NULL_REF, s, 3), 3);
            return v[i];
        };
    };
    // The rows share one return type, so positions become vectors here, and rows with a scalar
    // result put it in the x component.
    auto pos = [](position const &p) { return vector(p.x(), p.y(), p.z()); };
    std::vector<row> const rows = {
        {"position", [&](intcurve const &c, double t) { return pos(c.eval_position(t)); }, 1.0},
        {"first derivative", d(0), -1.0},
        {"second derivative", d(1), 1.0},
        {"third derivative", d(2), -1.0},
        {"eval first", [](intcurve const &c, double t) { vector a; c.eval(t, NULL_REF, a); return a; }, -1.0},
        {"eval second", [](intcurve const &c, double t) { vector a, b; c.eval(t, NULL_REF, a, b); return b; }, 1.0},
        {"curvature", [](intcurve const &c, double t) { return c.eval_curvature(t); }, 1.0},
        {"direction", [](intcurve const &c, double t) { return vector(c.eval_direction(t)); }, -1.0},
        {"point direction",
         [](intcurve const &c, double t) { return vector(c.point_direction(c.eval_position(t))); }, -1.0},
        {"point curvature", [](intcurve const &c, double t) { return c.point_curvature(c.eval_position(t)); }, 1.0},
        {"perp tangent",
         [](intcurve const &c, double t) {
             unit_vector u;
             // The point is lifted 0.01 off the curve, so the foot has to be found; both curves
             // should reach the same foot with opposite tangents.
             c.point_perp(c.eval_position(t) + vector(0.0, 0.0, 0.01), NULL_REF, u);
             return vector(u);
         },
         -1.0},
        {"perp param",
         [](intcurve const &c, double t) {
             parameter q;
             // The known parameter goes in as the guess and the found one comes back in q, which
             // must be near t for one curve and -t for the other.
             c.point_perp(c.eval_position(t), NULL_REF, NULL_REF, NULL_REF, parameter(t), q);
             return vector(double(q), 0.0, 0.0);
         },
         -1.0},
        {"param", [](intcurve const &c, double t) { return vector(c.param(c.eval_position(t)), 0.0, 0.0); }, -1.0},
        {"cone axis",
         [](intcurve const &c, double t) {
             // Both curves must look at the same piece: t = 2 takes [2, 2.5] on the forward curve
             // and [-2.5, -2] on the reversed one. The sign of t tells them apart, which works
             // because the parameters below are positive.
             interval r = t > 0 ? interval(t, t + 0.5) : interval(t - 0.5, t);
             return vector(c.tangent_cone(r).axis);
         },
         -1.0},
    };
    for (auto const &rw : rows)
        for (double t : {0.5, 2.0, 4.5}) {
            vector a = rw.op(f, t), b = rw.op(r, -t);
            expect_near(b, rw.sign * a, 1e-6, rw.what);
        }
    EXPECT_TRUE(r.param_range() == -f.param_range());
    EXPECT_TRUE(r.safe_range() == interval(-5.0, -1.0));
    // The limits are negated and exchanged, so they still increase and both lengths are positive.
    EXPECT_DOUBLE_EQ(r.length(-4.0, -1.0), f.length(1.0, 4.0));

    // Sides swap; the undetermined side stays.
    intcurve s(new side_helix_cur);
    intcurve rs = -s;
    struct {
        evaluate_curve_side asked, seen;
    } const sides[] = {{evaluate_curve_above, evaluate_curve_below},
                       {evaluate_curve_below, evaluate_curve_above},
                       {evaluate_curve_unknown, evaluate_curve_unknown}};
    for (auto const &sd : sides) {
        position P;
        // No derivatives are asked for, yet the side must still reach the definition.
        rs.evaluate(-3.0, P, nullptr, 0, sd.asked);
        EXPECT_EQ(last_side, sd.seen);
        s.evaluate(3.0, P, nullptr, 0, sd.asked);
        EXPECT_EQ(last_side, sd.asked);
    }
}

TEST_F(IntCurve, ExtendsLinearlyPastTheEnds) {
    test_helix_cur *h = helix_def();
    intcurve f(h);
    intcurve r = -f;
    // A helix has constant speed, so this one length serves both ends.
    double len = h->h.d1(6.0).len();
    struct {
        double end, dir, delta;
        bool keeps_d2;
    } const rows[] = {{6.0, 1.0, 0.4e-6, true}, {6.0, 1.0, 1e-6, false}, {6.0, 1.0, 0.5, false},
                      {0.0, -1.0, 0.4e-6, true}, {0.0, -1.0, 1e-6, false}, {0.0, -1.0, 0.5, false}};
    // The rule turns on distance, not parameter: while delta * len is within resabs of the end the
    // end's second derivative is kept, and beyond that the extension is a straight line and it is
    // null.
    for (auto const &rw : rows) {
        double s = rw.end + rw.dir * rw.delta;
        // Checks the table against that rule, so a row with a wrong flag stops the test here.
        ASSERT_EQ(rw.delta * len > resabs, !rw.keeps_d2);
        // The factor s - rw.end carries its sign, so one formula serves both ends: s = 6.5 adds
        // half the tangent at 6, s = -0.5 subtracts half the tangent at 0.
        position want = h->h.point(rw.end) + (s - rw.end) * h->h.d1(rw.end);
        for (int reversed : {0, 1}) {
            intcurve const &c = reversed ? r : f;
            double t = reversed ? -s : s;
            position P;
            vector d1, d2;
            c.eval(t, P, d1, d2);
            expect_near(P, want, 1e-12, "extended position");
            expect_near(d1, (reversed ? -1.0 : 1.0) * h->h.d1(rw.end), 1e-12, "end tangent");
            expect_near(d2, rw.keeps_d2 ? h->h.d2(rw.end) : null_vector, 1e-12, "second derivative");
            // evaluate: first derivative kept, higher ones null.
            vector e[2];
            vector *slots[2] = {&e[0], &e[1]};
            // Half a unit past the end whatever the row's delta, well clear of the resabs band.
            // The null derivative still counts among those delivered.
            EXPECT_EQ(c.evaluate(reversed ? -(rw.end + rw.dir * 0.5) : rw.end + rw.dir * 0.5, P, slots, 2), 2);
            expect_near(e[0], (reversed ? -1.0 : 1.0) * h->h.d1(rw.end), 1e-12, "evaluate tangent");
            // Zero tolerance: the second derivative must be exactly null, not just small.
            expect_near(e[1], null_vector, 0.0, "evaluate second");
        }
    }
}

TEST_F(IntCurve, ThirdDerivativeByDifferences) {
    test_helix_cur *h = helix_def();
    intcurve c(h);
    for (double t : {1.0, 3.3}) {
        vector v[3];
        vector *s[3] = {&v[0], &v[1], &v[2]};
        position P;
        // The count includes the derivative made by differences.
        EXPECT_EQ(c.evaluate(t, P, s, 3), 3);
        expect_near(v[1], h->h.d2(t), 1e-12, "second exact");
        // Differencing loses digits, hence 1e-6 here against 1e-12 for the derivative in closed
        // form.
        expect_near(v[2], third(*h, t), 1e-6, "third by differences");
    }
}

TEST_F(IntCurve, SplitsAtTheEndsAndOfPeriodicCurves) {
    {
        intcurve c(helix_def());
        // split returns the part before the parameter and leaves the rest in c. Within resnor of
        // the start there is no part before, so the result is undefined and c stays whole.
        std::unique_ptr<curve> before(c.split(resnor / 2.0));
        EXPECT_TRUE(before->undef());
        EXPECT_TRUE(c.param_range() == interval(0.0, 6.0));
        // At the other end the roles change: the returned curve takes the whole range and c is
        // left undefined.
        std::unique_ptr<curve> all(c.split(6.0 - resnor / 2.0));
        EXPECT_TRUE(c.undef());
        EXPECT_TRUE(all->param_range() == interval(0.0, 6.0));
    }
    {
        intcurve c(helix_def());
        std::unique_ptr<curve> before(c.split(2.0));
        EXPECT_TRUE(before->param_range() == interval(0.0, 2.0));
        EXPECT_TRUE(c.param_range() == interval(2.0, 6.0));
        intcurve r = -intcurve(helix_def());
        std::unique_ptr<curve> rb(r.split(-2.0));
        // The part before -2 on the reversed curve is [-6, -2], which is the definition's [2, 6]
        // run backwards.
        EXPECT_TRUE(rb->param_range() == interval(-6.0, -2.0));
        EXPECT_TRUE(r.param_range() == interval(-2.0, 0.0));
        // c was cut to [2, 6] above, so 3 still lies within it and is the same point as -3 on the
        // reversed piece.
        expect_near(rb->eval_position(-3.0), c.eval_position(3.0), 1e-12, "reversed piece");
    }
    for (int reversed : {0, 1}) {
        intcurve c(new test_bs_cur(periodic_circle()));
        if (reversed)
            c.negate();
        ASSERT_TRUE(c.periodic());
        // A separate definition, because splitting changes c and the comparison needs an untouched
        // circle.
        intcurve uncut(new test_bs_cur(periodic_circle()));
        if (reversed)
            uncut.negate();
        double t = reversed ? -1.0 : 1.0;
        std::unique_ptr<curve> before(c.split(t));
        // One cut does not divide a closed loop. It only moves the seam to t, so nothing is
        // returned and c keeps a full turn starting there.
        EXPECT_TRUE(before->undef());
        interval r = c.param_range();
        EXPECT_NEAR(r.start_pt(), t, 1e-9);
        EXPECT_NEAR(r.length(), 2.0 * PI, 1e-9);
        // The offsets stay below 2 pi = 6.283, but t + x goes past the uncut circle's own range,
        // as 1 + 5.9 = 6.9 does, so its periodic evaluation is needed for the comparison.
        for (double x : {0.3, 2.0, 5.9}) {
            expect_near(c.eval_position(t + x), uncut.eval_position(t + x), 1e-9, "one piece round the circle");
        }
    }
}

TEST_F(IntCurve, SubsetsThatDegenerate) {
    intcurve tiny(new test_bs_cur(bs3_curve_make_line(position(0, 0, 0), position(1e-4, 0, 0), 0.0, 1.0)));
    std::unique_ptr<intcurve> none(tiny.subset(interval(0.5, 0.5005)));
    EXPECT_TRUE(none->undef());
    std::unique_ptr<intcurve> some(tiny.subset(interval(0.2, 0.7)));
    EXPECT_FALSE(some->undef());
    EXPECT_TRUE(some->param_range() == interval(0.2, 0.7));

    intcurve circle(new test_bs_cur(periodic_circle()));
    // The range asked for is 2 pi + 1 long, more than one period, and must give the plain circle,
    // not a curve overlapping itself.
    std::unique_ptr<intcurve> whole(circle.subset(interval(-1.0, 2.0 * PI)));
    EXPECT_TRUE(*whole == circle);
}

TEST_F(IntCurve, ReparamOfASharedDefinitionLeavesTheOtherHolder) {
    // A definition that is its own B-spline: an arc of the circle of radius 2.
    test_bs_cur *d = new test_bs_cur(
        bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 3.0));
    intcurve a(d), b(d);
    position mid = b.eval_position(1.5);
    EXPECT_EQ(d->use_count(), 2);
    // Rescaling changes the definition's parameters, so a has to leave the shared one for its own.
    // Otherwise b's range would change with it.
    a.reparam(10.0, 22.0);
    EXPECT_NE(a.definition(), d);
    EXPECT_EQ(d->use_count(), 1);
    EXPECT_TRUE(b.param_range() == interval(0.0, 3.0));
    // Zero tolerance: b must give the very same point as before, as nothing it uses may have been
    // touched.
    expect_near(b.eval_position(1.5), mid, 0.0);
    EXPECT_TRUE(a.param_range() == interval(10.0, 22.0));
    // [0, 3] onto [10, 22] is a scale of 4, so 1.5 goes to 10 + 4 * 1.5 = 16.
    expect_near(a.eval_position(16.0), mid, 1e-9);
    // Reversed: the range is the target, and the shape runs the other way.
    intcurve r = -b;
    // r runs over [-3, 0] before this, so its new start at 0 is b's end at 3. b is read again
    // afterwards and must have kept its parameters.
    r.reparam(0.0, 1.0);
    EXPECT_TRUE(r.param_range() == interval(0.0, 1.0));
    expect_near(r.eval_position(0.0), b.eval_position(3.0), 1e-9);
    expect_near(r.eval_position(0.5), mid, 1e-9);
}

TEST_F(IntCurve, DiscontinuityCacheFollowsEveryChange) {
    discontinuity_info disc;
    disc.add_discontinuity(1.0, 1);
    disc.add_discontinuity(2.0, 2);
    disc.add_discontinuity(4.0, 3);
    intcurve c(helix_def(disc));
    auto at = [&](intcurve const &x, int order) {
        int n = 0;
        double const *v = x.discontinuities(n, order);
        // Copied at once, so a later change to the curve cannot alter the values being compared.
        return std::vector<double>(v, v + n);
    };
    using V = std::vector<double>;
    EXPECT_EQ(at(c, 1), V{1.0});
    // Of 1, 2 and 4 only the last two lie in [1.5, 5], so the list for order 1 becomes empty.
    c.limit(interval(1.5, 5.0));
    EXPECT_EQ(at(c, 1), V{});
    EXPECT_EQ(at(c, 2), V{2.0});
    EXPECT_EQ(at(c, 3), V{4.0});
    c.negate();
    EXPECT_EQ(at(c, 2), V{-2.0});
    EXPECT_EQ(at(c, 3), V{-4.0});
    EXPECT_EQ(c.discontinuous_at(-4.0), 3);
    // Negation left [-5, -1.5], and stretching it onto [0, 7] doubles lengths: -2 goes to (-2 + 5)
    // * 2 = 6 and -4 to (-4 + 5) * 2 = 2.
    c.reparam(0.0, 7.0);
    auto near = [](V const &a, V const &b) {
        // The fatal size check leaves just this lambda, before the loop could read past the end of
        // a shorter list.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], 1e-9);
    };
    near(at(c, 2), V{6.0});
    near(at(c, 3), V{2.0});
    // The cut at 4 parts the two: the discontinuity at 2 goes with the returned piece, the one at
    // 6 stays in c.
    std::unique_ptr<curve> before(c.split(4.0));
    near(at(c, 2), V{6.0});
    near(at(c, 3), V{});
    int n = 0;
    before->discontinuities(n, 3);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(before->discontinuous_at(2.0), 3);
}

TEST_F(IntCurve, JoinsFindTheOrderAndEmptyTheOther) {
    // Two lines meeting at a corner.
    intcurve a(new test_bs_cur(bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 1.0)));
    intcurve b(new test_bs_cur(bs3_curve_make_line(position(1, 0, 0), position(1, 1, 0), 0.0, 1.0)));
    // Order -1 leaves the join to find the order itself; the corner breaks the first derivative,
    // so it records order 1 at the joint.
    EXPECT_EQ(a.join(b, -1), 1);
    EXPECT_TRUE(b.undef());
    EXPECT_EQ(a.discontinuous_at(1.0), 1);
    EXPECT_TRUE(a.param_range() == interval(0.0, 2.0));
    // b's [0, 1] is appended as [1, 2], so 1.5 is b's old 0.5.
    expect_near(a.eval_position(1.5), position(1.0, 0.5, 0.0), 1e-12);

    // Senses differ, or the ends do not meet: nothing joins.
    intcurve c(new test_bs_cur(bs3_curve_make_line(position(5, 0, 0), position(6, 0, 0), 0.0, 1.0)));
    // a now ends at (1, 1, 0) and c starts at (5, 0, 0). A refused join returns 0 and must leave c
    // usable.
    EXPECT_EQ(a.join(c, -1), 0);
    EXPECT_FALSE(c.undef());

    // A closed curve made periodic only for a seam of order 2.
    for (int order : {0, 1, 2}) {
        bs3_curve circ = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 2.0 * PI);
        // The flag makes the circle closed without making it periodic, the state the two fatal
        // checks below confirm before the join.
        bs3_curve_set_closed(circ);
        intcurve k(new test_bs_cur(circ));
        ASSERT_TRUE(k.closed());
        ASSERT_FALSE(k.periodic());
        // With no other curve the join closes k on itself. It reports success for the three
        // orders, even where k stays merely closed.
        EXPECT_EQ(k.join(NULL_REF, order), 1);
        EXPECT_EQ(k.periodic(), order == 2) << order;
        // The seam is recorded only when the curve becomes periodic, and is read from the
        // definition, not from the holder.
        EXPECT_EQ(k.definition()->disc_info_of().discontinuous_at(0.0), order == 2 ? 2 : 0) << order;
    }
}

TEST_F(IntCurve, TypeNamesAreCutWhenLong) {
    struct {
        size_t length;
        bool suffixed;
    } const rows[] = {{5, true}, {29, true}, {30, false}, {39, false}, {45, false}};
    // The suffix has 9 characters: 29 + 9 = 38 still fits, 30 + 9 = 39 does not and the suffix is
    // dropped whole. A bare name is kept up to 39 characters, so 45 is cut.
    for (auto const &rw : rows) {
        std::string name(rw.length, 'q');
        intcurve c(new named_cur(bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 1.0), name));
        std::string want = rw.suffixed ? name + "-intcurve" : name.substr(0, 39);
        EXPECT_EQ(std::string(c.type_name()), want) << rw.length;
    }
}

TEST_F(IntCurve, LawFormOfAStraightDefinition) {
    // The end points are 5 apart over a range of 5, so the velocity is (0.6, 0.8, 0) and t = 5.5
    // gives (3.1, 4.8, 3). The range starts at 2, so a law that forgot the offset would fail.
    intcurve line(new test_bs_cur(bs3_curve_make_line(position(1, 2, 3), position(4, 6, 3), 2.0, 7.0)));
    law *l = line.law_form();
    ASSERT_NE(l, nullptr);
    for (double t : {2.0, 3.1, 5.5, 7.0}) {
        vector v = l->evaluateV(t);
        expect_near(position(v.x(), v.y(), v.z()), line.eval_position(t), 1e-9);
    }
    // The caller holds a use of the returned law and gives it up here.
    l->remove();
    intcurve h(helix_def());
    // A curve that is not straight gets no law at all rather than an approximate one.
    EXPECT_EQ(h.law_form(), nullptr);
}

TEST_F(IntCurve, SavedTextAndSharedRestore) {
    test_bs_cur *d = new test_bs_cur(bs3_curve_make_line(position(0, 0, 0), position(1, 2, 0), 0.0, 1.0));
    intcurve a(d), b(d);
    b.negate();
    // The versions fall on different sides of the changes in form: at 103 the definition's id, at
    // 104 references to shared definitions, at 200 the sense as a word.
    for (int v : {300, 200, 103, 102}) {
        std::string def = saved_text(v, [&] { d->save(); });
        std::string data_only = saved_text(v, [&] { d->save_data(); });
        // The qualified call skips the override and writes only the base class's part, which
        // follows the definition in the full text.
        std::string base = saved_text(v, [&] { a.curve::save_data(); });
        std::string rbase = saved_text(v, [&] { b.curve::save_data(); });
        std::string head = saved_text(v, [&] { write_id("intcurve"); });
        std::string sense_f = saved_text(v, [&] { write_logical(0, 200, "forward", "reversed"); });
        std::string sense_r = saved_text(v, [&] { write_logical(1, 200, "forward", "reversed"); });
        if (v >= 200) {
            EXPECT_EQ(sense_f, saved_text(v, [] { write_id("forward"); }));
            EXPECT_EQ(sense_r, saved_text(v, [] { write_id("reversed"); }));
        }
        // From 104 a definition already written in the same file is replaced by its index in the
        // table, 0 for the first.
        std::string ref = saved_text(v, [&] {
            write_subtype_start();
            write_id("ref");
            write_int(0);
            write_subtype_end();
        });
        // Both curves go into one text, so the second save can refer to what the first one wrote.
        std::string got = saved_text(v, [&] {
            a.save();
            b.save();
        });
        std::string want;
        // At 103 the shared definition is written twice in full. Before that a number stands in
        // place of the curve's name, and the definition's data comes without its id.
        if (v >= 103)
            want = head + sense_f + def + base + head + sense_r + (v >= 104 ? ref : def) + rbase;
        else
            want = saved_text(v, [] { write_int(11); }) + sense_f + data_only + base +
                   saved_text(v, [] { write_int(11); }) + sense_r + data_only + rbase;
        EXPECT_EQ(got, want) << v;
    }
    // Restored in one file at 300, both curves share one definition.
    set_versions(300);
    text_file f;
    init_subtype_io_table();
    a.save();
    b.save();
    empty_subtype_io_table();
    f.bytes();
    init_subtype_io_table();
    // Declarators are initialised in order, so ra reads the first curve and rb the second. The
    // table must last through both, since the second holds only a reference to the first's
    // definition.
    std::unique_ptr<curve> ra(restore_curve()), rb(restore_curve());
    empty_subtype_io_table();
    ASSERT_STREQ(ra->type_name(), "testbscur-intcurve");
    intcurve &ia = static_cast<intcurve &>(*ra), &ib = static_cast<intcurve &>(*rb);
    EXPECT_EQ(ia.definition(), ib.definition());
    // Exactly the two curves hold the definition, so the emptied table has kept no use of it.
    EXPECT_EQ(ia.definition()->use_count(), 2);
    EXPECT_TRUE(ib.reversed());
    expect_near(ib.eval_position(-0.5), position(0.5, 1.0, 0.0), 1e-12);
    EXPECT_TRUE(ia == a);
}

TEST_F(IntCurve, ApproximationConstructorsAndOldFiles) {
    // The planes z = 0 and y = 0 meet along the x axis, so the line below lies on both.
    plane p1(position(0, 0, 0), z_axis), p2(position(0, 0, 0), y_axis);
    auto line = [] { return bs3_curve_make_line(position(0, 0, 0), position(2, 0, 0), 0.0, 1.0); };
    struct {
        double fitol;
        int surfaces;
        char const *name;
    } const rows[] = {{0.0, 2, "exactcur-intcurve"}, {1e-3, 0, "exactcur-intcurve"},
                      {1e-3, 1, "surfcur-intcurve"}, {1e-3, 2, "surfintcur-intcurve"}};
    for (auto const &rw : rows) {
        // The cast gives the conditional a common type, a reference to surface, which NULL_REF can
        // convert to.
        intcurve c(line(), rw.fitol, rw.surfaces > 0 ? (surface const &)p1 : NULL_REF,
                   rw.surfaces > 1 ? (surface const &)p2 : NULL_REF);
        // A zero tolerance gives the exact form even with two surfaces; otherwise the number of
        // surfaces picks the type.
        EXPECT_STREQ(c.type_name(), rw.name);
        // The exact curve of the first row must still report the surface it was given.
        EXPECT_EQ(c.surf1() != nullptr, rw.surfaces > 0) << rw.name;
        expect_near(c.eval_position(0.25), position(0.5, 0, 0), 1e-12, rw.name);
    }
    // Before version 103 the data of a surface-surface intersection is read without its id.
    intcurve c(line(), 1e-3, p1, p2);
    // Save and restore both run at 102, so the reader has to settle the definition's type without
    // an id in the file.
    set_versions(102);
    text_file f;
    c.save();
    f.bytes();
    std::unique_ptr<curve> back(restore_curve());
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->type_name(), "surfintcur-intcurve");
    EXPECT_TRUE(*back == c);
}

// The offset curve against closed forms (offsets of lines), against differences of its own
// points (derivatives on a circle with varying laws), against its law form, and through its
// saved forms at the versions that change them.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel/derived/law_int_cur.h"
#include "kernel/derived/offset_int_cur.h"
#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/law/zk_curve_law.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/derived/derived_test_support.h"
#include "tests/kernel/kernutil/law/solver_test_laws.h"

using namespace derived_test;

namespace {

// 2*pi rounded to 13 decimals, about 1.4e-14 above the true value, so a circle taken over it
// closes far inside the tolerances used here.
double const FULL_TURN = 6.2831853071796;

class OffsetCurve : public DerivedTest {};

// The offset of base over range fitted through n samples within tol, held by an intcurve.
std::unique_ptr<curve> offset_curve(curve const &base, interval const &range, unit_vector const &N, law *d, law *w,
                                    int n = 9, double tol = 1e-5) {
    // The samples are evenly spaced and include both ends of the range, so n must be at least 2.
    // With the default 9 on interval(0, 10) the step is 10/8 = 1.25, giving 0, 1.25, 2.5 and so on
    // up to 10.
    std::vector<position> pts(n);
    std::vector<vector> dirs(n);
    std::vector<double> ts(n);
    for (int i = 0; i < n; ++i) {
        ts[i] = range.start_pt() + i * (range.end_pt() - range.start_pt()) / (n - 1);
        // The points and first derivatives come from the same evaluator that the tests check
        // directly; second derivatives are declined with NULL_REF because the fitter takes no such
        // input.
        zk_point_on_offset(base, range, N, ts[i], pts[i], dirs[i], NULL_REF, d, w);
    }
    offset_int_interp fitter(base, range, N, n, pts.data(), dirs.data(), ts.data(), tol, d, w);
    return std::unique_ptr<curve>(new intcurve(fitter, NULL_REF));
}

// Works on curves built by offset_curve or split from them. The static_cast needs c to be an
// intcurve, and the dereference needs its definition to be an offset_int_cur, since a failed
// dynamic_cast would give null here. The reference is valid as long as the curve keeps that
// definition.
offset_int_cur &def_of(curve &c) {
    return *dynamic_cast<offset_int_cur *>(static_cast<intcurve &>(c).definition());
}

// A circle of radius 2 about z as a law curve: its law form is exact.
// The same circle as an ellipse: held by the offset as an exact B-spline curve, which saves at
// every version.
ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);

// zk_curve_law hands the new curve back through the pointer, and the unique_ptr takes ownership of
// it. The tangent runs counterclockwise, so with N = up the untwisted offset direction, tangent x
// N, points outward and a positive distance enlarges the radius.
std::unique_ptr<curve> circle_base() {
    law_use l(parse("VEC(2*COS(X),2*SIN(X),0)"));
    curve *c = nullptr;
    zk_curve_law(l.get(), 0.0, FULL_TURN, 1e-6, &c);
    return std::unique_ptr<curve>(c);
}

straight const base_line(position(0, 0, 0), unit_vector(1, 0, 0));
unit_vector const up(0, 0, 1);

}  // namespace

TEST_F(OffsetCurve, OffsetOfLineInClosedForm) {
    // The expected vectors follow d * (cos(w) * (T x N) - sin(w) * N). Here T = (1, 0, 0) and N =
    // (0, 0, 1), so T x N = (0, -1, 0): twist 0 gives (0, -1, 0), and a quarter turn leaves just
    // -N = (0, 0, -1).
    struct row {
        char const *twist;
        vector offset;  // from the base point
    } const rows[] = {
        {"0", vector(0, -1, 0)},
        {"1.5707963267949", vector(0, 0, -1)},
        {"-1.5707963267949", vector(0, 0, 1)},
    };
    for (row const &r : rows) {
        law_use d(parse("1"));
        law_use w(parse(r.twist));
        for (double t : {0.0, 2.5, 10.0}) {
            position P;
            zk_point_on_offset(base_line, interval(0, 10), up, t, P, NULL_REF, NULL_REF, d.get(), w.get());
            expect_near(P, position(t, 0, 0) + r.offset, 1e-12, r.twist);
        }
        auto c = offset_curve(base_line, interval(0, 10), up, d.get(), w.get());
        // Parameter 4 lies between the fit samples 3.75 and 5, so this does not merely return an
        // input point. The tolerance is also tighter than the 1e-5 asked of the fit.
        expect_near(c->eval_position(4.0), position(4, 0, 0) + r.offset, 1e-9, r.twist);
    }
}

TEST_F(OffsetCurve, ConstantOffsetOfLineHasLineDerivatives) {
    law_use d(parse("1"));
    law_use w(parse("0"));
    // A slanted line with a third argument of 2 keeps the expected derivative from being a simple
    // axis vector; comparing with the line's own eval_deriv avoids repeating its scaling in the
    // test.
    straight line(position(1, 2, 0), unit_vector(3, 4, 0), 2.0);
    for (double t : {-1.0, 0.0, 3.0}) {
        position P;
        vector P1, P2;
        zk_point_on_offset(line, interval(-1, 3), up, t, P, P1, P2, d.get(), w.get());
        // With constant distance and twist on a straight base the offset vector does not change
        // with t, so it drops out of the first derivative and the second derivative is zero.
        expect_near(P1, line.eval_deriv(t), 1e-12);
        expect_near(P2, vector(0, 0, 0), 1e-9);
    }
}

TEST_F(OffsetCurve, ApproximationFlagEvaluatesNoLaw) {
    law_use w(parse("0"));
    law_use one(parse("1"));
    std::vector<complex_number> seen;
    // Wraps the constant 1 and records its evaluations in seen, so the geometry is the same as
    // with the plain law while any use of the law becomes visible.
    law_use d(new law_test::counting_law(one.get(), &seen, 1));
    auto c = offset_curve(base_line, interval(0, 10), up, one.get(), w.get());
    // The fitted definition, now with the counting distance law in place of its own.
    offset_int_cur &def = def_of(*c);
    // The probe gets its own copy of the fitted spline, so the two definitions do not share one.
    // Its twist law stays uncounted; the test watches the distance law alone.
    offset_int_cur probe(base_line, interval(0, 10), bs3_curve_copy(static_cast<intcurve &>(*c).cur()), 1e-5, up,
                         d.get(), w.get());
    (void)def;
    position P;
    vector D1, D2;
    probe.eval(3.0, P, D1, D2, 1);
    // seen has not been cleared since the probe was built, so this covers its construction as well
    // as the evaluation with flag 1. It has to come before the call with flag 0, which is expected
    // to fill seen.
    EXPECT_TRUE(seen.empty());
    expect_near(P, position(3, -1, 0), 1e-6);
    probe.eval(3.0, P, NULL_REF, NULL_REF, 0);
    EXPECT_FALSE(seen.empty());
}

TEST_F(OffsetCurve, CircleDerivativesAgainstDifferences) {
    auto base = circle_base();
    law_use d(parse("1+0.1*SIN(X)"));
    law_use w(parse("0.2*X"));
    // A step of 1e-4 balances the two errors: truncation grows with h squared, about 1e-8, while
    // rounding in the second difference is divided by h squared and reaches roughly 1e-7. That is
    // why P2 is held to 1e-4 and P1 to 1e-6.
    double const h = 1e-4;
    for (double t : {0.3, 1.7, 4.0}) {
        position P, Pm, Pp;
        vector P1, P2;
        // Both laws vary, so P1 and P2 must include the derivatives of distance and twist as well
        // as those of the base; a term left out would show up against the differences.
        zk_point_on_offset(*base, interval(0, FULL_TURN), up, t, P, P1, P2, d.get(), w.get());
        zk_point_on_offset(*base, interval(0, FULL_TURN), up, t - h, Pm, NULL_REF, NULL_REF, d.get(), w.get());
        zk_point_on_offset(*base, interval(0, FULL_TURN), up, t + h, Pp, NULL_REF, NULL_REF, d.get(), w.get());
        expect_near(P1, (Pp - Pm) / (2 * h), 1e-6, "P1");
        // Written as a difference of two vectors because positions can be subtracted from one
        // another but not summed. It equals (Pp - 2P + Pm) / h^2.
        expect_near(P2, ((Pp - P) - (P - Pm)) / (h * h), 1e-4, "P2");
    }
}

TEST_F(OffsetCurve, StationaryBaseStaysFinite) {
    // (X^2, X^3, 0) stops at 0.
    law_use b(parse("VEC(X^2,X^3,0)"));
    // The base's first derivative (2t, 3t^2, 0) vanishes at t = 0, so there is no tangent
    // direction to cross with N.
    curve *bc = nullptr;
    zk_curve_law(b.get(), -1.0, 1.0, 1e-6, &bc);
    std::unique_ptr<curve> base(bc);
    law_use d(parse("1"));
    law_use w(parse("0.3"));
    position P;
    vector P1, P2;
    zk_point_on_offset(*base, interval(-1, 1), up, 0.0, P, P1, P2, d.get(), w.get());
    // Dividing by the zero tangent length would produce NaN or infinity, so the nine coordinates
    // are checked before the position is compared with its expected value.
    for (double x : {P.x(), P.y(), P.z(), P1.x(), P1.y(), P1.z(), P2.x(), P2.y(), P2.z()})
        EXPECT_TRUE(std::isfinite(x));
    // Only the part along N is left: sin(-0.3) N.
    expect_near(P, position(0, 0, sin(-0.3)), 1e-12);
}

TEST_F(OffsetCurve, LawFormEvaluatesAsEval) {
    auto base = circle_base();
    law_use d(parse("1+0.1*SIN(X)"));
    law_use w(parse("0.2*X"));
    auto c = offset_curve(*base, interval(0, FULL_TURN), up, d.get(), w.get(), 17, 1e-4);
    offset_int_cur &def = def_of(*c);
    // The law form is a vector law in the curve's own parameter. The law_use holds it for the
    // length of the test.
    law_use form(def.law_form());
    ASSERT_NE(form.get(), nullptr);
    for (double t : {0.0, 1.1, 2.9, 5.5}) {
        // The law tree and the definition's own evaluator are two routes to one point. The twist
        // reaches 0.2 * 5.5 = 1.1 here, so both the T x N part and the N part contribute.
        vector v = form->evaluateV(t);
        expect_near(position(v.x(), v.y(), v.z()), def.eval_position(t), 1e-9);
    }
}

TEST_F(OffsetCurve, FitWithinToleranceAndPeriodicOnClosedBase) {
    auto base = circle_base();
    // The distance has the same value and slope at 0 and at FULL_TURN, and the twist is constant,
    // so the offset of the closed circle closes smoothly and can be periodic.
    law_use d(parse("1+0.1*SIN(X)"));
    law_use w(parse("0"));
    double const tol = 1e-4;
    auto c = offset_curve(*base, interval(0, FULL_TURN), up, d.get(), w.get(), 17, tol);
    intcurve &ic = static_cast<intcurve &>(*c);
    offset_int_cur &def = def_of(*c);
    EXPECT_NE(bs3_curve_periodic(ic.cur()), 0);
    // The fit was given 17 samples, 16 steps, while this walks 40 steps. The two grids agree at
    // multiples of five, so 32 of the 41 checks fall between samples.
    for (int i = 0; i <= 40; ++i) {
        double t = FULL_TURN * i / 40.0;
        position approx;
        bs3_curve_evaluate(t, ic.cur(), approx, nullptr, 0, 0);
        // The distance is measured at equal parameters, which is stricter than the gap between the
        // two shapes: a spline on the right path with the wrong speed would fail too.
        EXPECT_LE((approx - def.eval_position(t)).len(), tol) << t;
        // Closed form: radius 2 + d(t) about z.
        double r = 2.0 + 1.0 + 0.1 * sin(t);
        // For i = 10, t is a quarter turn, r = 2 + 1 + 0.1 = 3.1 and the point is (0, 3.1, 0).
        expect_near(def.eval_position(t), position(r * cos(t), r * sin(t), 0), 1e-9);
    }
}

TEST_F(OffsetCurve, TwoDirectionConstructorMovesTheBase) {
    // A varying distance shows which value the constructor uses. At the tested parameter 3 the law
    // gives 5, which would move the base by 5/sqrt(2) = 3.54; the expected shift is 2/sqrt(2) =
    // 1.41, from the start of the range.
    law_use d(parse("2+X"));
    law_use w(parse("0"));
    unit_vector dir = normalise(vector(1, 0, 1));
    double achieved = 0.0;
    bs3_curve approx = bs3_curve_make_cur(base_line, 0.0, 10.0, 0.0, achieved);
    offset_int_cur moved(base_line, interval(0, 10), approx, 0.0, dir, up, d.get(), w.get());
    // d(0) (dir . N) N = 2 * (1/sqrt 2) (0, 0, 1).
    vector shift(0, 0, 2.0 / sqrt(2.0));
    expect_near(moved.base()->eval_position(3.0), position(3, 0, 0) + shift, 1e-12);
}

TEST_F(OffsetCurve, ReflectionNegatesTheDistance) {
    law_use d(parse("1"));
    law_use w(parse("0"));
    auto c = offset_curve(base_line, interval(0, 10), up, d.get(), w.get());
    // Mirrors y. The base line and N lie in the mirror plane and stay put, so T x N is still -y,
    // while the curve must move from y = -1 to y = +1. With zero twist that calls for the distance
    // to change sign.
    transf t = reflect_transf(vector(0, 1, 0));
    position before = c->eval_position(2.0);
    *c *= t;
    offset_int_cur &def = def_of(*c);
    EXPECT_DOUBLE_EQ(def.dist_law()->eval(2.0), -1.0);
    // Compares pointers: the definition must still hold the very same twist law object.
    EXPECT_EQ(def.twist_law(), w.get());
    expect_near(c->eval_position(2.0), before * t, 1e-9);
}

TEST_F(OffsetCurve, ReparamKeepsTheShape) {
    auto base = circle_base();
    law_use d(parse("1+0.1*SIN(X)"));
    law_use w(parse("0.2*X"));
    auto c = offset_curve(*base, interval(0, FULL_TURN / 2), up, d.get(), w.get(), 17, 1e-5);
    offset_int_cur &def = def_of(*c);
    // Taken before reparam, which changes the definition in place.
    position at1 = def.eval_position(1.0);
    vector d1 = def.eval_deriv(1.0);
    def.reparam(0.0, 1.0);
    // The old range of length pi is squeezed into length 1, so k is about 3.1416. Old parameter 1
    // becomes 1/k, about 0.318, and by the chain rule derivatives grow by the factor k.
    double k = (FULL_TURN / 2) / 1.0;
    expect_near(def.eval_position(1.0 / k), at1, 1e-9);
    expect_near(def.eval_deriv(1.0 / k), d1 * k, 1e-6);
    position approx;
    // Evaluates the spline directly, since the checks above go through the definition. Its
    // parameters must have been rescaled as well, or 1/k would land on a different point.
    bs3_curve_evaluate(1.0 / k, static_cast<intcurve &>(*c).cur(), approx, nullptr, 0, 0);
    EXPECT_LE((approx - at1).len(), 1e-4);
}

TEST_F(OffsetCurve, SplitAndDeclinedSplit) {
    law_use d(parse("1"));
    law_use w(parse("0"));
    auto c = offset_curve(base_line, interval(0, 10), up, d.get(), w.get());
    intcurve &ic = static_cast<intcurve &>(*c);
    // A split at the very start of the range would leave an empty piece. The definition must come
    // through it with its full range.
    std::unique_ptr<curve> none(ic.split(0.0, position(0, -1, 0)));
    EXPECT_TRUE(def_of(*c).range() == interval(0, 10));
    // The returned curve is the part before the parameter, 0 to 4, and the original object keeps 4
    // to 10. The second argument is the point on the offset curve, not on the base.
    std::unique_ptr<curve> before(ic.split(4.0, position(4, -1, 0)));
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(def_of(*before).range() == interval(0, 4));
    EXPECT_TRUE(def_of(*c).range() == interval(4, 10));
    // Both halves must point to one distance law; splitting narrows the range and leaves the law
    // alone.
    EXPECT_EQ(def_of(*before).dist_law(), def_of(*c).dist_law());
    expect_near(c->eval_position(7.0), position(7, -1, 0), 1e-9);
}

TEST_F(OffsetCurve, AppendStepsBothLaws) {
    law_use d1(parse("1"));
    law_use d2(parse("2"));
    law_use w(parse("0"));
    // Two pieces of a line; the second starts where the first ends.
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    auto a = offset_curve(line, interval(0, 5), up, d1.get(), w.get());
    auto b = offset_curve(line, interval(5, 10), up, d1.get(), w.get());
    offset_int_cur &da = def_of(*a);
    offset_int_cur &db = def_of(*b);
    // The second piece's distance, swapped for a different one to see the break.
    offset_int_cur other(line, interval(5, 10), bs3_curve_copy(static_cast<intcurve &>(*b).cur()), 1e-5, up, d2.get(),
                         w.get());
    (void)db;
    da.append(other);
    EXPECT_TRUE(da.range() == interval(0, 10));
    // Sampled just either side of the join at 5, so the test does not depend on which piece
    // supplies the value at the break itself.
    EXPECT_DOUBLE_EQ(da.dist_law()->eval(4.9), 1.0);
    EXPECT_DOUBLE_EQ(da.dist_law()->eval(5.1), 2.0);
    EXPECT_DOUBLE_EQ(da.twist_law()->eval(7.0), 0.0);
}

// ---- saved forms

namespace {

// Writes d as it would appear at version v and returns the bytes, with the error code in err. The
// subtype table is set up afresh for the save and emptied afterwards, outside the trapped body, so
// it is cleared after a trapped error too.
std::string save_def(int v, int_cur const &d, int *err) {
    text_file f;
    set_versions(v);
    *err = trapped([&] {
        init_subtype_io_table();
        // Below 103 just the bare data is written, with no type name in front, so read_back must
        // supply the name itself.
        if (v >= 103)
            d.save();
        else
            d.save_data();
    });
    empty_subtype_io_table();
    return f.bytes();
}

// Restores a definition from text and returns it with one reference that the caller must drop,
// usually through released. If the restore fails before anything is returned, the result is null
// and err holds the code.
int_cur *read_back(std::string const &text, int v, char const *bare_name, int *err) {
    FILE *fp = tmpfile();
    fwrite(text.data(), 1, text.size(), fp);
    rewind(fp);
    // Starts null so that a failed restore is reported as null, and volatile so that its value is
    // kept in memory and reread after the trapped call.
    subtype_object *volatile got = nullptr;
    {
        QtxFile file(fp);
        set_savres_file(&file);
        set_versions(v);
        *err = trapped([&] {
            init_subtype_io_table();
            got = dispatch_restore_subtype("cur", v < 103 ? bare_name : nullptr, 0);
            // The reference is taken before the subtype table is emptied below, so the object does
            // not depend on the table to stay alive.
            if (got)
                got->add_ref();
        });
        empty_subtype_io_table();
        // Cleared while the QtxFile still exists, so the current file is not left pointing at a
        // destroyed object. The block then ends before fclose closes the stream underneath it.
        set_savres_file(nullptr);
    }
    fclose(fp);
    return static_cast<int_cur *>((subtype_object *)got);
}

// Drops the reference taken by read_back on scope exit, including the early return of a failed
// ASSERT. It must not be copied, because both copies would drop the same single reference.
struct released {
    int_cur *d;
    ~released() {
        if (d)
            d->remove_ref();
    }
};

}  // namespace

TEST_F(OffsetCurve, OldFullFormWithConstantLaws) {
    law_use d(parse("2"));
    law_use w(parse("0"));
    auto c = offset_curve(base_line, interval(0, 10), up, d.get(), w.get());
    offset_int_cur &def = def_of(*c);
    int err = 0;
    std::string text = save_def(150, def, &err);
    ASSERT_EQ(err, 0);
    // The qualified call bypasses the virtual override and writes the int_cur part alone, which
    // comes first in the body.
    std::string body = saved_text(150, [&] { def.int_cur::save_data(); });
    body += saved_text(150, [&] { save_curve(def.base()); });
    body += saved_text(150, [] {
        write_real(0.0);
        write_real(10.0);
        write_newline(1);
        write_vector(vector(0, 0, 1));
        write_newline(1);
        // At version 150 constant laws are written as plain numbers: distance 2, then twist 0, one
        // to a line. Reading them back must yield constant laws again.
        write_real(2.0);
        write_newline(1);
        write_real(0.0);
        write_newline(1);
    });
    EXPECT_EQ(text, "{ offsetintcur " + body + "} ");
    released back{read_back(text, 150, nullptr, &err)};
    ASSERT_EQ(err, 0);
    offset_int_cur *o = dynamic_cast<offset_int_cur *>(back.d);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->dist_law()->constant());
    EXPECT_DOUBLE_EQ(o->dist_law()->eval(3.0), 2.0);
    EXPECT_TRUE(o->twist_law()->constant());
    EXPECT_EQ(o->twist_law()->eval(3.0), 0.0);
    expect_near(o->eval_position(3.0), position(3, -2, 0), 1e-12);
}

TEST_F(OffsetCurve, VaryingLawsAtOldVersionsReadBackAsApproximation) {
    ellipse const *base = &circle;
    law_use d(parse("1+0.1*SIN(X)"));
    law_use w(parse("0.2*X"));
    auto c = offset_curve(*base, interval(0, 3), up, d.get(), w.get(), 9, 1e-5);
    offset_int_cur &def = def_of(*c);
    bs3_curve approx = static_cast<intcurve &>(*c).cur();
    struct row {
        int v;
        char const *starts;
    } const rows[] = {{150, "{ exactcur "}, {103, "exact "}, {102, ""}};
    for (row const &r : rows) {
        int err = 0;
        std::string text = save_def(r.v, def, &err);
        ASSERT_EQ(err, 0) << r.v;
        EXPECT_EQ(text.rfind(r.starts, 0), 0u) << r.v << " " << text.substr(0, 40);
        released back{read_back(text, r.v, "surfintcur", &err)};
        ASSERT_EQ(err, 0) << r.v;
        ASSERT_NE(back.d, nullptr) << r.v;
        // The type read back is a plain spline even in the 102 case, where the reader is given the
        // name surfintcur; the offset's base and laws are not recovered.
        EXPECT_STREQ(back.d->type_name(), "exactcur") << r.v;
        intcurve hold(back.d);
        // A tolerance of 0 demands an exact match, so saving and restoring must not refit or round
        // the spline.
        EXPECT_TRUE(bs3_curve_same(hold.cur(), approx, 0.0)) << r.v;
    }
}

TEST_F(OffsetCurve, FullFormWithLawsReadsBack) {
    ellipse const *base = &circle;
    law_use d(parse("1+0.1*SIN(X)"));
    law_use w(parse("0.2*X"));
    auto c = offset_curve(*base, interval(0, 3), up, d.get(), w.get(), 9, 1e-5);
    offset_int_cur &def = def_of(*c);
    for (int v : {300, 202}) {
        int err = 0;
        std::string text = save_def(v, def, &err);
        ASSERT_EQ(err, 0) << v;
        std::string body = saved_text(v, [&] { def.int_cur::save_data(); });
        body += saved_text(v, [&] { save_curve(def.base()); });
        body += saved_text(v, [&] {
            write_real(0.0);
            write_real(3.0);
            write_newline(1);
            write_vector(vector(0, 0, 1));
            write_newline(1);
        });
        // From here the layout differs from version 150: the laws write themselves through their
        // own save instead of appearing as two numbers.
        body += saved_text(v, [&] { def.dist_law()->save(); });
        body += saved_text(v, [] { write_newline(1); });
        body += saved_text(v, [&] { def.twist_law()->save(); });
        body += saved_text(v, [] { write_newline(1); });
        EXPECT_EQ(text, "{ offsetintcur " + body + "} ") << v;
        released back{read_back(text, v, nullptr, &err)};
        ASSERT_EQ(err, 0) << v;
        offset_int_cur *o = dynamic_cast<offset_int_cur *>(back.d);
        ASSERT_NE(o, nullptr) << v;
        // Compares exact evaluation after the round trip, which depends on the restored base,
        // normal and both laws together.
        for (double t : {0.5, 2.0})
            expect_near(o->eval_position(t), def.eval_position(t), 1e-9);
    }
}

TEST_F(OffsetCurve, NullBaseFailsTheRestore) {
    law_use d(parse("2"));
    law_use w(parse("0"));
    auto c = offset_curve(base_line, interval(0, 10), up, d.get(), w.get());
    offset_int_cur &def = def_of(*c);
    int err = 0;
    std::string text = save_def(300, def, &err);
    ASSERT_EQ(err, 0);
    // Saving the base by itself at the same version yields the bytes it has inside the full text,
    // so it can be located there and swapped for a saved null curve.
    std::string base = saved_text(300, [&] { save_curve(def.base()); });
    std::string null_base = saved_text(300, [] { save_curve(nullptr); });
    size_t at = text.find(base);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, base.size(), null_base);
    released back{read_back(text, 300, nullptr, &err)};
    // The restore has to stop with an error and hand back nothing, rather than build an offset
    // without a base to evaluate.
    EXPECT_EQ(back.d, nullptr);
    EXPECT_EQ(err, curve_error("UNIMPLEMENTED_CURVE"));
}

TEST_F(OffsetCurve, RestoredNormalIsNormalised) {
    law_use d(parse("2"));
    law_use w(parse("0"));
    auto c = offset_curve(base_line, interval(0, 10), up, d.get(), w.get());
    int err = 0;
    std::string text = save_def(300, def_of(*c), &err);
    ASSERT_EQ(err, 0);
    // The range, then the normal.
    auto tail = [](vector const &n) {
        return saved_text(300, [&] {
            write_real(0.0);
            write_real(10.0);
            write_newline(1);
            write_vector(n);
        });
    };
    std::string normal = tail(vector(0, 0, 1));
    std::string longer = tail(vector(0, 0, 3));
    size_t at = text.rfind(normal);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, normal.size(), longer);
    released back{read_back(text, 300, nullptr, &err)};
    ASSERT_EQ(err, 0);
    offset_int_cur *o = dynamic_cast<offset_int_cur *>(back.d);
    ASSERT_NE(o, nullptr);
    expect_near(vector(o->normal()), vector(0, 0, 1), 1e-15);
    // The offset stays at distance 2; the stored length of 3 must not scale it.
    expect_near(o->eval_position(3.0), position(3, -2, 0), 1e-12);
}

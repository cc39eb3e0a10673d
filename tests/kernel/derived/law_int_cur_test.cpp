// The law curve against the closed forms of the laws it is made of: evaluation, the
// approximation's fit and periodicity, reparametrisation, splitting and joining, transforms,
// foot points, and its saved forms.

#include <gtest/gtest.h>

#include <memory>

#include "kernel/derived/law_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/zk_curve_law.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/derived/derived_test_support.h"
#include "tests/kernel/kernutil/law/solver_test_laws.h"

using namespace derived_test;

namespace {

// A full turn to 13 decimals, which closes a unit circle to within about 2e-14.
double const FULL_TURN = 6.2831853071796;

class LawCurve : public DerivedTest {};

// A law curve fitted through the law over [s, e] within tol, held by an intcurve.
std::unique_ptr<curve> law_curve(char const *text, double s, double e, double tol = 1e-5) {
    // The use held by l ends on return, so the curve has to keep the law alive itself. c starts as
    // null, which a test can check for if no curve is made.
    law_use l(parse(text));
    curve *c = nullptr;
    zk_curve_law(l.get(), s, e, tol, &c);
    return std::unique_ptr<curve>(c);
}

// The curve must be an intcurve whose definition is a law_int_cur, as law_curve makes it: the
// first cast is unchecked and the second is dereferenced at once. The reference belongs to the
// curve and must not outlive it.
law_int_cur &def_of(curve &c) {
    return *dynamic_cast<law_int_cur *>(static_cast<intcurve &>(c).definition());
}

}  // namespace

TEST_F(LawCurve, HelixThroughZkCurveLawFitsTheLaw) {
    law_use l(parse("VEC(2*COS(X),2*SIN(X),0.5*X)"));
    int uses = l->use_count();
    curve *c = nullptr;
    double const tol = 1e-4;
    zk_curve_law(l.get(), 0.0, 2 * FULL_TURN, tol, &c);
    std::unique_ptr<curve> hold(c);
    ASSERT_NE(c, nullptr);
    intcurve &ic = static_cast<intcurve &>(*c);
    law_int_cur *d = dynamic_cast<law_int_cur *>(ic.definition());
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->type_name(), "lawintcur");
    // The curve reports ten times the tolerance asked for, here 1e-3 for 1e-4, and the spline is
    // held to that figure below.
    EXPECT_NEAR(ic.fitol(), 10.0 * tol, 1e-15);
    // Dividing by 49 makes the 50 samples include both ends, 0 and two full turns.
    for (int i = 0; i < 50; ++i) {
        double t = 2 * FULL_TURN * i / 49.0;
        position exact(2 * cos(t), 2 * sin(t), 0.5 * t);
        position approx;
        // This reads the fitted spline, which is only near the helix. eval_position further down
        // goes to the law, so it is held to 1e-12 instead.
        bs3_curve_evaluate(t, ic.cur(), approx, nullptr, 0, 0);
        EXPECT_LE((approx - exact).len(), 10.0 * tol) << t;
        expect_near(d->eval_position(t), exact, 1e-12);
    }
    // The curve must be gone before the uses are counted, since it holds the law while it lives.
    hold.reset();
    EXPECT_EQ(l->use_count(), uses);
}

TEST_F(LawCurve, EvaluationMatchesClosedForm) {
    auto c = law_curve("VEC(2*COS(X),2*SIN(X),0.5*X)", 0.0, 3.0);
    law_int_cur &d = def_of(*c);
    for (double t : {0.0, 0.7, 1.9, 3.0}) {
        position P;
        vector D1, D2;
        d.eval(t, P, D1, D2);
        expect_near(P, position(2 * cos(t), 2 * sin(t), 0.5 * t), 1e-12);
        expect_near(D1, vector(-2 * sin(t), 2 * cos(t), 0.5), 1e-12);
        expect_near(D2, vector(-2 * cos(t), -2 * sin(t), 0.0), 1e-12);
        // eval_deriv must agree with the first derivative that eval gives.
        expect_near(d.eval_deriv(t), D1, 1e-12);
    }
}

TEST_F(LawCurve, CurvatureOfCircleLawPointsToCentre) {
    auto c = law_curve("VEC(2*COS(X),2*SIN(X),0)", 0.0, 3.0);
    law_int_cur &d = def_of(*c);
    for (double t : {0.0, 1.0, 2.5}) {
        vector k = d.eval_curvature(t);
        // A circle of radius 2 has curvature 1/2, and the vector points from the curve point (2
        // cos t, 2 sin t) back to the centre.
        EXPECT_NEAR(k.len(), 0.5, 1e-12);
        expect_near(k, vector(-0.5 * cos(t), -0.5 * sin(t), 0.0), 1e-12);
    }
}

TEST_F(LawCurve, CurvatureAtStationaryPointIsZero) {
    // X^2 along x stops at 0: no direction, so no curvature.
    auto c = law_curve("VEC(X^2,X^3,0)", -1.0, 1.0);
    // The first derivative (2t, 3t^2, 0) is zero at t = 0, so dividing by its length would give
    // 0/0. The answer has to be finite and exactly zero, hence the tolerance of 0.
    vector k = def_of(*c).eval_curvature(0.0);
    EXPECT_TRUE(std::isfinite(k.x()) && std::isfinite(k.y()) && std::isfinite(k.z()));
    expect_near(k, vector(0, 0, 0), 0.0);
}

TEST_F(LawCurve, PeriodicOnlyWhenClosedSmoothly) {
    struct row {
        double end;
        // The full turn comes back to (1, 0) with the same tangent; the half turn ends at (-1, 0),
        // so it is open and must not be made periodic.
        int periodic;
    } const rows[] = {{FULL_TURN, 1}, {FULL_TURN / 2, 0}};
    for (row const &r : rows) {
        auto c = law_curve("VEC(COS(X),SIN(X),0)", 0.0, r.end);
        EXPECT_EQ(bs3_curve_periodic(static_cast<intcurve &>(*c).cur()) != 0, r.periodic != 0) << r.end;
    }
}

TEST_F(LawCurve, ZkPointOnLawFillsOnlyWhatIsGiven) {
    law_use l(parse("VEC(X,X^2,X^3)"));
    // Counted after parsing, so that only laws made by the calls under test show up as a
    // difference.
    int before = law::how_many_laws;
    position p;
    zk_point_on_law(l.get(), 2.0, p);
    expect_near(p, position(2, 4, 8), 0.0);
    EXPECT_EQ(law::how_many_laws, before) << "no derivative law kept";
    vector d2;
    // Position and first derivative are left out by NULL_REF, and the second must still be found:
    // (0, 2, 6x) at x = 2 is (0, 2, 12).
    zk_point_on_law(l.get(), 2.0, NULL_REF, NULL_REF, d2);
    expect_near(d2, vector(0, 2, 12), 1e-12);
    // Derivatives the law keeps for itself stay; a second call adds nothing.
    int warm = law::how_many_laws;
    vector d1;
    zk_point_on_law(l.get(), 1.0, p, d1, d2);
    expect_near(d1, vector(1, 2, 3), 1e-12);
    EXPECT_EQ(law::how_many_laws, warm);
}

TEST_F(LawCurve, EvalBuildsDerivativeLawsOnlyForTheCall) {
    auto c = law_curve("VEC(X,X^2,X^3)", 0.0, 1.0);
    law_int_cur &d = def_of(*c);
    int before = law::how_many_laws;
    d.eval_position(0.5);
    // A position needs no derivative, so the number of laws must not change.
    EXPECT_EQ(law::how_many_laws, before);
    position P;
    vector D1, D2;
    d.eval(0.5, P, D1, D2);
    // The first eval with derivatives may leave laws behind that the law keeps, so the count is
    // taken after it, and only the second eval has to leave it unchanged.
    int warm = law::how_many_laws;
    d.eval(0.25, P, D1, D2);
    EXPECT_EQ(law::how_many_laws, warm);
    expect_near(D2, vector(0, 2, 1.5), 1e-12);
}

TEST_F(LawCurve, ReparamComposesTheLaw) {
    auto c = law_curve("VEC(X,X^2,0)", 0.0, 2.0);
    law_int_cur &d = def_of(*c);
    // The points are read before reparam, because afterwards the same parameters mean other
    // points.
    position old_at_1 = d.eval_position(1.0);
    position old_at_2 = d.eval_position(2.0);
    // The range [0, 2] is squeezed into [0, 1], so the new 0.5 is the old 1.0 and the new 1.0 is
    // the old 2.0.
    d.reparam(0.0, 1.0);
    expect_near(d.eval_position(0.5), old_at_1, 1e-12);
    expect_near(d.eval_position(1.0), old_at_2, 1e-12);
    EXPECT_TRUE(d.range() == interval(0.0, 1.0));
    EXPECT_TRUE(d.param_range() == interval(0.0, 1.0));
    // The same range again moves nothing.
    law *before = d.law_of();
    d.reparam(0.0, 1.0);
    // The same pointer shows that the law was not wrapped in another change of variable that does
    // nothing.
    EXPECT_EQ(d.law_of(), before);
    expect_near(d.eval_position(0.5), old_at_1, 1e-12);
}

TEST_F(LawCurve, SplitSharesTheLaw) {
    auto c = law_curve("VEC(X,X^2,0)", 0.0, 2.0);
    intcurve &ic = static_cast<intcurve &>(*c);
    law_int_cur &d = def_of(*c);
    law *l = d.law_of();
    // mine gives back a use when it goes but takes none when it is made, so the use is added by
    // hand first.
    l->add();  // the caller's use
    law_use mine(l);
    std::unique_ptr<curve> rest(ic.split(0.5, position(0.5, 0.25, 0)));
    ASSERT_NE(rest, nullptr);
    // The holder keeps the part from t and hands back the part before it.
    law_int_cur &a = def_of(*rest);
    // The definition is fetched again from c, because split may have changed what the holder
    // refers to.
    law_int_cur &b = def_of(*c);
    EXPECT_EQ(a.law_of(), l);
    EXPECT_EQ(b.law_of(), l);
    // One use for each of the two pieces and one for mine; a piece with its own copy of the law
    // would leave fewer.
    EXPECT_EQ(l->use_count(), 3);
    EXPECT_TRUE(a.range() == interval(0.0, 0.5));
    EXPECT_TRUE(b.range() == interval(0.5, 2.0));
    expect_near(b.eval_position(1.5), position(1.5, 2.25, 0), 1e-12);
}

TEST_F(LawCurve, DeclinedSplitLeavesOnePiece) {
    auto c = law_curve("VEC(X,X^2,0)", 0.0, 2.0);
    intcurve &ic = static_cast<intcurve &>(*c);
    // At the start of the range there is nothing before the parameter to split off, so the curve
    // must keep its whole range.
    std::unique_ptr<curve> rest(ic.split(0.0, position(0, 0, 0)));
    EXPECT_EQ(defs_alive, 0);
    EXPECT_TRUE(def_of(*c).range() == interval(0.0, 2.0));
}

TEST_F(LawCurve, AppendStepsBetweenTheLaws) {
    auto a = law_curve("VEC(X,0,0)", 0.0, 1.0);
    // Starts at x = 1 where the first ends; runs up in y.
    auto b = law_curve("VEC(1,X-1,0)", 1.0, 2.0);
    law_int_cur &da = def_of(*a);
    law_int_cur &db = def_of(*b);
    // Each law keeps its own parameter: 0.5 is answered by the first, 1.5 by the second as (1, 1.5
    // - 1, 0). The ranges meet at 1, where both laws give (1, 0, 0).
    da.append(db);
    EXPECT_TRUE(da.range() == interval(0.0, 2.0));
    expect_near(da.eval_position(0.5), position(0.5, 0, 0), 1e-12);
    expect_near(da.eval_position(1.5), position(1, 0.5, 0), 1e-12);
}

TEST_F(LawCurve, TransformMovesExactPoints) {
    auto c = law_curve("VEC(COS(X),SIN(X),X)", 0.0, 3.0);
    transf t = rotate_transf(PI / 2, vector(0, 0, 1)) * translate_transf(vector(1, 2, 3));
    // Taken before the curve is transformed; reading it afterwards would apply t twice in the
    // comparison.
    position before = def_of(*c).eval_position(1.0);
    *c *= t;
    expect_near(def_of(*c).eval_position(1.0), before * t, 1e-12);
}

TEST_F(LawCurve, ParamFindsNearestOverWholeRange) {
    auto c = law_curve("VEC(COS(X),SIN(X),0)", 0.0, 2.0);
    law_int_cur &d = def_of(*c);
    struct row {
        position P;
        // The first point lies outside the circle and the second above its plane, and both project
        // back to their own angle. The third, at angle 2.6, is past the end at 2.0 and nearer to
        // it than to the start.
        double t;
    } const rows[] = {
        {position(2 * cos(1.2), 2 * sin(1.2), 0.0), 1.2},
        {position(cos(0.4), sin(0.4), 0.3), 0.4},
        // Beyond the end: the end is nearest.
        {position(cos(2.6), sin(2.6), 0.0), 2.0},
    };
    // No starting guess is passed, so the search has to cover the range by itself.
    for (row const &r : rows)
        EXPECT_NEAR(d.param(r.P), r.t, 1e-6) << r.t;
    position foot;
    unit_vector T;
    // The guess of 0.1 is well away from the foot at 1.0, so the result must come from the search
    // and not from the guess. One output is left out.
    d.point_perp(position(3 * cos(1.0), 3 * sin(1.0), 0), foot, T, NULL_REF, parameter(0.1));
    expect_near(foot, position(cos(1.0), sin(1.0), 0), 1e-6);
    expect_near(vector(T), vector(-sin(1.0), cos(1.0), 0), 1e-6);
}

TEST_F(LawCurve, EqualityComparesLaws) {
    auto a = law_curve("VEC(X,X^2,0)", 0.0, 1.0);
    std::unique_ptr<curve> b(a->make_copy());
    EXPECT_TRUE(def_of(*a) == def_of(*b));
    // The copy constructor has to give an equal curve just as make_copy does.
    law_int_cur copy(def_of(*a));
    EXPECT_TRUE(def_of(*a) == copy);
}

// ---- saved forms

namespace {

// Returns whatever text was written, even after a failed save, and puts the error number, 0 for
// none, in err.
std::string save_def(int v, law_int_cur const &d, int *err) {
    set_versions(v);
    text_file f;
    *err = trapped([&] {
        init_subtype_io_table();
        d.save();
        empty_subtype_io_table();
    });
    // An error in save skips the call inside the lambda, so the table is emptied again here; after
    // a clean save this second call finds it already empty.
    empty_subtype_io_table();
    return f.bytes();
}

}  // namespace

TEST_F(LawCurve, SavedAbove301ReadsBack) {
    auto c = law_curve("VEC(2*COS(X),2*SIN(X),0.5*X)", 0.0, 3.0);
    law_int_cur &d = def_of(*c);
    set_versions(302);
    text_file f;
    std::string expect = "{ lawintcur ";
    init_subtype_io_table();
    ASSERT_EQ(trapped([&] { d.save(); }), 0);
    empty_subtype_io_table();
    std::string got = f.bytes();
    // The body, from the parts it is made of.
    std::string body = saved_text(302, [&] { d.int_cur::save_data(); });
    // The law curve's own part follows: both ends of the range, a newline, the law, a newline. The
    // pieces must be added in the order they are saved, since the text is compared whole.
    body += saved_text(302, [&] { write_real(0.0); });
    body += saved_text(302, [&] { write_real(3.0); });
    body += saved_text(302, [] { write_newline(1); });
    body += saved_text(302, [&] { d.law_of()->save(); });
    body += saved_text(302, [] { write_newline(1); });
    EXPECT_EQ(got, expect + body + "} ");
}

TEST_F(LawCurve, RoundTripAt302) {
    auto c = law_curve("VEC(2*COS(X),2*SIN(X),0.5*X)", 0.0, 3.0);
    law_int_cur &d = def_of(*c);
    set_versions(302);
    text_file f;
    init_subtype_io_table();
    ASSERT_EQ(trapped([&] { d.save(); }), 0);
    empty_subtype_io_table();
    f.bytes();
    subtype_object *volatile got = nullptr;
    ASSERT_EQ(trapped([&] {
                  init_subtype_io_table();
                  got = dispatch_restore_subtype("cur", nullptr, 0);
                  // The reference is taken before the table is emptied, and remove_ref at the end
                  // gives it back.
                  if (got)
                      got->add_ref();
                  empty_subtype_io_table();
              }),
              0);
    ASSERT_NE(got, nullptr);
    law_int_cur *back = dynamic_cast<law_int_cur *>((subtype_object *)got);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->range() == interval(0.0, 3.0));
    // The law must survive the trip as well as the points, since a restored spline approximation
    // could not meet 1e-12 below.
    EXPECT_TRUE(*back == d);
    expect_near(back->eval_position(1.3), d.eval_position(1.3), 1e-12);
    back->remove_ref();
}

TEST_F(LawCurve, OlderVersionsRefuseOrApproximate) {
    auto c = law_curve("VEC(X,X^2,0)", 0.0, 1.0);
    law_int_cur &d = def_of(*c);
    int const no_save = error_number("kernel/kernutil/law", "LAW_NO_SAVE");
    // Versions from 106 to 300 must refuse with the law's own error; 105 is tried separately
    // because there the option allows an approximation.
    for (int v : {300, 250, 203, 202, 106}) {
        int err = 0;
        save_def(v, d, &err);
        EXPECT_EQ(err, no_save) << v;
    }
    option_header *o = find_option("save_unknown_subtype_as_approx");
    ASSERT_NE(o, nullptr);
    o->push(1);
    int err = 0;
    std::string text = save_def(105, d, &err);
    // Popped before the results are checked, so the last save runs without the option and must be
    // refused again.
    o->pop();
    EXPECT_EQ(err, 0);
    // rfind with position 0 can match only at the very start, so this tests the prefix of the
    // record.
    EXPECT_EQ(text.rfind("{ exactcur ", 0), 0u) << text;
    // Without the option the old version refuses.
    save_def(105, d, &err);
    EXPECT_EQ(err, no_save);
}

TEST_F(LawCurve, DamagedLawFailsTheRestore) {
    auto c = law_curve("VEC(X,X^2,0)", 0.0, 1.0);
    law_int_cur &d = def_of(*c);
    set_versions(302);
    std::string text;
    {
        text_file f;
        init_subtype_io_table();
        ASSERT_EQ(trapped([&] { d.save(); }), 0);
        empty_subtype_io_table();
        text = f.bytes();
    }
    size_t at = text.find("VEC");
    ASSERT_NE(at, std::string::npos);
    // The replacement has the same length, so the rest of the record keeps its place and only the
    // law's name is wrong.
    text.replace(at, 3, "QQQ");
    FILE *fp = tmpfile();
    fwrite(text.data(), 1, text.size(), fp);
    rewind(fp);
    {
        // The inner block ends the life of file before fp is closed, and the global save file is
        // set to null before file goes, so that it does not keep pointing at it.
        QtxFile file(fp);
        set_savres_file(&file);
        subtype_object *volatile got = nullptr;
        int err = trapped([&] {
            init_subtype_io_table();
            got = dispatch_restore_subtype("cur", nullptr, 0);
        });
        // The failed restore never gets as far as emptying the table, so it is done outside the
        // trapped call.
        empty_subtype_io_table();
        EXPECT_NE(err, 0);
        EXPECT_EQ(got, nullptr);
        set_savres_file(nullptr);
    }
    fclose(fp);
}

TEST_F(LawCurve, ShiftMovesExactPointsWithTheRange) {
    auto c = law_curve("VEC(X,X^2,0)", 0.0, 2.0);
    law_int_cur &d = def_of(*c);
    position old = d.eval_position(1.5);
    d.shift(3.0);
    // The range [0, 2] becomes [3, 5], so the new 4.5 is the old 1.5.
    EXPECT_TRUE(d.range() == interval(3.0, 5.0));
    expect_near(d.eval_position(4.5), old, 1e-12);
    position approx;
    // The spline has to move along with the law. It was fitted with tolerance 1e-5, so 1e-3 leaves
    // ample room for the fit while a missed shift would be far outside.
    bs3_curve_evaluate(4.5, static_cast<intcurve &>(*c).cur(), approx, nullptr, 0, 0);
    EXPECT_LE((approx - old).len(), 1e-3);
}

TEST_F(LawCurve, ConstructorThatRaisesGivesTheLawBack) {
    law_use inner(parse("VEC(COS(X),SIN(X),0)"));
    law_use bad(new law_test::raising_law(inner.get(), 0));
    // Counted after bad holds its own use, so the same number afterwards means that a use taken
    // before the error was given back.
    int const uses = bad->use_count();
    law_int_cur *volatile made = nullptr;
    bs3_curve approx = bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 1.0);
    // No object comes out of a constructor that raises, so its destructor cannot release the law
    // and the constructor has to do that itself.
    int err = trapped([&] { made = new law_int_cur(bad.get(), interval(0, 1), approx, 1e-4); });
    EXPECT_NE(err, 0);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(bad->use_count(), uses);
}

TEST_F(LawCurve, SubtypeNumbersStayPut) {
    int a = law_int_cur::id();
    // Asking again must give the same number, since type() of a living curve is compared with it
    // below.
    EXPECT_EQ(law_int_cur::id(), a);
    auto c = law_curve("VEC(X,0,0)", 0.0, 1.0);
    EXPECT_EQ(def_of(*c).type(), a);
    EXPECT_NE(search_subtype_table("lawintcur"), nullptr);
}

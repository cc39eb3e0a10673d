// The shared behaviour of the tapers: closure, approximation, splitting, equality, the saved
// forms of the four kinds and the old single-id record.

#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "tests/kernel/kerngeom/splsur/taper_test_support.h"

using namespace taper_test;

namespace {

// Builds tapers of four kinds over small analytic surfaces and curves, then compares their
// evaluation, their B-spline approximations and their saved text with independently computed
// values. A table of makers lets one test body run over the four kinds, and the usual path is
// make, hold in an owner, change or save and restore, then compare with an untouched copy or a
// hand-written record. A home-made silhouette curve supplies the cases that need that curve type
// or a known discontinuity. The counter here goes up in its constructors and down in its
// destructor, and the fixture requires it to be zero after each test, so a definition leaked by a
// taper shows up.
int parasil_alive = 0;

// Adds up the discontinuities of orders 1 to 3, so a result of 0 means that none of the three
// lists has an entry.
int disc_count(discontinuity_info const &d) {
    int total = 0;
    for (int order = 1; order <= 3; ++order) {
        int n = 0;
        d.discontinuities(n, order);
        total += n;
    }
    return total;
}

// A parallel-silhouette definition without its surface: a B-spline curve that is its own
// shape, with one second-order discontinuity at t = 1, saved as a "parasil" record (the base
// data, the view direction z and the value 0) and so restored as the real kind, which answers
// from the B-spline without a surface.
class test_parasil : public int_cur {
public:
    // An empty definition for split to fill. It counts itself like the other constructors, because
    // the destructor always subtracts one.
    test_parasil() { ++parasil_alive; }
    test_parasil(bs3_curve c, discontinuity_info const &disc)
        : int_cur(c, 0.0, NULL_REF, NULL_REF, nullptr, nullptr, NULL_REF, disc) {
        ++parasil_alive;
    }
    // The copy must be counted too: a compiler-supplied copy constructor would skip the increment,
    // and the count would go negative when the copy is destroyed.
    test_parasil(test_parasil const &o) : int_cur(o) { ++parasil_alive; }
    ~test_parasil() override { --parasil_alive; }
    // The number is assigned on the first call and kept in a local static, so all objects of this
    // class answer type() with the same value during a run.
    static int id() {
        static int const number = assign_subtype_number();
        return number;
    }
    int type() const override { return id(); }
    char const *type_name() const override { return "parasil"; }
    subtrans_object *copy() const override { return new test_parasil(*this); }
    void debug(char const *leader, int, FILE *fp) const override { debug_data(leader, 1, fp); }
    // The new piece is made before it is known whether the split happens. When split_int_cur
    // returns 0 the piece was not used and is deleted here; otherwise it is left to the caller
    // through pieces.
    void split(double t, position const &pos, int_cur **const pieces) override {
        test_parasil *made = new test_parasil;
        if (!split_int_cur(t, pos, made, pieces))
            delete made;
    }
    // Evaluates the B-spline into local storage first and then copies out what the caller asked
    // for, so P may be a null reference and derivs, or single entries of it, may be null. The
    // return value is the number of derivatives computed, not the number stored.
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override {
        vector d[3];
        vector *slots[3] = {&d[0], &d[1], &d[2]};
        // Clamps the request to the three local slots: nd = -1 gives 0 and nd = 5 gives 3. Without
        // the upper limit the slots array would be read past its end.
        int const n = nd < 0 ? 0 : nd > 3 ? 3 : nd;
        position Q;
        // The side matters at a knot where the derivatives jump: below maps to -1, above to 1 and
        // unknown to 0.
        bs3_curve_evaluate(t, cur_data, Q, slots, n, side == evaluate_curve_below ? -1 : side == evaluate_curve_above ? 1 : 0);
        if (!is_null_ref(P))
            P = Q;
        for (int i = 0; i < n; ++i)
            if (derivs && derivs[i])
                *derivs[i] = d[i];
        return n;
    }
    // The order is part of the record: base data first, then the direction, then the real. The
    // restoring code reads the fields by position, so a change here would make the record
    // unreadable.
    void save_data() const override {
        int_cur::save_data();
        write_vector(vector(0, 0, 1));
        write_real(0.0);
    }
};

// The ball's parallel at latitude 0.35 as a parallel silhouette of the draft z.
intcurve parasil_line() {
    // The parallel is needed just long enough to fit the B-spline and is freed on return; the
    // definition works from the fitted curve alone.
    std::unique_ptr<curve> line = parallel_at(0.35);
    // The fit runs over 0 to 6, which covers the u range 0.2 to 5.0 that the tests give to tapers
    // on this curve.
    bs3_curve c = bs3_curve_make_cur(*line, 0.0, 6.0, 1e-7, NULL_REF);
    discontinuity_info disc;
    // The discontinuity is declared rather than present in the shape, since the fitted parallel is
    // smooth. Tests can therefore look for the value 2 at parameter 1 without depending on the
    // geometry.
    disc.add_discontinuity(1.0, 2);
    return intcurve(new test_parasil(c, disc));
}

// Runs the leak check before the base fixture's own tear-down. By then the test body has returned,
// so its local splines and curves have been destroyed and a nonzero count means a lost or doubly
// released definition.
class TaperBase : public SplsurTest {
protected:
    void TearDown() override {
        EXPECT_EQ(parasil_alive, 0) << "silhouette definition left";
        SplsurTest::TearDown();
    }
};

// The four kinds over one defining surface and curve.
struct kind_maker {
    // Equals the type name the kind writes to a file, so tests use it both as a failure label and
    // as the expected identifier.
    std::string name;
    // Returns a new taper that the caller must own, either by handing it to a spline or by holding
    // it in a unique_ptr. The surface and curve are passed on by address.
    std::function<spl_sur *(surface const &, curve const &, interval const &, interval const &, closed_forms)> make;
};

// Hides the differing constructor arguments behind one signature. The angled kinds share one draft
// direction and the pair sine 0.25, cosine sqrt(1 - 0.0625), about 0.968, so that the squares add
// up to 1.
std::vector<kind_maker> four_kinds() {
    unit_vector const D = normalise(vector(0.2, 0.1, 1));
    return {
        {"orthosur",
         [](surface const &s, curve const &c, interval const &u, interval const &v, closed_forms cl) {
             // The final 1 is the sense, which the saved-form test expects to find written as T.
             return new ortho_spl_sur(&s, &c, nullptr, u, v, cl, 1);
         }},
        {"ruledtapersur",
         [=](surface const &s, curve const &c, interval const &u, interval const &v, closed_forms cl) {
             // The 1 after the cosine is u_ruled. It is set on purpose, since that flag does not
             // survive saving and the restore test relies on seeing the difference.
             return new ruled_tpr_spl_sur(&s, &c, nullptr, D, 0.25, sqrt(1 - 0.0625), 1, u, v, cl);
         }},
        {"shadowtapersur",
         [=](surface const &s, curve const &c, interval const &u, interval const &v, closed_forms cl) {
             return new shadow_tpr_spl_sur(&s, &c, nullptr, D, 0.25, sqrt(1 - 0.0625), u, v, cl);
         }},
        {"swepttapersur",
         [=](surface const &s, curve const &c, interval const &u, interval const &v, closed_forms cl) {
             return new swept_tpr_spl_sur(&s, &c, nullptr, D, 0.25, sqrt(1 - 0.0625), u, v, cl);
         }},
    };
}

// What a taper writes for its own form: the shared fields, then the kind's.
std::string expected_record(int version, taper_spl_sur const &t, std::function<void()> own) {
    return saved_text(version, [&] {
        write_subtype_start();
        write_id(t.type_name());
        save_surface(t.def_surf());
        save_curve(t.def_curve());
        write_interval(t.u_range());
        write_interval(t.v_range());
        write_int(t.closure());
        // Records of version 200 go straight from the closure to the kind's own fields; from 300
        // the u and v discontinuity records stand between them.
        if (version >= 300) {
            t.get_u_disc_info().save();
            t.get_v_disc_info().save();
        }
        own();
        write_subtype_end();
    });
}

}  // namespace

// Passing CLOSURE_UNSET makes the constructor work out the closure. The full circle over its whole
// range gives 2, with a period of two pi, while the arc from 0.5 to 4.0 of the same circle gives 0
// and period 0. The approximation has to agree with the taper about being periodic.
TEST_F(TaperBase, ClosureComesFromTheCurveWhenUnset) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    double const two_pi = 6.2831853071796;
    interval const whole = circle.param_range();
    struct row {
        std::string name;
        interval u;
        int periodic;
    } const rows[] = {{"whole curve", whole, 1}, {"part of it", interval(0.5, 4.0), 0}};
    for (row const &r : rows) {
        // The spline takes the new taper over and releases it at the end of each pass; the pointer
        // taken from it is valid just as long.
        spline hold(new ortho_spl_sur(&cyl, &circle, nullptr, r.u, interval(0, 1), CLOSURE_UNSET, 1));
        taper_spl_sur const *t = static_cast<taper_spl_sur const *>(hold.get_spl_sur());
        EXPECT_EQ(t->closure(), r.periodic ? 2 : 0) << r.name;
        EXPECT_EQ(t->periodic_u(), r.periodic) << r.name;
        EXPECT_NEAR(t->param_period_u(), r.periodic ? two_pi : 0.0, 1e-9) << r.name;
        ASSERT_NE(t->sur(), nullptr) << r.name;
        EXPECT_EQ(bs3_surface_periodic_u(t->sur()), r.periodic) << r.name;
    }
}

// Compares the approximation with exact evaluation at 39 points per kind, 13 in u by 3 in v. The
// taper's own reported fitol is the limit, so the test checks that the reported error is honest as
// well as that the surface is close.
TEST_F(TaperBase, TheApproximationFitsEveryKind) {
    cone cyl = cylinder2();
    ellipse slant = slanted_on_cylinder();
    interval const ur(0.2, 3.0), vr(-0.5, 1.0);
    for (kind_maker const &k : four_kinds()) {
        SCOPED_TRACE(k.name);
        spline hold(k.make(cyl, slant, ur, vr, CLOSURE_UNSET));
        spl_sur const *t = hold.get_spl_sur();
        ASSERT_NE(t->sur(), nullptr);
        EXPECT_GT(t->fitol(), 0.0);
        // Where the kind's derivatives are those of the position the fit reaches resfit; the
        // others take their end derivatives from formulas that hold only on special surfaces.
        if (k.name == "orthosur" || k.name == "shadowtapersur") {
            EXPECT_LE(t->fitol(), resfit);
        }
        for (int i = 0; i <= 12; ++i)
            for (double f : {0.0, 0.3, 1.0}) {
                // Maps fractions into the ranges: f = 0.3 gives v = -0.5 + 0.3 * 1.5 = -0.05, an
                // inside point near the defining curve, and f = 0 and 1 give the two sides.
                double const u = ur.interpolate(i / 12.0), v = vr.interpolate(f);
                EXPECT_LE((bs3_surface_position(par_pos(u, v), t->sur()) - at(*t, u, v)).len(), t->fitol() + 1e-9)
                    << u << " " << v;
            }
        // The line of constant u is the ruling, with the taper's v as its parameter.
        std::unique_ptr<curve> line(t->v_param_line(1.3, hold));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->type(), 1);
        for (double v : {-0.5, 0.0, 0.8})
            expect_same_point(line->eval_position(v), at(*t, 1.3, v), 1e-12);
    }
}

// At v = 0 a taper lies on its defining curve, so that side of the approximation can be the fitted
// curve itself. The test makes the same fit separately and requires agreement to 1e-12, far
// tighter than the fit tolerance, which an independently sampled side would not be expected to
// reach.
TEST_F(TaperBase, AVEndAtZeroStartsFromTheFittedCurve) {
    cone cyl = cylinder2();
    ellipse slant = slanted_on_cylinder();
    interval const ur(0.2, 3.0);
    // Must use the same range and tolerance as the taper's own fit; with other values the two
    // curves would differ by more than 1e-12.
    bs3_curve fit = bs3_curve_make_cur(slant, 0.2, 3.0, resfit, NULL_REF);
    struct row {
        interval v;
        int from_fit;  // which end is the fitted curve itself, -1 none
    } const rows[] = {{interval(0, 1), 0}, {interval(-1, 0), 1}, {interval(0.5, 1.5), -1}};
    for (row const &r : rows) {
        spline hold(new swept_tpr_spl_sur(&cyl, &slant, nullptr, z_axis, 0.2, sqrt(0.96), ur, r.v, CLOSURE_UNSET));
        spl_sur const *t = hold.get_spl_sur();
        ASSERT_NE(t->sur(), nullptr);
        for (int end = 0; end < 2; ++end) {
            double const v = end ? r.v.end_pt() : r.v.start_pt();
            // Takes the largest distance over 21 points, so that a single chance agreement cannot
            // pass for an identical curve.
            double worst_fit = 0.0;
            for (int i = 0; i <= 20; ++i) {
                double const u = ur.interpolate(i / 20.0);
                position const B = bs3_surface_position(par_pos(u, v), t->sur());
                double const d = (B - bs3_curve_position(u, fit)).len();
                worst_fit = d > worst_fit ? d : worst_fit;
            }
            // Guards the table as well as the taper: an end that lies at v = 0 but is not named in
            // from_fit is reported as a mistake in the row. Ends away from zero are measured but
            // have no limit.
            if (end == r.from_fit)
                EXPECT_LT(worst_fit, 1e-12) << r.v.start_pt() << " end " << end;
            else if (v == 0.0)
                ADD_FAILURE() << "row misdescribed";
        }
    }
    bs3_curve_delete(fit);
}

TEST_F(TaperBase, AFitThatNeverReachesItsToleranceKeepsTheLastSurface) {
    // Rulings a million long: no refinement of four passes brings the far side within resfit.
    sphere b = ball();
    ellipse tilted = tilted_on_ball();
    // The v range 0 to 1e6 is what makes the fit hard, as a tiny error in a ruling's direction is
    // multiplied by a million at the far side.
    spline hold(new ortho_spl_sur(&b, &tilted, nullptr, interval(0.2, 5.0), interval(0, 1e6), CLOSURE_UNSET, 1));
    spl_sur const *t = hold.get_spl_sur();
    ASSERT_NE(t->sur(), nullptr);
    EXPECT_GT(t->fitol(), resfit);
    double const e0 = t->measure_side_fit(0), e1 = t->measure_side_fit(1);
    // Exact equality is intended: fitol has to be the larger of the two side measurements for the
    // surface that was kept, not for an earlier pass.
    EXPECT_EQ(t->fitol(), e0 > e1 ? e0 : e1);
    // It still evaluates exactly.
    position const Q = tilted.eval_position(1.0);
    expect_same_point(at(*t, 1.0, 0.0), Q, 1e-12);
}

// Splits a copy and compares both pieces with the untouched original. Each piece keeps the
// original parameter values, so the same u and v must give the same point on piece and original.
TEST_F(TaperBase, SplitPiecesEvaluateTheSamePoints) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    interval const whole = circle.param_range();
    struct row {
        std::string name;
        interval u;
        // Either piece of a periodic taper ends with closure 1 instead of 2, and pieces of an open
        // taper keep 0.
        int closure_after;
    } const rows[] = {{"periodic", whole, 1}, {"open", interval(0.3, 4.0), 0}};
    for (row const &r : rows) {
        for (kind_maker const &k : four_kinds()) {
            SCOPED_TRACE(r.name + " " + k.name);
            std::unique_ptr<spl_sur> original(k.make(cyl, circle, r.u, interval(0, 1), CLOSURE_UNSET));
            // split_u changes the object it is called on, so the reference values have to come
            // from a separate taper.
            std::unique_ptr<spl_sur> work(static_cast<spl_sur *>(original->copy()));
            // For the open row this is 0.3 + 0.4 * 3.7 = 1.78, giving pieces over 0.3 to 1.78 and
            // 1.78 to 4.0.
            double const split_at = r.u.interpolate(0.4);
            spl_sur *pieces[2] = {nullptr, nullptr};
            work->split_u(split_at, pieces);
            // The lower piece is the split object itself, still owned by work. The upper piece is
            // new and needs an owner of its own, while taking ownership of pieces[0] as well would
            // delete it twice.
            ASSERT_EQ(pieces[0], work.get());
            ASSERT_NE(pieces[1], nullptr);
            std::unique_ptr<spl_sur> upper(pieces[1]);
            taper_spl_sur const *lo = static_cast<taper_spl_sur const *>(pieces[0]);
            taper_spl_sur const *hi = static_cast<taper_spl_sur const *>(pieces[1]);
            EXPECT_EQ(lo->u_range(), interval(r.u.start_pt(), split_at));
            EXPECT_EQ(hi->u_range(), interval(split_at, r.u.end_pt()));
            EXPECT_EQ(lo->closure(), r.closure_after);
            EXPECT_EQ(hi->closure(), r.closure_after);
            EXPECT_EQ(hi->bs2(), nullptr);
            for (double f : {0.1, 0.5, 0.9})
                for (double v : {0.0, 0.7}) {
                    double const ul = lo->u_range().interpolate(f), uh = hi->u_range().interpolate(f);
                    expect_same_point(at(*lo, ul, v), at(*original, ul, v), 1e-12);
                    expect_same_point(at(*hi, uh, v), at(*original, uh, v), 1e-12);
                    // The approximations follow the pieces' own parameters.
                    EXPECT_LE((bs3_surface_position(par_pos(ul, v), lo->sur()) - at(*lo, ul, v)).len(), 1e-2);
                    EXPECT_LE((bs3_surface_position(par_pos(uh, v), hi->sur()) - at(*hi, uh, v)).len(), 1e-2);
                }
        }
    }
}

// The range is 0.3 to 2.0, so 2.5 lies above it and 0.1 below. The whole taper must come back in
// one slot with the other left null; which slot it is may depend on the side, and both answers are
// accepted.
TEST_F(TaperBase, ASplitOutsideTheRangeMakesNoPiece) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    for (kind_maker const &k : four_kinds()) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<spl_sur> t(k.make(cyl, circle, interval(0.3, 2.0), interval(0, 1), CLOSURE_UNSET));
        for (double at_u : {2.5, 0.1}) {
            spl_sur *pieces[2] = {nullptr, nullptr};
            t->split_u(at_u, pieces);
            EXPECT_TRUE((pieces[0] == t.get() && pieces[1] == nullptr) ||
                        (pieces[1] == t.get() && pieces[0] == nullptr))
                << at_u;
        }
    }
}

// Pairs of tapers that differ in one respect show what equality looks at. A sense counts as zero
// or nonzero, so 1 equals 5 but not 0, and a draft equals its opposite. Sines 1e-11 apart are
// equal while 0.3 and 0.31 are not.
TEST_F(TaperBase, EqualityFollowsTheKindsRules) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    interval const ur(0.3, 2.0), vr(0, 1);
    unit_vector const D = normalise(vector(0.2, 0.1, 1)), opposite = normalise(vector(-0.2, -0.1, -1));
    unit_vector const other = normalise(vector(0.3, 0.1, 1));
    // Both splines become owners of the tapers passed in, so a row's pointers are dead after the
    // call and each row can be compared once.
    auto same = [](spl_sur *a, spl_sur *b) {
        spline ha(a), hb(b);
        return a->operator==(*b) != 0;
    };
    // Matches the sine 0.3, as 0.09 + 0.91 = 1. It stays the same in the rows that change the
    // sine, so that the sine is the sole difference.
    double const c = sqrt(0.91);
    struct row {
        std::string name;
        spl_sur *a, *b;
        bool equal;
    } const rows[] = {
        {"orthogonal senses 1 and 5", new ortho_spl_sur(&cyl, &circle, nullptr, ur, vr, CLOSURE_UNSET, 1),
         new ortho_spl_sur(&cyl, &circle, nullptr, ur, vr, CLOSURE_UNSET, 5), true},
        {"orthogonal senses 0 and 1", new ortho_spl_sur(&cyl, &circle, nullptr, ur, vr, CLOSURE_UNSET, 0),
         new ortho_spl_sur(&cyl, &circle, nullptr, ur, vr, CLOSURE_UNSET, 1), false},
        {"swept, opposite drafts", new swept_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3, c, ur, vr, CLOSURE_UNSET),
         new swept_tpr_spl_sur(&cyl, &circle, nullptr, opposite, 0.3, c, ur, vr, CLOSURE_UNSET), true},
        {"ruled, opposite drafts", new ruled_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3, c, 0, ur, vr, CLOSURE_UNSET),
         new ruled_tpr_spl_sur(&cyl, &circle, nullptr, opposite, 0.3, c, 0, ur, vr, CLOSURE_UNSET), true},
        {"shadow, opposite drafts", new shadow_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3, c, ur, vr, CLOSURE_UNSET),
         new shadow_tpr_spl_sur(&cyl, &circle, nullptr, opposite, 0.3, c, ur, vr, CLOSURE_UNSET), true},
        {"swept, other draft", new swept_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3, c, ur, vr, CLOSURE_UNSET),
         new swept_tpr_spl_sur(&cyl, &circle, nullptr, other, 0.3, c, ur, vr, CLOSURE_UNSET), false},
        {"swept, sine within resnor", new swept_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3, c, ur, vr, CLOSURE_UNSET),
         new swept_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3 + 1e-11, c, ur, vr, CLOSURE_UNSET), true},
        {"swept, other sine", new swept_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3, c, ur, vr, CLOSURE_UNSET),
         new swept_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.31, c, ur, vr, CLOSURE_UNSET), false},
        {"ruled, u_ruled 1 and 0", new ruled_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3, c, 1, ur, vr, CLOSURE_UNSET),
         new ruled_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3, c, 0, ur, vr, CLOSURE_UNSET), false},
        {"other v range", new swept_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3, c, ur, vr, CLOSURE_UNSET),
         new swept_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3, c, ur, interval(0, 2), CLOSURE_UNSET), false},
        {"kinds differ", new swept_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3, c, ur, vr, CLOSURE_UNSET),
         new shadow_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.3, c, ur, vr, CLOSURE_UNSET), false},
    };
    // An EXPECT lets the loop go on after a mismatch; stopping early would leave the tapers of the
    // later rows undeleted.
    for (row const &r : rows)
        EXPECT_EQ(same(r.a, r.b), r.equal) << r.name;
    // Checked at compile time: an attempt to make these types assignable stops the test file from
    // building.
    static_assert(!std::is_copy_assignable<ortho_spl_sur>::value, "tapers offer no assignment");
    static_assert(!std::is_copy_assignable<swept_tpr_spl_sur>::value, "tapers offer no assignment");
}

// Checks saving and restoring together: the text must match the record assembled here, and the
// taper read back must have the same kind, nearly the same fit error and, apart from the ruled
// kind, compare equal.
TEST_F(TaperBase, SavedFormsOfTheFourKinds) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    interval const ur(0.3, 2.0), vr(0, 1);
    for (int version : {300, 200}) {
        for (kind_maker const &k : four_kinds()) {
            SCOPED_TRACE(k.name + " at " + std::to_string(version));
            spline hold(k.make(cyl, circle, ur, vr, CLOSURE_UNSET));
            spl_sur const *d = hold.get_spl_sur();
            taper_spl_sur const *t = static_cast<taper_spl_sur const *>(d);
            std::string got = saved_text(version, [&] { save_subtype(d); });
            // Chosen from the object's dynamic type and not from the table's name. If no cast
            // matches, the function stays empty and the assertion below stops the test before it
            // is called.
            std::function<void()> own;
            if (auto o = dynamic_cast<ortho_spl_sur const *>(d)) {
                // The lambdas copy a pointer into the taper held above, so they may be called just
                // while hold is alive.
                own = [o] { write_logical(o->sense(), "F", "T"); };
            } else if (auto r = dynamic_cast<ruled_tpr_spl_sur const *>(d)) {
                own = [r] {
                    write_vector(r->draft());
                    write_real(r->sine_angle());
                    write_real(r->cosine_angle());
                };
            } else if (auto s = dynamic_cast<shadow_tpr_spl_sur const *>(d)) {
                own = [s] {
                    write_vector(s->draft());
                    write_real(s->sine_angle());
                    write_real(s->cosine_angle());
                };
            } else if (auto w = dynamic_cast<swept_tpr_spl_sur const *>(d)) {
                own = [w] {
                    write_vector(w->draft());
                    write_real(w->sine_angle());
                    write_real(w->cosine_angle());
                };
            }
            ASSERT_TRUE(own);
            EXPECT_EQ(got, expected_record(version, *t, own));
            EXPECT_NE(got.find(k.name), std::string::npos);
            if (k.name == "orthosur") {
                EXPECT_NE(got.find("T }"), std::string::npos) << got;
            }
            spline back = saved_and_restored(version, d);
            ASSERT_NE(back.get_spl_sur(), nullptr);
            EXPECT_STREQ(back.get_spl_sur()->type_name(), k.name.c_str());
            taper_spl_sur const *b = static_cast<taper_spl_sur const *>(back.get_spl_sur());
            ASSERT_NE(b->sur(), nullptr);
            // The approximation is not part of the expected text, so the restored one was computed
            // again; an equal error within 1e-9 shows that it came from equivalent data.
            EXPECT_NEAR(b->fitol(), t->fitol(), 1e-9);
            EXPECT_EQ(b->bs2(), nullptr);
            if (k.name == "ruledtapersur") {
                // u_ruled is not saved: a restored ruled taper has 0.
                EXPECT_EQ(static_cast<ruled_tpr_spl_sur const *>(b)->u_ruled(), 0);
                // The makers set u_ruled to 1 and the restored taper has 0, which is enough for
                // the two to compare unequal.
                EXPECT_FALSE(b->operator==(*d));
            } else {
                EXPECT_TRUE(b->operator==(*d));
            }
        }
    }
}

// The sense goes through a pair of words, F for 0 and T for 1. Trying both values catches a reader
// that swaps them or always gives the same one.
TEST_F(TaperBase, SenseReadsFromItsWords) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    for (int sense : {0, 1}) {
        spline hold(new ortho_spl_sur(&cyl, &circle, nullptr, interval(0.3, 2.0), interval(0, 1), CLOSURE_UNSET, sense));
        spline back = saved_and_restored(300, hold.get_spl_sur());
        EXPECT_EQ(static_cast<ortho_spl_sur const *>(back.get_spl_sur())->sense(), sense);
    }
}

// The taper takes the second-order discontinuity at 1 from its curve and records it in u. After a
// round trip at 300 the value 2 is still there; at 200 the record has no place for it and the
// restored taper answers 0. The v record stays empty in both cases.
TEST_F(TaperBase, DiscontinuitiesAreSavedFrom300Only) {
    sphere b = ball();
    intcurve sil = parasil_line();
    for (int version : {300, 200}) {
        spline hold(new swept_tpr_spl_sur(&b, &sil, nullptr, z_axis, 0.3, sqrt(0.91), interval(0.2, 5.0),
                                          interval(0, 1), CLOSURE_UNSET));
        taper_spl_sur const *t = static_cast<taper_spl_sur const *>(hold.get_spl_sur());
        ASSERT_EQ(t->get_u_disc_info().discontinuous_at(1.0), 2);
        spline back = saved_and_restored(version, t);
        taper_spl_sur const *r = static_cast<taper_spl_sur const *>(back.get_spl_sur());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->get_u_disc_info().discontinuous_at(1.0), version >= 300 ? 2 : 0) << version;
        EXPECT_EQ(disc_count(r->get_v_disc_info()), 0);
    }
}

TEST_F(TaperBase, BeforeTheProceduralIdsATaperIsItsApproximation) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    for (kind_maker const &k : four_kinds()) {
        SCOPED_TRACE(k.name);
        spline hold(k.make(cyl, circle, interval(0.3, 2.0), interval(0, 1), CLOSURE_UNSET));
        spl_sur const *d = hold.get_spl_sur();
        // The second call names the base class and so bypasses the virtual call. Equal texts mean
        // that at version 102 the tapers add nothing to what the general spline surface writes.
        EXPECT_EQ(saved_text(102, [&] { d->save_data(); }), saved_text(102, [&] { d->spl_sur::save_data(); }));
        // A spline of that version reads it back as an exact definition of the approximation.
        expect_read_at_102_as_its_approximation(hold);
    }
}

// Writes the old single-id record by hand and checks which kind it turns into. Reals a and b are
// the sine and cosine: with (1, 0) the result is orthogonal with sense 1, with (-1, 0) it has
// sense 0. Other angles give a shadow taper on a silhouette curve, unless the cosine is 0, and a
// swept taper otherwise.
TEST_F(TaperBase, OldRecordsRestoreAsTheKindTheirDataChoose) {
    sphere b = ball();
    intcurve sil = parasil_line();
    // The curve's type name is a precondition of the silhouette rows; under another name they
    // would be testing the plain-curve case.
    ASSERT_STREQ(sil.type_name(), "parasil-intcurve");
    std::unique_ptr<curve> plain = parallel_at(0.35);
    unit_vector const D = z_axis;
    struct row {
        std::string name;
        curve const *c;
        double a, b;
        char const *kind;
        // A value of -1 marks the rows whose result is not an orthogonal taper and has no sense to
        // check.
        int sense;
    } const rows[] = {
        {"sine 1", &sil, 1.0, 0.0, "orthosur", 1},
        {"sine -1", &sil, -1.0, 0.0, "orthosur", 0},
        {"silhouette", &sil, sin(0.35), cos(0.35), "shadowtapersur", -1},
        {"silhouette with cosine 0", &sil, 0.5, 0.0, "swepttapersur", -1},
        {"other curve", plain.get(), sin(0.35), cos(0.35), "swepttapersur", -1},
    };
    for (int version : {300, 200}) {
        for (row const &r : rows) {
            SCOPED_TRACE(r.name + " at " + std::to_string(version));
            set_versions(version);
            text_file f;
            init_subtype_io_table();
            write_subtype_start();
            write_id("tapersur");
            save_surface(&b);
            save_curve(r.c);
            // In this record the draft and the angle come before the ranges, unlike the newer
            // forms, where the kind's own fields come last.
            write_vector(D);
            write_real(r.a);
            write_real(r.b);
            write_interval(interval(0.2, 5.0));
            write_interval(interval(0, 1));
            // The closure is the last field at both versions. No discontinuity records follow it,
            // which is why both lists are expected to be empty below.
            write_int(3);
            write_subtype_end();
            empty_subtype_io_table();
            f.bytes();
            spline back = restored_definition();
            spl_sur const *d = back.get_spl_sur();
            ASSERT_NE(d, nullptr);
            EXPECT_STREQ(d->type_name(), r.kind);
            taper_spl_sur const *t = static_cast<taper_spl_sur const *>(d);
            EXPECT_EQ(disc_count(t->get_u_disc_info()), 0);
            EXPECT_EQ(disc_count(t->get_v_disc_info()), 0);
            EXPECT_EQ(t->u_range(), interval(0.2, 5.0));
            EXPECT_NE(t->sur(), nullptr);
            if (r.sense >= 0) {
                EXPECT_EQ(static_cast<ortho_spl_sur const *>(d)->sense(), r.sense);
            }
            if (auto s = dynamic_cast<shadow_tpr_spl_sur const *>(d)) {
                // Compared exactly, so the reals must survive the text without rounding.
                EXPECT_EQ(s->sine_angle(), r.a);
                EXPECT_EQ(s->cosine_angle(), r.b);
            }
            if (auto s = dynamic_cast<swept_tpr_spl_sur const *>(d)) {
                EXPECT_EQ(s->sine_angle(), r.a);
                EXPECT_EQ(s->cosine_angle(), r.b);
                EXPECT_LT((s->draft() - D).len(), 1e-15);
            }
        }
    }
}

// Captures the debug output in a temporary file and searches it. Most searched labels start with a
// newline, which ties them to the start of a line without fixing the text between them.
TEST_F(TaperBase, DebugNamesTheDefiningGeometry) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    spline hold(new swept_tpr_spl_sur(&cyl, &circle, nullptr, z_axis, 0.3, sqrt(0.91), interval(0.3, 2.0),
                                      interval(0, 1), CLOSURE_UNSET));
    taper_spl_sur const *t = static_cast<taper_spl_sur const *>(hold.get_spl_sur());
    FILE *fp = tmpfile();
    t->debug("", 1, fp);
    fflush(fp);
    // Output and input on one stream need a flush or a repositioning between them, and reading has
    // to begin at the first byte.
    rewind(fp);
    std::string s;
    for (int c; (c = fgetc(fp)) != EOF;)
        s += (char)c;
    fclose(fp);
    // Searching backwards from position 0 can match just there, so this tests that the text starts
    // with the title.
    EXPECT_EQ(s.rfind("taper surface\n", 0), 0u) << s;
    // The surface is identified by its address printed as a decimal number, so the expected line
    // has to be built from this very object at run time.
    std::string const surf_line = "\ndefining surface : cone " + std::to_string((long)(intptr_t)t->def_surf());
    EXPECT_NE(s.find(surf_line), std::string::npos) << s;
    EXPECT_NE(s.find("\ndraft vector : "), std::string::npos) << s;
    EXPECT_NE(s.find("\nsine of taper angle : 0.300000"), std::string::npos) << s;
    EXPECT_NE(s.find("\ncosine of taper angle : "), std::string::npos) << s;
}

namespace {
// An interrupt checker that raises an error for the surface evaluator's polls and lets other
// callers go on. The null test comes first because strcmp must not be given a null pointer.
void raising_surface_check(char const *name) {
    if (name != nullptr && strcmp(name, "surface_evaluator") == 0)
        sys_error(SIGINT_FAULT);
}
}  // namespace

// An interrupt raised deep in the evaluation must reach the caller with its own error number and
// must not be taken for a fit that merely failed. The v range starts at 0.5 so that neither side
// lies at v = 0, where the fitted curve could serve without evaluating the taper.
TEST_F(TaperBase, AnErrorInsideTheFitIsRaisedAgain) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    // The next taper evaluation polls and is interrupted: first while building, then while a
    // restore rebuilds the approximation.
    set_obri_interrupt_checker(raising_surface_check);
    surface_evaluator_poll_count = 1001;
    EXPECT_EQ(trapped([&] {
                  spline hold(new swept_tpr_spl_sur(&cyl, &circle, nullptr, z_axis, 0.3, sqrt(0.91),
                                                    interval(0.3, 2.0), interval(0.5, 1), CLOSURE_UNSET));
              }),
              SIGINT_FAULT);
    // The checker has to be off while the second taper is built and saved; it is switched on again
    // just before the restore.
    set_obri_interrupt_checker(nullptr);
    spline hold(new swept_tpr_spl_sur(&cyl, &circle, nullptr, z_axis, 0.3, sqrt(0.91), interval(0.3, 2.0),
                                      interval(0.5, 1), CLOSURE_UNSET));
    set_versions(300);
    text_file f;
    init_subtype_io_table();
    save_subtype(hold.get_spl_sur());
    empty_subtype_io_table();
    f.bytes();
    set_obri_interrupt_checker(raising_surface_check);
    surface_evaluator_poll_count = 1001;
    EXPECT_EQ(trapped([&] { spline back = restored_definition(); }), SIGINT_FAULT);
    set_obri_interrupt_checker(nullptr);
    // The restore ended in an error, so the table is emptied here to keep its entries from
    // reaching the next test.
    empty_subtype_io_table();
}

TEST_F(TaperBase, AFitThatMakesNoSurfaceLeavesTheTaperExact) {
    // The draft meets the normal at u = 0, the start of the range: no ruling there, so no
    // approximation; everywhere else the taper evaluates exactly.
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    unit_vector const D(1, 0, 0);
    // At u = 0 the cylinder's normal is (1, 0, 0), equal to the draft, and their cross product is
    // zero, so no direction can be derived from it.
    spline hold(new ruled_tpr_spl_sur(&cyl, &circle, nullptr, D, 0.0, 1.0, 0, interval(0.0, 2.0), interval(0, 1),
                                      CLOSURE_UNSET));
    spl_sur const *t = hold.get_spl_sur();
    EXPECT_EQ(t->sur(), nullptr);
    EXPECT_EQ(t->fitol(), 0.0);
    // The nesting level must be back at 1 after the failed fit; a higher value would mean that an
    // error frame opened for the fit was left behind.
    EXPECT_EQ(error_nesting(), 1);
    for (double u : {0.5, 1.2}) {
        position const Q = circle.eval_position(u);
        unit_vector const N = normalise(vector(Q.x(), Q.y(), 0));
        // In this library * between vectors is the cross product and % the dot product. At u = 0.5
        // the normal is about (0.878, 0.479, 0), so t_ is (0, 0, 0.479) and o about (-0.959,
        // 1.755, 0).
        vector const t_ = D * N, o(-Q.y(), Q.x(), 0);  // S_v of the cylinder at Q
        // Removes from o its part along t_. Here the two are perpendicular, so w equals o; at u =
        // 0.5 and v = 0.8 the expected point is about (1.372, 1.661, 0.7).
        vector const w = o - (t_ % o) * t_;
        expect_same_point(at(*t, u, 0.8), Q + 0.8 * (w / w.len()), 1e-12);
    }
}

TEST_F(TaperBase, ATransformMovesTheDefiningDataWithTheSurface) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    // A rotation followed by a translation keeps lengths, so v, a distance along the ruling, means
    // the same before and after and the points can be compared at equal parameters.
    transf const T = rotate_transf(0.7, normalise(vector(1, 1, 0))) * translate_transf(vector(1, -2, 3));
    for (kind_maker const &k : four_kinds()) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<spl_sur> original(k.make(cyl, circle, interval(0.3, 2.0), interval(0, 1), CLOSURE_UNSET));
        // The copy is transformed and the original stays in place to supply the expected points.
        // Had just the approximation been moved, exact evaluation would still give the old
        // position.
        std::unique_ptr<spl_sur> moved(static_cast<spl_sur *>(original->copy()));
        *moved *= T;
        for (double u : {0.5, 1.5})
            for (double v : {0.0, 0.6})
                expect_same_point(at(*moved, u, v), at(*original, u, v) * T, 1e-9);
    }
}

// A cut in v leaves the u direction whole, so both pieces stay periodic with closure 2, unlike a
// cut in u, which lowers it to 1.
TEST_F(TaperBase, SplittingInVKeepsTheClosureAndThePoints) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    interval const whole = circle.param_range();
    for (kind_maker const &k : four_kinds()) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<spl_sur> original(k.make(cyl, circle, whole, interval(-0.5, 1.5), CLOSURE_UNSET));
        std::unique_ptr<spl_sur> work(static_cast<spl_sur *>(original->copy()));
        spl_sur *pieces[2] = {nullptr, nullptr};
        work->split_v(0.25, pieces);
        ASSERT_EQ(pieces[0], work.get());
        ASSERT_NE(pieces[1], nullptr);
        std::unique_ptr<spl_sur> upper(pieces[1]);
        taper_spl_sur const *lo = static_cast<taper_spl_sur const *>(pieces[0]);
        taper_spl_sur const *hi = static_cast<taper_spl_sur const *>(pieces[1]);
        EXPECT_EQ(lo->v_range(), interval(-0.5, 0.25));
        EXPECT_EQ(hi->v_range(), interval(0.25, 1.5));
        EXPECT_EQ(lo->u_range(), whole);
        EXPECT_EQ(hi->u_range(), whole);
        EXPECT_EQ(lo->closure(), 2);
        EXPECT_EQ(hi->closure(), 2);
        for (double u : {0.5, 2.0, 5.0})
            for (double f : {0.0, 0.5, 1.0}) {
                // Fractions 0 and 1 include the cut itself: at f = 1 the lower piece and at f = 0
                // the upper piece are both evaluated at v = 0.25, so the shared edge is checked
                // from both sides.
                double const vl = lo->v_range().interpolate(f), vh = hi->v_range().interpolate(f);
                expect_same_point(at(*lo, u, vl), at(*original, u, vl), 1e-12);
                expect_same_point(at(*hi, u, vh), at(*original, u, vh), 1e-12);
                EXPECT_LE((bs3_surface_position(par_pos(u, vl), lo->sur()) - at(*lo, u, vl)).len(), 1e-2);
                EXPECT_LE((bs3_surface_position(par_pos(u, vh), hi->sur()) - at(*hi, u, vh)).len(), 1e-2);
            }
    }
}

// A complete orthogonal record with one bad field at a time. Closures 7 and -2 must come back as
// 0, the value that fits the open range 0.3 to 2.0, and a missing curve must still give a taper
// that answers calls.
TEST_F(TaperBase, DamagedRecordsRestoreSoundly) {
    cone cyl = cylinder2();
    ellipse circle(position(0, 0, 0.7), z_axis, vector(2, 0, 0), 1.0);
    struct row {
        std::string name;
        curve const *c;
        int closure;
    } const rows[] = {{"closure out of range", &circle, 7}, {"negative closure", &circle, -2},
                      {"no defining curve", nullptr, 0}};
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        set_versions(300);
        text_file f;
        init_subtype_io_table();
        write_subtype_start();
        write_id("orthosur");
        save_surface(&cyl);
        save_curve(r.c);
        write_interval(interval(0.3, 2.0));
        write_interval(interval(0, 1));
        write_int(r.closure);
        // Two empty records, for u and v, must be written because version 300 reads them; leaving
        // them out would shift the fields that follow.
        discontinuity_info().save();
        discontinuity_info().save();
        write_logical(1, "F", "T");
        write_subtype_end();
        empty_subtype_io_table();
        f.bytes();
        spline back = restored_definition();
        taper_spl_sur const *t = static_cast<taper_spl_sur const *>(back.get_spl_sur());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->closure(), 0);
        if (r.c == nullptr) {
            // Nothing to evaluate: no approximation, and evaluation writes nothing.
            EXPECT_EQ(t->sur(), nullptr);
            // A marker value: if evaluation wrote anything into P, at least one coordinate would
            // be expected to differ from 7.
            position P(7, 7, 7);
            EXPECT_EQ(t->evaluate(par_pos(1.0, 0.5), P), 0);
            EXPECT_TRUE(P.x() == 7 && P.y() == 7 && P.z() == 7);
            EXPECT_EQ(t->accurate_derivs(), 0);
        } else {
            EXPECT_NE(t->sur(), nullptr);
        }
    }
}

// Compares with literal text instead of using the writers again, so a change in the writers
// themselves is caught too, which a record assembled by the same functions would let through.
TEST_F(TaperBase, SavedTextsOfTheFourKinds) {
    // A taper on the plane z = 0 along the x axis: surface, curve, u range, v range, closure,
    // from 300 the two discontinuity records, then the kind's own fields.
    plane flat(position(0, 0, 0), z_axis);
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    unit_vector const D(0, 0.6, 0.8);
    // The piece F 0 F 2 is the u range and F 0 F 1 the v range, followed by the closure 0. The
    // unbounded ranges of the plane and the line appear as I.
    std::string const shared = "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I straight 0 0 0 1 0 0 I I F 0 F 2 F 0 F 1 0 ";
    // Six entries: orders 1 to 3 for u, then the same for v, each an empty list.
    std::string const discs = "0 \n\t0 \n\t0 \n\t0 \n\t0 \n\t0 \n\t";
    // The draft's digits are the nearest doubles to 0.6 and 0.8 at full precision. Sine 0.5 and
    // cosine 0.75 do not belong to one angle; they are exact in binary, so they print briefly, and
    // they are saved as given.
    std::string const angled = "0 0.5999999999999999778 0.8000000000000000444 0.5 0.75 } ";
    struct row {
        std::string id;
        std::function<spl_sur *()> make;
        std::string own;
    } const rows[] = {
        {"orthosur",
         [&] { return new ortho_spl_sur(&flat, &line, nullptr, interval(0, 2), interval(0, 1), CLOSURE_UNSET, 1); },
         "T } "},
        {"ruledtapersur",
         [&] {
             return new ruled_tpr_spl_sur(&flat, &line, nullptr, D, 0.5, 0.75, 1, interval(0, 2), interval(0, 1),
                                          CLOSURE_UNSET);
         },
         angled},
        {"shadowtapersur",
         [&] {
             return new shadow_tpr_spl_sur(&flat, &line, nullptr, D, 0.5, 0.75, interval(0, 2), interval(0, 1),
                                           CLOSURE_UNSET);
         },
         angled},
        {"swepttapersur",
         [&] {
             return new swept_tpr_spl_sur(&flat, &line, nullptr, D, 0.5, 0.75, interval(0, 2), interval(0, 1),
                                          CLOSURE_UNSET);
         },
         angled},
    };
    for (int version : {300, 200})
        for (row const &r : rows) {
            spline hold(r.make());
            std::string const got = saved_text(version, [&] { save_subtype(hold.get_spl_sur()); });
            EXPECT_EQ(got, "{ " + r.id + " " + shared + (version >= 300 ? discs : "") + r.own) << version;
        }
}

TEST_F(TaperBase, TheApproximationBreaksAtTheCurvesSecondOrderDiscontinuities) {
    // The silhouette stand-in reports a second-order discontinuity at u = 1: both side curves
    // are joined there, so the approximation has a knot at 1 in u.
    sphere b = ball();
    intcurve sil = parasil_line();
    // At v0 = 0 the lower side lies on the defining curve, and at 0.5 both sides lie away from it,
    // so the knot is looked for in both situations.
    for (double v0 : {0.0, 0.5}) {
        SCOPED_TRACE(v0);
        spline hold(new swept_tpr_spl_sur(&b, &sil, nullptr, z_axis, 0.3, sqrt(0.91), interval(0.2, 5.0),
                                          interval(v0, 1.5), CLOSURE_UNSET));
        spl_sur const *t = hold.get_spl_sur();
        ASSERT_NE(t->sur(), nullptr);
        int du = 0, ru = 0, fu = 0, pu = 0, nu = 0, dv = 0, rv = 0, fv = 0, pv = 0, nv = 0, nku = 0, nkv = 0;
        position *cp = nullptr;
        double *w = nullptr, *ku = nullptr, *kv = nullptr;
        // Hands out newly allocated arrays of control points, weights and knots that the caller
        // must free, as is done once the search is over.
        bs3_surface_to_array(t->sur(), du, ru, fu, pu, nu, dv, rv, fv, pv, nv, cp, w, nku, ku, nkv, kv);
        bool found = false;
        for (int i = 0; i < nku; ++i)
            found = found || fabs(ku[i] - 1.0) < 1e-9;
        delete[] cp;
        delete[] w;
        delete[] ku;
        delete[] kv;
        EXPECT_TRUE(found);
        for (int i = 0; i <= 24; ++i)
            for (double f : {0.0, 1.0}) {
                // The step in u is 4.8 / 24 = 0.2, so i = 4 falls on u = 1, the joint itself. The
                // fractions 0 and 1 keep the samples on the two side curves.
                double const u = 0.2 + 4.8 * i / 24.0, v = v0 + (1.5 - v0) * f;
                EXPECT_LE((bs3_surface_position(par_pos(u, v), t->sur()) - at(*t, u, v)).len(), t->fitol() + 1e-9);
            }
    }
}

// The subset spline surface: inside the defining spline's range it is the spline; beyond it the
// mirror continuation, checked on closed forms (a plane continues as itself), against
// differences of its own positions, for continuity across sides and corners and for the
// approximation's mirrored strips; the saved record, restore and the faults made sound.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "kernel/derived/sub_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

namespace {

using namespace splsur_test;

// Live turned_sur objects: both constructors raise it and the destructor lowers it. The fixture
// wants 0 at the end of each test, so a sub_spl_sur that keeps or loses a use of its definition
// shows up as a failure.
int turned_alive = 0;

class SubSplSurTest : public SplsurTest {
protected:
    // Runs after the test's local splines are gone, so a count above 0 here is a definition that
    // was left behind, not one still in use.
    void TearDown() override {
        EXPECT_EQ(turned_alive, 0) << "test definition left";
        SplsurTest::TearDown();
    }
};

// P(u, v) = (r(v) cos u, r(v) sin u, v) over [0, 1]², r = R (a cylinder patch) or r = v (a cone
// patch whose v = 0 side is its apex), scaled in u by k; the approximation a fit of it, the fit
// tolerance above 0 so that evaluation beyond the range mirrors.
struct turned_form {
    // Nonzero takes r = v, and R is then not read.
    int cone;
    double R, k;
    double r(double v) const { return cone ? v : R; }
    double dr() const { return cone ? 1.0 : 0.0; }
    // Row d[i] holds the derivatives of order i + 1, entry j being the one taken j times in v: Pu,
    // Pv, then Puu, Puv, Pvv, then the four third ones. Row i fills i + 2 entries. With R = 2, k =
    // 1 and u = 0, Pu is (0, 2, 0) and Puu is (-2, 0, 0).
    void eval(double u, double v, position &P, vector d[3][4]) const {
        double const a = k * u, c = cos(a), s = sin(a), q = r(v), p = dr();
        P = position(q * c, q * s, v);
        // Holds the factor q = r(v), so on the cone it is the zero vector all along v = 0. The
        // collapsed-side test depends on that.
        d[0][0] = vector(-q * s * k, q * c * k, 0);
        d[0][1] = vector(p * c, p * s, 1);
        d[1][0] = vector(-q * c * k * k, -q * s * k * k, 0);
        d[1][1] = vector(-p * s * k, p * c * k, 0);
        // The radius is at most linear in v, so derivatives taken twice or more in v vanish for
        // both forms.
        d[1][2] = vector(0, 0, 0);
        d[2][0] = vector(q * s * k * k * k, -q * c * k * k * k, 0);
        d[2][1] = vector(-p * c * k * k, -p * s * k * k, 0);
        d[2][2] = vector(0, 0, 0);
        d[2][3] = vector(0, 0, 0);
    }
};

// Hands the closed form to the B-spline fitter, which needs only the position, the first
// derivatives and, when asked, the mixed one.
class turned_source : public bs3_surface_evaluator {
    turned_form f_;

public:
    explicit turned_source(turned_form f) : f_(f) {}
    void eval(par_pos const &uv, position &P, vector &Pu, vector &Pv, vector *Puv) const override {
        vector d[3][4];
        f_.eval(uv.u, uv.v, P, d);
        Pu = d[0][0];
        Pv = d[0][1];
        if (Puv != nullptr)
            *Puv = d[1][1];
    }
    // The box is ignored: the patch has the one range [0, 1]² whatever region is asked about.
    par_box param_range(box const &) const override { return par_box(interval(0, 1), interval(0, 1)); }
};

// A definition whose evaluate is the exact closed form while sur() is only a fit to it. The two
// differ slightly, so a test can tell which of them the subset surface went to.
class turned_sur : public spl_sur {
public:
    turned_form f;

    explicit turned_sur(turned_form form) : f(form) {
        ++turned_alive;
        double got = 0.0;
        // The fit is asked for 1e-7, and got receives the tolerance reached, which the next line
        // builds on.
        set_sur(bs3_surface_make_sur(turned_source(f), NULL_REF, 1e-7, got));
        // The added 1e-7 keeps the tolerance above 0 even when the fit reports 0.
        set_fitol(got + 1e-7);
    }
    transf moved;  // applied after the closed form

    // Copies are counted too, since the destructor lowers the count for them as well. The
    // transform has to come along, or a copy of a moved surface would evaluate at the old place.
    turned_sur(turned_sur const &o) : spl_sur(o), f(o.f), moved(o.moved) { ++turned_alive; }
    // The base class moves what it holds, and moved keeps the closed form in step with it.
    // Composing on the right applies the earlier transforms first and t last, as P * moved in
    // evaluate expects.
    void operator*=(transf const &t) override {
        spl_sur::operator*=(t);
        moved = moved * t;
    }
    ~turned_sur() override { --turned_alive; }
    static int id() {
        // The static local asks for a number once, on the first call, so all objects of this type
        // share it.
        static int const number = assign_subtype_number();
        return number;
    }
    int type() const override { return id(); }
    char const *type_name() const override { return "testturnedsur"; }
    subtrans_object *copy() const override { return new turned_sur(*this); }
    void debug(char const *, int, FILE *) const override {}
    // No real split: the surface itself is the first piece and there is no second, whatever the
    // parameter.
    void split_u(double, spl_sur *pieces[2]) override { pieces[0] = this, pieces[1] = nullptr; }
    void split_v(double, spl_sur *pieces[2]) override { pieces[0] = this, pieces[1] = nullptr; }
    // Inverts through the base class's point_perp, asking for the parameters alone and passing
    // NULL_REF for the outputs it does not need.
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override {
        par_pos uv;
        point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
        return uv;
    }
    // P may be NULL_REF, d may be null, and so may any row of d; such outputs are skipped. The
    // return value is the number of derivative orders available after clamping, not the number of
    // rows written.
    int evaluate(par_pos const &uv, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_surface_quadrant = evaluate_surface_unknown) const override {
        position Q;
        vector all[3][4];
        f.eval(uv.u, uv.v, Q, all);
        if (!is_null_ref(P))
            P = Q * moved;
        // Clamped to the three orders the closed form has: nd = 5 gives 3, a negative nd gives 0.
        int const n = nd < 0 ? 0 : nd > 3 ? 3 : nd;
        for (int i = 0; d != nullptr && i < n; ++i)
            if (d[i] != nullptr)
                for (int j = 0; j <= i + 1; ++j)
                    d[i][j] = all[i][j] * moved;
        return n;
    }
    using spl_sur::set_fitol;
    using spl_sur::set_sur;
};

// Radius 2 with k = 1, so u is the angle and the patch spans one radian.
turned_form const cylinder_patch{0, 2.0, 1.0};
// The second value, R, plays no part here because the radius is v.
turned_form const cone_patch{1, 0.0, 1.0};

// An unchecked cast: use it only on a spline known to hold a sub_spl_sur.
sub_spl_sur const *sub_of(spline const &s) { return static_cast<sub_spl_sur const *>(s.get_spl_sur()); }

// Position and both first derivatives at uv.
struct jet {
    position P;
    // d is Pu, Pv; e holds the second derivatives in the order uu, uv, vv.
    vector d[2], e[3];
};
jet eval_jet(spl_sur const &s, par_pos const &uv) {
    jet j;
    s.eval(uv, j.P, j.d, j.e);
    return j;
}

// The box is smaller than the definition's range, yet neither the approximation nor evaluation is
// cut down to it: the parameters 0 and 1 tried below lie outside [0.2, 0.8] and still give the
// spline's own values.
TEST_F(SubSplSurTest, ABoxInsideLeavesTheSplineAsItIs) {
    spline def(new turned_sur(cylinder_patch));
    spline hold(new sub_spl_sur(def, par_box(interval(0.2, 0.8), interval(0.1, 0.9))));
    sub_spl_sur const *s = sub_of(hold);
    EXPECT_TRUE(bs3_surface_same(s->sur(), def.sur(), 0.0));
    // The larger of the definition's tolerance and resabs is kept, so the result is at least
    // resabs.
    EXPECT_DOUBLE_EQ(s->fitol(), def.fitol() > resabs ? def.fitol() : resabs);
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.5, 1.0}) {
            jet a = eval_jet(*s, par_pos(u, v));
            position P;
            vector d[2], e[3];
            def.eval(par_pos(u, v), P, d, e);
            // Tolerance 0: inside the range the subset surface must pass on the definition's
            // values unchanged, not recompute them.
            expect_same_point(a.P, P, 0.0);
            EXPECT_EQ((a.d[0] - d[0]).len(), 0.0);
            EXPECT_EQ((a.e[2] - e[2]).len(), 0.0);
        }
    // An exact definition's fit tolerance is raised to resabs.
    spline exact(biquad());
    // The box is the definition's whole range, so nothing is extended, and the tolerance is raised
    // all the same.
    spline e(new sub_spl_sur(exact, par_box(interval(0, 1), interval(0, 1))));
    EXPECT_EQ(e.get_spl_sur()->fitol(), resabs);
}

TEST_F(SubSplSurTest, APlaneContinuesAsItself) {
    // The plane (u, v, 0) with a fit tolerance above 0.
    test_wave_sur *flat = new test_wave_sur(0.0);
    // A tolerance above 0 is what selects the mirror continuation tested here.
    flat->set_fitol(1e-4);
    spline wave(flat);
    spline hold(new sub_spl_sur(wave, par_box(interval(-0.5, 1.5), interval(0.0, 1.0))));
    sub_spl_sur const *s = sub_of(hold);
    for (double v : {0.0, 0.4, 1.0}) {
        // u = 1.5 is the image of u = 0.5 in the plane x = 1: the point (1.5, v, 0) again.
        jet const a = eval_jet(*s, par_pos(1.5, v));
        expect_same_point(a.P, position(1.5, v, 0), 1e-12);
        // Folding the parameter to 2 - u reverses the u derivative, and the reflection in x = 1
        // reverses it again, so (1, 0, 0) comes back. With only one of the two steps it would be
        // (-1, 0, 0).
        EXPECT_LT((a.d[0] - vector(1, 0, 0)).len(), 1e-12) << "the u tangent keeps its direction";
        EXPECT_LT((a.d[1] - vector(0, 1, 0)).len(), 1e-12);
        // The low side folds about u = 0: -0.25 takes the point at 0.25 and reflects it in x = 0.
        jet const b = eval_jet(*s, par_pos(-0.25, v));
        expect_same_point(b.P, position(-0.25, v, 0), 1e-12);
    }
    // The approximation reaches the box.
    EXPECT_EQ(bs3_surface_range_u(s->sur()).start_pt(), -0.5);
    EXPECT_EQ(bs3_surface_range_u(s->sur()).end_pt(), 1.5);
    // Asks the stored B-spline itself rather than eval, at a point inside the mirrored strip.
    expect_same_point(bs3_surface_position(par_pos(1.4, 0.5), s->sur()), position(1.4, 0.5, 0), 1e-9);
}

// Central differences of eval's positions and first derivatives.
void expect_eval_matches_differences(spl_sur const &s, par_pos const &uv, std::string const &what) {
    double const h = 1e-5;
    jet const a = eval_jet(s, uv);
    // Gives the whole jet, not just the position, so the same lambda serves the second differences
    // below.
    auto P = [&](double du, double dv) { return eval_jet(s, par_pos(uv.u + du, uv.v + dv)); };
    vector const du = (P(h, 0).P - P(-h, 0).P) / (2 * h), dv = (P(0, h).P - P(0, -h).P) / (2 * h);
    EXPECT_LT((a.d[0] - du).len(), 1e-7) << what;
    EXPECT_LT((a.d[1] - dv).len(), 1e-7) << what;
    vector const uu = (P(h, 0).d[0] - P(-h, 0).d[0]) / (2 * h);
    vector const uv2 = (P(0, h).d[0] - P(0, -h).d[0]) / (2 * h);
    // The mixed derivative is checked both ways, as the v difference of Pu and as the u difference
    // of Pv. A sign missed in one fold would break one of the two.
    vector const vu = (P(h, 0).d[1] - P(-h, 0).d[1]) / (2 * h);
    vector const vv = (P(0, h).d[1] - P(0, -h).d[1]) / (2 * h);
    EXPECT_LT((a.e[0] - uu).len(), 1e-6) << what << " uu";
    EXPECT_LT((a.e[1] - uv2).len(), 1e-6) << what << " uv";
    EXPECT_LT((a.e[1] - vu).len(), 1e-6) << what << " vu";
    EXPECT_LT((a.e[2] - vv).len(), 1e-6) << what << " vv";
}

TEST_F(SubSplSurTest, TheMirrorIsContinuousAndItsDerivativesExact) {
    spline def(new turned_sur(cylinder_patch));
    // The box goes beyond the range [0, 1] on all four sides, so each side and each corner has a
    // mirrored strip.
    spline hold(new sub_spl_sur(def, par_box(interval(-0.4, 1.4), interval(-0.3, 1.3))));
    sub_spl_sur const *s = sub_of(hold);
    // Beyond each side and in each corner.
    struct place {
        char const *what;
        par_pos uv;
    } const places[] = {{"high u", {1.2, 0.5}}, {"low u", {-0.2, 0.4}}, {"high v", {0.5, 1.2}},
                        {"low v", {0.3, -0.2}}, {"corner high high", {1.2, 1.1}}, {"corner low high", {-0.1, 1.2}},
                        {"corner low low", {-0.2, -0.1}}};
    for (place const &p : places)
        expect_eval_matches_differences(*s, p.uv, p.what);
    // Across each boundary and at a corner: position and first derivatives run on.
    double const eps = 1e-7;
    struct crossing {
        char const *what;
        par_pos in, out;
    } const crossings[] = {{"u end", {1 - eps, 0.5}, {1 + eps, 0.5}},    {"u start", {eps, 0.5}, {-eps, 0.5}},
                           {"v end", {0.5, 1 - eps}, {0.5, 1 + eps}},    {"v start", {0.5, eps}, {0.5, -eps}},
                           {"corner", {1 - eps, 1 - eps}, {1 + eps, 1 + eps}}};
    for (crossing const &c : crossings) {
        // The inner point comes from the definition and the outer one from the mirror, so this
        // compares the two ways of evaluating.
        jet const a = eval_jet(*s, c.in), b = eval_jet(*s, c.out);
        EXPECT_LT((a.P - b.P).len(), 1e-6) << c.what;
        EXPECT_LT((a.d[0] - b.d[0]).len(), 1e-5) << c.what;
        EXPECT_LT((a.d[1] - b.d[1]).len(), 1e-5) << c.what;
    }
    // The mirror keeps the distance to the boundary plane: |P(1 + t) - B| = |P(1 - t) - B|.
    position const B = def.eval_position(par_pos(1, 0.5));
    // With t = 0.3, eval at 1.3 folds back to 0.7. On radius 2 both distances are the chord 4 sin
    // 0.15, about 0.598.
    EXPECT_NEAR((s->eval_position(par_pos(1.3, 0.5)) - B).len(), (def.eval_position(par_pos(0.7, 0.5)) - B).len(),
                1e-12);
    // The approximation's mirrored strips join it tangent-continuously, and follow eval.
    for (crossing const &c : crossings) {
        position Pa, Pb;
        vector da[2], db[2];
        bs3_surface_eval(c.in, s->sur(), Pa, da);
        bs3_surface_eval(c.out, s->sur(), Pb, db);
        EXPECT_LT((Pa - Pb).len(), 1e-6) << c.what;
        // Looser than the bound for eval, since here the derivatives are those of the fitted
        // B-spline and its joined strips.
        EXPECT_LT((da[0] - db[0]).len(), 1e-4) << c.what;
        EXPECT_LT((da[1] - db[1]).len(), 1e-4) << c.what;
    }
    // The strips follow eval only roughly, hence 0.05. What they must meet closely is the join,
    // checked above.
    for (place const &p : places)
        EXPECT_LT((bs3_surface_position(p.uv, s->sur()) - s->eval_position(p.uv)).len(), 0.05) << p.what;
}

TEST_F(SubSplSurTest, ACollapsedSideGivesTheApproximation) {
    spline def(new turned_sur(cone_patch));
    // Only u goes beyond the definition's range; v keeps the whole side with the apex.
    spline hold(new sub_spl_sur(def, par_box(interval(0.0, 1.3), interval(0.0, 1.0))));
    sub_spl_sur const *s = sub_of(hold);
    // Past u = 1 at the apex (v = 0) the u tangent of the boundary is 0: no mirror plane.
    par_pos const uv(1.2, 0.0);
    jet const a = eval_jet(*s, uv);
    position Q;
    vector d[2], e[3];
    bs3_surface_eval(uv, s->sur(), Q, d, e);
    // Exact equality, because the fallback has to return the approximation's own values and not
    // something close to them.
    expect_same_point(a.P, Q, 0.0);
    EXPECT_EQ((a.d[0] - d[0]).len(), 0.0);
    // A division by the zero length of the boundary tangent would appear here as an infinite or
    // NaN component.
    EXPECT_TRUE(std::isfinite(a.e[1].x()));
    // Away from the apex the mirror holds.
    expect_eval_matches_differences(*s, par_pos(1.2, 0.5), "cone high u");
}

TEST_F(SubSplSurTest, PeriodicOrClosedDirectionsAreNeverMirrored) {
    spline round(full_cylinder(2.0, 3.0));
    // The box asks for more than the surface has in u as well, but going round again would only
    // cover the same points.
    spline hold(new sub_spl_sur(round, par_box(interval(-0.5, 1.5), interval(-1.0, 4.0))));
    sub_spl_sur const *s = sub_of(hold);
    // u keeps its own range although the box reaches from -0.5 to 1.5, while v follows the box.
    EXPECT_EQ(bs3_surface_range_u(s->sur()), interval(0, 1));
    EXPECT_EQ(bs3_surface_range_v(s->sur()), interval(-1, 4));
}

TEST_F(SubSplSurTest, NoNestingAndHeldForward) {
    spline def(new turned_sur(cylinder_patch));
    spline once(new sub_spl_sur(def, par_box(interval(0, 1.5), interval(0, 1))));
    // Built on a surface that is already a subset. The new one has to take over the inner
    // definition, so that evaluation does not pass through two continuations.
    spline twice(new sub_spl_sur(once, par_box(interval(0, 1.5), interval(-0.5, 1))));
    EXPECT_STREQ(sub_of(twice)->defining_spline().get_spl_sur()->type_name(), "testturnedsur");
    EXPECT_EQ(sub_of(twice)->defining_spline().get_spl_sur(), def.get_spl_sur()) << "the definition is shared";
    // The definition given is reversed, but the one held must be forward, equal to def itself.
    spline back = -def;
    spline held(new sub_spl_sur(back, par_box(interval(0, 1.5), interval(0, 1))));
    EXPECT_EQ(sub_of(held)->defining_spline().reversed(), 0);
    EXPECT_TRUE(sub_of(held)->defining_spline() == def);
}

TEST_F(SubSplSurTest, SplitsOutsideTheRangeReparametriseNothing) {
    spline def(new turned_sur(cylinder_patch));
    spline hold(new sub_spl_sur(def, par_box(interval(0, 1.5), interval(0, 1))));
    // Works on a copy of its own because split_u changes the object in place; hold stays whole.
    std::unique_ptr<sub_spl_sur> s(static_cast<sub_spl_sur *>(hold.get_spl_sur()->copy()));
    ASSERT_EQ(s->whole(), nullptr);
    // Taken before the split, which replaces sur(). It is a separate copy, so this test has to
    // delete it at the end.
    bs3_surface const before = bs3_surface_copy(s->sur());
    spl_sur *pieces[2] = {nullptr, nullptr};
    // 1.25 lies in the mirrored strip, beyond the definition's end at u = 1.
    s->split_u(1.25, pieces);
    // The lower piece is the split object itself, already owned by s. Only pieces[1] is new and
    // needs an owner.
    ASSERT_EQ(pieces[0], s.get());
    ASSERT_NE(pieces[1], nullptr);
    std::unique_ptr<spl_sur> upper(pieces[1]);
    EXPECT_EQ(bs3_surface_range_u(s->sur()), interval(0, 1.25));
    EXPECT_EQ(bs3_surface_range_u(upper->sur()), interval(1.25, 1.5));
    // One parameter inside the definition's range and one in the strip: both must give the same
    // points as before the split.
    for (double u : {0.5, 1.2})
        expect_same_point(bs3_surface_position(par_pos(u, 0.5), s->sur()), bs3_surface_position(par_pos(u, 0.5), before),
                          1e-12);
    expect_same_point(bs3_surface_position(par_pos(1.4, 0.5), upper->sur()),
                      bs3_surface_position(par_pos(1.4, 0.5), before), 1e-12);
    // Both pieces keep the whole approximation.
    ASSERT_NE(s->whole(), nullptr);
    EXPECT_TRUE(bs3_surface_same(s->whole(), before, 0.0));
    // The upper piece has a range of only [1.25, 1.5], yet it must still hold the approximation
    // over all of [0, 1.5].
    EXPECT_TRUE(bs3_surface_same(static_cast<sub_spl_sur *>(upper.get())->whole(), before, 0.0));
    // before is a const handle, so b names the same surface for the delete call.
    bs3_surface b = before;
    bs3_surface_delete(b);
}

TEST_F(SubSplSurTest, ACornerAfterARotationIsTheRotatedCorner) {
    spline def(new turned_sur(cylinder_patch));
    spline hold(new sub_spl_sur(def, par_box(interval(0, 1.4), interval(0, 1.3))));
    std::unique_ptr<sub_spl_sur> s(static_cast<sub_spl_sur *>(hold.get_spl_sur()->copy()));
    spl_sur *pieces[2] = {nullptr, nullptr};
    s->split_v(0.5, pieces);
    // A split may hand back the object itself, as turned_sur does above. Owning it twice would
    // delete it twice, so only a different piece is taken.
    std::unique_ptr<spl_sur> upper(pieces[1] != s.get() ? pieces[1] : nullptr);
    ASSERT_NE(s->whole(), nullptr);
    // Beyond the range in both u and v, so both continuations are at work at once.
    par_pos const corner(1.2, 1.2);
    // Taken from the unsplit surface, which makes the last check cover the split as well as the
    // rotation.
    position const before = hold.eval_position(corner);
    transf const turn = rotate_transf(0.7, vector(1, 2, 3));
    ASSERT_NE(upper, nullptr);
    *upper *= turn;
    // Everything the piece uses to build the corner has to turn with it. Anything left in the old
    // position would move this point away from before * turn.
    expect_same_point(upper->eval_position(corner), before * turn, 1e-9);
}

TEST_F(SubSplSurTest, SavedRecordByVersionAndOption) {
    spline def(biquad());
    spline hold(new sub_spl_sur(def, par_box(interval(0, 1.5), interval(-0.5, 1))));
    sub_spl_sur const *s = sub_of(hold);
    // The record at version 106 is the u interval, the v interval and then the defining spline; no
    // approximation is written.
    std::string const full = saved_text(106, [&] {
        write_interval(interval(0, 1.5));
        write_interval(interval(-0.5, 1));
        def.save();
    });
    EXPECT_EQ(saved_text(106, [&] { s->save_data(); }), full);
    option_header *o = find_option("save_unknown_subtype_as_approx");
    ASSERT_NE(o, nullptr);
    struct option_case {
        int version, on;
        bool approx_only;
    } const cases[] = {{105, 1, true}, {105, 0, false}, {106, 1, false}};
    // The approximation replaces the procedural record only at 105 with the option on. Turning the
    // option off at 105, or saving at 106, keeps the procedural one.
    for (option_case const &c : cases) {
        o->push(c.on);
        std::string const got = saved_text(c.version, [&] { s->save(); });
        std::string const approx = saved_text(c.version, [&] { s->save_as_approx(); });
        // Popped before the checks, so a failing expectation cannot leave the option pushed for
        // later tests.
        o->pop();
        EXPECT_EQ(got == approx, c.approx_only) << c.version << " " << c.on << "\n" << got;
        EXPECT_EQ(got.find("subsur") != std::string::npos, !c.approx_only) << c.version << " " << c.on;
    }
}

template <class W, class R>
void round_trip(bool binary, int version, W write, R read) {
    set_versions(version);
    FILE *fp = tmpfile();
    std::unique_ptr<FileInterface> file;
    if (binary)
        file = std::make_unique<QbxFile>(fp);
    else
        file = std::make_unique<QtxFile>(fp);
    set_savres_file(file.get());
    init_subtype_io_table();
    write();
    // A marker behind the record: if the restore reads too little or too much, the read_int below
    // does not find 77.
    write_int(77);
    write_newline(0);
    // Drops the writer's entries, so the restore cannot lean on subtypes remembered from the save.
    empty_subtype_io_table();
    // The same stream turns from writing to reading, so it has to be flushed and set back to its
    // start first.
    fflush(fp);
    rewind(fp);
    read();
    EXPECT_EQ(read_int(), 77);
    set_savres_file(nullptr);
    fclose(fp);
}

TEST_F(SubSplSurTest, RestoreRebuildsTheApproximation) {
    spline def(biquad());
    spline hold(new sub_spl_sur(def, par_box(interval(-0.5, 1.5), interval(-0.5, 1))));
    for (bool binary : {false, true})
        for (int version : {300, 106}) {
            round_trip(
                binary, version, [&] { hold.save(); },
                [&] {
                    std::unique_ptr<surface> back(restore_surface());
                    ASSERT_NE(back, nullptr);
                    spl_sur const *r = static_cast<spline const *>(back.get())->get_spl_sur();
                    ASSERT_NE(r, nullptr);
                    EXPECT_STREQ(r->type_name(), "subsur");
                    EXPECT_TRUE(*r == *hold.get_spl_sur());
                    // The record holds only the box and the definition, so the approximation has
                    // been made again, and it has to agree with the first one.
                    EXPECT_TRUE(bs3_surface_same(r->sur(), hold.sur(), 1e-12));
                });
        }
    // Below the procedural ids: the approximation as an exact spline.
    EXPECT_EQ(saved_text(102, [&] { hold.get_spl_sur()->save_data(); }),
              saved_text(102, [&] { hold.get_spl_sur()->spl_sur::save_data(); }));
    round_trip(
        false, 102, [&] { hold.save(); },
        [&] {
            std::unique_ptr<surface> back(restore_surface());
            ASSERT_NE(back, nullptr);
            spl_sur const *r = static_cast<spline const *>(back.get())->get_spl_sur();
            ASSERT_NE(r, nullptr);
            // At 102 the subset type is lost: what returns is a plain exact spline with the
            // approximation's shape.
            EXPECT_STREQ(r->type_name(), "exactsur");
            EXPECT_TRUE(bs3_surface_same(r->sur(), hold.sur(), 1e-12));
        });
}

TEST_F(SubSplSurTest, ARecordOfAnotherSurfaceIsRefused) {
    sphere const ball(position(0, 0, 0), 1.0);
    // Once a sphere and once a null surface. Neither is a spline, and both must end in the same
    // error.
    for (int null_one : {0, 1}) {
        set_versions(300);
        text_file f;
        write_interval(interval(0, 1));
        write_interval(interval(0, 1));
        if (null_one)
            save_surface(nullptr);
        else
            ball.save();
        f.bytes();
        EXPECT_EQ(trapped([] { restore_sub_spl_sur(); }), surface_error("UNIMPLEMENTED_SURFACE")) << null_one;
    }
}

TEST_F(SubSplSurTest, DebugAndTrace) {
    spline def(biquad());
    spline hold(new sub_spl_sur(def, par_box(interval(0, 1.5), interval(0, 1))));
    std::string const text = written([&](FILE *fp) { hold.get_spl_sur()->debug("> ", 1, fp); });
    // 14 is the length of the heading, its line break and the prefix "> ", so the text must begin
    // with exactly these.
    EXPECT_EQ(text.compare(0, 14, "sub surface\n> "), 0) << text;
    for (char const *part : {"\n> defining spline exactsur-spline", "\n> subset u parameter range ",
                             "\n> subset v parameter range "})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    std::string const trace = written([&](FILE *fp) {
        // The debug file and the level are put back afterwards, because both are global and fp
        // does not outlive this call.
        FILE *old = get_debug_file_ptr();
        set_debug_file_ptr(fp);
        splsur_module_header.level = 30;
        hold.get_spl_sur()->eval_position(par_pos(0.25, 0.5));
        splsur_module_header.level = 0;
        set_debug_file_ptr(old);
    });
    // The parameter text comes from par_pos's own debug, so the test does not fix how numbers are
    // printed. The whole trace has to match, with nothing before or after it.
    EXPECT_EQ(trace, "sub_spl_sur::eval()\n\tat " + written([](FILE *fp) { par_pos(0.25, 0.5).debug(fp); }) + "\n");
}

TEST_F(SubSplSurTest, CopiesAndEquality) {
    spline def(new turned_sur(cylinder_patch));
    spline a(new sub_spl_sur(def, par_box(interval(0, 1.5), interval(0, 1))));
    std::unique_ptr<subtrans_object> c(a.get_spl_sur()->copy());
    EXPECT_TRUE(*a.get_spl_sur() == *c);
    // Differs from a only in the end of the u interval, 1.4 against 1.5. The definition is the
    // same, so equality has to look at the box.
    spline b(new sub_spl_sur(def, par_box(interval(0, 1.4), interval(0, 1))));
    EXPECT_FALSE(*a.get_spl_sur() == *b.get_spl_sur());
}

}  // namespace

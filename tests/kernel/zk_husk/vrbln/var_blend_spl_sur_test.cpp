// The variable-radius blend base on a kind with closed-form slices: construction and copies,
// radii and their cache, slicing planes, evaluation against the ball's closed form and against
// differences, the slice cache, the section record of the blend base and the changes of the
// surface.

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <type_traits>

#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"
#include "tests/kernel/zk_husk/vrbln/var_blend_test_kind.h"

namespace {

using namespace blend_test;
using namespace splsur_test;
using entity_test::operation;

// Tests that need an oriented or different face make it themselves, so the pair held here is the
// plain one: z = 0 with normal +z on the left and x = 0 with normal +x on the right.
class VarBlendTest : public SplsurTest {
protected:
    std::unique_ptr<fixture_faces> faces;
    void SetUp() override {
        SplsurTest::SetUp();
        operation([&] { faces.reset(new fixture_faces); });
    }
};

// Copies are made through copy(), which the tests below check for what each copy owns. Assignment
// would have to settle the same questions for a blend that already holds parts.
static_assert(!std::is_copy_assignable<var_blend_spl_sur>::value, "blends are not assigned");
static_assert(std::is_abstract<var_blend_spl_sur>::value, "the kinds solve the slices");

// Keeps what obri_printf writes.
struct print_capture : output_callback {
    // The text goes to a string of the caller's, which must outlive the callback's time in the
    // output list.
    std::string *text;
    explicit print_capture(std::string *t) : output_callback(stdout), text(t) {}
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

template <class F>
std::string printed(F f) {
    // The registered callback points at this local string, so the list is emptied before the
    // string leaves the function. Emptying drops other output callbacks as well, not just the one
    // added here.
    std::string out;
    add_obri_output_cb(new print_capture(&out));
    f();
    get_output_callback_list().clear();
    return out;
}

// A radius of the two-ends form that counts its evaluations.
struct counting_radius : var_rad_two_ends {
    // eval is const, so the counter is mutable. A copy starts from the count of its source, which
    // is why the tests read the count through the function the blend holds and compare it with an
    // earlier reading.
    mutable int calls = 0;
    counting_radius(double a, double b) : var_rad_two_ends(a, b) {}
    var_radius *copy() const override { return new counting_radius(*this); }
    void eval(double t, double *r, double *r1, double *r2, double *r3) const override {
        ++calls;
        var_rad_two_ends::eval(t, r, r1, r2, r3);
    }
};

// r = a + b t + c t^2 over [0, 8] as a functional radius (a quadratic curve of (r, t)).
bs2_curve quadratic_radius(double a, double b, double c) {
    // Bernstein coefficients of r over [0, 8] with s = t / 8.
    double const r0 = a, r1 = a + 4.0 * b, r2 = a + 8.0 * b + 64.0 * c;
    // With t = 8 s the radius is a + 8 b s + 64 c s^2, whose Bernstein coefficients are a, a + 4 b
    // and a + 8 b + 64 c. For (1, -2, 0.25) these are 1, -7 and 1. The second coordinates 0, 4, 8
    // are evenly spaced, so t stays linear along the curve.
    position const pts[3] = {position(r0, 0, 0), position(r1, 4, 0), position(r2, 8, 0)};
    double const knots[6] = {0, 0, 0, 8, 8, 8};
    return bs2_curve_from_ctrlpts(2, 0, 0, 0, 3, pts, nullptr, 0.0, 6, knots, 0.0);
}

// A defining curve passed in is taken over and deleted on return, so callers give a copy or
// release their own. A null right radius means one function for both sides. The radii are
// calibrated over the blend's own v range, [0, 8].
std::unique_ptr<closed_form_blend> make_blend(fixture_faces const &f, var_radius *l, var_radius *r = nullptr,
                                              var_cross_section *xs = nullptr, curve *def = nullptr,
                                              curve *slicing = nullptr) {
    std::unique_ptr<curve> line(def != nullptr ? def : y_axis_line());
    std::unique_ptr<closed_form_blend> b(
        new closed_form_blend(f.left, f.right, line.get(), interval(0, 8), l, r, xs, slicing));
    b->calibrate_radius(0, 8);
    return b;
}

// P and its derivatives to the third at (u, v).
struct surface_jet {
    // d[k - 1] holds the derivatives of order k, from pure u to pure v. got is evaluate's answer:
    // the number of orders reached, or -1 when there is no point.
    position P;
    vector d[3][4];
    int got;
};
surface_jet jet_at(var_blend_spl_sur const &b, double u, double v, int nd = 3) {
    surface_jet j;
    // evaluate takes one pointer per order, so the rows of the two-dimensional array are handed
    // over through this table.
    vector *slots[3] = {j.d[0], j.d[1], j.d[2]};
    j.got = b.evaluate(par_pos(u, v), j.P, slots, nd);
    return j;
}

// ---- construction

TEST_F(VarBlendTest, TheSupportsAreTheFacesSurfacesTakenWithTheirSenses) {
    FACE *flipped = nullptr;
    operation([&] { flipped = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), unit_vector(1, 0, 0)), 1); });
    // This is a copy, so putting the flipped face in its right slot leaves the fixture's own
    // member as it was.
    fixture_faces f = *faces;
    for (int reversed : {0, 1}) {
        SCOPED_TRACE(reversed);
        if (reversed)
            f.right = flipped;
        std::unique_ptr<curve> def(y_axis_line());
        closed_form_blend b0(f.left, f.right, def.get(), interval(0, 8), new var_rad_two_ends(1, 2));
        ASSERT_NE(b0.left_sup(), nullptr);
        ASSERT_NE(b0.right_sup(), nullptr);
        EXPECT_EQ(b0.left_sup()->support_cur(), nullptr);
        vector const nl = b0.left_sup()->support_surf()->point_normal(position(1, 1, 0));
        // The flipped face lies on the plane with normal +x but is used with sense 1, so the
        // support must answer -x. The points passed to point_normal lie on their planes.
        vector const nr = b0.right_sup()->support_surf()->point_normal(position(0, 1, 1));
        expect_near(nl, vector(0, 0, 1), 1e-12, "left normal");
        expect_near(nr, vector(reversed ? -1 : 1, 0, 0), 1e-12, "right normal");
        // The face's own surface is untouched.
        expect_near(f.right->geometry()->equation().point_normal(position(0, 1, 1)), vector(1, 0, 0),
                    1e-12, "face surface");
        EXPECT_EQ(b0.u_closure_of(), CLOSURE_OPEN);
        EXPECT_EQ(b0.left_off(), 0.0);
        EXPECT_EQ(b0.right_off(), 0.0);
    }
}

TEST_F(VarBlendTest, ASupportCurveMakesACurveOnSurfaceSupport) {
    std::unique_ptr<straight> lc(limited_line(position(1, 0, 0), y_axis, -10, 10));
    std::unique_ptr<curve> def(y_axis_line());
    // This kind never solves: set_save_slice answers 0 and eval_springs null. The test therefore
    // sees the base's construction alone and, at the end, the path of a failed slice.
    struct with_curves : var_blend_spl_sur {
        with_curves(FACE *l, curve *c, FACE *r, curve *d)
            : var_blend_spl_sur(l, c, r, nullptr, 1, d, interval(0, 8), new var_rad_two_ends(1, 2), nullptr, nullptr,
                                nullptr) {}
        int type() const override { return 9202; }
        char const *type_name() const override { return "testwithcurves"; }
        subtrans_object *copy() const override { return new with_curves(*this); }
        void debug(char const *, int, FILE *) const override {}
        v_bl_contacts *eval_springs(curve const &, int, int, v_bl_contacts *, int, int) const override {
            return nullptr;
        }
        int set_save_slice(double, int, v_bl_contacts *, int, int) const override { return 0; }
        void slice_derivs(int, v_bl_contacts *) const override {}
    };
    with_curves b(faces->left, lc.get(), faces->right, def.get());
    ASSERT_NE(b.left_sup()->support_cur(), nullptr);
    EXPECT_EQ(b.right_sup()->support_cur(), nullptr);
    // The support must hold a curve of its own, since the caller keeps and deletes the one it
    // passed.
    EXPECT_NE(b.left_sup()->support_cur(), lc.get());
    expect_near(b.left_sup()->support_cur()->eval_position(0.5), position(1, 0.5, 0), 1e-12, "support curve");
    EXPECT_EQ(b.convex(), 1);
    // The empty save slice holds its own copies of the supports' evaluators.
    v_bl_contacts const *s = b.saved_slice();
    ASSERT_NE(s, nullptr);
    // -1 marks a slice that has not been solved, as distinct from 0, which means positions without
    // derivatives.
    EXPECT_EQ(s->num_derivs, -1);
    ASSERT_NE(s->left_svec, nullptr);
    ASSERT_NE(s->right_svec, nullptr);
    // Were the evaluators shared, moving the slice's contacts would also move those of the
    // supports.
    EXPECT_NE(s->left_svec, b.left_sup()->svec());
    EXPECT_NE(s->right_svec, b.right_sup()->svec());
    EXPECT_EQ(s->left_cvec != nullptr, b.left_sup()->cvec() != nullptr);
    // No slice: evaluation fails with zeroed outputs.
    position P(7, 7, 7);
    EXPECT_EQ(b.evaluate(par_pos(0.5, 1), P), -1);
    expect_near(P, position(0, 0, 0), 0.0, "zeroed");
}

TEST_F(VarBlendTest, TheVClosureFollowsTheDefiningCurveWhenTheRangeCoversIt) {
    // The table holds plain pointers. Each loop turn takes its row's curve into a unique_ptr, so a
    // row can be used once.
    struct ccase {
        char const *what;
        curve *def;
        interval range;
        int want;
    };
    bs3_curve ring = nullptr;
    {
        // A closed, not periodic, curve: a square loop as a degree-one B-spline.
        position const pts[5] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0),
                                 position(0, 0, 0)};
        double const knots[5] = {0, 1, 2, 3, 4};
        ring = bs3_curve_from_ctrlpts(1, 0, 1, 0, 5, pts, nullptr, resabs, 5, knots, resnor);
    }
    ccase const cases[] = {
        {"a periodic curve's whole period", new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0),
         interval(0, TWO_PI), CLOSURE_PERIODIC},
        {"a closed curve's whole range", new intcurve(ring, 0.0), interval(0, 4), CLOSURE_CLOSED},
        {"an open curve's whole range", limited_line(position(0, 0, 0), y_axis, 0, 8), interval(0, 8), CLOSURE_OPEN},
        {"part of a periodic curve", new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0),
         interval(0, 3), CLOSURE_OPEN},
    };
    for (ccase const &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<curve> def(c.def);
        // A guard on the table itself: the curve must be closed unless the row expects an open
        // blend, with the periodic curve's partial range as the exception. That row is recognised
        // by the word "part" in its label, so changing the label changes the check.
        ASSERT_EQ(def->closed() != 0, c.want != CLOSURE_OPEN || strstr(c.what, "part") != nullptr);
        closed_form_blend b(faces->left, faces->right, def.get(), c.range, new var_rad_two_ends(1, 2));
        EXPECT_EQ(b.v_closure_of(), c.want);
    }
}

TEST_F(VarBlendTest, ACopyOwnsItsSlicingCurveAndAChainlessSaveSlice) {
    // The slicing curve, the saved slice and its evaluators must all be separate objects in the
    // copy, because each blend releases its own.
    std::unique_ptr<curve> def(y_axis_line());
    closed_form_blend b(faces->left, faces->right, def.get(), interval(0, 8), new var_rad_two_ends(1, 2), nullptr,
                        nullptr, limited_line(position(0, 0, 5), y_axis, -20, 20));
    b.calibrate_radius(0, 8);
    ASSERT_NE(b.get_slice(3.0, 2), nullptr);
    // A copy that took over this link would leave two blends owning the same chained slice. The
    // copy keeps the slice's v and level count but starts with no chain.
    b.slice()->next = new v_bl_contacts;  // a chain the blend owns
    std::unique_ptr<closed_form_blend> c(static_cast<closed_form_blend *>(b.copy()));
    ASSERT_NE(c->slicing(), nullptr);
    EXPECT_NE(c->slicing(), b.slicing());
    ASSERT_NE(c->slice(), nullptr);
    EXPECT_NE(c->slice(), b.slice());
    EXPECT_EQ(c->slice()->next, nullptr);
    EXPECT_EQ(c->slice()->v, 3.0);
    EXPECT_EQ(c->slice()->num_derivs, 2);
    EXPECT_NE(c->slice()->left_svec, b.slice()->left_svec);
    // The copy answers from its own cache.
    int const solves = c->solves;
    EXPECT_EQ(c->get_slice(3.0, 2), c->slice());
    EXPECT_EQ(c->solves, solves);
    // Both destructors run here; the sanitizer sees a double free or a leak.
}

// ---- radii

TEST_F(VarBlendTest, RadiusReads) {
    {
        SCOPED_TRACE("all four outputs null: nothing happens");
        // The counting radius and the blend's solve counter together show which source answered:
        // the function, the saved slice, or neither.
        auto b = make_blend(*faces, new counting_radius(1, 2));
        counting_radius const *cr = static_cast<counting_radius const *>(b->left_rad());
        int const before = cr->calls;
        b->left_radius(4.0, nullptr, nullptr, nullptr, nullptr);
        b->right_radius(4.0, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(cr->calls, before);
        EXPECT_EQ(b->solves, 0);
    }
    {
        SCOPED_TRACE("at the cached slice's v the slice answers");
        auto b = make_blend(*faces, new counting_radius(1, 2));
        counting_radius const *cr = static_cast<counting_radius const *>(b->left_rad());
        ASSERT_NE(b->get_slice(4.0, 2), nullptr);
        // The slice holds values the radius function would not give: the cache must answer.
        b->slice()->left_rad = 9.0;
        b->slice()->left_rad_v = 8.0;
        int const before = cr->calls;
        double r = 0, rv = 0, rvv = -1;
        b->left_radius(4.0, &r, &rv);
        EXPECT_EQ(r, 9.0);
        b->left_radius(4.0 + 0.5 * resmch, &r, &rv);
        EXPECT_EQ(r, 9.0);
        EXPECT_EQ(rv, 8.0);
        EXPECT_EQ(cr->calls, before);
        // Three levels are more than the slice holds: the function answers.
        double rvvv = -1;
        // The slice holds two levels and the fourth output asks for three, so the answer comes
        // whole from the function in a single call. The planted values must not be mixed in.
        b->left_radius(4.0, &r, &rv, &rvv, &rvvv);
        EXPECT_EQ(cr->calls, before + 1);
        EXPECT_DOUBLE_EQ(r, 1.5);
        EXPECT_DOUBLE_EQ(rv, 0.125);
        EXPECT_EQ(rvv, 0.0);
        // Beyond resmch the function answers.
        b->left_radius(4.0 + 2 * resmch, &r);
        EXPECT_EQ(cr->calls, before + 2);
    }
    {
        SCOPED_TRACE("the elliptical form through its two-sided eval");
        // The blend takes this radius, so the expected values are read through the pointer the
        // blend holds. This form answers for each side separately, chosen by the second argument
        // of eval.
        var_rad_rot_ellipse *e = new var_rad_rot_ellipse(2, 3, 1, 1.5, 0.2, 0.4, 1);
        auto b = make_blend(*faces, e);
        var_rad_rot_ellipse const *held = static_cast<var_rad_rot_ellipse const *>(b->left_rad());
        for (int left : {1, 0}) {
            double want[4], got[4];
            held->eval(2.5, left, &want[0], &want[1], &want[2], &want[3]);
            if (left)
                b->left_radius(2.5, &got[0], &got[1], &got[2], &got[3]);
            else
                b->right_radius(2.5, &got[0], &got[1], &got[2], &got[3]);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(got[k], want[k]) << left << " " << k;
        }
    }
    {
        SCOPED_TRACE("an explicit form through eval; the right side its own function");
        // At v = 2 the left radius is 1 + 2/8 = 1.25 and the right one is 3 - 2 * 2/8 = 2.5, with
        // slopes 1/8 and -1/4. radius() without a side gives the left value, and no slice is
        // solved for explicit forms.
        auto b = make_blend(*faces, new var_rad_two_ends(1, 2), new var_rad_two_ends(3, 1));
        double r = 0, rv = 0;
        b->left_radius(2.0, &r, &rv);
        EXPECT_DOUBLE_EQ(r, 1.25);
        EXPECT_DOUBLE_EQ(rv, 0.125);
        b->right_radius(2.0, &r, &rv);
        EXPECT_DOUBLE_EQ(r, 2.5);
        EXPECT_DOUBLE_EQ(rv, -0.25);
        b->radius(2.0, &r);
        EXPECT_DOUBLE_EQ(r, 1.25);
        EXPECT_EQ(b->solves, 0);
    }
    {
        SCOPED_TRACE("a fixed width from the slice, 0 without one");
        // The kind's closed form reads its radii from two-ends functions kept aside.
        struct fixed_kind : closed_form_blend {
            using closed_form_blend::closed_form_blend;
            // The closed-form solve runs first and fills the slice; the radii are then replaced by
            // 0.75, a value the width 1.5 function is not asked for. When the solve fails the
            // slice is left alone.
            int set_save_slice(double v, int n, v_bl_contacts *g, int a, int c) const override {
                int const ok = closed_form_blend::set_save_slice(v, n, g, a, c);
                if (ok)
                    save_slice->left_rad = save_slice->right_rad = 0.75;
                return ok;
            }
        };
        std::unique_ptr<curve> def(y_axis_line());
        fixed_kind b(faces->left, faces->right, def.get(), interval(0, 8), new var_rad_fixed_width(1.5),
                     new var_rad_two_ends(1, 1));
        // radii() of the closed form needs an eval: fixed width evaluates as the base answers.
        b.fail_above = 5.0;
        // Slices above v = 5 fail. At v = 3 the read has to solve a slice to learn its radius,
        // which the count of one confirms; at v = 6 there is none and the answer is 0, not the
        // earlier 0.75.
        double r = -1;
        b.left_radius(3.0, &r);
        EXPECT_EQ(b.solves, 1);
        EXPECT_EQ(r, 0.75);
        b.left_radius(6.0, &r);
        EXPECT_EQ(r, 0.0);
        EXPECT_EQ(b.explicit_radius(), 0);
        EXPECT_EQ(b.implicit_radius(), 1);
    }
}

TEST_F(VarBlendTest, EndRadiiAndTheirSlopes) {
    // The argument 1 means the start of the range and 0 its end. Linear radii have the slope (2 -
    // 1) / 8 = 0.125 at both.
    auto b = make_blend(*faces, new var_rad_two_ends(1, 2));
    EXPECT_DOUBLE_EQ(b->end_radius(1), 1.0);
    EXPECT_DOUBLE_EQ(b->end_radius(0), 2.0);
    EXPECT_DOUBLE_EQ(b->end_rad_slope(1), 0.125);
    EXPECT_DOUBLE_EQ(b->end_rad_slope(0), 0.125);
    EXPECT_EQ(b->explicit_radius(), 1);
    // A functional radius r = 1 + t/4 + t^2/32: start 1, end 5, slopes 1/4 and 3/4.
    auto f = make_blend(*faces, new var_rad_functional(quadratic_radius(1, 0.25, 1.0 / 32)));
    EXPECT_NEAR(f->end_radius(1), 1.0, 1e-12);
    EXPECT_NEAR(f->end_radius(0), 5.0, 1e-12);
    EXPECT_NEAR(f->end_rad_slope(1), 0.25, 1e-12);
    EXPECT_NEAR(f->end_rad_slope(0), 0.75, 1e-12);
}

TEST_F(VarBlendTest, CalibrationTouchesEachFunctionOnce) {
    // A symmetric blend holds one function: calibrating twice over would be seen in its range.
    auto s = make_blend(*faces, new var_rad_two_ends(1, 2));
    EXPECT_EQ(s->left_rad(), s->right_rad());
    s->calibrate_radius(2, 6);
    double r = 0;
    s->left_rad()->eval(4.0, &r);
    EXPECT_DOUBLE_EQ(r, 1.5);
    auto t = make_blend(*faces, new var_rad_two_ends(1, 2), new var_rad_two_ends(4, 2),
                        new var_cross_section(ROUNDED_CHAMFER, 0.1, 0.3));
    // Moving the range to [0, 4] tells whether each function was reached. At v = 2 the right
    // radius is now 3, where [0, 8] would give 3.5, and the chamfer height is 0.2 instead of 0.15.
    t->calibrate_radius(0, 4);
    t->right_rad()->eval(2.0, &r);
    EXPECT_DOUBLE_EQ(r, 3.0);
    t->cross_sec()->chamfer_round_height()->eval(2.0, &r);
    EXPECT_DOUBLE_EQ(r, 0.2);
}

TEST_F(VarBlendTest, TheMinimumRadius) {
    // The answer is zero unless a radius goes below it. For the quadratic, r(4) = 1 - 8 + 4 = -3
    // while both ends are 1, so looking at the ends alone would miss it. The last row puts the dip
    // on the right to show that both sides are searched.
    struct mcase {
        char const *what;
        var_radius *left, *right;
        double want;
    };
    mcase const cases[] = {
        {"positive radii", new var_rad_two_ends(1, 2), nullptr, 0.0},
        // 5 - 8 (t - 4)^2 / 16 ... r = 1 + a t + c t^2 with its minimum -3 at t = 4.
        {"a functional radius dipping to -3", new var_rad_functional(quadratic_radius(1, -2, 0.25)), nullptr, -3.0},
        {"the right side dips", new var_rad_two_ends(1, 2), new var_rad_functional(quadratic_radius(1, -2, 0.25)),
         -3.0},
    };
    for (mcase const &c : cases) {
        SCOPED_TRACE(c.what);
        auto b = make_blend(*faces, c.left, c.right);
        EXPECT_NEAR(b->minimum_radius(), c.want, 1e-6);
    }
}

// ---- slicing planes

TEST_F(VarBlendTest, WithoutASlicingCurveThePlaneIsTheDefiningCurves) {
    std::unique_ptr<curve> helix(make_helix(2.0, 0.5, 0.0, 8.0));
    auto b = make_blend(*faces, new var_rad_two_ends(1, 2), nullptr, nullptr, helix->copy_curve());
    helix_shape const h{2.0, 0.5};
    struct pcase {
        // v is the parameter asked for and at the one at which the curve is expected to be
        // evaluated. They differ close to an end, where the evaluation moves resmch inside, and
        // beyond it, where it uses the end itself.
        double v, at;
        bool beyond;
    };
    pcase const cases[] = {
        {3.0, 3.0, false},
        {0.5 * resmch, resmch, false},  // near an end: resmch inside
        {-0.5 * resnor, resmch, false},
        {8.0 - 0.5 * resmch, 8.0 - resmch, false},
        {8.0 + 0.5 * resnor, 8.0 - resmch, false},
        {9.5, 8.0, true},                      // beyond an intcurve's end: the tangent line
        {-1.0, 0.0, true},
    };
    for (pcase const &c : cases) {
        SCOPED_TRACE(c.v);
        position P;
        vector d1, d2, d3;
        vector *d[3] = {&d1, &d2, &d3};
        b->get_slicing_plane(c.v, 3, &P, d);
        if (c.beyond) {
            // For v = 9.5 the point is B(8) + 1.5 B'(8). On that straight extension the first
            // derivative is constant, so the second and third must be exactly zero.
            expect_near(P, h.point(c.at) + (c.v - c.at) * h.deriv(c.at, 1), 1e-9, "tangent line");
            expect_near(d1, h.deriv(c.at, 1), 1e-12, "tangent");
            expect_near(d2, vector(0, 0, 0), 0.0, "second");
            expect_near(d3, vector(0, 0, 0), 0.0, "third");
        } else {
            expect_near(P, h.point(c.at), 1e-12, "point");
            expect_near(d1, h.deriv(c.at, 1), 1e-12, "normal");
            expect_near(d2, h.deriv(c.at, 2), 1e-12, "second");
        }
    }
    // Beyond the end with no place for the first derivative the point is still extended.
    position P;
    // The extension needs the end's tangent even when the caller asks for none, so the derivative
    // has to be found internally here.
    b->get_slicing_plane(9.5, 0, &P, nullptr);
    expect_near(P, h.point(8.0) + 1.5 * h.deriv(8.0, 1), 1e-9, "extended without derivatives");
    vector only;
    b->get_slicing_plane(3.0, &P, &only);
    expect_near(only, h.deriv(3.0, 1), 1e-12, "the two-vector form");
}

TEST_F(VarBlendTest, WithASlicingCurveThePlaneIsNormalToItAtTheFoot) {
    // The defining curve a helix, the slicing curve an ellipse round the same axis.
    std::unique_ptr<curve> helix(make_helix(2.0, 0.5, 0.0, 8.0));
    // The ellipse is tilted and off the helix's axis, so the foot moves unevenly with v and its
    // higher derivatives do not vanish.
    ellipse *e = new ellipse(position(0.3, -0.2, 1.0), normalise(vector(0.1, 0.2, 1)), vector(3, 0, 0), 0.8);
    auto b = make_blend(*faces, new var_rad_two_ends(1, 2), nullptr, nullptr, helix->copy_curve(), e);
    helix_shape const h{2.0, 0.5};
    auto plane = [&](double v, position &F, vector d[3]) {
        vector *s[3] = {&d[0], &d[1], &d[2]};
        b->get_slicing_plane(v, 3, &F, s);
    };
    for (double v : {1.0, 2.5, 4.0}) {
        SCOPED_TRACE(v);
        position F;
        vector d[3];
        plane(v, F, d);
        // F is on the slicing curve and the plane through F with normal D' at F contains B(v).
        position foot;
        unit_vector T;
        vector curv;
        // F is already on the slicing curve, so its perpendicular foot is F again, and the call is
        // used for the unit tangent T there. The plane condition is then (B(v) - F) % T = 0.
        b->slicing()->point_perp(F, foot, T, curv);
        expect_near(foot, F, 1e-9, "on the slicing curve");
        EXPECT_NEAR((h.point(v) - F) % T, 0.0, 1e-9);
        // F travels along the slicing curve, so its v-derivative must be parallel to T. The
        // operator * between vectors is the cross product, which vanishes for parallel ones.
        EXPECT_NEAR((normalise(d[0]) * T).len(), 0.0, 1e-9);
        // The derivatives are those of F along v.
        double const step = 1e-4;
        position Fp, Fm;
        vector dp[3], dm[3];
        plane(v + step, Fp, dp);
        plane(v - step, Fm, dm);
        // Each derivative is compared with the difference of the one below it, starting from the
        // foot itself. This catches an error of the chain rule that a wrong but consistent pair
        // would hide.
        expect_near(d[0], (Fp - Fm) / (2 * step), 1e-6, "F'");
        expect_near(d[1], (dp[0] - dm[0]) / (2 * step), 1e-6, "F''");
        expect_near(d[2], (dp[1] - dm[1]) / (2 * step), 1e-6, "F'''");
    }
}

TEST_F(VarBlendTest, ADegenerateFootEquationStopsWithTheFootAndTheCurvesDerivatives) {
    // A slicing circle round the defining line's point: every point of it is a foot, the
    // equation for s' degenerates (D' . D' = D'' . (B - F) for a circle centred on B).
    std::unique_ptr<curve> def(y_axis_line());
    // The circle is centred on B(2) = (0, 2, 0) and lies in the plane z = 0, so B - F is a radius
    // and is perpendicular to the circle's tangent wherever F is.
    ellipse *ring = new ellipse(position(0, 2, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    auto b = make_blend(*faces, new var_rad_two_ends(1, 2), nullptr, nullptr, def.release(), ring);
    position F;
    vector d1(9, 9, 9), d2(9, 9, 9);
    vector *d[2] = {&d1, &d2};
    b->get_slicing_plane(2.0, 2, &F, d);
    // The equation does not determine which point of the circle is chosen, so only its distance
    // from the centre is checked. The derivatives then fall back to those of the defining line,
    // (0, 1, 0) and zero.
    EXPECT_NEAR((F - position(0, 2, 0)).len(), 1.0, 1e-9);
    expect_near(d1, vector(0, 1, 0), 1e-12, "the defining curve's tangent");
    expect_near(d2, vector(0, 0, 0), 1e-12, "its second derivative");
}

TEST_F(VarBlendTest, TheSpineParameterOfAPoint) {
    std::unique_ptr<curve> helix(make_helix(2.0, 0.5, 0.0, 8.0));
    helix_shape const h{2.0, 0.5};
    {
        SCOPED_TRACE("without a slicing curve: the foot on the defining curve");
        auto b = make_blend(*faces, new var_rad_two_ends(1, 2), nullptr, nullptr, helix->copy_curve());
        for (double v : {1.0, 3.3, 6.0}) {
            // A point off the helix along its principal normal, which keeps the foot.
            position const X = h.point(v) + 0.5 * h.deriv(v, 2);
            double got = -1;
            b->param_from_plane_point(X, NULL_REF, &got);
            EXPECT_NEAR(got, v, 1e-7);
            b->param_from_plane_point(X, v + 0.2, &got);
            EXPECT_NEAR(got, v, 1e-7);
        }
    }
    {
        SCOPED_TRACE("with a slicing curve: the parameter whose plane holds the point");
        straight *axis = limited_line(position(0, 0, -10), z_axis, -30, 30);
        auto b = make_blend(*faces, new var_rad_two_ends(1, 2), nullptr, nullptr, helix->copy_curve(), axis);
        // The planes are z = const: the helix point at that height.
        for (double v : {1.0, 4.0, 7.0}) {
            // The point is well off the helix, and only its height counts: z = 0.5 v selects the
            // plane. For v = 4 that is z = 2, whatever x and y are.
            position const X(5.0, -3.0, 0.5 * v);
            double got = -1;
            b->param_from_plane_point(X, v + 0.1, &got);
            EXPECT_NEAR(got, v, 1e-7);
        }
    }
    {
        SCOPED_TRACE("no plane of the slicing curve meets the defining curve: the foot on it");
        // Planes x = const; the defining line lies in x = 0.
        straight *across = limited_line(position(0, 0, 0), x_axis, -30, 30);
        // The plane through the point is x = 3 and never meets the line, so the search has no
        // solution. The foot of (3, 5, 1) on the y axis gives 5, away from the guess of 4.
        auto b = make_blend(*faces, new var_rad_two_ends(1, 2), nullptr, nullptr, y_axis_line(), across);
        double got = -1;
        b->param_from_plane_point(position(3, 5, 1), 4.0, &got);
        EXPECT_NEAR(got, 5.0, 1e-9);
    }
}

// ---- evaluation

TEST_F(VarBlendTest, TheFixtureAtVFourAgainstTheBallsClosedForm) {
    // At v = 4 the radius is 1.5, the ball's centre is (1.5, 4, 1.5) and the contacts are (1.5, 4,
    // 0) and (0, 4, 1.5). The point halfway has x = z = 1.5 (1 - 0.70711) = 0.43934.
    auto b = make_blend(*faces, new var_rad_two_ends(1, 2));
    struct ecase {
        char const *what;
        double u;
        int order;  // 0 the point, 1 P_u, 2 P_v
        vector want;
    };
    // P_u(0) is 2 g (X - P_L) with g = 0.70711 and the corner at x = 0, so its x is -1.41421 * 1.5
    // = -2.12132. The v-derivatives scale with the radius slope 0.125: halfway they are 0.125 (1 -
    // 0.70711) = 0.03661.
    ecase const cases[] = {
        {"P(0.5)", 0.5, 0, vector(0.4393398282201787, 4, 0.4393398282201787)},
        {"P(0.25)", 0.25, 0, vector(0.947857935657191, 4, 0.10531754840635456)},
        {"P(0)", 0.0, 0, vector(1.5, 4, 0)},
        {"P(1)", 1.0, 0, vector(0, 4, 1.5)},
        {"P_u(0)", 0.0, 1, vector(-2.1213203435596424, 0, 0)},
        {"P_v(0)", 0.0, 2, vector(0.125, 1, 0)},
        {"P_v(1)", 1.0, 2, vector(0, 1, 0.125)},
        {"P_v(0.5)", 0.5, 2, vector(0.03661165235168157, 1, 0.03661165235168157)},
    };
    for (ecase const &c : cases) {
        SCOPED_TRACE(c.what);
        surface_jet const j = jet_at(*b, c.u, 4.0, 1);
        EXPECT_EQ(j.got, 1);
        vector const got = c.order == 0 ? j.P - position(0, 0, 0) : j.d[0][c.order - 1];
        expect_near(got, c.want, 1e-9, c.what);
    }
    for (double u = 0.0; u <= 1.0; u += 0.125) {
        position P;
        ASSERT_EQ(b->evaluate(par_pos(u, 4.0), P), 0);
        EXPECT_NEAR((P - position(1.5, 4, 1.5)).len(), 1.5, 1e-12) << u;
    }
    // The calls differ in u and ask for one level at most after the first one has asked for one,
    // so a single solve must serve them all. The slice depends on v alone.
    EXPECT_EQ(b->solves, 1);
}

// Every derivative of order k against central differences of those of order k - 1.
void expect_derivatives_match_differences(var_blend_spl_sur const &b, double u, double v) {
    // Works on the finished surface, so it covers the slice's derivatives, the section's and the
    // rational evaluation together. It returns void because ASSERT_EQ needs that.
    double const h = 1e-5;
    surface_jet const j = jet_at(b, u, v, 3);
    ASSERT_EQ(j.got, 3);
    // The four neighbours are taken with all their derivatives, since each order is compared with
    // differences of the one below. Those in v move off the cached slice and need solves of their
    // own.
    surface_jet const up = jet_at(b, u + h, v), um = jet_at(b, u - h, v);
    surface_jet const vp = jet_at(b, u, v + h), vm = jet_at(b, u, v - h);
    expect_near(j.d[0][0], (up.P - um.P) / (2 * h), 1e-6, "P_u");
    expect_near(j.d[0][1], (vp.P - vm.P) / (2 * h), 1e-6, "P_v");
    for (int k = 2; k <= 3; ++k)
        for (int i = 0; i <= k; ++i) {
            // i v-derivatives: of the order k - 1 one with i - 1 v-derivatives along v, or
            // with i along u.
            vector const diff = i > 0 ? (vp.d[k - 2][i - 1] - vm.d[k - 2][i - 1]) / (2 * h)
                                      : (up.d[k - 2][0] - um.d[k - 2][0]) / (2 * h);
            expect_near(j.d[k - 1][i], diff, 2e-5, (std::to_string(k) + " " + std::to_string(i)).c_str());
        }
}

TEST_F(VarBlendTest, DerivativesToTheThirdAgreeWithDifferences) {
    // The second row uses two quadratics whose order changes along the blend: the radii are 1.28
    // and 1.44 at v = 2, but 2.155 and 1.5275 at v = 5.5. The unequal corner is thus tried with
    // either side the larger.
    struct dcase {
        char const *what;
        var_radius *left, *right;
        var_cross_section *xs;
    };
    dcase const cases[] = {
        {"the fixture", new var_rad_two_ends(1, 2), nullptr, nullptr},
        {"curved radii, unequal", new var_rad_functional(quadratic_radius(1, 0.1, 0.02)),
         new var_rad_functional(quadratic_radius(1.5, -0.05, 0.01)), nullptr},
        {"thumbweights", new var_rad_functional(quadratic_radius(1, 0.1, 0.02)), nullptr,
         new var_cross_section(THUMBWEIGHTS, 0.6, 1.4)},
        {"a rounded chamfer", new var_rad_functional(quadratic_radius(1, 0.1, 0.02)), nullptr,
         new var_cross_section(ROUNDED_CHAMFER, 0.1, 0.2)},
    };
    for (dcase const &c : cases) {
        SCOPED_TRACE(c.what);
        auto b = make_blend(*faces, c.left, c.right, c.xs);
        for (double u : {0.0, 0.3, 0.8})
            for (double v : {2.0, 5.5})
                expect_derivatives_match_differences(*b, u, v);
    }
}

TEST_F(VarBlendTest, EvaluateAnswersTheLevelsItCouldReach) {
    struct lcase {
        // The answer is the least of what is asked, what the kind can solve and three. Asking for
        // 5 of a three-level kind gives 3, and asking for 3 of a one-level kind gives 1.
        int asked, kind_levels, want;
    };
    lcase const cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 3}, {5, 3, 3}, {3, 1, 1}, {2, 0, 0}};
    for (lcase const &c : cases) {
        SCOPED_TRACE(std::to_string(c.asked) + " " + std::to_string(c.kind_levels));
        auto b = make_blend(*faces, new var_rad_two_ends(1, 2));
        b->levels = c.kind_levels;
        // Row 5 would hold the six derivatives of order five, so there is room for the whole
        // request even where the evaluation is expected to stop earlier.
        vector d[5][6];
        vector *slots[5] = {d[0], d[1], d[2], d[3], d[4]};
        position P;
        EXPECT_EQ(b->evaluate(par_pos(0.5, 4), P, slots, c.asked), c.want);
    }
    // No slice, or no section: -1 and the outputs zeroed.
    for (int failing : {0, 1}) {
        auto b = make_blend(*faces, new var_rad_two_ends(1, 2),
                            nullptr, failing ? new var_cross_section(G2_CONTINUOUS) : nullptr);
        // The first pass fails in the slice, as v = 4 is above 1. The second lets the slice
        // succeed and fails afterwards, because the form has no section. Callers must see the same
        // answer from both.
        b->fail_above = failing ? 100.0 : 1.0;
        vector d1[2] = {vector(9, 9, 9), vector(9, 9, 9)};
        vector *slots[1] = {d1};
        position P(9, 9, 9);
        EXPECT_EQ(b->evaluate(par_pos(0.5, 4), P, slots, 1), -1);
        expect_near(P, position(0, 0, 0), 0.0, "P");
        expect_near(d1[0], vector(0, 0, 0), 0.0, "P_u");
        expect_near(d1[1], vector(0, 0, 0), 0.0, "P_v");
    }
}

// The checker is installed as a plain function pointer and cannot carry state, so the count lives
// at namespace scope and is reset before each measured loop.
int polls = 0;
void counting_checker(char const *name) {
    // Polls made under another name are not counted, so work elsewhere cannot disturb the numbers.
    if (name != nullptr && strcmp(name, "surface_evaluator") == 0)
        ++polls;
}

TEST_F(VarBlendTest, OnePollPerThousandEvaluations) {
    auto b = make_blend(*faces, new var_rad_two_ends(1, 2));
    set_obri_interrupt_checker(counting_checker);
    polls = 0;
    position P;
    // At one poll in a thousand calls, 5005 evaluations give about five polls. Repeating one (u,
    // v) keeps the slice cached, so the loop is cheap and the count reflects the calls themselves.
    for (int i = 0; i < 5005; ++i)
        b->evaluate(par_pos(0.5, 4), P);
    int const by_evaluate = polls;
    polls = 0;
    for (int i = 0; i < 3003; ++i)
        b->param(position(1, 4, 1), par_pos(0.5, 4));
    // The checker is removed before the results are judged, so that later tests run without it.
    set_obri_interrupt_checker(nullptr);
    EXPECT_GE(by_evaluate, 4);
    EXPECT_LE(by_evaluate, 5);
    EXPECT_GE(polls, 2);
}

// ---- the slice cache

TEST_F(VarBlendTest, TheSliceCache) {
    auto b = make_blend(*faces, new var_rad_two_ends(1, 2));
    struct scase {
        // solves counts from the start, the first request included, while raises_after_first
        // counts only what the second request adds. levels limits how many derivatives the kind
        // can supply.
        char const *what;
        double v0, v1;
        int n0, n1, levels;
        int solves, raises_after_first;
    };
    // In the third row the slice at v = 2 goes from no derivatives to three without a new solve.
    // In the last the kind stops at one level, so raising the cached slice fails, a second solve
    // follows and its raise is counted too, giving two of each.
    scase const cases[] = {
        {"v and v + resmch/2 solve once", 2.0, 2.0 + 0.5 * resmch, 1, 1, 3, 1, 0},
        {"v and v + 2 resmch twice", 2.0, 2.0 + 2 * resmch, 1, 1, 3, 2, 1},
        {"a higher level at v raises it", 2.0, 2.0, 0, 3, 3, 1, 1},
        {"a level the kind cannot reach solves again", 2.0, 2.0, 1, 3, 1, 2, 2},
    };
    for (scase const &c : cases) {
        SCOPED_TRACE(c.what);
        auto k = make_blend(*faces, new var_rad_two_ends(1, 2));
        k->levels = c.levels;
        ASSERT_NE(k->get_slice(c.v0, c.n0), nullptr);
        int const raises = k->raises;
        v_bl_contacts *s = k->get_slice(c.v1, c.n1);
        ASSERT_EQ(s, k->slice());
        EXPECT_EQ(k->solves, c.solves);
        EXPECT_EQ(k->raises - raises, c.raises_after_first);
        // The slice reports what it really holds: the request, cut to the kind's limit.
        EXPECT_EQ(s->num_derivs, c.n1 < c.levels ? c.n1 : c.levels);
    }
    b->fail_above = 3.0;
    EXPECT_EQ(b->get_slice(4.0, 0), nullptr);
    EXPECT_EQ(b->eval_springs(4.0, 0), nullptr);
    // The slice from eval_springs belongs to the caller and has evaluators of its own, so later
    // solves of the blend cannot change it. At v = 2 the radius is 1.25, which puts the centre at
    // (1.25, 2, 1.25).
    std::unique_ptr<v_bl_contacts> own(b->eval_springs(2.0, 2));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own.get(), b->slice());
    EXPECT_NE(own->left_svec, b->slice()->left_svec);
    EXPECT_EQ(own->next, nullptr);
    expect_near(own->off_pt, position(1.25, 2, 1.25), 1e-15, "centre");
}

TEST_F(VarBlendTest, TheSectionRecordOfTheBlendBase) {
    auto b = make_blend(*faces, new var_rad_two_ends(1, 2));
    {
        SCOPED_TRACE("na = nb = 0 with the normal asks one level");
        blend_section rec;
        // No derivatives are asked for, yet wanting the normal brings the slice to one level, and
        // the counts in the record report that level.
        b->compute_section(4.0, 0, 0, 1, rec, 0);
        EXPECT_EQ(b->slice()->num_derivs, 1);
        EXPECT_EQ(rec.v, 4.0);
        EXPECT_EQ(rec.spine_count, 1);
        EXPECT_EQ(rec.support_count, 1);
        expect_near(pd_point(rec.centre), position(1.5, 4, 1.5), 1e-15, "centre");
        expect_near(pd_point(rec.spine), position(0, 4, 0), 1e-15, "spine");
        expect_near(pd_point(rec.left), position(1.5, 4, 0), 1e-12, "left");
        expect_near(pd_point(rec.right), position(0, 4, 1.5), 1e-12, "right");
        expect_near(pd_derivs(rec.left)[0], vector(0.125, 1, 0), 1e-15, "left'");
        expect_near(pd_derivs(rec.centre)[0], vector(0.125, 1, 0.125), 1e-15, "centre'");
        // normalise((K - R) x (K - L)) = normalise((1.5, 0, 0) x (0, 0, 1.5)) = -y.
        expect_near(rec.tangent, vector(0, -1, 0), 1e-15, "normal");
    }
    {
        SCOPED_TRACE("three levels: the defining curve's own second and third derivatives");
        blend_section rec;
        // The larger of the two requests decides, so the spine gets three derivatives. The right
        // contact is (0, v, 1 + v/8), linear in v, so its third derivative is exactly zero.
        b->compute_section(4.0, 3, 2, 0, rec, 0);
        EXPECT_EQ(rec.spine_count, 3);
        expect_near(pd_derivs(rec.spine)[1], vector(0, 0, 0), 0.0, "B''");
        expect_near(pd_derivs(rec.right)[2], vector(0, 0, 0), 0.0, "right'''");
    }
    {
        SCOPED_TRACE("collinear contacts and centre: the slicing plane's normal");
        struct flat_kind : closed_form_blend {
            using closed_form_blend::closed_form_blend;
            // Moving the centre to the middle of the contacts at v = 4 makes K - R and K - L
            // opposite, so their cross product is zero and cannot give a normal. The slicing plane
            // supplies it, pointing along +y where the cross product gave -y.
            int set_save_slice(double v, int n, v_bl_contacts *g, int a, int c) const override {
                int const ok = closed_form_blend::set_save_slice(v, n, g, a, c);
                save_slice->off_pt = position(0.75, v, 0.75);  // on the chord
                return ok;
            }
        };
        std::unique_ptr<curve> def(y_axis_line());
        flat_kind k(faces->left, faces->right, def.get(), interval(0, 8), new var_rad_two_ends(1, 2));
        k.calibrate_radius(0, 8);
        blend_section rec;
        k.compute_section(4.0, 0, 0, 1, rec, 0);
        expect_near(rec.tangent, vector(0, 1, 0), 1e-15, "plane normal");
    }
    {
        SCOPED_TRACE("no slice: counts -1, points untouched");
        b->fail_above = 5.0;
        blend_section rec;
        // The centre and the counts are filled beforehand to tell what a failed call writes: v and
        // the counts change, the points do not. A reader of the record must therefore check the
        // counts first.
        pd_set_point(rec.centre, position(7, 7, 7));
        rec.spine_count = rec.support_count = 2;
        b->compute_section(6.0, 1, 1, 0, rec, 0);
        EXPECT_EQ(rec.v, 6.0);
        EXPECT_EQ(rec.spine_count, -1);
        EXPECT_EQ(rec.spine_count2, -1);
        EXPECT_EQ(rec.support_count, -1);
        expect_near(pd_point(rec.centre), position(7, 7, 7), 0.0, "untouched");
    }
}

// Reaches an intcurve's protected safe range.
struct safe_access : int_cur {
    // Naming the member through the derived class is what grants access to it. The resulting
    // pointer belongs to int_cur, so it can be applied to any int_cur object. The const_cast is
    // needed because the intcurve hands out a const reference.
    static void set(int_cur const &c, interval const &r) {
        const_cast<int_cur &>(c).*(&safe_access::safe_range) = r;
    }
};

TEST_F(VarBlendTest, TheBaseTellsGoodAndFailedSectionsApartAtTheSafeRangesEnds) {
    struct scase {
        // With failures above 7 the section at the upper safe end, 8, cannot be built while the
        // one at 0 can. Only the upper side of the legal range is then bounded, at 8 itself and
        // not at the 7 where the failures begin.
        double fail_above;
        bool end_illegal;
    };
    for (scase const c : {scase{100.0, false}, scase{7.0, true}}) {
        SCOPED_TRACE(c.fail_above);
        intcurve *helix = make_helix(2.0, 0.5, -5.0, 15.0);
        // The helix itself runs from -5 to 15, so the narrower safe range, not the end of the
        // curve, places the checks at 0 and 8.
        safe_access::set(helix->get_int_cur(), interval(0, 8));
        auto b = make_blend(*faces, new var_rad_two_ends(1, 2), nullptr, nullptr, helix);
        b->fail_above = c.fail_above;
        b->check_safe_range(0);
        EXPECT_FALSE(b->legal_range_of().bounded_below());
        EXPECT_EQ(b->legal_range_of().bounded_above(), c.end_illegal);
        if (c.end_illegal) {
            EXPECT_EQ(b->legal_range_of().end_pt(), 8.0);
        }
    }
}

// ---- the surface

TEST_F(VarBlendTest, AccurateDerivativesAreTheLeastOfItsParts) {
    // A curve and a plane answering chosen counts.
    struct counted_line : straight {
        // The count has to travel with copies, which make_copy sees to: the inherited version
        // could not know of it. The line is limited to [-20, 20], which covers the blend's range.
        int n;
        counted_line(int k) : straight(position(0, 0, 0), unit_vector(0, 1, 0)), n(k) { limit(interval(-20, 20)); }
        curve *make_copy() const override { return new counted_line(*this); }
        int accurate_derivs(interval const & = NULL_REF) const override { return n; }
    };
    struct counted_plane : plane {
        int n;
        counted_plane(position const &p, unit_vector const &u, int k) : plane(p, u), n(k) {}
        surface *make_copy() const override { return new counted_plane(*this); }
        int accurate_derivs(par_box const & = NULL_REF) const override { return n; }
    };
    struct acase {
        // The expected value is the least of 3, left_n - 1, right_n - 1 and def_n - 1. For 10, 3
        // and 2 that is the least of 3, 9, 2 and 1, so 1.
        int left_n, right_n, def_n, want;
    };
    acase const cases[] = {
        {10, 10, 10, 3},  // at most 3
        {10, 10, 3, 2},   // the defining curve's count less one
        {10, 10, 1, 0},
        {2, 10, 10, 1},   // a support's count less one
        {10, 3, 2, 1},    // the least of them
        {10, 2, 4, 1},
    };
    for (acase const c : cases) {
        SCOPED_TRACE(std::to_string(c.left_n) + " " + std::to_string(c.right_n) + " " + std::to_string(c.def_n));
        counted_line const def(c.def_n);
        // The planes are temporaries that end with this statement, so the count is later read from
        // copies the blend made.
        closed_form_blend b(counted_plane(position(0, 0, 0), unit_vector(0, 0, 1), c.left_n),
                            counted_plane(position(0, 0, 0), unit_vector(1, 0, 0), c.right_n), def, interval(0, 8),
                            new var_rad_two_ends(1, 2));
        EXPECT_EQ(b.accurate_derivs(), c.want);
    }
}

TEST_F(VarBlendTest, TheUParameterLineIsTheSection) {
    // The spline takes the blend over, hence the release. It hands back only a const surface, and
    // the cast is needed because the test changes fail_above later.
    spline hold(make_blend(*faces, new var_rad_two_ends(1, 2)).release());
    closed_form_blend *b = const_cast<closed_form_blend *>(static_cast<closed_form_blend const *>(hold.get_spl_sur()));
    std::unique_ptr<curve> line(b->u_param_line(4.0, hold));
    ASSERT_NE(line, nullptr);
    // The type is asserted before the static_cast below, which would otherwise be unchecked. A fit
    // tolerance of zero says that the curve is the section itself and not an approximation.
    ASSERT_EQ(line->type(), 11);
    intcurve const *ic = static_cast<intcurve const *>(line.get());
    EXPECT_EQ(ic->fitol(), 0.0);
    EXPECT_NE(dynamic_cast<par_int_cur const *>(&ic->get_int_cur()), nullptr);
    for (double u : {0.0, 0.3, 0.5, 1.0}) {
        position P;
        b->evaluate(par_pos(u, 4.0), P);
        expect_near(line->eval_position(u), P, 1e-12, "on the section");
    }
    b->fail_above = 5.0;
    // Raising no error, a parameter without a slice gives a null curve.
    EXPECT_EQ(b->u_param_line(6.0, hold), nullptr);
}

TEST_F(VarBlendTest, TransformAndShiftSolveAFreshSlice) {
    // Both changes are by nothing, so the point stays the same and only the state of the cache
    // shows what happened. The saved slice must be emptied and its chain released, and the same
    // point then costs a second solve.
    for (int shift : {0, 1}) {
        SCOPED_TRACE(shift);
        auto b = make_blend(*faces, new var_rad_two_ends(1, 2));
        position P;
        b->evaluate(par_pos(0.5, 4), P);
        ASSERT_EQ(b->solves, 1);
        b->slice()->next = new v_bl_contacts;
        if (shift)
            b->shift_v(0.0);
        else
            *b *= translate_transf(vector(0, 0, 0));
        EXPECT_EQ(b->slice()->num_derivs, -1);
        EXPECT_EQ(b->slice()->next, nullptr);
        b->evaluate(par_pos(0.5, 4), P);
        EXPECT_EQ(b->solves, 2);
    }
}

TEST_F(VarBlendTest, SplitInVGivesTheTwoRanges) {
    auto b = make_blend(*faces, new var_rad_two_ends(1, 2));
    ASSERT_EQ(b->make_approximating_surface(1e-3, interval(0, 8)), 1);
    spl_sur *pieces[2] = {nullptr, nullptr};
    b->split_v(3.0, pieces);
    // The lower piece is the blend itself, still owned by b, while the upper one is new and is
    // taken over below. Wrapping the first one too would delete it twice.
    ASSERT_EQ(pieces[0], b.get());
    ASSERT_NE(pieces[1], nullptr);
    std::unique_ptr<closed_form_blend> high(static_cast<closed_form_blend *>(pieces[1]));
    EXPECT_EQ(b->v_range_of(), interval(0, 3));
    EXPECT_EQ(high->v_range_of(), interval(3, 8));
    position P;
    // The upper piece keeps the radius function as calibrated over [0, 8]: at v = 6 it gives 1.75.
    // Calibrated anew over [3, 8] it would give 1 + 3/5 = 1.6.
    high->evaluate(par_pos(0.5, 6.0), P);
    EXPECT_NEAR((P - position(1.75, 6, 1.75)).len(), 1.75, 1e-12);
}

TEST_F(VarBlendTest, Equality) {
    auto a = make_blend(*faces, new var_rad_two_ends(1, 2));
    std::unique_ptr<closed_form_blend> same(static_cast<closed_form_blend *>(a->copy()));
    EXPECT_TRUE(*a == *same);
    auto sliced = make_blend(*faces, new var_rad_two_ends(1, 2), nullptr, nullptr, nullptr,
                             limited_line(position(0, 0, 5), y_axis, -20, 20));
    std::unique_ptr<closed_form_blend> sliced_copy(static_cast<closed_form_blend *>(sliced->copy()));
    // Slicing curves compare by identity: a copy holds another one.
    EXPECT_FALSE(*sliced == *sliced_copy);
    EXPECT_FALSE(*a == *sliced);
    struct other_kind : closed_form_blend {
        using closed_form_blend::closed_form_blend;
        // The kind differs from closed_form_blend in its name alone, so the name has to enter the
        // comparison.
        char const *type_name() const override { return "testotherkind"; }
    };
    std::unique_ptr<curve> def(y_axis_line());
    other_kind o(faces->left, faces->right, def.get(), interval(0, 8), new var_rad_two_ends(1, 2));
    EXPECT_FALSE(*a == o);
    EXPECT_STREQ(a->var_blend_spl_sur::type_name(), "varblendsplsur");
}

TEST_F(VarBlendTest, TheAnglesAreNotAnswered) {
    auto b = make_blend(*faces, new var_rad_two_ends(1, 2));
    double got = 0;
    // got starts at 0, so the -1 shows that the call returned its refusal value as well as
    // printing the message.
    EXPECT_EQ(printed([&] { got = b->blend_total_angle(position(0, 0, 0), z_axis, x_axis, y_axis); }),
              "ERROR: var_blend_spl_sur::blend_total_angle() was called\n");
    EXPECT_EQ(got, -1.0);
    EXPECT_EQ(printed([&] { got = b->blend_angle(z_axis, x_axis, y_axis); }),
              "ERROR: var_blend_spl_sur::blend_angle() was called\n");
    EXPECT_EQ(got, -1.0);
}

}  // namespace

namespace {

// ---- the solvers' shared geometry

TEST_F(VarBlendTest, ThreePlanes) {
    // want has meaning only where ok is 1. In the second row the planes are 2x + y = 4, 3y + z = 9
    // and x + 5z = 16, which meet in (1, 2, 3), so the normals need not have unit length.
    struct tcase {
        char const *what;
        position P1, P2, P3;
        vector N1, N2, N3;
        int ok;
        position want;
    };
    tcase const cases[] = {
        {"x = 1, y = 2, z = 3", position(1, 0, 0), position(0, 2, 0), position(0, 0, 3), vector(1, 0, 0),
         vector(0, 1, 0), vector(0, 0, 1), 1, position(1, 2, 3)},
        {"tilted normals, not unit", position(1, 2, 3), position(1, 2, 3), position(1, 2, 3), vector(2, 1, 0),
         vector(0, 3, 1), vector(1, 0, 5), 1, position(1, 2, 3)},
        {"two parallel planes", position(1, 0, 0), position(2, 0, 0), position(0, 0, 3), vector(1, 0, 0),
         vector(1, 0, 0), vector(0, 0, 1), 0, position(0, 0, 0)},
        {"a point 1/resabs away", position(2.0 / resabs, 0, 0), position(0, 0, 0), position(0, 0, 0),
         vector(1, 0, 0), vector(0, 1, 0), vector(0, 0, 1), 0, position(0, 0, 0)},
    };
    for (tcase const &c : cases) {
        SCOPED_TRACE(c.what);
        position X(9, 9, 9);
        // On failure the output must keep its old value, so X starts at 9. The last row's planes
        // do meet, at x = 2 / resabs, but that is too far out to be accepted.
        EXPECT_EQ(three_plane_point(c.P1, c.N1, c.P2, c.N2, c.P3, c.N3, &X), c.ok);
        if (c.ok) {
            expect_near(X, c.want, 1e-12, "point");
        } else {
            expect_near(X, position(9, 9, 9), 0.0, "untouched");
        }
    }
}

// A blend of the tests' kind between two given planes, for its evaluators.
std::unique_ptr<closed_form_blend> between(plane const &l, plane const &r) {
    // The radii are left uncalibrated, since the callers want the blend only as a source of
    // contact evaluators on the two planes.
    std::unique_ptr<curve> def(y_axis_line());
    return std::unique_ptr<closed_form_blend>(
        new closed_form_blend(l, r, *def, interval(0, 8), new var_rad_two_ends(1, 1)));
}

// Takes the parameters of P on the contact's own surface and sets the contact there. The point
// passed should lie on that surface, as it does in the calls below.
void place(SVEC *s, position const &P) { s->overwrite(s->sf().param(P)); }

TEST_F(VarBlendTest, TheCentreOfParallelOffsets) {
    {
        SCOPED_TRACE("same side, one estimate in the plane");
        auto b = between(plane(position(0, 0, 0), unit_vector(0, 0, 1)), plane(position(0, 0, 0.5), unit_vector(0, 0, 1)));
        v_bl_contacts s(b->slice());
        // The slicing plane is y = 3, written with a normal of length 2 to show that it need not
        // be a unit vector. plane_set marks the plane as filled in.
        s.plane_pt = position(0, 3, 0);
        s.plane_norm = vector(0, 2, 0);
        s.plane_set = 1;
        place(s.left_svec, position(0.2, 3, 0));
        place(s.right_svec, position(0.2, 3, 0.5));
        position X;
        EXPECT_EQ(parallel_offset_centre(&s, position(0.2, 3, 1), position(0.2, 3, 1), &X), 1);
        expect_near(X, position(0.2, 3, 1), 1e-15, "that point");
        // Estimates along one direction off the plane: their midpoint taken into it.
        EXPECT_EQ(parallel_offset_centre(&s, position(0.2, 3.2, 1), position(0.2, 3.1, 1), &X), 1);
        expect_near(X, position(0.2, 3, 1), 1e-15, "projected midpoint");
        // Directions that are not parallel.
        EXPECT_EQ(parallel_offset_centre(&s, position(0.5, 3, 1), position(-0.5, 4, 1.5), &X), 0);
        // A degenerate plane normal.
        s.plane_norm = vector(0, 0, 0);
        EXPECT_EQ(parallel_offset_centre(&s, position(0.2, 3.2, 1), position(0.2, 3.1, 1), &X), 0);
    }
    {
        SCOPED_TRACE("opposed, between the facing planes z = 0 and z = 2");
        auto b = between(plane(position(0, 0, 0), unit_vector(0, 0, 1)), plane(position(0, 0, 2), unit_vector(0, 0, -1)));
        v_bl_contacts s(b->slice());
        s.plane_pt = position(0, 3, 0);
        s.plane_norm = vector(0, 1, 0);
        s.plane_set = 1;
        place(s.left_svec, position(0.5, 3, 0));
        place(s.right_svec, position(0.5, 3, 2));
        position X;
        EXPECT_EQ(parallel_offset_centre(&s, position(0.5, 3, 1), position(0.5, 3, 1), &X), 1);
        // The plane z = 1 halfway between the supports and the slicing plane y = 3 share a whole
        // line, so x is not fixed by them and is not checked.
        EXPECT_NEAR(X.z(), 1.0, 1e-12);
        EXPECT_NEAR(X.y(), 3.0, 1e-12);
        // Offsets that do not reach one point leave no centre.
        EXPECT_EQ(parallel_offset_centre(&s, position(0.5, 3, 0.5), position(0.5, 3, 1.2), &X), 0);
    }
}

TEST_F(VarBlendTest, AContactRelaxesOntoTheFootOfAPoint) {
    auto b = between(plane(position(0, 0, 0), unit_vector(0, 0, 1)), plane(position(0, 0, 0), unit_vector(1, 0, 0)));
    v_bl_contacts s(b->slice());
    place(s.left_svec, position(0.5, 3, 0));
    // The contact starts at (0.5, 3, 0) and must move to the foot of (2, 1, 5) on z = 0. A nonzero
    // answer means success, and a null contact gives 0 instead of a crash.
    EXPECT_NE(relax_svec_to_point(s.left_svec, position(2, 1, 5)), 0);
    expect_near(s.left_svec->P(), position(2, 1, 0), 1e-9, "foot");
    EXPECT_EQ(relax_svec_to_point(nullptr, position(2, 1, 5)), 0);
    EXPECT_EQ(check_new_slice(&s, s.left_svec, position(0, 0, 0), position(0, 0, 0), position(0, 0, 0)), 1);
    struct fcase {
        double x;
        int want;
    };
    // The limit is a magnitude of 1e20 and is itself accepted, with either sign; 1.0000001e20 is
    // refused although it is an ordinary double. The value goes in through the last argument, with
    // zeros for the others.
    for (fcase const c : {fcase{1e20, 1}, fcase{-1e20, 1}, fcase{1.0000001e20, 0}, fcase{0.0, 1}}) {
        EXPECT_EQ(value_is_finite(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, &c.x), c.want) << c.x;
    }
}

}  // namespace

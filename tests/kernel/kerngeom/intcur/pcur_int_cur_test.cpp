// Parameter-space pictures of curves on surfaces: evaluation as the inversion of the space
// curve, the rates of the surface solve, the lifted approximation and its fit tolerance, the
// operations it refuses, and its traces.

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/pcur_int_cur.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

// Checks the (u, v, 0) curve that pcur_int_cur makes from a space curve and its pcurve. Evaluation
// results are mapped back through the surface and compared with the space curve, while the
// approximation and its tolerance are read through an intcurve wrapped round the same object.
// Several tests share the on_cylinder fixture, a circle lying on a cylinder. Failing operations
// run inside trapped, which gives the error number, or 0 when nothing was raised.
class PcurIntCur : public IntcurTest {};

// A cone with ratio 1, sine 0 and cosine 1 has no taper, so its radius is 2 at every height.
cone cylinder() { return cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0); }

// The circle of the cylinder at height 1, its pcurve, and the picture of both.
struct on_cylinder {
    // The order of these members matters: pc is built from circle and cyl, and d from circle and
    // pc, so each must be declared after what it uses.
    cone cyl = cylinder();
    ellipse circle{position(0, 0, 1), z_axis, vector(2, 0, 0), 1.0};
    pcurve pc{circle, cyl, 1e-6};
    held<pcur_int_cur> d{new pcur_int_cur(circle, pc)};
};

}  // namespace

TEST_F(PcurIntCur, EvaluationIsTheInversionOfTheSpaceCurve) {
    on_cylinder c;
    ASSERT_NE(c.pc.cur(), nullptr);
    EXPECT_STREQ(c.d->type_name(), "pcurcur");
    interval r = c.circle.param_range();
    for (int i = 0; i < 12; ++i) {
        // The 0.3 offset keeps the samples inside the range, from fraction 0.025 to about 0.942,
        // so t - h and t + h below never cross its ends.
        double t = r.interpolate((i + 0.3) / 12.0);
        position X;
        vector d1, d2, d3;
        vector *slots[3] = {&d1, &d2, &d3};
        // Three derivatives are requested but only two are supplied. The 7s make any write to the
        // third slot visible.
        d3 = vector(7, 7, 7);
        ASSERT_EQ(c.d->evaluate(t, X, slots, 3), 2);
        EXPECT_EQ(d3.x(), 7.0);  // never written
        EXPECT_EQ(X.z(), 0.0);
        par_pos uv(X.x(), X.y());
        // This tolerance is far tighter than the 1e-4 allowed against the pcurve below, so
        // returning the pcurve's approximate point could not be relied on to pass.
        expect_near(c.cyl.eval_position(uv), c.circle.eval_position(t), 1e-10, "inverted point");
        // Near the pcurve's own point: the same period.
        par_pos near = c.pc.eval_position(t);
        // A point a whole period away would map to the same place on the cylinder and pass the
        // check above; only this one rejects it.
        EXPECT_LT((uv - near).len(), 1e-4);
        // The rates carry the space curve's derivatives.
        vector Su[2];
        position S;
        c.cyl.eval(uv, S, Su);
        position P;
        vector P1, P2;
        c.circle.eval(t, P, P1, P2);
        // By the chain rule P' = u' Su + v' Sv, with u' and v' held in the x and y of d1.
        expect_near(d1.x() * Su[0] + d1.y() * Su[1], P1, 1e-9, "first rates");
        EXPECT_EQ(d1.z(), 0.0);
        EXPECT_EQ(d2.z(), 0.0);
        // Against differences of the picture.
        double const h = 1e-5;
        position Xa, Xb;
        c.d->evaluate(t + h, Xa);
        c.d->evaluate(t - h, Xb);
        expect_near((Xa - Xb) / (2 * h), d1, 1e-6, "difference");
    }
    EXPECT_EQ(c.d->param(c.d->eval_position(1.0)), c.circle.param(c.circle.eval_position(1.0)));
}

TEST_F(PcurIntCur, RatesOfTheSurfaceSolve) {
    // Each row solves D = x Su + y Sv. In "skew", (2, 1, 0) = 1 (1, 0, 0) + 1 (1, 1, 0); in
    // "regular" the z part of D lies outside the tangent plane and is dropped. Lengths of 1e-13
    // count as zero. For parallel vectors the longer one takes the whole rate: D % Sv / (Sv % Sv)
    // = 8 / 4 = 2, and the other rate is 0.
    struct row {
        char const *what;
        vector D, Su, Sv;
        double x, y;
    } const rows[] = {
        {"regular", vector(3, 4, 5), vector(1, 0, 0), vector(0, 1, 0), 3, 4},
        {"skew", vector(2, 1, 0), vector(1, 0, 0), vector(1, 1, 0), 1, 1},
        {"Su vanishes", vector(1, 4, 0), vector(0, 0, 0), vector(0, 2, 0), 0, 2},
        {"Sv vanishes", vector(6, 4, 0), vector(3, 0, 0), vector(0, 1e-13, 0), 2, 0},
        {"parallel, Sv longer", vector(4, 0, 0), vector(1, 0, 0), vector(2, 1e-14, 0), 0, 2},
        {"parallel, Su longer", vector(4, 0, 0), vector(2, 1e-14, 0), vector(1, 0, 0), 2, 0},
        {"both vanish", vector(1, 1, 1), vector(1e-13, 0, 0), vector(0, 1e-13, 0), 0, 0},
    };
    for (row const &r : rows) {
        // Starting from -1 shows that the expected zeros are really written, even when both
        // vectors vanish.
        double x = -1, y = -1;
        pcur_int_cur_rates(r.D, r.Su, r.Sv, x, y);
        EXPECT_NEAR(x, r.x, 1e-12) << r.what;
        EXPECT_NEAR(y, r.y, 1e-12) << r.what;
    }
}

// The approximation: the pcurve lifted, reversed when the pcurve is, moved by its offset; the
// fit tolerance never below the pcurve's own.
TEST_F(PcurIntCur, TheLiftedApproximationAndItsTolerance) {
    plane pl(position(0, 0, 0), z_axis);
    bs2_curve line = bs2_curve_make_line(par_pos(0, 0), par_pos(2, 1), 0.0, NULL_REF);
    bs2_curve_reparam(0.0, 1.0, line);
    pcurve plain(line, 0.01, pl);
    // The offset is added after the reversal, so moved runs from (2.5, 1.25) to (0.5, 0.25).
    pcurve moved = -plain + par_vec(0.5, 0.25);
    ASSERT_TRUE(moved.reversed());
    straight sc(position(0, 0, 0), x_axis, 1.0);
    held<pcur_int_cur> d(new pcur_int_cur(sc, moved));
    intcurve ic(d.d);
    bs3_curve c = ic.cur();
    interval r = moved.param_range();
    interval cr = bs3_curve_range(c);
    // The spline must share the pcurve's parameter range, because the loop below evaluates both at
    // the same t.
    EXPECT_NEAR(cr.start_pt(), r.start_pt(), 1e-12);
    EXPECT_NEAR(cr.end_pt(), r.end_pt(), 1e-12);
    for (double f : {0.0, 0.25, 1.0}) {
        double t = r.interpolate(f);
        par_pos want = moved.eval_position(t);
        expect_near(bs3_curve_position(t, c), position(want.u, want.v, 0.0), 1e-12);
    }
    // The x axis is not the image of moved, so the measured error may raise the tolerance; only
    // the lower bound is fixed.
    EXPECT_GE(ic.fitol(), 0.01);
    // Where the space curve lies on the pcurve's image, the tolerance is the pcurve's own.
    bs2_curve l2 = bs2_curve_make_line(par_pos(0, 0), par_pos(1, 0), 0.0, NULL_REF);
    bs2_curve_reparam(0.0, 1.0, l2);
    pcurve exact(l2, 0.003, pl);
    straight along(position(0, 0, 0), x_axis, 1.0);
    held<pcur_int_cur> e(new pcur_int_cur(along, exact));
    intcurve ie(e.d);
    EXPECT_EQ(ie.fitol(), 0.003);
}

// Transforming, reparametrising, shifting a pcurve that is not periodic and saving are refused,
// leaving the curve as it was; a periodic one shifts by its period.
TEST_F(PcurIntCur, RefusedOperationsLeaveTheCurveUnchanged) {
    int const unimpl = intcur_error("UNIMPL_PCUR_CUR");
    plane pl(position(0, 0, 0), z_axis);
    bs2_curve l2 = bs2_curve_make_line(par_pos(0, 0), par_pos(1, 0), 0.0, NULL_REF);
    bs2_curve_reparam(0.0, 1.0, l2);
    pcurve open(l2, 0.0, pl);
    straight along(position(0, 0, 0), x_axis, 1.0);
    held<pcur_int_cur> d(new pcur_int_cur(along, open));
    intcurve ic(d.d);
    // The comparison needs a separate copy: the curve's own spline compared with itself would
    // match even after a change.
    bs3_curve before = bs3_curve_copy(ic.cur());
    struct op {
        char const *what;
        std::function<void()> f;
    } const ops[] = {
        {"reparam", [&] { d->reparam(2.0, 1.0); }},
        {"transform", [&] { *d.d *= translate_transf(vector(1, 0, 0)); }},
        {"shift", [&] { d->shift(0.5); }},
    };
    // All three operations act on the same object, so a partial change left by one would also show
    // in the rows after it.
    for (op const &o : ops) {
        EXPECT_EQ(trapped(o.f), unimpl) << o.what;
        EXPECT_TRUE(bs3_curve_same(ic.cur(), before, 0.0)) << o.what;
    }
    bs3_curve_delete(before);
    EXPECT_STREQ(find_err_mess(unimpl), "unimplemented member function of pcur_int_cur called");

    on_cylinder c;
    double const per = c.pc.param_period();
    // With a period of zero the shift below would move nothing and prove nothing.
    ASSERT_NE(per, 0.0);
    interval r0 = c.d->param_range();
    EXPECT_EQ(trapped([&] { c.d->shift(per); }), 0);
    EXPECT_NEAR(c.d->param_range().start_pt(), r0.start_pt() + per, 1e-12);
}

TEST_F(PcurIntCur, SavingFailsAfterTheOpeningAndNoReaderExists) {
    on_cylinder c;
    set_versions(300);
    text_file f;
    init_subtype_io_table();
    int err = trapped([&] { c.d->save(); });
    // This runs even though the save failed, since trapped returns normally, so the table is not
    // left filled for later tests.
    empty_subtype_io_table();
    EXPECT_EQ(err, intcur_error("UNIMPL_PCUR_CUR"));
    // The brace and type name are written before the error is raised, so the record stays
    // unclosed.
    EXPECT_EQ(f.bytes(), "{ pcurcur ");
    EXPECT_EQ(search_subtype_table("pcurcur"), nullptr);
    // These two lookups show that the table is populated, so the null result for pcurcur means
    // that name is not registered.
    EXPECT_NE(search_subtype_table("parcur"), nullptr);
    EXPECT_NE(search_subtype_table("projcur"), nullptr);
}

// Copies and pieces keep the whole defining data; equality sees the pcurve.
TEST_F(PcurIntCur, CopySplitAndEquality) {
    on_cylinder c;
    held<pcur_int_cur> copy(static_cast<pcur_int_cur *>(c.d->copy()));
    EXPECT_TRUE(*copy.d == *c.d);
    // The copy has its own space curve, so the equality above compares values and not pointers.
    EXPECT_NE(copy->space_curve(), c.d->space_curve());
    interval r = c.d->param_range();
    double const t = r.interpolate(0.5);
    int_cur *pieces[2] = {nullptr, nullptr};
    copy->split(t, NULL_REF, pieces);
    ASSERT_NE(pieces[0], nullptr);
    ASSERT_NE(pieces[1], nullptr);
    // Split reuses the copy as one of the pieces. Only the other piece is new and needs a holder
    // of its own.
    pcur_int_cur *made = static_cast<pcur_int_cur *>(pieces[0] == copy.d ? pieces[1] : pieces[0]);
    held<pcur_int_cur> other(made);
    ASSERT_NE(made->space_curve(), nullptr);
    ASSERT_NE(made->picture_of(), nullptr);
    // The piece keeps the start of the full pcurve range; the pcurve is not trimmed at t.
    EXPECT_EQ(made->picture_of()->param_range().start_pt(), c.pc.param_range().start_pt());
    position X = made->eval_position(pieces[1]->param_range().interpolate(0.5));
    EXPECT_EQ(X.z(), 0.0);
}

TEST_F(PcurIntCur, EvaluationTraces) {
    on_cylinder c;
    auto traced = [&](unsigned level, int nd, bool with_pos) {
        return written([&](FILE *fp) {
            FILE *old = get_debug_file_ptr();
            set_debug_file_ptr(fp);
            // The trace level and debug file are global, so both are put back after the call and
            // the next row starts quiet.
            intcur_module_header.level = level;
            position X;
            vector d1, d2;
            vector *slots[2] = {&d1, &d2};
            c.d->evaluate(1.0, with_pos ? X : NULL_REF, slots, nd);
            intcur_module_header.level = 0;
            set_debug_file_ptr(old);
        });
    };
    // Level 20 prints nothing, 30 adds the arguments and results, and 40 adds the curve and
    // surface derivatives. The third row asks for one derivative and no position: the
    // second-derivative lines disappear and the pcurve position is printed, which it is not when a
    // position is requested.
    struct row {
        unsigned level;
        int nd;
        bool pos;
        std::vector<char const *> present, absent;
    } const rows[] = {
        {30, 2, true,
         {"Inside pcur_int_cur::evaluate()\nparam = 1.000000\nnderiv = 2\nside = 2\n", "pcur_int_cur::evaluate(), pos = ",
          "pcur_int_cur::evaluate(), deriv[0] = ", "pcur_int_cur::evaluate(), deriv[1] = "},
         {"\tcur_pos: ", "\tsur_deriv:"}},
        {40, 2, true, {"\tcur_pos: ", "\tcur_deriv: ", "\tcur_dderiv: ", "\tsur_deriv:\n ", "\tsur_dderiv:\n "}, {"\tpcur_pos: "}},
        {40, 1, false, {"\tcur_deriv: ", "\tpcur_pos: ", "deriv[0] = "}, {"\tcur_dderiv: ", "sur_dderiv", "deriv[1]"}},
        {20, 2, true, {}, {"Inside pcur_int_cur"}},
    };
    for (row const &r : rows) {
        std::string text = traced(r.level, r.nd, r.pos);
        // Each string may appear anywhere in the trace, so the order of the lines is not checked.
        for (char const *p : r.present)
            EXPECT_NE(text.find(p), std::string::npos) << r.level << " " << p << "\n" << text;
        for (char const *a : r.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << r.level << " " << a;
    }
}

// Subset curves and curve extension: which curve zk_extend_curve gives back, the tangent and
// mirror continuations against their closed forms and differences, the errors, the exact
// intcurve case, the saved record by version and the refused records.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "kernel/derived/subset_int_cur.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

namespace {

using namespace intcur_test;

using SubsetIntCurTest = IntcurTest;

// Finds the number from the module and the identifier, so the tests name errors and never fix
// their numbers.
int intcur_error(char const *ident) { return error_number("kernel/kerngeom/intcur", ident); }

// Radius 2 with the angle as parameter, starting at (2, 0, 0). Its derivative has length 2, so a
// mix-up of parameter and arc length shows.
ellipse const arc_circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);

// The plane that contains the circle, used as the surface of the inexact arc.
plane const ground(position(0, 0, 0), unit_vector(0, 0, 1));

// The circle of radius 2 over [0, 1.5] as an intcurve on its plane whose fit is not exact.
intcurve inexact_arc() {
    // Only receives the tolerance reached; the curve is given 1e-5 instead. A tolerance above 0 is
    // what makes an extension a subset_int_cur, where an exact curve would have its B-spline
    // extended.
    double got = 0.0;
    bs3_curve b = bs3_curve_make_cur(arc_circle, 0.0, 1.5, 1e-6, got);
    return intcurve(b, 1e-5, ground);
}

// Null when the curve is no intcurve or when it holds another kind of int_cur, so tests also use
// it to show that no subset curve was made.
subset_int_cur const *subset_of(curve const *c) {
    intcurve const *ic = dynamic_cast<intcurve const *>(c);
    return ic ? dynamic_cast<subset_int_cur const *>(&ic->get_int_cur()) : nullptr;
}

TEST_F(SubsetIntCurTest, WhatComesBack) {
    straight const line(position(1, 2, 3), unit_vector(1, 0, 0));
    // A straight line already continues with its own curvature, so the result is the same line
    // with a wider range and no procedural curve.
    std::unique_ptr<curve> limited(zk_extend_curve(line, interval(0, 1), interval(-1, 3), CURVE_EXTENSION_CURVATURE));
    ASSERT_NE(limited, nullptr);
    EXPECT_STREQ(limited->type_name(), "straight");
    EXPECT_EQ(limited->param_range(), interval(-1, 3));
    std::unique_ptr<curve> tangent(zk_extend_curve(line, interval(0, 1), interval(-1, 3), CURVE_EXTENSION_TANGENT));
    ASSERT_NE(subset_of(tangent.get()), nullptr);
    EXPECT_EQ(subset_of(tangent.get())->extension_type(), CURVE_EXTENSION_TANGENT);
    // The line starts at x = 1 and runs at unit speed, so the parameter 2.5 gives x = 3.5.
    expect_near(tangent->eval_position(2.5), position(3.5, 2, 3), 1e-9);
    // A range inside the original: the plain subset, whatever the type.
    intcurve const arc = inexact_arc();
    // Nothing lies beyond the original range, so neither type has anything to continue and no
    // subset_int_cur is made.
    for (CURVE_EXTENSION_TYPE e : {CURVE_EXTENSION_CURVATURE, CURVE_EXTENSION_TANGENT}) {
        std::unique_ptr<curve> in(zk_extend_curve(arc, interval(0, 1.5), interval(0.2, 1.0), e));
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(subset_of(in.get()), nullptr);
        EXPECT_EQ(in->param_range(), interval(0.2, 1.0));
    }
}

TEST_F(SubsetIntCurTest, TangentContinuesAlongTheEndDerivative) {
    std::unique_ptr<curve> c(zk_extend_curve(arc_circle, interval(0, 1), interval(-1, 3), CURVE_EXTENSION_TANGENT));
    ASSERT_NE(subset_of(c.get()), nullptr);
    struct end_case {
        // e is the end of the original range [0, 1] that the continuation leaves from, t the
        // parameter beyond it.
        double e, t;
    } const cases[] = {{1.0, 3.0}, {0.0, -1.0}, {1.0, 1.5}};
    for (end_case const &k : cases) {
        position E;
        vector D;
        arc_circle.eval(k.e, E, D);
        position P;
        vector d1, d2;
        c->eval(k.t, P, d1, d2);
        // For e = 1 and t = 3 this is E + 2D, a point 4 away from E because D has length 2. The
        // parameter keeps the speed of the end derivative.
        expect_near(P, E + (k.t - k.e) * D, 1e-12, "position");
        EXPECT_LT((d1 - D).len(), 1e-12);
        // The continuation is linear in t, so the second derivative is exactly zero and not just
        // small.
        EXPECT_EQ(d2.len(), 0.0);
        // The approximation's straight piece (unit tangents at both ends) lies on the line.
        position const A = bs3_curve_position(k.t, static_cast<intcurve const *>(c.get())->cur());
        // The cross product over the length of D is the distance from the line. How far along it
        // the approximation has come is not checked.
        EXPECT_LT(((A - E) * D).len() / D.len(), 1e-6) << k.t;
    }
}

TEST_F(SubsetIntCurTest, CurvatureMirrorsTheEnd) {
    intcurve const arc = inexact_arc();
    std::unique_ptr<curve> c(zk_extend_curve(arc, interval(0, 1.5), interval(-0.5, 2.5), CURVE_EXTENSION_CURVATURE));
    subset_int_cur const *s = subset_of(c.get());
    ASSERT_NE(s, nullptr);
    // The extended curve cannot be closer than the arc it is made from, so its tolerance may grow
    // but not shrink.
    EXPECT_GE(static_cast<intcurve const *>(c.get())->fitol(), 1e-5);
    for (double e : {1.5, 0.0}) {
        // The outward direction in the parameter: up from 1.5, down from 0.
        double const sgn = e > 0 ? 1.0 : -1.0;
        position B;
        vector D;
        arc.eval(e, B, D);
        vector const u = D / D.len();
        for (double h : {0.1, 0.4}) {
            // For e = 1.5 and h = 0.4 the point at 1.1 is the source for 1.9; for e = 0 the point
            // at 0.4 is the source for -0.4.
            position const in = arc.eval_position(e - sgn * h);
            // The image of the point as far inside, in the plane through B normal to D.
            position const want = in + 2.0 * ((B - in) % u) * u;
            expect_near(c->eval_position(e + sgn * h), want, 1e-12, "mirror");
        }
        // Position, tangent direction and curvature run on across the end (differences).
        double const eps = 1e-6;
        expect_near(c->eval_position(e + eps), c->eval_position(e - eps), 1e-5, "position");
        EXPECT_LT((c->eval_direction(e + eps) - c->eval_direction(e - eps)).len(), 1e-5);
        // At the end the curvature vector is normal to the tangent and so lies in the mirror
        // plane, which leaves it unchanged. That is why this continuation keeps the curvature.
        EXPECT_LT((c->eval_curvature(e + 1e-4) - c->eval_curvature(e - 1e-4)).len(), 1e-3);
        // eval's derivatives beyond the end are those of its positions.
        double const t = e + sgn * 0.3, h = 1e-5;
        position P;
        vector d1, d2;
        c->eval(t, P, d1, d2);
        vector const diff1 = (c->eval_position(t + h) - c->eval_position(t - h)) / (2 * h);
        // Differences of the first derivative, not second differences of the position, which would
        // lose too many digits at h = 1e-5.
        vector const diff2 = (c->eval_deriv(t + h) - c->eval_deriv(t - h)) / (2 * h);
        EXPECT_LT((d1 - diff1).len(), 1e-6);
        EXPECT_LT((d2 - diff2).len(), 1e-5);
    }
}

TEST_F(SubsetIntCurTest, ExtensionErrors) {
    intcurve const arc = inexact_arc();
    // The range grows by 2.0 at the high end, but the original is only 1.5 long, so the mirror has
    // no source points for the last part. The delete frees the curve should no error be raised.
    EXPECT_EQ(trapped([&] { delete zk_extend_curve(arc, interval(0, 1.5), interval(0, 3.5), CURVE_EXTENSION_CURVATURE); }),
              intcur_error("EXTENSION_TOO_BIG"));
    // A closed curve has no end to continue from, so a range longer than its own is an error even
    // for the tangent type.
    intcurve const ring(periodic_circle(), 1e-5);
    EXPECT_EQ(trapped([&] {
                  delete zk_extend_curve(ring, ring.param_range(), interval(0, 8), CURVE_EXTENSION_TANGENT);
              }),
              intcur_error("CLOSED_EXTENSION"));
}

TEST_F(SubsetIntCurTest, AnExactIntcurveStaysExact) {
    double got = 0.0;
    // The tolerance of 0 marks the B-spline as the curve itself, whatever the fit to the circle
    // reached.
    intcurve const exact(bs3_curve_make_cur(arc_circle, 0.0, 1.5, 1e-6, got), 0.0);
    std::unique_ptr<curve> c(zk_extend_curve(exact, interval(0, 1.5), interval(0, 2.0), CURVE_EXTENSION_TANGENT));
    intcurve const *ic = dynamic_cast<intcurve const *>(c.get());
    ASSERT_NE(ic, nullptr);
    // No subset curve here: the result is an ordinary intcurve over the longer range, and its
    // tolerance stays 0.
    EXPECT_EQ(subset_of(c.get()), nullptr);
    EXPECT_EQ(ic->fitol(), 0.0);
    EXPECT_EQ(ic->param_range(), interval(0, 2.0));
    position E;
    vector D;
    exact.eval(1.5, E, D);
    // The end at 2.0 lies 0.5 beyond 1.5, so the tangent line gives E + 0.5 D.
    expect_near(ic->eval_position(2.0), E + 0.5 * D, 1e-6, "end");
}

TEST_F(SubsetIntCurTest, ReparamMakesTheCurveAnIntcurve) {
    std::unique_ptr<curve> c(zk_extend_curve(arc_circle, interval(0, 1), interval(0, 2), CURVE_EXTENSION_TANGENT));
    intcurve *ic = static_cast<intcurve *>(c.get());
    position const before = ic->eval_position(1.5);
    // Doubles the range [0, 2], so the old parameter 1.5 becomes 3.0.
    ic->reparam(0, 4);
    subset_int_cur const *s = subset_of(c.get());
    ASSERT_NE(s, nullptr);
    // The extended curve was an ellipse before. Its parameter is the angle and cannot be
    // stretched, so it has become an intcurve.
    ASSERT_NE(dynamic_cast<intcurve const *>(s->extended_curve()), nullptr);
    // The original range [0, 1] is stretched by the same factor as the whole, which keeps the end
    // of the original at the same point.
    EXPECT_EQ(s->extended_curve()->param_range(), interval(0, 2));
    expect_near(ic->eval_position(3.0), before, 1e-5, "moved parameter");
}

TEST_F(SubsetIntCurTest, SavedRecordByVersion) {
    intcurve const arc = inexact_arc();
    std::unique_ptr<curve> c(zk_extend_curve(arc, interval(0, 1.5), interval(0, 2.0), CURVE_EXTENSION_TANGENT));
    subset_int_cur const *s = subset_of(c.get());
    ASSERT_NE(s, nullptr);
    struct version_case {
        int version;
        // How the tangent type is written: by name from 200 on, as the number 1 at 150.
        char const *word;
    } const cases[] = {{300, "tangent "}, {200, "tangent "}, {150, "1 "}};
    for (version_case const &k : cases) {
        std::string const got = saved_text(k.version, [&] { s->save_data(); });
        // The order of the record: the int_cur part, the extension type, the curve that is
        // extended, then a line break.
        std::string const want = saved_text(k.version, [&] { s->int_cur::save_data(); }) + k.word +
                                 saved_text(k.version, [&] {
                                     save_curve(s->extended_curve());
                                     write_newline(1);
                                 });
        EXPECT_EQ(got, want) << k.version;
    }
    // Round trips restore the same curve.
    for (int version : {300, 150}) {
        set_versions(version);
        text_file f;
        // The subtype table is set up and emptied once for the save and once more for the restore,
        // so the reader starts without the writer's entries.
        init_subtype_io_table();
        c->save();
        empty_subtype_io_table();
        f.bytes();
        init_subtype_io_table();
        std::unique_ptr<curve> back(restore_curve());
        empty_subtype_io_table();
        ASSERT_NE(back, nullptr) << version;
        subset_int_cur const *r = subset_of(back.get());
        ASSERT_NE(r, nullptr) << version;
        EXPECT_TRUE(*r == *s) << version;
        // 1.8 lies beyond the original end at 1.5, so this also shows that the tangent
        // continuation was restored.
        expect_near(back->eval_position(1.8), c->eval_position(1.8), 1e-12, "restored");
    }
}

TEST_F(SubsetIntCurTest, BelowTheProceduralIdsTheRecordIsAnExactCurve) {
    intcurve const arc = inexact_arc();
    std::unique_ptr<curve> c(zk_extend_curve(arc, interval(0, 1.5), interval(0, 2.0), CURVE_EXTENSION_TANGENT));
    ASSERT_NE(subset_of(c.get()), nullptr);
    // At this version the record cannot name the subset type, so only the B-spline approximation
    // is written.
    set_versions(102);
    text_file f;
    init_subtype_io_table();
    c->save();
    empty_subtype_io_table();
    f.bytes();
    init_subtype_io_table();
    std::unique_ptr<curve> back(restore_curve());
    empty_subtype_io_table();
    ASSERT_NE(back, nullptr);
    intcurve const *ic = dynamic_cast<intcurve const *>(back.get());
    ASSERT_NE(ic, nullptr);
    // Still owned by c, so it is not deleted here and c has to outlive it.
    bs3_curve const mine = static_cast<intcurve const *>(c.get())->cur();
    EXPECT_TRUE(bs3_curve_same(ic->cur(), mine, 0.0));
    // One parameter on the original arc and one on the extension: both now come from the single
    // B-spline.
    for (double t : {0.5, 1.9})
        expect_near(back->eval_position(t), bs3_curve_position(t, mine), 1e-12, "as its B-spline");
}

TEST_F(SubsetIntCurTest, RefusedRecords) {
    intcurve const arc = inexact_arc();
    std::unique_ptr<curve> c(zk_extend_curve(arc, interval(0, 1.5), interval(0, 2.0), CURVE_EXTENSION_TANGENT));
    subset_int_cur const *s = subset_of(c.get());
    // An extension type that is neither 0 nor 1, at 150; a null curve at 300.
    struct bad_case {
        // The first two cases fail on the extension type, before any curve is read. In the third
        // the type 0 is valid, so the error has to come from the null curve.
        int version;
        int ext;
        bool null_curve;
        char const *module, *ident;
    } const cases[] = {{150, 2, false, "kernel/kernutil/fileio", "RESTORE_NO_ENUM"},
                       {150, -1, false, "kernel/kernutil/fileio", "RESTORE_NO_ENUM"},
                       {300, 0, true, "kernel/kerngeom/curve", "UNIMPLEMENTED_CURVE"}};
    for (bad_case const &k : cases) {
        set_versions(k.version);
        text_file f;
        // The base part is a good one, so the restore gets as far as the fields under test.
        s->int_cur::save_data();
        // The same boundary as in the saved record: from 200 the type is written through its
        // table, below that as a plain number.
        if (k.version >= 200)
            write_enum(k.ext, curve_extension_type_table);
        else
            write_int(k.ext);
        if (k.null_curve)
            save_curve(nullptr);
        else
            save_curve(s->extended_curve());
        f.bytes();
        // Calls the subset curve's own restore directly, since the text holds only its data and no
        // type name in front.
        EXPECT_EQ(trapped([] { restore_subset_int_cur(); }), error_number(k.module, k.ident)) << k.ident;
    }
}

TEST_F(SubsetIntCurTest, DebugNamesTheParts) {
    std::unique_ptr<curve> c(zk_extend_curve(arc_circle, interval(0, 1), interval(0, 2), CURVE_EXTENSION_TANGENT));
    std::string const text = written([&](FILE *fp) { subset_of(c.get())->debug("> ", 1, fp); });
    // 15 is the length of the heading, its line break and the prefix, so the output must begin
    // with exactly these.
    EXPECT_EQ(text.compare(0, 15, "subset curve\n> "), 0) << text;
    // Each part begins with a line break and the prefix, so it must stand at the start of a line
    // and not just appear somewhere.
    for (char const *part : {"\n> curve being subseted ellipse", "\n> \torig range ", "\n> \tnew range "})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

}  // namespace

// The B-spline fit of a curve: within the tolerance asked over the range asked, and the error
// it reports bounds the error found at parameters of its own choosing.

#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace curve_test;

namespace {

struct fit_case {
    std::string name;
    std::unique_ptr<curve> (*make)();
    double t0, t1, tol;
};

std::unique_ptr<curve> slanted_line() {
    return std::make_unique<straight>(position(1, -2, 0.5), unit_vector(1, 2, 2), 3.0);
}
std::unique_ptr<curve> tilted_ellipse() {
    return std::make_unique<ellipse>(position(1, 2, 3), unit_vector(0, 1, 1), vector(2, 0, 0), 0.4);
}
// An intcurve on a cubic Hermite curve through points of a twisted path: its exact shape is the B-spline.
std::unique_ptr<curve> cubic_intcurve() {
    position pts[6];
    vector ders[6];
    double params[6];
    for (int i = 0; i < 6; ++i) {
        double const s = i * 0.6;
        pts[i] = position(cos(s) * (1 + 0.2 * s), sin(s), 0.3 * s * s);
        ders[i] = vector(-sin(s) * (1 + 0.2 * s) + 0.2 * cos(s), cos(s), 0.6 * s);
        params[i] = s;
    }
    bs3_curve bs = bs3_curve_hermite_interp(6, pts, ders, params);
    return std::make_unique<intcurve>(bs, 0.0);
}


}  // namespace

TEST_F(CurveTest, TypedFitOfACurveKeepsItsToleranceAndRange) {
    fit_case const cases[] = {
        {"line", slanted_line, -1.5, 2.0, 1e-6},
        {"ellipse, part", tilted_ellipse, 0.3, 4.1, 1e-4},
        {"ellipse, whole", tilted_ellipse, 0.0, 6.2831853071796, 1e-6},
        {"intcurve, part", cubic_intcurve, 0.7, 2.5, 1e-5},
        {"intcurve, resabs", cubic_intcurve, 0.2, 2.9, 0.0},
    };
    for (fit_case const &k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<curve> c = k.make();
        double achieved = -1.0;
        bs3_curve fit = bs3_curve_make_cur(*c, k.t0, k.t1, k.tol, achieved);
        ASSERT_NE(fit, nullptr);
        interval const r = bs3_curve_range(fit);
        EXPECT_NEAR(r.start_pt(), k.t0, 1e-12);
        EXPECT_NEAR(r.end_pt(), k.t1, 1e-12);
        double const asked = k.tol > 0.0 ? k.tol : resabs;
        EXPECT_GE(achieved, 0.0);
        EXPECT_LE(achieved, asked);
        double worst = 0.0;
        for (int i = 0; i < 50; ++i) {
            // Parameters off the fit's own samples.
            double const t = k.t0 + (k.t1 - k.t0) * (i + 0.37) / 50.0;
            double const d = (bs3_curve_position(t, fit) - c->eval_position(t)).len();
            worst = d > worst ? d : worst;
        }
        EXPECT_LE(worst, asked);
        EXPECT_LE(worst, achieved + 1e-12);
        EXPECT_LE((bs3_curve_position(k.t0, fit) - c->eval_position(k.t0)).len(), 1e-10);
        bs3_curve_delete(fit);
        EXPECT_EQ(fit, nullptr);
    }
}

TEST_F(CurveTest, TypedFitOfAnEmptyRangeMakesNothing) {
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    double achieved = 7.0;
    for (double t1 : {1.0, 0.5}) {
        bs3_curve fit = bs3_curve_make_cur(line, 1.0, t1, 1e-6, achieved);
        EXPECT_EQ(fit, nullptr);
    }
    // The error may be omitted.
    bs3_curve fit = bs3_curve_make_cur(line, 0.0, 1.0, 1e-6, NULL_REF);
    ASSERT_NE(fit, nullptr);
    bs3_curve_delete(fit);
}

// A fit not asked for its error keeps the spans of an ellipse that its bound on the cubic's
// error puts within the target unmeasured: it must be the fit that measures them, knot for
// knot and point for point, on circles and flat ellipses, near and far from the origin, over
// short and whole ranges, at fine and coarse tolerances.
TEST_F(CurveTest, TypedFitOfAnEllipseIsTheSameUnmeasured) {
    struct ellipse_case {
        char const *name;
        ellipse e;
        double t0, t1;
    } const cases[] = {
        {"circle", ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0), 0.2, 1.7},
        {"tilted", ellipse(position(1, 2, 3), unit_vector(0, 1, 1), vector(2, 0, 0), 0.4), 0.3, 4.1},
        {"flat", ellipse(position(-4, 1, 0), unit_vector(1, 1, 0), vector(0, 0, 5), 0.05), -3.0, 3.0},
        {"far off", ellipse(position(4e5, -3e5, 2e5), unit_vector(0, 0, 1), vector(0.5, 0.5, 0), 1.0), 0.0, 2.0},
        {"big", ellipse(position(0, 0, 0), unit_vector(1, 0, 0), vector(0, 800, 0), 0.7), 0.0, 6.2831853071796},
    };
    for (ellipse_case const &k : cases)
        for (double tol : {0.0, 1e-9, 1e-4}) {
            SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(tol));
            double achieved = -1.0;
            bs3_curve measured = bs3_curve_make_cur(k.e, k.t0, k.t1, tol, achieved);
            bs3_curve unmeasured = bs3_curve_make_cur(k.e, k.t0, k.t1, tol, NULL_REF);
            ASSERT_NE(measured, nullptr);
            ASSERT_NE(unmeasured, nullptr);
            EXPECT_LE(achieved, tol > 0.0 ? tol : resabs);
            int d[2] = {0, 0}, rat[2] = {0, 0}, form[2] = {0, 0}, n[2] = {0, 0}, nk[2] = {0, 0};
            position *cp[2] = {nullptr, nullptr};
            double *w[2] = {nullptr, nullptr}, *kv[2] = {nullptr, nullptr};
            bs3_curve both[2] = {measured, unmeasured};
            for (int j = 0; j < 2; ++j)
                bs3_curve_to_array(both[j], d[j], rat[j], form[j], n[j], cp[j], w[j], nk[j], kv[j]);
            EXPECT_EQ(form[0], form[1]);
            ASSERT_EQ(n[0], n[1]);
            ASSERT_EQ(nk[0], nk[1]);
            for (int i = 0; i < nk[0]; ++i)
                EXPECT_EQ(kv[0][i], kv[1][i]) << "knot " << i;
            for (int i = 0; i < n[0]; ++i)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(cp[0][i].coordinate(c), cp[1][i].coordinate(c)) << "point " << i;
            for (int j = 0; j < 2; ++j) {
                delete[] cp[j];
                delete[] w[j];
                delete[] kv[j];
                bs3_curve_delete(both[j]);
            }
        }
}

namespace {
class TypedFitBreaks : public intcur_test::IntcurTest {};
}  // namespace

// The fit has a knot at every discontinuity inside the range, so that its users can break
// there; the tolerance still holds.
TEST_F(TypedFitBreaks, KnotsAtTheCurvesDiscontinuities) {
    discontinuity_info disc;
    disc.add_discontinuity(1.0, 2);
    disc.add_discontinuity(2.2, 1);
    disc.add_discontinuity(3.5, 3);  // outside the range fitted
    intcur_test::held<intcur_test::test_helix_cur> h(
        new intcur_test::test_helix_cur(1.5, 0.4, 0.0, 4.0, 1e-6, NULL_REF, disc));
    intcurve c(h.d);
    struct row {
        double t0, t1;
        std::vector<double> inside;
    } const rows[] = {{0.2, 3.0, {1.0, 2.2}}, {1.5, 3.0, {2.2}}, {1.0, 2.2, {}}};
    for (row const &r : rows) {
        SCOPED_TRACE(r.t0);
        double achieved = -1.0;
        bs3_curve fit = bs3_curve_make_cur(c, r.t0, r.t1, 1e-5, achieved);
        ASSERT_NE(fit, nullptr);
        EXPECT_NEAR(bs3_curve_range(fit).start_pt(), r.t0, 1e-12);
        EXPECT_NEAR(bs3_curve_range(fit).end_pt(), r.t1, 1e-12);
        EXPECT_LE(achieved, 1e-5);
        int degree = 0, rational = 0, form = 0, n = 0, nk = 0;
        position *cp = nullptr;
        double *w = nullptr, *kv = nullptr;
        bs3_curve_to_array(fit, degree, rational, form, n, cp, w, nk, kv);
        for (double d : r.inside) {
            bool found = false;
            for (int i = 0; i < nk; ++i)
                found = found || fabs(kv[i] - d) < 1e-12;
            EXPECT_TRUE(found) << d;
        }
        delete[] cp;
        delete[] w;
        delete[] kv;
        double worst = 0.0;
        for (int i = 0; i < 50; ++i) {
            double const t = r.t0 + (r.t1 - r.t0) * (i + 0.37) / 50.0;
            double const d = (bs3_curve_position(t, fit) - c.eval_position(t)).len();
            worst = d > worst ? d : worst;
        }
        EXPECT_LE(worst, 1e-5);
        EXPECT_LE(worst, achieved + 1e-12);
        bs3_curve_delete(fit);
    }
}

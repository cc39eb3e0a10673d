// Radius functions: the message module, the form registry, the answers of the four forms,
// evaluation, the elliptical corner distances against a sampled ellipse, algebra and records.

#include <gtest/gtest.h>

#include <math.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "kernel/zk_husk/vrbln/vrbln_errmod.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace splsur_test;

class VarRadiusTest : public SplsurTest {};

// A radius read back from a text saved at the version.
std::unique_ptr<var_radius> round_trip(var_radius const &r, int version) {
    // The version governs the writing and the reading alike, so it is set before save and stays in
    // force until restore_radius has read the record.
    set_versions(version);
    text_file f;
    r.save();
    f.bytes();
    return std::unique_ptr<var_radius>(restore_radius());
}

// Strips spaces and newlines from the end only, so that a whole record can be compared exactly
// whatever separator follows its last field. An empty string comes back empty.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n'))
        s.pop_back();
    return s;
}

// A functional radius r(t) = c0 + c1 t over [t0, t1] (a degree-one curve of (r, t)).
bs2_curve line_curve(double t0, double t1, double r0, double r1) {
    // The second coordinate of each end point equals its knot, so along this degree-one curve it
    // equals the parameter and the first coordinate is the radius. With (0, 4, 1, 3) the radius is
    // 1 + t/2, giving 1.5 at t = 1.
    position const pts[2] = {position(r0, t0, 0), position(r1, t1, 0)};
    double const knots[2] = {t0, t1};
    return bs2_curve_from_ctrlpts(1, 0, 0, 0, 2, pts, nullptr, 0.0, 2, knots, 0.0);
}

TEST_F(VarRadiusTest, TheMessageModuleHoldsItsTenMessagesInOrder) {
    struct msg {
        int code;
        char const *ident, *text;
    };
    msg const table[] = {
        {UNRECOGNIZED_RADIUS_FORM, "UNRECOGNIZED_RADIUS_FORM", "Unrecognized radius form read"},
        {BL_RADIUS_CALIBRATION, "BL_RADIUS_CALIBRATION", "unable to calibrate radius function"},
        {BL_MARCH_FAILED, "BL_MARCH_FAILED", "marching failed for variable radius blend"},
        {BL_GEOM_CONSTRUCTION_FAILED, "BL_GEOM_CONSTRUCTION_FAILED", "unable to construct Obri geometry for blend"},
        {BL_NO_DEF_CURVE, "BL_NO_DEF_CURVE", "unable to find defining curve for variable radius blend"},
        {BL_NO_BLEND_EDGE, "BL_NO_BLEND_EDGE", "unable to find blended edge for variable radius blend"},
        {BL_EMPTY_MARCH_INT, "BL_EMPTY_MARCH_INT", "interval of working curve to be marched is empty"},
        {BL_BAD_SLICES, "BL_BAD_SLICES", "error during variable radius marching"},
        {BAD_VAR_BLEND, "BAD_VAR_BLEND", "Possibly corrupt variable radius blend - should be reapplied"},
        {BAD_SAVE_FORMAT, "BAD_SAVE_FORMAT", "Unable to save variable radius blends in the requested file format"},
    };
    // The codes must be consecutive in table order, so a message added in the middle shifts the
    // ones after it. The bound is written out: a row added to the table is checked only if the 10
    // grows with it.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(table[i].ident);
        EXPECT_EQ(table[i].code, table[0].code + i);
        EXPECT_STREQ(find_err_ident(table[i].code), table[i].ident);
        EXPECT_STREQ(find_err_mess(table[i].code), table[i].text);
        EXPECT_STREQ(find_err_module(table[i].code), "kernel/zk_husk/vrbln");
    }
}

TEST_F(VarRadiusTest, FormsAreNumberedInRegistrationOrder) {
    EXPECT_EQ(VAR_RAD_TWO_ENDS, 0);
    EXPECT_EQ(VAR_RAD_FUNCTIONAL, 1);
    EXPECT_EQ(VAR_RAD_ELLIPTICAL, 2);
    EXPECT_EQ(VAR_RAD_FIXED_WIDTH, 3);
    // form() on a default object has to agree with the numbers above. These are not the integers
    // of old records, where the elliptical form is written as 3 and the fixed width as 2.
    EXPECT_EQ(var_rad_two_ends().form(), 0);
    EXPECT_EQ(var_rad_functional().form(), 1);
    EXPECT_EQ(var_rad_rot_ellipse().form(), 2);
    EXPECT_EQ(var_rad_fixed_width().form(), 3);
}

TEST_F(VarRadiusTest, SimpleAnswersOfTheFourForms) {
    var_rad_two_ends two(1.0, 2.0);
    // Calibration fixes the range that the end values are spread over: (2 - 1) / 8 gives the slope
    // 0.125 expected in the table.
    two.calibrate_radius(0.0, 8.0);
    var_rad_functional fun(line_curve(0.0, 4.0, 1.0, 3.0));
    var_rad_rot_ellipse ell(2.0, 4.0, 1.0, 1.0, 0.0, 0.0, 1);
    // The expected ends 2 and 4 are the two major axes, and over a range of length 2 their slope
    // is (4 - 2) / 2 = 1.
    ell.calibrate_radius(0.0, 2.0);
    var_rad_fixed_width fix(5.0);
    struct answers {
        var_radius const *r;
        double start, end, d0, d1;
        int implicit;
        bool bs2;
    };
    answers const table[] = {
        {&two, 1.0, 2.0, 0.125, 0.125, 0, true},
        {&fun, 1.0, 3.0, 0.5, 0.5, 0, true},
        {&ell, 2.0, 4.0, 1.0, 1.0, 0, false},
        {&fix, 5.0, 5.0, 0.0, 0.0, 1, false},
    };
    for (answers const &a : table) {
        SCOPED_TRACE(a.r->type_name());
        EXPECT_NEAR(a.r->start_radius(), a.start, 1e-12);
        EXPECT_NEAR(a.r->end_radius(), a.end, 1e-12);
        EXPECT_NEAR(a.r->start_deriv1(), a.d0, 1e-12);
        EXPECT_NEAR(a.r->end_deriv1(), a.d1, 1e-12);
        EXPECT_EQ(a.r->implicit_var_radius(), a.implicit);
        EXPECT_EQ(a.r->explicit_var_radius(), !a.implicit);
        bs2_curve b = a.r->make_bs2();
        // Only the two-ends and functional forms have a B-spline; for the ellipse and the fixed
        // width make_bs2 returns null, and the delete at the end of the loop is then called with
        // null.
        EXPECT_EQ(b != nullptr, a.bs2);
        if (b != nullptr) {
            // The B-spline's first coordinate is the radius at the range's ends.
            interval const R = bs2_curve_range(b);
            EXPECT_NEAR(bs2_curve_position(R.start_pt(), b).u, a.start, 1e-12);
            EXPECT_NEAR(bs2_curve_position(R.end_pt(), b).u, a.end, 1e-12);
        }
        bs2_curve_delete(b);
    }
    // is_zero: the functional form accepts a coordinate equal to tol, the others not.
    EXPECT_TRUE(var_rad_two_ends(0.0, 0.0).is_zero(1e-3));
    // One end equal to the tolerance is enough to fail, because the comparison is strict for this
    // form.
    EXPECT_FALSE(var_rad_two_ends(1e-3, 0.0).is_zero(1e-3));
    var_rad_functional edge(line_curve(0, 1, 0.5, -0.5));
    EXPECT_TRUE(edge.is_zero(0.5));
    EXPECT_FALSE(var_rad_fixed_width(0.5).is_zero(0.5));
    // Just the end minor axis is nonzero here, and it equals the tolerance, so this axis is tested
    // too and not the major ones alone.
    EXPECT_FALSE(var_rad_rot_ellipse(0, 0, 0, 0.5, 0, 0, 1).is_zero(0.5));
    // is_constant and what it writes.
    double v = 7.0;
    // Ends closer than resabs count as equal, and the value written is the start radius, exactly
    // 2.0.
    EXPECT_EQ(var_rad_two_ends(2.0, 2.0 + 0.5 * resabs).is_constant(&v), 1);
    EXPECT_EQ(v, 2.0);
    EXPECT_EQ(two.is_constant(&v), 0);
    // A varying radius writes -1 as well as returning 0, so v must not be read as a radius without
    // checking the answer.
    EXPECT_EQ(v, -1.0);
    // Set back to 7 to show that the fixed width returns 0 and leaves v untouched, unlike the
    // other forms.
    v = 7.0;
    EXPECT_EQ(fix.is_constant(&v), 0);
    EXPECT_EQ(v, 7.0);
    var_rad_functional flat(line_curve(0, 1, 3.0, 3.0));
    EXPECT_EQ(flat.is_constant(&v), 1);
    EXPECT_EQ(v, 3.0);
    // The rotation runs from 0 to 0.3, but with equal axes the ellipse is a circle, so turning it
    // changes nothing and the radius is a constant 1.
    EXPECT_EQ(var_rad_rot_ellipse(1, 1, 1, 1, 0, 0.3, 1).is_constant(&v), 1);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(ell.is_constant(&v), 0);
    EXPECT_EQ(v, -1.0);
}

TEST_F(VarRadiusTest, EvaluationCases) {
    // A default radius reads [0, 1].
    var_rad_two_ends def;
    // The stored ends before calibration are start 1 and end 0, as the debug text and the saved
    // record show; param_range still gives them in increasing order.
    EXPECT_EQ(def.param_range().start_pt(), 0.0);
    EXPECT_EQ(def.param_range().end_pt(), 1.0);
    // Uncalibrated: a step at the middle, the middle giving the start value.
    var_rad_two_ends step(1.0, 2.0);
    // Setting the two parameters does not calibrate the radius: it gains a range but no
    // interpolation, so eval steps from 1 to 2 at (0 + 8) / 2 = 4.
    step.set_start_param(0.0);
    step.set_end_param(8.0);
    EXPECT_FALSE(step.calibrated());
    // The derivatives start at 9 so that a zero found later must have been written by eval.
    double r = 0, r1 = 9, r2 = 9, r3 = 9;
    step.eval(4.0, &r, &r1);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(r1, 0.0);
    step.eval(4.0 + 1e-9, &r);
    EXPECT_EQ(r, 2.0);
    // Calibrated over a range shorter than resnor: the mean.
    var_rad_two_ends shortr(1.0, 2.0);
    // Half of resnor is too short a range to divide by, so the result is (1 + 2) / 2 = 1.5 with a
    // zero derivative.
    shortr.calibrate_radius(3.0, 3.0 + 0.5 * resnor);
    shortr.eval(3.0, &r, &r1);
    EXPECT_EQ(r, 1.5);
    EXPECT_EQ(r1, 0.0);
    // Calibrated (1, 2) over [0, 8].
    var_rad_two_ends cal(1.0, 2.0);
    cal.calibrate_radius(0.0, 8.0);
    // 1 + 3/8 = 1.375 with slope 1/8; the radius is linear, so the higher derivatives are exactly
    // zero.
    cal.eval(3.0, &r, &r1, &r2, &r3);
    EXPECT_DOUBLE_EQ(r, 1.375);
    EXPECT_DOUBLE_EQ(r1, 0.125);
    EXPECT_EQ(r2, 0.0);
    EXPECT_EQ(r3, 0.0);
    // A functional radius: the first coordinate of a cubic r = t³ over [0, 2] and its derivatives.
    position const pts[4] = {position(0, 0, 0), position(0, 2.0 / 3, 0), position(0, 4.0 / 3, 0), position(8, 2, 0)};
    // Each end knot appears four times, which makes this a single cubic piece over [0, 2]. Only
    // the last control point has a nonzero radius, so r = 8 (t/2)³ = t³, and the evenly spaced
    // second coordinates keep that coordinate equal to t.
    double const knots[8] = {0, 0, 0, 0, 2, 2, 2, 2};
    var_rad_functional cubic(bs2_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 0.0, 8, knots, 0.0));
    // A functional radius counts as calibrated at once, because its curve brings its own parameter
    // range.
    EXPECT_TRUE(cubic.calibrated());
    cubic.eval(1.5, &r, &r1, &r2, &r3);
    EXPECT_NEAR(r, 1.5 * 1.5 * 1.5, 1e-12);
    EXPECT_NEAR(r1, 3 * 1.5 * 1.5, 1e-12);
    EXPECT_NEAR(r2, 6 * 1.5, 1e-12);
    EXPECT_NEAR(r3, 6.0, 1e-12);
    // The fixed width has no explicit radius.
    var_rad_fixed_width(3.0).eval(0.5, &r, &r1);
    // -1 stands for no explicit radius; the width 3.0 does not come out of eval.
    EXPECT_EQ(r, -1.0);
    EXPECT_EQ(r1, 0.0);
}

// The corner distances of the ellipse (a, b, θ) pushed into the corner of the walls x = 0 and
// y = 0, by sampling: the walls touch at the least x and the least y of the ellipse.
void sampled_corner(double a, double b, double th, double &dist_x_wall, double &dist_y_wall) {
    // The touching point is found to within half a step, about 1.6e-5 radians, which moves it by
    // roughly 3e-5 on an axis of 2. That is why the comparison below allows 1e-4 and not the 1e-12
    // used for the closed values.
    int const n = 200000;
    double xmin = 1e300, ymin = 1e300, x_at_ymin = 0, y_at_xmin = 0;
    for (int i = 0; i < n; ++i) {
        double const s = 2 * M_PI * i / n;
        double const x = a * cos(s) * cos(th) - b * sin(s) * sin(th);
        double const y = a * cos(s) * sin(th) + b * sin(s) * cos(th);
        // The other coordinate is kept together with each new minimum, since the distances need
        // the touching point itself. The first sample replaces both 1e300 starting values.
        if (x < xmin)
            xmin = x, y_at_xmin = y;
        if (y < ymin)
            ymin = y, x_at_ymin = x;
    }
    // The touching points measured from the corner (xmin, ymin) along each wall.
    dist_x_wall = y_at_xmin - ymin;
    // For a circle of radius 1.5 the least x lies at y = 0 and the least y is -1.5, so each
    // distance is 1.5, as the circular rows of the table expect.
    dist_y_wall = x_at_ymin - xmin;
}

TEST_F(VarRadiusTest, EllipticalCornerDistancesAndWeight) {
    struct ell_case {
        double a, b, th, left, right, thumb;
    };
    // At 45 degrees the ellipse meets both walls alike, so the distances agree: sqrt(2.5) - 1.5 /
    // sqrt(2.5) = 0.6325. A circle gives its own radius on both sides and weight 1 at whatever
    // angle.
    ell_case const table[] = {
        {2, 1, M_PI / 6, 0.6022989634094035, 0.8207951316700293, 1.2428615286514846},
        {2, 1, M_PI / 4, 0.6324555320336759, 0.6324555320336759, 1.2649110640673522},
        {1.5, 1.5, 0.0, 1.5, 1.5, 1.0},
        {1.5, 1.5, 0.7, 1.5, 1.5, 1.0},
        {0.3, 0.3, 2.1, 0.3, 0.3, 1.0},
    };
    for (ell_case const &k : table) {
        SCOPED_TRACE(k.th);
        // Each axis and the rotation are given the same value at start and end, so the ellipse
        // does not vary and the uncalibrated evaluation at 0.3 gives the case's own shape.
        var_rad_rot_ellipse e(k.a, k.a, k.b, k.b, k.th, k.th, 1);
        double l[4], r[4], lt[4], rt[4];
        // Order 0 asks for values only, so just entry 0 of each array is read afterwards.
        e.eval_all(0.3, 0, l, r, lt, rt);
        EXPECT_NEAR(l[0], k.left, 1e-12);
        EXPECT_NEAR(r[0], k.right, 1e-12);
        EXPECT_NEAR(lt[0], k.thumb, 1e-12);
        EXPECT_NEAR(rt[0], k.thumb, 1e-12);
        double dx = 0, dy = 0;
        sampled_corner(k.a, k.b, k.th, dx, dy);
        // The two distances, whichever wall each belongs to.
        EXPECT_NEAR(std::min(l[0], r[0]), std::min(dx, dy), 1e-4);
        EXPECT_NEAR(std::max(l[0], r[0]), std::max(dx, dy), 1e-4);
        // The other reference side swaps them.
        var_rad_rot_ellipse f(k.a, k.a, k.b, k.b, k.th, k.th, 0);
        double x = 0;
        // eval answers for the reference side alone: with the flag 0 it returns the distance that
        // eval_all gave as the right one.
        f.eval(0.3, &x);
        EXPECT_NEAR(x, k.right, 1e-12);
    }
}

TEST_F(VarRadiusTest, EllipticalDerivativesAgreeWithDifferencesAndTheCacheIsReused) {
    var_rad_rot_ellipse e(2.0, 3.0, 1.0, 0.5, 0.2, 1.1, 1);
    e.calibrate_radius(0.0, 2.0);
    // Side 0 is the left distance, 1 the right one and 2 the thumbweight. The last argument is
    // null because the second weight is not wanted here.
    auto all = [&](double t, int side) {
        std::array<double, 4> l{}, r{}, w{};
        e.eval_all(t, 3, l.data(), r.data(), w.data(), nullptr);
        return side == 0 ? l : side == 1 ? r : w;
    };
    // The error of a central difference goes with h², about 1e-8 here, well inside the tolerance
    // of 1e-6. Derivative k is checked against differences of derivative k - 1.
    double const h = 1e-4, t = 0.7;
    for (int side = 0; side < 3; ++side) {
        SCOPED_TRACE(side);
        // The point t itself must be evaluated last: the declarations run left to right, so the
        // cache is left holding order 3 at t, which the check of cached_order after the loop
        // relies on.
        auto const p = all(t + h, side), m = all(t - h, side), c = all(t, side);
        for (int k = 1; k <= 3; ++k)
            EXPECT_NEAR(c[k], (p[k - 1] - m[k - 1]) / (2 * h), 1e-6 * (1 + fabs(c[k])));
    }
    // A second evaluation and a lower order reuse the cache.
    double r0 = 0;
    e.eval(t, &r0);
    // eval needs only the value, so an order still at 3 shows that the cached result for t
    // answered it.
    EXPECT_EQ(e.cached_order(), 3);
    EXPECT_DOUBLE_EQ(r0, all(t, 0)[0]);
    // A setter empties it: a changed axis gives a new radius at the same t.
    e.set_start_maj(4.0);
    // -1 marks an empty cache; without this reset the next eval at the same t would return the
    // radius of the old axis.
    EXPECT_EQ(e.cached_order(), -1);
    double r1 = 0;
    e.eval(t, &r1);
    EXPECT_NE(r1, r0);
    // Built with the axis 4.0 from the start, this object has nothing cached from the old one, so
    // equal values show that no stale part survived the setter.
    var_rad_rot_ellipse fresh(4.0, 3.0, 1.0, 0.5, 0.2, 1.1, 1);
    fresh.calibrate_radius(0.0, 2.0);
    double r2 = 0;
    fresh.eval(t, &r2);
    EXPECT_DOUBLE_EQ(r1, r2);
}

TEST_F(VarRadiusTest, EllipticalChangesEmptyTheCache) {
    std::pair<char const *, std::function<void(var_rad_rot_ellipse &)>> const changes[] = {
        {"scale", [](var_rad_rot_ellipse &e) { e *= scale_transf(2.0); }},
        {"trim", [](var_rad_rot_ellipse &e) { e.trim_to_range(interval(0.5, 1.5)); }},
        {"calibrate", [](var_rad_rot_ellipse &e) { e.calibrate_radius(0.0, 4.0); }},
        {"negate", [](var_rad_rot_ellipse &e) { e.negate(); }},
        {"split", [](var_rad_rot_ellipse &e) {
             // The split at 1.0 lies inside [0, 2], so out[1] is a new radius that the caller must
             // delete. The lower part stays in e, a local object, which is why out[0] is not
             // deleted.
             var_radius *out[2];
             e.split(1.0, out);
             delete out[1];
         }},
    };
    for (auto const &c : changes) {
        SCOPED_TRACE(c.first);
        var_rad_rot_ellipse e(2.0, 3.0, 1.0, 0.5, 0.2, 1.1, 1);
        e.calibrate_radius(0.0, 2.0);
        double before = 0;
        // This call is needed only to fill the cache at 0.8; the value is not used. Evaluating at
        // the same 0.8 after the change is what would bring a stale cache to light.
        e.eval(0.8, &before);
        c.second(e);
        double after = 0;
        e.eval(0.8, &after);
        // The same values through a fresh copy made after the change (its cache empty).
        var_rad_rot_ellipse fresh(e.start_maj(), e.end_maj(), e.start_min(), e.end_min(), e.start_rot(),
                                  e.end_rot(), e.ref_is_left());
        // The copy must interpolate over the same range, or equal axes and rotations would still
        // give different values at 0.8.
        fresh.calibrate_radius(e.start_param(), e.end_param());
        double want = 0;
        fresh.eval(0.8, &want);
        EXPECT_DOUBLE_EQ(after, want);
    }
}

TEST_F(VarRadiusTest, DegenerateEllipticalAxesGiveZeroRadiusAndUnitThumbweight) {
    var_rad_rot_ellipse e(0, 0, 0, 0, 0.3, 0.3, 1);
    double l[4], r[4], w[4];
    // The arrays are not initialised, so every entry up to order 3 has to be written even for an
    // ellipse of no size. The 0 from trapped means that no error was raised.
    EXPECT_EQ(trapped([&] { e.eval_all(0.5, 3, l, r, w, nullptr); }), 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(l[k], 0.0);
        EXPECT_EQ(r[k], 0.0);
        EXPECT_EQ(w[k], k == 0 ? 1.0 : 0.0);
    }
}

TEST_F(VarRadiusTest, Algebra) {
    var_rad_two_ends two(1.0, 2.0);
    var_rad_functional fun(line_curve(0, 1, 1, 2));
    // Taking the base class on both sides lets radii of different forms be compared; such a pair
    // is unequal in either order.
    auto eq = [](var_radius const &a, var_radius const &b) { return a == b; };
    auto ne = [](var_radius const &a, var_radius const &b) { return a != b; };
    EXPECT_FALSE(eq(two, fun));
    EXPECT_FALSE(eq(fun, two));
    EXPECT_TRUE(ne(two, fun));
    var_rad_rot_ellipse e1(2, 2, 1, 1, 0.1, 0.2, 1), e2(2, 2, 1, 1, 0.1, 0.3, 1);
    EXPECT_FALSE(eq(e1, e2));
    EXPECT_TRUE(eq(e1, var_rad_rot_ellipse(e1)));
    // Scaling only from resnor away from 1.
    var_rad_two_ends s(1.0, 2.0);
    // A factor this close to 1 is ignored altogether, so the radius remains exactly 1.0 and picks
    // up no rounding.
    s *= scale_transf(1.0 + 0.5 * resnor);
    EXPECT_EQ(s.start_rad(), 1.0);
    s *= scale_transf(3.0);
    EXPECT_DOUBLE_EQ(s.end_rad(), 6.0);
    var_rad_functional sf(line_curve(0, 1, 1, 2));
    sf *= scale_transf(2.0);
    EXPECT_NEAR(sf.end_radius(), 4.0, 1e-12);
    // Shift and reparam of a calibrated functional radius.
    var_rad_functional rp(line_curve(0, 4, 1, 3));
    rp.shift(1.0);
    EXPECT_DOUBLE_EQ(bs2_curve_range(rp.rad_function()).start_pt(), 1.0);
    // The shift moved the range to [1, 5]; this stretches it onto [0, 8]. The radius at 4 is then
    // the one halfway along the curve, (1 + 3) / 2 = 2.
    rp.reparam(0.0, 8.0);
    EXPECT_NEAR(bs2_curve_range(rp.rad_function()).end_pt(), 8.0, 1e-12);
    double r = 0;
    rp.eval(4.0, &r);
    EXPECT_NEAR(r, 2.0, 1e-12);
    // Trim moves the two-ends values to the new ends.
    var_rad_two_ends tr(1.0, 2.0);
    tr.calibrate_radius(0.0, 8.0);
    // The values are taken at the new ends: 1 + 2/8 = 1.25 and 1 + 4/8 = 1.5.
    tr.trim_to_range(interval(2.0, 4.0));
    EXPECT_DOUBLE_EQ(tr.start_rad(), 1.25);
    EXPECT_DOUBLE_EQ(tr.end_rad(), 1.5);
    // Split near the ends and inside.
    var_radius *out[2];
    // Within resnor of an end there is nothing to cut off: one slot is null and the other is tr
    // itself. No object is created, so neither slot may be deleted here.
    tr.split(2.0 + 0.5 * resnor, out);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[1], &tr);
    tr.split(4.0 - 0.5 * resnor, out);
    EXPECT_EQ(out[0], &tr);
    EXPECT_EQ(out[1], nullptr);
    // Only an interior split makes a new radius. tr becomes the part below, above owns the part
    // from 3 on, and both have 1.25 + 1/8 = 1.375 at the cut.
    tr.split(3.0, out);
    std::unique_ptr<var_radius> above(out[1]);
    ASSERT_NE(above, nullptr);
    EXPECT_DOUBLE_EQ(tr.end_radius(), 1.375);
    EXPECT_DOUBLE_EQ(above->start_radius(), 1.375);
    EXPECT_DOUBLE_EQ(above->start_param(), 3.0);
    EXPECT_DOUBLE_EQ(tr.end_param(), 3.0);
    // Append puts them back together.
    tr.append(*above);
    EXPECT_DOUBLE_EQ(tr.end_rad(), 1.5);
    EXPECT_DOUBLE_EQ(tr.end_param(), 4.0);
    // Negate of an uncalibrated radius keeps its parameters.
    var_rad_two_ends ng(1.0, 2.0);
    ng.set_start_param(0.0);
    ng.set_end_param(5.0);
    ng.negate();
    EXPECT_EQ(ng.start_rad(), 2.0);
    EXPECT_EQ(ng.start_param(), 0.0);
    EXPECT_EQ(ng.end_param(), 5.0);
    var_rad_two_ends nc(1.0, 2.0);
    nc.calibrate_radius(1.0, 5.0);
    // Negating a calibrated radius also mirrors its range, so [1, 5] becomes [-5, -1] with the
    // ends changing places.
    nc.negate();
    EXPECT_EQ(nc.start_param(), -5.0);
    EXPECT_EQ(nc.end_param(), -1.0);
}

TEST_F(VarRadiusTest, ConnectAndFunctionalSplitAndAppend) {
    var_rad_two_ends a(1.0, 2.0), b(2.0, 4.0);
    a.calibrate_radius(0.0, 1.0);
    b.calibrate_radius(1.0, 2.0);
    // The pieces meet at parameter 1 with radius 2, but their slopes are 1 and 2. Two end values
    // cannot hold that bend, so the result is functional; at 1.5 it gives 2 + 0.5 * 2 = 3.
    std::unique_ptr<var_radius> c(var_radius_connect(&a, &b));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->form(), VAR_RAD_FUNCTIONAL);
    EXPECT_DOUBLE_EQ(c->param_range().start_pt(), 0.0);
    EXPECT_DOUBLE_EQ(c->param_range().end_pt(), 2.0);
    double r = 0;
    c->eval(1.5, &r);
    EXPECT_NEAR(r, 3.0, 1e-9);
    var_rad_rot_ellipse e(1, 1, 1, 1, 0, 0, 1);
    var_rad_fixed_width w(2.0);
    // The two forms without a B-spline cannot be joined, whether they come first or second.
    EXPECT_EQ(var_radius_connect(&e, &a), nullptr);
    EXPECT_EQ(var_radius_connect(&a, &w), nullptr);

    // A functional split keeps the part below, the part above a new calibrated radius.
    var_rad_functional f(line_curve(0, 4, 1, 3));
    var_radius *out[2];
    f.split(1.0, out);
    std::unique_ptr<var_radius> above(out[1]);
    ASSERT_NE(above, nullptr);
    EXPECT_TRUE(above->calibrated());
    EXPECT_DOUBLE_EQ(f.end_param(), 1.0);
    EXPECT_NEAR(f.end_radius(), 1.5, 1e-12);
    EXPECT_NEAR(above->start_radius(), 1.5, 1e-12);
    // Curves that do not meet: neither radius changes.
    var_rad_functional g(line_curve(5, 6, 7, 8));
    // f ends at parameter 1 with radius 1.5 while g starts at 5 with radius 7. The append is
    // refused and g keeps its curve.
    f.append(g);
    EXPECT_NE(g.rad_function(), nullptr);
    EXPECT_DOUBLE_EQ(f.end_param(), 1.0);
    // A successful append takes the curve out of its argument: above is left with a null
    // rad_function and must not be used as a radius afterwards.
    f.append(*above);
    EXPECT_DOUBLE_EQ(f.end_param(), 4.0);
    EXPECT_NEAR(f.end_radius(), 3.0, 1e-12);
    EXPECT_EQ(static_cast<var_rad_functional *>(above.get())->rad_function(), nullptr);
}

// The printed forms: the common part (a title field is 16 characters wide, longer titles cut),
// the calibration line that only the uncalibrated form indents, then each form's fields.
TEST_F(VarRadiusTest, DebugTextsOfTheFourForms) {
    var_rad_two_ends two(1.0, 2.0);
    two.calibrate_radius(0.0, 8.0);
    var_rad_fixed_width fixed(2.5);
    var_rad_rot_ellipse ell(2, 3, 1, 0.5, 0.25, 0.75, 1);
    var_rad_rot_ellipse right_ref(2, 3, 1, 0.5, 0.25, 0.75, 0);
    var_rad_functional fun(line_curve(0, 4, 1, 3));
    // The curve's text comes from the same print routine, so the functional row checks what is
    // printed around the curve and not the layout of the B-spline itself.
    std::string const curve_text =
        obri_test::written([&](FILE *fp) { bs2_curve_debug(fun.rad_function(), "L", fp); });
    std::string const calibrated_0_4 =
        "\t\tVariable Radius: \n\t\tRad Start Param: 0\n\t\tRad End Param  : 4\nLCalibrated.\n";
    // Fifteen characters of the title are kept and the colon is the sixteenth, so Start Major Axi
    // is cut while End Major Axis is padded by one space.
    std::string const ellipse_fields =
        "\t\tForm           : Rotated Elliptical\n\t\tStart Major Axi: 2\n\t\tEnd Major Axis : 3\n"
        "\t\tStart Minor Axi: 1\n\t\tEnd Minor Axis : 0.5\n\t\tStart Rotation : 0.25\n"
        "\t\tEnd Rotation An: 0.75\n";
    // Without calibration the stored ends are printed as they are, start 1 and end 0.
    std::string const uncalibrated =
        "\t\tVariable Radius: \n\t\tRad Start Param: 1\n\t\tRad End Param  : 0\n\tLNot Calibrated.\n";
    struct debug_case {
        char const *name;
        var_radius const *r;
        std::string want;
    };
    debug_case const table[] = {
        {"two ends", &two,
         "\t\tVariable Radius: \n\t\tRad Start Param: 0\n\t\tRad End Param  : 8\nLCalibrated.\n"
         "\t\tForm           : Two Ends\n\t\tStart Radius   : 1\n\t\tEnd Radius     : 2\n"},
        {"fixed width", &fixed, uncalibrated + "\t\tForm           : Fixed Width\n\t\tWidth          : 2.5\n"},
        {"elliptical, left", &ell, uncalibrated + ellipse_fields + "\tLeft face is the reference face\n"},
        {"elliptical, right", &right_ref, uncalibrated + ellipse_fields + "\tRight face is the reference face\n"},
        {"functional", &fun, calibrated_0_4 + "\t\tForm           : Functional\n\n" + curve_text + "\n"},
    };
    for (debug_case const &k : table) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(obri_test::written([&](FILE *fp) { k.r->debug("L", fp); }), k.want);
        k.r->debug("L", nullptr);  // no file: nothing
    }
    // An empty curve text would let the functional row pass without a curve having been printed.
    EXPECT_FALSE(curve_text.empty());
}

// Zero when no control point's first coordinate exceeds tol in absolute value, whatever the
// second coordinate; no curve is not zero.
TEST_F(VarRadiusTest, ARadiusCurveIsZeroWithinTheToleranceOfEveryControlPoint) {
    struct zero_case {
        double r0, r1, tol;
        int want;
    };
    zero_case const table[] = {
        {0.0, 0.0, 0.0, 1},   {0.5, -0.5, 0.5, 1}, {0.5, -0.50001, 0.5, 0},
        {-0.6, 0.1, 0.5, 0},  {1e-9, 2e-9, 1e-8, 1}, {3.0, 3.0, 1.0, 0},
    };
    for (zero_case const &k : table) {
        SCOPED_TRACE(testing::Message() << k.r0 << " " << k.r1 << " " << k.tol);
        // The second coordinates 2 and 7 are larger than every tolerance in the table, so a check
        // that included them would call none of these curves zero.
        bs2_curve c = line_curve(2, 7, k.r0, k.r1);
        EXPECT_EQ(bs2_radius_is_zero(c, k.tol), k.want);
        bs2_curve_delete(c);
    }
    EXPECT_EQ(bs2_radius_is_zero(nullptr, 1.0), 0);
}

TEST_F(VarRadiusTest, RecordsAndRoundTrips) {
    var_rad_two_ends cal(1.0, 2.0);
    cal.calibrate_radius(0.0, 8.0);
    // The record holds the form name, the calibration word, the range 0 to 8 and then the two
    // radii. At version 199 the name and the word become the integers 0 and 1.
    EXPECT_EQ(trimmed(saved_text(300, [&] { cal.save(); })), "two_ends calibrated 0 8 1 2");
    EXPECT_EQ(trimmed(saved_text(199, [&] { cal.save(); })), "0 1 0 8 1 2");
    var_rad_rot_ellipse ell(2, 3, 1, 0.5, 0.2, 1.1, 0);
    ell.calibrate_radius(0.0, 2.0);
    var_rad_fixed_width fix(2.5);
    // Version 199 numbers these two forms the other way round from form(): the ellipse, form 2, is
    // written as 3, and the fixed width, form 3, as 2. Reading must undo the exchange, which the
    // round trips below check.
    EXPECT_EQ(saved_text(199, [&] { ell.save(); }).substr(0, 2), "3 ");
    EXPECT_EQ(saved_text(199, [&] { fix.save(); }).substr(0, 2), "2 ");
    var_rad_functional fun(line_curve(0, 4, 1, 3));
    var_radius const *all[] = {&cal, &fun, &ell, &fix};
    for (int version : {300, 199}) {
        for (var_radius const *r : all) {
            SCOPED_TRACE(std::string(r->type_name()) + " " + std::to_string(version));
            std::unique_ptr<var_radius> back(round_trip(*r, version));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->form(), r->form());
            EXPECT_TRUE(*back == *r);
            // The parameters lie inside every calibrated range used here, the shortest being [0,
            // 2].
            for (double t : {0.1, 0.9, 1.7}) {
                double a = 0, b = 0;
                r->eval(t, &a);
                back->eval(t, &b);
                EXPECT_DOUBLE_EQ(a, b);
            }
        }
    }
    // Case counts in a saved name; an old int of no form raises too.
    for (auto const &bad : {std::function<void()>([] { write_id("Two_Ends"); }),
                            std::function<void()>([] { write_int(4); })}) {
        int const version = 300;
        set_versions(version);
        text_file f;
        bad();
        write_logical(1, "uncalibrated", "calibrated");
        write_real(0);
        write_real(1);
        f.bytes();
        EXPECT_EQ(trapped([] { delete restore_radius(); }), UNRECOGNIZED_RADIUS_FORM);
        set_versions(199);
    }
    set_versions(199);
    text_file f;
    // Nothing follows the unknown number, so the error has to be raised before the calibration
    // fields are read.
    write_int(7);
    f.bytes();
    EXPECT_EQ(trapped([] { delete restore_radius(); }), UNRECOGNIZED_RADIUS_FORM);
}

}  // namespace

namespace {

using namespace splsur_test;

class CrossSectionFormTest : public SplsurTest {};

// Unnamed namespaces in one source file are the same namespace, so this helper cannot share the
// name of the earlier trimmed, which does the same work.
std::string trimmed_text(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n'))
        s.pop_back();
    return s;
}

TEST_F(CrossSectionFormTest, ValueConstructorsContinuityAndEquality) {
    // A right value of -1 means the same as the left, so both weights are 0.7; the chamfer below
    // treats its second height likewise.
    var_cross_section const tw(THUMBWEIGHTS, 0.7, -1.0);
    EXPECT_EQ(tw.left_thumb(), 0.7);
    EXPECT_EQ(tw.right_thumb(), 0.7);
    var_cross_section const rc(ROUNDED_CHAMFER, 2.0, -1.0);
    ASSERT_NE(rc.chamfer_round_height(), nullptr);
    // The height is not calibrated, so it steps at the middle; the samples fall on both sides of
    // it and find 2.0 at each end.
    for (double t : {0.0, 0.4, 1.0}) {
        double r = 0;
        rc.chamfer_round_height()->eval(t, &r);
        EXPECT_EQ(r, 2.0);
    }
    struct cont_case {
        var_cross_section x;
        bl_continuity c;
    };
    // One thumbweight below resnor is enough to reduce the continuity from tangent to position,
    // even when the other is 0.8.
    cont_case const table[] = {
        {var_cross_section(G2_CONTINUOUS), curvature_continuous},
        {var_cross_section(THUMBWEIGHTS, 0.5, 0.8), tangent_continuous},
        {var_cross_section(THUMBWEIGHTS, 0.5 * resnor, 0.8), position_continuous},
        {var_cross_section(ROUNDED_CHAMFER, 1.0, 1.0), position_continuous},
        {var_cross_section(FLAT_CHAMFER), position_continuous},
        {var_cross_section(UNKNOWN_FORM), tangent_continuous},
        {var_cross_section(CIRCULAR), tangent_continuous},
        {var_cross_section(ROTATED_ELLIPSE), tangent_continuous},
    };
    for (cont_case const &k : table)
        EXPECT_EQ(k.x.continuity(), k.c) << k.x.form();
    EXPECT_TRUE(var_cross_section(ROUNDED_CHAMFER) == var_cross_section(ROUNDED_CHAMFER));
    // Compared in both orders, because only one of the two sections was given a height.
    EXPECT_FALSE(var_cross_section(ROUNDED_CHAMFER) == rc);
    EXPECT_FALSE(rc == var_cross_section(ROUNDED_CHAMFER));
    EXPECT_TRUE(rc == var_cross_section(ROUNDED_CHAMFER, 2.0, 2.0));
    EXPECT_TRUE(rc != var_cross_section(ROUNDED_CHAMFER, 2.0, 3.0));
    EXPECT_TRUE(var_cross_section(FLAT_CHAMFER) == var_cross_section(FLAT_CHAMFER));
    EXPECT_TRUE(var_cross_section(CIRCULAR) != var_cross_section(FLAT_CHAMFER));
    EXPECT_TRUE(tw != var_cross_section(THUMBWEIGHTS, 0.7, 0.6));
    // Reverse swaps thumbweights, nothing for a chamfer; calibration reaches the round height.
    var_cross_section sw(THUMBWEIGHTS, 0.5, 0.25);
    sw.reverse();
    EXPECT_EQ(sw.left_thumb(), 0.25);
    EXPECT_EQ(sw.right_thumb(), 0.5);
    var_cross_section rr(ROUNDED_CHAMFER, 1.0, 3.0);
    // The copy has a round height of its own, so a change made to rr by the reverse would show in
    // the comparison.
    var_cross_section const before(rr);
    rr.reverse();
    EXPECT_TRUE(rr == before);
    // Calibration over [0, 4] turns the step from 1 to 3 into a line, so the height at 1 is 1 +
    // 2/4 = 1.5.
    rr.calibrate_v_params(0.0, 4.0);
    EXPECT_TRUE(rr.chamfer_round_height()->calibrated());
    double r = 0;
    rr.chamfer_round_height()->eval(1.0, &r);
    EXPECT_DOUBLE_EQ(r, 1.5);
}

TEST_F(CrossSectionFormTest, Records) {
    var_cross_section const tw(THUMBWEIGHTS, 0.5, 0.25);
    EXPECT_EQ(trimmed_text(saved_text(300, [&] { tw.save(); })), "thumbweights 0.5 0.25");
    EXPECT_EQ(trimmed_text(saved_text(199, [&] { tw.save(); })), "1 0.5 0.25");
    var_cross_section const rc(ROUNDED_CHAMFER, 2.0, -1.0);
    // The height's own record follows the word radius: its form name, the uncalibrated word, the
    // stored ends 1 and 0, and the height 2 twice, since -1 repeated the first.
    EXPECT_EQ(trimmed_text(saved_text(300, [&] { rc.save(); })), "rounded_chamfer radius two_ends uncalibrated 1 0 2 2");
    // The same fields as numbers: form 3, 1 for a radius present, form 0 and 0 for not calibrated,
    // then the ends and the two heights.
    EXPECT_EQ(trimmed_text(saved_text(199, [&] { rc.save(); })), "3 1 0 0 1 0 2 2");
    for (int version : {300, 199}) {
        for (var_cross_section const *x : {&tw, &rc}) {
            set_versions(version);
            text_file f;
            x->save();
            f.bytes();
            std::unique_ptr<var_cross_section> back(restore_cross_section());
            EXPECT_TRUE(*back == *x) << version;
        }
    }
    // A restored rotated ellipse takes its thumbweights from the radius function: -1 here.
    {
        set_versions(300);
        text_file f;
        var_cross_section(ROTATED_ELLIPSE).save();
        f.bytes();
        std::unique_ptr<var_cross_section> back(restore_cross_section());
        EXPECT_EQ(back->form(), ROTATED_ELLIPSE);
        EXPECT_EQ(back->left_thumb(), -1.0);
        EXPECT_EQ(back->right_thumb(), -1.0);
    }
    // A word outside the table reads as -9999, which cannot be saved by name.
    set_versions(300);
    text_file f;
    // Reading an unknown word raises no error, so a caller learns of it only from the form value
    // or when the section is saved again.
    write_id("parabolic");
    f.bytes();
    std::unique_ptr<var_cross_section> odd(restore_cross_section());
    EXPECT_EQ(static_cast<int>(odd->form()), -9999);
    EXPECT_EQ(odd->left_thumb(), -1.0);
    // Version 199 writes the form as a number, so a version above it is needed for the save to
    // look for a word, and -9999 has none.
    set_versions(200);
    text_file g;
    EXPECT_EQ(trapped([&] { odd->save(); }), SAVE_BAD_ENUM);
}

}  // namespace

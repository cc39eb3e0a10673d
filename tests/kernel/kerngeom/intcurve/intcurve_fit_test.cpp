// Intersection curves made by a fitter (the projection interpolator), the safe range that a
// curve on one surface sets itself, and one-sided derivatives at a knot of a polyline.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/proj_int_cur.h"
#include "kernel/kerngeom/intcur/proj_int_interp.h"
#include "kernel/kerngeom/intcur/surf_int_cur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

// The cylinder of radius 2 about z.
cone cylinder() { return cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0); }

// n samples of c over [t0, t1]: parameters, points, derivatives and (u, v) on s.
struct samples {
    // Index i means the same sample in the four vectors, so a caller can pass their data()
    // pointers with one shared count.
    std::vector<double> t;
    std::vector<position> P;
    std::vector<vector> D;
    std::vector<par_pos> uv;
    samples(curve const &c, surface const &s, double t0, double t1, int n) {
        for (int i = 0; i < n; ++i) {
            // The product is taken first and in floating point, so nothing truncates and the last
            // sample lands on t1: over [0.5, 2.5] with n = 5 the parameters are 0.5, 1.0, 1.5,
            // 2.0, 2.5. n must be at least 2, as n = 1 divides zero by zero.
            double x = t0 + (t1 - t0) * i / (n - 1);
            position p;
            vector d;
            c.eval(x, p, d);
            t.push_back(x);
            P.push_back(p);
            D.push_back(d);
            uv.push_back(s.param(p));
        }
    }
};

}  // namespace

class IntCurveFit : public IntcurTest {};

// A circle projected onto a coaxial cylinder: onto itself when it lies on it, onto the circle
// of the cylinder's radius at the same height and angle when it lies outside.
TEST_F(IntCurveFit, ProjectionOfACircleOntoACylinder) {
    cone cyl = cylinder();
    // Radius 2 puts the circle on the cylinder and radius 3 one unit outside it. Projection runs
    // straight towards the axis, so both rows share one expected curve.
    for (double radius : {2.0, 3.0}) {
        ellipse circle(position(0, 0, 1), z_axis, vector(radius, 0, 0), 1.0);
        samples s(circle, cyl, 0.5, 2.5, 5);
        double const tol = 1e-5;
        proj_int_interp fitter(circle, interval(0.5, 2.5), cyl, NULL_REF, 1, 5, s.P.data(), s.D.data(), s.uv.data(),
                               nullptr, tol);
        // The fit takes over the circle's own parameters. The loop below compares at equal t, so a
        // fit of the right shape with another parametrisation would still fail it.
        fitter.set_params(s.t.data());
        intcurve ic(fitter, NULL_REF);
        ASSERT_FALSE(ic.undef()) << radius;
        EXPECT_EQ(ic.get_int_cur().type(), proj_int_cur::id());
        // The loop dereferences both the surface's parameter curve and the curve itself, so these
        // checks are fatal.
        ASSERT_NE(ic.surf1(), nullptr);
        ASSERT_NE(ic.pcur1(), nullptr);
        EXPECT_LE(ic.fitol(), tol);
        for (int i = 0; i <= 40; ++i) {
            // The 41 checks are 0.05 apart while the samples are 0.5 apart, so i = 0, 10, 20, 30
            // and 40 hit samples and the rest test the fit between them.
            double t = 0.5 + 2.0 * i / 40.0;
            // The circle's parameter is the angle, so t = 0.5 wants about (1.755, 0.959, 1)
            // whichever radius was projected.
            position want(2.0 * cos(t), 2.0 * sin(t), 1.0);
            expect_near(ic.eval_position(t), want, tol, "fitted curve");
            // The parameter curve is read at the same t as the space curve, so this also requires
            // the two to run in step, not merely to cover the same path.
            expect_near(cyl.eval_position(bs2_curve_position(t, ic.pcur1())), want, tol, "parameter curve");
        }
        // The fitter still hands out its parameter curve.
        bs2_curve p = fitter.par_bs(0);
        // What par_bs returns belongs to the caller, who deletes it as done here.
        EXPECT_NE(p, nullptr);
        bs2_curve_delete(p);
    }
}

TEST_F(IntCurveFit, TruePointsAreTracedAtCurveLevel35) {
    cone cyl = cylinder();
    ellipse circle(position(0, 0, 1), z_axis, vector(3, 0, 0), 1.0);
    samples s(circle, cyl, 0.5, 1.5, 3);
    proj_int_interp fitter(circle, interval(0.5, 1.5), cyl, NULL_REF, 1, 3, s.P.data(), s.D.data(), s.uv.data(),
                           nullptr, 1e-3);
    fitter.set_params(s.t.data());
    std::string text = written([&](FILE *fp) {
        // The debug file and the trace level are global. Both are switched just round the
        // constructor, and the old file goes back before fp is out of use, so later output does
        // not go to it.
        FILE *old = get_debug_file_ptr();
        set_debug_file_ptr(fp);
        curve_module_header.level = 35;
        // Building the curve is what runs the fit, and with it the tracing; the curve itself is
        // not examined here.
        intcurve ic(fitter, NULL_REF);
        curve_module_header.level = 0;
        set_debug_file_ptr(old);
    });
    for (char const *line : {"\t\t\tinitial point ", "\t\t\texact point on spine ", "\t\t\ton surface: "})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text.substr(0, 400);
    // No traced point may be reported away from the cylinder, although the sampled circle lies one
    // unit outside it.
    EXPECT_EQ(text.find("off surface"), std::string::npos);
}

TEST_F(IntCurveFit, AFitThatFailsGivesAnUndefinedCurve) {
    cone cyl = cylinder();
    ellipse circle(position(0, 0, 1), z_axis, vector(2, 0, 0), 1.0);
    position P = circle.eval_position(0.0);
    // One point at parameter 0 for a range of [0, 1], with no derivatives, no (u, v) and no
    // set_params call, leaves the fitter nothing to interpolate between.
    proj_int_interp fitter(circle, interval(0.0, 1.0), cyl, NULL_REF, 1, 1, &P, nullptr, nullptr, nullptr, 1e-5);
    // The failure must show in undef(), with the constructor still returning normally.
    intcurve ic(fitter, NULL_REF);
    EXPECT_TRUE(ic.undef());
}

class SurfIntCurSafeRange : public IntcurTest {};

// A curve on a surface is safe to evaluate exactly except near an end where the surface has no
// normal: a cone's apex.
TEST_F(SurfIntCurSafeRange, BoundedWhereTheNormalVanishesAtAnEnd) {
    // Equal sine and cosine, sqrt(0.5) each, make a 45 degree cone. With radius 1 at z = 0 its
    // apex is one unit up or down the axis.
    double const h = sqrt(0.5);
    cone c45(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, h, h);
    // The origin stands for no apex found, which the check on apex.z() relies on. The surface
    // itself is asked which side the apex is on, so the test does not depend on the sign
    // convention of the cone's angle.
    position apex(0, 0, 0);
    for (double z : {-1.0, 1.0})
        if (c45.test_point(position(0, 0, z)))
            apex = position(0, 0, z);
    ASSERT_NE(apex.z(), 0.0) << "no apex found";
    position rim(1, 0, 0);
    // The straight line from apex to rim must be a ruling of the cone, otherwise the curves built
    // from it below would not lie on their surface.
    ASSERT_TRUE(c45.test_point(interpolate(0.5, apex, rim)));
    ASSERT_EQ(vector(c45.point_normal(apex)).len(), 0.0);
    // The ruling is sqrt(2) long, so the speed is about 0.707, and resabs / speed is the parameter
    // at which the line has moved resabs away from the apex.
    double const speed = (rim - apex).len() / 2.0;  // over [0, 2]
    cone cyl = cylinder();
    struct {
        char const *what;
        surface const *s;
        std::function<bs3_curve()> make;
        interval given;  // NULL_REF: none
        interval want;
    } const rows[] = {
        {"from the apex", &c45, [&] { return bs3_curve_make_line(apex, rim, 0.0, 2.0); }, interval(),
         interval(finite_below_interval, resabs / speed, NULL_REF)},
        {"to the apex", &c45, [&] { return bs3_curve_make_line(rim, apex, 0.0, 2.0); }, interval(),
         interval(finite_above_interval, NULL_REF, 2.0 - resabs / speed)},
        {"along a cylinder", &cyl,
         [] { return bs3_curve_make_line(position(2, 0, 0), position(2, 0, 3), 0.0, 2.0); }, interval(),
         unbounded_interval()},
        {"periodic", &cyl, [] { return periodic_circle(); }, interval(), unbounded_interval()},
        {"given", &c45, [&] { return bs3_curve_make_line(apex, rim, 0.0, 2.0); }, interval(0.5, 1.5),
         interval(0.5, 1.5)},
    };
    for (auto const &rw : rows) {
        // An empty interval in the table becomes a null reference, which makes the definition work
        // out its own range. The last row gives [0.5, 1.5] and must get it back unchanged,
        // although its line also starts at the apex.
        interval const &given = rw.given.empty() ? null_ref_object<interval>() : rw.given;
        held<surf_int_cur> d(new surf_int_cur(rw.make(), 1e-4, *rw.s, nullptr, 1, given));
        interval got = d->safe_range_of();
        EXPECT_EQ(got.bounded_below(), rw.want.bounded_below()) << rw.what;
        EXPECT_EQ(got.bounded_above(), rw.want.bounded_above()) << rw.what;
        // An end is read only when both ranges have it; a mismatch has already been reported by
        // the two checks above.
        if (got.bounded_below() && rw.want.bounded_below()) {
            EXPECT_NEAR(got.start_pt(), rw.want.start_pt(), 1e-15) << rw.what;
        }
        if (got.bounded_above() && rw.want.bounded_above()) {
            EXPECT_NEAR(got.end_pt(), rw.want.end_pt(), 1e-15) << rw.what;
        }
    }
    // The holder made over one surface reports the same.
    intcurve ic(bs3_curve_make_line(apex, rim, 0.0, 2.0), 1e-4, c45);
    EXPECT_TRUE(ic.safe_range().bounded_below());
    // The rim end has a normal, so the range stays open there.
    EXPECT_FALSE(ic.safe_range().bounded_above());
    EXPECT_NEAR(ic.safe_range().start_pt(), resabs / speed, 1e-15);
}

TEST_F(SurfIntCurSafeRange, FilesWithoutSafeRangesGetOneComputed) {
    double const h = sqrt(0.5);
    cone c45(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, h, h);
    position apex(0, 0, c45.test_point(position(0, 0, 1)) ? 1.0 : -1.0), rim(1, 0, 0);
    ASSERT_TRUE(c45.test_point(apex));
    double const speed = (rim - apex).len() / 2.0;
    // The given range is bounded at both ends, unlike the computed one, so the result shows which
    // of the two a restored curve carries.
    held<surf_int_cur> d(new surf_int_cur(bs3_curve_make_line(apex, rim, 0.0, 2.0), 1e-4, c45, nullptr, 1,
                                          interval(0.5, 1.5)));
    // 107 and 106 are the versions on either side of the change: the first keeps the range in the
    // file, the second does not.
    for (int v : {300, 107, 106}) {
        set_versions(v);
        text_file f;
        init_subtype_io_table();
        d->save();
        empty_subtype_io_table();
        f.bytes();
        // Volatile, so that the value set inside the trapped block is read from memory afterwards,
        // however that block is left.
        subtype_object *volatile got = nullptr;
        EXPECT_EQ(trapped([&] {
                      init_subtype_io_table();
                      got = dispatch_restore_subtype(nullptr, nullptr, 0);
                      // The reference is taken before the table is emptied, so the object survives
                      // even if the table held its only use. The remove_ref at the end of the loop
                      // pays it back.
                      if (got)
                          got->add_ref();
                      empty_subtype_io_table();
                  }),
                  0);
        ASSERT_NE(got, nullptr) << v;
        // The static_cast below checks nothing itself, so the type must be settled first.
        ASSERT_EQ(static_cast<subtype_object *>(got)->type(), surf_int_cur::id());
        interval safe = static_cast<surf_int_cur *>((subtype_object *)got)->safe_range_of();
        if (v >= 107) {
            EXPECT_TRUE(safe == interval(0.5, 1.5)) << v;
        } else {
            // The stored [0.5, 1.5] is lost, and the restored curve has the limit computed from
            // the apex: bounded below at resabs / speed, open above.
            EXPECT_TRUE(safe.bounded_below() && !safe.bounded_above()) << v;
            EXPECT_NEAR(safe.start_pt(), resabs / speed, 1e-15) << v;
        }
        static_cast<subtype_object *>(got)->remove_ref();
    }
}

class IntCurveKnotSide : public IntcurTest {};

// The polyline (0,0,0) - (1,1,0) - (2,0,0) over [0, 2], its knot at 1: from below the first
// segment's direction, from above the second's, for every definition that carries it and for
// both senses.
TEST_F(IntCurveKnotSide, PolylineDerivativesFromEachSide) {
    auto polyline = [] {
        position const pts[3] = {position(0, 0, 0), position(1, 1, 0), position(2, 0, 0)};
        double const knots[5] = {0.0, 0.0, 1.0, 2.0, 2.0};
        // Degree 1 with three points needs 3 + 1 + 1 = 5 knots. The doubled end knots make the
        // curve start and finish on its outer points, and the single knot at 1 lets the direction
        // jump there.
        return bs3_curve_from_ctrlpts(1, 0, 0, 0, 3, pts, nullptr, resabs, 5, knots, resnor);
    };
    // Each segment takes one unit of parameter, so its derivative is the difference of its end
    // points: (2, 0, 0) - (1, 1, 0) = (1, -1, 0).
    vector const first(1, 1, 0), second(1, -1, 0);
    struct {
        char const *what;
        std::function<intcurve()> make;
    } const defs[] = {
        {"exact definition", [&] { return intcurve(new exact_int_cur(polyline())); }},
        {"from an approximation with zero tolerance", [&] { return intcurve(polyline(), 0.0); }},
        {"test definition", [&] { return intcurve(new test_bs_cur(polyline())); }},
    };
    for (auto const &df : defs) {
        intcurve fwd = df.make();
        for (int reversed : {0, 1}) {
            intcurve c = reversed ? -fwd : fwd;
            // Reversal turns [0, 2] into [-2, 0], so the knot is met at -1. There the side below
            // wants -second = (-1, 1, 0) and the side above -first = (-1, -1, 0).
            double const t = reversed ? -1.0 : 1.0;
            // Below a reversed curve's knot lies the definition's second segment, run backwards.
            vector const below = reversed ? -second : first, above = reversed ? -first : second;
            for (evaluate_curve_side side : {evaluate_curve_below, evaluate_curve_above}) {
                vector const &want = side == evaluate_curve_below ? below : above;
                position P;
                vector d[2];
                vector *slots[2] = {&d[0], &d[1]};
                EXPECT_EQ(c.evaluate(t, P, slots, 2, side), 2);
                expect_near(P, position(1, 1, 0), 1e-12, df.what);
                expect_near(d[0], want, 1e-12, df.what);
                // Each side is a straight segment run at constant speed, so the second derivative
                // is null even at the corner.
                expect_near(d[1], null_vector, 1e-12, df.what);
                // The iterating form must honour the side as well, with no evaluation data
                // supplied.
                c.evaluate_iter(t, nullptr, P, slots, 1, side);
                expect_near(d[0], want, 1e-12, df.what);
            }
        }
    }
}

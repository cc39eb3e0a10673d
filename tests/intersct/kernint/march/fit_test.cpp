/*
 * Checks how FIT lays one cubic segment H(t) between two end points with given tangents and
 * curvatures, using curves known in closed form. FIT asks for true points through curve_point,
 * which test_fit passes on to the truth function set by the test. interpolate_curvature sets the
 * end magnitudes lambda0 and lambda1, error measures the gap to the true curve, and jiggle tries
 * to lower it. Global FIT_ variables report what happened inside a call, so a test that must tell
 * whether one was written presets it first.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <functional>

#include "tests/intersct/crossings_fixture.h"

namespace {

using Fit = CrossingsTest;

// A fit whose true curve is given by a function of the segment's own parameter.
class test_fit : public FIT {
public:
    std::function<void(test_fit &, position &, unit_vector &, vector &, double)> truth;
    using FIT::FIT;
    // K is filled only when the caller passes one, so truth writes to a local vector. That starts
    // at zero, so a truth that leaves it alone reports a straight curve.
    void curve_point(position &p, unit_vector &T, vector &K, double t) override {
        vector k(0, 0, 0);
        truth(*this, p, T, k, t);
        if (!is_null_ref(K))
            K = k;
    }
};

// The unit circle about the z axis: the arc point on the ray through H(t).
void on_circle(test_fit &f, position &p, unit_vector &T, vector &K, double t) {
    position h = f.H(t);
    double r = sqrt(h.x() * h.x() + h.y() * h.y());
    p = position(h.x() / r, h.y() / r, 0);
    T = unit_vector(-p.y(), p.x(), 0);
    K = vector(-p.x(), -p.y(), 0);
}

test_fit quarter_circle(double tol) {
    test_fit f(position(1, 0, 0), unit_vector(0, 1, 0), vector(-1, 0, 0), position(0, 1, 0), unit_vector(-1, 0, 0),
               vector(0, -1, 0), tol, 0);
    f.truth = on_circle;
    return f;
}

}  // namespace

TEST_F(Fit, StraightChordIsExact) {
    test_fit f(position(0, 0, 0), unit_vector(1, 0, 0), vector(0, 0, 0), position(2, 0, 0), unit_vector(1, 0, 0),
               vector(0, 0, 0), 1e-3, 0);
    f.truth = [](test_fit &s, position &p, unit_vector &T, vector &, double t) {
        position h = s.H(t);
        p = position(h.x(), 0, 0);
        T = unit_vector(1, 0, 0);
    };
    f.interpolate_curvature();
    // Magnitudes equal to the chord length 2 put the inner control points at 2/3 and 4/3, so H(t)
    // = (2t, 0, 0) has constant speed.
    EXPECT_DOUBLE_EQ(f.lambda0(), 2.0);
    EXPECT_DOUBLE_EQ(f.lambda1(), 2.0);
    EXPECT_EQ(f.error(), 0.0);
}

TEST_F(Fit, QuarterCircleMatchesItsCurvature) {
    test_fit f = quarter_circle(1e-3);
    f.interpolate_curvature();
    // At the start the part of H'' across the tangent is 6 - 2 lambda, which must equal lambda
    // squared for curvature 1. The positive root of lambda^2 + 2 lambda - 6 = 0 is sqrt(7) - 1,
    // about 1.6458.
    double const lambda = sqrt(7.0) - 1;
    EXPECT_NEAR(f.lambda0(), lambda, 1e-12);
    EXPECT_NEAR(f.lambda1(), lambda, 1e-12);
    // The segment's curvature at the ends is the circle's: |H''_perp| / |H'|^2 = 1.
    for (double t : {0.0, 1.0}) {
        vector d1 = f.Ht(t), d2 = f.Htt(t);
        double k = (d1 * d2).len() / pow(d1.len(), 3);
        EXPECT_NEAR(k, 1.0, 1e-12) << t;
    }
    // H(0.5) has x = y = 0.5 + lambda / 8, about 0.7057, so it lies about 0.99804 from the centre,
    // 0.00196 inside the circle.
    double const mid = 1 - sqrt(2.0) * (0.5 + 0.125 * lambda);
    EXPECT_NEAR(f.error(), mid, 1e-12);
    EXPECT_NEAR(f.error(), 1.9627e-3, 1e-7);
    // The midpoint gap is the largest radial gap of the segment.
    double worst = 0;
    for (int i = 0; i <= 1000; ++i) {
        position h = f.H(i / 1000.0);
        double gap = fabs(1 - sqrt(h.x() * h.x() + h.y() * h.y()));
        worst = gap > worst ? gap : worst;
    }
    EXPECT_NEAR(worst, f.error(), 1e-9);
}

TEST_F(Fit, JiggleWorksOnlyBetweenTheToleranceAndFiftyTimesIt) {
    struct Case {
        char const *what;
        double tol;
        bool works;
    } const cases[] = {
        {"error about twice the tolerance", 1e-3, true},
        {"error below the tolerance", 1e-2, false},
        {"error over fifty times the tolerance", 1e-5, false},
    };
    // The starting error is about 1.96e-3, which is 1.96 times the first tolerance, 0.2 times the
    // second and 196 times the third.
    for (Case const &c : cases) {
        test_fit f = quarter_circle(c.tol);
        f.interpolate_curvature();
        double const l0 = f.lambda0(), l1 = f.lambda1(), e0 = f.error();
        // No count can be -1, so the 0 expected in the idle cases must have been written by
        // jiggle.
        FIT_jiggle_iterations = -1;
        double e = f.jiggle();
        if (c.works) {
            EXPECT_GE(FIT_jiggle_iterations, 1) << c.what;
            EXPECT_LE(FIT_jiggle_iterations, 10) << c.what;
            EXPECT_LE(e, e0) << c.what;
            EXPECT_DOUBLE_EQ(e, f.error()) << c.what;
        } else {
            EXPECT_EQ(FIT_jiggle_iterations, 0) << c.what;
            EXPECT_EQ(e, e0) << c.what;
            EXPECT_EQ(f.lambda0(), l0) << c.what;
            EXPECT_EQ(f.lambda1(), l1) << c.what;
        }
    }
}

TEST_F(Fit, ErrorSearchDepthIsBounded) {
    // The true tangent turns away from the segment ever faster near t0, so that the error
    // estimates of the intervals around t0 stay large however small the intervals become.
    double const t0 = 0.3183098861837907;
    test_fit f(position(1, 0, 0), unit_vector(0, 1, 0), vector(-1, 0, 0), position(0, 1, 0), unit_vector(-1, 0, 0),
               vector(0, -1, 0), 1e-14, 0);
    f.truth = [t0](test_fit &s, position &p, unit_vector &T, vector &, double t) {
        // The true point is the segment's own point, so any error estimate comes from the tangent
        // alone.
        p = s.H(t);
        vector g = s.Ht(t);
        vector n = s.normal() - ((s.normal() % g) / (g % g)) * g;
        double dist = fabs(t - t0);
        // tan(th) times |g| times the distance to t0 is 1e-9 at any distance, far above the
        // tolerance of 1e-14, so halving an interval around t0 does not help. The 1e-300 avoids a
        // division by zero at t0 itself.
        double th = atan(1e-9 / (g.len() * (dist > 0 ? dist : 1e-300)));
        T = normalise(cos(th) * normalise(g) + sin(th) * normalise(n));
    };
    double e = f.error();
    EXPECT_EQ(FIT_error_depth_reached, FIT_max_error_depth);
    EXPECT_GT(e, 0.0) << "the estimates reached are kept";
    EXPECT_LT(e, 1e-6);
}

TEST_F(Fit, PerpendicularVectorIsPerpendicular) {
    // A fixed rule such as (-y, x, 0) would give the zero vector for (0, 0, 1), so the axes are
    // included and the largest component changes place.
    vector const cases[] = {vector(1, 0, 0), vector(0, 1, 0), vector(0, 0, 1), vector(3, 2, 1),
                            vector(1, 3, 2), vector(-1, 2, 5), vector(2, -7, 3)};
    for (vector const &v : cases) {
        vector p = perpendicular_vector(v);
        EXPECT_EQ(p % v, 0.0);
        EXPECT_GT(p.len(), 0.0);
    }
}

TEST_F(Fit, FarApartMagnitudesAfterNewtonFallBackToTheChord) {
    // Plane curves from (0, 0, 0) to (1, 1, 0) with perpendicular end tangents, their end
    // curvatures swept over a grid: some make the two curvature conditions pull the magnitudes
    // more than fifty times apart.
    double const grid[] = {-3, -1, -0.3, -0.05, 0.05, 0.3, 1, 3};
    int found = 0, solved = 0;
    for (double a : grid) {
        for (double b : grid) {
            for (double c : grid) {
                for (double e : grid) {
                    vector const K0(a, b, 0), K1(c, e, 0);
                    test_fit f(position(0, 0, 0), unit_vector(1, 0, 0), K0, position(1, 1, 0), unit_vector(0, 1, 0),
                               K1, 1e-3, 0);
                    f.truth = on_circle;
                    // If this is still 0 after the call, no Newton ratio was reported and the case
                    // is skipped.
                    FIT_newton_ratio = 0;
                    f.interpolate_curvature();
                    if (FIT_newton_ratio == 0)
                        continue;
                    ++solved;
                    double const l0 = f.lambda0(), l1 = f.lambda1();
                    if (FIT_newton_ratio > 50) {
                        ++found;
                        // sqrt(2) is the chord length from (0, 0, 0) to (1, 1, 0).
                        EXPECT_DOUBLE_EQ(l0, sqrt(2.0)) << a << " " << b << " " << c << " " << e;
                        EXPECT_DOUBLE_EQ(l1, sqrt(2.0)) << a << " " << b << " " << c << " " << e;
                    } else {
                        EXPECT_LE(l0 > l1 ? l0 / l1 : l1 / l0, 50.0) << a << " " << b << " " << c << " " << e;
                    }
                }
            }
        }
    }
    // Without these two counts the test would pass even if each grid case were skipped.
    EXPECT_GT(solved, 0);
    EXPECT_GT(found, 0) << "no case of the grid pulls the magnitudes apart";
}

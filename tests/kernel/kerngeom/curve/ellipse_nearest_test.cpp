// The nearest point of an ellipse of any radius ratio (the minor axis may be the longer one),
// against closed forms and a search of this file over the ellipse's own formula.
#include <gtest/gtest.h>
#include <math.h>

#include <random>

#include "kernel/kerngeom/curve/ellipse.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

namespace {

class EllipseNearest : public ModellerTest {};

// centre + cos t major + sin t ratio (normal x major), computed here.
position point_at(ellipse const &e, double t) {
    vector w = e.radius_ratio * (e.normal * e.major_axis);
    return e.centre + cos(t) * e.major_axis + sin(t) * w;
}

// The nearest distance: 4000 samples, then golden sections around every sampled minimum.
double reference_distance(ellipse const &e, position const &P) {
    int const n = 4000;
    auto d = [&](double t) { return (point_at(e, t) - P).len(); };
    std::vector<double> ds(n);
    for (int i = 0; i < n; ++i)
        ds[(size_t)i] = d(TWO_PI * i / n);
    double best = 1e300;
    double const r = 0.5 * (sqrt(5.0) - 1.0);
    for (int i = 0; i < n; ++i) {
        double prev = ds[(size_t)((i + n - 1) % n)], next = ds[(size_t)((i + 1) % n)];
        if (ds[(size_t)i] > prev || ds[(size_t)i] > next)
            continue;
        double a = TWO_PI * (i - 1) / n, b = TWO_PI * (i + 1) / n;
        double x1 = b - r * (b - a), x2 = a + r * (b - a), f1 = d(x1), f2 = d(x2);
        for (int it = 0; it < 80; ++it) {
            if (f1 <= f2) {
                b = x2, x2 = x1, f2 = f1, x1 = b - r * (b - a), f1 = d(x1);
            } else {
                a = x1, x1 = x2, f1 = f2, x2 = a + r * (b - a), f2 = d(x2);
            }
        }
        best = std::min({best, f1, f2, ds[(size_t)i]});
    }
    return best;
}

struct foot_case {
    char const *name;
    double ratio;
    position P;
    double distance;  // worked by hand
};

TEST_F(EllipseNearest, ClosedFormsForEveryRatio) {
    // x = cos t, y = ratio sin t in z = 0.
    foot_case const cases[] = {
        {"tall, from the centre", 2.0, {0, 0, 0}, 1.0},
        {"tall, on the long axis", 2.0, {0, 1, 0}, sqrt(2.0 / 3.0)},
        {"tall, above the centre", 2.0, {0, 0, 1}, sqrt(2.0)},
        {"tall, beyond the short vertex", 2.0, {3, 0, 0}, 2.0},
        {"tall, beyond the long vertex", 2.0, {0, 3, 0}, 1.0},
        {"wide, from the centre", 0.5, {0, 0, 0}, 0.5},
        // On the longer axis inside its evolute, (p, 0) with p < (A^2 - B^2) / A: the squared
        // distance is B^2 (1 - p^2 / (A^2 - B^2)).
        {"wide, on the long axis", 0.5, {0.5, 0, 0}, sqrt(1.0 / 6.0)},
        {"wide, above the centre", 0.5, {0, 0, 1}, sqrt(1.25)},
        {"very tall, from the centre", 5.0, {0, 0, 0}, 1.0},
        {"very tall, above a point of the long axis", 5.0, {0, 2, 3}, sqrt(9.0 + 5.0 / 6.0)},
        // A negative ratio runs the same shape the other way: the near vertex, not the far one.
        {"circle run backwards, beyond its minor vertex", -1.0, {0, 2, 0}, 1.0},
        {"wide run backwards, off its minor vertex", -0.5, {0, 1, 0}, 0.5},
        {"tall run backwards, beyond its long vertex", -2.0, {0, -3, 0}, 1.0},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        ellipse e(position(0, 0, 0), z_axis, vector(1, 0, 0), k.ratio);
        position foot;
        unit_vector tangent;
        parameter t = 0.0;
        e.point_perp(k.P, foot, tangent, NULL_REF, NULL_REF, t);
        EXPECT_NEAR((foot - k.P).len(), k.distance, 1e-12);
        EXPECT_NEAR(k.distance, reference_distance(e, k.P), 1e-12);
        // The foot is the point at the parameter given, in the principal range.
        expect_near(foot, point_at(e, t), 1e-12);
        EXPECT_GT(double(t), -PI - 1e-15);
        EXPECT_LE(double(t), PI + 1e-15);
    }
}

TEST_F(EllipseNearest, RandomEllipsesAgainstTheSearch) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0);
    for (int trial = 0; trial < 300; ++trial) {
        // Ratios 0.2 to 5, spread evenly in their logarithm; every third runs the other way.
        double ratio = exp(log(0.2) + f(gen) * (log(5.0) - log(0.2)));
        if (trial % 3 == 0)
            ratio = -ratio;
        unit_vector n = normalise(vector(u(gen), u(gen), u(gen)));
        vector major = (0.5 + 2.0 * f(gen)) * normalise(n * vector(u(gen), u(gen), u(gen)));
        ellipse e(position(u(gen), u(gen), u(gen)), n, major, ratio);
        double size = major.len() * std::max(1.0, ratio);
        for (int k = 0; k < 5; ++k) {
            position P = point_at(e, TWO_PI * f(gen)) + (k < 2 ? 1e-3 : 1.0) * size * f(gen) *
                                                           normalise(vector(u(gen), u(gen), u(gen)));
            if (k == 4)
                P = e.centre + 0.3 * size * f(gen) * e.normal;
            position foot;
            e.point_perp(P, foot);
            EXPECT_LE((foot - P).len(), reference_distance(e, P) + 1e-9 * size)
                << "trial " << trial << " ratio " << ratio << " point " << k;
            // The foot is on the ellipse.
            parameter t = e.param(foot);
            expect_near(foot, point_at(e, t), 1e-9 * size);
        }
    }
}

// The nearest distance over the range [a, b] of an arc: samples and golden sections.
double reference_on_range(ellipse const &e, position const &P, double a0, double b0) {
    int const n = 2000;
    auto d = [&](double t) { return (point_at(e, t) - P).len(); };
    std::vector<double> ts(n + 1), ds(n + 1);
    for (int i = 0; i <= n; ++i) {
        ts[(size_t)i] = a0 + (b0 - a0) * i / n;
        ds[(size_t)i] = d(ts[(size_t)i]);
    }
    double best = std::min(ds.front(), ds.back());
    double const r = 0.5 * (sqrt(5.0) - 1.0);
    for (int i = 1; i < n; ++i) {
        if (ds[(size_t)i] > ds[(size_t)i - 1] || ds[(size_t)i] > ds[(size_t)i + 1])
            continue;
        double a = ts[(size_t)i - 1], b = ts[(size_t)i + 1];
        double x1 = b - r * (b - a), x2 = a + r * (b - a), f1 = d(x1), f2 = d(x2);
        for (int it = 0; it < 80; ++it) {
            if (f1 <= f2) {
                b = x2, x2 = x1, f2 = f1, x1 = b - r * (b - a), f1 = d(x1);
            } else {
                a = x1, x1 = x2, f1 = f2, x2 = a + r * (b - a), f2 = d(x2);
            }
        }
        best = std::min({best, f1, f2, ds[(size_t)i]});
    }
    return best;
}

TEST_F(EllipseNearest, ArcsGiveTheNearestPointOfTheirRange) {
    std::mt19937 gen(55);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        // Circles and ellipses of ratios 0.2 to 5, arcs of a tenth to nine tenths of a turn.
        double ratio = trial % 4 == 0 ? 1.0 : exp(log(0.2) + f(gen) * (log(5.0) - log(0.2)));
        ellipse e(position(0, 0, 0), z_axis, vector(1.0 + f(gen), 0, 0), ratio);
        double a = -PI + TWO_PI * f(gen), len = TWO_PI * (0.1 + 0.8 * f(gen));
        e.limit(interval(a, a + len));
        double size = e.major_axis.len() * std::max(1.0, ratio);
        for (int k = 0; k < 4; ++k) {
            position P(2.0 * size * u(gen), 2.0 * size * u(gen), 0.5 * size * u(gen));
            position foot;
            parameter t = 0.0;
            e.point_perp(P, foot, NULL_REF, t);
            EXPECT_LE((foot - P).len(), reference_on_range(e, P, a, a + len) + 1e-9 * size)
                << "trial " << trial << " ratio " << ratio << " range " << a << " + " << len;
            // On the arc.
            EXPECT_GE(double(t), a - 1e-12);
            EXPECT_LE(double(t), a + len + 1e-12);
            expect_near(foot, point_at(e, t), 1e-9 * size);
        }
    }
}

}  // namespace

// The nearest point of elliptical cones and cylinders and of every torus kind, against closed
// forms and against searches of this file over the surfaces' defining formulas.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <random>

#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/torus.h"
#include "tests/kernel/kerngeom/surface/analytic_test_support.h"

using namespace surface_test;
using namespace analytic_test;

namespace {

class ConeTorusNearest : public SurfaceTest {};

// Golden sections for a minimum of f on [a, b]; the smallest value seen.
template <class F>
double golden_min(F const &f, double a, double b, double &arg) {
    double const r = 0.5 * (sqrt(5.0) - 1.0);
    double x1 = b - r * (b - a), x2 = a + r * (b - a), f1 = f(x1), f2 = f(x2);
    for (int it = 0; it < 70; ++it) {
        if (f1 <= f2) {
            b = x2, x2 = x1, f2 = f1, x1 = b - r * (b - a), f1 = f(x1);
        } else {
            a = x1, x1 = x2, f1 = f2, x2 = a + r * (b - a), f2 = f(x2);
        }
    }
    arg = f1 <= f2 ? x1 : x2;
    return std::min(f1, f2);
}

// The cone as the half-cone from its apex X through the base ellipse: X + l D(v), l >= 0, with
// D(v) = cos v M + sin v m + (L cos / sin) A. The nearest distance: the nearest point of each
// generator (a ray) at 720 angles, then golden sections around each sampled minimum.
double cone_reference(cone const &c, position const &P) {
    vector M = c.base.major_axis, A = c.base.normal;
    vector m = c.base.radius_ratio * (c.base.normal * M);
    double lift = M.len() * c.cosine_angle / c.sine_angle;
    position X = c.base.centre - lift * A;
    auto d = [&](double v) {
        vector D = cos(v) * M + sin(v) * m + lift * A;
        double l = std::max(0.0, ((P - X) % D) / (D % D));
        return (X + l * D - P).len();
    };
    int const n = 720;
    std::vector<double> ds(n);
    for (int i = 0; i < n; ++i)
        ds[(size_t)i] = d(TWO_PI * i / n);
    double best = *std::min_element(ds.begin(), ds.end());
    for (int i = 0; i < n; ++i) {
        if (ds[(size_t)i] > ds[(size_t)((i + n - 1) % n)] || ds[(size_t)i] > ds[(size_t)((i + 1) % n)])
            continue;
        double arg;
        best = std::min(best, golden_min(d, TWO_PI * (i - 1) / n, TWO_PI * (i + 1) / n, arg));
    }
    return best;
}

// The torus as the tube around the spine, in each half-plane through the axis only the part on
// the half-plane's side of the axis: centre + (R + r cos u) d(v) + r sin u A, |u| <= U with
// R + r cos U = 0 (U = pi for a doughnut). A grid of (u, v), then alternating golden sections
// from the best grid points (on the squared distance, which is smooth).
double torus_reference(torus const &t, position const &P) {
    double R = t.major_radius, r = fabs(t.minor_radius);
    double U = R >= r ? PI : acos(std::max(-1.0, std::min(1.0, -R / r)));
    vector A = t.normal;
    vector X = normalise(fabs(A.x()) < 0.9 ? vector(1, 0, 0) * A : vector(0, 1, 0) * A), Y = A * X;
    auto at_uv = [&](double u, double v) {
        vector d = cos(v) * X + sin(v) * Y;
        return t.centre + (R + r * cos(u)) * d + (r * sin(u)) * A;
    };
    auto f = [&](double u, double v) { return (at_uv(u, v) - P).len_sq(); };
    int const nu = 48, nv = 96;
    struct cell {
        double d, u, v;
    };
    std::vector<cell> cells;
    for (int i = 0; i <= nu; ++i)
        for (int j = 0; j < nv; ++j) {
            double u = -U + 2 * U * i / nu, v = TWO_PI * j / nv;
            cells.push_back({f(u, v), u, v});
        }
    std::sort(cells.begin(), cells.end(), [](cell const &a, cell const &b) { return a.d < b.d; });
    double best = cells[0].d;
    // An apex is one point for every v: start the refinement from rows off the apexes.
    if (U < PI)
        cells.erase(std::remove_if(cells.begin(), cells.end(), [&](cell const &c) { return fabs(c.u) >= U; }),
                    cells.end());
    for (size_t k = 0; k < 4; ++k) {
        double u = cells[k].u, v = cells[k].v, hu = 2 * U / nu, hv = TWO_PI / nv;
        for (int pass = 0; pass < 40; ++pass) {
            double arg;
            golden_min([&](double x) { return f(x, v); }, std::max(-U, u - hu), std::min(U, u + hu), arg);
            u = arg;
            golden_min([&](double x) { return f(u, x); }, v - hv, v + hv, arg);
            v = arg;
            best = std::min(best, f(u, v));
            hu *= 0.7;
            hv *= 0.7;
        }
    }
    return sqrt(best);
}

struct cone_case {
    char const *name;
    double ratio, sine, cosine;
    position P;
    double distance;  // worked by hand, or from an independent solution of the two equations
};

TEST_F(ConeTorusNearest, ConeClosedForms) {
    cone_case const cases[] = {
        // Off the plane of symmetry: the iteration's stationary point at 0.6 is not the nearest.
        {"elliptical cone", 0.5, 0.6, 0.8, {1, 0, 1}, 0.581291},
        // Behind the apex (0, 0, -4/3): the apex.
        {"behind the apex", 0.5, 0.6, 0.8, {0, 0, -3}, 5.0 / 3.0},
        {"circular cone", 1.0, 0.6, 0.8, {2, 0, 0}, 0.8},
        // Elliptical cylinders: from the axis, the shorter axis's vertices.
        {"tall elliptical cylinder on its axis", 2.0, 0.0, 1.0, {0, 0, 5}, 1.0},
        {"wide elliptical cylinder on its axis", 0.5, 0.0, 1.0, {0, 0, -2}, 0.5},
        {"tall elliptical cylinder, on the long axis", 2.0, 0.0, 1.0, {0, 1, 7}, sqrt(2.0 / 3.0)},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        cone c(position(0, 0, 0), z_axis, vector(1, 0, 0), k.ratio, k.sine, k.cosine);
        position foot;
        unit_vector n;
        par_pos uv;
        c.point_perp(k.P, foot, n, NULL_REF, uv);
        EXPECT_NEAR((foot - k.P).len(), k.distance, 1e-6);
        if (k.sine != 0.0) {
            EXPECT_NEAR(cone_reference(c, k.P), k.distance, 1e-6);
        }
        // The foot is the surface's point at the parameters given.
        expect_near(at(c, uv.u, uv.v), foot, 1e-9);
    }
    // The stated parameters of the elliptical case: (0.8904, +-0.5175).
    cone c(position(0, 0, 0), z_axis, vector(1, 0, 0), 0.5, 0.6, 0.8);
    position foot;
    par_pos uv;
    c.point_perp(position(1, 0, 1), foot, NULL_REF, NULL_REF, uv);
    EXPECT_NEAR(uv.u, 0.8904, 1e-4);
    EXPECT_NEAR(fabs(uv.v), 0.5175, 1e-4);
}

TEST_F(ConeTorusNearest, RandomEllipticalConesAndCylinders) {
    std::mt19937 gen(6);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        double ratio = exp(log(0.2) + f(gen) * (log(5.0) - log(0.2)));
        bool cylinder = trial % 4 == 0;
        double angle = cylinder ? 0.0 : (0.1 + 1.3 * f(gen)) * (trial % 3 == 0 ? -1.0 : 1.0);
        unit_vector n = normalise(vector(u(gen), u(gen), u(gen)));
        vector major = (0.5 + f(gen)) * normalise(n * vector(u(gen), u(gen), u(gen)));
        cone c(position(u(gen), u(gen), u(gen)), n, major, ratio, sin(angle), cos(angle));
        double size = major.len() * std::max(1.0, ratio);
        for (int k = 0; k < 5; ++k) {
            par_pos at_uv(2.0 * u(gen), PI * u(gen));
            position P = at(c, at_uv.u, at_uv.v) + (k < 2 ? 1e-3 : 2.0) * size * f(gen) *
                                                        normalise(vector(u(gen), u(gen), u(gen)));
            if (k == 4)
                P = c.base.centre + 2.0 * size * u(gen) * n;
            position foot;
            par_pos uv;
            c.point_perp(P, foot, NULL_REF, NULL_REF, uv);
            double got = (foot - P).len();
            if (cylinder) {
                // Nearest of the level ellipse through P: the distance in its plane.
                ellipse level(c.base.centre + ((P - c.base.centre) % n) * n, n, major, ratio);
                position lf;
                level.point_perp(P, lf);
                EXPECT_NEAR(got, (lf - P).len(), 1e-12 * size);
                // Against samples of the level ellipse.
                double best = 1e300;
                for (int i = 0; i < 4000; ++i) {
                    double t = TWO_PI * i / 4000;
                    position Q = level.centre + cos(t) * major + sin(t) * level.minor_axis();
                    best = std::min(best, (Q - P).len());
                }
                EXPECT_LE(got, best + 1e-9 * size) << trial;
            } else {
                EXPECT_LE(got, cone_reference(c, P) + 1e-9 * size) << "trial " << trial << " point " << k;
            }
            expect_near(at(c, uv.u, uv.v), foot, 1e-9 * (1.0 + (P - c.base.centre).len()));
        }
    }
}

struct torus_case {
    char const *name;
    double R, r;
    position P;
    double distance;  // worked by hand in the half-plane of P
};

TEST_F(ConeTorusNearest, TorusClosedFormsForEveryKind) {
    double const a = sqrt(0.75);  // the apexes of R = +-0.5, r = 1
    torus_case const cases[] = {
        {"doughnut from its centre", 5, 1, {0, 0, 0}, 4.0},
        {"doughnut from outside", 5, 1, {7, 0, 1}, sqrt(5.0) - 1.0},
        {"apple from its centre", 0.5, 1, {0, 0, 0}, a},
        {"apple from the axis", 0.5, 1, {0, 0, 0.3}, a - 0.3},
        {"apple from above, on the surface side", 0.5, 1, {0, 0, 2}, sqrt(4.25) - 1.0},
        {"apple from outside", 0.5, 1, {3, 0, 0}, 1.5},
        {"lemon from the axis", -0.5, 1, {0, 0, 2}, 2.0 - a},
        {"lemon from its centre", -0.5, 1, {0, 0, 0}, 0.5},
        {"lemon from outside", -0.5, 1, {3, 0, 0}, 2.5},
        {"lemon from beside an apex", -0.5, 1, {0.3, 0, 1.5}, sqrt(0.09 + (1.5 - a) * (1.5 - a))},
        {"hollow lemon from the axis", -0.5, -1, {0, 0, 2}, 2.0 - a},
        {"hollow apple from its centre", 0.5, -1, {0, 0, 0}, a},
        {"vortex from outside", 1, 1, {3, 0, 0}, 1.0},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        torus t(position(0, 0, 0), z_axis, k.R, k.r);
        position foot;
        unit_vector n;
        par_pos uv;
        t.point_perp(k.P, foot, n, NULL_REF, uv);
        EXPECT_NEAR((foot - k.P).len(), k.distance, 1e-12);
        EXPECT_NEAR(torus_reference(t, k.P), k.distance, 1e-9);
        // On the surface: the point at the parameters given.
        expect_near(at(t, uv.u, uv.v), foot, 1e-9);
    }
}

TEST_F(ConeTorusNearest, RandomToriOfEveryKind) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0);
    // (R, r): doughnut, vortex, apple, lemons (one a sphere), and the hollow ones.
    double const kinds[][2] = {{3, 1}, {1, 1}, {0.5, 1}, {0.2, 1.5}, {-0.5, 1}, {0, 1}, {-0.9, 1}, {3, -1}, {0.5, -1}, {-0.5, -1}};
    int trial = 0;
    for (auto const &kd : kinds)
        for (int rep = 0; rep < 4; ++rep, ++trial) {
            unit_vector n = normalise(vector(u(gen), u(gen), u(gen)));
            torus t(position(u(gen), u(gen), u(gen)), n, kd[0], kd[1]);
            double size = fabs(kd[0]) + fabs(kd[1]);
            for (int k = 0; k < 5; ++k) {
                position P = t.centre + size * vector(u(gen), u(gen), u(gen));
                if (k == 0)
                    P = t.centre + 1.5 * size * u(gen) * n;
                if (k == 1)
                    P = at(t, u(gen), PI * u(gen)) + 1e-3 * size * normalise(vector(u(gen), u(gen), u(gen)));
                position foot;
                par_pos uv;
                t.point_perp(P, foot, NULL_REF, NULL_REF, uv);
                EXPECT_LE((foot - P).len(), torus_reference(t, P) + 1e-9 * size)
                    << "R " << kd[0] << " r " << kd[1] << " point " << k;
                EXPECT_NEAR(torus_reference(t, foot), 0.0, 1e-9 * size)
                    << "foot off the surface: R " << kd[0] << " r " << kd[1] << " point " << k;
            }
        }
}

}  // namespace

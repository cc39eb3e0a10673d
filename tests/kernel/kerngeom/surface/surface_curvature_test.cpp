// Principal curvatures from derivatives, against the closed forms of spheres, cylinders and tori.

#include <gtest/gtest.h>
#include <math.h>

#include "tests/kernel/kerngeom/surface/surface_test_support.h"

using namespace surface_test;

namespace {

struct derivs {
    vector first[2];
    vector second[3];
};

// Sphere of radius R: P = R (cos u cos v, sin u cos v, sin v); Pu × Pv points outwards.
derivs sphere(double R, double u, double v) {
    derivs d;
    d.first[0] = R * vector(-sin(u) * cos(v), cos(u) * cos(v), 0.0);
    d.first[1] = R * vector(-cos(u) * sin(v), -sin(u) * sin(v), cos(v));
    d.second[0] = R * vector(-cos(u) * cos(v), -sin(u) * cos(v), 0.0);
    d.second[1] = R * vector(sin(u) * sin(v), -cos(u) * sin(v), 0.0);
    d.second[2] = R * vector(-cos(u) * cos(v), -sin(u) * cos(v), -sin(v));
    return d;
}

// Torus of major radius R and minor radius r, outward normal:
// P = ((R + r cos v) cos u, (R + r cos v) sin u, r sin v).
derivs torus(double R, double r, double u, double v) {
    derivs d;
    double w = R + r * cos(v);
    d.first[0] = vector(-w * sin(u), w * cos(u), 0.0);
    d.first[1] = vector(-r * sin(v) * cos(u), -r * sin(v) * sin(u), r * cos(v));
    d.second[0] = vector(-w * cos(u), -w * sin(u), 0.0);
    d.second[1] = vector(r * sin(v) * sin(u), -r * sin(v) * cos(u), 0.0);
    d.second[2] = vector(-r * cos(v) * cos(u), -r * cos(v) * sin(u), -r * sin(v));
    return d;
}

// Cylinder of radius r along z with a sheared parameterisation: P = (r cos u, r sin u, v + s u).
derivs sheared_cylinder(double r, double s, double u) {
    derivs d;
    d.first[0] = vector(-r * sin(u), r * cos(u), s);
    d.first[1] = vector(0.0, 0.0, 1.0);
    d.second[0] = vector(-r * cos(u), -r * sin(u), 0.0);
    d.second[1] = null_vector;
    d.second[2] = null_vector;
    return d;
}

struct result {
    unit_vector dir1, dir2;
    double cur1 = 0.0, cur2 = 0.0;
};

result curvatures(derivs const &d) {
    result r;
    r.dir1 = z_axis;
    r.dir2 = z_axis;
    r.cur1 = r.cur2 = 7.0;
    surf_deriv_to_curv(d.first, d.second, r.dir1, r.cur1, r.dir2, r.cur2);
    return r;
}

}  // namespace

class SurfaceCurvature : public SurfaceTest {};

TEST_F(SurfaceCurvature, SphereIsUmbilicEverywhere) {
    double const points[][2] = {{0.0, 0.0}, {1.0, 0.5}, {-2.0, -1.2}, {3.0, 1.4}};
    for (auto const &p : points) {
        derivs d = sphere(2.0, p[0], p[1]);
        result r = curvatures(d);
        EXPECT_NEAR(r.cur1, 0.5, 1e-12) << p[0] << ", " << p[1];
        EXPECT_NEAR(r.cur2, 0.5, 1e-12) << p[0] << ", " << p[1];
        expect_near(r.dir1, normalise(d.first[0]), 1e-12);
        // dir2 completes a right-handed frame with the outward normal.
        unit_vector n = normalise(d.first[0] * d.first[1]);
        expect_near(r.dir2, n * r.dir1, 1e-12);
    }
}

TEST_F(SurfaceCurvature, DegenerateDerivativesGiveNoCurvature) {
    struct row {
        char const *what;
        derivs d;
    } rows[] = {
        {"pole: Pu of zero length", sphere(2.0, 0.3, 0.2)},
        {"Pv of zero length", sphere(2.0, 0.3, 0.2)},
        {"parallel first derivatives", sphere(2.0, 0.3, 0.2)},
    };
    rows[0].d.first[0] = null_vector;
    rows[1].d.first[1] = null_vector;
    rows[2].d.first[1] = 3.0 * rows[2].d.first[0];
    for (row const &r : rows) {
        result got{};
        EXPECT_EQ(trapped([&] { got = curvatures(r.d); }), 0) << r.what;
        EXPECT_EQ(got.cur1, 0.0) << r.what;
        EXPECT_EQ(got.cur2, 0.0) << r.what;
        EXPECT_EQ(got.dir1.len(), 0.0) << r.what;
        EXPECT_EQ(got.dir2.len(), 0.0) << r.what;
    }
}

TEST_F(SurfaceCurvature, DistinctCurvaturesMatchClosedForms) {
    struct row {
        char const *what;
        derivs d;
        double k_a;     // curvature along direction a
        vector dir_a;
        double k_b;     // along direction b
        vector dir_b;
    };
    double const R = 3.0, r = 1.0, u = 0.7, v = 0.4;
    double const w = R + r * cos(v);
    row const rows[] = {
        {"torus", torus(R, r, u, v), cos(v) / w, vector(-sin(u), cos(u), 0.0), 1.0 / r,
         vector(-sin(v) * cos(u), -sin(v) * sin(u), cos(v))},
        {"torus inner side", torus(R, r, u, 2.5), cos(2.5) / (R + r * cos(2.5)), vector(-sin(u), cos(u), 0.0),
         1.0 / r, vector(-sin(2.5) * cos(u), -sin(2.5) * sin(u), cos(2.5))},
        {"sheared cylinder", sheared_cylinder(0.5, 0.8, 1.1), 2.0, vector(-sin(1.1), cos(1.1), 0.0), 0.0,
         vector(0.0, 0.0, 1.0)},
    };
    for (row const &t : rows) {
        result got{};
        ASSERT_EQ(trapped([&] { got = curvatures(t.d); }), 0) << t.what;
        unit_vector a = normalise(t.dir_a), b = normalise(t.dir_b);
        // Either order; directions up to sign.
        bool first_is_a = fabs(got.dir1 % a) > fabs(got.dir1 % b);
        double ka = first_is_a ? got.cur1 : got.cur2, kb = first_is_a ? got.cur2 : got.cur1;
        unit_vector da = first_is_a ? got.dir1 : got.dir2, db = first_is_a ? got.dir2 : got.dir1;
        EXPECT_NEAR(ka, t.k_a, 1e-9) << t.what;
        EXPECT_NEAR(kb, t.k_b, 1e-9) << t.what;
        EXPECT_NEAR(fabs(da % a), 1.0, 1e-9) << t.what;
        EXPECT_NEAR(fabs(db % b), 1.0, 1e-9) << t.what;
        // dir1 × dir2 along the normal Pu × Pv.
        unit_vector n = normalise(t.d.first[0] * t.d.first[1]);
        EXPECT_NEAR((got.dir1 * got.dir2) % n, 1.0, 1e-9) << t.what;
    }
}

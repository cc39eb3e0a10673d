// Normal cones of rational patches: they hold every sampled normal and close in on the true
// spread of normals as the patch shrinks.
#include <math.h>

#include <algorithm>
#include <random>
#include <vector>

#include "outside/nurbkit/nk_geom.h"
#include "tests/outside/nurbkit/surface_test_support.h"

using namespace nurbkit_test;

namespace {

class BsNormalCone : public NurbkitTest {};

double const cone_pi = 3.14159265358979323846;

// The exact sphere of radius r: a rational half circle (latitudes from pole to pole) turned once.
bs3_surface exact_sphere(double r) {
    bs3_curve profile = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 1, 0), vector(r, 0, 0), 1.0, -0.5 * cone_pi, 0.5 * cone_pi);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(profile, position(0, 0, 0), unit_vector(0, 0, 1), 0.0, 2 * cone_pi, 0.0, err);
    bs3_curve_delete(profile);
    return s;
}

// Largest angle between the cone axis and a sampled normal, and the largest angle between two
// sampled normals (a lower bound of what any holding cone needs).
struct spread {
    double from_axis = 0.0, between = 0.0;
};

spread sampled(bs3_surface s, bs3_surface_normcone const &c) {
    interval U = bs3_surface_range_u(s), V = bs3_surface_range_v(s);
    std::vector<vector> ns;
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j <= 12; ++j) {
            position P;
            vector d[2];
            bs3_surface_eval(par_pos(U.interpolate(i / 12.0), V.interpolate(j / 12.0)), s, P, d);
            vector m = d[0] * d[1];
            if (m.len() > 1e-9)
                ns.push_back(normalise(m));
        }
    spread out;
    for (vector const &n : ns) {
        out.from_axis = std::max(out.from_axis, acos(std::min(1.0, std::max(-1.0, n % c.axis))));
        for (vector const &m : ns)
            out.between = std::max(out.between, atan2((n * m).len(), n % m));
    }
    return out;
}

}  // namespace

TEST_F(BsNormalCone, RationalPatchesHoldTheirNormalsAndShrink) {
    struct Case {
        char const *name;
        bs3_surface (*make)();
        double u0, v0;  // a corner of the shrinking patches, as fractions of the ranges
    } const cases[] = {
        {"sphere near equator", [] { return exact_sphere(2.0); }, 0.45, 0.1},
        {"sphere near pole", [] { return exact_sphere(2.0); }, 0.02, 0.6},
        {"sphere across knot", [] { return exact_sphere(2.0); }, 0.3, 0.24},
        {"quarter cylinder", [] { return quarter_cylinder(2.0, 3.0); }, 0.4, 0.2},
        {"full cylinder", [] { return full_cylinder(2.0, 3.0); }, 0.7, 0.5},
    };
    for (Case const &k : cases) {
        bs3_surface whole = k.make();
        ASSERT_NE(whole, nullptr) << k.name;
        interval U = bs3_surface_range_u(whole), V = bs3_surface_range_v(whole);
        double last = 10.0;
        for (double size : {1.0, 0.3, 0.1, 0.03, 0.01}) {
            double a = k.u0 * (1 - size), b = k.v0 * (1 - size);
            par_box region(interval(U.interpolate(a), U.interpolate(a + size)),
                           interval(V.interpolate(b), V.interpolate(b + size)));
            bs3_surface piece = size == 1.0 ? bs3_surface_copy(whole) : bs3_surface_subset(whole, region);
            ASSERT_NE(piece, nullptr) << k.name << " " << size;
            bs3_surface_normcone c = bs3_surface_normal_cone(piece, 0);
            spread got = sampled(piece, c);
            EXPECT_LE(got.from_axis, c.angle + 1e-9) << k.name << " " << size;
            if (size <= 0.3) {
                // Convex and no wider than a few times the true half spread (plus rounding).
                EXPECT_LT(c.angle, 0.5 * cone_pi) << k.name << " " << size;
                EXPECT_LE(c.angle, 3.0 * got.between + 1e-6) << k.name << " " << size;
                EXPECT_LT(c.angle, last) << k.name << " " << size;
            }
            last = c.angle;
            bs3_surface_delete(piece);
        }
        bs3_surface_delete(whole);
    }
}

// A polynomial patch's cone, worked out here from its net: the unit cross products of every u
// difference with every v difference of each bispan, the axis along their sum and the angle
// the widest of them makes with it. The hull's first plane faces along the same axis.
TEST_F(BsNormalCone, PolynomialConeIsTheWidestNetCrossProduct) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> r(-0.4, 0.4);
    for (int spans : {1, 3, 8}) {
        int const p = 3, n = spans + p;
        std::vector<position> P;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                P.push_back(position(i + 0.3 * r(gen), j + 0.3 * r(gen), r(gen)));
        std::vector<double> k(p + 1, 0.0);
        for (int i = 1; i < spans; ++i)
            k.push_back(i);
        k.insert(k.end(), p + 1, (double)spans);
        bs3_surface s = bs3_surface_from_ctrlpts(p, 0, 0, 0, n, p, 0, 0, 0, n, P.data(), nullptr, 1e-6, (int)k.size(),
                                                 k.data(), (int)k.size(), k.data(), 1e-10);
        ASSERT_NE(s, nullptr);
        auto at = [&](int i, int j) { return P[(size_t)(i * n + j)]; };
        std::vector<vector> g;
        for (int ku = p; ku < n; ++ku)
            for (int kv = p; kv < n; ++kv) {
                std::vector<vector> A, B;
                for (int i = ku - p; i < ku; ++i)
                    for (int j = kv - p; j <= kv; ++j)
                        A.push_back(at(i + 1, j) - at(i, j));
                for (int i = ku - p; i <= ku; ++i)
                    for (int j = kv - p; j < kv; ++j)
                        B.push_back(at(i, j + 1) - at(i, j));
                for (vector const &a : A)
                    for (vector const &b : B) {
                        vector const c = a * b;
                        if (c.len() > 0.0)
                            g.push_back(c / c.len());
                    }
            }
        vector sum(0, 0, 0);
        for (vector const &d : g)
            sum += d;
        unit_vector const axis = nk::unit_of(sum);
        double widest = 0.0;
        for (vector const &d : g)
            widest = std::max(widest, acos(std::min(1.0, std::max(-1.0, d % axis))));
        bs3_surface_normcone const c = bs3_surface_normal_cone(s, 0);
        EXPECT_EQ(c.axis.x(), axis.x()) << spans;
        EXPECT_EQ(c.axis.y(), axis.y()) << spans;
        EXPECT_EQ(c.axis.z(), axis.z()) << spans;
        EXPECT_EQ(c.angle, widest > 0.5 * cone_pi ? cone_pi : widest + 1e-12) << spans;
        position HP[6];
        unit_vector HN[6];
        ASSERT_TRUE(bs3_surface_hull_planes(s, HP, HN));
        EXPECT_NEAR(HN[0].x(), axis.x(), 1e-15) << spans;
        EXPECT_NEAR(HN[0].y(), axis.y(), 1e-15) << spans;
        EXPECT_NEAR(HN[0].z(), axis.z(), 1e-15) << spans;
        bs3_surface_delete(s);
    }
}

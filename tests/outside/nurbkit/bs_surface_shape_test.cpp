// Nearest points and containing shapes of B-spline surfaces.
#include "tests/outside/nurbkit/surface_test_support.h"

using namespace nurbkit_test;

namespace {

class BsSurfaceShape : public NurbkitTest {};

TEST_F(BsSurfaceShape, KnownFeetOnACylinderPatch) {
    double R = 2.0, H = 3.0;
    bs3_surface s = quarter_cylinder(R, H);
    ASSERT_NE(s, nullptr);
    // Points off the surface along its normals at known parameters, in and out.
    struct Case {
        // The size of off must stay below the radius 2. A point moved inward by 2 lies on the
        // axis, equally far from the whole arc, and has no single foot.
        double u, v, off;
    } const cases[] = {{0.5, 0.5, 0.7}, {0.1, 0.9, -0.5}, {0.93, 0.2, 1.5}, {0.3, 0.05, 0.01}};
    for (Case const &k : cases) {
        position P;
        vector d[2];
        bs3_surface_eval(par_pos(k.u, k.v), s, P, d);
        // On these types * is the cross product and % the dot product, so n is the unit normal
        // from the u and v derivatives.
        unit_vector n = normalise(d[0] * d[1]);
        position X = P + n * k.off;
        for (bool guess : {false, true}) {
            // The guess is wrong by 0.1 in both parameters, so a result within 1e-10 shows the
            // search moved and converged.
            par_pos g(k.u + 0.1, k.v - 0.1);
            par_pos uv = guess ? bs3_surface_invert(X, s, g) : bs3_surface_invert(X, s);
            EXPECT_NEAR(uv.u, k.u, 1e-10) << k.u << " " << guess;
            EXPECT_NEAR(uv.v, k.v, 1e-10);
            position foot;
            unit_vector nn;
            par_pos q;
            bs3_surface_perp(X, s, foot, nn, guess ? g : NULL_REF, q);
            EXPECT_LT(dist(foot, P), 1e-10);
            // Only the line of the normal is compared; either sign passes.
            EXPECT_NEAR(fabs(nn % n), 1.0, 1e-10);
            EXPECT_NEAR(q.u, k.u, 1e-10);
            // The normal may be omitted.
            bs3_surface_perp(X, s, foot, NULL_REF, NULL_REF, q);
            EXPECT_NEAR(q.v, k.v, 1e-10);
        }
        par_pos t;
        double e = fabs(k.off);
        // The distance to the surface is e, so the tolerances bracket it closely: for off = 0.7
        // they are 0.7007 and 0.6993.
        EXPECT_TRUE(bs3_surface_testpt(X, e * 1.001, s, NULL_REF, t));
        EXPECT_NEAR(t.u, k.u, 1e-10);
        EXPECT_FALSE(bs3_surface_testpt(X, e * 0.999, s, NULL_REF, t));
        // The estimate is only a starting value, hence the wide 0.2.
        par_pos est = bs3_surface_estimate_param(P, s);
        EXPECT_NEAR(est.u, k.u, 0.2);
        EXPECT_NEAR(est.v, k.v, 0.2);
    }
    bs3_surface_delete(s);
}

TEST_F(BsSurfaceShape, InversionRoundTripsOnRandomSurfaces) {
    std::mt19937 gen(11);
    for (bool rational : {false, true}) {
        bs3_surface s = random_surface(gen, 3, 3, 6, 6, rational);
        ASSERT_NE(s, nullptr);
        for (par_pos const &uv : grid(s, 6)) {
            position P = bs3_surface_position(uv, s);
            par_pos q = bs3_surface_invert(P, s, uv);
            // Points are compared, not parameters, because a random surface may pass through the
            // same point at two parameters. Without a guess the search has to find the right
            // region itself, and the limit is ten times looser.
            EXPECT_LT(dist(bs3_surface_position(q, s), P), 1e-10);
            q = bs3_surface_invert(P, s);
            EXPECT_LT(dist(bs3_surface_position(q, s), P), 1e-9);
        }
        bs3_surface_delete(s);
    }
}

TEST_F(BsSurfaceShape, PeriodicSurfaceInvertsAcrossItsSeam) {
    bs3_surface s = full_cylinder(1.5, 2.0);
    ASSERT_NE(s, nullptr);
    position P = bs3_surface_position(par_pos(0.995, 1.0), s);
    // The guess lies just past the seam and the foot just before it. The result must come back as
    // 0.995 and not as the equivalent -0.005.
    par_pos q = bs3_surface_invert(P, s, par_pos(0.02, 1.0));
    EXPECT_LT(dist(bs3_surface_position(q, s), P), 1e-10);
    EXPECT_NEAR(q.u, 0.995, 1e-9);
    bs3_surface_delete(s);
}

TEST_F(BsSurfaceShape, BoxHullAndNormalConeContainRandomSurfaces) {
    std::mt19937 gen(5);
    struct Case {
        int pu, pv, nu, nv;
        bool rational;
    } const cases[] = {{3, 3, 4, 4, false}, {3, 2, 6, 5, false}, {2, 2, 3, 3, true}, {3, 3, 5, 4, true}, {1, 3, 2, 4, false}};
    for (Case const &k : cases)
        for (int rep = 0; rep < 4; ++rep) {
            bs3_surface s = random_surface(gen, k.pu, k.pv, k.nu, k.nv, k.rational);
            ASSERT_NE(s, nullptr);
            box b = bs3_surface_box(s);
            position HP[6];
            unit_vector HN[6];
            // The hull is six planes with normals pointing outward, so a contained point has no
            // positive distance along any of them. The small slack here and for the box allows for
            // rounding.
            ASSERT_TRUE(bs3_surface_hull_planes(s, HP, HN));
            bs3_surface_normcone c = bs3_surface_normal_cone(s, 0);
            double ua, va;
            bs3_surface_boundary_angle(s, ua, va);
            for (par_pos const &uv : grid(s, 24)) {
                position P;
                vector d[2];
                bs3_surface_eval(uv, s, P, d);
                for (int a = 0; a < 3; ++a) {
                    EXPECT_GE(P.coordinate(a), b.low().coordinate(a) - 1e-12);
                    EXPECT_LE(P.coordinate(a), b.high().coordinate(a) + 1e-12);
                }
                for (int i = 0; i < 6; ++i)
                    EXPECT_LE((P - HP[i]) % HN[i], 1e-12);
                vector m = d[0] * d[1];
                // Where the derivatives vanish or run parallel, the cross product has no usable
                // direction and the cone is not tested.
                if (m.len() > 1e-9) {
                    // Rounding can push the dot product of two unit vectors just past 1, where
                    // acos gives NaN and the comparison would fail, so it is clamped first.
                    double ang = acos(std::min(1.0, std::max(-1.0, normalise(m) % c.axis)));
                    EXPECT_LE(ang, c.angle + 1e-9) << k.pu << k.pv << k.nu << k.nv << k.rational;
                }
            }
            // Boundary turning: the largest angle between tangents of one boundary.
            interval U = bs3_surface_range_u(s), V = bs3_surface_range_v(s);
            for (double v : {V.start_pt(), V.end_pt()}) {
                // The list starts afresh for each boundary, because ua bounds the turning along
                // one boundary and not the angle between the two.
                std::vector<vector> t;
                for (int i = 0; i <= 30; ++i) {
                    position P;
                    vector d[2];
                    bs3_surface_eval(par_pos(U.interpolate(i / 30.0), v), s, P, d);
                    t.push_back(d[0]);
                }
                for (vector const &x : t)
                    for (vector const &y : t)
                        if (x.len() > 1e-9 && y.len() > 1e-9) {
                            // atan2 of the cross and dot lengths needs no unit vectors and stays
                            // accurate for small angles, where acos loses digits.
                            EXPECT_LE(atan2((x * y).len(), x % y), ua + 1e-9);
                        }
            }
            bs3_surface_delete(s);
        }
}

TEST_F(BsSurfaceShape, PlanarityAndDistanceToAParameterLine) {
    // A flat 3 by 2 rectangle at z = 1, so its normal is (0, 0, 1) or its opposite, and both are
    // accepted.
    position P[4] = {{0, 0, 1}, {0, 2, 1}, {3, 0, 1}, {3, 2, 1}};
    double k[4] = {0, 0, 1, 1};
    bs3_surface s = bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k, 1e-10);
    ASSERT_NE(s, nullptr);
    unit_vector n;
    EXPECT_EQ(bs3_surface_planar(s, n), 1);
    EXPECT_NEAR(fabs(n.z()), 1.0, 1e-14);
    bs3_surface c = quarter_cylinder(1, 1);
    EXPECT_EQ(bs3_surface_planar(c, n), 0);
    position X(5, 5, 5);
    // The result has to be an upper bound on the distance from X to any point of the line u = 0.4.
    // It may be loose, as only exceeding it fails.
    double bound = bs3_surface_max_size_to_param_line(c, X, 0.4, 0, 0);
    for (int i = 0; i <= 20; ++i)
        EXPECT_LE(dist(bs3_surface_position(par_pos(0.4, i / 20.0), c), X), bound);
    bs3_surface_delete(s);
    bs3_surface_delete(c);
}

}  // namespace

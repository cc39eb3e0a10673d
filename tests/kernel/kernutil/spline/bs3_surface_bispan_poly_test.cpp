// The polynomial form of a B-spline bispan against the surface's own evaluation.

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "kernel/kernutil/spline/bs3_surface_bispan_poly.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

namespace {

using BispanPoly = curve_test::CurveTest;

// Builds a clamped cubic patch with nu by nv spans. A cubic with n spans needs n + 3 control
// points and n + 7 knots: for nu = 3 that is 6 points and 4 + 2 + 4 = 10 knots.
bs3_surface bicubic(int nu, int nv, bool rational) {
    int const mu = nu + 3, mv = nv + 3;
    std::vector<position> P;
    std::vector<double> w;
    for (int i = 0; i < mu; ++i)
        for (int j = 0; j < mv; ++j) {
            // The added 3.0 keeps z at 2 or more, so the distance from the origin can serve as the
            // scale of a relative tolerance.
            P.push_back(position(i + 0.2 * sin(j), j + 0.1 * cos(i), sin(1.1 * i) * cos(0.7 * j) + 3.0));
            // Rational weights lie between 0.6 and 1.4, so the denominator stays positive.
            w.push_back(1.0 + 0.4 * sin(0.9 * i + 1.3 * j) * (rational ? 1 : 0));
        }
    // Uneven knots, so that each span has its own length.
    std::vector<double> ku(4, 0.0), kv(4, -1.0);
    for (int i = 1; i < nu; ++i)
        ku.push_back(i + 0.3 * (i % 2));
    ku.insert(ku.end(), 4, nu + 0.5);
    // For nv = 4 the inner knots are -0.3, 1.8 and 5.3, and the end is 10.2.
    for (int j = 1; j < nv; ++j)
        kv.push_back(-1.0 + 0.7 * j * j);
    kv.insert(kv.end(), 4, -1.0 + 0.7 * nv * nv);
    return bs3_surface_from_ctrlpts(3, rational, 0, 0, mu, 3, rational, 0, 0, mv, P.data(),
                                    rational ? w.data() : nullptr, 1e-12, (int)ku.size(), ku.data(), (int)kv.size(),
                                    kv.data(), 1e-12);
}

TEST_F(BispanPoly, EveryBispanEqualsTheSurfaceAtNinePoints) {
    for (bool rational : {false, true}) {
        bs3_surface s = bicubic(3, 4, rational);
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < bs3_surface_nspans_u(s); ++i)
            for (int j = 0; j < bs3_surface_nspans_v(s); ++j) {
                rat_bipoly_vec const X = bs3_surface_bispan_poly(i, j, s);
                interval const U = bs3_surface_span_range_u(i, s), V = bs3_surface_span_range_v(j, s);
                for (double a : {0.0, 0.5, 1.0})
                    for (double b : {0.0, 0.5, 1.0}) {
                        // The polynomial runs over 0 to 1 in both directions, so a and b are
                        // mapped into the span's own knot range before the surface is asked.
                        position const S =
                            bs3_surface_position(par_pos(U.interpolate(a), V.interpolate(b)), s);
                        vector const got = X.eval(a, b);
                        double const scale = (S - position(0, 0, 0)).len();
                        EXPECT_LT((got - (S - position(0, 0, 0))).len(), 1e-12 * scale)
                            << rational << " " << i << " " << j << " " << a << " " << b;
                    }
            }
        bs3_surface_delete(s);
    }
}

TEST_F(BispanPoly, BadSpanIsTheZeroVector) {
    bs3_surface s = bicubic(2, 2, false);
    // With two spans each way the valid indices are 0 and 1, so these pairs fail below in u, above
    // in v and above in u.
    for (auto ij : {std::pair<int, int>{-1, 0}, {0, 2}, {2, 0}}) {
        rat_bipoly_vec const X = bs3_surface_bispan_poly(ij.first, ij.second, s);
        EXPECT_EQ(X.eval(0.3, 0.4).len(), 0.0);
    }
    EXPECT_EQ(bs3_surface_bispan_poly(0, 0, nullptr).eval(0.5, 0.5).len(), 0.0);
    bs3_surface_delete(s);
}

}  // namespace

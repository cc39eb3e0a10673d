/*
 * Builds a spline surface whose polynomial is known and checks the position, derivatives and
 * normal that SVEC reports against it. The coefficients fill `truth` and are also turned into
 * control points, so both sides of each comparison start from the same numbers.
 */
#include <math.h>

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/bounded/svec_test_support.h"

using namespace svec_test;

TEST_F(SvecTest, SplineDerivativesMatchItsPolynomial) {
    // A bicubic patch over the unit square holding (u, v, f(u, v)) exactly, f a bicubic
    // polynomial: its control points are f's Bernstein coefficients.
    poly_sheet truth;
    truth.c[0][1][0] = 1.0;
    truth.c[1][0][1] = 1.0;
    double const f[4][4] = {{0.1, -0.2, 0.3, 0.05}, {0.4, 0.5, -0.3, 0.2}, {-0.6, 0.1, 0.2, -0.1}, {0.25, -0.15, 0.1, 0.3}};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            truth.c[2][a][b] = f[a][b];
    // t^a = sum over i of C(i, a) / C(3, a) B_i(t).
    int const C[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
    // Weight of t^a on control point i. For a = 1 it runs 0, 1/3, 2/3, 1, which is why x and y of
    // the control points are simply i / 3 and j / 3.
    auto m = [&](int a, int i) { return i < a ? 0.0 : double(C[i][a]) / C[3][a]; };
    position pts[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double z = 0.0;
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    z += f[a][b] * m(a, i) * m(b, j);
            pts[i * 4 + j] = position(i / 3.0, j / 3.0, z);
        }
    // Four equal knots at each end leave a single span, so the spline is one Bernstein patch.
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    bs3_surface bs = bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, pts, nullptr, 0.0, 8, knots, 8, knots, 0.0);
    ASSERT_NE(bs, nullptr);
    spline sp(bs);
    auto b = bounded(sp, interval(0.0, 1.0), interval(0.0, 1.0));
    for (par_pos uv : {par_pos(0.3, 0.6), par_pos(0.0, 0.25), par_pos(0.9, 1.0)}) {
        SVEC p(b.get(), uv, 99, 99);
        int n = p.prepare_data(6);
        ASSERT_GE(n, 2);
        expect_near(p.P(), position(0, 0, 0) + truth.deriv(uv.u, uv.v, 0, 0), 1e-12, "spline position");
        // The comparison stops at the orders reported as accurate, so fewer than six are
        // acceptable as long as two are held.
        for (int order = 1; order <= n && order <= p.n_accurate_derivs(); ++order)
            for (int j = 0; j <= order; ++j)
                expect_near(p.derivative(order, j + 1), truth.deriv(uv.u, uv.v, order - j, j), 1e-10,
                            "spline derivative");
        // The normal of the graph.
        vector g(-truth.deriv(uv.u, uv.v, 1, 0).z(), -truth.deriv(uv.u, uv.v, 0, 1).z(), 1.0);
        expect_near(p.N(), normalise(g), 1e-12, "spline normal");
    }
}

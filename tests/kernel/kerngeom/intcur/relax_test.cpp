// Relaxation onto two surfaces and the derivatives of the unit normal, against closed forms.

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "kernel/kerngeom/intcur/relax.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

namespace {

class Relax : public CurveTest {};

// Both sides start with derivs_valid cleared, so a true flag after a run shows that the method
// evaluated that side. The start point serves twice, as the first iterate and as the point fixing
// the cutting plane. The offsets and tol are not set here; a test that needs them assigns them on
// the returned value.
relax_data setup(surface const *s1, par_pos uv1, surface const *s2, par_pos uv2, position pt, unit_vector dir) {
    relax_data rd;
    surface const *s[2] = {s1, s2};
    par_pos uv[2] = {uv1, uv2};
    for (int k = 0; k < 2; ++k) {
        rd.sdata[k].surf = s[k];
        rd.sdata[k].quadrant = evaluate_surface_unknown;
        rd.sdata[k].evaldata = nullptr;
        rd.sdata[k].uv = uv[k];
        rd.sdata[k].derivs_valid = 0;
    }
    rd.plane_point = pt;
    rd.result = pt;
    rd.plane_dir = dir;
    return rd;
}

double dist(position const &a, position const &b) { return (a - b).len(); }

}  // namespace

TEST_F(Relax, TwoPlanesAtRightAnglesMeetOnTheGivenPlane) {
    plane px(position(0, 0, 0), unit_vector(1, 0, 0));
    plane py(position(0, 0, 0), unit_vector(0, 1, 0));
    position start(0.3, 0.2, 1.5);
    position want(0, 0, 1.5);
    par_pos g1 = px.param(start), g2 = py.param(start);
    enum { PP, PI_, IP, II } const methods[] = {PP, PI_, IP, II};
    for (int m : methods) {
        relax_data rd = setup(&px, g1, &py, g2, start, unit_vector(0, 0, 1));
        if (m == PP)
            rd.rel_para_para();
        else if (m == PI_)
            rd.rel_para_impl(0);
        else if (m == IP)
            rd.rel_para_impl(1);
        else
            rd.rel_impl_impl();
        EXPECT_LT(dist(rd.result, want), 1e-10) << m;
        // err is a squared length, hence the bound 1e-20 beside a distance bound of 1e-10.
        EXPECT_LT(rd.err, 1e-20) << m;
        // A parametric side must come back with valid derivatives and with parameters that
        // evaluate to the result. The checks further down require that an implicit side was not
        // evaluated at all.
        if (m == PP || m == PI_) {
            EXPECT_TRUE(rd.sdata[0].derivs_valid) << m;
            EXPECT_LT(dist(px.eval_position(rd.sdata[0].uv), want), 1e-10) << m;
        }
        if (m == PP || m == IP) {
            EXPECT_TRUE(rd.sdata[1].derivs_valid) << m;
            EXPECT_LT(dist(py.eval_position(rd.sdata[1].uv), want), 1e-10) << m;
        }
        if (m == PI_) {
            EXPECT_FALSE(rd.sdata[1].derivs_valid);
        }
        if (m == IP) {
            EXPECT_FALSE(rd.sdata[0].derivs_valid);
        }
        if (m == II) {
            EXPECT_FALSE(rd.sdata[0].derivs_valid || rd.sdata[1].derivs_valid);
        }
    }
    // The plain forms.
    par_pos a = g1, b = g2;
    // The plain forms take the plane direction as a vector of any length; with length 2 the answer
    // must not change. They also write the solved parameters back into a and b.
    EXPECT_LT(dist(relax_para_para(&px, a, &py, b, start, vector(0, 0, 2)), want), 1e-10);
    EXPECT_LT(dist(px.eval_position(a), want), 1e-10);
    EXPECT_LT(dist(py.eval_position(b), want), 1e-10);
    // The previous call moved a and b onto the solution, so they are put back before the next form
    // is tried.
    a = g1;
    b = g2;
    EXPECT_LT(dist(relax_para_impl(&px, a, &py, b, start, vector(0, 0, 2)), want), 1e-10);
    // The implicit side's parameters have to come back bit for bit, hence the exact comparison.
    EXPECT_EQ(b.u, g2.u);
    EXPECT_EQ(b.v, g2.v);
    a = g1;
    EXPECT_LT(dist(relax_impl_impl(&px, a, &py, b, start, vector(0, 0, 2)), want), 1e-10);
    EXPECT_EQ(a.u, g1.u);
}

TEST_F(Relax, PlaneAndCylinderWithOffsets) {
    // The plane z = 0 offset by 0.5 meets the cylinder of radius 2 about z, offset by -0.5
    // (inwards for an outward normal): the circle of radius 1.5 at height 0.5.
    plane pz(position(0, 0, 0), unit_vector(0, 0, 1));
    cone cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0);
    position start(1.3, 0.4, 0.7);
    // The plane through the start with this direction cuts the circle in two points, near (1.43,
    // 0.44) and nearly opposite. The checks test the three conditions separately, so they do not
    // depend on which of the two is reached.
    unit_vector dir(-0.3, 1.0, 0.0);
    for (int m = 0; m < 4; ++m) {
        relax_data rd = setup(&pz, pz.param(start), &cyl, cyl.param(start), start, dir);
        // The offsets are signed distances along each surface's own normal: +0.5 raises the plane
        // to z = 0.5, and -0.5 shrinks the radius from 2 to 1.5.
        rd.sdata[0].offset = 0.5;
        rd.sdata[1].offset = -0.5;
        if (m == 0)
            rd.rel_para_para();
        else if (m == 1)
            rd.rel_para_impl(0);
        else if (m == 2)
            rd.rel_para_impl(1);
        else
            rd.rel_impl_impl();
        position P = rd.result;
        EXPECT_NEAR(P.z(), 0.5, 1e-9) << m;
        EXPECT_NEAR(sqrt(P.x() * P.x() + P.y() * P.y()), 1.5, 1e-9) << m;
        // This is the third equation of the system: the result must stay in the plane through the
        // start, otherwise every point of the circle would do.
        EXPECT_NEAR((P - start) % dir, 0.0, 1e-9) << m;
    }
}

TEST_F(Relax, StepRules) {
    // The argument is the length of a parameter range and the limit is a tenth of it, so 3.0 gives
    // 0.3. A negative length means no bound and gets the fixed limit 0.1.
    EXPECT_DOUBLE_EQ(relax_max_step(-2.0), 0.1);  // unbounded
    EXPECT_DOUBLE_EQ(relax_max_step(3.0), 0.3);
    struct row {
        double x[4], want[4];
    } const rows[] = {
        {{0.5, 0, 0, 0}, {0.1, 0, 0, 0}},
        {{0.5, 0.3, 0, 0}, {0.1, 0.06, 0, 0}},
        {{-0.5, 0.3, 0.2, 0}, {-0.1, 0.06, 0.04, 0}},
        {{0.05, -0.02, 0.01, 0}, {0.05, -0.02, 0.01, 0}},
        {{0.1, 0, 0, 0}, {0.1, 0, 0, 0}},
    };
    double const m[4] = {0.1, 0.1, 0.1, 0.1};
    // One factor scales all four components, which keeps the direction of the step. In the second
    // row 0.5 is five times its limit, so 0.3 is also divided by five and gives 0.06. Signs are
    // kept, and a step within or exactly at its limits is left alone.
    for (row const &r : rows) {
        double x[4] = {r.x[0], r.x[1], r.x[2], r.x[3]};
        relax_limit_step(x, m, 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(x[k], r.want[k], 1e-15) << r.x[0] << " " << k;
    }
    // The values follow a / (a + b) with a floor of 0.1: 1 / (1 + 3) = 0.25 and 2 / (2 + 2) = 0.5,
    // while 1 / 21 is below the floor and becomes 0.1.
    EXPECT_DOUBLE_EQ(relax_damping(1.0, 3.0), 0.25);
    EXPECT_DOUBLE_EQ(relax_damping(1.0, 20.0), 0.1);
    EXPECT_DOUBLE_EQ(relax_damping(2.0, 2.0), 0.5);
}

TEST_F(Relax, ToleranceDecidesWhereTheIterationStops) {
    sphere sph(position(0, 0, 0), 2.0);
    plane pz(position(0, 0, 1), unit_vector(0, 0, 1));
    position start(1.1, 0.9, 1.2);
    // This direction is perpendicular to (1.1, 0.9, 0), so the cutting plane contains the z axis
    // and crosses the circle z = 1 at right angles, a well conditioned case.
    unit_vector dir(-0.9, 1.1, 0.0);
    relax_data exact = setup(&pz, pz.param(start), &sph, sph.param(start), start, dir);
    exact.rel_para_impl(0);
    // tol 0 goes on until the step is insignificant: the error ends far below any tolerance.
    EXPECT_LT(exact.err, 1e-24);
    relax_data loose = setup(&pz, pz.param(start), &sph, sph.param(start), start, dir);
    loose.tol = 1e-2;
    loose.rel_para_impl(0);
    // tol is a length and err its square, so stopping at 1e-2 means an err of at most 1e-4. The
    // next check makes sure that the loose run really stopped earlier than the exact one.
    EXPECT_LE(loose.err, 1e-4);
    EXPECT_GT(loose.err, exact.err);
    position P = exact.result;
    EXPECT_NEAR((P - position(0, 0, 0)).len(), 2.0, 1e-12);
    EXPECT_NEAR(P.z(), 1.0, 1e-12);
}

TEST_F(Relax, StartOnBothSurfacesStopsAtOnce) {
    plane px(position(0, 0, 0), unit_vector(1, 0, 0));
    plane py(position(0, 0, 0), unit_vector(0, 1, 0));
    position start(0, 0, 0.75);
    relax_data rd = setup(&px, par_pos(0, 0), &py, par_pos(0, 0), start, unit_vector(0, 0, 1));
    rd.rel_impl_impl();
    // Exact equality is intended: with no error at the start, no step may be taken that would
    // disturb even the last bit.
    EXPECT_EQ(rd.result.x(), start.x());
    EXPECT_EQ(rd.result.y(), start.y());
    EXPECT_EQ(rd.result.z(), start.z());
    EXPECT_EQ(rd.err, 0.0);
}

TEST_F(Relax, OffsetOfALeftHandedSurfaceLiesAgainstSuCrossSv) {
    plane left(position(0, 0, 0), unit_vector(0, 0, 1));
    // Reversing v turns Sv round, so Su x Sv points against the plane's normal (0, 0, 1). An
    // offset measured along the cross product would then go to the wrong side.
    left.reverse_v = 1;
    ASSERT_TRUE(left.left_handed_uv());
    plane px(position(0, 0, 0), unit_vector(1, 0, 0));
    position start(0.1, 0.1, 0.3);
    vector d1[2];
    // The evaluator takes one pointer for each order of derivative; the single entry here leads to
    // the two first derivatives, Su and then Sv.
    vector *dv[1] = {d1};
    position S;
    left.evaluate(par_pos(0, 0), S, dv, 1);
    vector W = d1[0] * d1[1];
    for (int m = 0; m < 2; ++m) {
        relax_data rd = setup(&left, left.param(start), &px, px.param(start), start, unit_vector(0, 1, 0));
        rd.sdata[0].offset = 1.0;
        if (m == 0)
            rd.rel_para_para();
        else
            rd.rel_para_impl(0);
        // The offset point lies on the side of the surface's normal, against Su x Sv.
        EXPECT_LT((rd.result - position(0, 0, 0)) % W, 0.0) << m;
        // The offset of 1.0 runs along the normal (0, 0, 1), so the plane z = 0 moves to z = 1
        // whatever the handedness.
        EXPECT_NEAR(rd.result.z(), 1.0, 1e-10) << m;
    }
}

namespace {

// The graph z = f(u, v) of a polynomial of degree 5, with its partial derivatives in closed form.
struct graph {
    // f = sum c[i][j] u^i v^j
    double c[6][6] = {};
    // Terms reach total degree 5 because a normal derivative of order 4 uses surface derivatives
    // up to order 5. No term is below degree 2, so at (0, 0) the normal is exactly (0, 0, 1).
    graph() {
        c[2][0] = 0.5;
        c[1][1] = -0.3;
        c[0][2] = 0.2;
        c[3][0] = 0.3;
        c[2][1] = 0.2;
        c[1][2] = -0.1;
        c[0][3] = 0.25;
        c[4][0] = -0.1;
        c[2][2] = 0.15;
        c[5][0] = 0.05;
        c[2][3] = 0.03;
        c[1][4] = -0.04;
    }
    // The derivative of f taken a times in u and b in v.
    double f(int a, int b, double u, double v) const {
        double s = 0.0;
        // Starting at i = a and j = b leaves out the terms that differentiate to zero and keeps
        // the exponents below from going negative. For c[3][0] = 0.3 and a = 2 the factor becomes
        // 0.3 * 3 * 2 = 1.8, multiplying u.
        for (int i = a; i < 6; ++i)
            for (int j = b; j < 6; ++j) {
                if (c[i][j] == 0.0)
                    continue;
                double k = c[i][j];
                for (int t = 0; t < a; ++t)
                    k *= i - t;
                for (int t = 0; t < b; ++t)
                    k *= j - t;
                s += k * pow(u, i - a) * pow(v, j - b);
            }
        return s;
    }
    vector S(int a, int b, double u, double v) const {
        // The surface is (u, v, f), so x and y contribute to the first derivatives alone. With a =
        // b = 0 this would not give the surface point; callers ask for order 1 and up.
        double x = a == 1 && b == 0 ? 1.0 : 0.0, y = a == 0 && b == 1 ? 1.0 : 0.0;
        return vector(x, y, f(a, b, u, v));
    }
    vector N(double u, double v) const {
        double fu = f(1, 0, u, v), fv = f(0, 1, u, v);
        // The cross product of (1, 0, fu) and (0, 1, fv) is (-fu, -fv, 1), and L is its length.
        double L = sqrt(1.0 + fu * fu + fv * fv);
        return vector(-fu / L, -fv / L, 1.0 / L);
    }
};

// A central difference of order a in u and b in v of the closed-form normal.
vector difference(graph const &g, int a, int b, double u, double v, double h) {
    // Row n holds the weights of the n-th difference at the offsets -2h to 2h. Multiplying a row
    // for u by a row for v gives a mixed difference, which is divided by h once for each order
    // taken.
    static double const w[5][5] = {
        {0, 0, 1, 0, 0}, {0, -0.5, 0, 0.5, 0}, {0, 1, -2, 1, 0}, {-0.5, 1, 0, -1, 0.5}, {1, -4, 6, -4, 1}};
    vector s(0, 0, 0);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            double k = w[a][i] * w[b][j];
            if (k != 0.0)
                s = s + k * g.N(u + (i - 2) * h, v + (j - 2) * h);
        }
    return (1.0 / (pow(h, a) * pow(h, b))) * s;
}

}  // namespace

TEST_F(Relax, NormalDerivativesToOrderFourAgainstDifferences) {
    graph g;
    struct row {
        double u, v;
    } const rows[] = {{0.3, -0.2}, {-0.5, 0.4}, {0.0, 0.0}, {0.7, 0.6}};
    for (row const &r : rows) {
        // levels[k - 1] holds the k + 1 derivatives of order k by rising count of v, for order 2
        // uu, uv, vv. The pointers in the array below are taken after all rows are filled, since
        // growing a vector may move its data.
        std::vector<std::vector<vector>> levels(5);
        for (int k = 1; k <= 5; ++k)
            for (int b = 0; b <= k; ++b)
                levels[k - 1].push_back(g.S(k - b, b, r.u, r.v));
        vector const *in[5];
        for (int k = 0; k < 5; ++k)
            in[k] = levels[k].data();
        // Orders 0 to 4 need 1 + 2 + 3 + 4 + 5 = 15 entries, the normal itself first and then each
        // order laid out as in the input.
        vector out[15];
        ASSERT_EQ(evaluate_normal_derivs(in, out, 4), 4);
        EXPECT_LT((out[0] - g.N(r.u, r.v)).len(), 1e-14);
        int idx = 1;
        for (int k = 1; k <= 4; ++k)
            for (int b = 0; b <= k; ++b, ++idx) {
                // Rounding is magnified by 1 / h^k: at order 4 a step of 1e-4 would divide by
                // 1e-16 and drown the result. Orders 3 and 4 therefore use a wider step and a
                // looser bound.
                vector d = difference(g, k - b, b, r.u, r.v, k <= 2 ? 1e-4 : 4e-3);
                double scale = 1.0 + d.len();
                EXPECT_LT((out[idx] - d).len(), (k <= 2 ? 1e-6 : 1e-3) * scale)
                    << "order " << k << " v " << b << " at " << r.u << "," << r.v;
            }
        // A lower order asked writes the same values.
        vector low[6];
        ASSERT_EQ(evaluate_normal_derivs(in, low, 2), 2);
        for (int i = 0; i < 6; ++i)
            EXPECT_LT((low[i] - out[i]).len(), 1e-14);
    }
}

TEST_F(Relax, NormalDerivativesLimits) {
    // Parallel first derivatives have a zero cross product, so there is no normal to
    // differentiate. The call reports -1, and the 7s put in out[0] show that the output was left
    // alone.
    vector par[2] = {vector(1, 0, 0), vector(2, 0, 0)};
    vector zero[6] = {vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0),
                      vector(0, 0, 0)};
    vector const *bad[5] = {par, zero, zero, zero, zero};
    vector out[15];
    out[0] = vector(7, 7, 7);
    EXPECT_EQ(evaluate_normal_derivs(bad, out, 1), -1);
    EXPECT_EQ(out[0].x(), 7.0);  // nothing written
    vector good[2] = {vector(1, 0, 0), vector(0, 1, 0)};
    vector const *flat[5] = {good, zero, zero, zero, zero};
    // A request beyond the maximum is cut to 4 and the return value tells the order delivered.
    // Order 0 is a valid request for the normal alone, so its 0 is a success, unlike -1.
    EXPECT_EQ(evaluate_normal_derivs(flat, out, 7), 4);
    EXPECT_EQ(evaluate_normal_derivatives_max, 4);
    EXPECT_EQ(evaluate_normal_derivs(flat, out, 0), 0);
    EXPECT_LT((out[0] - vector(0, 0, 1)).len(), 1e-15);
}

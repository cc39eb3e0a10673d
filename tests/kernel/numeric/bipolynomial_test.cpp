// Polynomials in two variables.

#include "kernel/numeric/bipolynomial.h"

#include "kernel/numeric/bipoly_vec.h"
#include "kernel/numeric/rat_bipoly.h"
#include "kernel/numeric/rat_bipoly_vec.h"
#include "tests/kernel/numeric/numeric_test_support.h"

namespace {

using BipolynomialTest = NumericTest;

// p(u, v) = 1 + 2 u v^2 - 3 u^2 v + u^3, rows (1), (0, 0, 2), (0, -3), (1).
bipolynomial sample() {
    // The array is read row by row: entry 3 * i + j is the coefficient of u^i v^j. So c[5] = 2
    // belongs to u v^2, c[7] = -3 to u^2 v and c[9] = 1 to u^3. The constructor takes counts of
    // rows and columns, not degrees: 4 by 3 gives degree 3 in u and 2 in v.
    double const c[] = {1, 0, 0, 0, 0, 2, 0, -3, 0, 1, 0, 0};
    return bipolynomial(4, 3, c);
}
double p(double u, double v) { return 1 + 2 * u * v * v - 3 * u * u * v + u * u * u; }
double p_u(double u, double v) { return 2 * v * v - 6 * u * v + 3 * u * u; }
double p_v(double u, double v) { return 4 * u * v - 3 * u * u; }
// Both integrals start at zero, so p_iu vanishes at u = 0 and p_iv at v = 0. The comparisons below
// therefore also fix the integration constant that u_integ and v_integ use.
double p_iu(double u, double v) { return u + u * u * v * v - u * u * u * v + u * u * u * u / 4; }
double p_iv(double u, double v) { return v + 2 * u * v * v * v / 3 - 1.5 * u * u * v * v + u * u * u * v; }

polynomial poly(std::vector<double> c) { return polynomial((int)c.size(), c.data()); }

TEST_F(BipolynomialTest, TheZeroBipolynomial) {
    bipolynomial z;
    // -1 says that no row is stored at all, while u_degree still answers 0, so callers that loop
    // up to the degree need no special case for zero.
    EXPECT_EQ(z.stored_u_degree(), -1);
    EXPECT_EQ(z.u_degree(), 0);
    EXPECT_EQ(z.v_degree(), 0);
    EXPECT_EQ(z.eval(2, 3), 0);
    EXPECT_TRUE(z == 0.0);
    EXPECT_TRUE(z.u_eval(2).is_zero());
    EXPECT_EQ(written([&](FILE *fp) { z.print("", fp); }), "bipoly( 0 )\n");
    EXPECT_TRUE(bipolynomial(0.0).is_zero());
    EXPECT_TRUE(bipolynomial(3.0) == 3.0);
}

TEST_F(BipolynomialTest, RestrictionsCalculusAgainstClosedForms) {
    bipolynomial const b = sample();
    EXPECT_EQ(b.u_degree(), 3);
    EXPECT_EQ(b.v_degree(), 2);
    // Zero is among the samples because there only the terms free of that variable remain, which
    // shows up a row or column taken for the other.
    for (double u : {-1.5, 0.0, 0.4, 2.0})
        for (double v : {-0.7, 0.0, 1.3}) {
            EXPECT_NEAR(b.eval(u, v), p(u, v), 1e-12);
            // Fixing one variable leaves a polynomial in the other, so the second eval takes v
            // after u_eval and u after v_eval.
            EXPECT_NEAR(b.u_eval(u).eval(v), p(u, v), 1e-12);
            EXPECT_NEAR(b.v_eval(v).eval(u), p(u, v), 1e-12);
            EXPECT_NEAR(b.u_deriv().eval(u, v), p_u(u, v), 1e-12);
            EXPECT_NEAR(b.v_deriv().eval(u, v), p_v(u, v), 1e-12);
            EXPECT_NEAR(b.u_integ().eval(u, v), p_iu(u, v), 1e-12);
            EXPECT_NEAR(b.v_integ().eval(u, v), p_iv(u, v), 1e-12);
        }
    // u_eval at u = 2 of 1 + u v is 1 + 2 v.
    double const c[] = {1, 0, 0, 1};
    // The rows are (1, 0) and (0, 1); at u = 2 they combine as row 0 + 2 * row 1 = (1, 2).
    polynomial const r = bipolynomial(2, 2, c).u_eval(2);
    EXPECT_EQ(r.degree(), 1);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 2);
    // u_integ of 3 is 3u.
    bipolynomial const i = bipolynomial(3.0).u_integ();
    EXPECT_EQ(i.u_degree(), 1);
    // Row 0 of the integral is the part free of u, so it has to be zero; the old row 0 moves up to
    // row 1.
    EXPECT_TRUE(i[0].is_zero());
    EXPECT_TRUE(i[1] == 3.0);
}

TEST_F(BipolynomialTest, ProductsAndSums) {
    double const uv[] = {0, 1, 1, 0};  // u + v
    bipolynomial const s(2, 2, uv);
    // (u + v)^2 = v^2 + 2 u v + u^2, which by powers of u gives the rows (0, 0, 1), (0, 2) and
    // (1).
    bipolynomial const sq = s * s;
    EXPECT_EQ(sq.u_degree(), 2);
    polynomial const r0 = sq[0], r1 = sq[1], r2 = sq[2];
    EXPECT_EQ(r0.degree(), 2);
    EXPECT_EQ(r0[2], 1);
    EXPECT_EQ(r0[0], 0);
    // The degree is that of the row itself: row 1 stops at v although row 0 reaches v^2.
    EXPECT_EQ(r1.degree(), 1);
    EXPECT_EQ(r1[1], 2);
    EXPECT_TRUE(r2 == 1.0);
    bipolynomial const b = sample();
    for (double u : {-1.0, 0.5})
        for (double v : {-2.0, 0.25}) {
            double const sv = u + v, bv = p(u, v);
            EXPECT_NEAR((b + s).eval(u, v), bv + sv, 1e-12);
            EXPECT_NEAR((b - s).eval(u, v), bv - sv, 1e-12);
            EXPECT_NEAR((s - b).eval(u, v), sv - bv, 1e-12);
            EXPECT_NEAR((b * s).eval(u, v), bv * sv, 1e-12);
            EXPECT_NEAR((-b).eval(u, v), -bv, 1e-12);
            EXPECT_NEAR((b / 4.0).eval(u, v), bv / 4, 1e-12);
            bipolynomial a = b;
            a += s;
            EXPECT_NEAR(a.eval(u, v), bv + sv, 1e-12);
            // a holds b + s here, so the first subtraction restores b and the second gives b - s.
            a -= s;
            a -= s;
            EXPECT_NEAR(a.eval(u, v), bv - sv, 1e-12);
            a = b;
            a *= s;
            EXPECT_NEAR(a.eval(u, v), bv * sv, 1e-12);
            a = b;
            // Writing row 0 of an empty bipolynomial gives a factor of u-degree 0, so this product
            // mixes the powers of v within each row and leaves the powers of u alone.
            bipolynomial row_only;
            row_only[0] = poly({1, 1});  // 1 + v
            a *= row_only;
            EXPECT_NEAR(a.eval(u, v), bv * (1 + v), 1e-12);
            a /= 2.0;
            EXPECT_NEAR(a.eval(u, v), bv * (1 + v) / 2, 1e-12);
            EXPECT_NEAR(b.eval(u, v), bv, 1e-15);  // shared storage was copied before changing
        }
    // Equal coefficients cancel exactly, so the difference must count as zero without any
    // tolerance.
    EXPECT_TRUE((b - b).is_zero());
    bipolynomial a = b;
    // The factor has no stored rows, an edge case for a product whose size is worked out from the
    // degrees of both operands.
    a *= bipolynomial();
    EXPECT_TRUE(a.is_zero());
}

TEST_F(BipolynomialTest, RowAndCoefficientAssignment) {
    double const c[] = {1, 0, 0, 0, 1, 0};  // rows 1, 0, v
    bipolynomial b(3, 2, c);
    EXPECT_EQ(b.u_degree(), 2);
    b[2] = polynomial();  // the top row, with row 1 zero too: u-degree 0
    EXPECT_EQ(b.u_degree(), 0);
    EXPECT_EQ(b.stored_u_degree(), 0);
    // This copy is taken before b grows and is looked at afterwards: its u-degree must still be 0
    // once b has reached 4.
    bipolynomial shared = b;
    // Row 4 becomes 2 v, and the rows skipped on the way, 1 to 3, must read as zero.
    b[4] = poly({0, 2});  // beyond the u-degree
    EXPECT_EQ(b.u_degree(), 4);
    EXPECT_TRUE(((polynomial)b[3]).is_zero());
    EXPECT_EQ(shared.u_degree(), 0);
    // The double index writes through to the stored row, and extends row 1, zero until now, up to
    // v^2.
    b[1][2] = 5;  // 5 u v^2
    EXPECT_EQ(b[1][2], 5);
    // The three terms are 1, 5 u v^2 = 90 and 2 u^4 v = 96, so the value at (2, 3) is 187.
    EXPECT_NEAR(b.eval(2, 3), 1 + 5 * 2 * 9 + 16 * 6, 1e-12);
    EXPECT_TRUE((b[-1] = poly({1})).is_zero());  // a negative row index changes nothing
    EXPECT_EQ(b.u_degree(), 4);
}

TEST_F(BipolynomialTest, Printing) {
    double const c[] = {1, 2, 0, 3};
    // The prefix goes before each row and the closing bracket but not before the opening word,
    // which the caller has to place. This form ends without a newline, unlike the one for zero.
    std::string const s = written([&](FILE *fp) { bipolynomial(2, 2, c).print(">", fp); });
    EXPECT_EQ(s, "bipoly(\n>\tpoly( 1, 2 )\n>\tpoly( 0, 3 )\n>)");
}

TEST_F(BipolynomialTest, RationalNormalisation) {
    double const small[] = {10, -3, 2, 1};
    double const big[] = {1, 40, -2, 0};
    bipolynomial const n(3.0);
    // The largest denominator coefficient here is 10, and both parts stay as given. With 40 in the
    // second case, numerator and denominator are both divided by 40, which leaves the quotient
    // unchanged.
    rat_bipoly const kept(n, bipolynomial(2, 2, small));
    EXPECT_TRUE(kept.numerator() == 3.0);
    EXPECT_EQ(kept.denominator()[0][0], 10);
    rat_bipoly const scaled(n, bipolynomial(2, 2, big));
    EXPECT_TRUE(scaled.numerator() == 3.0 / 40);
    EXPECT_EQ(scaled.denominator()[0][1], 1);
    EXPECT_EQ(scaled.denominator()[1][0], -2.0 / 40);
}

TEST_F(BipolynomialTest, RationalFormsAgainstEvaluation) {
    bipolynomial const b = sample();
    double const dc[] = {2, 0, 0, 1};  // 2 + u v
    bipolynomial const d(2, 2, dc);
    // At the four sample points 2 + u v is 4, 1.75, 1 and 2.125, so neither r nor a division by s
    // meets a zero denominator.
    rat_bipoly const r(b, d), s(d, bipolynomial(3.0));
    for (double u : {-1.0, 0.5})
        for (double v : {-2.0, 0.25}) {
            double const dv = 2 + u * v, rv = p(u, v) / dv, sv = dv / 3;
            EXPECT_NEAR(r.eval(u, v), rv, 1e-12);
            EXPECT_NEAR((r + s).eval(u, v), rv + sv, 1e-12);
            EXPECT_NEAR((r - s).eval(u, v), rv - sv, 1e-12);
            EXPECT_NEAR((r * s).eval(u, v), rv * sv, 1e-12);
            EXPECT_NEAR((r / s).eval(u, v), rv / sv, 1e-12);
            EXPECT_NEAR((-r).eval(u, v), -rv, 1e-12);
            // This is the quotient rule with the u-derivative of 2 + u v being v; the next check
            // has u in that place.
            EXPECT_NEAR(r.u_deriv().eval(u, v), (p_u(u, v) * dv - p(u, v) * v) / (dv * dv), 1e-12);
            EXPECT_NEAR(r.v_deriv().eval(u, v), (p_v(u, v) * dv - p(u, v) * u) / (dv * dv), 1e-12);
            // A form built from a numerator alone behaves as if divided by 1, so its derivative is
            // that of the polynomial.
            EXPECT_NEAR(rat_bipoly(b).u_deriv().eval(u, v), p_u(u, v), 1e-12);
            // Each step starts from the last result: r, r * s, r, r + s, then r again. Only values
            // are compared, so the check doesn't depend on common factors being cancelled.
            rat_bipoly q = r;
            q *= s;
            EXPECT_NEAR(q.eval(u, v), rv * sv, 1e-12);
            q /= s;
            EXPECT_NEAR(q.eval(u, v), rv, 1e-12);
            q += s;
            EXPECT_NEAR(q.eval(u, v), rv + sv, 1e-12);
            q -= s;
            EXPECT_NEAR(q.eval(u, v), rv, 1e-12);
        }
}

TEST_F(BipolynomialTest, VectorsAgainstEvaluation) {
    // The components are p, the constant 2 and u + v. The temporary std::vector lives until the
    // end of the whole declaration, so its array is still there when the constructor reads it.
    bipoly_vec const V(sample(), bipolynomial(2.0), bipolynomial(2, 2, std::vector<double>{0, 1, 1, 0}.data()));
    bipoly_vec const W(vector(1, -1, 2));
    double const dc[] = {2, 0, 0, 1};
    bipolynomial const d(2, 2, dc);
    // R puts one denominator under all three components, and S, built without one, evaluates to
    // the constant vector (1, -1, 2).
    rat_bipoly_vec const R(V, d), S(W);
    for (double u : {-1.0, 0.5})
        for (double v : {-2.0, 0.25}) {
            vector const a(p(u, v), 2, u + v), b(1, -1, 2);
            double const dv = 2 + u * v;
            // Between vectors * gives a vector and % a number, and the plain vectors a and b
            // supply the expected results for both.
            vector const cr = (V * W).eval(u, v), ex = a * b;
            EXPECT_NEAR(cr.x(), ex.x(), 1e-12);
            EXPECT_NEAR(cr.y(), ex.y(), 1e-12);
            EXPECT_NEAR(cr.z(), ex.z(), 1e-12);
            EXPECT_NEAR((V % W).eval(u, v), a % b, 1e-12);
            EXPECT_NEAR(V.u_deriv().eval(u, v).x(), p_u(u, v), 1e-12);
            EXPECT_NEAR(V.v_integ().eval(u, v).y(), 2 * v, 1e-12);
            EXPECT_NEAR(V.u_eval(u).eval(v).x(), p(u, v), 1e-12);
            EXPECT_NEAR(V.v_eval(v).eval(u).z(), u + v, 1e-12);
            EXPECT_NEAR(R.eval(u, v).x(), p(u, v) / dv, 1e-12);
            EXPECT_NEAR(R.u_eval(u).eval(v).x(), p(u, v) / dv, 1e-12);
            EXPECT_NEAR(R.v_eval(v).eval(u).z(), (u + v) / dv, 1e-12);
            // The y components are 2 / dv and -1; in the next check the z components are (u + v) /
            // dv and 2.
            EXPECT_NEAR((R + S).eval(u, v).y(), 2 / dv - 1, 1e-12);
            EXPECT_NEAR((R - S).eval(u, v).z(), (u + v) / dv - 2, 1e-12);
            // S is constant, so the factor 1 / dv comes out of both products unchanged.
            EXPECT_NEAR((R % S).eval(u, v), (a % b) / dv, 1e-12);
            EXPECT_NEAR((R * S).eval(u, v).x(), ex.x() / dv, 1e-12);
            EXPECT_NEAR(R.u_deriv().eval(u, v).x(), (p_u(u, v) * dv - p(u, v) * v) / (dv * dv), 1e-12);
            // The z numerator u + v has v-derivative 1 and the denominator has u, which gives (dv
            // - (u + v) u) / dv^2.
            EXPECT_NEAR(R.v_deriv().eval(u, v).z(), (dv - (u + v) * u) / (dv * dv), 1e-12);
            rat_bipoly const k(bipolynomial(3.0), d);
            // Here k is 3 / dv, so the y component 2 / dv becomes 6 / dv^2; dividing by k instead
            // cancels dv and leaves 2/3.
            EXPECT_NEAR((R * k).eval(u, v).y(), 6 / (dv * dv), 1e-12);
            EXPECT_NEAR((R / k).eval(u, v).y(), 2.0 / 3, 1e-12);
        }
}

}  // namespace

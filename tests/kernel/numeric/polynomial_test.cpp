// Polynomials in one variable: storage sharing, algebra, printing and zeros.

#include "kernel/numeric/polynomial.h"

#include <vector>

#include "kernel/numeric/poly_vec.h"
#include "kernel/numeric/poly_zero.h"
#include "kernel/numeric/rat_poly.h"
#include "kernel/numeric/rat_poly_vec.h"
#include "tests/kernel/numeric/numeric_test_support.h"

namespace {

using PolynomialTest = NumericTest;

// Coefficients run from the constant term upwards, so poly({1, -2, 0.5}) is 1 - 2t + 0.5t^2.
// Trailing zeros do not count towards the degree: {1, 2, 3, 0, 0} has degree 2.
polynomial poly(std::vector<double> c) { return polynomial((int)c.size(), c.data()); }

// The product of the factors (linear a + b t and quadratic a + b t + c t^2).
polynomial product(std::vector<polynomial> const &factors) {
    // Starting from the constant 1 makes an empty list give 1 and leaves the first factor
    // unchanged by its multiplication.
    polynomial p(1.0);
    for (auto const &f : factors)
        p = p * f;
    return p;
}

TEST_F(PolynomialTest, ConstructionAndDegree) {
    polynomial z;
    // The zero polynomial has degree 0 like any other constant, so is_zero() and not the degree
    // tells them apart.
    EXPECT_EQ(z.degree(), 0);
    EXPECT_TRUE(z.is_zero());
    EXPECT_TRUE(z == 0.0);
    EXPECT_EQ(z.eval(3), 0);
    EXPECT_TRUE(polynomial(0.0).is_zero());
    EXPECT_TRUE(polynomial(2.5) == 2.5);
    EXPECT_TRUE(2.5 == polynomial(2.5));
    // The three-argument constructor takes the constant, linear and quadratic coefficients and
    // drops leading zeros: (1, 2, 0) is 1 + 2t, of degree 1.
    EXPECT_EQ(polynomial(1, 2, 0).degree(), 1);
    EXPECT_EQ(polynomial(1, 0, 0).degree(), 0);
    EXPECT_TRUE(polynomial(0, 0, 0).is_zero());
    EXPECT_EQ(poly({1, 2, 3, 0, 0}).degree(), 2);
    EXPECT_FALSE(poly({1, 2}) == 1.0);
    polynomial p = poly({1, -2, 0.5});
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[2], 0.5);
    // Reading outside 0..degree gives 0, so callers may loop to the longer of two lengths without
    // a range check.
    EXPECT_EQ(p[-1], 0);
    EXPECT_EQ(p[7], 0);
}

TEST_F(PolynomialTest, EvaluationAndCalculusAgainstClosedForms) {
    polynomial p = poly({1, -3, 0, 2});  // 1 - 3t + 2t^3
    for (double t : {-2.0, -0.5, 0.0, 0.7, 3.0}) {
        EXPECT_DOUBLE_EQ(p.eval(t), 1 - 3 * t + 2 * t * t * t);
        EXPECT_DOUBLE_EQ(p.deriv().eval(t), -3 + 6 * t * t);
        // The constant of integration is 0: integrating 1 - 3t + 2t^3 gives t - 3/2 t^2 + 2/4 t^4,
        // which is 0 at t = 0. The closed form rounds differently, hence an absolute tolerance.
        EXPECT_NEAR(p.integ().eval(t), t - 1.5 * t * t + 0.5 * t * t * t * t, 1e-14);
    }
    EXPECT_TRUE(polynomial(4.0).deriv().is_zero());
    EXPECT_TRUE(polynomial().deriv().is_zero());
    EXPECT_TRUE(polynomial().integ().is_zero());
}

TEST_F(PolynomialTest, ArithmeticAgainstEvaluation) {
    polynomial const p = poly({1, 2, -1}), q = poly({-3, 0, 0, 4});
    for (double t : {-1.5, 0.0, 0.3, 2.0}) {
        double const pv = p.eval(t), qv = q.eval(t);
        EXPECT_DOUBLE_EQ((p + q).eval(t), pv + qv);
        EXPECT_DOUBLE_EQ((p - q).eval(t), pv - qv);
        EXPECT_DOUBLE_EQ((p * q).eval(t), pv * qv);
        EXPECT_DOUBLE_EQ((-p).eval(t), -pv);
        EXPECT_DOUBLE_EQ((q / 4.0).eval(t), qv / 4);
        // r begins as a copy of p, so each compound operator below has to write without changing
        // p, whose values are used again in the next pass.
        polynomial r = p;
        r += q;
        EXPECT_DOUBLE_EQ(r.eval(t), pv + qv);
        // The first subtraction takes back the q just added, the second leaves p - q.
        r -= q;
        r -= q;
        EXPECT_DOUBLE_EQ(r.eval(t), pv - qv);
        r = p;
        r *= q;
        EXPECT_DOUBLE_EQ(r.eval(t), pv * qv);
        r *= polynomial(2.0);
        EXPECT_DOUBLE_EQ(r.eval(t), 2 * pv * qv);
        r /= 2.0;
        EXPECT_DOUBLE_EQ(r.eval(t), pv * qv);
    }
    // The degrees add: 2 + 3.
    EXPECT_EQ((p * q).degree(), 5);
    EXPECT_TRUE((p - p).is_zero());  // sums are trimmed
    // Products are not: an underflowing leading coefficient stays.
    polynomial const tiny(0, 1e-200, 0);
    // The square of 1e-200 would be 1e-400, below the smallest positive double of about 4.9e-324,
    // so the t^2 coefficient rounds to 0.
    polynomial const sq = tiny * tiny;
    EXPECT_EQ(sq.degree(), 2);
    EXPECT_EQ(sq[2], 0);
    polynomial r = p;
    r *= polynomial();
    EXPECT_TRUE(r.is_zero());
    EXPECT_DOUBLE_EQ(p.eval(2), 1 + 4 - 4);  // the original is untouched
}

// Copies, products with the constant 1 and division by 1 share storage until one changes.
TEST_F(PolynomialTest, SharingAndCopyOnWrite) {
    polynomial p = poly({1, 2, 3});
    polynomial const one(1.0);
    polynomial q = p * one;
    EXPECT_EQ(q.coefficients(), p.coefficients());
    EXPECT_EQ((one * p).coefficients(), p.coefficients());
    EXPECT_EQ((p / 1.0).coefficients(), p.coefficients());
    EXPECT_EQ((p + polynomial()).coefficients(), p.coefficients());
    // The two holders are p and q. The temporaries compared above shared the storage too, but each
    // was destroyed at the end of its statement.
    EXPECT_EQ(p.use_count(), 2);
    // Writing through q gives it storage of its own first, so p keeps its 2 and falls back to a
    // count of 1.
    q[1] = 5;
    EXPECT_NE(q.coefficients(), p.coefficients());
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(q[1], 5);
    EXPECT_EQ(p.use_count(), 1);
    polynomial r = p;
    // The compound forms must recognise the constant 1 as well, or r would part from p without any
    // change in value.
    r /= 1.0;
    r *= one;
    EXPECT_EQ(r.coefficients(), p.coefficients());
}

// Short coefficient lists are held in the store itself, long ones apart: products, sums,
// derivatives and growth by assignment across that boundary, against the coefficients worked
// out here, and copies that must not share a store once written.
TEST_F(PolynomialTest, StorageAcrossEveryLength) {
    // A quadratic in i that is not 0 at any index used here: with seed -0.75 it passes from -0.09
    // at i = 3 to 0.09 at i = 4. A zero in the last place would be trimmed and break the degree
    // checks below.
    auto coeffs = [](int n, double seed) {
        std::vector<double> c;
        for (int i = 0; i < n; ++i)
            c.push_back(seed + 0.25 * i - 0.01 * i * i);
        return c;
    };
    // The second length takes 1, 4, 7, 10 and 13, so the products have between 1 and 14 + 13 - 1 =
    // 26 coefficients.
    for (int na = 1; na <= 14; ++na)
        for (int nb = 1; nb <= 14; nb += 3) {
            std::vector<double> const a = coeffs(na, 1.5), b = coeffs(nb, -0.75);
            polynomial const pa = poly(a), pb = poly(b);
            std::vector<double> prod((size_t)(na + nb - 1), 0.0);
            // The products are compared exactly, so the order of summation matters. For each power
            // the terms are added with i rising; swapping the loops would add them the other way
            // round and could change the last bit.
            for (int i = 0; i < na; ++i)
                for (int j = 0; j < nb; ++j)
                    prod[(size_t)(i + j)] += a[(size_t)i] * b[(size_t)j];
            polynomial const pp = pa * pb, ps = pa + pb, pd = pa.deriv();
            // Lists of na and nb coefficients have degrees na - 1 and nb - 1. This is an ASSERT
            // because the next loop indexes prod up to this degree, and a larger one would read
            // past its end.
            ASSERT_EQ(pp.degree(), na + nb - 2);
            for (int k = 0; k <= pp.degree(); ++k)
                EXPECT_EQ(pp[k], prod[(size_t)k]) << na << " " << nb << " " << k;
            // Beyond the shorter operand the missing coefficient counts as 0, so the sum there is
            // the longer operand's own coefficient.
            for (int k = 0; k < (na > nb ? na : nb); ++k)
                EXPECT_EQ(ps[k], (k < na ? a[(size_t)k] : 0.0) + (k < nb ? b[(size_t)k] : 0.0));
            // The term a[k] t^k becomes k a[k] t^(k-1). With na = 1 the loop does not run, as a
            // constant has no such terms.
            for (int k = 1; k < na; ++k)
                EXPECT_EQ(pd[k - 1], a[(size_t)k] * k);
            polynomial grown = pa;
            // The write lands past the old degree na - 1 and leaves a gap of four coefficients.
            // For na = 1 the degree goes from 0 to 5.
            grown[na + 4] = 2.0;
            EXPECT_EQ(grown.degree(), na + 4);
            EXPECT_EQ(pa.degree(), na - 1);
            for (int k = 0; k < na; ++k)
                EXPECT_EQ(grown[k], a[(size_t)k]);
            EXPECT_NE(grown.coefficients(), pa.coefficients());
        }
}

TEST_F(PolynomialTest, CoefficientAssignment) {
    polynomial p = poly({1, 2, 3});
    p[2] = 0;  // the leading coefficient: the degree falls
    EXPECT_EQ(p.degree(), 1);
    // Clearing from the top lowers the degree step by step, and clearing the constant term as well
    // leaves the zero polynomial.
    p[1] = 0;
    p[0] = 0;
    EXPECT_TRUE(p.is_zero());
    p[5] = 0;  // beyond the degree, a zero changes nothing
    EXPECT_TRUE(p.is_zero());
    // A nonzero value beyond the degree extends the polynomial, and the skipped coefficients 0 to
    // 3 must read as 0, not as leftovers of the earlier 1, 2, 3.
    p[4] = 2;
    EXPECT_EQ(p.degree(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p[i], 0);
    // A write at a negative index is ignored.
    p[-1] = 7;
    EXPECT_EQ(p.degree(), 4);
    polynomial q = p;
    // The assignment yields the value stored. q still shares with p at this point, so p[4] must
    // stay 2.
    EXPECT_EQ(q[4] = 3.0, 3.0);
    EXPECT_EQ(p[4], 2);
    // Assigning one element to another copies the number 3 out of q and stores it in p.
    p[0] = q[4];
    EXPECT_EQ(p[0], 3);
}

TEST_F(PolynomialTest, Printing) {
    EXPECT_EQ(written([](FILE *fp) { polynomial().print(fp); }), "poly( 0 )");
    EXPECT_EQ(written([](FILE *fp) { poly({1, -2, 0.5}).print(fp); }), "poly( 1, -2, 0.5 )");
    // Numbers are printed with twelve significant digits, and whole numbers without a decimal
    // point.
    EXPECT_EQ(written([](FILE *fp) { polynomial(1.0 / 3).print(fp); }), "poly( 0.333333333333 )");
    EXPECT_EQ(written([](FILE *fp) { poly_zero(0.25, POLY_NEGATIVE, POLY_POS_TAN).print(fp); }),
              "0.25 (negative:pos_tan)");
    EXPECT_EQ(written([](FILE *fp) { poly_zero(1, POLY_UNKNOWN, POLY_COINCIDENT).print(fp); }),
              "1 (unknown:coincident)");
    EXPECT_EQ(written([](FILE *fp) { poly_zero(-2, POLY_NEG_TAN, POLY_POSITIVE).print(fp); }),
              "-2 (neg_tan:positive)");
    // Dividing 1 + t by 2 gives a rational polynomial whose coefficients are scaled until the
    // denominator's largest is 1, hence 0.5, 0.5 over 1.
    EXPECT_EQ(written([](FILE *fp) { (poly({1, 1}) / poly({2})).print(fp); }), "poly( 0.5, 0.5 ) / poly( 1 )");
}

// One row: p is searched on [lo, hi], tol is the band on the value of p that counts as zero, and
// each expected zero holds the parameter and the kinds before and after it.
struct zero_case {
    char const *name;
    polynomial p;
    double lo, hi, tol;
    std::vector<poly_zero> zeros;
};

void expect_zeros(char const *name, int n, poly_zero *z, std::vector<poly_zero> const &want, double tol) {
    // A wrong count leaves this helper at once, so the loop cannot index past the shorter list.
    // The caller goes on and still frees its array.
    ASSERT_EQ(n, (int)want.size()) << name;
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(z[i].param, want[i].param, tol) << name << " " << i;
        EXPECT_EQ(z[i].before, want[i].before) << name << " " << i;
        EXPECT_EQ(z[i].after, want[i].after) << name << " " << i;
    }
}

constexpr int NEG = POLY_NEGATIVE, POS = POLY_POSITIVE, PT = POLY_POS_TAN, NT = POLY_NEG_TAN,
              COI = POLY_COINCIDENT, UNK = POLY_UNKNOWN;

TEST_F(PolynomialTest, ZerosOfKnownFactors) {
    // The kinds follow from the sign of p. In the first row p(0) = 0.2 * 0.7 * 1 = 0.14, so the
    // zero at 0.2 goes from positive to negative and the one at 0.7 back. PT and NT mark a zero
    // touched from positive or negative values. A polynomial within tol throughout gives two
    // entries, one at each end, coincident on the inner side and unknown on the outer.
    zero_case const cases[] = {
        {"two crossings", product({polynomial(-0.2, 1, 0), polynomial(-0.7, 1, 0), polynomial(1, 0, 1)}), 0, 1,
         1e-9, {{0.2, POS, NEG}, {0.7, NEG, POS}}},
        {"three crossings", product({polynomial(-0.25, 1, 0), polynomial(-0.5, 1, 0), polynomial(-0.75, 1, 0)}), 0, 1,
         1e-9, {{0.25, NEG, POS}, {0.5, POS, NEG}, {0.75, NEG, POS}}},
        {"touching from above", product({polynomial(-0.3, 1, 0), polynomial(-0.3, 1, 0), polynomial(2, 1, 0)}), 0, 1,
         1e-9, {{0.3, PT, PT}}},
        {"touching from below", product({polynomial(-0.6, 1, 0), polynomial(-0.6, 1, 0), polynomial(-2, -1, 0)}), 0, 1,
         1e-9, {{0.6, NT, NT}}},
        {"falling crossing", product({polynomial(0.4, -1, 0), polynomial(0.1, 0, 1)}), 0, 1, 1e-9,
         {{0.4, POS, NEG}}},
        {"no real zero", product({polynomial(1, 0, 1), polynomial(2, 1, 1)}), -3, 3, 1e-9, {}},
        {"zeros outside", product({polynomial(-2, 1, 0), polynomial(3, 1, 0)}), -1, 1, 1e-9, {}},
        {"linear", polynomial(-0.5, 2, 0), 0, 1, 1e-9, {{0.25, NEG, POS}}},
        {"linear falling", polynomial(0.5, -2, 0), 0, 1, 1e-9, {{0.25, POS, NEG}}},
        // The zero lies just outside but the end value is within tol: the end is the zero.
        {"linear near the end", polynomial(-1 - 1e-8, 1, 0), 0, 1, 1e-6, {{1, NEG, POS}}},
        {"linear outside", polynomial(-2, 1, 0), 0, 1, 1e-6, {}},
        {"constant in tol", polynomial(1e-8), 0, 1, 1e-6, {{0, UNK, COI}, {1, COI, UNK}}},
        {"constant", polynomial(2.0), 0, 1, 1e-6, {}},
        {"zero", polynomial(), -1, 2, 1e-6, {{-1, UNK, COI}, {2, COI, UNK}}},
        // The minimum lies inside the band: one touching zero, not two crossings.
        {"minimum in the band", polynomial(-1e-8, 0, 1), -1, 1, 1e-6, {{0, PT, PT}}},
    };
    for (auto const &c : cases) {
        poly_zero *z = nullptr;
        int const n = c.p.zeros(c.lo, c.hi, c.tol, z);
        // The parameters are held to 1e-9 even in rows with tol 1e-6, because tol bounds the value
        // of p and not the position of the zero.
        expect_zeros(c.name, n, z, c.zeros, 1e-9);
        // The crossings are zeros of the product.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(c.p.eval(z[i].param), 0, std::max(c.tol, 1e-9)) << c.name;
        // The array from zeros() belongs to the caller. With no zeros z may still be null, which
        // delete[] accepts.
        delete[] z;
    }
}

TEST_F(PolynomialTest, RationalZerosAndPoles) {
    // Poles are not listed. In the first row f(0) = 0.3 / 0.6 is positive and f is negative
    // between 0.3 and 0.6, so the zero goes from positive to negative.
    struct {
        char const *name;
        rat_poly f;
        double lo, hi;
        std::vector<poly_zero> zeros;
    } const cases[] = {
        // (t - 0.3) / (t - 0.6): a crossing, and a pole where the sign changes but f is no zero.
        {"crossing and pole", rat_poly(polynomial(-0.3, 1, 0), polynomial(-0.6, 1, 0)), 0, 1, {{0.3, POS, NEG}}},
        // (t - 0.5)^2 / (t - 0.5): the removable pole is one zero seen from both pieces (a
        // stationary point of the numerator of f', so touching on both sides).
        {"removable pole", rat_poly(product({polynomial(-0.5, 1, 0), polynomial(-0.5, 1, 0)}), polynomial(-0.5, 1, 0)),
         0, 1, {{0.5, NT, PT}}},
        {"constant denominator", rat_poly(polynomial(-0.5, 1, 0), polynomial(4.0)), 0, 1, {{0.5, NEG, POS}}},
        {"no zero", rat_poly(polynomial(1.0), polynomial(1, 0, 1)), -2, 2, {}},
    };
    for (auto const &c : cases) {
        poly_zero *z = nullptr;
        int const n = c.f.zeros(c.lo, c.hi, 1e-9, z);
        expect_zeros(c.name, n, z, c.zeros, 1e-9);
        delete[] z;
    }
}

// Numerator and denominator vanish to every order within 1e-12 at the pole: the loop over
// derivatives stops at the denominator's degree and the class is taken as undetermined.
TEST_F(PolynomialTest, APoleThatVanishesToEveryOrderEnds) {
    // Scaling by the coefficient of size 1e13 leaves slopes of 1e-13, under the 1e-12 limit. At t
    // = 1e13, the middle of the searched interval, both value and slope then count as vanishing.
    rat_poly const f(polynomial(-1e13, 1, 0), polynomial(-1e13, 1, 0));
    poly_zero *z = nullptr;
    int const n = f.zeros(0, 2e13, 1e-6, z);
    EXPECT_EQ(n, 0);
    delete[] z;
}

TEST_F(PolynomialTest, RationalAlgebraAgainstEvaluation) {
    rat_poly const r(poly({1, 2}), poly({3, 0, 1})), s(poly({-1, 0, 2}), poly({2, 1}));
    // The points avoid -2, the pole of s, and the zeros of s at about -0.707 and 0.707, where r /
    // s and q /= s would divide by zero. At -0.7, s is -0.02 / 1.3.
    for (double t : {-0.7, 0.0, 0.4, 1.9}) {
        double const rv = r.eval(t), sv = s.eval(t);
        EXPECT_NEAR((r + s).eval(t), rv + sv, 1e-12);
        EXPECT_NEAR((r - s).eval(t), rv - sv, 1e-12);
        EXPECT_NEAR((r * s).eval(t), rv * sv, 1e-12);
        EXPECT_NEAR((r / s).eval(t), rv / sv, 1e-12);
        EXPECT_NEAR((-r).eval(t), -rv, 1e-12);
        // d/dt (1 + 2t) / (3 + t^2)
        double const d = (2 * (3 + t * t) - (1 + 2 * t) * 2 * t) / ((3 + t * t) * (3 + t * t));
        EXPECT_NEAR(r.deriv().eval(t), d, 1e-12);
        // Each operator is followed by its inverse, so q returns to r. Values are compared and not
        // coefficients, since numerator and denominator need not return to their first form.
        rat_poly q = r;
        q *= s;
        EXPECT_NEAR(q.eval(t), rv * sv, 1e-12);
        q /= s;
        EXPECT_NEAR(q.eval(t), rv, 1e-12);
        q += s;
        EXPECT_NEAR(q.eval(t), rv + sv, 1e-12);
        q -= s;
        EXPECT_NEAR(q.eval(t), rv, 1e-12);
    }
    // Normalised by the largest denominator coefficient.
    rat_poly const n(poly({2}), poly({4, 8}));
    // 2 / (4 + 8t) is divided through by 8 and becomes 0.25 / (0.5 + t).
    EXPECT_EQ(n.denominator()[1], 1);
    EXPECT_EQ(n.numerator()[0], 0.25);
}

TEST_F(PolynomialTest, VectorsAgainstEvaluation) {
    poly_vec const v(poly({1, 1}), poly({0, 0, 1}), poly({2}));
    poly_vec const w(vector(1, 2, 3));
    poly_vec const p(position(0, -1, 0));
    for (double t : {-1.0, 0.5, 2.0}) {
        vector const a(1 + t, t * t, 2), b(1, 2, 3);
        // Between vectors * is the cross product and % the dot product. At t = 2, a = (3, 4, 2)
        // and b = (1, 2, 3) give (8, -7, 2) and 17.
        vector const c = (v * w).eval(t), d = a * b;
        EXPECT_NEAR(c.x(), d.x(), 1e-12);
        EXPECT_NEAR(c.y(), d.y(), 1e-12);
        EXPECT_NEAR(c.z(), d.z(), 1e-12);
        EXPECT_NEAR((v % w).eval(t), a % b, 1e-12);
        EXPECT_NEAR((v + p).eval(t).y(), t * t - 1, 1e-12);
        EXPECT_NEAR((v - p).eval(t).y(), t * t + 1, 1e-12);
        EXPECT_NEAR((v * poly({0, 1})).eval(t).x(), (1 + t) * t, 1e-12);
        EXPECT_NEAR(v.deriv().eval(t).y(), 2 * t, 1e-12);
        EXPECT_NEAR(v.integ().eval(t).z(), 2 * t, 1e-12);
        rat_poly_vec const rv(v, poly({1, 1, 1}));
        rat_poly_vec const rw(w, poly({2}));
        // This denominator is at least 0.75, reached at t = -0.5, so rv has no pole.
        double const den = 1 + t + t * t;
        EXPECT_NEAR(rv.eval(t).x(), (1 + t) / den, 1e-12);
        EXPECT_NEAR((rv + rw).eval(t).x(), (1 + t) / den + 0.5, 1e-12);
        EXPECT_NEAR((rv - rw).eval(t).z(), 2 / den - 1.5, 1e-12);
        EXPECT_NEAR((rv % rw).eval(t), (a % b) / (2 * den), 1e-12);
        EXPECT_NEAR((rv * rw).eval(t).x(), d.x() / (2 * den), 1e-12);
        // d/dt (1 + t) / (1 + t + t^2)
        double const dx = (den - (1 + t) * (1 + 2 * t)) / (den * den);
        EXPECT_NEAR(rv.deriv().eval(t).x(), dx, 1e-12);
        rat_poly const r(poly({0, 1}), poly({3}));
        EXPECT_NEAR((rv * r).eval(t).x(), (1 + t) / den * t / 3, 1e-12);
        // r is t / 3, so the sample points must leave out t = 0.
        EXPECT_NEAR((rv / r).eval(t).y(), t * t / den * 3 / t, 1e-9);
    }
}

TEST_F(PolynomialTest, ZeroTraceAtDebugLevel) {
    poly_module_header.level = 35;
    // The trace level and the debug file are globals that other tests share. Both are put back
    // before the text is checked, and the debug file must not go on pointing at the one lent by
    // written().
    FILE *saved = debug_file_ptr;
    std::string const text = written([](FILE *fp) {
        set_debug_file_ptr(fp);
        poly_zero *z = nullptr;
        polynomial(-0.25, 0, 1).zeros(0, 1, 1e-9, z);
        delete[] z;
    });
    set_debug_file_ptr(saved);
    poly_module_header.level = 0;
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind("Zeros of poly( -0.25, 0, 1 )\n\ttolerance ", 0), 0u) << text;
    // t^2 - 0.25 is -0.25 at 0 and 0.75 at 1, so the root at 0.5 goes from negative to positive;
    // its other root, -0.5, lies outside the interval.
    EXPECT_NE(text.find("\t1 root:\n\t\t0.5 (negative:positive)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\tFind zero between 0 and 1\n"), std::string::npos) << text;
}

}  // namespace

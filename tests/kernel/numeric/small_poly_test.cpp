// Stack polynomials and their zero finder: the same answers, to the bit, as the heap
// polynomials and rat_poly::zeros, on random rational polynomials, on polynomials with double
// and triple roots and zero stretches, and on the torus quartics of lines that touch a torus.

#include "kernel/numeric/small_poly.h"

#include <string.h>

#include <random>
#include <vector>

#include "kernel/numeric/polynomial.h"
#include "kernel/numeric/rat_poly.h"
#include "tests/kernel/numeric/numeric_test_support.h"

namespace {

using SmallPolyTest = NumericTest;

small_poly small_of(polynomial const &p) {
    small_poly s;
    if (!p.is_zero()) {
        s.deg = p.degree();
        for (int i = 0; i <= s.deg; ++i)
            s.c[i] = p.coefficients()[i];
    }
    return s;
}

bool same_bits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

// Same degree (the untrimmed one of a product too) and the same coefficient bits.
void expect_same(polynomial const &p, small_poly const &s, char const *what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(p.is_zero(), s.is_zero());
    if (p.is_zero())
        return;
    ASSERT_EQ(p.degree(), s.deg);
    for (int i = 0; i <= s.deg; ++i)
        EXPECT_TRUE(same_bits(p.coefficients()[i], s.c[i])) << "coefficient " << i;
}

// Both finders on num / den: the same count, parameters and kinds.
void expect_same_zeros(polynomial const &num, polynomial const &den, double lo, double hi, double tol,
                       std::string const &what) {
    SCOPED_TRACE(what);
    poly_zero *heap = nullptr;
    int const n = rat_poly(num, den).zeros(lo, hi, tol, heap);
    poly_zero stack[64];
    int const m = small_rat_zeros(small_of(num), small_of(den), lo, hi, tol, stack, 64);
    ASSERT_EQ(n, m);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(same_bits(heap[i].param, stack[i].param)) << i << ": " << heap[i].param << " " << stack[i].param;
        EXPECT_EQ(heap[i].before, stack[i].before) << i;
        EXPECT_EQ(heap[i].after, stack[i].after) << i;
    }
    delete[] heap;
}

polynomial from(std::vector<double> const &c) { return polynomial((int)c.size(), c.data()); }

TEST_F(SmallPolyTest, ArithmeticMatchesHeapPolynomials) {
    std::mt19937 gen(174);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    std::uniform_int_distribution<int> deg(0, 5);
    for (int k = 0; k < 200; ++k) {
        std::vector<double> a((size_t)deg(gen) + 1), b((size_t)deg(gen) + 1);
        for (double &x : a)
            x = u(gen);
        for (double &x : b)
            x = u(gen);
        // Now and then a unit or zero factor, which take the short cuts.
        if (k % 7 == 0)
            b = {1.0};
        if (k % 11 == 0)
            b = {0.0};
        if (k % 13 == 0)
            a[a.size() - 1] = 0.0;
        polynomial const p = from(a), q = from(b);
        small_poly const sp = small_of(p), sq = small_of(q);
        expect_same(p * q, small_mul(sp, sq), "product");
        expect_same(q * p, small_mul(sq, sp), "product, other order");
        expect_same(p + q, small_add(sp, sq), "sum");
        expect_same(p - q, small_sub(sp, sq), "difference");
        expect_same(q - p, small_sub(sq, sp), "difference, other order");
        expect_same(p.deriv(), small_deriv(sp), "derivative");
        expect_same(-p, small_neg(sp), "negation");
        expect_same(p / 3.0, small_div(sp, 3.0), "quotient");
        for (double t : {-1.5, -0.25, 0.0, 0.7, 2.0})
            EXPECT_TRUE(same_bits(p.eval(t), sp.eval(t)));
    }
}

TEST_F(SmallPolyTest, ZerosMatchTheHeapFinderOnRandomRationals) {
    std::mt19937 gen(20261231);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> deg(1, 6);
    for (int k = 0; k < 300; ++k) {
        std::vector<double> a((size_t)deg(gen) + 1), b((size_t)(k % 3) + 1);
        for (double &x : a)
            x = u(gen);
        for (double &x : b)
            x = u(gen);
        // A denominator kept from zero in half of the cases, left free (with poles) in the rest.
        if (k % 2 == 0)
            b[0] = 3.0;
        expect_same_zeros(from(a), from(b), -1.0, 1.0, k % 5 == 0 ? 1e-12 : 1e-6, "case " + std::to_string(k));
    }
}

TEST_F(SmallPolyTest, ZerosMatchTheHeapFinderAtMultipleRootsAndStretches) {
    auto lin = [](double r) { return polynomial(-r, 1.0, 0.0); };
    struct zcase {
        char const *name;
        polynomial num, den;
        double tol;
    } const cases[] = {
        {"double root", lin(0.3) * lin(0.3) * lin(-0.5), polynomial(1.0), 1e-6},
        {"triple root", lin(0.1) * lin(0.1) * lin(0.1), polynomial(1.0), 1e-6},
        {"double root over a quadratic", lin(0.3) * lin(0.3) * lin(0.9), polynomial(2.0, 0.5, 1.0), 1e-6},
        {"near-double root, within tolerance", lin(0.3) * lin(0.3) + polynomial(1e-8), polynomial(1.0), 1e-6},
        {"near-double root, beyond tolerance", lin(0.3) * lin(0.3) - polynomial(1e-4), polynomial(1.0), 1e-6},
        {"zero at an end", lin(-1.0) * lin(0.5) * lin(0.2), polynomial(1.0), 1e-6},
        {"tiny everywhere (a stretch)", polynomial(1e-9, 1e-9, 1e-9), polynomial(1.0), 1e-6},
        {"pole inside", lin(0.5) * lin(-0.2), lin(0.1), 1e-6},
        {"double pole", lin(0.5), lin(0.1) * lin(0.1), 1e-6},
        {"constant over a constant", polynomial(2.0), polynomial(4.0), 1e-6},
        {"zero numerator", polynomial(), polynomial(1.0, 0.5, 0.0), 1e-6},
    };
    for (auto const &c : cases)
        expect_same_zeros(c.num, c.den, -1.0, 1.0, c.tol, c.name);
}

// The quartic of a line X(t) = P + t·d through the torus about z of radii R and r, over its
// denominator, as the torus intersector forms it.
void torus_quartic(double const P[3], double const d[3], double R, double r, polynomial &B, polynomial &F) {
    double const cx[2] = {P[0], d[0]}, cy[2] = {P[1], d[1]}, cz[2] = {P[2], d[2]};
    polynomial const x(2, cx), y(2, cy), z(2, cz);
    polynomial const a = x * x + y * y + z * z;
    double const R2 = R * R, r2 = r * r;
    B = a * a - (polynomial(2.0 * (R2 + r2)) * a - polynomial(4.0 * R2) * z * z) + polynomial((R2 - r2) * (R2 - r2));
    F = polynomial(4.0 * r) * (a + polynomial(R2 - r2));
}

TEST_F(SmallPolyTest, ZerosMatchTheHeapFinderOnTouchingLinesOfATorus) {
    double const R = 3.0, r = 1.0;
    double const s = std::sqrt(0.5);
    struct line {
        char const *name;
        double P[3], d[3];
    } const lines[] = {
        {"across the hole, through the tube twice", {-5, 0.5, -1}, {10, 0, 2}},
        {"tangent to the equator from above, oblique", {4, -5, 0.5}, {0, 10, -1}},
        {"grazing the top circle", {-5, 0.0, 1.0}, {10, 0, 1e-7}},
        {"tangent at the inner circle, oblique", {2, -5, 0.5}, {0, 10, -1}},
        {"through the centre, oblique", {-5, 0, -1}, {10, 0, 2}},
        {"along a Villarceau direction", {-4 * s, -4 * s, -1}, {8 * s, 8 * s, 2}},
    };
    for (auto const &l : lines) {
        polynomial B, F;
        torus_quartic(l.P, l.d, R, r, B, F);
        expect_same_zeros(B, F, 0.0, 1.0, 1e-6, l.name);
        expect_same_zeros(B, F, 0.0, 1.0, 1e-12, l.name);
    }
}

// The quick search with crossings the caller refines (the torus intersector's) on torus
// quartics: random lines through the torus's box, and lines that touch the equator, the inner
// circle and the top circle or pass them a little off either way, for a torus and a hollow one.
// Against the heap finder: the same zeros of the same kinds, crossings within its precision
// (1e-11), touches within 1e-9 (a flat touch's place is ill-determined to both). Against the
// quick search without the refinement: an answer with a touch is that search's to the bit (the
// pieces settle only answers of crossings alone), crossings agree within 1e-11 (two crossings a
// hair apart are both near a double zero of the quartic, good to about that).
TEST_F(SmallPolyTest, RefinedQuickZerosMatchTheOtherFindersOnTorusQuartics) {
    double const R = 3.0;
    std::mt19937 gen(174174);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    struct line {
        double P[3], d[3];
    };
    std::vector<line> lines;
    for (int k = 0; k < 1500; ++k) {
        double const c[3] = {4.5 * u(gen), 4.5 * u(gen), 1.5 * u(gen)};
        double v[3] = {u(gen), u(gen), u(gen)};
        double const l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l < 0.1)
            continue;
        line L;
        for (int i = 0; i < 3; ++i) {
            L.P[i] = c[i] - 6.0 * v[i] / l;
            L.d[i] = 12.0 * v[i] / l;
        }
        lines.push_back(L);
    }
    for (double off : {0.0, 1e-9, -1e-9, 1e-7, -1e-7, 1e-5, -1e-5, 1e-3, -1e-3}) {
        lines.push_back({{4 + off, -5, 0}, {0, 10, 0.5}});     // the outer equator
        lines.push_back({{2 - off, -5, 0}, {0, 10, 0.5}});     // the inner circle, from the hole
        lines.push_back({{-5, 0.3, 1 + off}, {10, 0, 1e-7}});  // across the top circle
        lines.push_back({{3, -5, 1 + off}, {0, 10, 1e-7}});    // along the top circle
    }
    auto crossing = [](poly_zero const &z) {
        return (z.before == POLY_NEGATIVE && z.after == POLY_POSITIVE) ||
               (z.before == POLY_POSITIVE && z.after == POLY_NEGATIVE);
    };
    int crossings = 0, touches = 0;
    for (double r : {1.0, -1.0}) {
        for (size_t k = 0; k < lines.size(); ++k) {
            SCOPED_TRACE("line " + std::to_string(k) + (r < 0 ? ", hollow" : ""));
            polynomial B, F;
            torus_quartic(lines[k].P, lines[k].d, R, r, B, F);
            poly_zero *heap = nullptr;
            int const n = rat_poly(B, F).zeros(0.0, 1.0, 1e-6, heap);
            poly_zero plain[24], refined[24];
            int const p = small_rat_zeros(small_of(B), small_of(F), 0.0, 1.0, 1e-6, plain, 24, true);
            int const m = small_rat_zeros(small_of(B), small_of(F), 0.0, 1.0, 1e-6, refined, 24, true, true);
            ASSERT_EQ(n, m);
            ASSERT_EQ(p, m);
            bool all_crossings = true;
            for (int i = 0; i < n; ++i)
                all_crossings = all_crossings && crossing(heap[i]);
            for (int i = 0; i < n; ++i) {
                EXPECT_NEAR(heap[i].param, refined[i].param, crossing(heap[i]) ? 1e-11 : 1e-9) << i;
                EXPECT_EQ(heap[i].before, refined[i].before) << i;
                EXPECT_EQ(heap[i].after, refined[i].after) << i;
                if (all_crossings)
                    EXPECT_NEAR(plain[i].param, refined[i].param, 1e-11) << i;
                else
                    EXPECT_TRUE(same_bits(plain[i].param, refined[i].param)) << i;
                crossings += crossing(heap[i]);
                touches += !crossing(heap[i]);
            }
            delete[] heap;
        }
    }
    EXPECT_GT(crossings, 2000);
    EXPECT_GT(touches, 20);
}

TEST_F(SmallPolyTest, TooLargeOrTracedGoesToTheHeapFinder) {
    small_poly big;
    big.deg = 9;
    for (int i = 0; i <= 9; ++i)
        big.c[i] = 1.0 + i;
    poly_zero out[64];
    EXPECT_EQ(small_rat_zeros(big, small_poly(1.0), -1, 1, 1e-6, out, 64), -1);
    unsigned const level = poly_module_header.level;
    poly_module_header.level = 30;
    EXPECT_EQ(small_rat_zeros(small_poly(1.0), small_poly(1.0), -1, 1, 1e-6, out, 64), -1);
    poly_module_header.level = level;
}

}  // namespace

// The truncated series of the blends: each operation's coefficients against products and
// recurrences worked by hand, and the narrowed order giving the same coefficients to the bit.

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>

#include "kernel/kerngeom/splsur/blend_jet.h"

namespace {

using namespace blend_jets;

jet random_jet(std::mt19937 &gen, double c0) {
    std::uniform_real_distribution<double> r(-2.0, 2.0);
    jet j;
    for (int k = 0; k < jet_size; ++k)
        j.c[k] = r(gen);
    j.c[0] = c0;
    return j;
}

bool same_bits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

// Every operation once at the whole length and once at each narrower order: the coefficients
// up to the order are the same bits, those above it zero.
TEST(BlendJets, NarrowedOrderGivesTheSameCoefficients) {
    std::mt19937 gen(7);
    for (int trial = 0; trial < 20; ++trial) {
        jet const a = random_jet(gen, 1.5), b = random_jet(gen, 0.7);
        vjet A, B;
        A.x = random_jet(gen, 1.0);
        A.y = random_jet(gen, -0.5);
        A.z = random_jet(gen, 2.0);
        B.x = b;
        B.y = a;
        B.z = random_jet(gen, 0.3);
        auto all = [&](std::vector<jet> &out) {
            out.clear();
            out.push_back(a + b);
            out.push_back(a - b);
            out.push_back(a * b);
            out.push_back(0.25 * a);
            out.push_back(inv(a));
            out.push_back(root(a));
            jet c, s;
            cos_sin(a, c, s);
            out.push_back(c);
            out.push_back(s);
            out.push_back(dot(A, B));
            vjet const X = cross(A, B), U = unit(A), S = a * A - 2.0 * B + A;
            for (vjet const *v : {&X, &U, &S})
                out.insert(out.end(), {v->x, v->y, v->z});
        };
        std::vector<jet> whole, part;
        all(whole);
        for (int m = 0; m < jet_size; ++m) {
            SCOPED_TRACE(m);
            {
                order_scope const narrow(m);
                EXPECT_EQ(jet_order, m);
                all(part);
            }
            EXPECT_EQ(jet_order, jet_size - 1);
            ASSERT_EQ(part.size(), whole.size());
            for (size_t i = 0; i < whole.size(); ++i)
                for (int k = 0; k < jet_size; ++k)
                    EXPECT_TRUE(k <= m ? same_bits(part[i].c[k], whole[i].c[k]) : part[i].c[k] == 0.0)
                        << "result " << i << " coefficient " << k;
        }
    }
}

// The products at every order are the Cauchy sums taken from 0.0 in the order of the first
// factor's index, to the bit, for series and for each component of a vector series.
TEST(BlendJets, ProductsAreTheCauchySumsInOrder) {
    std::mt19937 gen(11);
    jet const a = random_jet(gen, 0.9), b = random_jet(gen, -1.3);
    vjet B;
    B.x = b;
    B.y = random_jet(gen, 0.4);
    B.z = random_jet(gen, 2.2);
    for (int m = 0; m < jet_size; ++m) {
        SCOPED_TRACE(m);
        order_scope const narrow(m);
        jet const p = a * b;
        vjet const P = a * B;
        for (int k = 0; k < jet_size; ++k) {
            auto cauchy = [&](jet const &f, jet const &g) {
                double s = 0.0;
                for (int i = 0; i <= k; ++i)
                    s += f.c[i] * g.c[k - i];
                return k <= m ? s : 0.0;
            };
            EXPECT_TRUE(same_bits(p.c[k], cauchy(a, b))) << k;
            EXPECT_TRUE(same_bits(P.x.c[k], cauchy(a, B.x))) << k;
            EXPECT_TRUE(same_bits(P.y.c[k], cauchy(a, B.y))) << k;
            EXPECT_TRUE(same_bits(P.z.c[k], cauchy(a, B.z))) << k;
        }
    }
}

// The coefficients against their closed forms: the product is the Cauchy product, the root
// squares back, the inverse multiplies to one, and cos and sin of t are their Taylor series.
TEST(BlendJets, OperationsMatchTheirClosedForms) {
    jet t(0.0);
    t.c[1] = 1.0;
    jet c, s;
    cos_sin(t, c, s);
    for (int k = 0; k < jet_size; ++k) {
        double f = 1.0;
        for (int i = 2; i <= k; ++i)
            f *= i;
        double const ck = k % 2 ? 0.0 : ((k / 2) % 2 ? -1.0 : 1.0) / f;
        double const sk = k % 2 ? (((k - 1) / 2) % 2 ? -1.0 : 1.0) / f : 0.0;
        EXPECT_NEAR(c.c[k], ck, 1e-15);
        EXPECT_NEAR(s.c[k], sk, 1e-15);
    }
    std::mt19937 gen(3);
    jet const a = random_jet(gen, 2.5);
    jet const r = root(a), one = a * inv(a), back = r * r;
    for (int k = 0; k < jet_size; ++k) {
        EXPECT_NEAR(back.c[k], a.c[k], 1e-12);
        EXPECT_NEAR(one.c[k], k == 0 ? 1.0 : 0.0, 1e-12);
    }
}

}  // namespace

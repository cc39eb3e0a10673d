// Laws that share their parts: comparing, simplifying and expanding them costs what their
// distinct parts cost, not what every path through them does; frames and normals nested past
// what a person's text makes are refused cleanly, and a simplification past its work stops
// with a law of the same values.

#include <math.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_law.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law_simplify.h"
#include "kernel/kernutil/law/law_size.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;
using law_test::trapped;

namespace {

law *input(int i) { return new identity_law(i, 'X'); }

// x(k+1) = x(k) * x(k) + x(k) from base, each level sharing the one below (3^k paths, 2k + 1
// distinct laws); swapped puts each level's operands the other way round.
law *tower(law *base, int depth, bool swapped) {
    law_use x(base);
    for (int k = 0; k < depth; ++k) {
        law_use square(law_times(law_share(x.get()), law_share(x.get())));
        if (swapped)
            x.reset(law_plus(law_share(x.get()), square.release()));
        else
            x.reset(law_plus(square.release(), law_share(x.get())));
    }
    return x.release();
}

// z(k+1) = SIN(0 + z(k)) + COS(0 + z(k)), the sum 0 + z(k) shared by both: simplified, each
// level is SIN(z) + COS(z) round the one below.
law *zero_sum_tower(int depth) {
    law_use z(input(0));
    for (int k = 0; k < depth; ++k) {
        law_use t(law_plus(law_constant(0.0), law_share(z.get())));
        law_use s(new sin_law(t.get()));
        law_use c(new cos_law(t.get()));
        z.reset(law_plus(s.release(), c.release()));
    }
    return z.release();
}

std::string nested(char const *outer, int k, char const *inner) {
    std::string t;
    for (int i = 0; i < k; ++i)
        t += std::string(outer) + "(";
    t += inner;
    t += std::string(k, ')');
    return t;
}

std::string simplified_text(char const *text) {
    law_use l(parse(text));
    law_use s(l->simplify(0, 0));
    return text_of(s.get());
}

std::vector<double> values(law *l, double x) {
    double in[2] = {x, 0.0};
    std::vector<double> out(l->rdim(), 0.0);
    l->evaluate(in, out.data());
    return out;
}

}  // namespace

TEST_F(LawTest, SharedLawsCompareOnceForEachPairOfParts) {
    int const depth = 60;  // 3^60 paths: a comparison that followed them would never end
    struct {
        char const *what;
        law *a, *b;
        bool same;
    } const cases[] = {
        {"two towers built alike", tower(input(0), depth, false), tower(input(0), depth, false), true},
        {"operands the other way round", tower(input(0), depth, false), tower(input(0), depth, true), true},
        {"another input at the bottom", tower(input(0), depth, false), tower(input(1), depth, false), false},
        {"another constant at the bottom", tower(law_constant(1.0), depth, false), tower(law_constant(2.0), depth, true),
         false},
        {"one level fewer", tower(input(0), depth, false), tower(input(0), depth - 1, false), false},
        {"a difference turned round", law_minus(tower(input(0), depth, false), input(1)),
         law_minus(input(1), tower(input(0), depth, false)), false},
        {"a difference kept", law_minus(tower(input(0), depth, false), input(1)),
         law_minus(tower(input(0), depth, true), input(1)), true},
        {"zero and negative zero", law_constant(0.0), law_constant(-0.0), true},
        {"a chain in another grouping", parse("X+(Y+Z)*2+SIN(X)"), parse("SIN(X)+(2*(Z+Y)+X)"), true},
        {"a chain with one operand changed", parse("X+(Y+Z)*2+SIN(X)"), parse("SIN(X)+(2*(Z+Y)+Y)"), false},
    };
    for (auto const &c : cases) {
        law_use a(c.a), b(c.b);
        EXPECT_EQ(*a.get() == *b.get(), c.same ? 1 : 0) << c.what;
        EXPECT_EQ(*b.get() == *a.get(), c.same ? 1 : 0) << c.what;
        if (c.same) {
            EXPECT_EQ(a->same_key(), b->same_key()) << c.what;
        }
    }
}

TEST_F(LawTest, SizesOfSharedLaws) {
    // Evaluation visits of the tower: e(0) = 1, e(k + 1) = 2 + 3 e(k).
    for (int depth : {0, 1, 5, 20}) {
        law_use t(tower(input(0), depth, false));
        double visits = 1.0;
        for (int k = 0; k < depth; ++k)
            visits = 2.0 + 3.0 * visits;
        EXPECT_EQ(law_size_up_to(t.get(), 1 << 30), 2 * depth + 1) << depth;
        EXPECT_EQ(law_evaluation_size_up_to(t.get(), 1e300), visits) << depth;
        EXPECT_EQ(law_size_up_to(t.get(), 3), depth ? 3 : 1) << depth;
        EXPECT_EQ(law_evaluation_size_up_to(t.get(), 10.0), visits < 10.0 ? visits : 10.0) << depth;
    }
    // A unit vector is evaluated through its expansion.
    law_use n(parse("NORM(VEC(X,1,0))"));
    EXPECT_EQ(law_size_up_to(n.get(), 1 << 30), 5);
    EXPECT_GT(law_evaluation_size_up_to(n.get(), 1e300), 10.0);
}

TEST_F(LawTest, SimplifyingASharedLawKeepsItShared) {
    // Small enough to evaluate along every path: the values stay.
    {
        law_use z(zero_sum_tower(8));
        law_use s(z->simplify(0, 0));
        EXPECT_EQ(law_size_up_to(s.get(), 1 << 30), 3 * 8 + 1);
        for (double x : {-0.7, 0.2, 1.3}) {
            double in = x;
            double want = x;
            for (int k = 0; k < 8; ++k)
                want = sin(want) + cos(want);
            EXPECT_NEAR(s->evaluateS(&in), want, 1e-12) << x;
            EXPECT_EQ(s->evaluateS(&in), z->evaluateS(&in)) << x;
        }
    }
    // 2^50 paths: a simplification that rebuilt each shared part on every path would never end.
    law_use z(zero_sum_tower(50));
    law_use s(z->simplify(0, 0));
    EXPECT_EQ(law_size_up_to(s.get(), 1 << 30), 3 * 50 + 1);
}

TEST_F(LawTest, FramesOfFramesTurnTheirNormalOver) {
    // The frame of the helix (cos t, sin t, t) points to its axis, (-cos t, -sin t, 0): a circle
    // whose own frame points back out, (cos t, sin t, 0), and so on.
    double const t = 0.7;
    for (int k = 1; k <= 6; ++k) {
        std::string const text = nested("FRENET", k, "VEC(COS(X),SIN(X),X)");
        law *l = nullptr;
        ASSERT_EQ(trapped([&] { l = parse(text.c_str()); }), 0) << text;
        ASSERT_NE(l, nullptr) << text;
        law_use held(l);
        double const sign = k % 2 ? -1.0 : 1.0;
        std::vector<double> const got = values(l, t);
        EXPECT_NEAR(got[0], sign * cos(t), 1e-12) << text;
        EXPECT_NEAR(got[1], sign * sin(t), 1e-12) << text;
        EXPECT_NEAR(got[2], 0.0, 1e-12) << text;
    }
    // The frame of the frame of the twisted cubic (X, X^2, X^3) against differences: the frame
    // of a path N is the unit vector along the derivative of its unit tangent N' / |N'|.
    law_use inner(parse("FRENET(VEC(X,X^2,X^3))"));
    law_use outer(parse("FRENET(FRENET(VEC(X,X^2,X^3)))"));
    ASSERT_NE(outer.get(), nullptr);
    auto unit = [](std::vector<double> v) {
        double const n = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (double &c : v)
            c /= n;
        return v;
    };
    auto difference = [](std::vector<double> const &a, std::vector<double> const &b, double h) {
        return std::vector<double>{(a[0] - b[0]) / (2 * h), (a[1] - b[1]) / (2 * h), (a[2] - b[2]) / (2 * h)};
    };
    double const h2 = 1e-4, h1 = 1e-3;
    auto tangent = [&](double x) {
        return unit(difference(values(inner.get(), x + h2), values(inner.get(), x - h2), h2));
    };
    for (double x : {-0.4, 0.3, 1.1}) {
        std::vector<double> const got = values(outer.get(), x);
        std::vector<double> const want = unit(difference(tangent(x + h1), tangent(x - h1), h1));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-4) << x;
    }
}

TEST_F(LawTest, FramesAndNormalsNestedTooDeepAreRefusedAndLeaveNothing) {
    char const *const texts[] = {
        "FRENET(FRENET(FRENET(VEC(X,X^2,X^3))))",
        "FRENET(FRENET(FRENET(VEC(X*COS(X),SIN(X)/(1+X),X*X*X))))",
        "SURFNORM(SURFNORM(SURFNORM(SURFNORM(SURFNORM(SURFNORM(VEC(X*Y,X+Y^2,SIN(X*Y))))))))",
        // Found by fuzzing: frames three deep round products and quotients, and frames and
        // normals round long runs of negations.
        "-FRENET(((((((((((FRENET(((((((((((((((((((((((((FRENET((((((((((((((((((((34/(3*-(X/(X+-3+-34/ "
        "48CSC (X+-34/ 5(32)-X+\tY\t-3",
        ",-XX,,--SURFNORM,,-,-,-XX,,-XX,,--,,-,-,-,--SURFNORM,,-,-,-XX,,-,-XX,,--,,-,-,-,,-------------------"
        "FRENET( ------------,--SURFNORMXX,,-,-XX,,--SURFNORM,,-,-,-XX,,-XX,,--,,-,-,-,--SURFNORM,,-,-,-XX,,-"
        ",-XX,,--,,-,-,-,--SURFNORMXX,,--,,-,-,-,,-------------------FRENET( -----------------------------"
        "-------------------------------------------------------------TTT----1TTTT1E/LN2,-,-XX,,-,--,-X,,,-"
        ",-,-X,,",
    };
    for (char const *text : texts) {
        int const alive = law::how_many_laws;
        law *l = nullptr;
        EXPECT_EQ(trapped([&] { l = parse(text); }), LAW_SYNTAX) << text;
        EXPECT_EQ(l, nullptr) << text;
        EXPECT_EQ(law::how_many_laws, alive) << text;
        // Through the api: an error, no law.
        law *out = nullptr;
        EXPECT_FALSE(api_str_to_law(text, &out, nullptr, 0).ok()) << text;
        EXPECT_EQ(out, nullptr) << text;
        EXPECT_EQ(law::how_many_laws, alive) << text;
    }
    // One level less of each reads.
    for (char const *text : {"FRENET(FRENET(VEC(X,X^2,X^3)))", "SURFNORM(SURFNORM(VEC(X*Y,X+Y^2,SIN(X*Y))))"}) {
        law *l = nullptr;
        EXPECT_EQ(trapped([&] { l = parse(text); }), 0) << text;
        ASSERT_NE(l, nullptr) << text;
        l->remove();
    }
}

TEST_F(LawTest, SimplificationPastItsWorkStopsWithTheSameValues) {
    std::string const before = simplified_text("X+X+SIN(X)^2+COS(X)^2");
    // 3000 distinct terms: pairing them up at every link of the chain is past the work.
    law_use sum(law_constant(0.0));
    for (int k = 1; k <= 3000; ++k) {
        law_use term(new sin_law(law_use(law_times(law_constant(k), input(0))).get()));
        sum.reset(law_plus(law_share(sum.get()), term.release()));
    }
    law *s = nullptr;
    EXPECT_EQ(trapped([&] { s = sum->simplify(0, 0); }), 0);
    ASSERT_NE(s, nullptr);
    law_use held(s);
    for (double x : {0.1, 0.77, 2.5}) {
        double want = 0.0;
        for (int k = 1; k <= 3000; ++k)
            want += sin(k * x);
        double in = x;
        EXPECT_NEAR(s->evaluateS(&in), want, 1e-9) << x;
    }
    // The next simplification has its whole work again.
    std::string const after = simplified_text("X+X+SIN(X)^2+COS(X)^2");
    EXPECT_EQ(after, before);
    EXPECT_EQ(after, "1+2*X");
}

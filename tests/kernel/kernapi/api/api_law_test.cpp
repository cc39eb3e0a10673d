/*
 * Runs the law calls of the api on small texts and compares the answers with values worked out by
 * hand: parsing, derivatives, integrals, extremes, roots and the errors for bad arguments. The
 * LawApi fixture parses each law, keeps its use in an array and gives it back in TearDown, where
 * the global law count must have returned to its level at SetUp. A table-driven test runs all its
 * rows on one fixture, so a row must not leave a law or a changed input behind for the next.
 */
#include "kernel/kernapi/api/api_law.h"

#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernutil/law/law.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

double const pi = 3.1415926535898;

// Laws parsed through the api; each held use is given back at the end, and no law may be
// left alive.
class LawApi : public ModellerTest {
protected:
    // The level to return to, not zero: laws that already exist when the fixture has been set up
    // are not counted as left alive.
    int laws_at_start = 0;
    // Only the first count entries are valid, and each stands for one use that TearDown removes.
    law *held[16] = {};
    int count = 0;

    void SetUp() override {
        ModellerTest::SetUp();
        laws_at_start = law::how_many_laws;
        // Opened after the base set-up and closed before the base tear-down, so that the two pairs
        // nest.
        error_begin();
    }
    void TearDown() override {
        // The uses go back before the count is compared; a law still held here would keep the
        // count above laws_at_start and fail the check.
        for (int i = 0; i < count; ++i)
            held[i]->remove();
        error_end();
        EXPECT_EQ(law::how_many_laws, laws_at_start) << "laws left alive";
        ModellerTest::TearDown();
    }
    // Parses a text that needs no outside data (null array, size 0) and records the law for
    // TearDown, so a test must not remove it itself. Failures are reported with EXPECT, which lets
    // the test run on; a caller therefore checks the result for null before using it.
    law *parse(char const *text) {
        law *f = nullptr;
        outcome const o = api_str_to_law(text, &f, nullptr, 0);
        EXPECT_TRUE(o.ok()) << text << " " << find_err_ident(o.error_number());
        EXPECT_NE(f, nullptr) << text;
        // Sixteen laws fit in one test. One past that is still returned but not held, and the
        // count check in TearDown would then report it.
        if (f && count < 16)
            held[count++] = f;
        return f;
    }
    // Looks the number up by module and identifier, so the expected errors do not depend on
    // literal codes.
    static int api_error(char const *ident) { return obri_test::error_number("kernel/kernapi/api", ident); }
};

// The last row mixes capitals and blanks: at -2 it is -2 * -3 = 6. The third is e to the power 2 *
// 0.5, so exp(1).
TEST_F(LawApi, ParsedLawsTakeTheirClosedFormValues) {
    struct parse_case {
        char const *text;
        double x;
        double value;
    } const cases[] = {
        {"x^2+1", 3.0, 10.0},
        {"sin(x)", pi / 6, 0.5},
        {"exp(2*x)", 0.5, exp(1.0)},
        {"  X  *  ( x - 1 ) ", -2.0, 6.0},
    };
    for (parse_case const &k : cases) {
        law *f = parse(k.text);
        ASSERT_NE(f, nullptr) << k.text;
        EXPECT_NEAR(f->eval(k.x), k.value, 1e-12) << k.text;
    }
}

TEST_F(LawApi, BadTextOrNullArgumentsGiveTheirErrorAndTouchNothing) {
    int const syntax = obri_test::error_number("kernel/kernutil/law", "LAW_SYNTAX");
    // The syntax rows mean something only with a real error number, so a lookup that yields 0 ends
    // the test here.
    ASSERT_NE(syntax, 0);
    // An address that is compared but not dereferenced. Being non-null, it shows the difference
    // between a failed call that leaves the out pointer alone and one that clears it.
    law *const untouched = reinterpret_cast<law *>(&count);
    struct bad_case {
        char const *name;
        char const *text;
        bool with_out;
        int error;
    } const cases[] = {
        {"operator without operand", "x+*2", true, syntax},
        {"unknown letter", "q", true, syntax},
        {"data not given", "LAW2", true, syntax},
        {"empty parentheses", "()", true, syntax},
        {"null text", nullptr, true, api_error("NULL_STR")},
        {"null law out", "x", false, api_error("API_FAILED")},
    };
    for (bad_case const &k : cases) {
        law *out = untouched;
        outcome const o = api_str_to_law(k.text, k.with_out ? &out : nullptr, nullptr, 0);
        EXPECT_EQ(o.error_number(), k.error) << k.name << " " << find_err_ident(o.error_number());
        EXPECT_EQ(out, untouched) << k.name;
        // Checked on each row, not just at the end: whatever a half-read text such as "x+*2" had
        // built must be gone when the call returns, and the failing row is then named.
        EXPECT_EQ(law::how_many_laws, laws_at_start) << k.name;
    }
}

TEST_F(LawApi, DerivativesCentralAndOneSidedMatchTheClosedForm) {
    law *f = parse("x^3");
    ASSERT_NE(f, nullptr);
    // d/dx x^3 = 3x^2, d2 = 6x at x = 2.
    struct derivative_case {
        // At x = 2 both derivatives are 12 (3 * 4 and 6 * 2), so orders 1 and 2 expect the same
        // number; order 0 is the law's own value, 8. The tolerance widens with the order and again
        // for sides 1 and 2.
        int side;
        int order;
        double value;
        double tol;
    } const cases[] = {{0, 1, 12.0, 1e-6}, {1, 1, 12.0, 1e-5}, {2, 1, 12.0, 1e-5},
                       {0, 2, 12.0, 1e-3}, {1, 2, 12.0, 1e-2}, {0, 0, 8.0, 1e-12}};
    for (derivative_case const &k : cases) {
        double where = 2.0, answer = 0.0;
        EXPECT_TRUE(api_ndifferentiate_law(f, &where, 0, &answer, k.side, k.order).ok());
        EXPECT_NEAR(answer, k.value, k.tol) << k.side << " " << k.order;
        // The place is handed over by address, so it is compared exactly: sampling around 2.0 must
        // not leave a shifted value in it.
        EXPECT_EQ(where, 2.0);
    }
}

TEST_F(LawApi, IntegralsMatchTheClosedFormInEitherDirection) {
    law *f = parse("x^2");
    ASSERT_NE(f, nullptr);
    // The three ranges give 27 / 3 = 9, then -9 and (8 + 1) / 3 = 3, so swapping the ends must
    // turn the sign.
    for (auto [a, b] : {std::pair{0.0, 3.0}, std::pair{3.0, 0.0}, std::pair{-1.0, 2.0}}) {
        double answer = 0.0;
        // Starts at -1 so that a positive level can only have come from the call.
        int level = -1;
        EXPECT_TRUE(api_integrate_law(f, a, b, answer, 1e-10, 2, &level).ok());
        EXPECT_NEAR(answer, (b * b * b - a * a * a) / 3.0, 1e-9) << a << " " << b;
        EXPECT_GT(level, 0);
    }
    // Along x with y held at 2: the integral of x*y over [0, 1] is 1.
    law *g = parse("x*y");
    ASSERT_NE(g, nullptr);
    // One value per variable: slot 0 is the one integrated over, slot 1 fixes y, which leaves 2x
    // as the integrand.
    double where[2] = {0.0, 2.0};
    double answer = 0.0;
    int level = -1;
    EXPECT_TRUE(api_integrate_law_wrt(g, 0.0, 1.0, 0, where, &answer, 1e-10, 2, &level).ok());
    EXPECT_NEAR(answer, 1.0, 1e-9);
    EXPECT_GT(level, 0);
    // Split at 0.25 and 0.5, the sum is the same.
    double splits[2] = {0.25, 0.5};
    where[0] = 0.0;
    // Cleared because both calls expect 1; an old answer would otherwise pass for a new one.
    answer = 0.0;
    // The pieces [0, 0.25], [0.25, 0.5] and [0.5, 1] contribute 0.0625, 0.1875 and 0.75.
    EXPECT_TRUE(api_integrate_law_wrt_and_splits(g, 0.0, 1.0, 0, where, &answer, 2, splits, 1e-10, 2, &level).ok());
    EXPECT_NEAR(answer, 1.0, 1e-9);
}

TEST_F(LawApi, AnUnsettledIntegrationReportsLevelZero) {
    // The square root's end point keeps every estimate apart from the next.
    law *f = parse("sqrt(x)");
    ASSERT_NE(f, nullptr);
    double answer = 0.0;
    int level = -1;
    // With a tolerance of 0 only equal estimates could settle. The call still succeeds and still
    // gives a usable answer, so level is what tells a caller that the tolerance was not met.
    EXPECT_TRUE(api_integrate_law(f, 0.0, 1.0, answer, 0.0, 2, &level).ok());
    EXPECT_EQ(level, 0);
    EXPECT_NEAR(answer, 2.0 / 3.0, 1e-4);
}

// Each extreme traces its entry and exit under its own name.
TEST_F(LawApi, ExtremesTraceUnderTheirOwnNames) {
    law *s = parse("sin(x)");
    ASSERT_TRUE(s);
    struct {
        char const *name;
        outcome (*extreme)(law *, double, double, double *);
    } const rows[] = {{"api_nmax_of_law", api_nmax_of_law}, {"api_nmin_of_law", api_nmin_of_law}};
    for (auto const &r : rows) {
        entity_test::captured_file out;
        double at = 0.0;
        {
            // The inner block ends both scopes before the text is read, and holds nothing but the
            // one call, because the comparison below is for the whole output.
            entity_test::debug_file_scope file(out.fp());
            entity_test::debug_level_scope level("api", DEBUG_FLOW);
            EXPECT_TRUE(r.extreme(s, 0.0, 3.0, &at).ok());
        }
        EXPECT_EQ(out.text(), std::string("calling ") + r.name + "\nleaving " + r.name + ": SUCCESS\n");
    }
}

TEST_F(LawApi, ExtremesRootsAndSolutionsIgnoreTheOrderOfTheEnds) {
    law *s = parse("sin(x)");
    law *q = parse("x^2-2*x");
    law *r = parse("x^2-2");
    law *id = parse("x");
    law *other = parse("2-x");
    ASSERT_TRUE(s && q && r && id && other);
    for (auto [a, b] : {std::pair{0.0, 3.0}, std::pair{3.0, 0.0}}) {
        double at = 0.0;
        EXPECT_TRUE(api_nmax_of_law(s, a, b, &at).ok());
        EXPECT_NEAR(at, pi / 2, 1e-6) << a;
        // The first pass searches from -1 to 4, with the minimum at 1 inside; the second from 2 to
        // 1, where the minimum lies on an end of the range.
        EXPECT_TRUE(api_nmin_of_law(q, a - 1, b + 1, &at).ok());
        EXPECT_NEAR(at, 1.0, 1e-6) << a;
        int n = -1;
        // The caller owns the array of roots and frees it with delete[], once per call. Of the two
        // roots of x^2-2 only the positive one lies between 0 and 3.
        double *roots = nullptr;
        EXPECT_TRUE(api_nroots_of_law(r, a, b, &n, &roots).ok());
        ASSERT_EQ(n, 1) << a;
        EXPECT_NEAR(roots[0], sqrt(2.0), 1e-8);
        delete[] roots;
        roots = nullptr;
        n = -1;
        // x equals 2-x at 1, the single crossing.
        EXPECT_TRUE(api_nsolve_laws(id, other, a, b, &n, &roots).ok());
        ASSERT_EQ(n, 1) << a;
        EXPECT_NEAR(roots[0], 1.0, 1e-8);
        delete[] roots;
    }
}

TEST_F(LawApi, ANullLawOrAnswerPlaceIsAnErrorWithNothingWritten) {
    law *f = parse("x");
    ASSERT_NE(f, nullptr);
    int const null_law = api_error("NULL_LAW"), failed = api_error("API_FAILED");
    double where = 1.0, answer = 7.0, reply = 7.0;
    int n = 7, level = 7;
    // A recognisable non-null address; it must come back as it went in and is not to be read
    // through or deleted.
    double *roots = reinterpret_cast<double *>(&where);
    struct null_case {
        char const *name;
        int error;
        // The lambdas capture nothing, so they convert to this plain function pointer, and the
        // values to watch have to be passed in by reference. That lets the loop see a write made
        // by any row.
        outcome (*call)(law *f, double &where, double &answer, double &reply, int &n, int &level, double *&roots);
    } const cases[] = {
        {"differentiate", null_law,
         [](law *, double &w, double &a, double &, int &, int &, double *&) {
             return api_ndifferentiate_law(nullptr, &w, 0, &a, 0, 1);
         }},
        {"differentiate without answer", failed,
         [](law *g, double &w, double &, double &, int &, int &, double *&) {
             return api_ndifferentiate_law(g, &w, 0, nullptr, 0, 1);
         }},
        {"integrate", null_law,
         [](law *, double &, double &a, double &, int &, int &l, double *&) {
             return api_integrate_law(nullptr, 0, 1, a, 1e-8, 2, &l);
         }},
        {"integrate wrt", null_law,
         [](law *, double &w, double &a, double &, int &, int &l, double *&) {
             return api_integrate_law_wrt(nullptr, 0, 1, 0, &w, &a, 1e-8, 2, &l);
         }},
        {"maximum", null_law,
         [](law *, double &, double &a, double &, int &, int &, double *&) { return api_nmax_of_law(nullptr, 0, 1, &a); }},
        {"minimum without answer", failed,
         [](law *g, double &, double &, double &, int &, int &, double *&) { return api_nmin_of_law(g, 0, 1, nullptr); }},
        {"roots", null_law,
         [](law *, double &, double &, double &, int &c, int &, double *&r) {
             return api_nroots_of_law(nullptr, 0, 1, &c, &r);
         }},
        {"solve, second law", null_law,
         [](law *g, double &, double &, double &, int &c, int &, double *&r) {
             // The first law is valid, so the error can only be about the second.
             return api_nsolve_laws(g, nullptr, 0, 1, &c, &r);
         }},
        {"solve without roots", failed,
         [](law *g, double &, double &, double &, int &c, int &, double *&) {
             return api_nsolve_laws(g, g, 0, 1, &c, nullptr);
         }},
    };
    for (null_case const &k : cases) {
        outcome const o = k.call(f, where, answer, reply, n, level, roots);
        EXPECT_EQ(o.error_number(), k.error) << k.name << " " << find_err_ident(o.error_number());
        EXPECT_EQ(answer, 7.0) << k.name;
        EXPECT_EQ(n, 7) << k.name;
        EXPECT_EQ(level, 7) << k.name;
        EXPECT_EQ(roots, reinterpret_cast<double *>(&where)) << k.name;
    }
}

}  // namespace

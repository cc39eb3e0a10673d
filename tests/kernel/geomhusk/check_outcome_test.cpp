#include "kernel/geomhusk/check_outcome.h"

#include <gtest/gtest.h>

#include "kernel/geomhusk/geomhusk_errmod.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/outcome.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

class CoreApiCheckOutcome : public ModellerTest {};

TEST_F(CoreApiCheckOutcome, AFailurePassesItsNumberOnAndSuccessPassesQuietly) {
    int const numbers[] = {API_FAILED, NOT_TOP_LEVEL, COLLINEAR_POINTS};
    for (int n : numbers) {
        ASSERT_NE(n, 0);
        EXPECT_EQ(obri_test::trapped([&] { check_outcome(outcome(n)); }), n);
    }
    EXPECT_EQ(obri_test::trapped([] { check_outcome(outcome(0)); }), 0);
}

TEST_F(CoreApiCheckOutcome, TheGeometryHuskMessagesAreLookedUpByName) {
    struct row {
        char const *ident;
        int number;
    } const rows[] = {{"NOT_A_CURVE", NOT_A_CURVE},         {"NOT_AN_ELLIPSE", NOT_AN_ELLIPSE},
                      {"NOT_TOP_LEVEL", NOT_TOP_LEVEL},     {"NOT_VALID_ENTITY", NOT_VALID_ENTITY},
                      {"COLLINEAR_POINTS", COLLINEAR_POINTS}};
    for (row const &r : rows)
        EXPECT_EQ(obri_test::error_number("kernel/geomhusk", r.ident), r.number) << r.ident;
}

}  // namespace

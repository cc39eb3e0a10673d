/*
 * Runs the argument checks with good and bad values and compares the identifier of the error that
 * each one raises. Every check is wrapped in a callable and run through trapped, whose error code
 * find_err_ident turns into a name, so a pass reads "SUCCESS" and can stand in the same table as
 * the failures. Checks of entity types have a test of their own, as they need a live entity. The
 * last test reads the module's error table directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernutil/vector/vector.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using namespace entity_test;

class ApiCheck : public ModellerTest {};

// The identifier of what a check raises, "SUCCESS" when it passes.
std::string raised(std::function<void()> const &check) { return find_err_ident(trapped(check)); }

TEST_F(ApiCheck, EachCheckRaisesItsOwnError) {
    // Any open stream will do as a file that is not null; nothing here reads from it.
    FILE *const file = stdin;
    // The vector y has length 2, so the check must not depend on unit vectors. The dot product
    // with x is 0, while with slanted it is 2e-3, which is enough to be refused.
    vector const x(1, 0, 0), y(0, 2, 0), slanted(1, 1e-3, 0);
    // The name passed to a length check selects the error, and names a check does not know fall
    // back to its general one: "top" gives NON_NEG_TOP from check_non_neg_length but
    // NON_POS_LENGTH from check_pos_length. Lengths are judged with a tolerance, so -1e-7 passes
    // as not negative and 1e-7 counts as zero. Ranges include their upper end. An array length
    // fails at 0 only, so -1 passes.
    struct Case {
        char const *what;
        std::function<void()> check;
        char const *expect;
    } const cases[] = {
        {"null array", [] { check_array_exists(nullptr); }, "NULL_ARRAY"},
        {"empty array", [] { check_array_length(0); }, "EMPTY_ARRAY"},
        {"negative count", [] { check_array_length(-1); }, "SUCCESS"},
        {"null entity", [] { check_entity(nullptr); }, "NULL_ENTITY"},
        {"null delta", [] { check_delta(nullptr); }, "NULL_DELTA"},
        {"null stream", [] { check_stream(nullptr); }, "NULL_STREAM"},
        {"null law", [] { check_law(nullptr); }, "NULL_LAW"},
        {"null string", [] { check_string(nullptr, "name"); }, "NULL_STR"},
        {"string", [] { check_string("", "name"); }, "SUCCESS"},
        {"null file", [] { check_file(nullptr, "save file"); }, "NULL_FILE"},
        {"file", [&] { check_file(file, "save file"); }, "SUCCESS"},
        {"two sides", [] { check_3sides(2); }, "TOO_FEW_SIDES"},
        {"three sides", [] { check_3sides(3); }, "SUCCESS"},
        {"perpendicular", [&] { check_vector_perp(x, y); }, "SUCCESS"},
        {"not perpendicular", [&] { check_vector_perp(slanted, y); }, "VECTORS_NOT_PERP"},
        {"width", [] { check_pos_length(0.0, "width"); }, "NON_POS_WIDTH"},
        {"depth", [] { check_pos_length(0.0, "depth"); }, "NON_POS_DEPTH"},
        {"height", [] { check_pos_length(0.0, "height"); }, "NON_POS_HEIGHT"},
        {"rad1", [] { check_pos_length(0.0, "rad1"); }, "NON_POS_RAD1"},
        {"rad2", [] { check_pos_length(0.0, "rad2"); }, "NON_POS_RAD2"},
        {"top is a length here", [] { check_pos_length(0.0, "top"); }, "NON_POS_LENGTH"},
        {"positive length", [] { check_pos_length(1e-5, "width"); }, "SUCCESS"},
        {"negative top", [] { check_non_neg_length(-1e-5, "top"); }, "NON_NEG_TOP"},
        {"negative length", [] { check_non_neg_length(-1e-5, "x"); }, "NON_NEG_LENGTH"},
        {"zero within resabs", [] { check_non_neg_length(-1e-7, "top"); }, "SUCCESS"},
        {"zero length", [] { check_non_zero_length(1e-7, "length"); }, "ZERO_LENGTH"},
        {"zero distance", [] { check_non_zero_length(-1e-7, "distance"); }, "ZERO_DISTANCE"},
        {"zero normal", [] { check_non_zero_length(0.0, "normal"); }, "ZERO_NORMAL"},
        {"zero other", [] { check_non_zero_length(0.0, "other"); }, "ZERO_LENGTH"},
        {"small rad1", [] { check_resfit_pos_length(1e-4, "rad1"); }, "SMALL_RAD1"},
        {"small rad2", [] { check_resfit_pos_length(1e-4, "rad2"); }, "SMALL_RAD2"},
        {"small other", [] { check_resfit_pos_length(1e-4, "x"); }, "SMALL_LENGTH"},
        {"range top end", [] { check_range(1.0, 2.0, 2.0, "v"); }, "SUCCESS"},
        {"range above", [] { check_range(1.0, 2.0, 2.5, "v"); }, "VALUE_OUT_RANGE"},
        {"int range top end", [] { check_range(1, 2, 2, "v"); }, "SUCCESS"},
        {"int range below", [] { check_range(1, 2, 0, "v"); }, "VALUE_OUT_RANGE"},
        {"zero value within tolerance", [] { check_non_zero_value(1e-7, "v", 1e-6); }, "VALUE_ZERO"},
        {"value above tolerance", [] { check_non_zero_value(-1e-5, "v", 1e-6); }, "SUCCESS"},
        {"negative value", [] { check_non_neg_value(-1e-5, "v", 1e-6); }, "VALUE_NEGATIVE"},
        {"not positive", [] { check_pos_value(1e-6, "v", 1e-6); }, "VALUE_NOT_POSITIVE"},
        {"int negative", [] { check_non_neg_value(-1, "v"); }, "VALUE_NEGATIVE"},
        {"int zero", [] { check_non_zero_value(0, "v"); }, "VALUE_ZERO"},
        {"int not positive", [] { check_pos_value(0, "v"); }, "VALUE_NOT_POSITIVE"},
        {"int positive", [] { check_pos_value(1, "v"); }, "SUCCESS"},
    };
    // The label is printed on a mismatch, because the loop reports the same source line for every
    // case.
    for (Case const &c : cases)
        EXPECT_EQ(raised(c.check), c.expect) << c.what;
}

TEST_F(ApiCheck, EntityTypesAreComparedAtTheirLevels) {
    // The entity is made and lost directly in this test and not inside operation, so logging stays
    // off until the end of it.
    logging_off_scope quiet;
    TEST_SUB *sub = new TEST_SUB(1);
    // Levels and types are read in pairs. The entity is a TEST_ENT at level 1 and a TEST_SUB at
    // level 2, so both pairs in wrong miss. In right the pair for level 1 misses too, but the one
    // for level 2 matches, and a single match is enough.
    int const levels[] = {1, 2};
    int const wrong[] = {TEST_SUB_TYPE, TEST_ENT_TYPE};
    int const right[] = {TEST_SUB_TYPE, TEST_SUB_TYPE};
    EXPECT_EQ(raised([&] { check_entity_type(sub, 1, TEST_ENT_TYPE); }), "SUCCESS");
    EXPECT_EQ(raised([&] { check_entity_type(sub, 2, TEST_ENT_TYPE); }), "NOT_CORRECT_TYPE");
    EXPECT_EQ(raised([&] { check_entity_type(nullptr, 1, TEST_ENT_TYPE); }), "NULL_ENTITY");
    EXPECT_EQ(raised([&] { check_entity_types(sub, 2, levels, wrong); }), "NOT_CORRECT_TYPE");
    EXPECT_EQ(raised([&] { check_entity_types(sub, 2, levels, right); }), "SUCCESS");
    // A null entity is reported as such before its type is considered, just as in the check for a
    // single type.
    EXPECT_EQ(raised([&] { check_entity_types(nullptr, 2, levels, right); }), "NULL_ENTITY");
    sub->lose();
}

TEST_F(ApiCheck, TheModuleHasItsTable) {
    // One error code leads to three texts: the module it belongs to, its identifier and its
    // message. They are C strings, so they are compared by content and not by pointer.
    EXPECT_STREQ(find_err_module(API_FAILED), "kernel/kernapi/api");
    EXPECT_STREQ(find_err_mess(STAT_NOT_INIT), "static class definitions not initialised");
    EXPECT_STREQ(find_err_ident(NULL_LAW), "NULL_LAW");
    EXPECT_STREQ(find_err_mess(NULL_LAW), "null law pointer given");
}

}  // namespace

/*
 * Checks how an outcome's error number becomes a raised error, and that each message of the
 * geometry husk is found under the right name, number, text and module. The first test throws
 * numbers through check_outcome and traps them. The other two compare literal tables with the
 * error system's lookups, by name and by position, so moving, adding or renaming an entry in the
 * husk's table must be matched here.
 */
#include "kernel/geomhusk/check_outcome.h"

#include <gtest/gtest.h>

#include <string.h>

#include "kernel/geomhusk/geomhusk_errmod.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/outcome.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

class CoreApiCheckOutcome : public ModellerTest {};

TEST_F(CoreApiCheckOutcome, AFailurePassesItsNumberOnAndSuccessPassesQuietly) {
    // One number from the API's own module and two from the geometry husk, so passing on is shown
    // not to depend on which module owns the number.
    int const numbers[] = {API_FAILED, NOT_TOP_LEVEL, COLLINEAR_POINTS};
    for (int n : numbers) {
        // Zero stands for success, and trapped gives 0 when nothing is raised. A number of 0 would
        // therefore satisfy the next check without any error having been passed on.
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

// The whole table of the geometry husk, in its order, each entry's number through its module.
TEST_F(CoreApiCheckOutcome, TheGeometryHuskTableInOrder) {
    // Position matters: row i is compared with entry i of the module's table, so a new message
    // belongs here at the same place as there.
    struct row {
        char const *ident, *text;
    } const rows[] = {
        {"ZERO_PLANE", "Cannot make zero area Plane"},
        {"PLANE_NORMAL_ZERO", "Cannot make Plane with zero length normal"},
        {"NOT_A_CURVE", "ENTITY cannot be converted to a BOUNDED_CURVE"},
        {"NOT_A_LINE", "The ENTITY is not a line"},
        {"NOT_AN_ELLIPSE", "The ENTITY is not an ellipse"},
        {"NOT_TOP_LEVEL", "Cannot modify an ENTITY owned by another ENTITY"},
        {"NO_TRIM_ITEM", "Nothing specified to trim to"},
        {"NO_INTERSECTIONS", "No intersections found between curves"},
        {"NOT_VALID_ENTITY", "Not a valid ENTITY type for this operation"},
        {"COLLINEAR_POINTS", "Collinear points"},
        {"COINCIDENT_POINTS", "Coincident points"},
        {"INSUFFICIENT_DATA", "Not enough input arguments specified"},
        {"NO_SOLUTION_FOUND", "No solution found"},
        {"NOT_SOLID_EDGE", "EDGE is not part of a solid"},
        {"NOT_PLANAR", "Curves are not in the same plane"},
        {"BAD_TORUS_RADII", "Abs value of major radius greater than minor radius and major radius < 0"},
        {"NOT_ON_CURVE", "Point given is not on curve."},
        {"ZERO_LENGTH_EDGE", "Cannot create zero length edge."},
        {"ZERO_LENGTH_AXIS", "Zero length axis."},
        {"FACES_SWEPT_AS_SOL", "Faces always swept as solids."},
        {"INSUFFICIENT_SPLGRID_DATA", "Not enough data in splgrid."},
    };
    int const n = (int)(sizeof rows / sizeof rows[0]);
    // Fatal on purpose: the loop below indexes the module's table by i, and with fewer entries
    // there it would ask for messages past the end.
    ASSERT_EQ(kernel_geomhusk_errmod.count(), n);
    EXPECT_STREQ(kernel_geomhusk_errmod.module(), "kernel/geomhusk");
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(rows[i].ident);
        EXPECT_STREQ(kernel_geomhusk_errmod.message(i)->ident, rows[i].ident);
        // The code for entry i is taken once, then checked both ways: name to number, and number
        // back to name, text and module.
        int const number = kernel_geomhusk_errmod.message_code(i);
        EXPECT_EQ(obri_test::error_number("kernel/geomhusk", rows[i].ident), number);
        EXPECT_STREQ(find_err_ident(number), rows[i].ident);
        EXPECT_STREQ(find_err_mess(number), rows[i].text);
        EXPECT_STREQ(find_err_module(number), "kernel/geomhusk");
    }
    // The named numbers the system raises sit where the table puts them.
    struct named {
        // The entry is a zero-based index into the rows above, so NOT_A_CURVE, the third row, is
        // entry 2.
        int number, entry;
    } const raised[] = {{NOT_A_CURVE, 2},     {NOT_AN_ELLIPSE, 4},   {NOT_TOP_LEVEL, 5},
                        {NO_INTERSECTIONS, 7}, {NOT_VALID_ENTITY, 8}, {COLLINEAR_POINTS, 9}};
    for (named const &r : raised)
        EXPECT_EQ(r.number, kernel_geomhusk_errmod.message_code(r.entry)) << r.entry;
    // The printed form is a header with module and name, then the text on its own line, indented
    // by four spaces.
    std::string const printed = obri_test::written([](FILE *fp) { print_error_mess(COLLINEAR_POINTS, fp); });
    EXPECT_EQ(printed, "*** Error (kernel/geomhusk:COLLINEAR_POINTS)\n    Collinear points\n");
}

}  // namespace

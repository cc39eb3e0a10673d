#include <gtest/gtest.h>

#include <string>

#include "tests/obri/obri_command.h"

namespace {

using obri_test::obri_output;

std::string data(char const *name) { return std::string(ROMULUS_DATA_DIR) + "/" + name; }

}  // namespace

TEST(ObriRomulus, PrintsTheBodyLineOfTheBodyRead) {
    int status = 0;
    std::string const out = obri_output("romulus " + data("two_shells.xmt") + " 2", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "body 1: solid body, lumps 1, shells 2, faces 12, edges 24, vertices 16, wires 0\n");
}

TEST(ObriRomulus, ABadFileGivesItsErrorAndABadScaleTheUsage) {
    int status = 0;
    std::string const out = obri_output("romulus " + data("cube.xmt") + " 0", status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out, "");
    std::string const cut = obri_output("romulus /dev/null", status, "&1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(cut, "error: ROM_READ_FAILED: Failed while reading input: /dev/null\n");
}

// A scale above 0 that makes the cube's edges (1 long in the file) shorter than resabs.
TEST(ObriRomulus, AScaleBelowResabsIsRefusedForTheLengthsItWouldMake) {
    int status = 0;
    std::string const out = obri_output("romulus " + data("cube.xmt") + " 1e-8", status, "&1");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "error: ROM_SCALE_TOO_SMALL: Scale below resabs: the model's lengths would fall below resabs: " +
                       data("cube.xmt") + "\n");
}

// Geometry the reader makes bare is told on standard error, one warning for each kind met; a
// file whose geometry is all known (a cylinder, one whose track is an intersection that comes
// out as a circle) gives none. The body line is printed either way.
TEST(ObriRomulus, EachWarningOfTheReaderIsPrinted) {
    std::string const corpus = std::string(ROMULUS_DATA_DIR) + "/../../../fuzz/corpus/read_romulus/";
    struct row {
        char const *file;
        char const *warnings;
    } const rows[] = {
        {"unknown_surface.xmt", "warning: ROM_BAD_SURF: Unknown surface type\n"},
        {"unknown_track.xmt", "warning: ROM_BAD_CURVE: Unknown curve type\n"},
        {"intersection.xmt", ""},
        {"cylinder.xmt", ""},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.file);
        std::string const err_file = testing::TempDir() + "romulus_warnings.txt";
        obri_test::obri_run const run = obri_test::run_obri("romulus " + corpus + r.file, err_file);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "body 1: solid body, lumps 1, shells 1, faces 3, edges 2, vertices 2, wires 0\n");
        EXPECT_EQ(run.err, r.warnings);
        remove(err_file.c_str());
    }
}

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

// Geometry of a kind that restore keeps but does not know (a misspelt subtype name): it has no
// equation, and each command says so with its own error or leaves that piece out, never faults.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "tests/obri/obri_command.h"

namespace {

class ObriUnknownGeometry : public obri_test::command_test<> {
protected:
    // The example block with the first record of the kind renamed; empty when none was found.
    std::string block_with(std::string const &kind, std::string const &renamed) {
        return example_with("block.txt", kind, renamed, renamed + ".txt");
    }
};

TEST_F(ObriUnknownGeometry, EachCommandAnswersOrGivesItsError) {
    struct row {
        char const *kind, *renamed, *mass_error;
    } const rows[] = {
        {"plane-surface", "plnae-surface", "error: UNKNOWN_GEOM: face has an unrecognised geometry type: body 1, its volume\n"},
        {"straight-curve", "strxight-curve", "error: UNDEF_EDGE_GEOM: face has edge with undefined geometry: body 1, its area\n"},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.renamed);
        std::string const file = block_with(r.kind, r.renamed);
        ASSERT_FALSE(file.empty());
        obri_test::obri_run info = run("info " + file);
        ASSERT_EQ(info.status, 0) << err;
        EXPECT_NE(info.out.find(std::string("type ") + r.renamed + " 1\n"), std::string::npos) << info.out;
        obri_test::obri_run mass = run("mass " + file);
        EXPECT_EQ(mass.status, 1);
        EXPECT_EQ(err, r.mass_error);
        for (std::string const &args : {"draw " + file + " " + path("out.ppm") + " 24 16",
                                       "contains " + file + " 2 1.5 1", "raytest " + file + " -2 1.5 1 1 0 0"}) {
            SCOPED_TRACE(args);
            obri_test::obri_run other = run(args);
            EXPECT_EQ(other.status, 0) << err;
            EXPECT_EQ(err.find("FAULT"), std::string::npos) << err;
        }
    }
}

}  // namespace

// The example models kept in examples/ are the ones the build makes (but for the date a save
// file records), and each is what its name says.

#include <gtest/gtest.h>

#include <string>

#include "tests/obri/obri_command.h"
#include "tests/support/save_files.h"

namespace {

using obri_test::read_file;
using obri_test::without_date;
using ObriExamples = obri_test::command_test<>;

TEST_F(ObriExamples, TheKeptFilesAreTheBuiltOnes) {
    for (char const *name :
         {"entity_ptrs.txt", "entity_ptrs.bin", "entity_ptrs_105.bin", "block.txt", "block.bin", "block_105.bin",
          "cylinder.txt", "cylinder.bin", "sphere.txt", "sphere.bin", "torus.txt", "torus.bin", "holed_block.txt",
          "holed_block.bin", "circles.txt", "circles.bin", "cube.xmt"}) {
        SCOPED_TRACE(name);
        std::string const built = read_file(example(name));
        ASSERT_FALSE(built.empty());
        EXPECT_TRUE(without_date(built) == without_date(read_file(std::string(OBRI_SOURCE_EXAMPLES_DIR) + "/" + name)))
            << "examples/" << name << " differs from the one the build made";
    }
}

// Volumes and areas against their closed forms: the cylinder of radius 1 and height 2, the
// sphere of radius 1, the torus of radii 2 and 0.5, and the 4 by 3 by 2 block less a hole of
// radius 0.75 through its height.
TEST_F(ObriExamples, EachModelHasTheVolumeAndAreaOfWhatItIs) {
    double const pi = 3.14159265358979323846;
    struct row {
        char const *name;
        double volume, area;
    } const rows[] = {
        {"cylinder.bin", 2 * pi, 6 * pi},
        {"sphere.bin", 4 * pi / 3, 4 * pi},
        {"torus.bin", 2 * pi * pi * 2 * 0.25, 4 * pi * pi * 2 * 0.5},
        {"holed_block.bin", 24 - pi * 0.5625 * 2, 52 - 2 * pi * 0.5625 + 2 * pi * 0.75 * 2},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        int status = -1;
        std::string const out = run("mass " + example(r.name), status);
        ASSERT_EQ(status, 0) << err;
        double volume = 0, area = 0;
        ASSERT_EQ(sscanf(out.c_str(), "volume %lf", &volume), 1) << out;
        ASSERT_NE(out.find("\narea "), std::string::npos) << out;
        area = strtod(out.c_str() + out.find("\narea ") + 6, nullptr);
        EXPECT_NEAR(volume, r.volume, 1e-6 * r.volume);
        EXPECT_NEAR(area, r.area, 1e-6 * r.area);
    }
    int status = -1;
    EXPECT_EQ(run("info " + example("circles.txt"), status).find("type body 3\n") != std::string::npos, true);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run("romulus " + example("cube.xmt"), status),
              "body 1: solid body, lumps 1, shells 1, faces 6, edges 12, vertices 8, wires 0\n");
    EXPECT_EQ(status, 0) << err;
}

}  // namespace

// The wire-frame picture of a save file through the obri program.

#include <gtest/gtest.h>

#include <string>

#include "tests/obri/obri_command.h"

namespace {

using obri_test::read_file;
using ObriDraw = obri_test::command_test<>;

// The example block, 4 by 3 by 2 from the origin, seen along -z: a 4 by 3 rectangle fitted
// across the whole width of the picture.
TEST_F(ObriDraw, ABlockIsDrawnAsItsOutline) {
    int status = -1;
    run("draw " + example("block.txt") + " " + path("b.ppm") + " 200 200", status);
    ASSERT_EQ(status, 0) << err;
    std::string const ppm = read_file(path("b.ppm"));
    ASSERT_EQ(ppm.rfind("P6\n", 0), 0u);
    EXPECT_NE(ppm.find("\n200 200\n255\n"), std::string::npos);
    ASSERT_GE(ppm.size(), 200u * 200u * 3u);
    std::string const px = ppm.substr(ppm.size() - 200 * 200 * 3);
    auto lit = [&](int x, int y) {
        size_t const i = 3 * ((size_t)y * 200 + x);
        return px[i] != 0 || px[i + 1] != 0 || px[i + 2] != 0;
    };
    int lo_x = 200, hi_x = -1, lo_y = 200, hi_y = -1, count = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (lit(x, y)) {
                ++count;
                lo_x = x < lo_x ? x : lo_x, hi_x = x > hi_x ? x : hi_x;
                lo_y = y < lo_y ? y : lo_y, hi_y = y > hi_y ? y : hi_y;
            }
    EXPECT_EQ(lo_x, 0);
    EXPECT_EQ(hi_x, 199);
    // Three quarters as high as wide, within a pixel.
    EXPECT_NEAR((hi_y - lo_y) / 199.0, 0.75, 1.0 / 199);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            bool const side = (x == lo_x || x == hi_x) && y >= lo_y && y <= hi_y;
            bool const cap = (y == lo_y || y == hi_y) && x >= lo_x && x <= hi_x;
            ASSERT_EQ(lit(x, y), side || cap) << x << ", " << y;
        }
    EXPECT_EQ(count, 2 * 200 + 2 * (hi_y - lo_y + 1) - 4);
}

TEST_F(ObriDraw, TheDefaultSizeAndAMissingFile) {
    int status = -1;
    run("draw " + example("block.bin") + " " + path("d.ppm"), status);
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(read_file(path("d.ppm")).find("\n400 300\n255\n"), std::string::npos);
    run("draw " + path("missing.txt") + " " + path("m.ppm"), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "error: NULL_FILE\n");
    run("draw " + path("missing.txt"), status);
    EXPECT_EQ(status, 1);
    run("draw " + example("block.txt") + " " + path("m.ppm") + " 0 10", status);
    EXPECT_EQ(status, 1);
}

}  // namespace

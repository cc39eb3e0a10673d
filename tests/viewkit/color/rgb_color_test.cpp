/*
 * Checks the colour value type: three components kept within 0 to 1, a table of eight basic
 * colours reached by index, the way back from a colour to the nearest index, a tolerant equality,
 * and the packed Windows form. Most tests are tables of inputs with the expected result beside
 * them.
 */
#include "viewkit/color/rgb_color.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "tests/kernel/kerndata/data/test_entities.h"

namespace {

struct color_case {
    char const *what;
    rgb_color got;
    double r, g, b;
};

TEST(RgbColor, ConstructionClampsAndIndexesTheTable) {
    // One value below the range, one inside and one above, to give 0, 0.25 and 1. Not-a-number
    // becomes 0 in the cases below.
    double three[3] = {-2.0, 0.25, 7.0};
    color_case const cases[] = {
        {"clamped", rgb_color(-1.0, 3.0, NAN), 0, 1, 0},
        {"from an array", rgb_color(three), 0, 0.25, 1},
        {"default black", rgb_color(), 0, 0, 0},
        {"index -6 is magenta", rgb_color(-6), 1, 0, 1},
        {"index 15 is white", rgb_color(15), 1, 1, 1},
        {"index -3 is blue", rgb_color(-3), 0, 0, 1},
        {"index 9 is red", rgb_color(9), 1, 0, 0},
        {"index 4 is cyan", rgb_color(4), 0, 1, 1},
        {"the most negative index", rgb_color(-2147483647 - 1), 0, 0, 0},
    };
    // An index is taken by absolute value and then modulo 8: -6 gives 6, 15 gives 7 and 9 gives 1.
    // The most negative int has no positive counterpart in int, but its size is a multiple of 8,
    // so it gives 0.
    for (auto const &c : cases) {
        EXPECT_EQ(c.got.red(), c.r) << c.what;
        EXPECT_EQ(c.got.green(), c.g) << c.what;
        EXPECT_EQ(c.got.blue(), c.b) << c.what;
    }
    rgb_color c;
    c.set_red(NAN);
    c.set_green(1.5);
    c.set_blue(-0.5);
    EXPECT_EQ(c.red(), 0);
    EXPECT_EQ(c.green(), 1);
    EXPECT_EQ(c.blue(), 0);
}

TEST(RgbColor, IndexOfTheNearestCorner) {
    // A component of 0.5 or more counts as full and a smaller one as none: (0.5, 0.49, 2.0)
    // becomes (1, 0, 1), which is index 6.
    struct {
        rgb_color c;
        int index;
    } const cases[] = {
        {rgb_color(0.6, 0.7, 0.2), 5}, {rgb_color(0.5, 0.49, 2.0), 6}, {rgb_color(0.49, 0.49, 0.49), 0},
        {rgb_color(0.5, 0.5, 0.5), 7}, {rgb_color(0.0, 0.9, 0.0), 2},  {rgb_color(0.0, 0.0, 0.7), 3},
        {rgb_color(0.0, 0.6, 0.6), 4}, {rgb_color(0.8, 0.0, 0.0), 1},
    };
    for (auto const &c : cases)
        EXPECT_EQ((int)c.c, c.index);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ((int)rgb_color(i), i) << "every table entry is its own nearest corner";
}

TEST(RgbColor, EqualityWithinATenThousandth) {
    rgb_color const a(0.1, 0.2, 0.3);
    // The tolerance applies to each component: 0.00009 apart is equal, 0.0002 apart is not.
    EXPECT_TRUE(a == rgb_color(0.10009, 0.2, 0.3));
    EXPECT_FALSE(a != rgb_color(0.10009, 0.2, 0.3));
    EXPECT_TRUE(a != rgb_color(0.1002, 0.2, 0.3));
    EXPECT_TRUE(a != rgb_color(0.1, 0.2, 0.3002));
}

TEST(RgbColor, WindowsPackedColour) {
    // Blue sits in the high byte and red in the low one, and the product with 255 is cut, not
    // rounded: 0.5 * 255 = 127.5 gives 7F, and 0.2 * 255 = 51 gives 33.
    EXPECT_EQ(rgb_color(0.2, 1, 0.5).windows_color(), 0x7FFF33ul);
    EXPECT_EQ(rgb_color(1.0, 0.5, 0.0).windows_color(), 0x7FFFul);
    rgb_color c(0.3, 0.3, 0.3);
    c.set_windows_color(0x0000FF);
    EXPECT_TRUE(c == rgb_color(1, 0, 0));
    c.set_windows_color(0x804020);
    EXPECT_DOUBLE_EQ(c.red(), 0x20 / 255.0);
    EXPECT_DOUBLE_EQ(c.green(), 0x40 / 255.0);
    EXPECT_DOUBLE_EQ(c.blue(), 0x80 / 255.0);
    // A packed colour survives the trip through the components.
    EXPECT_EQ(c.windows_color(), 0x804020ul);
}

TEST(RgbColor, DebugPrintsTheThreeComponents) {
    entity_test::captured_file out;
    rgb_color(0.25, 1, 0).debug(out.fp());
    EXPECT_EQ(out.text(), "0.25, 1, 0");
}

}  // namespace

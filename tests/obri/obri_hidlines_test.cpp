// obri hidden: the result edges of the example block seen from a corner, each over its whole
// range with the visibility a user works out by hand (the three edges through the origin
// hidden, the three through the far corner (4, 3, 2) seen, the outline hexagon seen as
// silhouette segments).

#include <gtest/gtest.h>
#include <math.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/obri/obri_command.h"

namespace {

using obri_test::example_model;
using obri_test::obri_output;

TEST(ObriHidlines, TheBlockFromACorner) {
    for (char const *flag : {"", " --perspective"}) {
        SCOPED_TRACE(flag);
        int status = -1;
        std::string const out = obri_output("hidden " + example_model("block.txt") + " 10,10,10 2,1.5,1" + flag, status);
        ASSERT_EQ(status, 0) << out;
        std::istringstream in(out);
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "12 result edges");
        int hidden = 0, seen_edges = 0, outline = 0;
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(std::getline(in, line));
            EXPECT_EQ(line, "edge " + std::to_string(i) + " edge");
            ASSERT_TRUE(std::getline(in, line));
            std::istringstream seg(line);
            double a = -1, b = -1;
            std::string state, vis;
            seg >> a >> b >> state >> vis;
            // One segment over the whole edge: the block's edges are 4, 3 and 2 long.
            double const len = b - a;
            EXPECT_TRUE(fabs(len - 4) < 1e-6 || fabs(len - 3) < 1e-6 || fabs(len - 2) < 1e-6) << line;
            if (vis == "hidden") {
                EXPECT_EQ(state, "edge") << line;
                ++hidden;
            } else if (state == "edge") {
                EXPECT_EQ(vis, "visible") << line;
                ++seen_edges;
            } else {
                EXPECT_EQ(state, "silhouette") << line;
                EXPECT_EQ(vis, "visible") << line;
                ++outline;
            }
        }
        EXPECT_FALSE(std::getline(in, line)) << line;
        EXPECT_EQ(hidden, 3);
        EXPECT_EQ(seen_edges, 3);
        EXPECT_EQ(outline, 6);
    }
}

TEST(ObriHidlines, BadPointsAreRefused) {
    int status = 0;
    obri_output("hidden " + example_model("block.txt") + " 10,10 2,1.5,1", status);
    EXPECT_NE(status, 0);
    obri_output("hidden " + example_model("block.txt") + " 1,1,1 1,1,1", status);
    EXPECT_NE(status, 0);
}

}  // namespace

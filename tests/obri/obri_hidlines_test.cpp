// obri hidden: the result edges of the example block seen from a corner, each over its whole
// range with the visibility a user works out by hand (the three edges through the origin
// hidden, the three through the far corner (4, 3, 2) seen, the outline hexagon seen as
// silhouette segments).

#include <gtest/gtest.h>
#include <math.h>

#include <sstream>
#include <string>
#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/obri/obri_command.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/round_bodies.h"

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

using ObriHidden = obri_test::command_test<ModellerTest>;

// An open cylinder of radius 1 from z = 0 to 2, of either sense, seen from the side: its two
// circles and the two lines of its outline, each line over the cylinder's length.
TEST_F(ObriHidden, AnOpenCylinderShowsItsOutline) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        ENTITY_LIST list;
        entity_test::operation([&] { list.add(obri_test::make_cone_sheet(1, 1, 2, reversed).body); });
        std::string const file = path(reversed ? "reversed.txt" : "forward.txt");
        FILE *fp = fopen(file.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
        fclose(fp);
        int status = -1;
        std::string const out = run("hidden " + file + " 10,0,1 0,0,1", status);
        ASSERT_EQ(status, 0) << err;
        std::istringstream in(out);
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "4 result edges");
        int outlines = 0;
        double length = 0;
        bool in_outline = false;
        while (std::getline(in, line)) {
            if (line.rfind("edge ", 0) == 0) {
                in_outline = line.find(" silhouette") != std::string::npos;
                outlines += in_outline;
                continue;
            }
            std::istringstream seg(line);
            double a = 0, b = 0;
            std::string state, vis;
            seg >> a >> b >> state >> vis;
            if (in_outline)
                length += b - a;
            EXPECT_EQ(vis, "visible") << line;
        }
        EXPECT_EQ(outlines, 2) << out;
        EXPECT_NEAR(length, 4.0, 1e-6) << out;
        EXPECT_TRUE(api_del_entity(list[0]).ok());
    }
}

}  // namespace

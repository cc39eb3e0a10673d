// The raytest command: the example block, its arguments, and an error of the ray tests.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>

#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/obri/obri_command.h"
#include "tests/support/modeller_fixture.h"

namespace {

using ObriRaytest = obri_test::command_test<ModellerTest>;

TEST_F(ObriRaytest, ExampleBlock) {
    expect_on_examples("raytest", {"block.txt", "block.bin"},
                       {
                           {"-5 1 1 1 0 0", "5 face thru\n9 face thru\n"},
                           {"-5 1 1 1 0 0 1e-3 1", "5 face thru\n"},
                           {"-5 1 1 2 0 0 0.01 0", "5 face thru\n9 face thru\n"},
                           {"-5 0 0 1 0 0", "5 vertex thru\n9 vertex thru\n"},
                           {"-5 1 0 1 0 0", "5 edge thru\n9 edge thru\n"},
                           {"-5 9 1 1 0 0", ""},
                           {"0 1.5 1 1 0 0 1e100", "0 vertex thru\n4 vertex thru\n"},
                       });
}

// Rays from far away along and across the block's axes meet it where its sides lie.
TEST_F(ObriRaytest, FarRaysHitTheExampleBlock) {
    // Along an axis the hits are whole numbers, printed with every digit.
    expect_on_examples("raytest", {"block.txt"},
                       {
                           {"-1e11 1.5 1 1 0 0", "1e+11 face thru\n100000000004 face thru\n"},
                           {"-1e11 1.5 1 1 0 0 1", "1e+11 face thru\n100000000004 face thru\n"},
                           {"-1e10 1.5 1 1 0 0", "1e+10 face thru\n10000000004 face thru\n"},
                           {"1e12 1.5 1 -1 0 0", "999999999996 face thru\n1e+12 face thru\n"},
                           {"2 -1e11 1 0 1 0", "1e+11 face thru\n100000000003 face thru\n"},
                           {"2 1.5 1e11 0 0 -1", "99999999998 face thru\n1e+11 face thru\n"},
                       });
    // Across the xy diagonal: in at x = 0, out at y = 3, sqrt(2) (1e11) and sqrt(2) (1e11 + 2)
    // along, within the rounding of numbers of that size.
    int status = -1;
    std::string const out = run("raytest " + example("block.txt") + " -1e11 -99999999999 1 1 1 0", status);
    ASSERT_EQ(status, 0) << err;
    double t0 = 0, t1 = 0;
    char k0[16] = "", k1[16] = "";
    ASSERT_EQ(sscanf(out.c_str(), "%lf %15s thru\n%lf %15s thru\n", &t0, k0, &t1, k1), 4) << out;
    EXPECT_NEAR(t0, sqrt(2.0) * 1e11, 1e-4);
    EXPECT_NEAR(t1, sqrt(2.0) * (1e11 + 2), 1e-4);
    EXPECT_STREQ(k0, "face");
    EXPECT_STREQ(k1, "face");
}

// A thick ray past the block's edge at x 0, y 0 crosses the faces y 0 and x 0 within its radius
// of it: the edge is printed once, at the nearer crossing (0.9995 sqrt 2 along), then the face
// y 3 where the ray leaves (3.9995 sqrt 2).
TEST_F(ObriRaytest, AThickRayPastAnEdgePrintsItOnce) {
    int status = -1;
    std::string const out = run("raytest " + example("block.txt") + " -1 -0.9995 1 1 1 0 1e-3", status);
    ASSERT_EQ(status, 0) << err;
    double t0 = 0, t1 = 0;
    char k0[16] = "", k1[16] = "";
    int end = 0;
    ASSERT_EQ(sscanf(out.c_str(), "%lf %15s thru\n%lf %15s thru\n%n", &t0, k0, &t1, k1, &end), 4) << out;
    EXPECT_EQ((size_t)end, out.size()) << out;
    EXPECT_STREQ(k0, "edge");
    EXPECT_NEAR(t0, 0.9995 * sqrt(2.0), 1e-9);
    EXPECT_STREQ(k1, "face");
    EXPECT_NEAR(t1, 3.9995 * sqrt(2.0), 1e-9);
}

// From 1e13 on the ray missed the block silently; now it hits from any distance along an axis,
// and an oblique ray too far to place near the block within the tolerances is refused.
TEST_F(ObriRaytest, RaysFromBeyond1e13HitOrAreRefused) {
    expect_on_examples("raytest", {"block.txt", "block.bin"},
                       {
                           {"-1e13 1.5 1 1 0 0", "1e+13 face thru\n10000000000004 face thru\n"},
                           {"-1e14 1.5 1 1 0 0", "1e+14 face thru\n100000000000004 face thru\n"},
                           {"-1e14 1.5 1 1 0 0 1e-3 1", "1e+14 face thru\n"},
                           {"-1e20 1.5 1 1 0 0", "1e+20 face thru\n1e+20 face thru\n"},
                           {"-1e300 1.5 1 1 0 0", "1e+300 face thru\n1e+300 face thru\n"},
                           {"2 1e300 1 0 -1 0", "1e+300 face thru\n1e+300 face thru\n"},
                           {"2 1.5 -1e200 0 0 1", "1e+200 face thru\n1e+200 face thru\n"},
                           // sqrt(2) 1e20 as a double, 1.4142135623730951e20, in fixed form.
                           {"-1e20 -99999999999999999999 1 1 1 0",
                            "141421356237309509632 edge thru\n141421356237309509632 face thru\n"},
                           {"-1e300 1.5 1 -1 0 0", ""},
                       });
    int status = -1;
    EXPECT_EQ(run("raytest " + example("block.txt") + " -1e30 -1e30 1 1 1 0", status), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "error: VALUE_OUT_RANGE: value out of range: body 1, the ray test\n");
}

TEST_F(ObriRaytest, WrongArgumentsGiveTheUsage) {
    std::string const block = example("block.txt");
    expect_usage({std::string("raytest"), "raytest " + block + " 1 2 3 4 5", "raytest " + block + " 1 2 3 4 5 x",
                  "raytest " + block + " 1 2 3 0 0 0", "raytest " + block + " 1 2 3 1 0 0 -1",
                  "raytest " + block + " 1 2 3 1 0 0 0.1 -2", "raytest " + block + " 1 2 3 1 0 0 0.1 2 7",
                  "raytest " + block + " 0 1.5 1 1 0 0 1e200", "raytest " + block + " 0 1.5 1 1 0 0 1.0000001e100"},
                 "usage: obri raytest FILE x y z dx dy dz [radius [hits]]\n");
}

TEST_F(ObriRaytest, AnErrorOfTheRayTestIsReportedByItsIdentifier) {
    ENTITY_LIST list;
    std::string const path = save_block_without_surface(list);
    ASSERT_FALSE(path.empty());
    int status = -1;
    EXPECT_EQ(run("raytest " + path + " -5 0.5 0.5 1 0 0", status), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "error: NULL_SURFACE_GEOM: face without surface: body 1, the ray test\n");
    EXPECT_TRUE(api_del_entity(list[0]).ok());
}

}  // namespace

#include <gtest/gtest.h>

#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

// Parallel squares at heights z: every chord between neighbours is their spacing.
TEST_F(LofterTest, AverageKnotsFollowTheSpacings) {
    trial([&] {
        double const heights[4] = {0.0, 1.0, 2.0, 4.0};
        BODY *sections[4];
        for (int i = 0; i < 4; ++i)
            sections[i] = polygon(4, 1.0, heights[i]);
        double knots[4] = {-1, -1, -1, -1};
        std::string const trace = skin_trace(30, [&] { zk_compute_avg_knots(4, sections, knots); });
        double const want[4] = {0.0, 0.25, 0.5, 1.0};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(knots[i], want[i], 1e-12) << i;
        EXPECT_NE(trace.find("Computing average knots.\n"), std::string::npos);
        EXPECT_NE(trace.find("Knot Sequence Computed is : \n"), std::string::npos);
        for (int i = 0; i < 4; ++i) {
            char line[64];
            snprintf(line, sizeof line, "\tknots[%d] : %.10f\n", i, want[i]);
            EXPECT_NE(trace.find(line), std::string::npos) << line;
        }
    });
}

// A single section, or a first wire without coedges: nothing to measure, knots of 0 without
// a division by zero.
TEST_F(LofterTest, AverageKnotsOfNothingMeasuredAreZero) {
    trial([&] {
        BODY *one[1] = {polygon(4, 1.0, 0.0)};
        double k1[1] = {-1};
        zk_compute_avg_knots(1, one, k1);
        EXPECT_EQ(k1[0], 0.0);
        BODY *empty_first[2] = {new BODY(new WIRE(nullptr, nullptr)), polygon(4, 1.0, 1.0)};
        double k2[2] = {-1, -1};
        zk_compute_avg_knots(2, empty_first, k2);
        EXPECT_EQ(k2[0], 0.0);
        EXPECT_EQ(k2[1], 0.0);
    });
}

// Circles of one coedge, one shifted sideways: the chords at the 14 samples are all the
// offset, so three equally spaced sections give 0, 0.5, 1.
TEST_F(LofterTest, AverageKnotsOfCircles) {
    trial([&] {
        BODY *sections[3] = {circle(position(0, 0, 0), 1.0), circle(position(0, 0, 2), 1.0),
                             circle(position(0, 0, 4), 1.0)};
        double knots[3];
        zk_compute_avg_knots(3, sections, knots);
        EXPECT_NEAR(knots[0], 0.0, 1e-12);
        EXPECT_NEAR(knots[1], 0.5, 1e-12);
        EXPECT_NEAR(knots[2], 1.0, 1e-12);
    });
}

}  // namespace

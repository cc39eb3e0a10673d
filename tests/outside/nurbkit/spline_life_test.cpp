/*
 * Checks the spline library's handle types, its counted start and stop, and the list of cleanup
 * functions that final_cleanup runs. There is no fixture, so each test must leave the use count as
 * it found it. The release functions append a letter to one shared string, which makes the order
 * of the calls readable; tests that use it clear it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "outside/nurbkit/nurbkit.h"

static_assert(std::is_pointer_v<bs2_curve>);
static_assert(std::is_same_v<bs2_curve, bs2_curve_def *>);
static_assert(std::is_same_v<bs3_curve, bs3_curve_def *>);
static_assert(std::is_same_v<bs3_surface, bs3_surf_def *>);

TEST(SplineLife, TerminateWithoutStartIsFalse) {
    ASSERT_EQ(spline_use_count(), 0);
    EXPECT_FALSE(terminate_spline());
    EXPECT_EQ(spline_use_count(), 0);
}

TEST(SplineLife, CountedStartAndStop) {
    // Counts are compared with the value on entry, not with zero.
    int base = spline_use_count();
    EXPECT_TRUE(initialize_spline());
    EXPECT_TRUE(initialize_spline());
    EXPECT_EQ(spline_use_count(), base + 2);
    EXPECT_TRUE(terminate_spline());
    EXPECT_TRUE(terminate_spline());
    EXPECT_EQ(spline_use_count(), base);
}

TEST(SplineLife, HandlesAreNullable) {
    bs2_curve c2 = nullptr;
    bs3_curve c3 = nullptr;
    bs3_surface s3 = nullptr;
    EXPECT_EQ(c2, nullptr);
    EXPECT_EQ(c3, nullptr);
    EXPECT_EQ(s3, nullptr);
}

namespace {
std::string released;
void release_a() {
    released += "a";
}
void release_b() {
    released += "b";
}
}  // namespace

TEST(SplineLife, FinalCleanupReleasesRegisteredStorageNewestFirst) {
    released.clear();
    {
        spline_cleanup a(release_a);
        spline_cleanup b(release_b);
        final_cleanup();
        EXPECT_EQ(released, "ba");
        // Running the list does not empty it: entries stay registered until their objects are
        // destroyed.
        final_cleanup();  // again: harmless
        EXPECT_EQ(released, "baba");
    }
    released.clear();
    final_cleanup();  // unregistered at destruction
    EXPECT_EQ(released, "");
}

TEST(SplineLife, CleanupUnlinksFromTheMiddle) {
    released.clear();
    spline_cleanup a(release_a);
    {
        spline_cleanup b(release_b);
        spline_cleanup c(release_a);
        final_cleanup();
        EXPECT_EQ(released, "aba");
    }
    released.clear();
    spline_cleanup *mid = nullptr;
    {
        spline_cleanup x(release_b);
        // On the heap, so it can be destroyed while the newer y still exists. Had it stayed
        // linked, the result would be "abba".
        mid = new spline_cleanup(release_b);
        spline_cleanup y(release_a);
        delete mid;
        final_cleanup();
        EXPECT_EQ(released, "aba");  // y, x, a
    }
}

TEST(SplineLife, UsableAfterFinalCleanup) {
    int base = spline_use_count();
    EXPECT_TRUE(initialize_spline());
    final_cleanup();
    // Cleanup releases storage but leaves the use count alone, so the earlier start still needs
    // its stop.
    EXPECT_EQ(spline_use_count(), base + 1);
    EXPECT_TRUE(terminate_spline());
    EXPECT_TRUE(initialize_spline());
    EXPECT_TRUE(terminate_spline());
}

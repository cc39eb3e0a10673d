/*
 * Pins down what a loop classification record holds when it is built from a loop kind, and that
 * copying it loses nothing. One helper compares two records field by field, and both tests use it,
 * first for the default record and then for a copied and an assigned one.
 */
#include <gtest/gtest.h>

#include "intersct/kerndata/ptinface/loop_class_data.h"

namespace {

void expect_same(loop_class_data const &a, loop_class_data const &b, char const *what) {
    EXPECT_EQ(a.kind, b.kind) << what;
    EXPECT_EQ(a.interior, b.interior) << what;
    EXPECT_EQ(a.exterior, b.exterior) << what;
    EXPECT_EQ(a.parametric, b.parametric) << what;
    EXPECT_TRUE(a.par_bounds.u_range() == b.par_bounds.u_range()) << what;
    EXPECT_TRUE(a.par_bounds.v_range() == b.par_bounds.v_range()) << what;
    EXPECT_EQ(a.direction.x(), b.direction.x()) << what;
    EXPECT_EQ(a.direction.y(), b.direction.y()) << what;
    EXPECT_EQ(a.direction.z(), b.direction.z()) << what;
    EXPECT_TRUE(a.spare_range == b.spare_range) << what;
}

TEST(LoopClassData, RegionsFollowTheKind) {
    struct Case {
        loop_type kind;
        loop_region interior, exterior;
        char const *name;
    } const cases[] = {
        {loop_periphery, region_bounded, region_unbounded, "periphery"},
        {loop_hole, region_unbounded, region_bounded, "hole"},
        {loop_unknown, region_unknown, region_unknown, "unknown"},
        {loop_separation, region_unknown, region_unknown, "separation"},
    };
    // Only a periphery and a hole fix their regions from the kind, and each is the other's mirror.
    // A separation starts with both unknown, just like the unknown kind, so its regions have to be
    // filled in afterwards.
    for (Case const &c : cases) {
        loop_class_data const d(c.kind);
        EXPECT_EQ(d.kind, c.kind) << c.name;
        EXPECT_EQ(d.interior, c.interior) << c.name;
        EXPECT_EQ(d.exterior, c.exterior) << c.name;
        EXPECT_EQ(d.parametric, 0) << c.name;
        EXPECT_STREQ(loop_type_name(c.kind), c.name);
    }
    expect_same(loop_class_data(), loop_class_data(loop_unknown), "the default");
    EXPECT_STREQ(loop_region_name(region_multiple), "multiple");
    EXPECT_STREQ(loop_region_name(region_unbounded), "unbounded");
}

TEST(LoopClassData, CopiesCarryEveryField) {
    loop_class_data d(loop_separation);
    // These are not the regions the constructor gives a separation, so a copy rebuilt from the
    // kind alone would fail the comparison.
    d.interior = region_multiple;
    d.exterior = region_bounded;
    d.parametric = 1;
    d.par_bounds = par_box(interval(1, 2), interval(3, 4));
    d.direction = unit_vector(0, 0.6, 0.8);
    d.spare_range = interval(-5, 7);
    loop_class_data const copy(d);
    expect_same(copy, d, "the copy");
    // The target starts as a hole, so its kind, interior region and parametric flag all have to be
    // overwritten.
    loop_class_data assigned(loop_hole);
    assigned = d;
    expect_same(assigned, d, "the assignment");
    // The helper only shows that two records agree; the literals show that the interval really
    // arrived as -5 to 7.
    EXPECT_EQ(assigned.spare_range.start_pt(), -5.0);
    EXPECT_EQ(assigned.spare_range.end_pt(), 7.0);
}

}  // namespace

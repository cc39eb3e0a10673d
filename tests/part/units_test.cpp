/*
 * Checks how a part's length unit is named, stored as a scale in millimetres per unit, and applied
 * to the bodies in it. Names and scales are set on an empty part first, then blocks are added and
 * the far corner is measured to see whether the geometry was rescaled. A scale that is zero or
 * negative is stored as given but rescales nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "part/pmhusk/part.h"
#include "tests/part/part_fixture.h"
#include "tests/support/block_body.h"

namespace {

using namespace part_test;

class Units : public PartTest {
protected:
    HASHTABLE_PART *part = nullptr;
    void SetUp() override {
        PartTest::SetUp();
        part = new HASHTABLE_PART;
    }
};

// An unknown name sets the scale to -1.0 and is reported as "unknown". Case is ignored, but a full
// stop or a trailing space counts: "m." is metres while "m" is not a unit.
TEST_F(Units, NamesAreFoldedAndComparedInFull) {
    struct {
        char const *name;
        double scale;
        char const *reported;
    } const cases[] = {
        {"millimeters", 1.0, "millimeters"},
        {"millimeter", 1.0, "millimeters"},
        {"mm", 1.0, "millimeters"},
        {"MM", 1.0, "millimeters"},
        {"centimeters", 10.0, "centimeters"},
        {"centimeter", 10.0, "centimeters"},
        {"Cm", 10.0, "centimeters"},
        {"meter", 1000.0, "meters"},
        {"meters", 1000.0, "meters"},
        {"m.", 1000.0, "meters"},
        {"M.", 1000.0, "meters"},
        {"m", -1.0, "unknown"},
        {"inches", 25.4, "inches"},
        {"inch", 25.4, "inches"},
        {"INCH", 25.4, "inches"},
        {"in", 25.4, "inches"},
        {"feet", 304.79999999999995, "feet"},
        {"ft", 304.79999999999995, "feet"},
        {"yards", 914.4, "yards"},
        {"yard", 914.4, "yards"},
        {"yd", 914.4, "yards"},
        {"furlongs", -1.0, "unknown"},
        {"", -1.0, "unknown"},
        // Only the first 15 characters count: a longer name is never one of the table's.
        {"millimetersmillimeters", -1.0, "unknown"},
        {"inch ", -1.0, "unknown"},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        part->SetPartUnits(c.name, 0);
        EXPECT_EQ(part->UnitsScale(), c.scale);
        EXPECT_STREQ(part->PartUnits(), c.reported);
        // The reported name sets the same scale again.
        if (c.scale > 0) {
            part->SetPartUnits(part->PartUnits(), 0);
            EXPECT_EQ(part->UnitsScale(), c.scale);
        }
    }
    // 304.8 is not the same double as the table's 304.79999999999995, so the name is found within
    // a tolerance and not by equality.
    part->SetUnitsScale(304.8, 0);
    EXPECT_STREQ(part->PartUnits(), "feet");
    part->SetUnitsScale(2.0, 0);
    EXPECT_STREQ(part->PartUnits(), "unknown");
}

TEST_F(Units, Conversions) {
    part->SetPartUnits("INCH", 0);
    // At 25.4 mm to the inch, 50.8 / 25.4 gives 2 model units, and 2 * 25.4 gives 50.8 back.
    EXPECT_DOUBLE_EQ(part->MMToModel(50.8), 2.0);
    EXPECT_DOUBLE_EQ(part->ModelToMM(2.0), 50.8);
    EXPECT_FALSE(part->SaveScale());
    part->SetSaveScale(1);
    EXPECT_TRUE(part->SaveScale());
}

// The far corner of a block from the origin, in model space.
double far_x(obri_test::block_body const &b) {
    // The body's transform is multiplied in, so a rescale that is held there and not in the vertex
    // coordinates is measured too.
    return (b.vertices[7]->geometry()->coords() * get_owner_transf(b.body)).x();
}

// Going from scale 1.0 to 25.4 with the flag set divides lengths by 25.4, so the 254 corner moves
// to 10. With the flag clear the scale changes but the corner stays at 254.
TEST_F(Units, SettingTheScaleRescalesOnlyWhenAsked) {
    struct {
        char const *what;
        double scale;
        int transform;
        double far;
    } const cases[] = {
        {"inches, transformed", 25.4, 1, 10.0},
        {"inches, kept", 25.4, 0, 254.0},
        {"an unknown name's scale, transformed", -1.0, 1, 254.0},
        // A zero scale would divide by zero: nothing is rescaled.
        {"zero, transformed", 0.0, 1, 254.0},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        obri_test::block_body b;
        operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(254, 254, 254)); });
        // The cases share one part, so the scale left by the case before is reset, while the part
        // is still empty, or it would enter this case's ratio.
        part->SetUnitsScale(1.0, 0);
        part->add(b.body);
        part->SetUnitsScale(c.scale, c.transform);
        EXPECT_EQ(part->UnitsScale(), c.scale);
        EXPECT_NEAR(far_x(b), c.far, 1e-9);
        // Takes the body out, so that the next case's change of scale does not act on it as well.
        part->clear();
    }
    part->SetPartUnits("m", 1);
    EXPECT_EQ(part->UnitsScale(), -1.0);
    // Such a scale converts nothing.
    part->SetUnitsScale(0.0, 1);
    EXPECT_EQ(part->MMToModel(1.0), 1.0);
    // Nor does moving an entity into the part.
    obri_test::block_body b;
    operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    auto *inches = new HASHTABLE_PART;
    inches->SetUnitsScale(25.4, 0);
    // The body is first owned by a part in inches, so adding it to the other part would change its
    // size if the zero scale were used.
    inches->add(b.body);
    part->add(b.body);
    EXPECT_NEAR(far_x(b), 1.0, 1e-12);
}

}  // namespace

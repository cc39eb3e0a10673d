// Saving and restoring every analytic kind across the save versions that change its record.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/curve/undefc.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

namespace {

// Drives a table of curve kinds through saving and restoring at several save versions, both whole
// and limited to a range. Each row pairs a maker with the exact text its record must contain, so
// the file format is checked separately from the round trip. The version is set before saving and
// stays in force for the restore. From version 103 the header is a name instead of a number, and
// from 106 the range follows the fields; before that, a limited curve loses its range in the file
// and a warning is given.
struct kind_row {
    char const *name;
    int number;
    // Makes a new curve for each round, so the limit set in one round cannot carry over into the
    // next.
    std::unique_ptr<curve> (*make)();
    // The kind's own fields as the text form writes them (19 significant digits).
    char const *fields;
    interval range;          // a finite subset range
    char const *range_text;  // that range as written from version 106
};

std::unique_ptr<curve> make_straight() {
    return std::make_unique<straight>(position(1.0, 2.0, 3.0), z_axis, 2.0);
}
std::unique_ptr<curve> make_ellipse() {
    return std::make_unique<ellipse>(position(1.0, 0.0, 0.0), z_axis, vector(2.0, 0.0, 0.0), 0.5);
}
std::unique_ptr<curve> make_degenerate() { return std::make_unique<degenerate_curve>(position(4.0, 5.0, 6.0)); }
std::unique_ptr<curve> make_undefc() {
    return std::make_unique<undefc>(position(0.0, 0.0, 0.0), x_axis, vector(0.0, 0.5, 0.0), position(1.0, 1.0, 0.0),
                                    y_axis, vector(-0.5, 0.0, 0.0));
}

kind_row const kinds[] = {
    {"straight", 1, make_straight, "1 2 3 0 0 2 ", interval(0.0, 2.0), "F 0 F 2 "},
    {"ellipse", 2, make_ellipse, "1 0 0 0 0 1 2 0 0 0.5 ", interval(-0.5, 1.5), "F -0.5 F 1.5 "},
    {"degenerate_curve", 3, make_degenerate, "4 5 6 ", interval(-1.0, 0.5), "F -1 F 0.5 "},
    {"undefc", 21, make_undefc, "0 0 0 1 0 0 0 0.5 0 1 1 0 0 1 0 -0.5 0 0 ", interval(0.0, 1.0), "F 0 F 1 "},
};

}  // namespace

class CurveSave : public CurveTest {};

TEST_F(CurveSave, EveryKindAtEveryVersion) {
    int const bounded = curve_error("BOUNDED_CURVE");
    ASSERT_NE(bounded, 0);
    for (kind_row const &k : kinds) {
        // 106 and 105 lie on either side of the change that added the range, and 102 is below the
        // change from number to name.
        for (int version : {300, 106, 105, 102}) {
            for (bool subsetted : {false, true}) {
                std::string what = std::string(k.name) + " at " + std::to_string(version) +
                                   (subsetted ? " subsetted" : " whole");
                set_versions(version);
                // Clears the earlier warnings, so that the count checked after the save belongs to
                // this round alone.
                init_warnings();
                std::unique_ptr<curve> c = k.make();
                if (subsetted)
                    c->limit(k.range);
                text_file f;
                save_curve(c.get());
                // The ellipse, for example, starts with "ellipse " at 105 and with "2 " at 102.
                std::string expect = version >= 103 ? std::string(k.name) + " " : std::to_string(k.number) + " ";
                expect += k.fields;
                if (version >= 106)
                    expect += subsetted ? k.range_text : "I I ";
                EXPECT_EQ(f.bytes(), expect) << what;
                // One warning is due exactly when a range exists but the record has no place for
                // it. The straight limited to [0, 2] warns at 105 and not at 106.
                EXPECT_EQ(warnings_of(bounded), subsetted && version < 106 ? 1 : 0) << what;
                // Saving drops nothing from the curve itself.
                EXPECT_EQ(c->subsetted(), subsetted) << what;

                curve *volatile back = nullptr;
                EXPECT_EQ(trapped([&] { back = restore_curve(); }), 0) << what;
                std::unique_ptr<curve> owned(back);
                ASSERT_NE(owned, nullptr) << what;
                EXPECT_EQ(owned->type(), k.number) << what;
                // Before 106 the file holds no range, so the restored curve has to match the
                // original with its limits removed, not the original itself.
                std::unique_ptr<curve> expected(version >= 106 ? c->make_copy() : c->unsubset());
                // undefc has no geometric equality: compare what it saved instead.
                if (k.number == 21) {
                    // The saves take no file argument, so the first text is collected before the
                    // second scratch file is opened.
                    text_file again;
                    save_curve(owned.get());
                    std::string a = again.bytes();
                    text_file ref;
                    save_curve(expected.get());
                    EXPECT_EQ(a, ref.bytes()) << what;
                } else {
                    EXPECT_TRUE(*owned == *expected) << what;
                }
                EXPECT_EQ(owned->subsetted(), subsetted && version >= 106) << what;
            }
        }
    }
}

TEST_F(CurveSave, HalfBoundedRangeWarnsInOldFiles) {
    int const bounded = curve_error("BOUNDED_CURVE");
    straight s(position(0.0, 0.0, 0.0), x_axis, 1.0);
    // Only the lower bound is given, with NULL_REF in place of the upper, which makes the range
    // run from 1 upwards without end.
    s.limit(interval(finite_below_interval, 1.0, NULL_REF));
    set_versions(105);
    text_file f;
    save_curve(&s);
    EXPECT_EQ(f.bytes(), "straight 0 0 0 1 0 0 ");
    // A bound on one side is enough to count as a lost range.
    EXPECT_EQ(warnings_of(bounded), 1);

    set_versions(300);
    text_file g;
    save_curve(&s);
    EXPECT_EQ(g.bytes(), "straight 0 0 0 1 0 0 F 1 I ");
}

TEST_F(CurveSave, RestoredStraightTakesScaleFromTheVector) {
    text_file f;
    write_id("straight");
    write_position(position(1.0, 1.0, 1.0));
    // The length is sqrt(9 + 16) = 5, which becomes the scale, and dividing by it gives the
    // direction (0.6, 0, 0.8). Parameter 1 therefore moves by the whole vector, from (1, 1, 1) to
    // (4, 1, 5).
    write_vector(vector(3.0, 0.0, 4.0));
    write_interval(unbounded_interval());
    f.bytes();
    std::unique_ptr<curve> c(restore_curve());
    straight const &s = static_cast<straight const &>(*c);
    EXPECT_DOUBLE_EQ(s.param_scale, 5.0);
    expect_near(s.direction, vector(0.6, 0.0, 0.8), 1e-15);
    expect_near(s.eval_position(1.0), position(4.0, 1.0, 5.0), 1e-14);
}

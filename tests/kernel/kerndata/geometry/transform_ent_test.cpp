/*
 * Takes a TRANSFORM entity through building, multiplying, saving, restoring and debug printing.
 * Entities are made and changed inside operation(), which hands back the bulletin board of that
 * call. The tests count the bulletins to tell a recorded change from a call that recorded nothing,
 * and roll the board to see the earlier value return. The effect of a transform is mostly judged
 * by sending a known point through it and comparing positions.
 */
#include "kernel/kerndata/geometry/transform_ent.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace entity_test;
using geometry_test::records;
using geometry_test::same;
using savres_test::restored;
using savres_test::saved;

class TransformEnt : public savres_test::SaveRestore {};

TEST_F(TransformEnt, HoldsItsTransformAndIsNotMovedByATreeTransform) {
    TRANSFORM *identity = nullptr;
    TRANSFORM *shift = nullptr;
    operation([&] {
        identity = new TRANSFORM();
        shift = new TRANSFORM(translate_transf(vector(1, 2, 3)));
    });
    EXPECT_TRUE(identity->transform().identity());
    // The point stands on the left of the product: (1, 1, 1) moved by (1, 2, 3) gives (2, 3, 4).
    EXPECT_TRUE(same(position(1, 1, 1) * shift->transform(), position(2, 3, 4)));
    EXPECT_TRUE(is_TRANSFORM(shift));
    EXPECT_EQ(shift->identity(1), TRANSFORM_TYPE);
    EXPECT_STREQ(shift->type_name(), "transform");
    EXPECT_FALSE(shift->deletable());
    EXPECT_EQ(shift->owner(), nullptr);
    EXPECT_EQ(shift->size(), (int)sizeof(TRANSFORM));
    // A body's placement is moved by composing, never by the tree walk.
    BULLETIN_BOARD *bb = operation([&] {
        ENTITY_LIST done;
        EXPECT_EQ(shift->apply_transform(translate_transf(vector(5, 0, 0)), done, 0), 0);
    });
    EXPECT_EQ(bulletin_count(bb), 0);
    // The refused call must leave the shift alone: had the 5 along x been composed in, the origin
    // would land on (6, 2, 3).
    EXPECT_TRUE(same(position(0, 0, 0) * shift->transform(), position(1, 2, 3)));
    operation([&] {
        identity->lose();
        shift->lose();
    });
}

TEST_F(TransformEnt, MultiplyingAppliesTheHeldTransformFirstAndTheNullReferenceRecordsNothing) {
    TRANSFORM *tr = nullptr;
    operation([&] { tr = new TRANSFORM(scale_transf(2.0)); });
    BULLETIN_BOARD *bb = operation([&] { *tr *= NULL_REF; });
    EXPECT_EQ(bulletin_count(bb), 0);
    EXPECT_TRUE(same(position(1, 0, 0) * tr->transform(), position(2, 0, 0)));
    bb = operation([&] { *tr *= translate_transf(vector(1, 0, 0)); });
    EXPECT_EQ(bulletin_count(bb), 1);
    // Scaled first, then moved: (1, 0, 0) -> (2, 0, 0) -> (3, 0, 0); the other order gives 4.
    EXPECT_TRUE(same(position(1, 0, 0) * tr->transform(), position(3, 0, 0)));
    // Rolling the board undoes the multiplication only, so the scale by 2 is back and is the
    // starting value for the set_transform below.
    bb->roll();
    EXPECT_TRUE(same(position(1, 0, 0) * tr->transform(), position(2, 0, 0)));
    bb = operation([&] { tr->set_transform(translate_transf(vector(0, 0, 5))); });
    EXPECT_EQ(bulletin_count(bb), 1);
    EXPECT_TRUE(same(position(0, 0, 0) * tr->transform(), position(0, 0, 5)));
    // Replacing the whole transform is recorded as one bulletin too, and rolling it brings back
    // the scale by 2, not the identity.
    bb->roll();
    EXPECT_TRUE(same(position(1, 0, 0) * tr->transform(), position(2, 0, 0)));
    operation([&] { tr->lose(); });
}

TEST_F(TransformEnt, SavesItsTransformAndReadsItBack) {
    struct transform_case {
        char const *name;
        transf t;
        char const *record;  // the text record, or null when not compared
    };
    // In the expected record the nine numbers from "1 0 0" are the unit matrix, "3 0 0" is the
    // translation and the last 1 the scale; the three words after them say whether it rotates,
    // reflects or shears. The other two cases are checked by the round trip alone.
    transform_case const cases[] = {
        {"translation", translate_transf(vector(3, 0, 0)),
         "transform $-1 1 0 0 0 1 0 0 0 1 3 0 0 1 no_rotate no_reflect no_shear #\n"},
        {"reflection", reflect_transf(vector(0, 0, 1)),
         nullptr},
        {"scale", scale_transf(1.0, 2.0, 3.0), nullptr},
    };
    for (transform_case const &c : cases) {
        ENTITY_LIST list;
        operation([&] { list.add(new TRANSFORM(c.t)); });
        for (int text : {1, 0}) {
            std::string const file = saved(list, text);
            if (text && c.record) {
                // Only the start of the records is compared, over the length of the expected one,
                // so whatever the file holds after this record does not matter.
                EXPECT_EQ(records(file).substr(0, strlen(c.record)), c.record) << c.name;
            }
            ENTITY_LIST back;
            operation([&] { ASSERT_EQ(restored(file, text, back), 0) << c.name; });
            ASSERT_TRUE(is_TRANSFORM(back[0])) << c.name;
            transf const &got = static_cast<TRANSFORM *>(back[0])->transform();
            EXPECT_TRUE(got == c.t) << c.name;
            // The three flags are written as words of their own beside the numbers, so each is
            // compared separately from the transform as a whole.
            EXPECT_EQ(got.rotate(), c.t.rotate()) << c.name;
            EXPECT_EQ(got.reflect(), c.t.reflect()) << c.name;
            EXPECT_EQ(got.shear(), c.t.shear()) << c.name;
            // The restored entity goes after each format, while the saved one has to live until
            // both the text and the binary file have been written from it.
            operation([&] { back[0]->lose(); });
        }
        operation([&] { list[0]->lose(); });
    }
}

TEST_F(TransformEnt, ABodyRestoresItsTransformAndRefusesAnotherClassInItsPlace) {
    BODY *placed = nullptr;
    BODY *wrong = nullptr;
    operation([&] {
        // A body can also be built from a WIRE, so a bare nullptr would not say which constructor
        // is meant; the cast picks the one taking a lump.
        placed = new BODY(static_cast<LUMP *>(nullptr));
        placed->set_transform(new TRANSFORM(translate_transf(vector(0, 4, 0))));
        wrong = new BODY(static_cast<LUMP *>(nullptr));
        // Not a transform: the file then names an entity of the wrong class.
        wrong->set_transform(reinterpret_cast<TRANSFORM *>(static_cast<ENTITY *>(new TEST_ENT(3))));
    });
    ENTITY_LIST good;
    good.add(placed);
    ENTITY_LIST back;
    std::string const file = saved(good);
    operation([&] { ASSERT_EQ(restored(file, 1, back), 0); });
    BODY *got = static_cast<BODY *>(back[0]);
    ASSERT_TRUE(is_BODY(got));
    // The class is checked before the held transform is read, because the pointer's static type
    // proves nothing about what the file delivered.
    ASSERT_TRUE(is_TRANSFORM(got->transform()));
    EXPECT_TRUE(same(position(0, 0, 0) * got->transform()->transform(), position(0, 4, 0)));

    ENTITY_LIST bad;
    bad.add(wrong);
    std::string const damaged = saved(bad);
    ENTITY_LIST refused;
    operation([&] {
        // This file is written by the same save call as the good one, so the error comes from the
        // class of the entity that the body refers to.
        EXPECT_EQ(restored(damaged, 1, refused), obri_test::error_number("kernel/kerndata/savres", "BAD_ENTITY_ID"));
    });
    EXPECT_EQ(refused.iteration_count(), 0);
    operation([&] {
        got->lose();
        placed->lose();
        wrong->lose();
    });
}

TEST_F(TransformEnt, DebugLinesShowTheTransform) {
    TRANSFORM *tr = nullptr;
    operation([&] { tr = new TRANSFORM(reflect_transf(vector(0, 0, 1))); });
    std::string const text = obri_test::written([&](FILE *fp) { tr->debug_ent(fp); });
    size_t const title = text.find("Transform");
    ASSERT_NE(title, std::string::npos) << text;
    // The search starts at the title, so the line must follow it. A mirror in z sets the
    // reflection flag alone, hence "reflection" without the "no" that the other two carry.
    EXPECT_NE(text.find("no rotation, reflection, no shear", title), std::string::npos) << text;
    EXPECT_EQ(obri_test::written([&](FILE *) { tr->debug_ent(nullptr); }), "");
    clear_debug_lists();
    operation([&] { tr->lose(); });
}

}  // namespace

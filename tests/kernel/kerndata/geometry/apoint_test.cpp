/*
 * Checks that a point entity keeps its coordinates and its count of owners right through
 * transforms, roll back, save and restore, and copying. Changes are made inside operation(), which
 * returns the bulletin board of that step. Calling roll() on the board takes the model back to the
 * state before the step, and a second call brings it forward again. Each test loses what it made
 * before it ends, so the later tests start from an empty model.
 */
#include "kernel/kerndata/geometry/apoint.h"

#include <gtest/gtest.h>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

class Points : public savres_test::SaveRestore {};

TEST_F(Points, APointMovesOncePerTransform) {
    APOINT *p = nullptr;
    operation([&] { p = new APOINT(1, 2, 3); });
    BULLETIN_BOARD *bb = operation([&] {
        // Both calls share this list, so the second finds the point already moved and leaves it
        // alone: x goes from 1 to 2, not 3, and one bulletin is recorded.
        ENTITY_LIST done;
        transf const t = translate_transf(vector(1, 0, 0));
        EXPECT_EQ(p->apply_transform(t, done, 0), 1);
        EXPECT_EQ(p->apply_transform(t, done, 0), 1);
    });
    EXPECT_EQ(bulletin_count(bb), 1);
    EXPECT_TRUE(same(p->coords(), position(2, 2, 3)));
    bb->roll();
    EXPECT_TRUE(same(p->coords(), position(1, 2, 3)));
    // Rolling forward again returns to the state the operation left, and the point is lost from
    // there.
    bb->roll();
    operation([&] { p->lose(); });
}

TEST_F(Points, OwnersKeepTheCountThroughRollBackSaveAndCopy) {
    ENTITY_LIST list;
    APOINT *p = nullptr;
    TEST_POINT_OWNER *a = nullptr, *b = nullptr;
    operation([&] {
        p = new APOINT(0, 0, 1);
        a = new TEST_POINT_OWNER(p);
        b = new TEST_POINT_OWNER(p);
        list.add(a);
        list.add(b);
        list.add(new APOINT(5, 5, 5));
    });
    EXPECT_EQ(p->use_count(), 2);
    BULLETIN_BOARD *bb = operation([&] {
        // The point is changed before its owner, so the board's first bulletin is the point's; the
        // cast of the old entity below relies on that.
        p->set_coords(position(0, 0, 2));
        a->set_geometry(nullptr);
    });
    EXPECT_EQ(p->use_count(), 1);
    EXPECT_EQ(static_cast<APOINT *>(bb->start_bulletin()->old_entity_ptr())->use_count(), 0);
    bb->roll();
    // The count returns to 2 although the backup holds 0, so it follows the owners and is not read
    // from the backup.
    EXPECT_EQ(p->use_count(), 2);
    EXPECT_TRUE(same(p->coords(), position(0, 0, 1)));
    for (int text : {1, 0}) {
        std::string const file = saved(list, text);
        if (text) {
            // The record holds the coordinates but no count, so the 2 checked below has to be
            // rebuilt from the two restored owners.
            EXPECT_NE(records(file).find("point $-1 0 0 1 #\n"), std::string::npos) << records(file);
        }
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, text, back), 0); });
        // The shared point is in the file too, but only the three listed entities come back in the
        // list; the point is reached through its owners.
        ASSERT_EQ(back.iteration_count(), 3);
        auto *ra = static_cast<TEST_POINT_OWNER *>(back[0]);
        ASSERT_TRUE(is_APOINT(ra->geometry()));
        EXPECT_EQ(ra->geometry()->use_count(), 2);
        EXPECT_EQ(static_cast<APOINT *>(back[2])->use_count(), 0);
        operation([&] {
            back[0]->lose();
            back[1]->lose();
            back[2]->lose();
        });
    }
    TEST_POINT_OWNER *copy = nullptr;
    operation([&] { copy = static_cast<TEST_POINT_OWNER *>(copy_entity_from_entity(a)); });
    ASSERT_TRUE(is_APOINT(copy->geometry()));
    EXPECT_NE(copy->geometry(), p);
    EXPECT_EQ(copy->geometry()->use_count(), 1);
    EXPECT_EQ(p->use_count(), 2);
    operation([&] {
        copy->lose();
        a->lose();
        b->lose();
        list[2]->lose();
    });
    // Nothing loses the shared point directly; it goes when its second owner does.
    EXPECT_TRUE(lost(p));
}

TEST_F(Points, DebugPrintsCountAndCoordinates) {
    APOINT *p = nullptr;
    operation([&] { p = new APOINT(1, 2, 3); });
    captured_file out;
    p->debug_ent(out.fp());
    EXPECT_NE(out.text().find("Use count       : 0\n"), std::string::npos) << out.text();
    EXPECT_NE(out.text().find("Coordinates     : "), std::string::npos) << out.text();
    EXPECT_EQ(p->lookup(0), -1);
    operation([&] { p->lose(); });
}

}  // namespace

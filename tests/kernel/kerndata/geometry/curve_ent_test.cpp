/*
 * Checks the part of a curve entity that does not depend on its geometry: the use count, backups,
 * transforms, boxes, save and restore, and the making of an entity from a plain curve. Small owner
 * entities hold a curve, and taking or dropping it moves the count, which in turn decides when the
 * curve is lost. Changes run inside operation(), whose bulletin board is then rolled back and
 * forward to compare both states. A curve that has no owner must be lost by the test itself.
 */
#include "kernel/kerndata/geometry/curve_ent.h"

#include <gtest/gtest.h>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

class CurveEntities : public savres_test::SaveRestore {};

// Gives a new line along x with no owner. It makes an entity, so the tests call it inside
// operation().
STRAIGHT *line_x() { return new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)); }

TEST_F(CurveEntities, SharedCurveCountsItsOwnersAndGoesWithTheLast) {
    STRAIGHT *line = nullptr;
    TEST_CURVE_OWNER *a = nullptr, *b = nullptr;
    operation([&] {
        line = line_x();
        EXPECT_EQ(line->use_count(), 0);
        a = new TEST_CURVE_OWNER(line);
        b = new TEST_CURVE_OWNER(line);
    });
    EXPECT_EQ(line->use_count(), 2);
    // The new line takes the old one's place in a, so the old count drops from 2 to 1 and b alone
    // keeps that line alive.
    operation([&] { a->set_geometry(line_x()); });
    EXPECT_EQ(line->use_count(), 1);
    EXPECT_FALSE(lost(line));
    operation([&] { b->set_geometry(nullptr); });
    EXPECT_TRUE(lost(line));
    // The second line made for a is not lost here by name: a is its only owner and takes it along.
    operation([&] {
        a->lose();
        b->lose();
    });
}

TEST_F(CurveEntities, RollingBackAChangedAndReleasedCurveRestoresGeometryAndCount) {
    STRAIGHT *line = nullptr;
    TEST_CURVE_OWNER *a = nullptr, *b = nullptr;
    operation([&] {
        line = line_x();
        a = new TEST_CURVE_OWNER(line);
        b = new TEST_CURVE_OWNER(line);
    });
    BULLETIN_BOARD *bb = operation([&] {
        // The geometry is written through equation_for_update(), which backs the entity up first.
        // Without that backup, rolling back could not restore the root point.
        static_cast<straight &>(line->equation_for_update()).root_point = position(5, 0, 0);
        a->set_geometry(nullptr);
    });
    EXPECT_EQ(line->use_count(), 1);
    // The first roll undoes both the moved root and the released use; the second redoes them, so
    // the count goes 1, 2, 1.
    bb->roll();
    EXPECT_EQ(line->use_count(), 2);
    EXPECT_EQ(a->geometry(), line);
    EXPECT_TRUE(same(line->root_point(), position(0, 0, 0)));
    bb->roll();
    EXPECT_EQ(line->use_count(), 1);
    EXPECT_TRUE(same(line->root_point(), position(5, 0, 0)));
    EXPECT_EQ(a->geometry(), nullptr);
    // After the roll forward a holds no curve, so losing b releases the last use and the line goes
    // with it.
    operation([&] { b->lose(); a->lose(); });
    EXPECT_TRUE(lost(line));
}

TEST_F(CurveEntities, RollingBackACreationAndADeletionBalancesTheCount) {
    STRAIGHT *line = nullptr;
    TEST_CURVE_OWNER *a = nullptr, *b = nullptr;
    operation([&] {
        line = line_x();
        a = new TEST_CURVE_OWNER(line);
    });
    // One owner is created and another deleted in the same step, so the count is 1 on either side:
    // 1 + 1 - 1 going forward and 1 - 1 + 1 going back. A roll that handled only one of the two
    // would leave 0 or 2.
    BULLETIN_BOARD *bb = operation([&] {
        b = new TEST_CURVE_OWNER(line);
        a->lose();
    });
    EXPECT_EQ(line->use_count(), 1);
    bb->roll();
    EXPECT_EQ(line->use_count(), 1);
    EXPECT_EQ(a->geometry(), line);
    // The owner b exists only in the later state, so the board is rolled forward before b is lost.
    bb->roll();
    EXPECT_EQ(line->use_count(), 1);
    operation([&] { b->lose(); });
    EXPECT_TRUE(lost(line));
}

TEST_F(CurveEntities, BackupCopiesKeepNoOwnersAndCopiesStartAtZero) {
    STRAIGHT *line = nullptr;
    TEST_CURVE_OWNER *a = nullptr;
    operation([&] {
        line = line_x();
        a = new TEST_CURVE_OWNER(line);
    });
    BULLETIN_BOARD *bb = operation([&] { line->set_root_point(position(1, 2, 3)); });
    ASSERT_EQ(bulletin_count(bb), 1);
    // The backup was taken while the line had one owner, yet its count is 0, because no owner
    // points at a backup.
    EXPECT_EQ(static_cast<STRAIGHT *>(bb->start_bulletin()->old_entity_ptr())->use_count(), 0);
    TEST_CURVE_OWNER *copy = nullptr;
    // Copying an owner copies its curve as well. The new line starts at 0 and gains one use from
    // the copied owner, while the original line keeps its own count of 1.
    operation([&] { copy = static_cast<TEST_CURVE_OWNER *>(copy_entity_from_entity(a)); });
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(is_STRAIGHT(copy->geometry()));
    EXPECT_NE(copy->geometry(), line);
    EXPECT_EQ(copy->geometry()->use_count(), 1);
    EXPECT_EQ(line->use_count(), 1);
    operation([&] { copy->lose(); });
    operation([&] { a->lose(); });
    EXPECT_TRUE(lost(line));
}

TEST_F(CurveEntities, SaveAndRestoreRebuildCountsFromTheOwners) {
    ENTITY_LIST list;
    operation([&] {
        // The shared line is not put in the list; saving reaches it through its two owners. The
        // last line is listed by itself and has no owner, so it must come back with a count of 0.
        STRAIGHT *shared = line_x();
        list.add(new TEST_CURVE_OWNER(shared));
        list.add(new TEST_CURVE_OWNER(shared));
        list.add(line_x());
    });
    for (int text : {1, 0}) {
        std::string const file = saved(list, text);
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, text, back), 0) << text; });
        ASSERT_EQ(back.iteration_count(), 3) << text;
        auto *a = static_cast<TEST_CURVE_OWNER *>(back[0]);
        auto *b = static_cast<TEST_CURVE_OWNER *>(back[1]);
        ASSERT_TRUE(is_STRAIGHT(a->geometry()));
        // Both owners must point at one restored line. Two separate lines with a count of 1 each
        // would mean that the sharing was lost in the file.
        EXPECT_EQ(a->geometry(), b->geometry());
        EXPECT_EQ(a->geometry()->use_count(), 2);
        ASSERT_TRUE(is_STRAIGHT(back[2]));
        EXPECT_EQ(static_cast<CURVE *>(back[2])->use_count(), 0);
        // Saving the restored list must give the same file again, apart from the date, which may
        // differ between two saves.
        EXPECT_EQ(savres_test::without_date(saved(back, text)), savres_test::without_date(file));
        operation([&] {
            a->lose();
            b->lose();
            back[2]->lose();
        });
    }
    operation([&] {
        static_cast<CURVE *>(list[2])->lose();
        list[0]->lose();
        list[1]->lose();
    });
}

TEST_F(CurveEntities, RestoringHistoryAddsNoUse) {
    STRAIGHT *line = nullptr;
    operation([&] {
        line = line_x();
        // While this global flag is set, add() leaves the count alone. It has to be cleared again,
        // or the next add() would not count and later tests would be affected too.
        restoring_history = 1;
        line->add();
        restoring_history = 0;
        EXPECT_EQ(line->use_count(), 0);
        line->add();
        EXPECT_EQ(line->use_count(), 1);
        // With an argument of 0 the count falls from 1 to 0 but the line stays, unlike when an
        // owner lets go of its last use, so it is lost explicitly below.
        line->remove(0);
        EXPECT_EQ(line->use_count(), 0);
        EXPECT_FALSE(lost(line));
        line->lose();
    });
}

TEST_F(CurveEntities, EquationForUpdateBacksUpOncePerBoard) {
    STRAIGHT *line = nullptr;
    CURVE *base = nullptr;
    operation([&] {
        line = line_x();
        base = new CURVE;
    });
    BULLETIN_BOARD *bb = operation([&] {
        line->equation_for_update();
        line->equation_for_update();
    });
    EXPECT_EQ(bulletin_count(bb), 1);
    // A plain CURVE has no geometry to change, so it answers a null reference and records no
    // bulletin. Callers have to test for the null reference before they use the result.
    bb = operation([&] { EXPECT_TRUE(is_null_ref(base->equation_for_update())); });
    EXPECT_EQ(bulletin_count(bb), 0);
    EXPECT_TRUE(is_null_ref(base->equation()));
    EXPECT_EQ(base->trans_curve(translate_transf(vector(1, 0, 0)), 1), nullptr);
    operation([&] {
        line->lose();
        base->lose();
    });
}

TEST_F(CurveEntities, ASharedCurveMovesOncePerTransform) {
    STRAIGHT *line = nullptr;
    operation([&] { line = line_x(); });
    operation([&] {
        ENTITY_LIST done;
        transf const t = translate_transf(vector(0, 0, 1));
        EXPECT_EQ(line->apply_transform(t, done, 0), 1);
        EXPECT_EQ(line->apply_transform(t, done, 0), 1);
        // A fresh list means the line does not count as already moved, so this call shows that a
        // null transform reports 1 and changes nothing: z stays at 1.
        ENTITY_LIST none;
        EXPECT_EQ(line->apply_transform(NULL_REF, none, 0), 1);
    });
    EXPECT_TRUE(same(line->root_point(), position(0, 0, 1)));
    operation([&] { line->lose(); });
}

TEST_F(CurveEntities, ABaseBoxWithoutBothPointsIsAllOfSpace) {
    APOINT *p = nullptr;
    CURVE *base = nullptr;
    operation([&] {
        p = new APOINT(1, 2, 3);
        base = new CURVE;
    });
    // The three cases cover both points missing and either one missing; a single point is not
    // enough to bound the curve.
    for (auto [s, e] : {std::pair<APOINT *, APOINT *>{nullptr, nullptr}, {p, nullptr}, {nullptr, p}}) {
        box const b = base->make_box(s, e);
        EXPECT_TRUE(b.x_range().infinite());
        EXPECT_TRUE(b.y_range().infinite());
        EXPECT_TRUE(b.z_range().infinite());
    }
    operation([&] {
        p->lose();
        base->lose();
    });
}

// Curves of a type no one else knows, for the registry.
class typed_line : public straight {
    int type_;

public:
    explicit typed_line(int type) : straight(position(0, 0, 0), unit_vector(0, 1, 0)), type_(type) {}
    // Reports whatever number it was given while the data stay those of a straight. This lets a
    // test choose the path through make_curve freely, and it is why the cast in make_typed holds.
    int type() const override { return type_; }
    // The copy keeps the made-up type; copying as a plain straight would lose it.
    curve *make_copy() const override { return new typed_line(*this); }
};

// Raised only by make_typed, so it shows whether an entity was made through the registry or by the
// switch.
int made_through_registry = 0;
CURVE *make_typed(curve const &c) {
    ++made_through_registry;
    return new STRAIGHT(static_cast<straight const &>(c));
}

TEST_F(CurveEntities, MakeCurveTriesItsSwitchThenTheRegistry) {
    // Both objects register make_typed under a number. The entry for 40 is used by the first call
    // below, while the one for 1 must stay unused, since the switch comes first: the counter is
    // still 1 after a real straight is made.
    CURVE_constructor compound(40, make_typed);
    CURVE_constructor shadowed(1, make_typed);
    made_through_registry = 0;
    operation([&] {
        CURVE *c = make_curve(typed_line(40));
        ASSERT_TRUE(is_STRAIGHT(c));
        EXPECT_EQ(made_through_registry, 1);
        EXPECT_EQ(c->use_count(), 0);
        c->lose();
        // No entry is registered for 41, so the answer is null, as it is for a null curve.
        EXPECT_EQ(make_curve(typed_line(41)), nullptr);
        EXPECT_EQ(make_curve(NULL_REF), nullptr);
        c = make_curve(straight(position(1, 1, 1), unit_vector(0, 0, 1)));
        ASSERT_TRUE(is_STRAIGHT(c));
        EXPECT_EQ(made_through_registry, 1);
        EXPECT_TRUE(c->equation() == straight(position(1, 1, 1), unit_vector(0, 0, 1)));
        c->lose();
        c = make_curve(ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5));
        EXPECT_TRUE(is_ELLIPSE(c));
        c->lose();
    });
}

TEST_F(CurveEntities, DebugPrintsTheUseCount) {
    STRAIGHT *line = nullptr;
    operation([&] { line = line_x(); });
    captured_file out;
    line->debug_ent(out.fp());
    EXPECT_NE(out.text().find("Use count       : 0\n"), std::string::npos) << out.text();
    EXPECT_NE(out.text().find("Curve type      : straight:"), std::string::npos) << out.text();
    EXPECT_EQ(line->lookup(0), -1);
    EXPECT_GE(line->lookup(1), 0);
    operation([&] { line->lose(); });
}

}  // namespace

/*
 * Checks what each kind of curve entity adds to the common part: its setters, boxes, transformed
 * copies, saved record and debug text. The setters change the entity inside operation(), so the
 * board's bulletins show what was backed up and a roll restores it. Making a box or a transformed
 * curve only reads the entity. The save tests write each kind in two file forms, read it back and
 * compare both the geometry and the records. Each test loses its own entities at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <math.h>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/degenerate_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/undefc_ent.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

class CurveKinds : public savres_test::SaveRestore {};

TEST_F(CurveKinds, SetDirectionNormalisesAndKeepsTheLengthAsScale) {
    STRAIGHT *line = nullptr;
    operation([&] { line = new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)); });
    // A vector of length 2 is split into the unit direction (0, 0, 1) and a parameter scale of 2,
    // so the length is kept although the direction is normalised.
    BULLETIN_BOARD *bb = operation([&] { line->set_direction(vector(0, 0, 2)); });
    EXPECT_EQ(bulletin_count(bb), 1);
    // This reference looks into the entity, so after the next set_direction it shows the new
    // values without being fetched again.
    auto const &s = static_cast<straight const &>(line->equation());
    EXPECT_EQ(s.direction.x(), 0.0);
    EXPECT_EQ(s.direction.y(), 0.0);
    EXPECT_EQ(s.direction.z(), 1.0);
    EXPECT_EQ(s.param_scale, 2.0);
    // A unit vector carries no length, so the scale goes back to 1 and the earlier 2 does not
    // linger.
    operation([&] { line->set_direction(unit_vector(0, 1, 0)); });
    EXPECT_EQ(s.param_scale, 1.0);
    EXPECT_EQ(s.direction.y(), 1.0);
    operation([&] { line->lose(); });
}

TEST_F(CurveKinds, TheEllipseValueConstructorGivesOffsetZero) {
    ELLIPSE *e = nullptr;
    operation([&] { e = new ELLIPSE(position(1, 2, 3), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5); });
    EXPECT_TRUE(e->equation() == ellipse(position(1, 2, 3), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 0.0));
    EXPECT_EQ(static_cast<ellipse const &>(e->equation()).param_off, 0.0);
    operation([&] { e->lose(); });
}

TEST_F(CurveKinds, EdgeBoxesComeFromTheirEndPoints) {
    ELLIPSE *circle = nullptr;
    STRAIGHT *line = nullptr;
    APOINT *p = nullptr, *q = nullptr;
    operation([&] {
        circle = new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
        // This line runs through the origin, parallel to the one through p and q but not touching
        // either point. The box from (0, 0, 0) to (1, 1, 0) can therefore come only from the
        // points themselves; projecting them onto the line would give x from -0.5 to 0.5.
        line = new STRAIGHT(position(0, 0, 0), unit_vector(-1, 1, 0));
        p = new APOINT(1, 0, 0);
        q = new APOINT(0, 1, 0);
    });
    // From p at angle 0 to q at a right angle the arc stays in the first quadrant, so its box runs
    // from 0 to 1 in x and y.
    box const quarter = circle->make_box(p, q);
    EXPECT_NEAR(quarter.low().x(), 0.0, 1e-12);
    EXPECT_NEAR(quarter.low().y(), 0.0, 1e-12);
    EXPECT_NEAR(quarter.high().x(), 1.0, 1e-12);
    EXPECT_NEAR(quarter.high().y(), 1.0, 1e-12);
    // Without end points the whole circle is boxed, so the low corner is at -1, where a plain
    // CURVE would answer all of space.
    box const whole = circle->make_box(nullptr, nullptr);
    EXPECT_NEAR(whole.low().x(), -1.0, 1e-12);
    EXPECT_NEAR(whole.low().y(), -1.0, 1e-12);

    box const straight_box = line->make_box(p, q);
    EXPECT_TRUE(same(straight_box.low(), position(0, 0, 0)));
    EXPECT_TRUE(same(straight_box.high(), position(1, 1, 0)));
    transf const t = translate_transf(vector(0, 0, 5));
    // The transform is optional and applies to the finished shape: both corners rise by 5 in z.
    box const moved = line->make_box(p, q, &t);
    EXPECT_TRUE(same(moved.low(), position(0, 0, 5)));
    EXPECT_TRUE(same(moved.high(), position(1, 1, 5)));
    operation([&] {
        circle->lose();
        line->lose();
        p->lose();
        q->lose();
    });
}

TEST_F(CurveKinds, TransCurveGivesANewReversedCurveAndLeavesTheEntity) {
    STRAIGHT *line = nullptr;
    operation([&] { line = new STRAIGHT(position(1, 0, 0), unit_vector(1, 0, 0)); });
    BULLETIN_BOARD *bb = operation([&] {
        // The last argument asks for a reversed curve: the root (1, 0, 0) moves to (1, 2, 0) and
        // the direction turns from 1 to -1 in x. The result is a new object that the caller must
        // delete.
        curve *c = line->trans_curve(translate_transf(vector(0, 2, 0)), 1);
        auto *s = static_cast<straight *>(c);
        EXPECT_EQ(c->type(), line->equation().type());
        EXPECT_EQ(s->direction.x(), -1.0);
        EXPECT_TRUE(same(s->root_point, position(1, 2, 0)));
        delete c;
        // With no transform and no reversal the result equals the entity's geometry but is still a
        // separate object to delete.
        c = line->trans_curve(NULL_REF, 0);
        EXPECT_TRUE(*c == line->equation());
        delete c;
    });
    // Nothing in the entity was changed, so no backup was made.
    EXPECT_EQ(bulletin_count(bb), 0);
    EXPECT_EQ(line->direction().x(), 1.0);
    EXPECT_TRUE(same(line->root_point(), position(1, 0, 0)));
    operation([&] { line->lose(); });
}

TEST_F(CurveKinds, SettersBackUpAndStoreOneField) {
    UNDEFC *u = nullptr;
    DEGENERATE *d = nullptr;
    ELLIPSE *e = nullptr;
    operation([&] {
        u = new UNDEFC(position(0, 0, 0), unit_vector(1, 0, 0), vector(0, 0, 0), position(1, 0, 0),
                       unit_vector(1, 0, 0), vector(0, 0, 0));
        d = new DEGENERATE(position(1, 1, 1));
        e = new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    });
    BULLETIN_BOARD *bb = operation([&] {
        u->set_end_point(position(4, 0, 0));
        u->set_start_curv(vector(0, 1, 0));
        d->set_root_point(position(2, 2, 2));
        e->set_radius_ratio(0.25);
        e->set_major_axis(vector(3, 0, 0));
    });
    // Five setters ran on three entities, and each entity is backed up once per board, so there
    // are 3 bulletins and not 5.
    EXPECT_EQ(bulletin_count(bb), 3);
    EXPECT_TRUE(same(u->end_point(), position(4, 0, 0)));
    EXPECT_EQ(u->start_curv().y(), 1.0);
    EXPECT_TRUE(same(d->root_point(), position(2, 2, 2)));
    EXPECT_EQ(e->radius_ratio(), 0.25);
    // One backup per entity is enough to undo both changes to the ellipse: the ratio returns from
    // 0.25 to 1 and the major axis from 3 to 1.
    bb->roll();
    EXPECT_TRUE(same(u->end_point(), position(1, 0, 0)));
    EXPECT_TRUE(same(d->root_point(), position(1, 1, 1)));
    EXPECT_EQ(e->radius_ratio(), 1.0);
    EXPECT_EQ(e->major_axis().x(), 1.0);
    bb->roll();
    operation([&] {
        u->lose();
        d->lose();
        e->lose();
    });
}

// Pairs the name that a record begins with and a function that makes the curve. The entity is made
// only when the function is called, so this can happen inside operation() and not while the table
// is being built.
struct round_trip_case {
    char const *chained;
    std::function<CURVE *()> make;
};

TEST_F(CurveKinds, EachKindRoundTripsUnderItsChainedName) {
    round_trip_case const cases[] = {
        {"straight-curve", [] { return new STRAIGHT(position(1, 2, 3), unit_vector(0, 0, 1)); }},
        {"ellipse-curve", [] { return new ELLIPSE(position(1, 0, 0), unit_vector(0, 1, 0), vector(0, 0, 2), 0.5); }},
        {"degenerate_curve-curve", [] { return new DEGENERATE(position(-1, 0, 7)); }},
        {"undefc-curve", [] {
             return new UNDEFC(position(0, 0, 0), unit_vector(1, 0, 0), vector(0, 1, 0), position(3, 0, 0),
                               unit_vector(0, 1, 0), vector(0, 0, 1));
         }},
    };
    for (auto const &c : cases) {
        ENTITY_LIST list;
        operation([&] { list.add(c.make()); });
        CURVE *original = static_cast<CURVE *>(list[0]);
        for (int text : {1, 0}) {
            std::string const file = saved(list, text);
            // In the text form the record must start with the full chained name. In the other form
            // only the part before the hyphen is looked for, such as "straight" from
            // "straight-curve".
            if (text)
                EXPECT_EQ(records(file).rfind(std::string(c.chained) + " $-1 ", 0), 0u) << records(file);
            else
                EXPECT_NE(file.find(std::string(c.chained, strchr(c.chained, '-'))), std::string::npos);
            ENTITY_LIST back;
            operation([&] { ASSERT_EQ(restored(file, text, back), 0) << c.chained; });
            ASSERT_EQ(back.iteration_count(), 1);
            auto *got = static_cast<CURVE *>(back[0]);
            EXPECT_EQ(got->identity(), original->identity()) << c.chained;
            // undefc has no geometric equality of its own: the record read back is the test.
            if (!is_UNDEFC(got)) {
                EXPECT_TRUE(got->equation() == original->equation()) << c.chained << " " << text;
            }
            EXPECT_EQ(records(saved(back, text)), records(file)) << c.chained << " " << text;
            EXPECT_EQ(got->use_count(), 0);
            operation([&] { got->lose(); });
        }
        operation([&] { original->lose(); });
    }
}

TEST_F(CurveKinds, AStraightRecordIsItsFieldsInOrder) {
    ENTITY_LIST list;
    operation([&] { list.add(new STRAIGHT(position(1, 2, 3), unit_vector(0, 0, 1))); });
    std::string const text = records(saved(list));
    // The root point 1 2 3 comes before the direction 0 0 1. Comparing the whole text also catches
    // an added, dropped or reordered field, which would break the reading of saved files.
    EXPECT_EQ(text, "straight-curve $-1 1 2 3 0 0 1 I I #\nEnd-of-OBRI-data ");
    operation([&] { list[0]->lose(); });
}

// A straight, an ellipse and a degenerate curve write the curve entity's part, then their
// geometry's own text under the title, each further line under the colon, and a new line.
TEST_F(CurveKinds, DebugEndsWithTheGeometrysOwnText) {
    CURVE *kinds[3] = {};
    operation([&] {
        kinds[0] = new STRAIGHT(position(1, 2, 3), unit_vector(0, 0, 1));
        kinds[1] = new ELLIPSE(position(0, 0, 1), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5);
        kinds[2] = new DEGENERATE(position(4, 5, 6));
    });
    for (CURVE *c : kinds) {
        captured_file out, own;
        c->debug_ent(out.fp());
        // Prints the geometry alone, with the same leader for its further lines as the entity
        // uses. The expected ending is built from this output, so the test does not depend on the
        // wording of each kind.
        c->equation().debug("\t                : ", own.fp());
        std::string const t = out.text();
        std::string const tail = "\tCurve type      : " + own.text() + "\n";
        // The sizes are unsigned, so the subtraction below would wrap to a huge number if the
        // output were shorter than the expected ending. The assertion stops the test first.
        ASSERT_GT(t.size(), tail.size()) << c->type_name();
        EXPECT_EQ(t.substr(t.size() - tail.size()), tail) << c->type_name();
        // A missing title gives npos, the largest value, so this comparison fails both when the
        // count comes too late and when it is absent.
        EXPECT_LT(t.find("Use count"), t.size() - tail.size()) << c->type_name();
        // A null file must be accepted. There is nothing to compare; the check is that the call
        // returns.
        c->debug_ent(nullptr);
    }
    operation([&] {
        for (CURVE *c : kinds)
            c->lose();
    });
}

TEST_F(CurveKinds, UndefcDebugNamesEachEnd) {
    UNDEFC *u = nullptr;
    operation([&] {
        u = new UNDEFC(position(0, 0, 0), unit_vector(1, 0, 0), vector(0, 1, 0), position(3, 0, 0),
                       unit_vector(0, 1, 0), vector(0, 0, 1));
    });
    // The start values must come before the end values, each with its own title, since both ends
    // print the same three kinds of data.
    expect_titles_in_order(u, {"Use count", "Curve type      : undefc", "Start point", "Start direction",
                               "Start curvature", "End point", "End direction", "End curvature"});
    captured_file none;
    u->debug_ent(nullptr);
    operation([&] { u->lose(); });
}

}  // namespace

// STRIPC: made by make_surface's switch for a strip, its record, its refusal to save a strip
// without a parameter curve, and its transform and backup.

#include "kernel/kerndata/geometry/stripc_ent.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

class StripEntity : public savres_test::SaveRestore {};

// The equator of the sphere of radius 2 with its parameter curve (0, t): S(u, v) =
// 2 (1 + v) (cos u, sin u, 0).
stripc equator_strip(bool with_pcurve = true) {
    sphere const ball(position(0, 0, 0), 2.0);
    ellipse const equator(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    // Without the curve the strip still evaluates, but it cannot be saved. The save test needs
    // both facts.
    if (!with_pcurve)
        return stripc(equator, ball);
    double achieved = 0.0;
    // Holding the first parameter at 0 keeps the line on the equator while the second makes a full
    // turn.
    bs2_curve b = bs2_curve_make_line(par_pos(0, 0), par_pos(0, TWO_PI), 0.0, achieved);
    // After this the line's parameter t runs from 0 to 2 pi and its point is (0, t), so it agrees
    // with the angle on the ellipse at every t.
    bs2_curve_reparam(0.0, TWO_PI, b);
    pcurve const p(b, 1e-6, ball);
    return stripc(equator, ball, &p);
}

position at(SURFACE const *s, double u, double v) {
    position p(0, 0, 0);
    s->equation().eval(par_pos(u, v), p);
    return p;
}

// The tolerance is absolute, which suits the small coordinates used here.
bool near(position const &a, position const &b) { return (a - b).len() < 1e-12; }

// Counts the calls of the maker below, since the entity it returns would not show which route made
// it.
int registry_made = 0;
SURFACE *made_by_registry(surface const &s) {
    ++registry_made;
    return new STRIPC(static_cast<stripc const &>(s));
}

TEST_F(StripEntity, MakeSurfaceMakesAStripThroughItsSwitch) {
    // Enters a counting maker for type 20, the strip's type, so that a call through the registry
    // would be noticed.
    SURFACE_constructor shadowed(20, made_by_registry);
    registry_made = 0;
    SURFACE *s = nullptr;
    operation([&] { s = make_surface(equator_strip()); });
    ASSERT_TRUE(is_STRIPC(s));
    // Zero shows that the switch handled the strip before the registry was asked.
    EXPECT_EQ(registry_made, 0);
    EXPECT_EQ(s->use_count(), 0);
    // S(pi/2, 0.5) = 2 (1 + 0.5) (0, 1, 0) = (0, 3, 0).
    EXPECT_TRUE(near(at(s, HALF_PI, 0.5), position(0, 3, 0)));
    operation([&] { s->lose(); });
}

TEST_F(StripEntity, RoundTripsUnderItsChainedName) {
    ENTITY_LIST list;
    operation([&] { list.add(new STRIPC(equator_strip())); });
    for (int text : {1, 0}) {
        std::string const file = saved(list, text);
        if (text) {
            // The strip's data must follow the attribute reference directly, without the word
            // stripc a second time.
            EXPECT_EQ(records(file).rfind("stripc-surface $-1 stripc", 0), std::string::npos) << records(file);
            EXPECT_EQ(records(file).rfind("stripc-surface $-1 ", 0), 0u) << records(file);
        }
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, text, back), 0); });
        // Stops the test before the cast below if something other than a strip came back.
        ASSERT_TRUE(is_STRIPC(back[0]));
        auto *got = static_cast<STRIPC *>(back[0]);
        EXPECT_EQ(got->use_count(), 0);
        // v = 0 lies on the equator itself and v = -0.5 halfway to the centre, at radius 2 (1 -
        // 0.5) = 1.
        for (double u : {0.0, 1.0, 4.0})
            for (double v : {0.0, -0.5})
                EXPECT_TRUE(near(at(got, u, v), at(static_cast<SURFACE *>(list[0]), u, v))) << u << " " << v;
        EXPECT_EQ(records(saved(back, text)), records(file)) << text;
        operation([&] { got->lose(); });
    }
    operation([&] { list[0]->lose(); });
}

TEST_F(StripEntity, AStripWithoutItsParameterCurveFailsToSave) {
    int const refused = obri_test::error_number("kernel/kerngeom/surface", "STRIPC_NO_PCURVE");
    // Zero means no error, so a failed lookup would let the comparison in the loop pass for a save
    // that succeeded.
    ASSERT_NE(refused, 0);
    ENTITY_LIST list;
    // The strip that can be saved goes first, so that there is output before the refusal.
    operation([&] {
        list.add(new STRIPC(equator_strip()));
        list.add(new STRIPC(equator_strip(false)));
    });
    for (int text : {1, 0}) {
        int error = 0;
        // This form of saved hands back both the error and what was written up to it.
        std::string const file = saved(list, text, error);
        EXPECT_EQ(error, refused) << find_err_ident(error);
        // The whole first strip, nothing of the second.
        size_t const first = file.find("stripc");
        ASSERT_NE(first, std::string::npos);
        // Starting past the first strip's ellipse skips that record's own name, so a further match
        // would belong to the second strip.
        EXPECT_EQ(file.find("stripc", file.find("ellipse", first)), std::string::npos);
    }
    // The strip itself works without it.
    EXPECT_TRUE(near(at(static_cast<SURFACE *>(list[1]), 0.0, 1.0), position(4, 0, 0)));
    operation([&] {
        list[0]->lose();
        list[1]->lose();
    });
}

TEST_F(StripEntity, TransformsBackUpAndRollBack) {
    STRIPC *s = nullptr;
    operation([&] { s = new STRIPC(equator_strip()); });
    // A null transform still backs the surface up, and once per pass.
    BULLETIN_BOARD *bb = operation([&] {
        // Both calls share this list, which marks the surface as done. The second call therefore
        // adds no second backup.
        ENTITY_LIST done;
        s->apply_transform(NULL_REF, done, 0);
        s->apply_transform(NULL_REF, done, 0);
    });
    EXPECT_EQ(bulletin_count(bb), 1);
    EXPECT_TRUE(near(at(s, 0.0, 0.0), position(2, 0, 0)));
    // (2, 0, 0) is mirrored to (-2, 0, 0) and then lifted to (-2, 0, 1).
    transf const t = reflect_transf(vector(1, 0, 0)) * translate_transf(vector(0, 0, 1));
    bb = operation([&] {
        *s *= t;
        static_cast<stripc &>(s->equation_for_update()).reverse_v = 0;
        s->equation_for_update();
    });
    // The transform and both later requests for update fall in one operation and share one
    // bulletin.
    EXPECT_EQ(bulletin_count(bb), 1);
    // Taken at v = 0, where the direction of v makes no difference to the point.
    EXPECT_TRUE(near(at(s, 0.0, 0.0), position(-2, 0, 1)));
    bb->roll();
    // Back on the first strip: S(0, 0.5) = 2 (1 + 0.5) (1, 0, 0) = (3, 0, 0).
    EXPECT_TRUE(near(at(s, 0.0, 0.5), position(3, 0, 0)));
    EXPECT_EQ(static_cast<stripc const &>(s->equation()).reverse_v, 0);
    // Returns a new surface that the test deletes below. The entity keeps its own.
    surface *moved = s->trans_surface(t, 1);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->type(), s->equation().type());
    position p(0, 0, 0);
    moved->eval(par_pos(0.0, 0.5), p);
    // The point (3, 0, 0) from above, mirrored and lifted by 1.
    EXPECT_TRUE(near(p, position(-3, 0, 1)));
    delete moved;
    captured_file out;
    s->debug_ent(out.fp());
    EXPECT_NE(out.text().find("strip curve:"), std::string::npos) << out.text();
    operation([&] { s->lose(); });
}

TEST_F(StripEntity, SetDefRollsBack) {
    STRIPC *s = nullptr;
    operation([&] { s = new STRIPC(equator_strip()); });
    // A strip on the sphere of radius 3 instead: the equator point at u = 0 moves to (3, 0, 0).
    sphere const big(position(0, 0, 0), 3.0);
    ellipse const rim(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0);
    // The new strip has no parameter curve, so the test can tell after the roll whether the old
    // one came back whole.
    BULLETIN_BOARD *bb = operation([&] { s->set_def(stripc(rim, big)); });
    EXPECT_EQ(bulletin_count(bb), 1);
    EXPECT_TRUE(near(at(s, 0.0, 0.0), position(3, 0, 0)));
    bb->roll();
    EXPECT_TRUE(near(at(s, 0.0, 0.0), position(2, 0, 0)));
    // The parameter curve is restored along with the curve and the surface.
    EXPECT_NE(static_cast<stripc const &>(s->equation()).pcur, nullptr);
    // A second roll of the same board brings the new strip back.
    bb->roll();
    EXPECT_TRUE(near(at(s, 0.0, 0.0), position(3, 0, 0)));
    operation([&] { s->lose(); });
}

TEST_F(StripEntity, BoxIsTheWholeStripWhateverTheLoop) {
    STRIPC *s = nullptr;
    operation([&] { s = new STRIPC(equator_strip()); });
    // The equator of radius 2 about the z axis: [-2, 2] x [-2, 2] x {0}, within the box slack.
    box const b = s->make_box();
    ASSERT_FALSE(b.empty());
    // Only x and y are bounded from both sides: the box must hold the circle to within 1e-9 and
    // stay within 0.1 of it. The z range is checked for thickness alone below.
    for (int axis = 0; axis < 2; ++axis) {
        EXPECT_LE(b.low().coordinate(axis), -2.0 + 1e-9);
        EXPECT_GE(b.high().coordinate(axis), 2.0 - 1e-9);
        EXPECT_GT(b.low().coordinate(axis), -2.1);
        EXPECT_LT(b.high().coordinate(axis), 2.1);
    }
    EXPECT_LT(b.high().z() - b.low().z(), 0.1);
    // Any loop gives the same box: the loop is not read.
    LOOP *loop = nullptr;
    // A real loop with null arguments, made in an operation because it is an entity and is lost
    // with the strip below.
    operation([&] { loop = new LOOP(nullptr, nullptr); });
    box const with_loop = s->make_box(loop);
    EXPECT_TRUE(same(with_loop.low(), b.low()));
    EXPECT_TRUE(same(with_loop.high(), b.high()));
    operation([&] {
        loop->lose();
        s->lose();
    });
}

TEST_F(StripEntity, TypeTwentyHasARegisteredMaker) {
    // Fetches the maker directly, because make_surface settles strips in its switch and would not
    // reach it. This test registers nothing itself, so the entry must already exist.
    surface_entity_maker make = registered_surface_maker(20);
    // Stops the test before a null maker is called.
    ASSERT_NE(make, nullptr);
    SURFACE *s = nullptr;
    operation([&] { s = make(equator_strip()); });
    ASSERT_TRUE(is_STRIPC(s));
    EXPECT_TRUE(near(at(s, HALF_PI, 0.5), position(0, 3, 0)));
    EXPECT_NE(find_module("stripc"), nullptr);
    operation([&] { s->lose(); });
}

}  // namespace

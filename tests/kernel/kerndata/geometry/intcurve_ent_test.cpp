// INTCURVE: made by make_curve for an intcurve, its record, set_def, box and trans_curve.

#include "kernel/kerndata/geometry/intcurve_ent.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

class IntcurveEntity : public savres_test::SaveRestore {};

// The exact straight B-spline from p to q over [0, 4].
intcurve spline_line(position const &p, position const &q) {
    // The parameter runs from 0 at p to 4 at q. For a line from (0, 0, 0) to (4, 0, 0) it
    // therefore equals x, which is why the tests expect x = 1 at t = 1 and x = 4 at t = 4.
    return intcurve(bs3_curve_make_line(p, q, 0.0, 4.0), 0.0);
}

// The new entity has no owner, so its count is 0 and the test ends it with lose itself. Definition
// addresses are compared besides the equations, because two equal curves could still hold separate
// definitions.
TEST_F(IntcurveEntity, MakeCurveWrapsAnIntcurveSharingItsDefinition) {
    intcurve const c = spline_line(position(0, 0, 0), position(4, 0, 0));
    CURVE *made = nullptr;
    operation([&] { made = make_curve(c); });
    ASSERT_TRUE(is_INTCURVE(made));
    EXPECT_EQ(made->use_count(), 0);
    EXPECT_TRUE(made->equation() == c);
    EXPECT_EQ(static_cast<intcurve const &>(made->equation()).definition(), c.definition());
    operation([&] { made->lose(); });
}

TEST_F(IntcurveEntity, RoundTripsUnderItsChainedName) {
    ENTITY_LIST list;
    operation([&] { list.add(new INTCURVE(spline_line(position(1, 2, 3), position(5, -2, 0)))); });
    auto *original = static_cast<INTCURVE *>(list[0]);
    for (int text : {1, 0}) {
        std::string const file = saved(list, text);
        if (text) {
            // Searching backwards from position 0 can match only at the very start, so this also
            // proves that the curve is the first record.
            EXPECT_EQ(records(file).rfind("intcurve-curve $-1 ", 0), 0u) << records(file);
        }
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, text, back), 0); });
        ASSERT_TRUE(is_INTCURVE(back[0]));
        auto *got = static_cast<INTCURVE *>(back[0]);
        EXPECT_TRUE(got->equation() == original->equation()) << text;
        for (double t : {0.0, 1.5, 4.0}) {
            EXPECT_NEAR((got->equation().eval_position(t) - original->equation().eval_position(t)).len(), 0.0, 1e-12);
        }
        // Saving the restored list again and comparing the records catches a field that was read
        // wrongly but does not show in the equation.
        EXPECT_EQ(records(saved(back, text)), records(file)) << text;
        EXPECT_EQ(got->use_count(), 0);
        operation([&] { got->lose(); });
    }
    operation([&] { original->lose(); });
}

// One change gives one bulletin, and rolling the same board twice goes back and then forward. At t
// = 4 the old curve is at (4, 0, 0) and the new one at (0, 8, 0), so the end point tells them
// apart.
TEST_F(IntcurveEntity, SetDefBacksUpTheWholeCurve) {
    INTCURVE *c = nullptr;
    operation([&] { c = new INTCURVE(spline_line(position(0, 0, 0), position(4, 0, 0))); });
    intcurve const other = spline_line(position(0, 0, 0), position(0, 8, 0));
    BULLETIN_BOARD *bb = operation([&] { c->set_def(other); });
    EXPECT_EQ(bulletin_count(bb), 1);
    EXPECT_TRUE(c->equation() == other);
    bb->roll();
    EXPECT_TRUE(same(c->equation().eval_position(4.0), position(4, 0, 0)));
    bb->roll();
    EXPECT_TRUE(c->equation() == other);
    operation([&] { c->lose(); });
}

TEST_F(IntcurveEntity, ItsBoxIsTheWholeCurveWhateverThePoints) {
    INTCURVE *c = nullptr;
    APOINT *a = nullptr, *b = nullptr;
    operation([&] {
        // Both points lie on the curve, a at t = 1 and b at t = 2. A box trimmed to them would
        // stop at x = 2, while the test wants the full 4.
        c = new INTCURVE(spline_line(position(0, 0, 0), position(4, 2, 0)));
        a = new APOINT(1, 0.5, 0);
        b = new APOINT(2, 1, 0);
    });
    box const whole = c->make_box(nullptr, nullptr);
    box const between = c->make_box(a, b);
    EXPECT_NEAR(whole.low().x(), 0.0, 1e-9);
    EXPECT_NEAR(whole.high().x(), 4.0, 1e-9);
    EXPECT_NEAR(whole.high().y(), 2.0, 1e-9);
    EXPECT_TRUE(same(between.low(), whole.low()));
    EXPECT_TRUE(same(between.high(), whole.high()));
    // The curve lies in z = 0, so after the move both ends of the box stand at z = 3.
    transf const t = translate_transf(vector(0, 0, 3));
    box const moved = c->make_box(a, b, &t);
    EXPECT_NEAR(moved.low().z(), 3.0, 1e-9);
    EXPECT_NEAR(moved.high().z(), 3.0, 1e-9);
    operation([&] {
        c->lose();
        a->lose();
        b->lose();
    });
}

TEST_F(IntcurveEntity, TransCurveLeavesTheEntityAndTransformsMoveIt) {
    INTCURVE *c = nullptr;
    operation([&] { c = new INTCURVE(spline_line(position(0, 0, 0), position(4, 0, 0))); });
    BULLETIN_BOARD *bb = operation([&] {
        // The result is a separate curve that the caller must delete. The entity stays as it was,
        // hence no bulletin and an unchanged sense afterwards.
        curve *g = c->trans_curve(translate_transf(vector(0, 1, 0)), 1);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->type(), c->equation().type());
        EXPECT_EQ(static_cast<intcurve *>(g)->reversed(), 1);
        // Reversed: the parameter -t is where t was, moved.
        EXPECT_TRUE(same(g->eval_position(-1.0), position(1, 1, 0)));
        delete g;
    });
    EXPECT_EQ(bulletin_count(bb), 0);
    EXPECT_EQ(static_cast<intcurve const &>(c->equation()).reversed(), 0);
    bb = operation([&] {
        ENTITY_LIST done;
        // Both calls share the list done, through which the second finds the curve already moved.
        // The point at t = 1 must end at z = 2, not 4, with a single bulletin for the two calls.
        c->apply_transform(translate_transf(vector(0, 0, 2)), done, 0);
        c->apply_transform(translate_transf(vector(0, 0, 2)), done, 0);
    });
    EXPECT_EQ(bulletin_count(bb), 1);
    EXPECT_NEAR((c->equation().eval_position(1.0) - position(1, 0, 2)).len(), 0.0, 1e-12);
    captured_file out;
    c->debug_ent(out.fp());
    EXPECT_NE(out.text().find("Curve type      : "), std::string::npos) << out.text();
    operation([&] { c->lose(); });
}

}  // namespace

// Refinement of approximate curve-surface intersections onto the true curve and surface.

#include <math.h>

#include <vector>

#include "intersct/kernint/intcusf/refine_ints.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/kernint/cusf/cusf_test_support.h"
#include "tests/support/raising_poll.h"

namespace {

using cusf_test::take;
using RefineInts = CrossingsTest;

double const pi = 3.1415926535898;

struct raw {
    double t;
    int low, high;
};

curve_surf_int *list_on(curve const &cu, std::vector<raw> const &recs) {
    curve_surf_int *head = nullptr;
    for (size_t i = recs.size(); i-- > 0;) {
        head = new curve_surf_int(head, cu.eval_position(recs[i].t), recs[i].t, (curve_surf_rel)recs[i].low);
        head->high_rel = recs[i].high;
    }
    return head;
}

plane const ground(position(0, 0, 0), unit_vector(0, 0, 1));

// The circle of radius 2 in the xz plane about (0, 0, zc); it is lowest, at z = zc - 2, at pi/2.
ellipse circle_over(double zc) { return ellipse(position(0, 0, zc), unit_vector(0, 1, 0), vector(2, 0, 0), 1.0); }

TEST_F(RefineInts, CrossingsEndOnTheTrueIntersection) {
    struct row {
        unit_vector dir;
        double scale;
    } const rows[] = {{unit_vector(0, 0, 1), 1.0}, {normalise(vector(1, 2, 0.3)), 2.0}, {normalise(vector(1, 0, -1)), 0.5}};
    for (auto const &r : rows) {
        straight const line(position(0.1, 0.2, 0.3) - 3.0 * r.dir, r.dir, r.scale);
        double const exact = line.param(line.root_point + (-line.root_point.z() / (r.dir % ground.normal)) * r.dir);
        double const rough = exact + 0.05 / r.scale;
        int const low = (r.dir % ground.normal) > 0 ? 1 : 2;
        auto got = take(refine_ints(list_on(line, {{rough, low, 0}}), line, ground, 0.0));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NEAR((got[0].point - line.eval_position(exact)).len(), 0.0, 0.01 * resabs);
        EXPECT_NEAR(got[0].param * r.scale, exact * r.scale, 0.01 * resabs);
        EXPECT_EQ(got[0].low_rel, low);
        EXPECT_EQ(got[0].high_rel, 3 - low);
    }
    // A line that in truth runs above the plane is no crossing.
    straight const above(position(0, 0, 2 * resabs), unit_vector(1, 0, 0));
    EXPECT_EQ(refine_ints(list_on(above, {{0.5, 1, 2}}), above, ground, 0.0), nullptr);
}

TEST_F(RefineInts, CircleTouchingAPlaneIsFuzzyAndOneDippingCrossesTwice) {
    ellipse const touch = circle_over(2.0);
    auto got = take(refine_ints(list_on(touch, {{pi / 2 + 0.01, 4, 4}}), touch, ground, 0.0));
    ASSERT_EQ(got.size(), 1u);
    double const w = sqrt(2 * resabs / 0.5) / 2.0;  // curvature 1/2, speed 2
    EXPECT_NEAR(got[0].param, pi / 2, 1e-6);
    EXPECT_EQ(got[0].fuzzy, 1);
    EXPECT_NEAR(got[0].low, pi / 2 - w, 1e-6);
    EXPECT_NEAR(got[0].high, pi / 2 + w, 1e-6);
    EXPECT_EQ(got[0].low_rel, 4);
    EXPECT_EQ(got[0].high_rel, 4);

    // Two approximate touches whose refined fuzz overlaps become one.
    got = take(refine_ints(list_on(touch, {{pi / 2 - 0.01, 4, 4}, {pi / 2 + 0.02, 4, 4}}), touch, ground, 0.0));
    EXPECT_EQ(got.size(), 1u);

    ellipse const dip = circle_over(1.99);
    got = take(refine_ints(list_on(dip, {{pi / 2, 4, 4}}), dip, ground, 0.0));
    ASSERT_EQ(got.size(), 2u);
    double const a = asin(0.995);
    EXPECT_NEAR(got[0].param, a, 1e-7);
    EXPECT_NEAR(got[1].param, pi - a, 1e-7);
    EXPECT_EQ(got[0].low_rel, 2);
    EXPECT_EQ(got[0].high_rel, 1);
    EXPECT_EQ(got[1].low_rel, 1);
    EXPECT_EQ(got[1].high_rel, 2);
    // A touch from the side on which the curve in truth stays is a miss.
    EXPECT_EQ(refine_ints(list_on(dip, {{pi / 2, 3, 3}}), dip, ground, 0.0), nullptr);
    ellipse const high = circle_over(2.01);
    EXPECT_EQ(refine_ints(list_on(high, {{pi / 2, 4, 4}}), high, ground, 0.0), nullptr);
    // A straight line just over the plane taken for a touch from inside: no curvature on
    // either side to size the double crossing by (the floor keeps it finite, under the traps),
    // and the two crossings it tries are no crossings.
    straight const over(position(0, 0, 2 * resabs), unit_vector(1, 0, 0));
    EXPECT_EQ(refine_ints(list_on(over, {{0.5, 3, 3}}), over, ground, 0.0), nullptr);
}

TEST_F(RefineInts, CoincidentStretches) {
    straight const on(position(0, 0, 0), unit_vector(1, 0, 0));
    auto got = take(refine_ints(list_on(on, {{0.0, 2, 5}, {1.0, 5, 1}}), on, ground, 0.0));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].param, 0.0, 1e-12);
    EXPECT_NEAR(got[1].param, 1.0, 1e-12);
    EXPECT_EQ(got[0].high_rel, 5);
    EXPECT_EQ(got[1].low_rel, 5);

    // Rising from under the plane onto it at t = 1: the start is off, so the stretch is only
    // its end, reached from the start's side.
    straight const rising(position(0, 0, -0.001), normalise(vector(1, 0, 0.001)));
    double const end = 1.0 / normalise(vector(1, 0, 0.001)).x();
    got = take(refine_ints(list_on(rising, {{0.0, 1, 5}, {end, 5, 2}}), rising, ground, 0.0));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].param, end, 1e-6);
    EXPECT_EQ(got[0].low_rel, 1);
    EXPECT_EQ(got[0].high_rel, 2);
}

// Records at the two ends of a closed curve that is not periodic are two intersections; on a
// periodic curve they are one.
TEST_F(RefineInts, EndsOfAClosedCurve) {
    plane const across(position(0, 0, 0), unit_vector(0, 1, 0));
    ellipse closed(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    closed.limit(interval(-pi, pi));
    ASSERT_TRUE(closed.closed());
    ASSERT_FALSE(closed.periodic());
    ellipse const full(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    EXPECT_EQ(take(refine_ints(list_on(closed, {{-pi, 2, 1}, {pi, 2, 1}}), closed, across, 0.0)).size(), 2u);
    EXPECT_EQ(take(refine_ints(list_on(full, {{-pi, 2, 1}, {pi, 2, 1}}), full, across, 0.0)).size(), 1u);
}

// A line lying in the plane taken for a tangency: no curvature to size the touch, so the root
// finder does; an error anywhere inside reaches the caller with the list and every work object
// freed (the fixture and the sanitizer build check).
TEST_F(RefineInts, ErrorsInsideReachTheCaller) {
    straight const on(position(0, 0, 0), unit_vector(1, 0, 0));
    surface_evaluator_poll_count = -1000000000;
    auto got = take(refine_ints(list_on(on, {{0.5, 4, 4}}), on, ground, 0.0));
    int const total = surface_evaluator_poll_count + 1000000000;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].fuzzy, 1);
    ASSERT_GT(total, 3);
    obri_test::poll_injection inject;
    for (int k = 1; k <= total; ++k) {
        obri_test::checks_left = 1;
        surface_evaluator_poll_count = 1002 - k;
        EXPECT_EQ(raised_by([&] { take(refine_ints(list_on(on, {{0.5, 4, 4}}), on, ground, 0.0)); }), MATH_DOMAIN)
            << "at call " << k << " of " << total;
    }
}

}  // namespace

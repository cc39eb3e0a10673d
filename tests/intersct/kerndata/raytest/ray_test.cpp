/*
 * Checks how a ray meets boxes, moves under transforms and prints itself. Tables of rays with
 * hand-worked answers go through both the quick test `operator&&` and `rayxbox`, which also gives
 * the parameter range inside the box. Two things besides geometry can turn a box down: the ray's
 * radius, which sets how far behind the root still counts, and its record of hits kept, which
 * rules out boxes beyond the last wanted hit. A last test compares `rayxbox` bit for bit with a
 * plain reference calculation over many rays, so a change in its arithmetic shows up even when the
 * answer stays within tolerance.
 */
#include <gtest/gtest.h>

#include <float.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "intersct/kerndata/raytest/ray.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using Rays = CrossingsTest;

box unit_cube() { return box(position(0, 0, 0), position(1, 1, 1)); }

// A ray with its record of hits kept set by hand.
ray with_record(ray r, int found, double max_param) {
    // The ray comes in by value, so only the copy gets the record. `max_param` is the parameter of
    // the farthest hit kept, and it matters only when `hits_wanted` is not 0 and that many have
    // been found.
    r.hits_found = found;
    r.max_param = max_param;
    return r;
}

TEST_F(Rays, BoxTests) {
    // Each non-zero component of the direction (1, 1, 0) once normalised. From (-1, -0.5) the ray
    // reaches x = 0 at 1/s, after y = 0 at 0.5/s, and y = 1 at 1.5/s, before x = 1 at 2/s, so the
    // range is 1/s to 1.5/s.
    double const s = sqrt(0.5);
    struct Case {
        char const *what;
        ray r;
        box b;
        // May be 1 where `crosses` is 0: the quick test can let through a box that `rayxbox` then
        // refuses, as with the root at 1.501, where the box is left at -0.501, below minus the
        // radius 0.5.
        int meets;  // operator&&
        int crosses;  // rayxbox
        // Measured to the sides of the box as given, not widened by the radius: from x = 1.05 with
        // radius 0.1 the range is -1.05 to -0.05.
        double t0, t1;  // the range when it crosses
    } const cases[] = {
        {"root inside the widened box, pointing away, every hit already kept nearer",
         with_record(ray(position(1.05, 0.5, 0.5), x_axis, 0.1, 1), 1, -2.0), unit_cube(), 1, 0, 0, 0},
        {"root inside the widened box, pointing away", ray(position(1.05, 0.5, 0.5), x_axis, 0.1, 0), unit_cube(),
         1, 1, -1.05, -0.05},
        {"wholly behind the root", ray(position(3, 0.5, 0.5), x_axis, 0.5, 0), unit_cube(), 0, 0, 0, 0},
        {"left just above minus the radius", ray(position(1.499, 0.5, 0.5), x_axis, 0.5, 0), unit_cube(), 1, 1,
         -1.499, -0.499},
        {"left just below minus the radius", ray(position(1.501, 0.5, 0.5), x_axis, 0.5, 0), unit_cube(), 1, 0,
         0, 0},
        // z sides skipped: a division by the zero component would trap.
        {"parallel to the z sides", ray(position(-1, -0.5, 0.5), unit_vector(1, 1, 0), 0.0, 0), unit_cube(), 1,
         1, 1.0 / s, 1.5 / s},
        {"parallel to x and y sides", ray(position(0.5, 0.5, -2), z_axis, 0.0, 0), unit_cube(), 1, 1, 2, 3},
        {"a line beside the box, outside the corner sphere", ray(position(0.5, 3, -2), z_axis, 0.0, 0),
         unit_cube(), 0, 0, 0, 0},
        {"two hits wanted and kept at 1 and 3, box from 4",
         with_record(ray(position(0, 0, 0), x_axis, 0.0, 2), 2, 3.0), box(position(4, -1, -1), position(5, 1, 1)),
         0, 0, 0, 0},
        {"all hits wanted, box from 4", with_record(ray(position(0, 0, 0), x_axis, 0.0, 0), 2, 3.0),
         box(position(4, -1, -1), position(5, 1, 1)), 1, 1, 4, 5},
        {"two hits wanted and kept at 1 and 3, box from 2",
         with_record(ray(position(0, 0, 0), x_axis, 0.0, 2), 2, 3.0), box(position(2, -1, -1), position(5, 1, 1)),
         1, 1, 2, 5},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(c.r && c.b, c.meets) << c.what;
        interval range;
        EXPECT_EQ(rayxbox(c.r, c.b, range), c.crosses) << c.what;
        // The form without a range must give the same answer as the one that returns it.
        EXPECT_EQ(rayxbox(c.r, c.b), c.crosses) << c.what;
        if (c.crosses) {
            EXPECT_NEAR(range.start_pt(), c.t0, 1e-12) << c.what;
            EXPECT_NEAR(range.end_pt(), c.t1, 1e-12) << c.what;
        }
    }
}

// A plane face without loops has all of space for its box; the null box is all of space too.
TEST_F(Rays, UnboundedBoxesAreCrossedWhereTheirBoundsAllow) {
    FACE *loopless = nullptr;
    open_bulletin_board(0);
    loopless = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), z_axis), 0);
    box const face_box = get_face_box(loopless);
    close_bulletin_board(1, 0);
    // The rows using this box prove nothing unless it really is unbounded.
    ASSERT_FALSE(face_box.x_range().finite());

    box const slab(interval(0, 1), unbounded_interval(), unbounded_interval());
    // Bounded below only, so it is the half-space x >= 2. A ray from x = 5 along -x is inside
    // while 5 - t >= 2, which gives a range bounded above at 3 and open below.
    box const half(interval(finite_below_interval, 2.0, NULL_REF), unbounded_interval(), unbounded_interval());
    struct Case {
        char const *what;
        ray r;
        // A reference, so that the null box row hands `NULL_REF` itself to the tests. The boxes it
        // refers to must outlive the table.
        box const &b;
        int crosses;
        interval_type kind;
        // Read only for an end that is bounded; rows with one bounded end repeat its value in
        // both.
        double t0, t1;
    } const cases[] = {
        {"loopless face across the ray", ray(position(0, 0, 1), -z_axis, 0.0, 0), face_box, 1, infinite_interval, 0,
         0},
        {"loopless face beside the ray", ray(position(0, 0, 1), x_axis, 0.0, 0), face_box, 1, infinite_interval, 0,
         0},
        {"the null box", ray(position(0, 0, 1), x_axis, 0.0, 0), NULL_REF, 1, infinite_interval, 0, 0},
        {"across a slab", ray(position(-3, 7, 7), x_axis, 0.0, 0), slab, 1, finite_interval, 3, 4},
        {"along a slab, inside", ray(position(0.5, 7, 7), z_axis, 0.0, 0), slab, 1, infinite_interval, 0, 0},
        {"along a slab, outside", ray(position(1.5, 7, 7), z_axis, 0.0, 0), slab, 0, infinite_interval, 0, 0},
        {"a slab behind the root", ray(position(3, 7, 7), x_axis, 0.5, 0), slab, 0, infinite_interval, 0, 0},
        {"into a half-space", ray(position(0, 0, 0), x_axis, 0.0, 0), half, 1, finite_below_interval, 2, 2},
        {"out of a half-space", ray(position(5, 0, 0), -x_axis, 0.0, 0), half, 1, finite_above_interval, 3, 3},
        {"two hits kept before a half-space", with_record(ray(position(0, 0, 0), x_axis, 0.0, 2), 2, 1.0), half, 0,
         infinite_interval, 0, 0},
    };
    for (Case const &c : cases) {
        interval range;
        EXPECT_EQ(rayxbox(c.r, c.b, range), c.crosses) << c.what;
        EXPECT_EQ(c.r && c.b, c.crosses) << c.what;
        // Rows that do not cross carry filler for the kind and the ends.
        if (!c.crosses)
            continue;
        EXPECT_EQ(range.type(), c.kind) << c.what;
        if (range.bounded_below()) {
            EXPECT_NEAR(range.start_pt(), c.t0, 1e-12) << c.what;
        }
        if (range.bounded_above()) {
            EXPECT_NEAR(range.end_pt(), c.t1, 1e-12) << c.what;
        }
    }
    // The face was made by hand and belongs to no body, so it is deleted here, inside a bulletin
    // board of its own.
    open_bulletin_board(0);
    loopless->lose();
    close_bulletin_board(1, 0);
}

TEST_F(Rays, TransformsScaleTheRadiusAndClearTheRecord) {
    ray const r = with_record(ray(position(1, 2, 3), x_axis, 0.25, 3), 2, 7.0);
    ray const scaled = r * scale_transf(2.0);
    EXPECT_EQ(scaled.root_point.x(), 2.0);
    EXPECT_EQ(scaled.root_point.z(), 6.0);
    EXPECT_NEAR(scaled.direction.x(), 1.0, 1e-15);
    EXPECT_EQ(scaled.radius, 0.5);
    EXPECT_EQ(scaled.hits_wanted, 3);
    // Kept hits are parameters along the old ray: 7 would be 14 after scaling by 2. The record is
    // therefore cleared, while the number of hits wanted stays.
    EXPECT_EQ(scaled.max_param, 0.0);
    EXPECT_EQ(scaled.hits_found, 0);

    ray turned = r;
    // A quarter turn takes (1, 2, 3) to (-2, 1, 3) and x to y. Lengths do not change, so the
    // radius stays exact, yet the record is still cleared.
    turned *= rotate_transf(1.5707963267949, z_axis);
    EXPECT_NEAR(turned.root_point.x(), -2.0, 1e-12);
    EXPECT_NEAR(turned.direction.y(), 1.0, 1e-12);
    EXPECT_EQ(turned.radius, 0.25);
    EXPECT_EQ(turned.hits_found, 0);

    // A null transform leaves the ray as it was, record included.
    ray const same = r * static_cast<transf const &>(NULL_REF);
    EXPECT_EQ(same.max_param, 7.0);
    EXPECT_EQ(same.hits_found, 2);
    EXPECT_EQ(same.radius, 0.25);
}

TEST_F(Rays, Debug) {
    ray const r = with_record(ray(position(1, 0, 0), z_axis, 0.5, 2), 1, 3.0);
    captured_text out, null_out, root, dir;
    r.debug(out.fp());
    ray::debug(nullptr, null_out.fp());
    // The expected text is built from what the position and the vector print themselves, so only
    // the ray's own layout is fixed here.
    r.root_point.debug(root.fp());
    r.direction.debug(dir.fp());
    EXPECT_EQ(out.text(), "ray: root " + root.text() + " dirn " + dir.text() +
                              " radius 0.500000\n\tmax param 3.000000 hits wanted 2 hits found 1\n");
    EXPECT_EQ(null_out.text(), "NULL");
}

// The crossing of a bounded box worked out side by side, one side at a time in the order x low,
// y high, z low, x high, y low, z high, each tested on its two other axes with the rounding
// slack: rayxbox answers the same and the same range, to the bit, for rays through corners,
// along edges and faces, square to axes, from roots on sides and far away, and for boxes flat
// on one or two axes.
struct side_by_side {
    bool crossed = false;
    // Meaningful only when `crossed` is set.
    double t_min = 0.0, t_max = 0.0;
};

side_by_side sides_in_turn(ray const &r, box const &b) {
    side_by_side out;
    position const low = b.low(), high = b.high();
    vector const diag = high - low;
    position const mid = interpolate(0.5, low, high);
    // What remains of root minus middle once its part along the ray is removed, so its length is
    // the distance from the line to the box's middle.
    vector const perp = (r.root_point - mid) + ((mid - r.root_point) % r.direction) * r.direction;
    if (diag % diag < 4.0 * (perp % perp))
        return out;
    for (int i = 0; i < 6; ++i) {
        // With `i % 2` choosing the high side, i = 0 to 5 gives x low, y high, z low, x high, y
        // low, z high.
        int const axis = i % 3;
        double const d = r.direction.component(axis);
        if (fabs(d) <= resnor)
            continue;
        // The range is compared to the bit, so this must stay one subtraction and one division;
        // multiplying by a reciprocal could round differently.
        double const t = ((i % 2 ? high : low).coordinate(axis) - r.root_point.coordinate(axis)) / d;
        bool on = true;
        for (int other = 1; other < 3 && on; ++other) {
            int const j = (axis + other) % 3;
            double const o = r.root_point.coordinate(j), step = t * r.direction.component(j);
            // The second term grows with the numbers added, covering their rounding: at 1e4 each
            // it is about 1.8e-11.
            double const slack = resabs + 4.0 * DBL_EPSILON * (fabs(o) + fabs(step));
            on = o + step >= low.coordinate(j) - slack && o + step <= high.coordinate(j) + slack;
        }
        if (!on)
            continue;
        // Strict, so on a tie the side met earlier keeps its value. 0.0 and -0.0 tie but differ in
        // bits, which is why the order of the sides matters.
        if (!out.crossed || t < out.t_min)
            out.t_min = t;
        if (!out.crossed || t > out.t_max)
            out.t_max = t;
        out.crossed = true;
    }
    return out;
}

TEST_F(Rays, BoundedBoxesAsSideBySide) {
    std::mt19937 gen(31);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<box> boxes = {box(position(-1, -1, -1), position(1, 1, 1)), box(position(0, 0, 0), position(1, 2, 3)),
                              box(position(1, -1, -1), position(1, 1, 1)), box(position(-1, 0.5, -1), position(1, 0.5, 1)),
                              box(position(0, 0, 2), position(0, 0, 5)), box(position(1e3, -2, 7), position(1e3 + 1, 2, 7))};
    std::vector<position> aims;
    std::vector<unit_vector> dirs = {x_axis, y_axis, z_axis, -x_axis, normalise(vector(1, 1, 0)), normalise(vector(1, 1, 1)),
                                     normalise(vector(0, 1e-11, 1)), normalise(vector(1e-9, 1, 0))};
    int crossed = 0, compared = 0;
    for (box const &b : boxes) {
        aims.clear();
        position const lo = b.low(), hi = b.high();
        // Bits 0, 1 and 2 of c choose the high side in x, y and z: c = 5 is high x, low y, high z.
        for (int c = 0; c < 8; ++c)  // the corners, the middle, points of the sides and beyond
            aims.push_back(position(c & 1 ? hi.x() : lo.x(), c & 2 ? hi.y() : lo.y(), c & 4 ? hi.z() : lo.z()));
        aims.push_back(interpolate(0.5, lo, hi));
        // Just off the corners, by less and more than the slack.
        for (int c = 0; c < 8; ++c)
            for (double off : {7e-7, -7e-7, 1.5e-6, -1.5e-6})
                aims.push_back(position(c & 1 ? hi.x() : lo.x(), c & 2 ? hi.y() : lo.y(), c & 4 ? hi.z() : lo.z()) +
                               off * normalise(vector(u(gen), u(gen), u(gen))));
        // The added 1 spreads the points off a flat box too, where an extent is 0.
        for (int k = 0; k < 60; ++k)
            aims.push_back(interpolate(0.5, lo, hi) +
                           vector(u(gen) * (hi.x() - lo.x() + 1), u(gen) * (hi.y() - lo.y() + 1), u(gen) * (hi.z() - lo.z() + 1)));
        for (position const &aim : aims)
            for (int k = 0; k < 12; ++k) {
                // Eight fixed directions, then four random ones for each aim.
                unit_vector const d = k < (int)dirs.size() ? dirs[k] : normalise(vector(u(gen), u(gen), u(gen)));
                for (double back : {0.0, 1.0, 10.0, 1e4})
                    for (double radius : {0.0, 1e-3}) {
                        // The ray passes through the aim at parameter `back`; 0 puts the root on
                        // the aim itself.
                        ray const r(aim - back * d, d, radius, 0);
                        box const wide = enlarge_box(b, radius);
                        side_by_side const want = sides_in_turn(r, wide);
                        interval range;
                        int const got = rayxbox(r, wide, range);
                        // Every hit is wanted, so only a range ending at or before minus the
                        // radius is refused.
                        bool const expected = want.crossed && want.t_max > -radius;
                        ++compared;
                        ASSERT_EQ(got != 0, expected) << compared;
                        if (!expected)
                            continue;
                        ++crossed;
                        double const s = range.start_pt(), e = range.end_pt();
                        // Compares bits, so even 0.0 against -0.0 fails.
                        EXPECT_EQ(memcmp(&s, &want.t_min, sizeof s), 0) << compared;
                        EXPECT_EQ(memcmp(&e, &want.t_max, sizeof e), 0) << compared;
                    }
            }
    }
    // Guards against a run that passes because almost nothing crossed: 6 boxes, 101 aims, 12
    // directions, 4 distances and 2 radii make 58176 comparisons, of which more than 5817 must
    // cross.
    EXPECT_GT(crossed, compared / 10);
}

}  // namespace

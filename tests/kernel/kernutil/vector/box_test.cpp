// boxes.

#include <gtest/gtest.h>
#include <math.h>

#include <type_traits>

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "tests/kernel/kernutil/vector/vector_test_support.h"

namespace {

using BoxTest = ValueTest;

// The name refers to the bounded side: the range starts at s and has no upper end, as the debug
// text "2 : inf" shows. The missing end is passed as NULL_REF.
interval below(double s) { return interval(finite_below_interval, s, NULL_REF); }
interval all() { return interval(infinite_interval, NULL_REF, NULL_REF); }

void expect_iv(interval const &i, interval_type k, double s, double e) {
    EXPECT_EQ(i.type(), k);
    EXPECT_EQ(i.start_pt(), s);
    EXPECT_EQ(i.end_pt(), e);
}
// All three ranges must be of the finite kind. The default empty range passes too, since it is a
// finite one whose start 1 lies above its end 0.
void expect_box(box const &b, double x0, double x1, double y0, double y1, double z0, double z1) {
    expect_iv(b.x_range(), finite_interval, x0, x1);
    expect_iv(b.y_range(), finite_interval, y0, y1);
    expect_iv(b.z_range(), finite_interval, z0, z1);
}
void expect_infinite(box const &b) {
    EXPECT_TRUE(b.x_range().infinite());
    EXPECT_TRUE(b.y_range().infinite());
    EXPECT_TRUE(b.z_range().infinite());
}

box unit_box() { return box(position(0, 0, 0), position(1, 1, 1)); }

TEST_F(BoxTest, PlainData) {
    // Both checks happen at compile time. A box is exactly its three ranges, with no extra flag,
    // so copying it copies the ranges and nothing else.
    static_assert(std::is_trivially_copyable_v<box>);
    static_assert(sizeof(box) == 3 * sizeof(interval));
}

TEST_F(BoxTest, Construction) {
    box d;
    // Emptiness is expressed by reversed ends, here 1 to 0 on each axis, and needs no separate
    // marker.
    EXPECT_TRUE(d.empty());
    expect_box(d, 1, 0, 1, 0, 1, 0);
    expect_box(box(position(2, 0, 5), position(1, 3, -5)), 1, 2, 0, 3, -5, 5);
    expect_box(box(position(1, 2, 3)), 1, 1, 2, 2, 3, 3);
    expect_box(box(interval(0, 1), interval(2, 3), interval(4, 5)), 0, 1, 2, 3, 4, 5);
    box b(position(2, 0, 5), position(1, 3, -5));
    // The corners were given unsorted, so low and high are made up per axis: x comes from 2 and 1,
    // z from 5 and -5. The low corner is thus neither of the two points passed in. A midpoint is
    // the mean of the ends, (1 + 2) / 2 = 1.5 for x.
    position lo = b.low(), hi = b.high(), mid = b.mid();
    EXPECT_EQ(lo.x(), 1);
    EXPECT_EQ(lo.z(), -5);
    EXPECT_EQ(hi.y(), 3);
    EXPECT_EQ(mid.x(), 1.5);
    EXPECT_EQ(mid.z(), 0);
    EXPECT_FALSE(b.empty());
}

TEST_F(BoxTest, TheNullBoxIsAllOfSpace) {
    box const &n = NULL_REF;
    EXPECT_TRUE(is_null_ref(n));
    EXPECT_FALSE(is_null_ref(unit_box()));
    expect_infinite(n);
    EXPECT_FALSE(n.empty());
    // The box on the left of >> contains the operand on its right, and << is the same question
    // with the sides exchanged.
    EXPECT_TRUE(n >> position(1e30, -1e30, 0));
    EXPECT_TRUE(position(1e30, -1e30, 0) << n);
    EXPECT_TRUE(n >> unit_box());
    EXPECT_TRUE(n >> n);
    EXPECT_FALSE(unit_box() >> n);
    EXPECT_TRUE(unit_box() << n);
    // The null rule comes before the emptiness rule: a null box overlaps even an empty one,
    // whereas the unit box and an empty box give 0.
    EXPECT_EQ(n && unit_box(), 1);
    EXPECT_EQ(unit_box() && n, 1);
    EXPECT_EQ(n && box(), 1);  // true whenever either is null
    // One null: a copy of the other; both null: three infinite intervals.
    expect_box(unit_box() & n, 0, 1, 0, 1, 0, 1);
    expect_box(n & unit_box(), 0, 1, 0, 1, 0, 1);
    expect_infinite(n & n);
    EXPECT_FALSE(is_null_ref(n & n));
    box b = unit_box();
    b &= n;
    expect_box(b, 0, 1, 0, 1, 0, 1);
    // A copy of the null box is a box of three infinite intervals, no longer null.
    box c = n;
    // A box is trivially copyable, so c holds the same ranges as n. Being null therefore belongs
    // to the object referred to and not to its contents, and code that must keep it has to pass
    // the reference on.
    EXPECT_FALSE(is_null_ref(c));
    expect_infinite(c);
    // A null matrix or transform leaves a box as it is.
    matrix const &nm = NULL_REF;
    transf const &nt = NULL_REF;
    expect_box(unit_box() * nm, 0, 1, 0, 1, 0, 1);
    expect_box(unit_box() * nt, 0, 1, 0, 1, 0, 1);
    // The prefix given to debug does not appear in the text for the null box.
    EXPECT_EQ(written([&](FILE *fp) { n.debug("  ", fp); }), "NULL");
    // The sentinel is left as it was.
    expect_infinite(n);
}

TEST_F(BoxTest, Intersection) {
    box b = unit_box();
    box c(position(0.5, -1, 0.25), position(2, 0.5, 0.75));
    // Each axis takes the greater start and the lesser end: for x, max(0, 0.5) = 0.5 and min(1, 2)
    // = 1.
    expect_box(b & c, 0.5, 1, 0, 0.5, 0.25, 0.75);
    b &= c;
    expect_box(b, 0.5, 1, 0, 0.5, 0.25, 0.75);
    // Boxes missing each other: an empty range.
    EXPECT_TRUE((unit_box() & box(position(2, 2, 2), position(3, 3, 3))).empty());
}

TEST_F(BoxTest, OverlapAndContainment) {
    box b = unit_box();
    // The rows work around a small built-in tolerance. A gap of 5e-7 still counts as overlap and
    // an overhang of 1e-7 as contained, while a gap of 0.5 does not overlap. The second row shows
    // that overlapping does not imply containing.
    struct Case {
        box c;
        int overlap;
        bool contains;
    } cases[] = {
        {box(position(0.2, 0.2, 0.2), position(0.8, 0.8, 0.8)), 1, true},
        {box(position(0.5, 0.5, 0.5), position(2, 2, 2)), 1, false},
        {box(position(1 + 5e-7, 0, 0), position(2, 1, 1)), 1, false},
        {box(position(1.5, 0, 0), position(2, 1, 1)), 0, false},
        {box(position(0, 0, -1e-7), position(1, 1, 1 + 1e-7)), 1, true},
        {box(), 0, true},  // empty ranges: no overlap, contained
    };
    for (Case const &c : cases) {
        // Compared with an int, so && has to give exactly 1 and not just something nonzero. As an
        // overloaded operator it also evaluates both operands, with no short cut.
        EXPECT_EQ(b && c.c, c.overlap);
        EXPECT_EQ(b >> c.c, c.contains);
        EXPECT_EQ(c.c << b, c.contains);
    }
    // These points place the tolerance: 5e-7 outside the face is accepted and 2e-6 outside is
    // refused.
    EXPECT_TRUE(b >> position(1.0000005, 0, 1));
    EXPECT_FALSE(b >> position(1.000002, 0, 1));
    EXPECT_FALSE(b >> position(0.5, 0.5, -0.1));
}

TEST_F(BoxTest, Arithmetic) {
    box b = unit_box();
    expect_box(b + vector(1, 2, 3), 1, 2, 2, 3, 3, 4);
    expect_box(vector(1, 2, 3) + b, 1, 2, 2, 3, 3, 4);
    expect_box(b - vector(1, 2, 3), -1, 0, -2, -1, -3, -2);
    expect_box(b * 2, 0, 2, 0, 2, 0, 2);
    expect_box(2 * b, 0, 2, 0, 2, 0, 2);
    // A negative factor exchanges the ends: 0 to 1 becomes -2 to 0. Without the exchange the
    // result would have its start above its end and count as empty.
    expect_box(b * -2, -2, 0, -2, 0, -2, 0);
    expect_box(b / 2, 0, 0.5, 0, 0.5, 0, 0.5);
    box c = b;
    // Traced for z: 0 to 1 moves to 1 to 2, then to -1 to 0, then scales to -3 to 0 and back to -1
    // to 0. Each step is exact in a double, so exact comparison holds.
    c += vector(1, 1, 1);
    c -= vector(0, 1, 2);
    c *= 3;
    c /= 3;
    expect_box(c, 1, 2, 0, 1, -1, 0);
    // The union is the smallest box around both operands, so one point at x = 2, y = -1 stretches
    // two axes and leaves z alone.
    expect_box(b | box(position(2, -1, 0.5)), 0, 2, -1, 1, 0, 1);
    c = b;
    c |= box(position(2, -1, 0.5));
    expect_box(c, 0, 2, -1, 1, 0, 1);
    // An empty operand adds nothing, which lets a default box serve as the start when boxes are
    // gathered up with |=.
    expect_box(box() | b, 0, 1, 0, 1, 0, 1);
}

TEST_F(BoxTest, TimesMatrixUsesRows) {
    // x′ = x m(0,0) + y m(1,0) + z m(2,0), ...: the row-vector convention.
    matrix m(vector(1, 2, 3), vector(0, 1, 0), vector(0, 0, 1));
    // Only x has a nonzero range, so the result shows the first row alone: 1 to 2 times 1, 2 and
    // 3. Using columns instead would leave y and z at 0.
    box b(interval(1, 2), interval(0), interval(0));
    expect_box(b * m, 1, 2, 2, 4, 3, 6);
    box c = b;
    c *= m;
    expect_box(c, 1, 2, 2, 4, 3, 6);
    // The box of a rotated box.
    matrix r = rotation(HALF_PI_FULL, z_axis);
    // A quarter turn sends y to -x, so the new x range is -1 to 0. The cosine of the rounded angle
    // is not exactly zero, hence the comparisons with a margin.
    box q = unit_box() * r;
    EXPECT_NEAR(q.x_range().start_pt(), -1, 1e-15);
    EXPECT_NEAR(q.x_range().end_pt(), 0, 1e-15);
    EXPECT_NEAR(q.y_range().start_pt(), 0, 1e-15);
    EXPECT_NEAR(q.y_range().end_pt(), 1, 1e-15);
}

TEST_F(BoxTest, UnboundedAndEmptyRangesSpreadThroughMatrices) {
    // The zero scaling and the matrix with a zero middle row are the telling cases: an infinite
    // range times zero still has to count as infinite, and an empty one as empty, rather than
    // shrinking to the point 0.
    matrix ms[] = {scaling(1.0), rotation(0.3, vector(1, 2, 3)), scaling(0.0),
                   matrix(vector(1, 0, 0), vector(0, 0, 0), vector(0, 0, 1))};
    for (matrix const &m : ms) {
        // An infinite y range: every new range sums a contribution of it.
        box b(interval(0, 1), all(), interval(2, 3));
        expect_infinite(b * m);
        // One empty range: three empty ranges.
        box e(interval(0, 1), interval(), interval(2, 3));
        box r = e * m;
        EXPECT_TRUE(r.x_range().empty());
        EXPECT_TRUE(r.y_range().empty());
        EXPECT_TRUE(r.z_range().empty());
    }
}

TEST_F(BoxTest, TimesTransform) {
    box b = unit_box();
    expect_box(b * translate_transf(vector(1, 2, 3)), 1, 2, 2, 3, 3, 4);
    expect_box(b * scale_transf(2), 0, 2, 0, 2, 0, 2);
    box c = b;
    // The left factor of a product applies first: x goes from 0 to 1, to 0 to 2, to 1 to 3.
    // Translating first would give 2 to 4.
    c *= scale_transf(2) * translate_transf(vector(1, 0, 0));
    expect_box(c, 1, 3, 0, 2, 0, 2);
    box r = b * (rotate_transf(HALF_PI_FULL, z_axis) * translate_transf(vector(1, 0, 0)));
    EXPECT_NEAR(r.x_range().start_pt(), 0, 1e-15);
    EXPECT_NEAR(r.x_range().end_pt(), 1, 1e-15);
}

TEST_F(BoxTest, Projection) {
    expect_iv(z_axis % unit_box(), finite_interval, 0, 1);
    expect_iv(unit_box() % z_axis, finite_interval, 0, 1);
    // The x range contributes 0 to sqrt(0.5) and the y range, having a negative factor, -sqrt(0.5)
    // to 0. Their sum is the expected interval.
    interval d = normalise(vector(1, -1, 0)) % unit_box();
    EXPECT_NEAR(d.start_pt(), -sqrt(0.5), 1e-15);
    EXPECT_NEAR(d.end_pt(), sqrt(0.5), 1e-15);
}

// A finite box along directions of every sign (zeros of both signs among them): the extent is
// the range of the corners' heights (the eight dot products, each within a rounding of it), and
// to the bit the ranges scaled and summed one by one; boxes with an unbounded or empty range
// keep the interval arithmetic's kinds.
TEST_F(BoxTest, ProjectionOfFiniteBoxes) {
    box const boxes[] = {box(position(-2, 0.5, 3), position(4, 1.5, 7)), box(position(1e6, -3e-4, -8), position(1e6, 2, -1)),
                         box(position(-1, -1, -1), position(1, 1, 1))};
    unit_vector const dirs[] = {z_axis, -x_axis, unit_vector(-0.0, 0.0, 1.0), normalise(vector(1, -2, 3)),
                                normalise(vector(-1, -1, -1)), normalise(vector(0.3, 0.0, -0.7))};
    for (box const &b : boxes)
        for (unit_vector const &u : dirs) {
            interval const got = u % b;
            // The ranges are summed in the order x, y, z. Floating-point addition depends on
            // order, so another order could differ in the last bits and fail the exact comparisons
            // below.
            interval const steps = b.x_range() * u.x() + b.y_range() * u.y() + b.z_range() * u.z();
            EXPECT_EQ(got.type(), finite_interval);
            EXPECT_EQ(got.start_pt(), steps.start_pt());
            EXPECT_EQ(got.end_pt(), steps.end_pt());
            // Start values beyond every height that occurs here, so the first corner replaces
            // both.
            double lo = 1e300, hi = -1e300;
            for (int k = 0; k < 8; ++k) {
                // Each bit of k picks the high or low end of one axis: bit 0 for x, bit 1 for y,
                // bit 2 for z. So k = 5 is high x, low y, high z.
                position const c(k & 1 ? b.high().x() : b.low().x(), k & 2 ? b.high().y() : b.low().y(),
                                 k & 4 ? b.high().z() : b.low().z());
                double const h = (c - position(0, 0, 0)) % u;
                lo = h < lo ? h : lo;
                hi = h > hi ? h : hi;
            }
            // The margin grows with the height, from 1e-9 near zero to about 1e-3 at 1e6, because
            // the rounding error of the sums grows in the same way.
            EXPECT_NEAR(got.start_pt(), lo, 1e-9 * (1.0 + fabs(lo)));
            EXPECT_NEAR(got.end_pt(), hi, 1e-9 * (1.0 + fabs(hi)));
        }
    box const half(below(0.0), interval(0, 1), interval(0, 1));
    // The x component of this direction is zero, yet the open upper end survives. Along -x the
    // sign flips the range, so the lower end becomes the open one.
    EXPECT_EQ((z_axis % half).type(), finite_below_interval);
    EXPECT_EQ((-x_axis % half).type(), finite_above_interval);
    box const hollow(interval(0, 1), interval(), interval(0, 1));
    EXPECT_TRUE((z_axis % hollow).empty());
}

TEST_F(BoxTest, FreeFunctions) {
    // BOX_null looks at x only.
    box ey(interval(0, 1), interval(), interval(0, 1));
    // The only empty range here is y, so the two tests disagree: BOX_null reports a box with
    // something in it while empty() finds nothing. They cannot be exchanged for one another.
    EXPECT_FALSE(BOX_null(ey));
    EXPECT_TRUE(ey.empty());
    EXPECT_TRUE(BOX_null(box()));
    EXPECT_FALSE(BOX_null(unit_box()));
    // enlarge_box of the default (empty) box: the enlarged corners are sorted.
    expect_box(enlarge_box(box(), 0.1), 0.1, 0.9, 0.1, 0.9, 0.1, 0.9);
    // Starts move down and ends move up by the amount, 0 - 0.5 and 1 + 0.5. On the empty range 1
    // to 0, an amount of 0.1 gives 0.9 and 0.1, and sorting these yields a box that is no longer
    // empty.
    expect_box(enlarge_box(unit_box(), 0.5), -0.5, 1.5, -0.5, 1.5, -0.5, 1.5);
    // BOX_nearpoint clamps each coordinate.
    position p = BOX_nearpoint(unit_box(), position(2, -1, 0.5));
    EXPECT_EQ(p.x(), 1);
    EXPECT_EQ(p.y(), 0);
    EXPECT_EQ(p.z(), 0.5);
    position m = BOX_midpoint(box(position(0, 2, 4), position(2, 4, 8)));
    EXPECT_EQ(m.x(), 1);
    EXPECT_EQ(m.y(), 3);
    EXPECT_EQ(m.z(), 6);
    // BOX_clash is inclusive: touching at a face with tol 0 clashes.
    struct Case {
        // A gap equal to the tolerance still clashes: the faces at 1 and 1.5 are 0.5 apart, which
        // tol 0.5 accepts and tol 0 refuses.
        box c;
        double tol;
        bool clash;
    } cases[] = {
        {box(position(1, 0, 0), position(2, 1, 1)), 0, true},
        {box(position(1.5, 0, 0), position(2, 1, 1)), 0, false},
        {box(position(1.5, 0, 0), position(2, 1, 1)), 0.5, true},
        {box(position(0, 0, -2), position(1, 1, -1)), 0, false},
        {box(position(0.2, 0.2, 0.2), position(0.3, 0.3, 0.3)), 0, true},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(BOX_clash(unit_box(), c.c, c.tol), c.clash);
        // The order of the boxes must not matter, so each row is tried both ways.
        EXPECT_EQ(BOX_clash(c.c, unit_box(), c.tol), c.clash);
    }
    EXPECT_TRUE(BOX_clash(unit_box(), position(1, 1, 1), 0));
    EXPECT_FALSE(BOX_clash(unit_box(), position(1.5, 1, 1), 0));
    // The tolerance applies to each axis by itself. This point is 0.5 off in both x and z, about
    // 0.71 away in a straight line, and still clashes with tol 0.5.
    EXPECT_TRUE(BOX_clash(unit_box(), position(1.5, 1, -0.5), 0.5));
    EXPECT_FALSE(BOX_clash(unit_box(), position(0.5, 0.5, -0.75), 0.5));
}

TEST_F(BoxTest, Debug) {
    box b(interval(0, 1), below(2), interval());
    // The prefix goes before the second and third lines only, so the caller supplies whatever
    // precedes the first. No newline follows the last range.
    EXPECT_EQ(written([&](FILE *fp) { b.debug("  ", fp); }), "0 : 1\n  2 : inf\n  empty");
    b.debug("", nullptr);
}

}  // namespace

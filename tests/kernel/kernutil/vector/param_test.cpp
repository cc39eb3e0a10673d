// parameters and parameter-space points, vectors, directions and boxes.

#include <gtest/gtest.h>

#include <type_traits>

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "tests/kernel/kernutil/vector/vector_test_support.h"

namespace {

using ParamTest = ValueTest;

// Exact comparison, without tolerance, so the inputs are chosen or written to give the same
// rounding as the code under test.
void expect_pp(par_pos const &p, double u, double v) {
    EXPECT_EQ(p.u, u);
    EXPECT_EQ(p.v, v);
}
void expect_pv(par_vec const &p, double u, double v) {
    EXPECT_EQ(p.u, u);
    EXPECT_EQ(p.v, v);
}
void expect_iv(interval const &i, interval_type k, double s, double e) {
    EXPECT_EQ(i.type(), k);
    EXPECT_EQ(i.start_pt(), s);
    EXPECT_EQ(i.end_pt(), e);
}

// Builds a new box on each call, so a test can modify its copy without touching another's, and the
// result is never the null box.
par_box unit_square() { return par_box(par_pos(0, 0), par_pos(1, 1)); }

// The sizes leave no room for padding or a virtual table pointer: two doubles for a point, vector
// or direction, two intervals for a box.
TEST_F(ParamTest, PlainData) {
    static_assert(sizeof(parameter) == sizeof(double));
    static_assert(sizeof(par_pos) == 2 * sizeof(double));
    static_assert(sizeof(par_vec) == 2 * sizeof(double));
    static_assert(sizeof(par_dir) == 2 * sizeof(double));
    static_assert(sizeof(par_box) == 2 * sizeof(interval));
    static_assert(std::is_trivially_copyable_v<parameter>);
    static_assert(std::is_trivially_copyable_v<par_pos>);
    static_assert(std::is_trivially_copyable_v<par_dir>);
    static_assert(std::is_trivially_copyable_v<par_box>);
}

TEST_F(ParamTest, Parameter) {
    parameter p = 2;
    parameter r = (p += 3);  // a separate parameter holding the new value
    EXPECT_EQ(double(p), 5);
    EXPECT_EQ(double(r), 5);
    // Changing r must leave p at 5, which shows that the compound assignment returned a value and
    // not a reference to p.
    r += 1;
    EXPECT_EQ(double(p), 5);
    // decltype does not evaluate its operand, so p is still 5 afterwards.
    static_assert(std::is_same_v<decltype(p += 1.0), parameter>);
    // These lines build on each other: 5 - 1 = 4, 4 * 2 = 8, 8 / 4 = 2. The checks below rely on p
    // being 2.
    EXPECT_EQ(double(p -= 1), 4);
    EXPECT_EQ(double(p *= 2), 8);
    EXPECT_EQ(double(p /= 4), 2);
    EXPECT_EQ(double(-p), -2);
    // Unary minus keeps the parameter type, whereas binary arithmetic yields a double.
    static_assert(std::is_same_v<decltype(-p), parameter>);
    parameter q = 3;
    // Arithmetic gives doubles, with parameters, doubles and ints on either side.
    static_assert(std::is_same_v<decltype(p + q), double>);
    static_assert(std::is_same_v<decltype(p * 2), double>);
    static_assert(std::is_same_v<decltype(2 * p), double>);
    EXPECT_EQ(p + q, 5);
    EXPECT_EQ(p - 1.5, 0.5);
    EXPECT_EQ(1.5 - p, -0.5);
    EXPECT_EQ(p * q, 6);
    EXPECT_EQ(p * 3, 6);
    EXPECT_EQ(3 * p, 6);
    EXPECT_EQ(q / p, 1.5);
    EXPECT_EQ(p + 1, 3);
    // Exact comparisons.
    EXPECT_TRUE(p < q);
    // A difference of 1e-10 already counts, so nearly equal parameters are not treated as equal
    // here.
    EXPECT_TRUE(p < 2.0000000001);
    EXPECT_FALSE(p < 2.0);
    EXPECT_TRUE(p <= 2.0);
    EXPECT_TRUE(1.9 < p);
    EXPECT_TRUE(q > p);
    EXPECT_TRUE(q >= 3);
    EXPECT_TRUE(4 >= q);
    double d = q;
    EXPECT_EQ(d, 3);
    EXPECT_EQ(written([](FILE *fp) { parameter(5e-7).debug(fp); }), "0");  // the distance printer
    EXPECT_EQ(written([](FILE *fp) { parameter(0.25).debug(fp); }), "0.25");
}

// Construction divides by the length, 3, 4 becoming 0.6, 0.8, unless the length is under resnor.
// Then the result is the zero direction, so a par_dir does not always have unit length.
TEST_F(ParamTest, Directions) {
    struct Case {
        double u, v;
        double du, dv;
    } cases[] = {
        {3, 4, 0.6, 0.8},
        {1e-11, 0, 0, 0},
        {0, -1e-10, 0, -1},  // the bound resnor is inclusive
        {-2, 0, -1, 0},
    };
    for (Case const &c : cases) {
        par_dir a(c.u, c.v);
        EXPECT_EQ(a.u, c.du);
        EXPECT_EQ(a.v, c.dv);
        // The array and par_vec constructors must normalise like the one taking two values; one
        // coordinate of each is compared.
        double arr[2] = {c.u, c.v};
        par_dir b(arr);
        EXPECT_EQ(b.u, c.du);
        par_dir e = par_vec(c.u, c.v);
        EXPECT_EQ(e.v, c.dv);
    }
    par_dir z;
    EXPECT_EQ(z.u, 0);
    EXPECT_EQ(z.v, 0);
    // -d is not normalised again; a par_vec copies a par_dir.
    par_dir d(3, 4);
    // Writing a field directly bypasses normalisation and leaves 2, 0.8. Normalising again on
    // negation would give a u of about -0.93 instead of -2.
    d.u = 2;
    par_dir n = -d;
    EXPECT_EQ(n.u, -2);
    EXPECT_EQ(n.v, -0.8);
    expect_pv(par_vec(d), 2, 0.8);
}

TEST_F(ParamTest, Operators) {
    par_pos p(1, 2), q(4, 6);
    par_vec a(1, 0), b(0, 1);
    expect_pp(p + a, 2, 2);
    expect_pp(a + p, 2, 2);
    expect_pp(p - b, 1, 1);
    // The difference of two points is a vector, while a point plus or minus a vector is again a
    // point.
    expect_pv(q - p, 3, 4);
    par_pos r = p;
    r += a;
    expect_pp(r, 2, 2);
    r -= b;
    expect_pp(r, 2, 1);
    // % is the inner product, 1 * 2 + 2 * 3 = 8, and accepts its operands in either order. The
    // cross product * below changes sign when they are exchanged.
    EXPECT_EQ(p % par_vec(2, 3), 8);
    EXPECT_EQ(par_vec(2, 3) % p, 8);
    EXPECT_EQ(p % par_dir(0, 1), 2);
    EXPECT_EQ(par_dir(0, 1) % p, 2);
    // The cross product a.u b.v - a.v b.u.
    EXPECT_EQ(a * b, 1);
    EXPECT_EQ(b * a, -1);
    EXPECT_EQ(par_vec(2, 3) % par_vec(4, 5), 23);
    expect_pv(-par_vec(2, 3), -2, -3);
    expect_pv(a + b, 1, 1);
    expect_pv(a - b, 1, -1);
    expect_pv(par_vec(2, 3) * 2, 4, 6);
    expect_pv(2 * par_vec(2, 3), 4, 6);
    expect_pv(par_vec(2, 3) / 2, 1, 1.5);
    // Step by step: (2, 3) + (1, 0) = (3, 3), minus (0, 1) = (3, 2), doubled (6, 4), divided by 4
    // (1.5, 1).
    par_vec c(2, 3);
    c += a;
    c -= b;
    c *= 2;
    c /= 4;
    expect_pv(c, 1.5, 1);
    EXPECT_EQ(par_vec(3, 4).len(), 5);
    EXPECT_EQ(par_vec(3, 4).len_sq(), 25);
    // The fraction is measured from the first point to the second, so 0.25 lies a quarter of the
    // way to (4, -8).
    expect_pp(interpolate(0.25, par_pos(0, 0), par_pos(4, -8)), 1, -2);
    expect_pp(par_pos_midpoint(par_pos(0, 2), par_pos(2, -4)), 1, -1);
    double arr[2] = {5, 6};
    expect_pp(par_pos(arr), 5, 6);
    expect_pv(par_vec(arr), 5, 6);
}

// The two corners may be any opposite pair, as each axis is sorted by itself: u 2, 1 becomes [1,
// 2] while v 0, 3 stays. A single point gives two ranges of zero length, and the default box has
// both ranges empty.
TEST_F(ParamTest, BoxConstruction) {
    par_box b(par_pos(2, 0), par_pos(1, 3));
    expect_iv(b.u_range(), finite_interval, 1, 2);
    expect_iv(b.v_range(), finite_interval, 0, 3);
    expect_pp(b.low(), 1, 0);
    expect_pp(b.high(), 2, 3);
    expect_pp(b.mid(), 1.5, 1.5);
    par_box pt(par_pos(1, 2));
    expect_iv(pt.u_range(), finite_interval, 1, 1);
    expect_iv(pt.v_range(), finite_interval, 2, 2);
    par_box d;
    EXPECT_TRUE(d.u_range().empty());
    EXPECT_TRUE(d.v_range().empty());
    par_box two(interval(0, 1), interval(5, 6));
    expect_iv(two.v_range(), finite_interval, 5, 6);
    expect_pp(par_box_midpoint(two), 0.5, 5.5);
}

TEST_F(ParamTest, NearPoint) {
    // The open end of this u range is stored as 0, a copy of the start. Clamping must ask whether
    // an upper bound exists, or u = 7 would be pulled back to 0.
    par_box half(interval(finite_below_interval, 0.0, NULL_REF), interval(0, 1));
    struct Case {
        par_box b;
        par_pos p, near;
    } cases[] = {
        {unit_square(), {2, -1}, {1, 0}},
        {unit_square(), {0.5, 0.25}, {0.5, 0.25}},
        {half, {-5, 0.5}, {0, 0.5}},
        {half, {7, 0.5}, {7, 0.5}},  // no upper u bound
        {half, {7, 3}, {7, 1}},
    };
    // Each coordinate is clamped on its own, so a point outside on both axes lands on a corner:
    // (2, -1) goes to (1, 0).
    for (Case const &c : cases)
        expect_pp(par_box_nearpoint(c.b, c.p), c.near.u, c.near.v);
    par_box const &n = NULL_REF;
    expect_pp(par_box_nearpoint(n, par_pos(1e30, -1e30)), 1e30, -1e30);
}

TEST_F(ParamTest, TheNullBoxIsTheWholeParameterSpace) {
    par_box const &n = NULL_REF;
    EXPECT_TRUE(is_null_ref(n));
    EXPECT_FALSE(is_null_ref(unit_square()));
    EXPECT_TRUE(n.u_range().infinite());
    EXPECT_TRUE(n.v_range().infinite());
    // It contains every point and every box, and overlaps every box.
    for (par_pos p : {par_pos(0, 0), par_pos(1e30, -1e30), par_pos(-7, 3)}) {
        EXPECT_TRUE(n >> p);
        EXPECT_TRUE(p << n);
    }
    par_box far(par_pos(100, 100), par_pos(200, 200));
    // Pointers keep the address of the null box. An array of boxes would hold a copy, which is an
    // ordinary box, and the null case would go untested.
    par_box const *boxes[] = {&far, &n};
    for (par_box const *c : boxes) {
        EXPECT_TRUE(n >> *c);
        EXPECT_EQ(n && *c, 1);
        EXPECT_EQ(*c && n, 1);
    }
    // The null box overlaps even an empty box, unlike a null interval, which does not overlap an
    // empty one. The null test comes before the ranges are compared.
    EXPECT_EQ(n && par_box(), 1);
    EXPECT_FALSE(unit_square() >> n);
    EXPECT_TRUE(unit_square() << n);
    // & with one null copies the other; both null: two infinite intervals.
    par_box i = unit_square() & n;
    expect_iv(i.u_range(), finite_interval, 0, 1);
    i = n & far;
    expect_iv(i.u_range(), finite_interval, 100, 200);
    i = n & n;
    // The result is a value with its own address, so it is no longer null although it covers the
    // same region.
    EXPECT_FALSE(is_null_ref(i));
    EXPECT_TRUE(i.u_range().infinite());
    EXPECT_TRUE(i.v_range().infinite());
    par_box j = unit_square();
    j &= n;
    expect_iv(j.v_range(), finite_interval, 0, 1);
    EXPECT_EQ(written([&](FILE *fp) { n.debug("  ", fp); }), "NULL");
    // All users share this one object, so a write through it would change the meaning of each
    // omitted box that follows.
    EXPECT_TRUE(n.u_range().infinite());  // the sentinel is left as it was
}

// Box operators act on the two ranges separately. For b & c, u is [0, 1] & [0.5, 2] = [0.5, 1] and
// v is [0, 1] & [-1, 0.5] = [0, 0.5].
TEST_F(ParamTest, BoxOperators) {
    par_box b = unit_square();
    par_box c(par_pos(0.5, -1), par_pos(2, 0.5));
    par_box i = b & c;
    expect_iv(i.u_range(), finite_interval, 0.5, 1);
    expect_iv(i.v_range(), finite_interval, 0, 0.5);
    par_box u = b | c;
    expect_iv(u.u_range(), finite_interval, 0, 2);
    expect_iv(u.v_range(), finite_interval, -1, 1);
    par_box x = b;
    x |= c;
    expect_iv(x.v_range(), finite_interval, -1, 1);
    x = b;
    x &= c;
    expect_iv(x.u_range(), finite_interval, 0.5, 1);
    EXPECT_EQ(b && c, 1);
    // Both axes have to overlap. Here v does, but the u gap of 0.5 is enough to give 0; the next
    // line's gap of 5e-7 lies within tolerance.
    EXPECT_EQ(b && par_box(par_pos(1.5, 0), par_pos(2, 1)), 0);
    EXPECT_EQ(b && par_box(par_pos(1 + 5e-7, 0), par_pos(2, 1)), 1);
    EXPECT_TRUE(b >> par_pos(1.0000005, 0.5));
    EXPECT_FALSE(b >> par_pos(1.000002, 0.5));
    EXPECT_TRUE(par_pos(0.5, 0.5) << b);
    EXPECT_TRUE(b >> par_box(par_pos(0.2, 0.2), par_pos(0.8, 0.8)));
    EXPECT_FALSE(b >> c);
    EXPECT_TRUE(par_box(par_pos(0.2, 0.2), par_pos(0.8, 0.8)) << b);
    par_box s = b + par_vec(1, 2);
    expect_iv(s.u_range(), finite_interval, 1, 2);
    expect_iv(s.v_range(), finite_interval, 2, 3);
    s = par_vec(1, 2) + b;
    expect_iv(s.v_range(), finite_interval, 2, 3);
    s = b - par_vec(1, 2);
    expect_iv(s.u_range(), finite_interval, -1, 0);
    // v goes from [-2, -1] to [-1, 0] and then to [-3, -2].
    s += par_vec(1, 1);
    s -= par_vec(0, 2);
    expect_iv(s.v_range(), finite_interval, -3, -2);
    // The range of the projection of the box onto a direction.
    interval pr = par_dir(3, 4) % b;
    // The direction is normalised to 0.6, 0.8, so the corners (0, 0) and (1, 1) give the extremes.
    // The upper one is written as a sum because the comparison is exact.
    expect_iv(pr, finite_interval, 0, 0.6 + 0.8);
    pr = b % par_dir(-1, 0);
    // A negative component exchanges the ends: u from 0 to 1 projects to -1 to 0.
    expect_iv(pr, finite_interval, -1, 0);
}

// Coordinates go through a printer that shows tiny values such as 5e-7 as 0, unlike interval
// bounds. For a box, the leader string goes before the second line only.
TEST_F(ParamTest, Debug) {
    EXPECT_EQ(written([](FILE *fp) { par_pos(1, -2.5).debug(fp); }), "1, -2.5");
    EXPECT_EQ(written([](FILE *fp) { par_pos(1, 5e-7).debug(fp); }), "1, 0");
    EXPECT_EQ(written([](FILE *fp) { par_vec(3e-7, 0.5).debug(fp); }), "0, 0.5");
    EXPECT_EQ(written([](FILE *fp) { par_box(par_pos(0, 0), par_pos(1, 3)).debug("  ", fp); }), "0 : 1\n  0 : 3");
    // A null stream has to be accepted by each of the three types, and the test passes if the
    // calls return.
    par_pos(1, 2).debug(nullptr);
    par_vec(1, 2).debug(nullptr);
    par_box().debug("", nullptr);
}

}  // namespace

// Bounded surfaces: the factory's choice of kind and snapping, the kinds and numbering of the
// four sides on every analytic surface, periodicity, the typical normal size, enclosure of
// points (sides, corners, poles, apexes, null ranges), nearest sides, safe ranges, offset
// lines, trimming back from a pole or an apex, and the internal boundaries of spline surfaces.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

namespace {

using surface_test::expect_near;
using BoundedSurfaceTest = surface_test::SurfaceTest;
using bsf_ptr = std::unique_ptr<BOUNDED_SURFACE>;

// The result owns the bounded surface but not s, whose address is kept and handed back by sf().
// The surface must therefore outlive the pointer, which is why the tests declare their surfaces
// first.
bsf_ptr make(surface const &s, interval u, interval v) {
    return bsf_ptr(BSF_make_bounded_surface(&s, par_box(u, v)));
}

// One whole turn in v, and the u range of a sphere from pole to pole. Together they give a box
// whose v sides are a seam and whose u sides are points.
interval const full_v(-PI, PI);
interval const full_lat(-HALF_PI, HALF_PI);

// P(u, v) = (u, v, u v) over [0, 1] × [0, 2]: |Pu × Pv| = sqrt(1 + u² + v²).
class saddle_surface : public surface_test::plain_test_surface {
public:
    surface *make_copy() const override { return new saddle_surface(*this); }
    void eval(par_pos const &uv, position &pos, vector *first, vector *second) const override {
        // Callers may want derivatives without a position, or the reverse, so each output is
        // tested before it is written.
        if (!is_null_ref(pos))
            pos = position(uv.u, uv.v, uv.u * uv.v);
        if (first) {
            // The cross product of these two is (-v, -u, 1), which gives the length stated above
            // the class.
            first[0] = vector(1, 0, uv.v);
            first[1] = vector(0, 1, uv.u);
        }
        if (second) {
            second[0] = vector(0, 0, 0);
            second[1] = vector(0, 0, 1);
            second[2] = vector(0, 0, 0);
        }
    }
    interval param_range_u(box const &) const override { return interval(0, 1); }
    interval param_range_v(box const &) const override { return interval(0, 2); }
};

// A spline-typed surface, the plane z = 0 over [0, 1]², with discontinuities in v of orders 1
// (0.25, 0.5) and 2 (0.75) and in u of order 1 (0.5), counting every question about them. It
// gives no parameter line at v = 0.5. Periodic in v with period 1 when asked.
class counting_spline : public surface_test::plain_test_surface {
public:
    // Set this before the bounded surface is made, since the v range, the period and hence the
    // box's periodicity follow from it.
    int periodic = 0;
    // Mutable because the two discontinuity queries that raise it are const. A test compares its
    // value before and after a deletion.
    mutable int asked = 0;
    surface *make_copy() const override { return new counting_spline(*this); }
    int type() const override { return 10; }
    char const *type_name() const override { return "counting-spline"; }
    int parametric() const override { return 1; }
    void eval(par_pos const &uv, position &pos, vector *first, vector *second) const override {
        if (!is_null_ref(pos))
            pos = position(uv.u, uv.v, 0.0);
        if (first) {
            first[0] = vector(1, 0, 0);
            first[1] = vector(0, 1, 0);
        }
        if (second)
            second[0] = second[1] = second[2] = vector(0, 0, 0);
    }
    interval param_range_u(box const &) const override { return interval(0, 1); }
    interval param_range_v(box const &) const override {
        // The periodic form starts at 0 and has no upper end, so a box such as [2.25, 3.25], more
        // than two periods up, still lies within the natural range.
        return periodic ? interval(finite_below_interval, 0.0, NULL_REF) : interval(0, 1);
    }
    int periodic_v() const override { return periodic; }
    double param_period_v() const override { return periodic ? 1.0 : 0.0; }
    // The arrays are static, so the pointer stays valid after the call and the caller frees
    // nothing. An order other than 1 or 2 gives a count of 0 and a null pointer.
    double const *discontinuities_v(int &n, int order) const override {
        ++asked;
        static double const o1[] = {0.25, 0.5}, o2[] = {0.75};
        n = order == 1 ? 2 : order == 2 ? 1 : 0;
        return order == 1 ? o1 : order == 2 ? o2 : nullptr;
    }
    double const *discontinuities_u(int &n, int order) const override {
        ++asked;
        static double const o1[] = {0.5};
        n = order == 1 ? 1 : 0;
        return order == 1 ? o1 : nullptr;
    }
    // The line starts at u = 0 and runs along x at unit scale, so its own parameter equals u. The
    // null at 0.5 lets a test see a discontinuity that is counted but has no curve. The comparison
    // is exact, so 2.5, the same value two periods up, does get a line.
    curve *u_param_line(double v) const override {
        if (v == 0.5)
            return nullptr;
        return new straight(position(0, v, 0), x_axis, 1.0);
    }
    curve *v_param_line(double u) const override { return new straight(position(u, 0, 0), y_axis, 1.0); }
};

// The sine of the half angle is 0.6 and the base radius 2. The section scales with 1 + 0.6 u,
// which reaches zero at u = -1 / 0.6, about -1.667; that is the value cone_apex() returns.
cone circular_cone() { return cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.6, 0.8); }
double cone_apex() { return -1.0 / 0.6; }

// ---------------------------------------------------------------- factory

TEST_F(BoundedSurfaceTest, FactoryChoosesTheKindByType) {
    plane p(position(0, 0, 0), z_axis);
    sphere s(position(0, 0, 0), 2.0);
    cone k = circular_cone();
    torus t(position(0, 0, 0), z_axis, 5.0, 1.0);
    saddle_surface other;
    counting_spline spl;
    struct kind_case {
        surface const *s;
        bool para;
    } const cases[] = {{&p, false}, {&s, false}, {&k, false}, {&t, false}, {&other, false}, {&spl, true}};
    for (auto const &c : cases) {
        // The box [0, 0.5] by [0, 0.5] lies inside the natural range of each of the six surfaces,
        // so one box serves them all.
        bsf_ptr b(BSF_make_bounded_surface(c.s, par_box(interval(0, 0.5), interval(0, 0.5))));
        ASSERT_NE(b, nullptr);
        // The two casts are checked as opposites: a surface must give one kind and not the other.
        EXPECT_EQ(dynamic_cast<BOUNDED_PARA_SURFACE *>(b.get()) != nullptr, c.para) << c.s->type();
        EXPECT_EQ(dynamic_cast<BOUNDED_IMPL_SURFACE *>(b.get()) != nullptr, !c.para) << c.s->type();
        // This compares addresses: the bounded surface refers to the caller's surface and not to a
        // copy.
        EXPECT_EQ(b->sf(), c.s);
        EXPECT_EQ(b->number_of_parametric_boundaries(), 4);
        EXPECT_NE(b->root(), nullptr);
    }
    EXPECT_EQ(BSF_make_bounded_surface(nullptr, par_box(interval(0, 1), interval(0, 1))), nullptr);
}

TEST_F(BoundedSurfaceTest, FactorySnapsLimitsWithinResnorOfTheNaturalRange) {
    sphere s(position(0, 0, 0), 2.0);
    // The four rows are: both ends within resnor of a pole, which snap; both ends 2 resnor away,
    // which stay as given; one end exactly on a pole; and neither end near one. The comparisons
    // are exact because a snapped limit must equal the pole's parameter, not merely come close to
    // it.
    struct snap_case {
        double lo, hi;        // given u limits
        double want_lo, want_hi;
    } const cases[] = {
        {-HALF_PI + 0.5 * resnor, HALF_PI - 0.5 * resnor, -HALF_PI, HALF_PI},
        {-HALF_PI + 2 * resnor, HALF_PI - 2 * resnor, -HALF_PI + 2 * resnor, HALF_PI - 2 * resnor},
        {-HALF_PI, 0.5, -HALF_PI, 0.5},
        {-1.0, 1.0, -1.0, 1.0},
    };
    for (auto const &c : cases) {
        bsf_ptr b = make(s, interval(c.lo, c.hi), interval(0, 1));
        EXPECT_EQ(b->lo_u(), c.want_lo);
        EXPECT_EQ(b->hi_u(), c.want_hi);
    }
    // A cone's natural u range is open above: only the apex end snaps.
    cone k = circular_cone();
    bsf_ptr b = make(k, interval(cone_apex() + 0.5 * resnor, 2.0), interval(0, 1));
    EXPECT_EQ(b->lo_u(), cone_apex());
    EXPECT_EQ(b->hi_u(), 2.0);
    // The snap put the low u limit exactly on the apex, so side 2 has shrunk to a point.
    EXPECT_TRUE(b->boundary(2)->degenerate());
    EXPECT_EQ(b->boundary(2), b->boundary(2));  // built once
    // No box at all: the natural range, open where it is open.
    bsf_ptr whole(BSF_make_bounded_surface(&s, NULL_REF));
    EXPECT_EQ(whole->lo_u(), -HALF_PI);
    EXPECT_EQ(whole->hi_u(), HALF_PI);
    EXPECT_EQ(whole->periodicity(), 2);
    // An unbounded u interval is cut to the cone's own range, which begins at the apex and has no
    // upper end; the v interval is kept as given.
    bsf_ptr open(BSF_make_bounded_surface(&k, par_box(unbounded_interval(), interval(0, 1))));
    EXPECT_EQ(open->lo_u(), cone_apex());
    EXPECT_TRUE(open->range().u_range().finite_below());
}

// ---------------------------------------------------------------- sides

constexpr BOUNDARY_TYPE G = BDY_GEOMETRIC, D = BDY_DEGENERATE, P = BDY_PERIODIC;

// Sides are numbered 0 for high u, 1 for high v, 2 for low u and 3 for low v. A closed v range
// turns sides 1 and 3 periodic, and a pole or apex at a u limit turns side 0 or 2 degenerate.
// Periodicity adds 1 for u and 2 for v, so the whole torus gives 3. The last two rows fix the
// tolerance: half a resabs over a period still counts as closed, 2 resabs does not.
TEST_F(BoundedSurfaceTest, KindsOfTheFourSidesOnEachSurface) {
    plane pl(position(0, 0, 0), z_axis);
    sphere sp(position(1, 0, 0), 2.0);
    cone k = circular_cone();
    cone cyl(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    torus tor(position(0, 0, 0), z_axis, 5.0, 1.0);
    struct side_case {
        char const *what;
        surface const *s;
        interval u, v;
        BOUNDARY_TYPE kind[4];
        int periodicity;
    } const cases[] = {
        {"plane", &pl, interval(0, 2), interval(1, 4), {G, G, G, G}, 0},
        {"whole sphere", &sp, full_lat, full_v, {D, P, D, P}, 2},
        {"sphere lune", &sp, full_lat, interval(-1, 1), {D, G, D, G}, 0},
        {"sphere band", &sp, interval(-1, 1), full_v, {G, P, G, P}, 2},
        {"cone to the apex", &k, interval(cone_apex(), 1.0), full_v, {G, P, D, P}, 2},
        {"cone piece", &k, interval(-1.0, 1.0), interval(0, 1), {G, G, G, G}, 0},
        {"cylinder", &cyl, interval(-1, 1), full_v, {G, P, G, P}, 2},
        {"whole torus", &tor, interval(-PI, PI), full_v, {P, P, P, P}, 3},
        {"torus ring", &tor, interval(0, 1), full_v, {G, P, G, P}, 2},
        {"torus v a little over a period", &tor, interval(0, 1), interval(-PI, PI + 0.5 * resabs), {G, P, G, P}, 2},
        {"torus v more than a period", &tor, interval(0, 1), interval(-PI, PI + 2 * resabs), {G, G, G, G}, 0},
    };
    for (auto const &c : cases) {
        bsf_ptr b = make(*c.s, c.u, c.v);
        EXPECT_EQ(b->periodicity(), c.periodicity) << c.what;
        EXPECT_EQ(b->periodic_u(), (c.periodicity & 1) != 0) << c.what;
        EXPECT_EQ(b->periodic_v(), c.periodicity > 1) << c.what;
        // The expected counts are tallied from the table, so a new row needs no totals of its own.
        int ndeg = 0, ngeo = 0;
        for (int i = 0; i < 4; ++i) {
            BOUNDARY *bd = b->boundary(i);
            ASSERT_NE(bd, nullptr);
            EXPECT_EQ(bd->type(), c.kind[i]) << c.what << " side " << i;
            EXPECT_EQ(bd->index(), i);
            EXPECT_EQ(bd->bsf(), b.get());
            ndeg += c.kind[i] == D;
            ngeo += c.kind[i] == G;
            if (c.kind[i] == G) {
                EXPECT_NE(static_cast<GEOMETRIC_BOUNDARY *>(bd)->cu(), nullptr);
            }
        }
        EXPECT_EQ(b->number_of_degenerate_boundaries(), ndeg) << c.what;
        EXPECT_EQ(b->number_of_geometric_boundaries(), ngeo) << c.what;
        EXPECT_EQ(b->regular(), ndeg == 0) << c.what;
        // Degenerate and geometric sides each have a numbering of their own from 0, so the count
        // itself is the first index past the end and must give null.
        EXPECT_EQ(b->degenerate_boundary(ndeg), nullptr);
        EXPECT_EQ(b->geometric_boundary(ngeo), nullptr);
        if (ndeg > 0) {
            EXPECT_TRUE(b->degenerate_boundary(ndeg - 1)->degenerate());
        }
        EXPECT_EQ(b->boundary(4), nullptr);
        EXPECT_EQ(b->boundary(-1), nullptr);
    }
}

TEST_F(BoundedSurfaceTest, ACylinderNeverHasADegenerateSide) {
    // A cylinder's apex parameter is null, whatever the limits.
    cone cyl(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    // The first value is where circular_cone() has its apex; on a cylinder the same limit must
    // mean nothing.
    for (double lo : {-1.0 / 0.6, 0.0, -1e6}) {
        bsf_ptr b = make(cyl, interval(lo, lo + 1.0), full_v);
        EXPECT_EQ(b->number_of_degenerate_boundaries(), 0) << lo;
    }
}

TEST_F(BoundedSurfaceTest, SideNumberingEndsAndInteriorSide) {
    plane p(position(0, 0, 0), z_axis);
    bsf_ptr b = make(p, interval(0, 2), interval(1, 4));
    // Sides run towards rising u or v, never around the box. Side 0 climbs in v at u = 2, with the
    // box on its left; side 1 runs along u at v = 4, with the box on its right. Code that needs a
    // closed loop must reverse two of the sides.
    struct number_case {
        par_pos start, end;
        int left;
    } const cases[4] = {
        {{2, 1}, {2, 4}, 1},
        {{0, 4}, {2, 4}, 0},
        {{0, 1}, {0, 4}, 0},
        {{0, 1}, {2, 1}, 1},
    };
    par_pos const inside(1.0, 2.5);
    for (int i = 0; i < 4; ++i) {
        BOUNDARY *bd = b->boundary(i);
        EXPECT_EQ(bd->uv0().u, cases[i].start.u) << i;
        EXPECT_EQ(bd->uv0().v, cases[i].start.v) << i;
        EXPECT_EQ(bd->uv1().u, cases[i].end.u) << i;
        EXPECT_EQ(bd->uv1().v, cases[i].end.v) << i;
        EXPECT_EQ(bd->sf_on_left(), cases[i].left) << i;
        EXPECT_EQ(bd->u_boundary(), i == 1 || i == 3) << i;
        // The interior has s > 0 exactly when the surface is on the left.
        EXPECT_EQ(bd->uv_to_rs(inside).v > 0.0, cases[i].left == 1) << i;
        EXPECT_EQ(bd->trimmed(), 0);
    }
}

// ---------------------------------------------------------------- sizes and ranges

TEST_F(BoundedSurfaceTest, TypicalNormalSizeMatchesTheSurfaceWhereItIsKnown) {
    plane p(position(0, 0, 0), z_axis);
    p.u_deriv = vector(3, 0, 0);
    // The negative radius shows that the size does not take the radius's sign: R squared is 9.
    sphere s(position(0, 0, 0), -3.0);
    torus t(position(0, 0, 0), z_axis, 5.0, 1.5);
    cone k = circular_cone();
    // Each against |Pu × Pv| where the surface attains that size.
    struct size_case {
        surface const *s;
        par_pos where;
    } const cases[] = {
        {&p, {0.3, 0.7}},                 // everywhere |U|²
        {&s, {0.0, 0.4}},                 // the equator: R²
        {&t, {HALF_PI_FULL, 0.4}},        // the top of the tube: R r
        {&k, {0.0, 1.1}},                 // the base circle: |M|²
    };
    // The box need not contain the point compared with: the torus value R r = 7.5 is attained at u
    // = pi / 2, outside [-0.5, 0.5]. The size thus describes the surface and not the box.
    for (auto const &c : cases) {
        bsf_ptr b = make(*c.s, interval(-0.5, 0.5), interval(0, 1));
        vector first[2];
        position P;
        c.s->eval(c.where, P, first, nullptr);
        // Between vectors, * is the cross product, so this is the length of the surface normal
        // before scaling.
        EXPECT_NEAR(b->typical_Pu_x_Pv(), (first[0] * first[1]).len(), 1e-9) << c.s->type();
        EXPECT_EQ(b->typical_Pu_x_Pv(), b->typical_Pu_x_Pv());
    }
    // Any other surface: the largest at three sample points of its natural range.
    saddle_surface other;
    bsf_ptr b = make(other, interval(0, 1), interval(0, 2));
    // The largest sample lies at 0.8 of each range, (0.8, 1.6), where the length is sqrt(4.2),
    // about 2.049.
    EXPECT_NEAR(b->typical_Pu_x_Pv(), sqrt(1 + 0.8 * 0.8 + 1.6 * 1.6), 1e-12);
    EXPECT_EQ(b->accurate_derivs(), other.accurate_derivs(NULL_REF));
}

TEST_F(BoundedSurfaceTest, AcceptableNormalLengthIsStrictlyAboveTheScaledSize) {
    plane p(position(0, 0, 0), z_axis);
    p.u_deriv = vector(2, 0, 0);
    bsf_ptr b = make(p, interval(0, 1), interval(0, 1));
    ASSERT_NEAR(b->typical_Pu_x_Pv(), 4.0, 1e-15);
    // The typical size is 4, which puts the limit at 4e-9. One value lies just above it, one just
    // below, and the third is the limit itself, which is refused.
    EXPECT_TRUE(acceptable_normal_length(4.1e-9, *b));
    EXPECT_FALSE(acceptable_normal_length(3.9e-9, *b));
    EXPECT_FALSE(acceptable_normal_length(1e-9 * b->typical_Pu_x_Pv(), *b));
}

TEST_F(BoundedSurfaceTest, NullRanges) {
    plane p(position(0, 0, 0), z_axis);
    // A range counts as null when it is shorter than resnor, not just when its ends are equal. The
    // results work as bits, 1 for u and 2 for v, which the masks below rely on.
    struct range_case {
        interval u, v;
        BSF_null_range want;
    } const cases[] = {
        {interval(0, 1), interval(0, 1), BSF_VALID_RANGES},
        {interval(1, 1 + 0.5 * resnor), interval(0, 1), BSF_NULL_U_RANGE},
        {interval(0, 1), interval(2, 2), BSF_NULL_V_RANGE},
        {interval(1, 1), interval(2, 2), BSF_NULL_U_AND_V_RANGES},
    };
    for (auto const &c : cases) {
        bsf_ptr b = make(p, c.u, c.v);
        EXPECT_EQ(b->null_range(), c.want);
        EXPECT_EQ(b->valid_ranges(), c.want == BSF_VALID_RANGES);
        EXPECT_EQ(b->null_u_range(), (c.want & 1) != 0);
        EXPECT_EQ(b->null_v_range(), (c.want & 2) != 0);
        EXPECT_EQ(b->null_u_and_v_ranges(), c.want == BSF_NULL_U_AND_V_RANGES);
    }
}

TEST_F(BoundedSurfaceTest, ClosestSidesPreferHighEndsAndU) {
    plane p(position(0, 0, 0), z_axis);
    bsf_ptr b = make(p, interval(0, 2), interval(0, 2));
    // Each row gives one u side and one v side, the nearer first. At (1, 1) all four sides are 1
    // away, and the ties go to the high ends and to u before v: 0, then 1. At (1.0, 0.1) side 3 is
    // nearest, and the tie in u falls to side 0.
    struct near_case {
        par_pos uv;
        int i1, i2;
    } const cases[] = {
        {{1.0, 1.0}, 0, 1}, {{0.1, 1.0}, 2, 1}, {{1.0, 0.1}, 3, 0}, {{1.9, 1.5}, 0, 1}, {{0.5, 1.8}, 1, 2},
    };
    for (auto const &c : cases) {
        // -9 is no side index and not the -1 used for no side, so an output left unwritten shows
        // up as a failure.
        int i1 = -9, i2 = -9;
        b->closest_parametric_boundaries(c.uv, i1, i2);
        EXPECT_EQ(i1, c.i1) << c.uv.u << " " << c.uv.v;
        EXPECT_EQ(i2, c.i2) << c.uv.u << " " << c.uv.v;
    }
}

TEST_F(BoundedSurfaceTest, AWholePeriodInVIsNoEdge) {
    torus t(position(0, 0, 0), z_axis, 5.0, 1.0);
    bsf_ptr b = make(t, interval(0, 1), full_v);
    // v = 10 is far beyond pi, but a closed direction has no edge to cross; u = 1.5 past a limit
    // of 1 does count as outside.
    SVEC far_v(b.get(), par_pos(0.5, 10.0));
    EXPECT_FALSE(b->exterior(far_v));
    SVEC far_u(b.get(), par_pos(1.5, 0.0));
    EXPECT_TRUE(b->exterior(far_u));
    par_vec d1(0, 0), d2(0, 0);
    SVEC near_lo(b.get(), par_pos(0.2, 1.0));
    b->distance_from_boundary(d1, d2, near_lo);
    // The v distance is null since there is no v side to reach. The u distance is the side minus
    // the point: 0 - 0.2 = -0.2.
    EXPECT_EQ(d1.u, null);
    EXPECT_EQ(d1.v, null);
    EXPECT_NEAR(d2.u, -0.2, 1e-15);
    EXPECT_EQ(d2.v, 0.0);
    par_box const safe = b->safe_range();
    EXPECT_TRUE(safe.v_range().infinite());
    EXPECT_EQ(safe.u_range().start_pt(), 0.0);
    EXPECT_EQ(safe.u_range().end_pt(), 1.0);
}

TEST_F(BoundedSurfaceTest, DistanceFromTheNearestSides) {
    plane p(position(0, 0, 0), z_axis);
    bsf_ptr b = make(p, interval(0, 2), interval(1, 4));
    SVEC sv(b.get(), par_pos(1.5, 1.25));
    par_vec d1(0, 0), d2(0, 0);
    // Here too d1 moves in v and d2 in u, each signed from the point to its side: 1 - 1.25 = -0.25
    // and 2 - 1.5 = 0.5.
    b->distance_from_boundary(d1, d2, sv);
    EXPECT_EQ(d1.u, 0.0);
    EXPECT_NEAR(d1.v, -0.25, 1e-15);
    EXPECT_NEAR(d2.u, 0.5, 1e-15);
    EXPECT_EQ(d2.v, 0.0);
}

TEST_F(BoundedSurfaceTest, SafeRangeStepsOffThePoles) {
    double const R = 2.5;
    sphere s(position(0, 0, 0), R);
    bsf_ptr b = make(s, full_lat, interval(-1, 1));
    par_box const safe = b->safe_range();
    // |Pu| at a pole is the radius.
    EXPECT_NEAR(safe.u_range().start_pt(), -HALF_PI + resabs / R, 1e-15);
    EXPECT_NEAR(safe.u_range().end_pt(), HALF_PI - resabs / R, 1e-15);
    EXPECT_EQ(safe.v_range().start_pt(), -1.0);
    EXPECT_EQ(safe.v_range().end_pt(), 1.0);
}

TEST_F(BoundedSurfaceTest, OffsetSideLines) {
    plane p(position(0, 0, 0), z_axis);
    bsf_ptr b = make(p, interval(0, 2), interval(1, 4));
    struct offset_case {
        int i;
        par_pos start, end;
    } const cases[] = {
        {0, {1.5, 1}, {1.5, 4}}, {1, {0, 3.5}, {2, 3.5}}, {2, {0.5, 1}, {0.5, 4}}, {3, {0, 1.5}, {2, 1.5}},
    };
    for (auto const &c : cases) {
        curve *cu = nullptr;
        interval range;
        par_pos s0(0, 0), s1(0, 0);
        // The offset goes into the box: side 0 moves from u = 2 to 1.5 and side 2 from u = 0 to
        // 0.5, while each line keeps the full length of its side. The function hands over a new
        // curve, deleted at the end of the loop body, and the range whose ends map to s0 and s1.
        b->offset_boundary_curve(c.i, 0.5, cu, range, s0, s1);
        ASSERT_NE(cu, nullptr);
        EXPECT_EQ(s0.u, c.start.u);
        EXPECT_EQ(s0.v, c.start.v);
        EXPECT_EQ(s1.u, c.end.u);
        EXPECT_EQ(s1.v, c.end.v);
        expect_near(cu->eval_position(range.start_pt()), p.eval_position(s0), 1e-12);
        expect_near(cu->eval_position(range.end_pt()), p.eval_position(s1), 1e-12);
        delete cu;
    }
}

// ---------------------------------------------------------------- enclosure

TEST_F(BoundedSurfaceTest, EnclosureOfPointsOnAPlaneBox) {
    plane p(position(0, 0, 0), z_axis);
    bsf_ptr b = make(p, interval(0, 2), interval(1, 4));
    // At a corner the u side comes first: (2, 4) gives 0 and 1. The last row lies 1e-8 beyond u =
    // 2, within the tolerance of 1e-6, so it is on the boundary and still exterior.
    struct enclosure_case {
        par_pos uv;
        BSF_enclosure want;
        int i1, i2;
    } const cases[] = {
        {{1.0, 2.5}, BSF_INSIDE, -1, -1},       {{2.0, 2.5}, BSF_ON_BOUNDARY, 0, -1},
        {{1.0, 4.0}, BSF_ON_BOUNDARY, 1, -1},   {{2.0, 4.0}, BSF_ON_BOUNDARY, 0, 1},
        {{0.0, 1.0}, BSF_ON_BOUNDARY, 2, 3},    {{3.0, 2.0}, BSF_OUTSIDE, -1, -1},
        {{1.0, 0.5}, BSF_OUTSIDE, -1, -1},      {{2.0 + 1e-8, 2.0}, BSF_ON_BOUNDARY, 0, -1},
    };
    for (auto const &c : cases) {
        SVEC sv(b.get(), c.uv);
        int i1 = -9, i2 = -9;
        EXPECT_EQ(b->on_boundary(sv, i1, i2, 1e-6), c.want) << c.uv.u << " " << c.uv.v;
        EXPECT_EQ(i1, c.i1) << c.uv.u << " " << c.uv.v;
        // The second index is compared only for points on the boundary; for the others the test
        // asks nothing of it.
        if (c.want == BSF_ON_BOUNDARY) {
            EXPECT_EQ(i2, c.i2) << c.uv.u << " " << c.uv.v;
        }
        EXPECT_EQ(b->internal(sv, 1e-6), c.want == BSF_INSIDE);
        // exterior() takes no tolerance, so it is compared with the bare limits; out_of_bounds()
        // also requires the point to be farther out than the tolerance.
        bool const ext = c.uv.u < 0 || c.uv.u > 2 || c.uv.v < 1 || c.uv.v > 4;
        EXPECT_EQ(b->exterior(sv), ext);
        EXPECT_EQ(b->out_of_bounds(sv, 1e-6), ext && c.want == BSF_OUTSIDE);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(b->on_nth_boundary(sv, i, 1e-6), c.want == BSF_ON_BOUNDARY && (i == c.i1 || i == c.i2));
    }
}

TEST_F(BoundedSurfaceTest, ANullURangeIgnoresItsHighSide) {
    plane p(position(0, 0, 0), z_axis);
    bsf_ptr b = make(p, interval(1, 1), interval(0, 1));
    SVEC sv(b.get(), par_pos(1.0, 0.5));
    int i1, i2;
    EXPECT_EQ(b->on_boundary(sv, i1, i2, 1e-6), BSF_ON_BOUNDARY);
    // Sides 0 and 2 coincide at u = 1. Reporting both would look like a corner, so just the low
    // side is given.
    EXPECT_EQ(i1, 2);
    EXPECT_EQ(i2, -1);
}

TEST_F(BoundedSurfaceTest, PointsAtASingularityLieOnBothNeighbours) {
    sphere s(position(1, 2, 3), 2.0);
    cone k = circular_cone();
    // At a pole or apex the v sides meet in one point, so a point there lies on both, although v =
    // 0.3 is well away from the limits -1 and 1 in parameter. The degenerate side itself is not
    // reported. On a closed v range the two sides are only a seam, so both indices are -1 while
    // the result is still BSF_ON_BOUNDARY: callers must not take that result as proof of a usable
    // index.
    struct pole_case {
        char const *what;
        surface const *s;
        interval u, v;
        par_pos at;
        int i1, i2;
    } const cases[] = {
        {"lune north pole", &s, full_lat, interval(-1, 1), {HALF_PI, 0.3}, 1, 3},
        {"lune south pole", &s, full_lat, interval(-1, 1), {-HALF_PI, -0.2}, 3, 1},
        {"whole sphere pole", &s, full_lat, full_v, {HALF_PI, 0.3}, -1, -1},
        {"cone apex", &k, interval(cone_apex(), 1.0), interval(-1, 1), {cone_apex(), 0.2}, 3, 1},
        {"whole cone apex", &k, interval(cone_apex(), 1.0), full_v, {cone_apex(), 0.2}, -1, -1},
    };
    for (auto const &c : cases) {
        bsf_ptr b = make(*c.s, c.u, c.v);
        SVEC sv(b.get(), c.at);
        int i1 = -9, i2 = -9;
        EXPECT_EQ(b->on_boundary(sv, i1, i2, 1e-6), BSF_ON_BOUNDARY) << c.what;
        EXPECT_EQ(i1, c.i1) << c.what;
        EXPECT_EQ(i2, c.i2) << c.what;
        EXPECT_TRUE(b->point_is_singular(sv.P())) << c.what;
        // A point well inside.
        SVEC in(b.get(), par_pos(0.5 * (b->lo_u() + b->hi_u()), 0.1));
        EXPECT_EQ(b->on_boundary(in, i1, i2, 1e-6), BSF_INSIDE) << c.what;
        EXPECT_FALSE(b->point_is_singular(in.P())) << c.what;
    }
}

// ---------------------------------------------------------------- trimming

TEST_F(BoundedSurfaceTest, TrimBackFromASpherePole) {
    double const R = 2.0;
    sphere s(position(0, 0, 0), R);
    bsf_ptr b = make(s, full_lat, full_v);
    DEGENERATE_BOUNDARY *north = static_cast<DEGENERATE_BOUNDARY *>(b->boundary(0));
    ASSERT_TRUE(north->degenerate());
    // A distance beyond the radius cuts 2 asin(1/2) / 1.1.
    bsf_ptr t(b->trim_back_from_singularity(5.0, *north));
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->hi_u(), HALF_PI - 2 * asin(0.5) / 1.1, 1e-14);
    EXPECT_EQ(t->lo_u(), -HALF_PI);
    // Side 0 is now a true circle with a curve of its own; the trimmed mark records that it stands
    // where a singular point was.
    EXPECT_TRUE(t->boundary(0)->geometric());
    EXPECT_TRUE(t->boundary(0)->trimmed());
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(t->boundary(i)->trimmed()) << i;
    EXPECT_TRUE(t->boundary(2)->degenerate());
    // Trimming the result at the other pole keeps the first mark; the new side passes within
    // the distance of the pole.
    double const d = 0.01;
    // The sign of the distance is ignored. The side passed in belongs to t, the surface being
    // trimmed, not to the first one.
    bsf_ptr t2(t->trim_back_from_singularity(-d, *static_cast<DEGENERATE_BOUNDARY *>(t->boundary(2))));
    ASSERT_NE(t2, nullptr);
    EXPECT_NEAR(t2->lo_u(), -HALF_PI + 2 * asin(d / (2 * R)) / 1.1, 1e-14);
    EXPECT_TRUE(t2->boundary(0)->trimmed());
    EXPECT_TRUE(t2->boundary(2)->trimmed());
    EXPECT_EQ(t2->number_of_degenerate_boundaries(), 0);
    position const pole = s.eval_position(par_pos(-HALF_PI, 0.0));
    double const gap = (s.eval_position(par_pos(t2->lo_u(), 0.7)) - pole).len();
    EXPECT_LT(gap, d);
    // The division by 1.1 makes the gap about 0.00909 for d = 0.01, which lies between the two
    // bounds 0.00833 and 0.01.
    EXPECT_GT(gap, d / 1.2);
}

TEST_F(BoundedSurfaceTest, TrimBackFromAConeApex) {
    cone k = circular_cone();
    bsf_ptr b = make(k, interval(cone_apex(), 1.0), full_v);
    DEGENERATE_BOUNDARY *apex = static_cast<DEGENERATE_BOUNDARY *>(b->boundary(2));
    ASSERT_TRUE(apex->degenerate());
    double const d = 0.01;
    bsf_ptr t(b->trim_back_from_singularity(d, *apex));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->boundary(2)->trimmed());
    EXPECT_TRUE(t->boundary(2)->geometric());
    EXPECT_EQ(t->hi_u(), 1.0);
    // The new side is a circle d / 1.1 from the apex along the generators.
    double const gap = (k.eval_position(par_pos(t->lo_u(), 0.3)) - apex->P()).len();
    // Generators are straight, so the gap is exactly d / 1.1 and no arcsine enters; the tolerance
    // covers rounding alone.
    EXPECT_NEAR(gap, d / 1.1, 1e-12);
}

TEST_F(BoundedSurfaceTest, TrimOfAShortBoxKeepsAPositiveLength) {
    sphere s(position(0, 0, 0), 1.0);
    bsf_ptr b = make(s, interval(1.5, HALF_PI), full_v);
    bsf_ptr t(b->trim_back_from_singularity(5.0, *static_cast<DEGENERATE_BOUNDARY *>(b->boundary(0))));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->lo_u(), 1.5);
    // The box is just 0.071 long, while the full cut of 0.952 would carry the high limit below the
    // low one. The limit stops resnor above 1.5, so the range keeps its order.
    EXPECT_NEAR(t->hi_u(), 1.5 + resnor, 1e-15);
}

// ---------------------------------------------------------------- parametric kind

TEST_F(BoundedSurfaceTest, InternalBoundariesOfASplineSurface) {
    counting_spline s;
    bsf_ptr b = make(s, interval(0, 1), interval(0, 1));
    // A u boundary runs along u at a fixed v, so its count comes from the discontinuities in v,
    // and the other way round. The count is of discontinuities and not of curves: it is 2 here
    // although the one at 0.5 cannot be built, so a loop over the indices must expect null.
    EXPECT_EQ(b->number_of_internal_u_boundaries(1), 2);
    EXPECT_EQ(b->number_of_internal_u_boundaries(2), 1);
    EXPECT_EQ(b->number_of_internal_u_boundaries(3), 0);
    EXPECT_EQ(b->number_of_internal_v_boundaries(1), 1);
    INTERNAL_BOUNDARY *first = b->internal_u_boundary(0, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->internal());
    EXPECT_EQ(first->order(), 1);
    EXPECT_EQ(first->sf_on_left(), 0);
    EXPECT_EQ(first->uv0().v, 0.25);
    EXPECT_EQ(first->uv0().u, 0.0);
    EXPECT_EQ(first->uv1().u, 1.0);
    EXPECT_TRUE(first->u_boundary());
    EXPECT_EQ(b->internal_u_boundary(0, 1), first);  // built once
    EXPECT_EQ(b->internal_u_boundary(1, 1), nullptr);  // no parameter line at 0.5
    INTERNAL_BOUNDARY *second = b->internal_u_boundary(0, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->order(), 2);
    EXPECT_EQ(second->uv0().v, 0.75);
    // Null also answers an index past the count, an order with no discontinuities and an order
    // above 3.
    EXPECT_EQ(b->internal_u_boundary(1, 2), nullptr);
    EXPECT_EQ(b->internal_u_boundary(0, 3), nullptr);
    EXPECT_EQ(b->internal_u_boundary(0, 4), nullptr);
    INTERNAL_BOUNDARY *across = b->internal_v_boundary(0, 1);
    ASSERT_NE(across, nullptr);
    EXPECT_TRUE(across->v_boundary());
    EXPECT_EQ(across->uv0().u, 0.5);
    // The analytic kind has none.
    plane p(position(0, 0, 0), z_axis);
    bsf_ptr a = make(p, interval(0, 1), interval(0, 1));
    EXPECT_EQ(a->number_of_internal_u_boundaries(1), 0);
    EXPECT_EQ(a->internal_u_boundary(0, 1), nullptr);
}

TEST_F(BoundedSurfaceTest, FreeingInternalBoundariesAsksNothingOfTheSurface) {
    counting_spline s;
    // A plain pointer is used so that the deletion falls between the two readings of the counter.
    BOUNDED_SURFACE *b = BSF_make_bounded_surface(&s, par_box(interval(0, 1), interval(0, 1)));
    ASSERT_NE(b->internal_u_boundary(0, 2), nullptr);
    ASSERT_NE(b->internal_v_boundary(0, 1), nullptr);
    int const before = s.asked;
    // Freeing must work from what the object itself has stored. Asking the surface again for its
    // counts would raise the counter here.
    delete b;
    EXPECT_EQ(s.asked, before);
}

TEST_F(BoundedSurfaceTest, PeriodicDiscontinuitiesAreBroughtIntoTheBox) {
    counting_spline s;
    s.periodic = 1;
    // The box spans the period: ends count.
    bsf_ptr whole = make(s, interval(0, 1), interval(2.25, 3.25));
    EXPECT_TRUE(whole->periodic_v());
    EXPECT_EQ(whole->number_of_internal_u_boundaries(1), 2);
    INTERNAL_BOUNDARY *at_end = whole->internal_u_boundary(0, 1);
    ASSERT_NE(at_end, nullptr);
    EXPECT_EQ(at_end->uv0().v, 2.25);  // 0.25 moved up two periods, onto the low end
    // A shorter box: only values strictly inside.
    bsf_ptr part = make(s, interval(0, 1), interval(2.25, 2.8));
    EXPECT_FALSE(part->periodic_v());
    // Now 2.25 sits on the low end of an open box and is dropped, which leaves 2.5 at index 0.
    // Indices therefore depend on the box as well as on the surface.
    EXPECT_EQ(part->number_of_internal_u_boundaries(1), 1);
    INTERNAL_BOUNDARY *mid = part->internal_u_boundary(0, 1);
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->uv0().v, 2.5);
}

TEST_F(BoundedSurfaceTest, AssignmentTakesTheNewBoxAndRebuildsSides) {
    plane p(position(0, 0, 0), z_axis);
    sphere s(position(0, 0, 0), 2.0);
    bsf_ptr a = make(p, interval(0, 1), interval(0, 1));
    bsf_ptr b = make(s, full_lat, full_v);
    // Asking for a side and for the normal size before the assignment makes the object hold
    // results for the plane; the checks below fail if either survives.
    ASSERT_TRUE(a->boundary(0)->geometric());
    EXPECT_EQ(a->typical_Pu_x_Pv(), 1.0);
    *a = *b;
    EXPECT_EQ(a->sf(), &s);
    EXPECT_EQ(a->hi_u(), HALF_PI);
    EXPECT_EQ(a->periodicity(), 2);
    EXPECT_TRUE(a->boundary(0)->degenerate());
    // The new sides must name a as their owner. Sides taken over from b would still point at b.
    EXPECT_EQ(a->boundary(0)->bsf(), a.get());
    EXPECT_TRUE(a->boundary(1)->periodic());
    EXPECT_EQ(a->typical_Pu_x_Pv(), 4.0);

    counting_spline spl;
    bsf_ptr c = make(spl, interval(0, 1), interval(0, 1));
    ASSERT_NE(c->internal_u_boundary(0, 1), nullptr);
    // Raising the low v limit to 0.3 leaves 0.25 out of the box. The boundary already built for it
    // in c must go, and index 0 of order 1 now means 0.5.
    bsf_ptr d = make(spl, interval(0, 1), interval(0.3, 1));
    *c = *d;
    EXPECT_EQ(c->number_of_internal_u_boundaries(1), 1);
    INTERNAL_BOUNDARY *ib = c->internal_u_boundary(0, 2);
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(ib->uv0().v, 0.75);
    EXPECT_EQ(c->internal_u_boundary(0, 1), nullptr);  // 0.5 has no line
}

// A real spline, z = |u - 1/2| v over [0, 1]² at degree 1: the parametric kind, its typical
// normal size sampled on the surface.
TEST_F(BoundedSurfaceTest, ASplineSurfaceGetsTheParametricKind) {
    position pts[6];
    // The index j along v runs fastest: pts[i * 2 + j]. The heights at v = 1 are 0.5, 0 and 0.5,
    // which gives the fold at u = 1/2.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            pts[i * 2 + j] = position(0.5 * i, j, fabs(0.5 * i - 0.5) * j);
    // At degree 1 a direction has two more knots than control points: 5 for the three in u and 4
    // for the two in v. The single inner knot at 0.5 carries the fold.
    double const ku[5] = {0, 0, 0.5, 1, 1}, kv[4] = {0, 0, 1, 1};
    bs3_surface bs = bs3_surface_from_ctrlpts(1, 0, 0, 0, 3, 1, 0, 0, 0, 2, pts, nullptr, 0.0, 5, ku, 4, kv, 0.0);
    ASSERT_NE(bs, nullptr);
    spline sp(bs);
    bsf_ptr b = make(sp, interval(0, 1), interval(0, 1));
    ASSERT_NE(dynamic_cast<BOUNDED_PARA_SURFACE *>(b.get()), nullptr);
    EXPECT_EQ(b->periodicity(), 0);
    // Sampled at (0.8, 0.8), the largest of the three: Pu = (1, 0, v), Pv = (0, 1, u - 1/2).
    EXPECT_NEAR(b->typical_Pu_x_Pv(), (vector(1, 0, 0.8) * vector(0, 1, 0.3)).len(), 1e-9);
    SVEC sv(b.get(), par_pos(0.3, 0.6));
    EXPECT_FALSE(b->exterior(sv));
}

}  // namespace

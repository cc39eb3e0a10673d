// The curve-surface function: its evaluation history, periodic feet, the coincident-region
// test and periodic copies; and the close regions of the intersector's search.

#include <math.h>

#include "kernel/bounded/chord.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/torus.h"
#include "tests/intersct/kernint/cusf/cusf_test_support.h"

using namespace cusf_test;

namespace {

// Each test places a curve against a bounded surface in a csi_case and drives the intersector's
// function step by step, not through a full intersection. Values come from value_at as owned
// copies, so two parameters can be compared, or handed to prepare_interval, which sets the start,
// end and last entries that later evaluations update. The region tests instead feed chords to
// add_close_region, then let process_close_regions use up the list and leave roots behind. That
// order matters, since roots and call counts are read only after processing.
struct wide_plane {
    plane pl;
    par_box box;
    wide_plane() : pl(position(0, 0, 0), unit_vector(0, 0, 1)) {
        par_pos a = pl.param(position(-5, -5, 0)), b = pl.param(position(5, 5, 0));
        box = par_box(interval(fmin(a.u, b.u), fmax(a.u, b.u)), interval(fmin(a.v, b.v), fmax(a.v, b.v)));
    }
};

// The cosine of 30 degrees; with 0.5 as the other component it gives a unit direction, so line
// parameters are true lengths.
double const c30 = 0.8660254037844386;

// The copy belongs to the caller and stays valid whatever the next evaluation does with the object
// that fval returned. The abort check is an EXPECT because a gtest ASSERT cannot be used in a
// function that returns a value.
std::unique_ptr<FVAL> value_at(CSI &f, double t) {
    std::unique_ptr<FVAL> v(f.fval(t, 'U').copy());
    EXPECT_FALSE(f.aborted());
    return v;
}

// The cast is unchecked, so it is right only for values of a curve-surface function; the reference
// lives no longer than the pointer's object.
CS_FVAL &cs(std::unique_ptr<FVAL> const &v) { return static_cast<CS_FVAL &>(*v); }

}  // namespace

TEST_F(CusfTest, EqualParametersNeverBoundACoincidentRegion) {
    wide_plane wp;
    straight in_plane(position(-1, 0, 0), unit_vector(1, 0, 0));
    csi_case k(in_plane, interval(0.0, 2.0), wp.pl, wp.box);
    auto a = value_at(*k.csi, 0.3);
    // The copy has the same parameter and is just as much a zero, so only the empty width between
    // the two can rule a region out.
    std::unique_ptr<FVAL> b(a->copy());
    EXPECT_TRUE(k.csi->zero(*a));
    EXPECT_FALSE(k.csi->coincident_region(*a, *b));
    k.csi->prepare_interval(*a, *b, 0);
    EXPECT_EQ(k.csi->tuv_start().t, 0.3);
    // With both ends at 0.3 only the start is stored; null marks the end and last entries as
    // unset.
    EXPECT_EQ(k.csi->tuv_end().t, null);
    EXPECT_EQ(k.csi->tuv_last().t, null);
    // And a stretch that is one: the whole line lies in the plane.
    auto c = value_at(*k.csi, 0.0);
    auto d = value_at(*k.csi, 2.0);
    EXPECT_TRUE(k.csi->coincident_region(*c, *d));
}

TEST_F(CusfTest, IntervalEndFootStaysWithinHalfAPeriod) {
    torus tor(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0);
    ASSERT_TRUE(tor.periodic_u());
    ASSERT_NEAR(tor.param_period_u(), 2 * PI, 1e-12);
    par_box const box = tor.param_range();
    straight line(position(-5, 0.5, 0.2), unit_vector(1, 0, 0));
    csi_case k(line, interval(0.0, 10.0), tor, box);
    ASSERT_TRUE(k.bs->periodic_u());
    auto a = value_at(*k.csi, 1.0);
    auto b = value_at(*k.csi, 2.0);
    par_pos const ua = cs(a).uv();
    par_pos const ub = cs(b).uv();
    // The foot is moved 5.0 along u, more than half a period (about 3.14), so the end must be
    // stored one period lower: 5.0 - 6.283 = -1.283 from the start foot. Only u is shifted; v has
    // to come through exactly.
    cs(b).svec().overwrite(ua.u + 5.0, ub.v, 99, 99);
    k.csi->prepare_interval(*a, *b, 0);
    EXPECT_NEAR(k.csi->tuv_end().uv.u, ua.u + 5.0 - 2 * PI, 1e-12);
    EXPECT_EQ(k.csi->tuv_end().uv.v, ub.v);
    EXPECT_EQ(k.csi->tuv_end().t, 2.0);
    EXPECT_EQ(k.csi->tuv_last().t, null);
    // Open: the end becomes the second known point of the walk.
    k.csi->prepare_interval(*a, *b, 1);
    EXPECT_EQ(k.csi->tuv_end().t, null);
    EXPECT_EQ(k.csi->tuv_last().t, 2.0);
}

TEST_F(CusfTest, TransverseInteriorZeroStartsNoCoincidentRegion) {
    wide_plane wp;
    ellipse circle(position(0, 0, 0.5), unit_vector(0, -1, 0), vector(1, 0, 0), 1.0);
    csi_case k(circle, interval(0.0, 2 * PI), wp.pl, wp.box);
    auto a = value_at(*k.csi, 7 * PI / 6);
    auto b = value_at(*k.csi, 11 * PI / 6);
    ASSERT_TRUE(k.csi->zero(*a));
    ASSERT_TRUE(k.csi->zero(*b));
    EXPECT_FALSE(k.csi->flat(*a));
    EXPECT_FALSE(k.csi->coincident_region(*a, *b));
}

TEST_F(CusfTest, PeriodicCopyMovesOnByOnePeriod) {
    wide_plane wp;
    ellipse circle(position(0, 0, 0.5), unit_vector(0, -1, 0), vector(1, 0, 0), 1.0);
    straight line(position(0, 0, 1), unit_vector(1, 0, 0));
    {
        csi_case k(line, interval(0.0, 2.0), wp.pl, wp.box);
        auto a = value_at(*k.csi, 0.5);
        // A line has no period to move on by, so there is no copy.
        EXPECT_EQ(a->periodic_copy(), nullptr);
    }
    csi_case k(circle, interval(0.0, 2 * PI), wp.pl, wp.box);
    auto a = value_at(*k.csi, 1.0);
    std::unique_ptr<FVAL> p(a->periodic_copy());
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->t(), 1.0 + 2 * PI, 1e-12);
    EXPECT_NEAR(cs(p).cvec().t(), 1.0 + 2 * PI, 1e-12);
    // Only the curve parameter moves, here from 1.0 to about 7.283. The point in space is the
    // same, so foot and value are compared exactly.
    EXPECT_EQ(cs(p).uv().u, cs(a).uv().u);
    EXPECT_EQ(cs(p).uv().v, cs(a).uv().v);
    EXPECT_EQ(p->value(), a->value());
}

TEST_F(CusfTest, EvaluationsNearTheIntervalEndsDoNotEnterTheHistory) {
    wide_plane wp;
    straight line(position(-c30, 0, 0.5), unit_vector(c30, 0, -0.5));
    csi_case k(line, interval(0.0, 2.0), wp.pl, wp.box);
    // This tolerance decides the probes below: 1e-4 from an end lies within it and is not
    // recorded, while 3e-4 lies outside it and is.
    EXPECT_NEAR(k.csi->param_tol(), 2e-4, 1e-18);
    auto a = value_at(*k.csi, 0.5);
    auto b = value_at(*k.csi, 1.5);
    k.csi->prepare_interval(*a, *b, 0);
    struct probe {
        double t;
        bool recorded;
    } const probes[] = {{0.5 + 1e-4, false}, {1.5 - 1e-4, false}, {0.5 + 3e-4, true}, {1.0, true}};
    for (auto const &p : probes) {
        // Preparing again sets the last entry back to null, so what is read afterwards comes from
        // this probe alone.
        k.csi->prepare_interval(*a, *b, 0);
        k.csi->fval(p.t, 'U');
        ASSERT_FALSE(k.csi->aborted());
        double const want = p.recorded ? p.t : null;
        EXPECT_EQ(k.csi->tuv_last().t, want);
    }
}

TEST_F(CusfTest, CloseRegionsThatOnlyTouchStayApartAndOverlappingOnesJoin) {
    wide_plane wp;
    straight line(position(-c30, 0, 0.5), unit_vector(c30, 0, -0.5));
    auto chord = [](BOUNDED_CURVE *bc, double t0, double t1) { return CHORD(CVEC(bc, t0, 0), CVEC(bc, t1, 0)); };
    {
        csi_case k(line, interval(0.0, 2.0), wp.pl, wp.box);
        BISPAN *root = k.csi->root_bispan();
        // The line meets the plane at t = 1, exactly where the two chords touch. Sharing that one
        // parameter must not merge them, so each region gets its own search for roots.
        EXPECT_EQ(k.csi->add_close_region(chord(k.bc.get(), 0.0, 1.0), root), CSI_REGION_RECORDED);
        EXPECT_EQ(k.csi->add_close_region(chord(k.bc.get(), 1.0, 2.0), root), CSI_REGION_RECORDED);
        int n = 0;
        for (CLOSE_REGION *r = k.csi->close_regions(); r; r = r->next())
            ++n;
        EXPECT_EQ(n, 2);
        k.csi->process_close_regions();
        EXPECT_EQ(k.csi->close_regions(), nullptr);
        EXPECT_EQ(k.csi->calls_to_find_roots(), 2);
    }
    {
        // A new case starts with an empty region list and a fresh count of calls.
        csi_case k(line, interval(0.0, 2.0), wp.pl, wp.box);
        BISPAN *root = k.csi->root_bispan();
        ASSERT_TRUE(root->subdivide());
        BISPAN *p0 = root->sub_bispan0(), *p1 = root->sub_bispan1();
        // Regions come in any order; the list keeps them by start and joins the overlap.
        EXPECT_EQ(k.csi->add_close_region(chord(k.bc.get(), 0.8, 2.0), p1), CSI_REGION_RECORDED);
        EXPECT_EQ(k.csi->add_close_region(chord(k.bc.get(), 0.0, 1.2), p0), CSI_REGION_RECORDED);
        CLOSE_REGION *r = k.csi->close_regions();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->next(), nullptr);
        EXPECT_EQ(r->A().t(), 0.0);
        EXPECT_EQ(r->B().t(), 2.0);
        k.csi->process_close_regions();
        EXPECT_EQ(k.csi->calls_to_find_roots(), 1);
    }
}

TEST_F(CusfTest, RegionEndsAtTheCurveStartOrATouchAreHandedOverAsSuch) {
    wide_plane wp;
    sphere ball(position(0, 0, 0), 1.0);
    par_box const ball_box(interval(-1.2, 1.2), interval(-PI, PI));
    // From the plane upwards at 30 degrees; along y = 1 to the point where it touches the ball.
    straight rising(position(0, 0, 0), unit_vector(c30, 0, 0.5));
    straight touching(position(0, 1, 0), unit_vector(1, 0, 0));
    struct end_case {
        char const *name;
        // The table only points at the curves and surfaces, which are locals declared before it
        // and so outlive it.
        straight const *cu;
        surface const *sf;
        par_box box;
        interval range;
        double root_t;
        FVAL_TYPE kind;
    } const cases[] = {
        {"bound at the start", &rising, &wp.pl, wp.box, interval(0.0, 1.0), 0.0, FVAL_BOUND},
        {"tangent at a touch", &touching, &ball, ball_box, interval(-1.0, 0.0), 0.0, FVAL_TANGENT},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        csi_case k(*c.cu, c.range, *c.sf, c.box);
        CHORD whole(CVEC(k.bc.get(), c.range.start_pt(), 0), CVEC(k.bc.get(), c.range.end_pt(), 0));
        ASSERT_EQ(k.csi->add_close_region(whole, k.csi->root_bispan()), CSI_REGION_RECORDED);
        k.csi->process_close_regions();
        CSI_ROOT *r = k.csi->first_csi_root();
        ASSERT_NE(r, nullptr);
        // At the touch the distance grows only as t squared over 2, about 5e-7 at t = -0.001, so a
        // small distance alone would not fix the root this closely.
        EXPECT_NEAR(r->cvec().t(), c.root_t, 1e-9);
        EXPECT_EQ(r->value()->type(), c.kind);
    }
}

// On the axis t equals z, so the curve points lie 0.8e-6 below and above the pole. Both are zeros
// and their feet practically meet at the pole, yet the curve points themselves differ. Feet that
// coincide while the curve moves on mean a crossing, not a stretch in the surface.
TEST_F(CusfTest, ZeroValuesWithOneFootAtAPoleAreNotCoincident) {
    // The unit sphere up to its north pole, and the z axis crossing it there.
    sphere ball(position(0, 0, 0), 1.0);
    par_box const box(interval(-1.0, HALF_PI_FULL), interval(-PI, PI));
    straight axis(position(0, 0, 0), unit_vector(0, 0, 1));
    csi_case k(axis, interval(0.5, 1.5), ball, box);
    // Confirms that the box really reaches the pole; with a smaller upper u the case would not be
    // tested.
    ASSERT_FALSE(k.bs->regular());
    auto a = value_at(*k.csi, 1.0 - 0.8e-6);
    auto b = value_at(*k.csi, 1.0 + 0.8e-6);
    ASSERT_TRUE(k.csi->zero(*a));
    ASSERT_TRUE(k.csi->zero(*b));
    EXPECT_LT((cs(a).svec().P() - cs(b).svec().P()).len(), 10 * resabs);
    EXPECT_FALSE(VEC_equal(cs(a).cvec().P(), cs(b).cvec().P()));
    EXPECT_FALSE(k.csi->coincident_region(*a, *b));
}

// The intersector at the apex of a cone: curves that miss the apex, cross through it, run
// along a generator from it, or stop at it (zero speed there), and the trim radius.

#include <math.h>

#include "kernel/bounded/boundary.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "tests/intersct/kernint/cusf/cusf_test_support.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace cusf_test;

namespace {

double const s45 = 0.70710678118654752;

// The cone of half angle 45 degrees about z with its apex at (0, 0, -1) and radius 1 at z = 0:
// P(u, v) = (1 + s u)(cos v, sin v, 0) + c u (0, 0, 1), the apex at u = -sqrt 2.
struct apex_cone {
    cone cn;
    par_box box;
    apex_cone()
        : cn(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, s45, s45),
          box(interval(-1.0 / s45, 0.0), interval(-PI, PI)) {}
    position apex() const { return position(0, 0, -1); }
};

// A + t^3 D: a straight line run through with zero speed at t = 0.
class cubed_line : public curve_test::plain_test_curve {
public:
    position A;
    vector D;
    cubed_line(position const &a, vector const &d) : A(a), D(d) {}
    curve *make_copy() const override { return new cubed_line(*this); }
    int periodic() const override { return 0; }
    double param_period() const override { return 0.0; }
    interval param_range(box const &) const override { return interval(-1.0, 1.0); }
    int evaluate(double t, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_curve_side = evaluate_curve_unknown) const override {
        if (!is_null_ref(P))
            P = A + (t * t * t) * D;
        vector const v[5] = {(3 * t * t) * D, (6 * t) * D, 6.0 * D, vector(0, 0, 0), vector(0, 0, 0)};
        for (int i = 0; i < nd && i < 5; ++i)
            if (d && d[i])
                *d[i] = v[i];
        return nd < 5 ? nd : 5;
    }
    box bound(interval const &r, transf const &) const override {
        double a = r.start_pt(), b = r.end_pt();
        return box(A + (a * a * a) * D, A + (b * b * b) * D);
    }
    curve_tancone tangent_cone(interval const &, int, transf const &) const override {
        return curve_tancone(normalise(D), 0.0, 0, 0);
    }
    double length(double t0, double t1) const override { return (t1 * t1 * t1 - t0 * t0 * t0) * D.len(); }
};

}  // namespace

TEST_F(CusfTest, ConeSurfaceHasItsApexAsDegenerateSide) {
    apex_cone c;
    std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(&c.cn, c.box));
    ASSERT_FALSE(bs->regular());
    DEGENERATE_BOUNDARY *db = bs->degenerate_boundary(0);
    ASSERT_NE(db, nullptr);
    EXPECT_NEAR((db->P() - c.apex()).len(), 0.0, 1e-12);
}

TEST_F(CusfTest, CurveMissingTheApexIsIntersectedWithTheTrimmedSurface) {
    apex_cone c;
    // Passes 0.1 from the apex and crosses the cone once on the bounded nappe, where
    // 0.01 + t^2 / 5 = 4 t^2 / 5.
    unit_vector const d = normalise(vector(0, 1, 2));
    straight line(position(0.1, 0, -1), d);
    csi_case k(line, interval(-0.5, 0.5), c.cn, c.box, 1e-6);
    DEGENERATE_BOUNDARY *db = k.bs->degenerate_boundary(0);
    CSI_PARTS parts;
    ASSERT_EQ(k.csi->analyse_singularity(*db, parts), 1);
    EXPECT_FALSE(parts.root);
    ASSERT_TRUE(parts.surface);
    ASSERT_TRUE(parts.curve_low);
    EXPECT_FALSE(parts.curve_high);
    EXPECT_EQ(parts.curve_low->range().start_pt(), -0.5);
    EXPECT_EQ(parts.curve_low->range().end_pt(), 0.5);
    // The trimmed surface's new side passes within 0.1 of the apex (|Pu| = 1).
    double const cut = parts.surface->lo_u() - c.box.u_range().start_pt();
    EXPECT_GT(cut, 0.05);
    EXPECT_LE(cut, 0.1 + 1e-12);

    k.csi->intersect();
    ASSERT_EQ(k.count(), 1);
    double const want = sqrt(1.0 / 60);
    CSI_ROOT *r = k.csi->first_csi_root();
    EXPECT_NEAR(r->cvec().t(), want, 1e-6);
    EXPECT_GT((r->cvec().P() - c.apex()).len(), 0.1);
}

TEST_F(CusfTest, CurveAlongAGeneratorFromTheApexIsOneCoincidentRoot) {
    apex_cone c;
    unit_vector const d = normalise(vector(1, 0, 1));
    straight line(c.apex(), d);
    csi_case k(line, interval(0.0, 1.2), c.cn, c.box, 1e-6);
    DEGENERATE_BOUNDARY *db = k.bs->degenerate_boundary(0);
    CSI_PARTS parts;
    ASSERT_EQ(k.csi->analyse_singularity(*db, parts), 1);
    EXPECT_EQ(parts.done, 1);
    ASSERT_TRUE(parts.root);
    ASSERT_NE(parts.root->coi_end(), nullptr);
    EXPECT_NEAR(parts.root->cvec().t(), 0.0, 1e-6);
    EXPECT_NEAR(parts.root->coi_end()->cvec().t(), 1.2, 1e-6);
    EXPECT_FALSE(parts.surface);

    k.csi->intersect();
    ASSERT_EQ(k.count(), 1);
    EXPECT_NE(k.csi->first_csi_root()->coi_end(), nullptr);
}

TEST_F(CusfTest, CurveThroughTheApexGivesOneRootThere) {
    apex_cone c;
    // Along the axis, from the other nappe into the cone.
    straight axis_line(position(0, 0, -1.5), unit_vector(0, 0, 1));
    csi_case k(axis_line, interval(0.0, 1.2), c.cn, c.box, 1e-6);
    DEGENERATE_BOUNDARY *db = k.bs->degenerate_boundary(0);
    {
        CSI_PARTS parts;
        ASSERT_EQ(k.csi->analyse_singularity(*db, parts), 1);
        ASSERT_TRUE(parts.root);
        EXPECT_NEAR(parts.root->cvec().t(), 0.5, 1e-6);
        EXPECT_EQ(parts.root->coi_end(), nullptr);
        // A root at the singular point is a bound of what the crawls learnt.
        EXPECT_EQ(parts.root->value()->type(), FVAL_BOUND);
        EXPECT_EQ(parts.done, 0);
        // The parts on either side, beyond the trimmed neighbourhood.
        ASSERT_TRUE(parts.surface);
        ASSERT_TRUE(parts.curve_low);
        ASSERT_TRUE(parts.curve_high);
        EXPECT_LT(parts.curve_low->range().end_pt(), 0.5);
        EXPECT_GT(parts.curve_high->range().start_pt(), 0.5);
    }
    k.csi->strip();
    k.csi->intersect();
    ASSERT_EQ(k.count(), 1);
    EXPECT_NEAR((k.csi->first_csi_root()->cvec().P() - c.apex()).len(), 0.0, 1e-6);
}

TEST_F(CusfTest, CrawlFromTheApexEndsWhereTheCurveStopsThere) {
    apex_cone c;
    // Zero speed at the apex (t = 0): the parameter lengths of the neighbourhood come from the
    // curve's mean speed, 0.5 over the range [-1, 1].
    cubed_line stopping(c.apex(), vector(0, 0, 0.5));
    csi_case k(stopping, interval(-1.0, 1.0), c.cn, c.box, 1e-6);
    DEGENERATE_BOUNDARY *db = k.bs->degenerate_boundary(0);
    CVEC cv(k.bc.get(), 0.0, 0);
    SVEC sv(k.bs.get(), db->mid_point(), 99, 99);
    SING_CRAWL rec;
    rec.cvec = &cv;
    rec.svec = &sv;
    ASSERT_EQ(k.csi->crawl_from_singularity(rec), 1);
    ASSERT_TRUE(rec.root);
    EXPECT_EQ(rec.root->cvec().t(), 0.0);
    EXPECT_EQ(rec.whole, 0);
    EXPECT_GE(rec.radius, 10 * 1e-6);
    ASSERT_TRUE(rec.low_range);
    ASSERT_TRUE(rec.high_range);
    EXPECT_LT(rec.low_range->end_pt(), 0.0);
    EXPECT_GT(rec.high_range->start_pt(), 0.0);
    EXPECT_TRUE(std::isfinite(rec.low_range->end_pt()));
    EXPECT_TRUE(std::isfinite(rec.high_range->start_pt()));
}

TEST_F(CusfTest, PeriodicCurveThroughTheApexLeavesOneRangeShorterThanAPeriod) {
    apex_cone c;
    // A circle of radius 0.3 in the plane y = 0 through the apex at t = pi.
    ellipse circle(position(0.3, 0, -1), unit_vector(0, 1, 0), vector(0.3, 0, 0), 1.0);
    csi_case k(circle, interval(0.0, 2 * PI), c.cn, c.box, 1e-6);
    ASSERT_TRUE(k.bc->periodic());
    DEGENERATE_BOUNDARY *db = k.bs->degenerate_boundary(0);
    CVEC cv(k.bc.get(), PI, 0);
    ASSERT_NEAR((cv.P() - c.apex()).len(), 0.0, 1e-12);
    SVEC sv(k.bs.get(), db->mid_point(), 99, 99);
    SING_CRAWL rec;
    rec.cvec = &cv;
    rec.svec = &sv;
    ASSERT_EQ(k.csi->crawl_from_singularity(rec), 1);
    ASSERT_TRUE(rec.root);
    EXPECT_FALSE(rec.high_range);
    if (rec.low_range) {
        EXPECT_LT(rec.low_range->length(), 2 * PI);
        EXPECT_GT(rec.low_range->start_pt(), PI);
    }
    EXPECT_GE(rec.radius, 10 * 1e-6);
}

TEST_F(CusfTest, ApexIsABoundRootWhenNeitherSideCanBeCrawled) {
    apex_cone c;
    // A piece of the axis shorter than the tolerance on either side of the apex.
    straight axis_line(position(0, 0, -1.5), unit_vector(0, 0, 1));
    double const e = 1e-6;
    csi_case k(axis_line, interval(0.5 - 0.4 * e, 0.5 + 0.4 * e), c.cn, c.box, e);
    DEGENERATE_BOUNDARY *db = k.bs->degenerate_boundary(0);
    CVEC cv(k.bc.get(), 0.5, 0);
    SVEC sv(k.bs.get(), db->mid_point(), 99, 99);
    SING_CRAWL rec;
    rec.cvec = &cv;
    rec.svec = &sv;
    ASSERT_EQ(k.csi->crawl_from_singularity(rec), 1);
    ASSERT_TRUE(rec.root);
    EXPECT_EQ(rec.root->value()->type(), FVAL_BOUND);
    EXPECT_EQ(rec.root->coi_end(), nullptr);
    EXPECT_EQ(rec.whole, 0);
    EXPECT_EQ(rec.radius, 10 * e);
    EXPECT_FALSE(rec.low_range);
    EXPECT_FALSE(rec.high_range);

    k.csi->intersect();
    ASSERT_EQ(k.count(), 1);
    EXPECT_NEAR((k.csi->first_csi_root()->cvec().P() - c.apex()).len(), 0.0, 1e-6);
}

// B-spline curves against analytic surfaces span by span, and against splines through the
// general intersector.

#include <math.h>

#include <vector>

#include "intersct/zk_husk/utils/bs3_curve_surf_int.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/kernint/cusf/cusf_test_support.h"
#include "tests/support/raising_poll.h"

namespace {

using cusf_test::take;
using Bs3CurveSurf = CrossingsTest;

double const pi = 3.1415926535898;

// The polyline through the points, degree 1, knots at the given parameters.
bs3_curve polyline(std::vector<position> const &pts, std::vector<double> const &params) {
    // Degree 1 needs two more knots than points, so the first and last parameters are doubled,
    // which also makes the curve start and end on its end points. Parameters 0, 1, 2 give the
    // knots 0, 0, 1, 2, 2. The two vectors must have the same length and not be empty.
    std::vector<double> knots;
    knots.push_back(params.front());
    for (double t : params)
        knots.push_back(t);
    knots.push_back(params.back());
    return bs3_curve_from_ctrlpts(1, 0, 0, 0, (int)pts.size(), pts.data(), nullptr, 0.0, (int)knots.size(),
                                  knots.data(), 0.0);
}

TEST_F(Bs3CurveSurf, TwoSpanLineCrossesAPlaneOnce) {
    // In the first span z = -1 + 1.5t, which is zero at t = 2/3. The second span stays above the
    // plane and must add nothing.
    bs3_owner c(polyline({position(0, 0, -1), position(0.2, 0, 0.5), position(0.4, 0, 2)}, {0, 1, 2}));
    plane const pl(position(0, 0, 0), unit_vector(0, 0, 1));
    auto got = take(bs3_curve_pla_int(c.get(), pl, resabs));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].param, 2.0 / 3.0, 1e-9);
    EXPECT_NEAR((got[0].point - bs3_curve_position(2.0 / 3.0, c.get())).len(), 0.0, 1e-9);
    par_pos const uv = pl.param(got[0].point);
    EXPECT_NEAR(got[0].uv.u, uv.u, 1e-12);
    EXPECT_NEAR(got[0].uv.v, uv.v, 1e-12);
    EXPECT_EQ(got[0].low_rel, 1);
    EXPECT_EQ(got[0].high_rel, 2);
}

TEST_F(Bs3CurveSurf, SpansOutsideTheRegionAreSkipped) {
    // Down through the plane in span 0, up in span 1, down again in span 2.
    bs3_owner c(polyline({position(0, 0, 1), position(1, 0, -1), position(2, 0, 1), position(3, 0, -1)},
                         {0, 1, 2, 3}));
    plane const pl(position(0, 0, 0), unit_vector(0, 0, 1));
    EXPECT_EQ(take(bs3_curve_pla_int(c.get(), pl, resabs)).size(), 3u);
    // The region picks whole spans by their boxes and does not filter single crossings. Only span
    // 2, with x from 2 to 3, reaches x = 2.2. With a tolerance of 0.3 the limit drops to 1.9, so
    // span 1 counts too and its crossing at x = 1.5 is reported although it lies outside the
    // region.
    box const right(position(2.2, -1, -2), position(3.5, 1, 2));
    auto got = take(bs3_curve_pla_int(c.get(), pl, resabs, right));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].param, 2.5, 1e-9);
    // A tolerance above resabs widens the region: span 1's box reaches x = 2.
    EXPECT_EQ(take(bs3_curve_pla_int(c.get(), pl, 0.3, right)).size(), 2u);
}

TEST_F(Bs3CurveSurf, CoincidenceIntoASkippedSpanOrTheEndIsClosed) {
    plane const pl(position(0, 0, 0), unit_vector(0, 0, 1));
    // Spans 0 and 1 lie in the plane and span 2 climbs out of it. The region below ends at x =
    // 1.5, so span 2 is skipped and the coincidence has to be closed at parameter 2 without it.
    bs3_owner lying(polyline({position(0, 0, 0), position(1, 0, 0), position(2, 0, 0), position(3, 0, 1)},
                             {0, 1, 2, 3}));
    box const left(position(-1, -1, -1), position(1.5, 1, 1));
    auto got = take(bs3_curve_pla_int(lying.get(), pl, resabs, left));
    // Only the first and last records are fixed; others may come between them, for instance at the
    // inner knot.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.front().high_rel, 5);
    EXPECT_NEAR(got.back().param, 2.0, 1e-9);
    EXPECT_EQ(got.back().low_rel, 6);

    // Here no span follows at all, so the end of the curve has to close the coincidence.
    bs3_owner all(polyline({position(0, 0, 0), position(1, 0, 0), position(2, 0, 0)}, {0, 1, 2}));
    got = take(bs3_curve_pla_int(all.get(), pl, resabs));
    ASSERT_GE(got.size(), 2u);
    EXPECT_NEAR(got.back().param, 2.0, 1e-9);
    EXPECT_EQ(got.back().low_rel, 6);
}

TEST_F(Bs3CurveSurf, PeriodicCircleInThePlaneIsOneCoincidence) {
    bs3_owner c(bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, -pi, pi));
    bs3_curve_set_periodic(c.get());
    ASSERT_TRUE(bs3_curve_periodic(c.get()));
    plane const pl(position(0, 0, 0), unit_vector(0, 0, 1));
    auto got = take(bs3_curve_pla_int(c.get(), pl, resabs));
    ASSERT_EQ(got.size(), 1u);
    interval const r = bs3_curve_range(c.get());
    // A closed curve lying wholly in the plane has no place where the coincidence starts or ends,
    // so one record at the middle of the range stands for all of it.
    EXPECT_NEAR(got[0].param, 0.5 * (r.start_pt() + r.end_pt()), 1e-12);
    EXPECT_EQ(got[0].low_rel, 5);
    EXPECT_EQ(got[0].high_rel, 5);
    // Tilted, the same circle crosses twice and the seam joins.
    plane const tilted(position(0, 0, 0), normalise(vector(0.3, 0, 1)));
    // The tilted plane holds the circle's points with x = 0, at parameters -pi/2 and pi/2. Both
    // are away from the seam at (-1, 0, 0), which must not add a third record.
    EXPECT_EQ(take(bs3_curve_pla_int(c.get(), tilted, resabs)).size(), 2u);
}

TEST_F(Bs3CurveSurf, SplineSurfaceThroughTheGeneralIntersector) {
    spline sp(cusf_test::sphere_patch_bs(2.0, -1.0, 1.0, -1.5, 4.5));
    // The parameter is x + 13, so the expected 11 and 15 are the crossings at x = -2 and x = 2.
    bs3_owner c(polyline({position(-3, 0, 0), position(3, 0, 0)}, {10, 16}));
    auto got = take(bs3_curve_spl_int(c.get(), sp, resabs));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].param, 11.0, 1e-6);
    EXPECT_NEAR(got[1].param, 15.0, 1e-6);
    // An error inside reaches the caller; the fixture finds the wrapper and its copy freed.
    obri_test::poll_injection inject;
    obri_test::checks_left = 1;
    surface_evaluator_poll_count = 1000;
    // A marker value: the error leaves the call before the assignment, so the pointer must still
    // hold it afterwards.
    curve_surf_int *list = reinterpret_cast<curve_surf_int *>(1);
    EXPECT_EQ(raised_by([&] { list = bs3_curve_spl_int(c.get(), sp, resabs); }), MATH_DOMAIN);
    EXPECT_EQ(list, reinterpret_cast<curve_surf_int *>(1));
    EXPECT_NE(bs3_curve_nspans(c.get()), 0) << "the caller's curve stays";
}

}  // namespace

// Checks, smoothness records, extremes and curve-curve intersections.
#include "kernel/kernutil/spline/nurbkit_bridge.h"
#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using BsCheck = NurbkitTest;

std::vector<int> codes_of(bs3_curve c) {
    int codes[16];
    int n = bs3_curve_check_codes(c, codes, 16);
    return std::vector<int>(codes, codes + std::min(n, 16));
}

// A quadratic with a double knot at 1 where it turns a corner.
bs3_curve kinked() {
    position P[5] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 1}};
    double k[8] = {0, 0, 0, 1, 1, 2, 2, 2};
    return bs3_curve_from_ctrlpts(2, 0, 0, 0, 5, P, nullptr, 1e-6, 8, k, 1e-10);
}

TEST_F(BsCheck, CodesOfFaultyCurves) {
    EXPECT_EQ(codes_of(nullptr), std::vector<int>{3});
    bs3_curve good = rational_cubic();
    EXPECT_TRUE(codes_of(good).empty());
    // Marked periodic with ends apart.
    bs3_curve open = bs3_curve_copy(good);
    bs3_curve_set_periodic(open);
    EXPECT_EQ(codes_of(open), std::vector<int>{2});
    // Two consecutive control points at one place.
    position P[5] = {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    double k[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    bs3_curve dup = bs3_curve_from_ctrlpts(3, 0, 0, 0, 5, P, nullptr, 1e-6, 9, k, 1e-10);
    std::vector<int> d = codes_of(dup);
    EXPECT_NE(std::find(d.begin(), d.end(), 4), d.end());
    // A kink at a double knot.
    bs3_curve kink = kinked();
    ASSERT_NE(kink, nullptr);
    EXPECT_EQ(codes_of(kink), std::vector<int>{8});
    // A full circle marked periodic is sound.
    bs3_curve circle = unit_circle(1);
    EXPECT_TRUE(codes_of(circle).empty());
    for (bs3_curve c : {good, open, dup, kink, circle})
        bs3_curve_delete(c);
}

TEST_F(BsCheck, FindingsPrintOnlyWithCheckOutputOn) {
    bs3_curve kink = kinked();
    testing::internal::CaptureStdout();
    codes_of(kink);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    check_output_option.push(1);
    testing::internal::CaptureStdout();
    codes_of(kink);
    std::string out = testing::internal::GetCapturedStdout();
    check_output_option.pop();
    EXPECT_EQ(out, "not G1 at 1\n");
    bs3_curve_delete(kink);
}

TEST_F(BsCheck, SmoothnessRecordsOfAKinkAndOfSmoothCurves) {
    bs3_curve kink = kinked();
    bs3_curve_irregularity *list = nullptr;
    int count = -1;
    bs3_curve_check_smoothness(kink, list, count, 2);
    ASSERT_EQ(count, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->param, 1.0);
    EXPECT_EQ(list->kind, 0);
    EXPECT_EQ(list->next, nullptr);
    delete list;
    // A cubic with a double knot is C1: at level 2 its curvature jump is kind 2 or 3.
    bs3_curve c = poly_cubic();
    bs3_curve_check_smoothness(c, list, count, 2);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list->param, 0.5);
    EXPECT_GE(list->kind, 2);
    delete list;
    bs3_curve_check_smoothness(c, list, count, 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    // The circle's double knots are geometrically smooth: only the second derivative jumps.
    bs3_curve circle = unit_circle(1);
    bs3_curve_check_smoothness(circle, list, count, 2);
    EXPECT_EQ(count, 3);
    while (list != nullptr) {
        EXPECT_EQ(list->kind, 3);
        bs3_curve_irregularity *n = list->next;
        delete list;
        list = n;
    }
    bs3_curve_check_smoothness(circle, list, count, 1);
    EXPECT_EQ(count, 0);
    for (bs3_curve x : {kink, c, circle})
        bs3_curve_delete(x);
}

TEST_F(BsCheck, ExtremesOfACircleInADirection) {
    bs3_curve c = unit_circle(0);
    curve_extremum *list = bs3_curve_extrema(c, normalise(vector(0, 1, 0)));
    ASSERT_NE(list, nullptr);
    // Highest at (0, 1, 0), lowest at (0, -1, 0), in that order along the curve.
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->type, extremum_maximum);
    EXPECT_LT(dist(bs3_curve_position(list->param, c), position(0, 1, 0)), 1e-12);
    EXPECT_EQ(list->next->type, extremum_minimum);
    EXPECT_LT(dist(bs3_curve_position(list->next->param, c), position(0, -1, 0)), 1e-12);
    EXPECT_EQ(list->next->next, nullptr);
    delete_curve_extrema(list);
    bs3_curve_delete(c);
}

std::vector<bs3_curve_int_rec> take(bs3_curve_int_rec *list) {
    std::vector<bs3_curve_int_rec> out;
    while (list != nullptr) {
        out.push_back(*list);
        bs3_curve_int_rec *n = list->next;
        delete list;
        list = n;
    }
    return out;
}

TEST_F(BsCheck, CrossingCirclesMeetAtTheClosedFormPoints) {
    // Unit circles about (0, 0) and (1, 0): they meet at (1/2, +-sqrt(3)/2).
    bs3_curve a = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0, 2 * pi);
    bs3_curve b = bs3_curve_make_ellipse(position(1, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0, 2 * pi);
    std::vector<bs3_curve_int_rec> hits = take(bs3_curve_bs3_curve_records(a, b, 1e-6));
    ASSERT_EQ(hits.size(), 2u);
    double h = sqrt(3.0) / 2;
    EXPECT_LT(dist(hits[0].point, position(0.5, h, 0)), 1e-10);
    EXPECT_LT(dist(hits[1].point, position(0.5, -h, 0)), 1e-10);
    for (auto const &r : hits) {
        EXPECT_EQ(r.low_rel, bs3_rel_normal);
        EXPECT_EQ(r.high_rel, bs3_rel_normal);
        EXPECT_LT(dist(bs3_curve_position(r.param1, a), r.point), 1e-10);
        EXPECT_LT(dist(bs3_curve_position(r.param2, b), r.point), 1e-10);
    }
    bs3_curve_delete(a);
    bs3_curve_delete(b);
}

TEST_F(BsCheck, TangentLineTouchesOnce) {
    bs3_curve a = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 0, 2 * pi);
    bs3_curve l = bs3_curve_make_line(position(-2, 1, 0), position(2, 1, 0), 0, 1);
    std::vector<bs3_curve_int_rec> hits = take(bs3_curve_bs3_curve_records(a, l, 1e-6));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_LT(dist(hits[0].point, position(0, 1, 0)), 1e-6);
    EXPECT_EQ(hits[0].low_rel, bs3_rel_tangent);
    bs3_curve_delete(a);
    bs3_curve_delete(l);
}

TEST_F(BsCheck, OverlappingSegmentsAreCoincidentAndDisjointCurvesMeetNowhere) {
    bs3_curve a = bs3_curve_make_line(position(0, 0, 0), position(2, 0, 0), 0, 1);
    bs3_curve b = bs3_curve_make_line(position(1, 0, 0), position(3, 0, 0), 0, 1);
    std::vector<bs3_curve_int_rec> hits = take(bs3_curve_bs3_curve_records(a, b, 1e-6));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_LT(dist(hits[0].point, position(1, 0, 0)), 1e-12);
    EXPECT_LT(dist(hits[1].point, position(2, 0, 0)), 1e-12);
    EXPECT_EQ(hits[0].high_rel, bs3_rel_coincident);
    EXPECT_EQ(hits[1].low_rel, bs3_rel_coincident);
    bs3_curve c = bs3_curve_make_line(position(0, 1, 0), position(2, 1, 0), 0, 1);
    EXPECT_EQ(bs3_curve_bs3_curve_records(a, c, 1e-6), nullptr);
    bs3_curve d = poly_cubic();
    bs3_curve_shift(0.0, d);
    bs3_curve_trans(d, translate_transf(vector(0, 0, 50)));
    EXPECT_EQ(bs3_curve_bs3_curve_records(d, a, 1e-6), nullptr);
    for (bs3_curve x : {a, b, c, d})
        bs3_curve_delete(x);
}

}  // namespace

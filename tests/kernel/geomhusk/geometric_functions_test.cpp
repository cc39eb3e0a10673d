// The point, line, plane and circle functions against closed forms and second methods, and the
// axes that follow the active working coordinate system.

#include "kernel/geomhusk/geometric_functions.h"

#include <gtest/gtest.h>
#include <math.h>

#include "kernel/geomhusk/pick_ray.h"
#include "kernel/geomhusk/wcs.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

using entity_test::operation;

// The functions are called with inputs whose results can be worked out by hand, and general inputs
// are checked by properties of the result, such as lying on both planes. Between vectors, % is the
// dot product and * the cross product, so the order around * sets the sense of a direction. Some
// outputs are filled with 9 or 99 first, which shows whether a call left them alone. Only the last
// test makes an entity and changes the active WCS, and it undoes both.
class GeometricFunctions : public TrappedModellerTest {};

bool near(position const &a, position const &b, double tol = 1e-12) { return (a - b).len() < tol; }
bool near(vector const &a, vector const &b, double tol = 1e-12) { return (a - b).len() < tol; }

TEST_F(GeometricFunctions, AnglesTurnAboutTheAxisWithinATurn) {
    // A unit vector built from zeros stands for a missing direction, for which the answer is -1
    // whichever argument it is.
    unit_vector const x(1, 0, 0), y(0, 1, 0), z(0, 0, 1), zero(0, 0, 0);
    double const c30 = cos(PI / 6), s30 = sin(PI / 6);
    // Angles run from a to b by the right-hand rule about the axis and stay below a full turn: y
    // to x about z gives 3 * PI / 2, not -PI / 2. What b has along the axis drops out, so (0, 1,
    // 1) measures like (0, 1, 0).
    struct {
        char const *what;
        unit_vector a, b, axis;
        double angle;
    } const cases[] = {
        {"itself", x, x, z, 0.0},
        {"opposites", x, -x, z, 3.1415926535898},
        {"x to y about z", x, y, z, 1.5707963267949},
        {"y to x about z", y, x, z, 4.7123889803847},
        {"x to y about -z", x, y, -z, 4.7123889803847},
        {"thirty degrees", x, unit_vector(c30, s30, 0), z, PI / 6},
        {"b out of the plane", x, unit_vector(0, 1, 1), z, 1.5707963267949},
        {"zero a", zero, y, z, -1.0},
        {"zero b", x, zero, z, -1.0},
        {"zero axis", x, y, zero, -1.0},
    };
    for (auto const &c : cases) {
        double const got = angle_between(c.a, c.b, c.axis);
        EXPECT_NEAR(got, c.angle, 1e-12) << c.what;
        EXPECT_LT(got, TWO_PI) << c.what;
    }
    // Vectors of any length are measured on their unit vectors; a zero one is refused.
    EXPECT_NEAR(angle_between(vector(3, 0, 0), vector(0, -0.5, 0), z), 4.7123889803847, 1e-12);
    EXPECT_EQ(angle_between(vector(3, 0, 0), vector(0, 0, 0), z), -1.0);
    // Just short of a full turn the other way, and b equal to a within resabs: never a turn.
    for (double eps : {1e-7, 1e-15, 1e-300}) {
        // The true angle is a full turn less about eps. For 1e-300, adding a turn to the small
        // negative angle rounds to TWO_PI itself, which lies outside the range.
        double const got = angle_between(x, unit_vector(1, -eps, 0), z);
        EXPECT_GE(got, 0.0) << eps;
        EXPECT_LT(got, TWO_PI) << eps;
    }
}

TEST_F(GeometricFunctions, DistancesProjectionsAndSides) {
    // The same r and d serve as a line and as the plane through r with normal d. For (4, 6, 10)
    // the offset from r is (3, 4, 7): 5 from the line, 7 from the plane.
    position const r(1, 2, 3);
    unit_vector const d(0, 0, 1);
    struct {
        position p;
        // The side is signed along the normal while the distance is not: (1, 2, -4) lies 7 below
        // the plane, so they are -7 and 7.
        double to_line, to_plane, side;
        position on_line, on_plane;
    } const cases[] = {
        {{4, 6, 3}, 5.0, 0.0, 0.0, {1, 2, 3}, {4, 6, 3}},
        {{4, 6, 10}, 5.0, 7.0, 7.0, {1, 2, 10}, {4, 6, 3}},
        {{1, 2, -4}, 0.0, 7.0, -7.0, {1, 2, -4}, {1, 2, 3}},
    };
    for (auto const &c : cases) {
        EXPECT_NEAR(distance_to_line(c.p, r, d), c.to_line, 1e-12);
        EXPECT_EQ(is_on_line(c.p, r, d), c.to_line == 0.0);
        EXPECT_NEAR(distance_to_plane(c.p, r, d), c.to_plane, 1e-12);
        EXPECT_EQ(is_on_plane(c.p, r, d), c.to_plane == 0.0);
        // The plane comes first.
        EXPECT_NEAR(side_of_plane(r, d, c.p), c.side, 1e-12);
        EXPECT_TRUE(near(proj_pt_to_line(c.p, r, d), c.on_line));
        EXPECT_TRUE(near(proj_pt_to_plane(c.p, r, d), c.on_plane));
        EXPECT_NEAR(distance_to_point(c.p, c.on_line), c.to_line, 1e-12);
    }
    // Far along a slanted line rounding can make the squared distance negative: it reads 0.
    unit_vector const slant(1, sqrt(2.0), sqrt(3.0));
    for (double s : {1e6, 1e8, 3.3e9}) {
        double const got = distance_to_line(r + s * slant, r, slant);
        EXPECT_TRUE(std::isfinite(got));
        EXPECT_GE(got, 0.0);
        // The allowance grows with s because the rounding error of a squared length grows with s
        // squared, and the root of that with s.
        EXPECT_LT(got, 1e-5 * s);
    }
}

TEST_F(GeometricFunctions, BestPointsKeepTheEarlierOnTies) {
    position const pts[] = {{2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    struct {
        int count;
        position target;
        int best;
    } const cases[] = {
        {5, {0, 0, 0}, 2},  // (1,0,0), (0,1,0) and (0,0,1) tie: the first of them
        {2, {0, 0, 0}, 0},  // a tie of the first two
        {5, {0, 3, 0}, 1},
        {1, {9, 9, 9}, 0},
        {0, {0, 0, 0}, 0},
    };
    for (auto const &c : cases)
        EXPECT_EQ(find_best_pt(c.count, pts, c.target), c.best) << c.count;
    // The ray stands for its whole line: the points behind its start count as much.
    pick_ray const ray(position(0, 0, 5), unit_vector(0, 0, 1));
    position const near_ray[] = {{0, 3, 100}, {3, 0, -100}, {0, 1, -7}, {1, 0, 8}};
    // The distances from the line are 3, 3, 1 and 1, so index 2 wins the tie. Measured from the
    // start of the ray onwards only, (0, 1, -7) would be over 12 away and index 3 would win.
    EXPECT_EQ(find_best_pt(4, near_ray, ray), 2);
    EXPECT_EQ(find_best_pt(2, near_ray, ray), 0);
    // No points also gives 0, so a caller has to check the count before using the result as an
    // index.
    EXPECT_EQ(find_best_pt(0, near_ray, ray), 0);
}

TEST_F(GeometricFunctions, LinesMeetPlanes) {
    unit_vector const up(0, 0, 1);
    // Code 1 is a single meeting point, -1 a line within the plane, which gives t 0 and its own
    // start, and 0 a parallel line, which leaves t and p alone. As d is not normalised, going from
    // z = 5 to z = 1 with (0, 0, -2) takes t = 2, not 4.
    struct {
        char const *what;
        position r;
        vector d;
        int code;
        double t;
        position p;
    } const cases[] = {
        {"down onto z = 1, t in the units of d", {0, 0, 5}, {0, 0, -2}, 1, 2.0, {0, 0, 1}},
        {"slanted", {0, 0, 0}, {1, 1, 1}, 1, 1.0, {1, 1, 1}},
        {"in the plane", {3, 4, 1}, {1, 0, 0}, -1, 0.0, {3, 4, 1}},
        {"parallel off the plane", {3, 4, 2}, {1, 0, 0}, 0, 99.0, {9, 9, 9}},
    };
    for (auto const &c : cases) {
        double t = 99.0;
        position p(9, 9, 9);
        EXPECT_EQ(intersect_line_plane(c.r, c.d, position(7, -3, 1), up, t, p), c.code) << c.what;
        EXPECT_NEAR(t, c.t, 1e-12) << c.what;
        EXPECT_TRUE(near(p, c.p)) << c.what;
    }
}

TEST_F(GeometricFunctions, PlanesMeetAlongTheirCrossDirection) {
    struct {
        position ra;
        unit_vector na;
        position rb;
        unit_vector nb;
    } const cases[] = {
        {{1, 0, 0}, unit_vector(1, 0, 0), {0, 2, 0}, unit_vector(0, 1, 0)},
        {{1, 2, 3}, unit_vector(1, 2, 2), {-4, 0, 5}, unit_vector(-3, 1, 0.5)},
        {{0, 0, 7}, unit_vector(0, 0, 1), {2, 2, 2}, unit_vector(0, 1, 1)},
    };
    for (auto const &c : cases) {
        position p;
        unit_vector d;
        ASSERT_EQ(intersect_plane_plane(c.ra, c.na, c.rb, c.nb, p, d), 1);
        EXPECT_TRUE(near(d, normalise(c.na * c.nb)));
        // Which point of the common line comes back is left open: it only has to lie in both
        // planes.
        EXPECT_NEAR((p - c.ra) % c.na, 0.0, 1e-12);
        EXPECT_NEAR((p - c.rb) % c.nb, 0.0, 1e-12);
    }
    // Opposite normals still make parallel planes; z = 0 and z = 4 share no point, so p has to
    // stay as set.
    position p(9, 9, 9);
    unit_vector d(1, 0, 0);
    EXPECT_EQ(intersect_plane_plane(position(0, 0, 0), unit_vector(0, 0, 1), position(0, 0, 4),
                                    unit_vector(0, 0, -1), p, d),
              0);
    EXPECT_TRUE(near(p, position(9, 9, 9)));
}

TEST_F(GeometricFunctions, ClosestPointsOfTwoLines) {
    // t1 and t2 are signed lengths along the unit directions: (2, 2, 0) lies 2 * sqrt(2) from the
    // origin along (1, 1, 0). Code 0 for parallel lines still fills the results; with d2 along -x
    // the foot (1, 0, 0) is at t2 = -1.
    struct {
        position r1;
        unit_vector d1;
        position r2;
        unit_vector d2;
        int code;
        double t1, t2;
        position p1, p2;
    } const cases[] = {
        // Skew along x and y: the feet below and above (5, 0).
        {{0, 0, 0}, unit_vector(1, 0, 0), {5, 3, 2}, unit_vector(0, 1, 0), 1, 5.0, -3.0, {5, 0, 0}, {5, 0, 2}},
        // Crossing lines meet.
        {{0, 0, 0}, unit_vector(1, 1, 0), {2, 0, 0}, unit_vector(0, 1, 0), 1, 2 * sqrt(2.0), 2.0, {2, 2, 0}, {2, 2, 0}},
        // Parallel, running opposite ways: p1 is r1 and p2 its foot.
        {{1, 1, 1}, unit_vector(1, 0, 0), {0, 0, 0}, unit_vector(-1, 0, 0), 0, 0.0, -1.0, {1, 1, 1}, {1, 0, 0}},
    };
    for (auto const &c : cases) {
        double t1 = 0, t2 = 0;
        position p1, p2;
        EXPECT_EQ(closest_points(c.r1, c.d1, c.r2, c.d2, t1, p1, t2, p2), c.code);
        EXPECT_NEAR(t1, c.t1, 1e-12);
        EXPECT_NEAR(t2, c.t2, 1e-12);
        EXPECT_TRUE(near(p1, c.p1));
        EXPECT_TRUE(near(p2, c.p2));
    }
    // A general pair: the join of the two points is perpendicular to both lines.
    unit_vector const d1(1, 2, 3), d2(-2, 0.5, 1);
    double t1 = 0, t2 = 0;
    position p1, p2;
    ASSERT_EQ(closest_points(position(1, -1, 2), d1, position(4, 4, -3), d2, t1, p1, t2, p2), 1);
    EXPECT_NEAR((p2 - p1) % d1, 0.0, 1e-12);
    EXPECT_NEAR((p2 - p1) % d2, 0.0, 1e-12);
    EXPECT_TRUE(near(p1, position(1, -1, 2) + t1 * d1));
}

TEST_F(GeometricFunctions, LinesMeetCircles) {
    position const centre(1, 2, 3);
    unit_vector const n(0, 0, 1);
    double const radius = 2.0;
    double const s60 = sin(PI / 3), c60 = cos(PI / 3);
    // A line within the plane of the circle can give two points, in the order the line meets them,
    // so turning its direction round swaps them. A line that crosses the plane has one candidate,
    // its piercing point, which counts only if it is radius away from the centre. The tangent at y
    // = 4 is 2 from the centre, equal to the radius.
    struct {
        char const *what;
        position r;
        unit_vector d;
        int count;
        position first, second;
    } const cases[] = {
        {"in the plane through the centre", {-5, 2, 3}, unit_vector(1, 0, 0), 2, {-1, 2, 3}, {3, 2, 3}},
        {"the same line the other way", {5, 2, 3}, unit_vector(-1, 0, 0), 2, {3, 2, 3}, {-1, 2, 3}},
        {"tangent", {0, 4, 3}, unit_vector(1, 0, 0), 1, {1, 4, 3}, {}},
        {"in the plane, missing", {0, 10, 3}, unit_vector(1, 0, 0), 0, {}, {}},
        {"along the normal through the circle", {3, 2, -10}, unit_vector(0, 0, 1), 1, {3, 2, 3}, {}},
        {"along the normal off the circle", {0, 0, -10}, unit_vector(0, 0, 1), 0, {}, {}},
        {"steep, through the circle", position(3, 2, 3) - 4.0 * vector(c60, 0, s60), unit_vector(c60, 0, s60), 1,
         {3, 2, 3}, {}},
        // Exactly against the normal there is no direction within the plane: it pierces.
        {"against the normal through the circle", {3, 2, 10}, unit_vector(0, 0, -1), 1, {3, 2, 3}, {}},
        {"against the normal off the circle", {0, 0, 10}, unit_vector(0, 0, -1), 0, {}, {}},
    };
    for (auto const &c : cases) {
        position out[2] = {position(9, 9, 9), position(9, 9, 9)};
        ASSERT_EQ(intersect_line_circle(c.r, c.d, centre, n, radius, out), c.count) << c.what;
        if (c.count > 0) {
            EXPECT_TRUE(near(out[0], c.first, 1e-9)) << c.what;
        }
        if (c.count > 1) {
            EXPECT_TRUE(near(out[1], c.second, 1e-9)) << c.what;
        }
        for (int i = 0; i < c.count; ++i) {
            EXPECT_NEAR((out[i] - centre).len(), radius, 1e-9) << c.what;
            EXPECT_TRUE(is_on_line(out[i], c.r, c.d)) << c.what;
        }
    }
}

TEST_F(GeometricFunctions, CircleThroughThreePoints) {
    position centre;
    unit_vector normal;
    double radius = 0;
    ASSERT_EQ(circle_3_pos(position(1, 0, 0), position(0, 1, 0), position(-1, 0, 0), centre, normal, radius), 1);
    EXPECT_TRUE(near(centre, position(0, 0, 0)));
    // The normal follows the order of the points: (-1, 1, 0) * (-2, 0, 0) is (0, 0, 2), so points
    // running anticlockwise as seen from +z give +z.
    EXPECT_TRUE(near(normal, vector(0, 0, 1)));
    EXPECT_NEAR(radius, 1.0, 1e-12);
    // A general triangle: the centre is as far from each corner and lies in their plane.
    position const a(1, -2, 0.5), b(4, 1, 2), c(-3, 5, 1);
    ASSERT_EQ(circle_3_pos(a, b, c, centre, normal, radius), 1);
    for (position const &p : {a, b, c})
        EXPECT_NEAR((p - centre).len(), radius, 1e-12);
    EXPECT_NEAR((centre - a) % normal, 0.0, 1e-12);
    EXPECT_TRUE(near(normal, normalise((b - a) * (c - a))));
    // Collinear points, coincident ones included, make none and leave the results alone.
    position const lines[][3] = {
        {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
        {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
    };
    for (auto const &l : lines) {
        position centre2(9, 9, 9);
        double radius2 = 7;
        EXPECT_EQ(circle_3_pos(l[0], l[1], l[2], centre2, normal, radius2), 0);
        EXPECT_TRUE(near(centre2, position(9, 9, 9)));
        EXPECT_EQ(radius2, 7);
    }
}

TEST_F(GeometricFunctions, AxesFromZFollowTheActiveWcs) {
    // With no WCS active, x is the model's y axis crossed with z, and y is z crossed with x. For z
    // along (1, 0, 1) that makes (0, 1, 0) * (1, 0, 1) = (1, 0, -1).
    struct {
        char const *what;
        unit_vector z, x, y;
    } const model[] = {
        {"z up", unit_vector(0, 0, 1), unit_vector(1, 0, 0), unit_vector(0, 1, 0)},
        {"z along x: x from the y axis", unit_vector(1, 0, 0), unit_vector(0, 0, -1), unit_vector(0, 1, 0)},
        {"z along -x", unit_vector(-1, 0, 0), unit_vector(0, 0, 1), unit_vector(0, 1, 0)},
        {"z slanted", unit_vector(1, 0, 1), unit_vector(1, 0, -1), unit_vector(0, 1, 0)},
    };
    for (auto const &c : model) {
        unit_vector x, y;
        compute_axes_from_z(c.z, x, y);
        EXPECT_TRUE(near(x, c.x)) << c.what;
        EXPECT_TRUE(near(y, c.y)) << c.what;
    }
    // A WCS turned a quarter about z: its x axis is the model's y.
    WCS *wcs = nullptr;
    operation([&] { wcs = new WCS(rotate_transf(PI / 2, vector(0, 0, 1))); });
    wcs_set_active(wcs);
    unit_vector x, y;
    compute_axes_from_z(unit_vector(0, 0, 1), x, y);
    EXPECT_TRUE(near(x, wcs->x_axis()));
    EXPECT_TRUE(near(y, wcs->y_axis()));
    compute_axes_from_z(wcs->x_axis(), x, y);
    // The WCS y axis is (-1, 0, 0) and its x axis (0, 1, 0), so x has to come out as (0, 0, -1).
    // Crossing with the model's y axis instead would give a zero product.
    EXPECT_TRUE(near(x, normalise(wcs->y_axis() * wcs->x_axis())));
    // Deactivated before it is lost, so that no deleted WCS stays active and later tests start
    // from the model axes.
    wcs_set_active(nullptr);
    operation([&] { wcs->lose(); });
}

}  // namespace

// Plane fitting: exact planes of points and bounded curves, the least-squares plane of points
// scattered about a known plane, the orientation of a wire-like loop, straightness, and the
// working coordinate system's axes where the data leave the plane open.

#include "kernel/geomhusk/plane_fitting.h"

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <vector>

#include "kernel/geomhusk/bounded_curves.h"
#include "kernel/geomhusk/wcs.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using entity_test::operation;

// Owns the one working coordinate system a test may create. The active system is global state
// shared with other tests, so the fixture rather than the test body puts it back, even when an
// assertion ends the test early.
class PlaneFitting : public ModellerTest {
protected:
    WCS *wcs = nullptr;
    void SetUp() override {
        ModellerTest::SetUp();
        // Paired with the error_end in TearDown, so the bracket stays open for the whole test
        // body.
        error_begin();
    }
    void TearDown() override {
        error_end();
        // Deactivated before the entity is lost, so that the active pointer does not outlive what
        // it points at.
        wcs_set_active(nullptr);
        // Still null in the tests that never call activate_tilted_wcs.
        if (wcs)
            operation([&] { wcs->lose(); });
        ModellerTest::TearDown();
    }
    // A working coordinate system turned so that none of its axes is a model axis.
    void activate_tilted_wcs() {
        // Seen from the first point the other two lie along (1,1,0) and (0,1,1), which are 60
        // degrees apart. The third point therefore only fixes the side on which y lies; it cannot
        // lie on an axis square to the first direction.
        operation([&] { ASSERT_TRUE(wcs_create(position(1, 2, 3), position(2, 3, 3), position(1, 3, 4), wcs).ok()); });
        wcs_set_active(wcs);
    }
};

// Sensitive to sign: opposite unit vectors differ by length 2. Callers that do not care which way
// a normal points compare with both n and -n.
bool same(unit_vector const &a, unit_vector const &b, double tol = 1e-9) { return (a - b).len() < tol; }

// A cubic needs at least four control points. The knot count is n + 4: four zeros, n - 4 inner
// knots evenly spaced, four ones. Five points give 0 0 0 0 0.5 1 1 1 1, four points have no inner
// knot.
intcurve spline(std::vector<position> const &pts) {
    int n = (int)pts.size();
    std::vector<double> knots;
    for (int i = 0; i < 4; ++i)
        knots.push_back(0.0);
    for (int i = 1; i < n - 3; ++i)
        knots.push_back(i / (double)(n - 3));
    for (int i = 0; i < 4; ++i)
        knots.push_back(1.0);
    // With the end knots repeated four times the curve starts at the first control point and stops
    // at the last, over the parameter range 0 to 1 that the tests pass to bounded_curve.
    return intcurve(bs3_curve_from_ctrlpts(3, 0, 0, 0, n, pts.data(), nullptr, 1e-6, (int)knots.size(), knots.data(),
                                           1e-10),
                    0.0);
}

TEST_F(PlaneFitting, PlanesOfPoints) {
    struct {
        char const *what;
        std::vector<position> pts;
        int ok;
        // Read only when ok is 1; the zero vectors in the failing rows are never compared.
        unit_vector normal;
    } const cases[] = {
        {"three collinear", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, 0, {0, 0, 0}},
        {"four collinear", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {-2, -2, -2}}, 0, {0, 0, 0}},
        {"coincident", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 0, {0, 0, 0}},
        {"three", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, {0, 0, 1}},
        {"square in the xz plane", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, 1, {0, -1, 0}},
        {"not planar", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0, {0, 0, 0}},
        {"two points", {{0, 0, 0}, {1, 0, 0}}, 0, {0, 0, 0}},
    };
    for (auto const &c : cases) {
        position p;
        unit_vector n;
        int got = get_plane_from_points((int)c.pts.size(), c.pts.data(), p, n);
        EXPECT_EQ(got, c.ok) << c.what;
        if (got && c.ok) {
            // Three or more points fix a plane but not its side, so either sign passes.
            EXPECT_TRUE(same(n, c.normal) || same(n, -c.normal)) << c.what;
            // Compared exactly: the plane's point is expected to be the first input point itself,
            // not an average.
            EXPECT_EQ((p - c.pts[0]).len(), 0.0);
        }
    }
}

TEST_F(PlaneFitting, PointsParallelToTheWorkingPlane) {
    activate_tilted_wcs();
    unit_vector x = wcs_x_axis(), y = wcs_y_axis(), z = wcs_z_axis();
    position o(4, -1, 2);
    // Each point is o plus multiples of x and y alone, so all five share a plane with normal z.
    // The axes are not model axes, so the coordinates carry rounding errors.
    std::vector<position> pts = {o, o + 2.0 * x, o + 3.0 * x + 1.0 * y, o - 1.0 * y, o + 0.5 * x - 2.0 * y};
    position p;
    unit_vector n;
    ASSERT_EQ(get_plane_from_points((int)pts.size(), pts.data(), p, n), 1);
    // Exact equality on purpose: the normal must be the working z axis itself, sign included. One
    // recomputed from cross products of the points could differ in its last bits.
    EXPECT_EQ(n.x(), z.x());
    EXPECT_EQ(n.y(), z.y());
    EXPECT_EQ(n.z(), z.z());
    // A single line along the working z axis takes the working x axis; one across it the
    // plane through it nearest the working z axis.
    bounded_line along(o, o + 3.0 * z);
    bounded_curve *one[] = {&along};
    // A lone line lies in infinitely many planes, so the working axes have to settle the choice.
    ASSERT_EQ(get_plane_from_curves(1, one, p, n), 1);
    EXPECT_TRUE(same(n, x) || same(n, -x));
    bounded_line across(o, o + 2.0 * x + 1.0 * z);
    one[0] = &across;
    ASSERT_EQ(get_plane_from_curves(1, one, p, n), 1);
    // The two checks fix the normal up to sign. It is square to the line, which runs along (2,0,1)
    // in working axes, and to y, which leaves (-1,0,2)/sqrt(5) or its opposite.
    EXPECT_NEAR(n % normalise(2.0 * x + 1.0 * z), 0.0, 1e-12);
    EXPECT_NEAR(n % y, 0.0, 1e-12);
    bounded_point dot(o);
    one[0] = &dot;
    ASSERT_EQ(get_plane_from_curves(1, one, p, n), 1);
    // A single point leaves the plane entirely open; here the sign is fixed too, so -z would fail.
    EXPECT_TRUE(same(n, z));
}

TEST_F(PlaneFitting, PlanesOfCurves) {
    // Both arcs lie in z = 0 but their normals are opposed, so coplanarity must be judged without
    // regard to sign.
    bounded_arc up(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, HALF_PI);
    bounded_arc down(position(3, 0, 0), unit_vector(0, 0, -1), vector(1, 0, 0), 1.0, 0.0, PI);
    bounded_line joining(position(1, 0, 0), position(2, 0, 0));
    bounded_curve *arcs[] = {&up, &down, &joining};
    position p;
    unit_vector n;
    ASSERT_EQ(get_plane_from_curves(3, arcs, p, n), 1);
    EXPECT_TRUE(same(n, unit_vector(0, 0, 1)) || same(n, unit_vector(0, 0, -1)));
    // An arc in another plane.
    bounded_arc tilted(position(0, 0, 0), unit_vector(1, 0, 0), vector(0, 1, 0), 1.0, 0.0, HALF_PI);
    bounded_curve *mixed[] = {&up, &tilted};
    EXPECT_EQ(get_plane_from_curves(2, mixed, p, n), 0);
    // A general curve out of any plane fails at once; a planar one gives its plane.
    intcurve twisted = spline({{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 3}});
    bounded_curve bent(&twisted, 0.0, 1.0);
    bounded_curve *curves[] = {&bent, &joining};
    EXPECT_EQ(get_plane_from_curves(2, curves, p, n), 0);
    // Every control point has z = 2, and a spline stays within the hull of its control points, so
    // the whole curve does too. The line after it closes the loop from its end to its start.
    intcurve flat_ic = spline({{0, 0, 2}, {1, 1, 2}, {2, -1, 2}, {3, 1, 2}, {4, 0, 2}});
    bounded_curve flat(&flat_ic, 0.0, 1.0);
    bounded_line below(position(4, 0, 2), position(0, 0, 2));
    bounded_curve *flats[] = {&flat, &below};
    ASSERT_EQ(get_plane_from_curves(2, flats, p, n), 1);
    EXPECT_TRUE(same(n, unit_vector(0, 0, 1), 1e-6) || same(n, unit_vector(0, 0, -1), 1e-6));
}

TEST_F(PlaneFitting, LeastSquaresPlanes) {
    position p;
    unit_vector n;
    std::vector<position> circle;
    unit_vector axis = normalise(vector(1, 2, 2));
    // Here * is the cross product and % the dot product. As u is square to axis, u and w span the
    // plane through the centre with normal axis.
    vector u = normalise(vector(2, -1, 0)), w = axis * u;
    for (int i = 0; i < 4; ++i) {
        // Angles 0.3, 1.6, 2.9 and 4.2 radians on a circle of radius 2. The points are planar up
        // to rounding, hence the tight tolerance on the fit.
        double a = 0.3 + i * 1.3;
        circle.push_back(position(1, 1, 1) + 2.0 * cos(a) * u + 2.0 * sin(a) * w);
    }
    ASSERT_EQ(get_plane_from_non_planar_points(4, circle.data(), p, n), 1);
    EXPECT_TRUE(same(n, axis, 1e-9) || same(n, -axis, 1e-9));
    std::vector<position> line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}};
    // Collinear points leave the least-squares plane undetermined, and two points are too few;
    // both answer 0.
    EXPECT_EQ(get_plane_from_non_planar_points(4, line.data(), p, n), 0);
    EXPECT_EQ(get_plane_from_non_planar_points(2, line.data(), p, n), 0);

    // Points scattered within 1e-4 of a known plane (a fixed pseudo-random sequence).
    unsigned seed = 12345u;
    // Unsigned arithmetic wraps by definition, so the recurrence has no overflow trouble. Sixteen
    // middle bits are mapped from 0..65535 to -1..1. The state runs on from plane to plane, so
    // altering one count alters the points of the later planes.
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xffff) / 65535.0 * 2.0 - 1.0;
    };
    struct {
        unit_vector normal;
        int count;
    } const planes[] = {{normalise(vector(0.3, -0.4, 0.85)), 50}, {unit_vector(0, 0, 1), 20}, {unit_vector(1, 0, 0), 200}};
    for (auto const &pl : planes) {
        // e1 and e2 complete the normal to a square frame, so the scatter along the normal is
        // independent of the spread within the plane.
        vector a = pl.normal.make_ortho();
        unit_vector e1 = normalise(a), e2 = normalise(pl.normal * e1);
        std::vector<position> pts;
        for (int i = 0; i < pl.count; ++i)
            pts.push_back(position(2, -1, 5) + 10.0 * next() * e1 + 10.0 * next() * e2 + 1e-4 * next() * pl.normal);
        ASSERT_EQ(get_plane_from_non_planar_points(pl.count, pts.data(), p, n), 1);
        // The cosine bound alone allows a tilt of about 1.4e-3 radians; the sine bound after it
        // tightens that to 1e-3. Noise of 1e-4 over a patch reaching 10 each way should tilt the
        // fit far less.
        EXPECT_GT(fabs(n % pl.normal), 1.0 - 1e-3 * 1e-3);
        EXPECT_LT((n * pl.normal).len(), 1e-3);
    }
}

TEST_F(PlaneFitting, OrientationOfALoop) {
    position corners[] = {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}};
    std::vector<std::unique_ptr<bounded_curve>> forward, backward;
    for (int i = 0; i < 4; ++i) {
        forward.emplace_back(new bounded_line(corners[i], corners[(i + 1) % 4]));
        // Each line is reversed but the list order is kept, so a curve here starts where the next
        // one ends. The orientation has to come from the directions of the curves, not from their
        // places in the list.
        backward.emplace_back(new bounded_line(corners[(i + 1) % 4], corners[i]));
    }
    struct {
        char const *what;
        // A reference, because a vector of unique_ptr cannot be copied; the lists of raw pointers
        // made from it below own nothing.
        std::vector<std::unique_ptr<bounded_curve>> const &curves;
        double z;
    } const cases[] = {{"anticlockwise from +z", forward, 1.0}, {"reversed", backward, -1.0}};
    for (auto const &c : cases) {
        std::vector<bounded_curve *> list;
        for (auto const &bc : c.curves)
            list.push_back(bc.get());
        position p;
        unit_vector n;
        ASSERT_EQ(get_plane_from_non_planar_curves(4, list.data(), p, n), 1) << c.what;
        // Unlike the point tests, the opposite normal is a failure here. The plane's point is
        // expected at (1.5, 1), the middle of the 3 by 2 rectangle.
        EXPECT_TRUE(same(n, unit_vector(0, 0, c.z))) << c.what;
        EXPECT_NEAR(p.x(), 1.5, 1e-12) << c.what;
        EXPECT_NEAR(p.y(), 1.0, 1e-12) << c.what;
    }
    bounded_arc arc(position(1, 1, 1), unit_vector(0, 1, 0), vector(1, 0, 0), 1.0, 0.0, 1.0);
    bounded_curve *one[] = {&arc};
    position p;
    unit_vector n;
    ASSERT_EQ(get_plane_from_non_planar_curves(1, one, p, n), 1);
    // A single open arc must give its own normal, sign included.
    EXPECT_TRUE(same(n, unit_vector(0, 1, 0)));
}

TEST_F(PlaneFitting, Straightness) {
    position p(9, 9, 9);
    unit_vector d(0, 0, 0);
    // Neither valid answer, so the checks show that the call wrote it.
    int is_point = -1;
    bounded_point dot(position(1, 2, 3));
    EXPECT_EQ(is_curve_linear(&dot, p, d, is_point), 1);
    EXPECT_EQ(is_point, 1);
    EXPECT_EQ((p - position(1, 2, 3)).len(), 0.0);
    bounded_line line(position(0, 0, 0), position(4, 0, 0));
    EXPECT_EQ(is_curve_linear(&line, p, d, is_point), 1);
    EXPECT_EQ(is_point, 0);
    // The reported point is the middle of the line, not one of its ends.
    EXPECT_NEAR((p - position(2, 0, 0)).len(), 0.0, 1e-12);
    EXPECT_TRUE(same(d, unit_vector(1, 0, 0)));
    bounded_arc arc;
    EXPECT_EQ(is_curve_linear(&arc, p, d, is_point), 0);
    // Evenly spaced collinear control points: straight in shape although stored as a general
    // spline.
    intcurve straight_ic = spline({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    bounded_curve along(&straight_ic, 0.0, 1.0);
    EXPECT_EQ(is_curve_linear(&along, p, d, is_point), 1);
    EXPECT_TRUE(same(d, normalise(vector(1, 1, 1)), 1e-9));
    // Planar but zigzag, so a test for planarity alone would wrongly accept it.
    intcurve bent_ic = spline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}});
    bounded_curve bent(&bent_ic, 0.0, 1.0);
    // Set to a value no curve here could give, to show that a refusal leaves the point alone.
    p = position(7, 7, 7);
    EXPECT_EQ(is_curve_linear(&bent, p, d, is_point), 0);
    EXPECT_EQ((p - position(7, 7, 7)).len(), 0.0);
}

TEST_F(PlaneFitting, OrientationWithAnInwardArc) {
    // An anticlockwise loop with a flat top and, lower down, an arc bulging into it: the arc
    // turns the other way round, and its circle rises far above the loop, but only points of
    // the loop may decide the orientation.
    position const P[] = {{-3, -2, 0}, {3, -2, 0}, {3, 3, 0}, {2, 3, 0}, {1, 1, 0}, {-1, 1, 0}, {-2, 3, 0}, {-3, 3, 0}};
    std::vector<std::unique_ptr<bounded_curve>> loop;
    for (int i = 0; i < 8; ++i) {
        if (i == 4)
            loop.emplace_back(new bounded_arc(P[4], position(0, 0.9, 0), P[5], 0));
        else
            loop.emplace_back(new bounded_line(P[i], P[(i + 1) % 8]));
    }
    // These two checks establish the fixture: the arc must end where the next line starts and turn
    // clockwise, or the final check would prove nothing.
    ASSERT_NEAR((loop[4]->get_end_pt() - P[5]).len(), 0.0, 1e-9);
    ASSERT_NEAR(loop[4]->get_normal().z(), -1.0, 1e-12);
    std::vector<bounded_curve *> list;
    for (auto const &bc : loop)
        list.push_back(bc.get());
    position p;
    unit_vector n;
    // The arc's own normal is -z, yet the loop as a whole runs anticlockwise, so the answer must
    // be +z.
    ASSERT_EQ(get_plane_from_non_planar_curves(8, list.data(), p, n), 1);
    EXPECT_TRUE(same(n, unit_vector(0, 0, 1)));
}

}  // namespace

// The fitting base: a subclass supplies exact points, the base fits and hands over.
#include "outside/nurbkit/curve_interp.h"
#include "tests/outside/nurbkit/nurbkit_test_support.h"

using namespace nurbkit_test;

namespace {

using CurveInterp = NurbkitTest;

// The nearest point of the helix (cos s, sin s, s / 4) to X, from a start near s0.
double helix_foot(position const &X, double s0) {
    // Newton's method on the derivative of half the squared distance, stopped after 60 steps at
    // the latest. It looks for a stationary point close to the start, so s0 must already lie on
    // the right turn of the helix.
    double s = s0;
    for (int i = 0; i < 60; ++i) {
        // f(s) = |H(s) - X|^2 / 2; f' = (H - X).H', f'' = H'.H' + (H - X).H''.
        double hx = cos(s) - X.x(), hy = sin(s) - X.y(), hz = 0.25 * s - X.z();
        double f1 = hx * -sin(s) + hy * cos(s) + hz * 0.25;
        // H'.H' is 1 + 0.25^2 = 1.0625 at every s, and H'' has no z part, so hz does not enter
        // here.
        double f2 = 1.0625 + hx * -cos(s) + hy * -sin(s);
        // Where f'' is not positive a Newton step could climb towards a maximum, so a plain step
        // against the slope is taken instead.
        double ds = f2 > 0 ? -f1 / f2 : -f1;
        s += ds;
        if (fabs(ds) < 1e-15)
            break;
    }
    return s;
}

class helix_interp : public curve_interp {
public:
    // Mutable because true_point is const and still has to count its calls.
    mutable int calls = 0;
    int made = 0;
    using curve_interp::curve_interp;
    // Replaces the point by its foot on the helix and reports the exact tangent there. The start
    // 4z inverts z = s / 4: the rough point made at s = 1.5 has z = 0.385, so the search starts
    // from 1.54.
    void true_point(double, point_data &pt) const override {
        ++calls;
        double s = helix_foot(pt.point, 4.0 * pt.point.z());
        pt.point = position(cos(s), sin(s), 0.25 * s);
        vector d(-sin(s), cos(s), 0.25);
        pt.magnitude = d.len();
        pt.direction = normalise(d);
        // Parameters are written only when the record carries a surface; a fitter built with none
        // leaves uv alone.
        if (pt.nsurf > 0)
            pt.uv[0] = par_pos(s, 0.25 * s);
    }
    int_cur *make_int_cur() override {
        ++made;
        return nullptr;
    }
};

// Changes nothing: the fit is the interpolant of the points given.
class idle_interp : public curve_interp {
public:
    using curve_interp::curve_interp;
    void true_point(double, point_data &) const override {}
    int_cur *make_int_cur() override { return nullptr; }
};

// Measured against the exact helix, so the check of the fit does not rest on the error the fitter
// itself reports.
double helix_distance(position const &P) {
    double s = helix_foot(P, 4.0 * P.z());
    return dist(P, position(cos(s), sin(s), 0.25 * s));
}

TEST_F(CurveInterp, FitsRoughPointsOntoAHelixWithinTolerance) {
    std::vector<position> rough;
    for (int i = 0; i < 5; ++i) {
        double s = 1.5 * i;
        rough.push_back(position(1.02 * cos(s), 0.97 * sin(s), 0.25 * s + 0.01));
    }
    double tol = 1e-5;
    par_pos guesses[5] = {};
    helix_interp fitter(5, rough.data(), nullptr, tol, 1);
    // All guesses are (0, 0), while u is later compared with foot parameters of up to about 6. The
    // values true_point writes must therefore replace the guesses.
    fitter.set_surface(0, nullptr, guesses);
    fitter.fit(NULL_REF);
    EXPECT_EQ(fitter.made, 1);
    // One call for each given point would make five; more than that shows the fitter also asked
    // for points in between.
    EXPECT_GT(fitter.calls, 5);
    double achieved = fitter.obj_fitol(0);
    EXPECT_LE(achieved, tol);
    // The test owns the curve from here and deletes it at the end. The range and the parameter
    // curve are still asked of the fitter after the hand-over.
    bs3_curve c = fitter.obj_bs(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(fitter.obj_bs(0), nullptr);  // handed over
    for (double t : samples(c, 3000))
        EXPECT_LE(helix_distance(bs3_curve_position(t, c)), tol) << t;
    interval r = fitter.valid_range(0);
    EXPECT_EQ(r.start_pt(), bs3_curve_range(c).start_pt());
    EXPECT_EQ(r.end_pt(), bs3_curve_range(c).end_pt());
    EXPECT_TRUE(fitter.valid_range(1).empty());
    // The parameter curve follows the surface parameters the points reported.
    bs2_curve p = fitter.par_bs(0);
    ASSERT_NE(p, nullptr);
    for (double t : samples(c, 50)) {
        position P = bs3_curve_position(t, c);
        double s = helix_foot(P, 4.0 * P.z());
        EXPECT_NEAR(bs2_curve_position(t, p).u, s, 1e-3);
    }
    bs2_curve_delete(p);
    bs3_curve_delete(c);
}

TEST_F(CurveInterp, ATruePointThatChangesNothingInterpolatesThePoints) {
    position P[4] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
    idle_interp fitter(4, P, nullptr, 1e-6, 0);
    fitter.fit(NULL_REF);
    bs3_curve c = fitter.obj_bs(0);
    ASSERT_NE(c, nullptr);
    for (position const &p : P) {
        // Inverts each given point to a parameter and evaluates there. The bound of 1e-12 is far
        // below the fit tolerance of 1e-6, so a merely close curve would not pass.
        double t = bs3_curve_invert(p, 0.0, c);
        EXPECT_LT(dist(bs3_curve_position(t, c), p), 1e-12);
    }
    bs3_curve_delete(c);
}

TEST_F(CurveInterp, NegativeCountOnACircleGivesAPeriodicCurve) {
    class circle_interp : public curve_interp {
    public:
        using curve_interp::curve_interp;
        void true_point(double, point_data &pt) const override {
            // The jump of atan2 at the negative x axis does no harm, since only the cosine and
            // sine of the angle are used.
            double a = atan2(pt.point.y(), pt.point.x());
            pt.point = position(cos(a), sin(a), 0.0);
            pt.direction = normalise(vector(-sin(a), cos(a), 0.0));
            pt.magnitude = 1.0;
        }
        int_cur *make_int_cur() override { return nullptr; }
    };
    // Six points 60 degrees apart, the last at 300 degrees: the first is not repeated, and the
    // negative count asks for the closing span.
    std::vector<position> P;
    for (int i = 0; i < 6; ++i)
        P.push_back(position(cos(i * pi / 3), sin(i * pi / 3), 0.0));
    circle_interp fitter(-6, P.data(), nullptr, 1e-6, 0);
    EXPECT_TRUE(fitter.periodic());
    fitter.fit(NULL_REF);
    bs3_curve c = fitter.obj_bs(0);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(bs3_curve_periodic(c));
    for (double t : samples(c, 500))
        EXPECT_NEAR((bs3_curve_position(t, c) - position(0, 0, 0)).len(), 1.0, 1e-6);
    double per = bs3_curve_period(c);
    // Equal tangents at the two ends show that the join is smooth, not just closed.
    EXPECT_LT((bs3_curve_start_tangent(c) - bs3_curve_end_tangent(c)).len(), 1e-12);
    EXPECT_LT(dist(bs3_curve_position(0.3, c), bs3_curve_position(0.3 + per, c)), 1e-14);
    bs3_curve_delete(c);
}

TEST_F(CurveInterp, CopyAndAssignmentKeepTheirOwnData) {
    position P[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    idle_interp a(3, P, nullptr, 1e-6, 0);
    a.fit(NULL_REF);
    idle_interp b(a);
    // Starts with two points and another tolerance, so the assignment has to replace existing data
    // of a different size.
    idle_interp c(2, P, nullptr, 1e-3, 0);
    c = a;
    // Each object hands over a curve of its own. Were one shared, the three deletes below would
    // free it twice.
    bs3_curve x = a.obj_bs(0), y = b.obj_bs(0), z = c.obj_bs(0);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_NE(x, y);
    EXPECT_TRUE(bs3_curve_same(x, y, 0.0));
    EXPECT_TRUE(bs3_curve_same(x, z, 0.0));
    EXPECT_EQ(c.npts(), 3);
    bs3_curve_delete(x);
    bs3_curve_delete(y);
    bs3_curve_delete(z);
    // The target has room for no surface, so assignment must make room for two before uv[1] can be
    // read.
    point_data p(2), q(0);
    p.uv[1] = par_pos(3, 4);
    q = p;
    EXPECT_EQ(q.nsurf, 2);
    EXPECT_EQ(q.uv[1].v, 4.0);
}

}  // namespace

namespace {

// True points that swing across a unit of y at every scale: no curve through them comes within
// the tolerance, at any depth of halving.
class rough_interp : public curve_interp {
public:
    mutable long calls = 0;
    using curve_interp::curve_interp;
    void true_point(double, point_data &pt) const override {
        ++calls;
        double const x = pt.point.x();
        // The sine repeats about every 6.3e-7 in x, so neighbouring true points stay unrelated in
        // y until spans are that short.
        pt.point = position(x, sin(1e7 * x) * cos(3e4 * x), 0.0);
        pt.direction = unit_vector(1, 0, 0);
    }
    int_cur *make_int_cur() override { return nullptr; }
};

TEST_F(CurveInterp, TruePointsNoCurveFollowsFailTheFitInBoundedTime) {
    position const pts[4] = {position(0, 0, 0), position(1, 0, 0), position(2, 0, 0), position(3, 0, 0)};
    rough_interp fitter(4, pts, nullptr, 1e-6, 0);
    fitter.fit(NULL_REF);
    EXPECT_EQ(fitter.obj_bs(0), nullptr);
    // Three true points a checked span, of a bounded count of spans; halving each of the
    // three spans to its depth would ask millions.
    EXPECT_GT(fitter.calls, 1000L) << "refined before it gave up";
    // The bound is 3 * 262144 + 8 = 786440 calls.
    EXPECT_LE(fitter.calls, 3L * (1L << 18) + 8);
}

}  // namespace

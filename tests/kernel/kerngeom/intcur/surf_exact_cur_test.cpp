// The curve on a surface (the foot of its approximation's point) and the exact B-spline curve
// with its extension range, against closed forms and the library's own values.

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/surf_int_cur.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

class SurfIntCur : public CurveTest {};
class ExactIntCur : public CurveTest {};

// A tilted, off-centre ellipse near a great circle of the sphere of radius 2 about the origin.
bs3_curve near_great_circle() {
    // The semi-axes are 2.05 and 0.98 * 2.05 = 2.009, both a little over the radius, so projecting
    // onto the sphere has a small but real distance to cover. The parameter range 0.3 to 2.8
    // leaves room for the difference steps taken around the test parameters.
    return bs3_curve_make_ellipse(position(0, 0, 0.1), vector(0.1, 0, 1), vector(2.05, 0, 0), 0.98, 0.3, 2.8);
}

// The foot on that sphere of the approximation's point, in closed form.
vector foot_of(bs3_curve c, double t) {
    position A = bs3_curve_position(t, c);
    vector a = A - position(0, 0, 0);
    // The nearest point of a sphere about the origin lies on the ray through the given point: (3,
    // 0, 0) goes to (2, 0, 0). The point must not be the centre, where the length is zero.
    return (2.0 / a.len()) * a;
}

}  // namespace

TEST_F(SurfIntCur, FootOfTheApproximationOnASphere) {
    sphere ball(position(0, 0, 0), 2.0);
    // The same surface is given in both rounds, so the flag must make no difference to the values.
    for (int on1 = 1; on1 >= 0; --on1) {
        bs3_curve c = near_great_circle();
        held<surf_int_cur> d(new surf_int_cur(c, 0.06, ball, nullptr, on1));
        ASSERT_TRUE(d->safe_range_of().infinite());
        for (double t : {0.5, 1.1, 1.7, 2.5}) {
            for (evaluate_curve_side side : {evaluate_curve_above, evaluate_curve_below, evaluate_curve_unknown}) {
                vector D[3];
                vector *slots[3] = {&D[0], &D[1], &D[2]};
                position P;
                ASSERT_EQ(d->evaluate(t, P, slots, 3, side), 3);
                EXPECT_LT((P - position(0, 0, 0) - foot_of(c, t)).len(), 1e-10);
                double h = 1e-3;
                // Central differences of the closed form stand in for the exact derivatives. Their
                // truncation error goes with h * h = 1e-6, which is why the tolerances below are
                // far wider than the one on the point.
                vector f1 = (1.0 / (2 * h)) * (foot_of(c, t + h) - foot_of(c, t - h));
                vector f2 = (1.0 / (h * h)) * (foot_of(c, t + h) - 2.0 * foot_of(c, t) + foot_of(c, t - h));
                // Here rounding is divided by 2 * h^3 = 2e-9 and so grows most, hence the looser
                // 1e-4 for the third derivative.
                vector f3 = (1.0 / (2 * h * h * h)) * (foot_of(c, t + 2 * h) - 2.0 * foot_of(c, t + h) +
                                                      2.0 * foot_of(c, t - h) - foot_of(c, t - 2 * h));
                // Adding 1 to the length makes the bound absolute for short vectors and relative
                // for long ones.
                EXPECT_LT((D[0] - f1).len(), 1e-5 * (1 + f1.len())) << t;
                EXPECT_LT((D[1] - f2).len(), 1e-5 * (1 + f2.len())) << t;
                EXPECT_LT((D[2] - f3).len(), 1e-4 * (1 + f3.len())) << t;
            }
        }
        // At most three derivatives; none asked, none given, the position still set.
        vector D[5];
        vector *slots[5] = {&D[0], &D[1], &D[2], &D[3], &D[4]};
        position P;
        EXPECT_EQ(d->evaluate(1.0, P, slots, 5), 3);
        // Starts away from the sphere, so a position left unset would fail the next comparison.
        position Q(9, 9, 9);
        EXPECT_EQ(d->evaluate(1.0, Q, nullptr, 0), 0);
        EXPECT_LT((Q - position(0, 0, 0) - foot_of(c, 1.0)).len(), 1e-10);
    }
}

TEST_F(SurfIntCur, EvalWithAndWithoutTheApproximation) {
    sphere ball(position(0, 0, 0), 2.0);
    bs3_curve c = near_great_circle();
    held<surf_int_cur> d(new surf_int_cur(c, 0.06, ball, nullptr, 0));
    double t = 1.3;
    position A;
    vector A1, A2;
    bs3_curve_eval(t, c, A, A1, A2);
    position P;
    vector D1, D2;
    // With the last argument 1 the results are those of the approximation itself, without
    // projection. With 0, further down, the point is the foot on the sphere.
    d->eval(t, P, D1, D2, 1);
    EXPECT_LT((P - A).len(), 1e-15);
    EXPECT_LT((D1 - A1).len(), 1e-15);
    EXPECT_LT((D2 - A2).len(), 1e-15);
    d->eval(t, P, D1, D2, 0);
    EXPECT_LT((P - position(0, 0, 0) - foot_of(c, t)).len(), 1e-10);
    vector n = normalise(P - position(0, 0, 0));
    EXPECT_NEAR(D1 % n, 0.0, 1e-12);             // in the tangent plane
    // With approximation tangent (3, 4, 0) and normal (0, 1, 0), a tangent of (25/3, 0, 0) meets
    // this and the check before it: it is square to the normal, and its product with (3, 4, 0) is
    // 25, the squared speed.
    EXPECT_NEAR(D1 % A1, A1 % A1, 1e-10);        // scaled to the approximation's speed along it
    EXPECT_LT((D2 - A2).len(), 1e-15);           // the second derivative is the approximation's
}

TEST_F(SurfIntCur, EvalWhereTheApproximationRunsAlongTheNormal) {
    // A radial line: nothing of its tangent lies in the surface; the tangent comes back as it is.
    sphere ball(position(0, 0, 0), 2.0);
    // At 0.5 the line is at (2.5, 0, 0), whose foot is (2, 0, 0). Its far end lies 1.0 from the
    // sphere, the tolerance given to the curve.
    bs3_curve radial = bs3_curve_make_line(position(2, 0, 0), position(3, 0, 0), 0.0, 1.0);
    held<surf_int_cur> d(new surf_int_cur(radial, 1.0, ball, nullptr, 1, interval(infinite_interval, NULL_REF, NULL_REF)));
    position P;
    vector D1;
    d->eval(0.5, P, D1);
    EXPECT_LT((P - position(2, 0, 0)).len(), 1e-12);
    EXPECT_LT((D1 - vector(1, 0, 0)).len(), 1e-12);
    // Scaling a tangent with no part in the surface would divide by zero, so the result is also
    // checked for being finite.
    EXPECT_TRUE(std::isfinite(D1.x()));
}

TEST_F(SurfIntCur, SplitEqualityDebugAndTraces) {
    sphere ball(position(0, 0, 0), 2.0);
    held<surf_int_cur> d(new surf_int_cur(near_great_circle(), 0.06, ball, nullptr, 0));
    held<surf_int_cur> e(new surf_int_cur(near_great_circle(), 0.06, ball, nullptr, 0));
    EXPECT_TRUE(*d == *e);
    // The two curves are alike but for this flag, so equality must take it into account.
    e->set_on_surf1(1);
    EXPECT_FALSE(*d == *e);
    // The foot is defined through the surface's first derivatives, so the k-th derivative of the
    // curve needs order k + 1 of the surface. A surface good for 3 would give 2, and one good for
    // 10 gives the cap of 3.
    EXPECT_EQ(d->accurate_derivs(), ball.accurate_derivs() - 1 > 3 ? 3 : ball.accurate_derivs() - 1);

    int_cur *pieces[2] = {nullptr, nullptr};
    d->split(1.5, d->eval_position(1.5), pieces);
    ASSERT_NE(pieces[0], nullptr);
    ASSERT_NE(pieces[1], nullptr);
    // The split may reuse the curve as either piece, so the new one is found by comparing
    // pointers. It gets a use of its own here, and the remove_ref below gives it back.
    int_cur *other = pieces[0] == d.d ? pieces[1] : pieces[0];
    other->add_ref();
    EXPECT_EQ(static_cast<surf_int_cur *>(other)->on_surf1(), 0);
    EXPECT_EQ(d->on_surf1(), 0);
    other->remove_ref();

    std::string text = written([&](FILE *fp) { d->debug("LEAD", 1, fp); });
    EXPECT_EQ(text.rfind("surface curve\nLEAD", 0), 0u) << text;
    std::string tail = "\nLEADprojecting to surface 2";
    // Without this the subtraction in the next line could wrap round, as sizes are unsigned.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    position P = d->eval_position(1.2);
    FILE *fp = tmpfile();
    FILE *old = get_debug_file_ptr();
    set_debug_file_ptr(fp);
    // Raises the trace level while the debug output goes to a temporary file. Level and file are
    // both global and are put back right after the call, before any check.
    intcur_module_header.level = 35;
    d->point_curvature(P, parameter(1.2));
    intcur_module_header.level = 0;
    set_debug_file_ptr(old);
    // The stream was being written, so it is flushed and rewound before it is read.
    fflush(fp);
    rewind(fp);
    std::string got;
    int ch;
    while ((ch = fgetc(fp)) != EOF)
        got += (char)ch;
    fclose(fp);
    EXPECT_EQ(got.rfind("intcurve::point_curvature\n", 0), 0u) << got;
}

namespace {

// Lines joined at 0 and 1 with speeds 1, 2 and 3, so that each side of a knot is told apart.
bs3_curve three_speeds() {
    bs3_curve a = bs3_curve_make_line(position(-1, 0, 0), position(0, 0, 0), -1.0, 0.0);
    bs3_curve b = bs3_curve_make_line(position(0, 0, 0), position(2, 0, 0), 0.0, 1.0);
    bs3_curve c = bs3_curve_make_line(position(2, 0, 0), position(5, 0, 0), 1.0, 2.0);
    // The lines meet in point and in parameter: a ends at the origin at 0, where b begins, and b
    // ends at (2, 0, 0) at 1, where c begins.
    bs3_curve ab = bs3_curve_join(a, b);
    return bs3_curve_join(ab, c);
}

struct open_exact : exact_int_cur {
    using exact_int_cur::exact_int_cur;
    using exact_int_cur::evaluate_end;
};

}  // namespace

TEST_F(ExactIntCur, SidesFaceTheUnextendedPiece) {
    held<open_exact> d(new open_exact(three_speeds()));
    ASSERT_TRUE(d->param_range() == interval(-1.0, 2.0));
    EXPECT_FALSE(d->extended());
    // Marks [0, 1] as the original part of a curve that now runs over [-1, 2]. Its middle, 0.5,
    // decides from which side a knot is taken when the caller names none.
    d->extension_range = interval(0.0, 1.0);
    EXPECT_TRUE(d->extended());
    struct row {
        double t;
        evaluate_curve_side side;
        double want_speed;
    } const rows[] = {
        {0.0, evaluate_curve_unknown, 2.0},  // lower half: from above
        {1.0, evaluate_curve_unknown, 2.0},  // upper half: from below
        {0.5, evaluate_curve_unknown, 2.0},
        {1.0, evaluate_curve_above, 3.0},
        {0.0, evaluate_curve_below, 1.0},
    };
    for (row const &r : rows) {
        vector D;
        vector *s[1] = {&D};
        // The speed alone tells the pieces apart, so no position is asked for.
        d->evaluate(r.t, NULL_REF, s, 1, r.side);
        EXPECT_NEAR(D.len(), r.want_speed, 1e-12) << r.t << " " << r.side;
    }
    // At the exact middle of a range with a knot there: from below.
    held<open_exact> m(new open_exact(three_speeds()));
    // The middle of this range is 0, which is also the knot between speeds 1 and 2. Speed 1 means
    // that the tie goes to the lower side.
    m->extension_range = interval(-1.0, 1.0);
    vector D;
    vector *s[1] = {&D};
    m->evaluate(0.0, NULL_REF, s, 1);
    EXPECT_NEAR(D.len(), 1.0, 1e-12);

    // The ends of the unextended range, each from inside it.
    position P;
    vector E;
    // The last argument picks the end, 0 for the lower and 1 for the upper, and the return value
    // is its parameter. Both ends show speed 2, because the derivative is taken from within [0,
    // 1].
    EXPECT_EQ(d->evaluate_end(P, E, 0), 0.0);
    EXPECT_LT((P - position(0, 0, 0)).len(), 1e-12);
    EXPECT_NEAR(E.len(), 2.0, 1e-12);
    EXPECT_EQ(d->evaluate_end(P, E, 1), 1.0);
    EXPECT_LT((P - position(2, 0, 0)).len(), 1e-12);
    EXPECT_NEAR(E.len(), 2.0, 1e-12);

    // The extension range does not make two curves differ; splitting ends it on both pieces.
    held<open_exact> plain(new open_exact(three_speeds()));
    EXPECT_TRUE(*plain == *d);
    int_cur *pieces[2] = {nullptr, nullptr};
    // The split point is that of the middle line at 0.5, since 2 * 0.5 = 1.
    d->split(0.5, position(1, 0, 0), pieces);
    ASSERT_NE(pieces[0], nullptr);
    ASSERT_NE(pieces[1], nullptr);
    int_cur *other = pieces[0] == d.d ? pieces[1] : pieces[0];
    other->add_ref();
    EXPECT_FALSE(static_cast<exact_int_cur *>(other)->extended());
    EXPECT_FALSE(d->extended());
    other->remove_ref();
}

TEST_F(ExactIntCur, TheLibrarysWholeDerivativeCount) {
    helix_form h{1.0, 0.3};
    double achieved = 0.0;
    bs3_curve cubic = bs3_curve_make_cur(helix_fit_source(h), 0.0, 3.0, 1e-6, achieved);
    held<exact_int_cur> d(new exact_int_cur(cubic));
    vector D[4];
    vector *slots[4] = {&D[0], &D[1], &D[2], &D[3]};
    position P;
    int lib = bs3_curve_evaluate(1.3, cubic, P, slots, 4, 0);
    // Four orders come back even from a cubic, and the exact curve passes the count on unchanged,
    // without the cap of three that the curve on a surface has.
    EXPECT_EQ(lib, 4);
    EXPECT_EQ(d->evaluate(1.3, P, slots, 4), lib);
    EXPECT_EQ(d->accurate_derivs(), bs3_curve_accurate_derivs(cubic));
}

TEST_F(ExactIntCur, ReparamMapsThePartialParameterCurveOntoItsPart) {
    bs3_curve c = bs3_curve_make_line(position(0, 0, 0), position(2, 0, 0), 0.0, 2.0);
    double got = 0.0;
    bs2_curve part = bs2_curve_make_line(par_pos(0.5, 0), par_pos(1.5, 0), 0.0, got);
    // The line is built without a parameter range of its own, so it is set here to match the
    // stretch of the space curve it covers, the middle half of [0, 2].
    bs2_curve_reparam(0.5, 1.5, part);
    bs2_curve whole = bs2_curve_make_line(par_pos(0, 0), par_pos(2, 0), 0.0, got);
    bs2_curve_reparam(0.0, 2.0, whole);
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    held<exact_int_cur> d(new exact_int_cur(c, pl, pl, part, whole));
    d->extension_range = interval(0.5, 1.0);
    // Maps [0, 2] onto [10, 14] by t -> 10 + 2t. The partial curve goes from [0.5, 1.5] to [11,
    // 13], the whole one from [0, 2] to [10, 14], and the extension range from [0.5, 1] to [11,
    // 12].
    d->reparam(10.0, 14.0);
    EXPECT_TRUE(d->param_range() == interval(10.0, 14.0));
    EXPECT_TRUE(bs2_curve_range(d->pcur1()) == interval(11.0, 13.0));
    EXPECT_TRUE(bs2_curve_range(d->pcur2()) == interval(10.0, 14.0));
    EXPECT_TRUE(d->extension_range == interval(11.0, 12.0));
}

namespace {

// A plane that records the quadrants it is evaluated in.
std::vector<int> quadrants_seen;
struct watched_plane : plane {
    using plane::plane;
    // A copy made this way is still a watched plane. The list is global, so evaluations on a copy
    // land in it as well.
    surface *make_copy() const override { return new watched_plane(*this); }
    int evaluate(par_pos const &uv, position &pos, vector **derivs, int nd, evaluate_surface_quadrant q) const override {
        quadrants_seen.push_back(q);
        return plane::evaluate(uv, pos, derivs, nd, q);
    }
};

}  // namespace

TEST_F(SurfIntCur, QuadrantsFollowTheSide) {
    // A line over the plane z = 0 running in -u: from above the quadrant faces down in u.
    watched_plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    // How the plane lays its axes is not assumed: the parameters of two points along x show
    // whether u or v moves between them.
    par_pos o = pl.param(position(0, 0, 0)), e = pl.param(position(1, 0, 0));
    double du = e.u - o.u, dv = e.v - o.v;
    ASSERT_TRUE(fabs(du) > 0.5 || fabs(dv) > 0.5);
    // Runs from x = 1 to x = 0 at height 0.1, so its derivative is (-1, 0, 0) throughout.
    bs3_curve line = bs3_curve_make_line(position(1, 0, 0.1), position(0, 0, 0.1), 0.0, 1.0);
    held<surf_int_cur> d(new surf_int_cur(line, 0.2, pl, nullptr, 1));
    struct row {
        evaluate_curve_side side;
        // With no side one evaluation is enough. With a side there are two: one without a
        // quadrant, then one in the quadrant that the side calls for.
        size_t evaluations;
    } const rows[] = {{evaluate_curve_unknown, 1}, {evaluate_curve_above, 2}, {evaluate_curve_below, 2}};
    for (row const &r : rows) {
        // Drops what was recorded while the curve was being built or by the row before.
        quadrants_seen.clear();
        vector D;
        vector *s[1] = {&D};
        d->evaluate(0.5, NULL_REF, s, 1, r.side);
        ASSERT_EQ(quadrants_seen.size(), r.evaluations) << r.side;
        if (r.side == evaluate_curve_unknown) {
            EXPECT_EQ(quadrants_seen[0], evaluate_surface_unknown);
            continue;
        }
        EXPECT_EQ(quadrants_seen[0], evaluate_surface_unknown);
        // Whether Su·A' and Sv·A' are positive gives the quadrant, both answers turned round
        // from below.
        bool pu = (pl.u_axis() % vector(-1, 0, 0)) > 0.0, pv = (pl.v_axis() % vector(-1, 0, 0)) > 0.0;
        // Seen from below the curve arrives from the opposite direction, so both signs turn.
        if (r.side == evaluate_curve_below) {
            pu = !pu;
            pv = !pv;
        }
        // Quadrants are counted round from (+u, +v) = 0 to (-u, +v) = 1, (-u, -v) = 2 and (+u, -v)
        // = 3. If u ran along x and v along y, the products would be -1 and 0, neither positive: 2
        // from above and 0 from below.
        int want = pu ? (pv ? 0 : 3) : (pv ? 1 : 2);
        EXPECT_EQ(quadrants_seen[1], want) << r.side;
        // The plane is flat and parallel to the line, so projection leaves the derivative as it
        // was from either side.
        EXPECT_LT((D - vector(-1, 0, 0)).len(), 1e-12);
    }
}

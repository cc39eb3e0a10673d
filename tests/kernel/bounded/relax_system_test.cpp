/*
 * Drives the iterative solver behind RELAX, first with made-up linear systems and then with real
 * curves and surfaces. The linear systems feed the solver through its virtual hooks, so
 * elimination, pivot failure and step limiting can be checked against exact numbers. The real
 * systems start a small nudge away from a meeting point worked out in closed form and must arrive
 * there, or must report failure when there is no valid one. The last test covers the range checks,
 * whose tolerance is a length in space and not a step in the parameter.
 */
#include <math.h>

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/relax_system.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/kernel/bounded/svec_test_support.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

using namespace svec_test;

namespace {

class RelaxSystemTest : public SvecTest {};

box const region(position(-10, -10, -10), position(10, 10, 10));

// A fixed linear system: df is the matrix A, f = A x - b at the current x.
class linear_relax : public RELAX {
public:
    // There is room for six unknowns. A smaller n uses the leading n by n block, and the rest
    // stays zero.
    double A[6][6] = {};
    double b[6] = {};
    double x[6] = {};
    // The range reported for each unknown. The solver moves at most a tenth of it in one step.
    double width = 10.0;
    // Counts the calls of overwrite, which is the number of steps taken.
    int moves = 0;
    explicit linear_relax(int n) : RELAX(n) {}
    // With fewer than three unknowns the remaining coordinates are the untouched zeros of x.
    position av_pos() override { return position(x[0], x[1], x[2]); }
    // The residual is that of the current x, so it is out of date as soon as overwrite has run.
    void eval_f() override {
        for (int i = 0; i < n_; ++i) {
            double s = -b[i];
            for (int j = 0; j < n_; ++j)
                s += A[i][j] * x[j];
            f_[i] = s;
        }
    }
    // The matrix does not depend on x, so one unlimited step would land on the solution from
    // anywhere.
    void eval_df() override {
        for (int i = 0; i < n_; ++i)
            for (int j = 0; j < n_; ++j)
                df_[i][j] = A[i][j];
    }
    void overwrite(double *y) override {
        ++moves;
        for (int i = 0; i < n_; ++i)
            x[i] = y[i];
    }
    void initialize_params(double *y) override {
        for (int i = 0; i < n_; ++i)
            y[i] = x[i];
    }
    void eval_param_ranges(double *r) override {
        for (int i = 0; i < n_; ++i)
            r[i] = width;
    }
    // Evaluates f afresh, since x may have moved since the last time. A residual of exactly resabs
    // already counts as unequal.
    int positions_equal() override {
        eval_f();
        for (int i = 0; i < n_; ++i)
            if (fabs(f_[i]) >= resabs)
                return 0;
        return 1;
    }
};

}  // namespace

TEST_F(RelaxSystemTest, CroutSolvesASixBySixSystem) {
    // A needs row exchanges (zero leading entries) and its solution is known.
    double const A[6][6] = {{0, 2, 1, 0, 3, 1},  {4, 1, 0, 2, 0, 1}, {1, 0, 0, 5, 1, 2},
                            {2, 3, 1, 1, 0, 0},  {0, 1, 4, 0, 2, 1}, {1, 1, 1, 1, 1, 7}};
    double const want[6] = {1.5, -2.0, 0.25, 3.0, -1.0, 0.5};
    linear_relax r(6);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            r.A[i][j] = A[i][j];
    // From x = 0 the residual is -b; choose b = A want so that the step is want itself.
    for (int i = 0; i < 6; ++i) {
        // For example row 0 gives 2 * -2 + 1 * 0.25 + 3 * -1 + 1 * 0.5 = -6.25.
        r.b[i] = 0.0;
        for (int j = 0; j < 6; ++j)
            r.b[i] += A[i][j] * want[j];
    }
    // The residual has to be in place before eval_step, which solves for the step that cancels it.
    r.eval_f();
    double dx[6];
    ASSERT_EQ(r.eval_step(dx), 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(dx[i], want[i], 1e-12) << i;
}

TEST_F(RelaxSystemTest, CroutFailsOnASmallPivot) {
    struct Case {
        char const *name;
        double tiny;
        int ok;
    } const cases[] = {{"pivot at resnor", resnor, 0}, {"pivot below resnor", resnor / 4, 0},
                       {"pivot above resnor", 1e3 * resnor, 1}};
    for (Case const &c : cases) {
        linear_relax r(3);
        // The second row is twice the first but for tiny. Clearing the first column therefore
        // leaves a pivot of size tiny, or half of it, depending on which row was chosen first. At
        // resnor or below the solve must report 0 instead of dividing by it; at a thousand times
        // resnor it must succeed.
        double const A[3][3] = {{1, 2, 0}, {2, 4 + c.tiny, 0}, {0, 0, 1}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.A[i][j] = A[i][j];
        r.b[0] = 1.0;
        r.eval_f();
        double dx[6];
        EXPECT_EQ(r.eval_step(dx), c.ok) << c.name;
    }
}

TEST_F(RelaxSystemTest, StepsAreLimitedToATenthOfTheRange) {
    // x = 100 from 0 with range width 10: ten steps of exactly 1 each, then the limit.
    linear_relax r(1);
    r.A[0][0] = 1.0;
    r.b[0] = 100.0;
    EXPECT_EQ(r.relax(), 0);
    EXPECT_NEAR(r.x[0], 10.0, 1e-12);
    EXPECT_EQ(r.moves, 10);
    // The direction of a limited step is kept.
    linear_relax s(2);
    s.A[0][0] = 1.0, s.A[1][1] = 1.0;
    s.b[0] = 40.0, s.b[1] = -20.0;
    // The full step is (40, -20) and the limit is 1 / 10 = 0.1, so both parts are scaled by 0.1 /
    // 40 to (0.1, -0.05). Ten such steps give (1, -0.5); clipping each part by itself would give
    // (1, -1).
    s.width = 1.0;
    EXPECT_EQ(s.relax(), 0);
    EXPECT_NEAR(s.x[0], 1.0, 1e-12);
    EXPECT_NEAR(s.x[1], -0.5, 1e-12);
}

TEST_F(RelaxSystemTest, CurveMeetsSurfaceAtTheClosedFormPoint) {
    sphere sp(position(1, 2, 3), 2.0);
    plane pl(position(0, 0, 1.5), normalise(vector(0, 0.6, 0.8)));
    straight line(position(-3, 2, 3.5), normalise(vector(1, 0, -0.25)));
    ellipse circle(position(0, 0, 0), z_axis, vector(3, 0, 0), 1.0);
    plane xp(position(1.8, 0, 0), x_axis);
    // The line through the sphere: |r + t d - c|² = R².
    vector const w = line.root_point - sp.centre;
    // The direction has unit length, so the crossings solve t² + 2 bq t + cq = 0, where cq is |w|²
    // - R² = 16.25 - 4 = 12.25. The minus sign before the root picks the first of the two
    // crossings.
    double const bq = w % line.direction, cq = w % w - 4.0;
    double const t_sph = -bq - sqrt(bq * bq - cq);
    // The line meeting the plane.
    double const t_pl = ((pl.root_point - line.root_point) % pl.normal) / (line.direction % pl.normal);
    struct Case {
        char const *name;
        curve const &c;
        surface const &s;
        position want;
        vector nudge;
    } const cases[] = {
        {"line and sphere", line, sp, line.root_point + t_sph * line.direction, vector(0.1, -0.05, 0.08)},
        {"line and plane", line, pl, line.root_point + t_pl * line.direction, vector(-0.2, 0.1, 0.1)},
        {"circle and plane", circle, xp, position(1.8, sqrt(9.0 - 1.8 * 1.8), 0.0), vector(0.15, 0.2, 0.1)},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        curve_surf_relax r(c.want + c.nudge, &c.c, &c.c, &c.s, &c.s, region, 0.0);
        ASSERT_EQ(r.relax(), 1);
        expect_near(r.av_pos(), c.want, resabs, "av_pos");
        // Started exactly there it stops at once.
        curve_surf_relax at(c.want, &c.c, &c.c, &c.s, &c.s, region, 0.0);
        double const t0 = at.cvec().t();
        EXPECT_EQ(at.relax(), 1);
        // Compared exactly and not within a tolerance: a start that already coincides must not be
        // rewritten, not even by a rounding error.
        EXPECT_EQ(at.cvec().t(), t0);
    }
}

TEST_F(RelaxSystemTest, LineParallelToAPlaneFails) {
    plane pl(position(0, 0, 0), z_axis);
    straight line(position(0, 0, 1), x_axis);
    // The line stays 1 above the plane and its direction has no part along the normal. Moving
    // along it never closes the gap, so the matrix is singular and there is no step to take.
    curve_surf_relax r(position(0.5, 0.2, 0.5), &line, &line, &pl, &pl, region, 0.0);
    double const t0 = r.cvec().t();
    par_pos const uv0 = r.svec().uv();
    EXPECT_EQ(r.relax(), 0);
    // A failed solve must leave the parameters as they were found from the start point, to the
    // last bit.
    EXPECT_EQ(r.cvec().t(), t0);
    EXPECT_EQ(r.svec().u(), uv0.u);
    EXPECT_EQ(r.svec().v(), uv0.v);
}

TEST_F(RelaxSystemTest, MeetingOutsideTheCurveRangeFails) {
    // The line is limited to [0, 1]; the plane cuts it at t = 1.5.
    straight line(position(0, 0, 0), x_axis);
    line.limit(interval(0.0, 1.0));
    plane pl(position(1.5, 0, 0), x_axis);
    curve_surf_relax r(position(1.45, 0.02, 0.0), &line, &line, &pl, &pl, region, 0.0);
    EXPECT_EQ(r.relax(), 0);
    // The points do come together at x = 1.5, yet relax gives 0. positions_equal looks only at the
    // distance, so by itself it does not prove a meeting within the ranges.
    EXPECT_EQ(r.positions_equal(), 1);
    expect_near(r.av_pos(), position(1.5, 0, 0), resabs, "coincide though outside");
}

TEST_F(RelaxSystemTest, ThreeSurfacesMeetAtTheClosedFormPoint) {
    plane px(position(0, 0, 0), x_axis), py(position(0, 0, 0), y_axis), pz(position(0, 0, 0), z_axis);
    // Three oblique planes n_i · X = d_i, solved by Cramer's rule.
    unit_vector const n0 = normalise(vector(1, 2, 0.5)), n1 = normalise(vector(-1, 1, 1)),
                      n2 = normalise(vector(0.3, -0.4, 2));
    position const truth(0.7, -1.2, 2.1);
    vector const tv = truth - position(0, 0, 0);
    // Each shift is a cross product with the plane's own normal, so it slides the root point
    // within the plane. All three planes still pass through truth, though they have different root
    // points.
    plane q0(truth, n0), q1(position(truth) + 2.0 * (n1 * n0), n1), q2(truth + 3.0 * (n2 * n1), n2);
    double const d0 = tv % n0, d1 = tv % n1, d2 = tv % n2;
    double const det = n0 % (n1 * n2);
    // The division needs three independent normals, or det would be zero. As the planes share
    // truth, sol comes to (0.7, -1.2, 2.1) up to rounding.
    vector const sol = (d0 * (n1 * n2) + d1 * (n2 * n0) + d2 * (n0 * n1)) / det;
    // A sphere and two planes through its centre's horizontal: a circle cut by a plane.
    sphere sp(position(0, 0, 0), 2.0);
    // At z = 0 and x = 1.2 the sphere leaves y = ±sqrt(4 - 1.44) = ±1.6; the nudged start lies
    // near the positive one, so that is the one wanted.
    plane h(position(0, 0, 0), z_axis), xc(position(1.2, 0, 0), x_axis);
    struct Case {
        char const *name;
        surface const &a, &b, &c;
        position want;
        vector nudge;
    } const cases[] = {
        {"coordinate planes", px, py, pz, position(0, 0, 0), vector(0.3, -0.2, 0.4)},
        {"oblique planes", q0, q1, q2, position(0, 0, 0) + sol, vector(-0.1, 0.2, 0.15)},
        {"sphere and two planes", sp, h, xc, position(1.2, 1.6, 0.0), vector(0.1, 0.1, -0.1)},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        sss_relax r(c.want + c.nudge, &c.a, &c.a, &c.b, &c.b, &c.c, &c.c, region, 0.0);
        ASSERT_EQ(r.relax(), 1);
        expect_near(r.av_pos(), c.want, resabs, "av_pos");
        // Each surface's own point is checked too, since a single position for the system does not
        // show that the three agree.
        for (int k = 0; k < 3; ++k)
            expect_near(r.svec(k).P(), c.want, resabs, "each point");
    }
}

TEST_F(RelaxSystemTest, RangeTests) {
    straight open(position(0, 0, 0), x_axis, 1.0);
    // One unit of t covers 10 units of length here. Half a resabs past the end in t is thus 5
    // resabs in space and outside, while the same excess on the unit-speed line is inside.
    straight fast(position(0, 0, 0), x_axis, 10.0);
    straight below(position(0, 0, 0), x_axis, 1.0);
    straight empty(position(0, 0, 0), x_axis, 1.0);
    open.limit(interval(0.0, 1.0));
    fast.limit(interval(0.0, 1.0));
    below.limit(interval(finite_below_interval, 0.0, NULL_REF));
    // An empty range sets no limit, so any t on this line is accepted.
    empty.limit(interval());
    straight infinite(position(0, 0, 0), x_axis);
    ellipse periodic(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0);
    struct CurveCase {
        char const *name;
        curve const &c;
        double t;
        int in;
    } const curves[] = {
        {"inside", open, 0.5, 1},
        {"just past the end", open, 1.0 + 0.5 * resabs, 1},
        {"past the end", open, 1.0 + 2.0 * resabs, 0},
        {"before the start", open, -2.0 * resabs, 0},
        {"past the end of a fast line", fast, 1.0 + 0.5 * resabs, 0},
        {"bounded below, far above", below, 1e6, 1},
        {"bounded below, below", below, -2.0 * resabs, 0},
        {"empty range", empty, 5.0, 1},
        {"infinite range", infinite, -1e6, 1},
        {"periodic", periodic, 100.0, 1},
    };
    for (CurveCase const &c : curves)
        EXPECT_EQ(t_in_cu(c.t, c.c), c.in) << c.name;
    BOUNDED_CURVE bc(&open, interval(0.0, 1.0));
    CVEC cv(&bc, 1.0 + 2.0 * resabs, 0);
    EXPECT_EQ(cvec_in_cu(cv), 0);
    // The same object is judged before and after, so the answer must follow its current t and not
    // an earlier one.
    cv.overwrite(0.999, 0);
    EXPECT_EQ(cvec_in_cu(cv), 1);

    sphere sp(position(0, 0, 0), 2.0);  // |Pu| = 2 at any v on the equator
    cone cy = test_cylinder();
    plane pl(position(0, 0, 0), z_axis);
    spline sq(splsur_test::biquad());
    // Turns the length resabs into a step in u by dividing by |Pu| at the edge being tested. Half
    // of this past u = 1 is still inside and twice as much is outside.
    double const tol_sq = resabs / splsur_test::biquad_form::du(1.0, 0.5).len();
    struct SurfCase {
        char const *name;
        surface const &s;
        par_pos uv;
        int in;
    } const surfaces[] = {
        {"sphere inside", sp, par_pos(0.2, 50.0), 1},
        {"sphere past the pole", sp, par_pos(1.5707963267949 + 2.0 * resabs, 0.0), 0},
        {"cylinder, any v", cy, par_pos(1e5, -1e5), 1},
        {"plane", pl, par_pos(-1e8, 1e8), 1},
        {"spline just past", sq, par_pos(1.0 + 0.5 * tol_sq, 0.5), 1},
        {"spline past", sq, par_pos(1.0 + 2.0 * tol_sq, 0.5), 0},
        {"spline below v", sq, par_pos(0.5, -0.1), 0},
    };
    for (SurfCase const &c : surfaces)
        EXPECT_EQ(uv_in_sf(c.uv, c.s), c.in) << c.name;
    auto bs = bounded(sq, interval(0, 1), interval(0, 1));
    // Here v = 1.5 lies well past the end of the range at 1, while u is inside; one bad parameter
    // is enough to fail.
    SVEC p(bs.get(), 0.5, 1.0 + 0.5, 99, 99);
    EXPECT_EQ(svec_in_sf(p), 0);
    p.overwrite(0.5, 0.5, 99, 99);
    EXPECT_EQ(svec_in_sf(p), 1);
}

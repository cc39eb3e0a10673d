// The net surface's operations: splits that keep the whole net, shifts of the knots, copies,
// the comparison of curves only, transforms that rebuild the corners, parameter lines.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/zk_husk/skin/net_fixtures.h"

namespace {

using namespace net_surface_test;

class NetOperationsTest : public SplsurTest {};

// Both nets hold equal curves, knots and corner records.
void expect_same_net(net_spl_sur const &a, net_spl_sur const &b) {
    // The loops index both nets by the counts of the first, so the counts must agree. A failed
    // ASSERT leaves this helper only, and the calling test goes on.
    ASSERT_EQ(a.get_num_u_curves(), b.get_num_u_curves());
    ASSERT_EQ(a.get_num_v_curves(), b.get_num_v_curves());
    for (int i = 0; i < a.get_num_u_curves(); ++i) {
        // The pointers must differ while the curves compare equal, so that neither net depends on
        // the lifetime of the other's curves.
        EXPECT_NE(a.get_u_curve(i), b.get_u_curve(i));
        EXPECT_TRUE(*a.get_u_curve(i) == *b.get_u_curve(i));
        EXPECT_EQ(a.get_u_knots()[i], b.get_u_knots()[i]);
    }
    for (int j = 0; j < a.get_num_v_curves(); ++j) {
        EXPECT_NE(a.get_v_curve(j), b.get_v_curve(j));
        EXPECT_TRUE(*a.get_v_curve(j) == *b.get_v_curve(j));
        EXPECT_EQ(a.get_v_knots()[j], b.get_v_knots()[j]);
    }
    // The two nets must not share one corner array, even though the records in it agree exactly.
    ASSERT_NE(a.get_corners(), b.get_corners());
    for (int i = 0; i < a.get_num_u_curves(); ++i)
        for (int j = 0; j < a.get_num_v_curves(); ++j) {
            corner const &p = a.get_corners()[i][j], &q = b.get_corners()[i][j];
            EXPECT_EQ(p.t_par(), q.t_par());
            EXPECT_EQ(p.s_par(), q.s_par());
            EXPECT_EQ(p.ds_par(), q.ds_par());
            expect_vec(p.pos(), q.pos(), 0.0);
            expect_vec(p.twist(), q.twist(), 0.0);
        }
}

TEST_F(NetOperationsTest, SplitsKeepTheWholeNetInBothPieces) {
    struct split_case {
        char const *name;
        int dir;
        double at;
    };
    // The values cover the inside of a u span, an inner v knot, and the inside of the last v span,
    // 0.4 to 0.8.
    for (split_case const &c : {split_case{"u", 0, 0.3}, split_case{"v at a knot", 1, 0.4}, split_case{"v", 1, 0.55}}) {
        SCOPED_TRACE(c.name);
        net_data n = s3();
        spline whole(n.make());
        spline k(n.make());
        net_spl_sur *s = const_cast<net_spl_sur *>(as_net(k));
        spl_sur *pieces[2] = {nullptr, nullptr};
        if (c.dir == 0)
            s->split_u(c.at, pieces);
        else
            s->split_v(c.at, pieces);
        // The split reuses the surface as its lower piece, so k still holds that one and only the
        // upper piece is new.
        ASSERT_EQ(pieces[0], s);
        ASSERT_NE(pieces[1], nullptr);
        // A spline takes the new piece at once and holds it for the rest of this pass.
        spline upper(pieces[1]);
        interval const whole_range = c.dir == 0 ? whole.get_spl_sur()->param_range_u() : whole.get_spl_sur()->param_range_v();
        struct piece_case {
            spl_sur const *p;
            double lo, hi;
        };
        for (piece_case const &p : {piece_case{s, whole_range.start_pt(), c.at},
                                    piece_case{upper.get_spl_sur(), c.at, whole_range.end_pt()}}) {
            net_spl_sur const *q = dynamic_cast<net_spl_sur const *>(p.p);
            ASSERT_NE(q, nullptr);
            // A piece keeps all the curves, knots and corners of the net. A split narrows the
            // parameter range and nothing else, which is why both pieces are compared with the
            // whole net.
            expect_same_net(*q, *as_net(whole));
            interval const r = c.dir == 0 ? q->param_range_u() : q->param_range_v();
            EXPECT_NEAR(r.start_pt(), p.lo, 1e-12);
            EXPECT_NEAR(r.end_pt(), p.hi, 1e-12);
            // The factors 0 and 1 reach both ends of the piece, so the split value itself is
            // evaluated from either side.
            for (double f : {0.0, 0.3, 1.0})
                for (double g : {0.1, 0.7}) {
                    double const x = p.lo + f * (p.hi - p.lo);
                    // The direction that is not split keeps its full range, [0, 0.8] for v and [0,
                    // 1] for u. With g = 0.7 the fixed value is v = 0.56 or u = 0.7.
                    par_pos const uv = c.dir == 0 ? par_pos(x, 0.8 * g) : par_pos(g, x);
                    position const P = q->eval_position(uv);
                    // The tolerance is 0 because the pieces evaluate the same net at the same
                    // parameters.
                    expect_same_point(P, whole.get_spl_sur()->eval_position(uv), 0.0);
                    // The piece's approximation still answers in the net's own parameters.
                    position A;
                    bs3_surface_eval(uv, q->sur(), A);
                    expect_same_point(A, P, 2 * q->fitol() + 1e-9);
                }
        }
    }
}

TEST_F(NetOperationsTest, ASplitAtAnEndLeavesThePiecesToTheBase) {
    struct end_case {
        int dir;
        double at;
        bool below_null;
    };
    // Splitting at the start leaves nothing below, so pieces[0] is null and pieces[1] is the
    // surface itself. Splitting at the end gives the reverse.
    for (end_case const &c : {end_case{0, 0.0, true}, end_case{0, 1.0, false}, end_case{1, 0.0, true}}) {
        SCOPED_TRACE(std::to_string(c.dir) + " " + std::to_string(c.at));
        net_data n = n2();
        spline k(n.make());
        net_spl_sur *s = const_cast<net_spl_sur *>(as_net(k));
        spl_sur *pieces[2] = {nullptr, nullptr};
        if (c.dir == 0)
            s->split_u(c.at, pieces);
        else
            s->split_v(c.at, pieces);
        // No new net survives (the sanitizer build sees it deleted); the surface is one piece.
        EXPECT_EQ(pieces[c.below_null ? 0 : 1], nullptr);
        // This piece is already held by k, so unlike the upper piece of a real split it is not
        // given to another spline.
        EXPECT_EQ(pieces[c.below_null ? 1 : 0], s);
        // The net still evaluates after such a split: at its centre the saddle has z = 0.5 * 0.5 =
        // 0.25.
        expect_same_point(s->eval_position(par_pos(0.5, 0.5)), position(0.5, 0.5, 0.25), 1e-12);
    }
}

TEST_F(NetOperationsTest, ShiftsMoveTheKnotsAndTheApproximation) {
    net_data n = s3();
    spline whole(n.make());
    spline k(n.make());
    net_spl_sur *s = const_cast<net_spl_sur *>(as_net(k));
    s->shift_u(2.0);
    s->shift_v(-1.0);
    EXPECT_EQ(s->get_u_knots()[1], 2.5);
    // The sum is written out because the comparison is exact: in doubles -1.0 + 0.8 is not the
    // same number as -0.2.
    EXPECT_EQ(s->get_v_knots()[2], -1.0 + 0.8);
    EXPECT_NEAR(s->param_range_u().start_pt(), 2.0, 1e-12);
    EXPECT_NEAR(s->param_range_v().start_pt(), -1.0, 1e-12);
    for (double u : {0.1, 0.5, 0.9})
        for (double v : {0.0, 0.3, 0.7}) {
            // A shift renames the parameters and leaves the shape alone, so the shifted net at (u
            // + 2, v - 1) must match the unshifted one at (u, v), derivatives included.
            evaluated const a = eval_all(*s, u + 2.0, v - 1.0), b = eval_all(*whole.get_spl_sur(), u, v);
            expect_same_point(a.P, b.P, 1e-12);
            expect_vec(a.d1[0], b.d1[0], 1e-12);
            expect_vec(a.d2[1], b.d2[1], 1e-12);
        }
    // The corner records keep their curve parameters.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            corner const &p = s->get_corners()[i][j], &q = as_net(whole)->get_corners()[i][j];
            // These parameters belong to the curves, which a shift does not touch. Moving them
            // along with the knots would make the records point to other places on the curves.
            EXPECT_EQ(p.t_par(), q.t_par());
            EXPECT_EQ(p.s_par(), q.s_par());
            expect_vec(p.pos(), q.pos(), 0.0);
        }
}

TEST_F(NetOperationsTest, CopiesAreDeepAndCompareEqual) {
    net_data n = s3();
    spline k(n.make());
    spline c(static_cast<spl_sur *>(k.get_spl_sur()->copy()));
    net_spl_sur const *a = as_net(k), *b = as_net(c);
    ASSERT_NE(b, nullptr);
    expect_same_net(*a, *b);
    EXPECT_TRUE(*a == *b);
    // Equality of the surfaces does not cover the approximation, so it is compared here, with
    // tolerance 0.
    EXPECT_TRUE(bs3_surface_same(a->sur(), b->sur(), 0.0));
    EXPECT_EQ(a->fitol(), b->fitol());
}

TEST_F(NetOperationsTest, ComparisonLooksAtTheCurvesOnly) {
    net_data n = n2();
    spline a(n.make());
    // Other knots and other crossing parameters: still equal.
    net_data m = n2();
    m.u_knots = {0, 2};
    m.v_knots = {-1, 3};
    // The values 0.1 and 0.9 move two crossings by 0.1 in t, so the corner records of the two nets
    // differ along with the knots.
    m.t_par = {{0, 0.1}, {0.9, 1}};
    spline b(m.make());
    EXPECT_TRUE(*a.get_spl_sur() == *b.get_spl_sur());
    // The operator is called on its left operand, so both orders are tried.
    EXPECT_TRUE(*b.get_spl_sur() == *a.get_spl_sur());
    // Another curve, another count or another kind: not.
    net_data o = n2();
    // One curve in four is changed, to one that rises to z = 2 instead of 1, so a comparison that
    // stops after the first curves would miss it.
    o.v.held[1].reset(segment(position(0, 1, 0), vector(1, 0, 2)));
    o.v.ptrs[1] = o.v.held[1].get();
    spline c(o.make());
    EXPECT_FALSE(*a.get_spl_sur() == *c.get_spl_sur());
    // The u curves are the same as before, but there are three v curves instead of two.
    net_data p = n2x3();
    spline d(p.make());
    EXPECT_FALSE(*a.get_spl_sur() == *d.get_spl_sur());
    sections f = f2();
    double knots[2] = {0, 1};
    // This is a surface of another class, so the comparison must settle the type before it reads
    // any net data.
    spline e(new skin_spl_sur(0, 2, f.data(), knots));
    EXPECT_FALSE(*a.get_spl_sur() == *e.get_spl_sur());
}

TEST_F(NetOperationsTest, ATransformMovesThePointsAndRebuildsTheCorners) {
    net_data n = s3();
    spline whole(n.make());
    spline k(n.make());
    net_spl_sur *s = const_cast<net_spl_sur *>(as_net(k));
    // A rotation and a translation without scaling. Positions take both parts, while derivatives
    // and twists are vectors and only turn.
    transf const t = rotate_transf(0.7, vector(1, 2, 3)) * translate_transf(vector(1, -2, 0.5));
    *s *= t;
    for (double u : {0.0, 0.3, 0.5, 1.0})
        for (double v : {0.1, 0.4, 0.75}) {
            evaluated const a = eval_all(*s, u, v), b = eval_all(*whole.get_spl_sur(), u, v);
            expect_same_point(a.P, b.P * t, 1e-12);
            expect_vec(a.d1[0], b.d1[0] * t, 1e-12);
            expect_vec(a.d1[1], b.d1[1] * t, 1e-12);
            expect_vec(a.d2[1], b.d2[1] * t, 1e-12);
        }
    net_spl_sur const *w = as_net(whole);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            corner const &p = s->get_corners()[i][j], &q = w->get_corners()[i][j];
            // The record stores its position as a vector, and a transform applied to a vector
            // leaves out the translation. Adding it to the origin first makes a point that is
            // moved as well as turned.
            expect_same_point(position(0, 0, 0) + p.pos(), (position(0, 0, 0) + q.pos()) * t, 1e-12);
            expect_vec(p.du(), q.du() * t, 1e-12);
            expect_vec(p.dv(), q.dv() * t, 1e-12);
            expect_vec(p.twist(), q.twist() * t, 1e-12);
            // The slope relates a curve parameter to a knot and holds no lengths or directions, so
            // a rigid motion must leave it unchanged.
            EXPECT_NEAR(p.dt_par(), q.dt_par(), 1e-12);
        }
    // The approximation moved with the surface.
    position A;
    bs3_surface_eval(par_pos(0.3, 0.4), s->sur(), A);
    expect_same_point(A, s->eval_position(par_pos(0.3, 0.4)), 2 * s->fitol() + 1e-9);
}

TEST_F(NetOperationsTest, ParameterLinesFollowTheSurface) {
    net_data n = s3();
    spline k(n.make());
    spl_sur const *s = k.get_spl_sur();
    for (int dir : {0, 1}) {
        SCOPED_TRACE(dir);
        // The net lies exactly on the sphere only along its own curves, and both fixed values pick
        // such a curve. Elsewhere on_sphere would not be an exact reference.
        double const fixed = dir == 0 ? 0.4 : 0.5;  // on a v curve, on a u curve
        std::unique_ptr<curve> c(dir == 0 ? s->u_param_line(fixed, k) : s->v_param_line(fixed, k));
        ASSERT_NE(c, nullptr);
        intcurve const *ic = dynamic_cast<intcurve const *>(c.get());
        ASSERT_NE(ic, nullptr);
        // The line must be an intcurve that refers to the surface through a par_int_cur, not
        // merely a curve that passes through the right points.
        EXPECT_NE(dynamic_cast<par_int_cur const *>(&ic->get_int_cur()), nullptr);
        interval const r = c->param_range();
        for (int i = 0; i <= 4; ++i) {
            double const x = r.start_pt() + r.length() * i / 4;
            position const want = dir == 0 ? on_sphere(x, fixed) : on_sphere(fixed, x);
            // The curve may differ from the exact line by the fit tolerance of the surface, so
            // that tolerance enters the bound.
            expect_same_point(c->eval_position(x), want, s->fitol() + 1e-9);
        }
    }
}

// A closed net round a cone: u curves the lines from (cos θ, 0, sin θ) to (2 cos θ, 1, 2 sin θ)
// at θ = u = 0, π/2, π, 3π/2 and 2π, v curves the whole circles of radius 1 + y at y = v = 0
// and 1. The cross derivatives turn with θ, so the end spans' cubics extended beyond 2π are not
// the net.
net_data closed_cone() {
    double const pi = 3.14159265358979323846;
    net_data n;
    // The first and last lines coincide, at 0 and 2π, which closes the net. Both are needed, since
    // the knots must reach a full turn.
    for (int i = 0; i < 5; ++i) {
        double const th = 0.5 * pi * i;
        n.u.add(segment(position(cos(th), 0, sin(th)), vector(cos(th), 1, sin(th))));
        n.u_knots.push_back(th);
    }
    for (double y : {0.0, 1.0}) {
        curve *c = new ellipse(position(0, y, 0), unit_vector(0, -1, 0), vector(1 + y, 0, 0), 1.0);
        c->limit(interval(0.0, 2 * pi));
        n.v.add(c);
        n.v_knots.push_back(y);
    }
    n.t_par.assign(5, std::vector<double>(2));
    n.s_par.assign(5, std::vector<double>(2));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 2; ++j) {
            // Crossing parameters are fractions of a curve's range, not angles. On a circle over
            // [0, 2π], i = 1 gives 0.25 and so π/2, and i = 4 gives 1, the full turn.
            n.t_par[i][j] = 0.25 * i;
            n.s_par[i][j] = j;
        }
    return n;
}

TEST_F(NetOperationsTest, PeriodicNetsReduceByWholePeriods) {
    net_data n = closed_cone();
    spline k(n.make());
    net_spl_sur *s = const_cast<net_spl_sur *>(as_net(k));
    // Before the approximation is periodic nothing is reduced: the end spans extend.
    double const period = 2 * 3.14159265358979323846;
    position const far = s->eval_position(par_pos(0.3 + period, 0.4));
    // The difference must be plainly visible here. If the extended span happened to fall on the
    // net, the checks below could not show that whole periods are removed.
    EXPECT_GT((far - s->eval_position(par_pos(0.3, 0.4))).len(), 1e-3);
    // Marking the approximation as periodic is what makes the net report itself as periodic, as
    // the next line checks.
    bs3_surface_set_periodic_u(s->sur());
    ASSERT_TRUE(s->periodic_u());
    ASSERT_NEAR(s->param_period_u(), period, 1e-12);
    for (double u : {0.3, 2.0, 5.9}) {
        SCOPED_TRACE(u);
        // The line v = 0 is the unit circle of the net, so a closed form is available. At v = 0.4
        // the net is only compared with itself one or more turns away.
        expect_same_point(s->eval_position(par_pos(u + period, 0)), position(cos(u), 0, sin(u)), 1e-12);
        evaluated const e = eval_all(*s, u, 0.4);
        for (double turns : {1.0, -2.0, 3.0, 1e6}) {
            evaluated const f = eval_all(*s, u + turns * period, 0.4);
            // The bound grows with the number of turns because a large parameter is stored more
            // coarsely. After 1e6 turns it is about 6.3e6, where neighbouring doubles are about
            // 1e-9 apart, and the bound is then about 1e-6.
            expect_same_point(f.P, e.P, 1e-12 * (fabs(turns) + 1));
            expect_vec(f.d1[0], e.d1[0], 1e-6);
        }
        // A huge parameter ends (whole periods in one step).
        s->eval_position(par_pos(1e17, 0.4));
    }
    // No number of whole periods brings an infinite parameter into range, so it must be refused
    // with an error.
    EXPECT_EQ(obri_test::trapped([&] { s->eval_position(par_pos(INFINITY, 0.4)); }), net_error("BAD_UV_VALUE_NET"));
    // A NaN compares false with every bound, so it needs a refusal of its own kind and cannot rely
    // on looking too large or too small.
    EXPECT_EQ(obri_test::trapped([&] { s->eval_position(par_pos(-NAN, 0.4)); }), net_error("BAD_UV_VALUE_NET"));
}

}  // namespace

// The net surface's construction and evaluation: the saddle in closed form, the cylinder net
// through its curves, derivatives against differences of points, spans at knots and beyond,
// what is asked of the curves, the approximation's start values, the discontinuities, the
// refusals and errors passing through.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/zk_husk/skin/net_fixtures.h"

namespace {

using namespace net_surface_test;

// Adds nothing to the shared fixture; the name of its own keeps these tests in a separate suite.
class NetSurfaceTest : public SplsurTest {};

TEST_F(NetSurfaceTest, TheSaddleEvaluatesInClosedForm) {
    net_data n = n2();
    spline hold(n.make());
    net_spl_sur const *s = as_net(hold);
    ASSERT_NE(s, nullptr);
    // With P = (u, v, u v) the first derivatives are (1, 0, v) and (0, 1, u). The second ones come
    // in the order uu, uv, vv, and only uv is not zero: (0, 0, 1).
    evaluated const e = eval_all(*s, 0.25, 0.5);
    expect_same_point(e.P, position(0.25, 0.5, 0.125), 1e-12);
    expect_vec(e.d1[0], vector(1, 0, 0.5), 1e-12);
    expect_vec(e.d1[1], vector(0, 1, 0.25), 1e-12);
    expect_vec(e.d2[0], vector(0, 0, 0), 1e-12);
    expect_vec(e.d2[1], vector(0, 0, 1), 1e-12);
    expect_vec(e.d2[2], vector(0, 0, 0), 1e-12);
    // Steps of 0.25 are exact in binary, so the grid hits the corners and the boundary curves
    // exactly as well as inner points.
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; b <= 4; ++b) {
            double const u = 0.25 * a, v = 0.25 * b;
            std::string const at = std::to_string(u) + "," + std::to_string(v);
            evaluated const f = eval_all(*s, u, v);
            expect_same_point(f.P, position(u, v, u * v), 1e-12, at);
            expect_vec(f.d1[0], vector(1, 0, v), 1e-12, at.c_str());
            expect_vec(f.d1[1], vector(0, 1, u), 1e-12, at.c_str());
            expect_vec(f.d2[0], vector(0, 0, 0), 1e-12, at.c_str());
            expect_vec(f.d2[1], vector(0, 0, 1), 1e-12, at.c_str());
            expect_vec(f.d2[2], vector(0, 0, 0), 1e-12, at.c_str());
        }
    // The approximation can represent the saddle itself, so the measured error is rounding only.
    EXPECT_LT(s->fitol(), 1e-9);
    EXPECT_STREQ(s->type_name(), "netsur");
    EXPECT_EQ(s->type(), net_spl_sur::id());
    EXPECT_NE(net_spl_sur::id(), skin_spl_sur::id());
    // The approximation covers the knot ranges exactly.
    EXPECT_DOUBLE_EQ(s->param_range_u().start_pt(), 0.0);
    EXPECT_DOUBLE_EQ(s->param_range_u().end_pt(), 1.0);
    EXPECT_DOUBLE_EQ(s->param_range_v().end_pt(), 1.0);
}

TEST_F(NetSurfaceTest, OutsideTheKnotsTheEndSpansExtend) {
    net_data n = n2();
    spline hold(n.make());
    // The saddle's blends are polynomials, so the extension is the saddle itself.
    struct outside_case {
        double u, v;
    };
    // One point below the range, one above it, one outside in v alone and one outside in both. At
    // (2, 3) the height must be 6, far beyond the net's own 0 to 1.
    for (outside_case const &c : {outside_case{-0.5, 0.5}, outside_case{1.5, 0.25}, outside_case{0.3, -1},
                                  outside_case{2, 3}}) {
        evaluated const e = eval_all(*hold.get_spl_sur(), c.u, c.v);
        std::string const at = std::to_string(c.u) + "," + std::to_string(c.v);
        expect_same_point(e.P, position(c.u, c.v, c.u * c.v), 1e-12, at);
        expect_vec(e.d1[0], vector(1, 0, c.v), 1e-12, at.c_str());
        expect_vec(e.d2[1], vector(0, 0, 1), 1e-12, at.c_str());
    }
}

TEST_F(NetSurfaceTest, TheCylinderNetHoldsEveryCurve) {
    net_data n = c3();
    spline hold(n.make());
    net_spl_sur const *s = as_net(hold);
    ASSERT_NE(s, nullptr);
    // The net has the same knots 0, 0.5 and 1 in both directions, so one value k picks a u curve
    // and a v curve in turn.
    for (double k : {0.0, 0.5, 1.0})
        for (double x : {0.0, 0.15, 0.4, 0.5, 0.7, 1.0}) {
            std::string const at = std::to_string(k) + "," + std::to_string(x);
            // Along u curve k (u = k) and along v curve k (v = k).
            evaluated const a = eval_all(*s, k, x);
            // The u curves are straight lines along y on the unit cylinder, so the derivative in v
            // is the constant (0, 1, 0) and the second one vanishes.
            expect_same_point(a.P, position(cos(k), x, sin(k)), 1e-12, at);
            expect_vec(a.d1[1], vector(0, 1, 0), 1e-12, at.c_str());
            expect_vec(a.d2[2], vector(0, 0, 0), 1e-12, at.c_str());
            evaluated const b = eval_all(*s, x, k);
            expect_same_point(b.P, position(cos(x), k, sin(x)), 1e-12, at);
            expect_vec(b.d1[0], vector(-sin(x), 0, cos(x)), 1e-12, at.c_str());
            expect_vec(b.d2[0], vector(-cos(x), 0, -sin(x)), 1e-12, at.c_str());
        }
    // Straight u curves make the v loft the whole surface: the cylinder itself.
    for (double u : {0.1, 0.3, 0.8})
        for (double v : {0.2, 0.6, 0.9}) {
            // The cylinder's axis is y, so the distance from it uses x and z alone, while y must
            // follow v.
            position const P = s->eval_position(par_pos(u, v));
            EXPECT_NEAR(sqrt(P.x() * P.x() + P.z() * P.z()), 1.0, 1e-12);
            EXPECT_NEAR(P.y(), v, 1e-9);
        }
    // The measured fit tolerance is what the approximation misses by.
    EXPECT_GT(s->fitol(), 0.0);
    EXPECT_LT(s->fitol(), 1e-3);
    // The approximation and the net are compared at equal parameters between the knots, with twice
    // the measured tolerance allowed.
    for (double u : {0.1, 0.45, 0.8})
        for (double v : {0.2, 0.65}) {
            position Q;
            bs3_surface_eval(par_pos(u, v), s->sur(), Q);
            expect_same_point(Q, s->eval_position(par_pos(u, v)), 2 * s->fitol());
        }
}

TEST_F(NetSurfaceTest, TheSphereNetHoldsEveryCurve) {
    net_data n = s3();
    spline hold(n.make());
    spl_sur const &s = *hold.get_spl_sur();
    for (int k = 0; k < 3; ++k)
        for (double x : {0.0, 0.2, 0.5, 0.9, 1.0}) {
            // Meridians lie at longitudes 0, 0.5 and 1, parallels at latitudes 0, 0.4 and 0.8. The
            // factor 0.8 stretches x from 0 to 1 over the whole latitude range.
            double const u = 0.5 * k, v = 0.4 * k, lon = x, lat = 0.8 * x;
            std::string const at = std::to_string(k) + "," + std::to_string(x);
            // Along meridian k its latitude derivative; along parallel k its longitude one.
            evaluated const a = eval_all(s, u, lat);
            expect_same_point(a.P, on_sphere(u, lat), 1e-12, at);
            expect_vec(a.d1[1], vector(-sin(lat) * cos(u), -sin(lat) * sin(u), cos(lat)), 1e-12, at.c_str());
            // A meridian is a unit circle about the origin run at unit speed, so its second
            // derivative is the point's own vector reversed.
            expect_vec(a.d2[2], -(on_sphere(u, lat) - position(0, 0, 0)), 1e-12, at.c_str());
            evaluated const b = eval_all(s, lon, v);
            expect_same_point(b.P, on_sphere(lon, v), 1e-12, at);
            expect_vec(b.d1[0], vector(-cos(v) * sin(lon), cos(v) * cos(lon), 0), 1e-12, at.c_str());
        }
    // Between the curves the blend stays near the sphere.
    for (double u : {0.2, 0.7})
        for (double v : {0.15, 0.6})
            EXPECT_NEAR((s.eval_position(par_pos(u, v)) - position(0, 0, 0)).len(), 1.0, 1e-3);
}

TEST_F(NetSurfaceTest, UnevenKnotsStillLeaveEveryCurveOnTheSurface) {
    // The crossings' curve parameters no longer follow the knots linearly: the blends of the
    // parameters carry the surface along each curve all the same.
    net_data n = s3();
    // The knots are changed before the surface is built, while the curves and the corner
    // parameters stay as they were.
    n.u_knots = {0, 1, 3};
    n.v_knots = {-1, 0, 0.5};
    spline hold(n.make());
    spl_sur const &s = *hold.get_spl_sur();
    for (int k = 0; k < 3; ++k)
        for (double f : {0.1, 0.35, 0.6, 0.95}) {
            std::string const at = std::to_string(k) + "," + std::to_string(f);
            // Maps f from 0 to 1 onto the new ranges, v from -1 to 0.5 and u from 0 to 3. For f =
            // 0.1 that gives v = -0.85 and u = 0.3.
            double const v = -1 + 1.5 * f, u = 3 * f;
            // On meridian k: longitude 0.5 k, on the sphere.
            position const P = s.eval_position(par_pos(n.u_knots[k], v));
            // Only membership of the curve is checked: unit distance and the right longitude. How
            // far along the meridian a given v lands depends on the blend, so no latitude is
            // expected.
            EXPECT_NEAR((P - position(0, 0, 0)).len(), 1.0, 1e-12) << at;
            EXPECT_NEAR(atan2(P.y(), P.x()), 0.5 * k, 1e-12) << at;
            // On parallel k: latitude 0.4 k.
            position const Q = s.eval_position(par_pos(u, n.v_knots[k]));
            // Height and distance from the z axis together fix the circle of latitude, wherever on
            // it the point falls.
            EXPECT_NEAR(Q.z(), sin(0.4 * k), 1e-12) << at;
            EXPECT_NEAR(hypot(Q.x(), Q.y()), cos(0.4 * k), 1e-12) << at;
        }
}

TEST_F(NetSurfaceTest, DerivativesMatchDifferencesOfPoints) {
    net_data n = s3();
    spline hold(n.make());
    spl_sur const &s = *hold.get_spl_sur();
    // Central differences have an error near h squared, about 1e-10, and a rounding error near
    // 1e-16 / h, about 1e-11. Both stay well inside the tolerances below.
    double const h = 1e-5;
    struct at_case {
        double u, v;
    };
    // Each point is farther than h from a knot, since a difference taken across a knot would mix
    // two spans. The v of 0.85 lies beyond the last knot at 0.8 and so covers the extension too.
    for (at_case const &c : {at_case{0.2, 0.3}, at_case{0.7, 0.15}, at_case{0.35, 0.85}, at_case{0.9, 0.6}}) {
        std::string const at = std::to_string(c.u) + "," + std::to_string(c.v);
        evaluated const e = eval_all(s, c.u, c.v);
        evaluated const up = eval_all(s, c.u + h, c.v), um = eval_all(s, c.u - h, c.v);
        evaluated const vp = eval_all(s, c.u, c.v + h), vm = eval_all(s, c.u, c.v - h);
        expect_vec((up.P - um.P) / (2 * h), e.d1[0], 1e-8, at.c_str());
        expect_vec((vp.P - vm.P) / (2 * h), e.d1[1], 1e-8, at.c_str());
        // Second derivatives come from differences of first derivatives. Differencing the points
        // twice would divide their rounding by h squared and lose most of the digits.
        expect_vec((up.d1[0] - um.d1[0]) / (2 * h), e.d2[0], 1e-7, at.c_str());
        expect_vec((vp.d1[0] - vm.d1[0]) / (2 * h), e.d2[1], 1e-7, at.c_str());
        // The mixed derivative is checked a second time, now as the change of the v derivative
        // along u; both routes must give the same vector.
        expect_vec((up.d1[1] - um.d1[1]) / (2 * h), e.d2[1], 1e-7, at.c_str());
        expect_vec((vp.d1[1] - vm.d1[1]) / (2 * h), e.d2[2], 1e-7, at.c_str());
    }
}

// A net surface that evaluates in a chosen cell.
class net_probe : public net_spl_sur {
public:
    using net_spl_sur::net_spl_sur;
    // Repeats the surface's evaluation with the cell fixed by the caller: i is the u span and j
    // the v span. The point is the sum of the two lofts less the tensor part, which both lofts
    // contain. The calls take the v index and v basis first.
    position in_cell(int i, int j, double u, double v) const {
        bernstien_basis F, G;
        zk_eval_basis(0, 0, i, u, u_knots.data(), F);
        zk_eval_basis(0, 0, j, v, v_knots.data(), G);
        vector a, b, t;
        eval_loft(j, i, 0, par_pos(u, v), G, F, a, nullptr, nullptr);
        eval_loft(j, i, 1, par_pos(u, v), G, F, b, nullptr, nullptr);
        eval_tensor(j, i, par_pos(u, v), G, F, t, nullptr, nullptr);
        return position(0, 0, 0) + (a + b - t);
    }
};

TEST_F(NetSurfaceTest, AtAnInteriorKnotBothSpansGiveThePoint) {
    net_data n = c3();
    corner **c = n.corners();
    std::unique_ptr<net_probe> s(new net_probe(3, 3, n.v.data(), n.u.data(), n.v_knots.data(), n.u_knots.data(), c));
    for (double v : {0.1, 0.5, 0.8}) {
        // Picks the v span that holds v, with the knot 0.5 itself given to the lower one, so that
        // only the u span differs between the two points below.
        int const j = v <= 0.5 ? 0 : 1;
        position const below = s->in_cell(0, j, 0.5, v), above = s->in_cell(1, j, 0.5, v);
        expect_same_point(below, above, 1e-14);
        // Zero tolerance: at a knot the ordinary evaluation must give exactly the lower span's
        // result, not just one close to it.
        expect_same_point(s->eval_position(par_pos(0.5, v)), below, 0.0);
    }
    for (double u : {0.2, 0.5, 0.9}) {
        position const below = s->in_cell(u <= 0.5 ? 0 : 1, 0, u, 0.5), above = s->in_cell(u <= 0.5 ? 0 : 1, 1, u, 0.5);
        expect_same_point(below, above, 1e-14);
    }
}

// A line counting the derivatives asked of it.
int most_derivatives = -1;
// The counters are globals because the surface works on copies of the curves it is given. A count
// kept in the test's own line object would not see those evaluations.
int line_evaluations = 0;
class counting_line : public straight {
public:
    // The direction is passed at unit length with its length as the parameter scale, so parameter
    // t gives root + t * dir and the limits 0 and 1 are the ends of dir.
    counting_line(position const &root, vector const &dir) : straight(root, normalise(dir), dir.len()) {
        limit(interval(0, 1));
    }
    // Must return this type. A copy made as a plain line would evaluate correctly but leave the
    // counters untouched.
    curve *make_copy() const override { return new counting_line(*this); }
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override {
        ++line_evaluations;
        // Keeps the highest request seen. Starting from -1 tells no evaluation at all apart from
        // one that asked for the point only.
        if (nd > most_derivatives)
            most_derivatives = nd;
        return straight::evaluate(t, P, derivs, nd, side);
    }
};

TEST_F(NetSurfaceTest, OnlyWhatIsAskedIsComputedAndWritten) {
    net_data n;
    n.u.add(new counting_line(position(0, 0, 0), vector(0, 1, 0)));
    n.u.add(new counting_line(position(1, 0, 0), vector(0, 1, 1)));
    n.v.add(new counting_line(position(0, 0, 0), vector(1, 0, 0)));
    n.v.add(new counting_line(position(0, 1, 0), vector(1, 0, 1)));
    n.u_knots = n.v_knots = {0, 1};
    // Indexed with u first: t_par follows the u index and s_par the v index, so corner (1, 0) has
    // t_par 1 and s_par 0.
    n.t_par = {{0, 0}, {1, 1}};
    n.s_par = {{0, 1}, {0, 1}};
    spline hold(n.make());
    spl_sur const &s = *hold.get_spl_sur();
    struct ask_case {
        char const *name;
        bool first, second;
        int most;  // derivatives asked of the curves
    };
    for (ask_case const &c : {ask_case{"position", false, false, 0}, ask_case{"first", true, false, 1},
                              ask_case{"second only", false, true, 2}, ask_case{"both", true, true, 2}}) {
        SCOPED_TRACE(c.name);
        // A value that no correct result equals, so an array the evaluation was not given can be
        // seen to be untouched.
        vector const mark(7, 7, 7);
        vector d1[2] = {mark, mark}, d2[3] = {mark, mark, mark};
        position P;
        // Reset for each case, since building the surface and the case before it have already
        // evaluated the lines.
        most_derivatives = -1;
        line_evaluations = 0;
        s.eval(par_pos(0.25, 0.5), P, c.first ? d1 : nullptr, c.second ? d2 : nullptr);
        EXPECT_EQ(line_evaluations, 4);  // each curve bounding the cell once
        EXPECT_EQ(most_derivatives, c.most);
        expect_same_point(P, position(0.25, 0.5, 0.125), 1e-12);
        if (c.first) {
            expect_vec(d1[0], vector(1, 0, 0.5), 1e-12);
            expect_vec(d1[1], vector(0, 1, 0.25), 1e-12);
        }
        if (c.second) {
            expect_vec(d2[0], vector(0, 0, 0), 1e-12);
            expect_vec(d2[1], vector(0, 0, 1), 1e-12);
            expect_vec(d2[2], vector(0, 0, 0), 1e-12);
        } else {
            expect_vec(d2[1], mark, 0.0);
        }
    }
    // The position alone may be left out.
    vector d1[2];
    s.eval(par_pos(0.25, 0.5), NULL_REF, d1, nullptr);
    expect_vec(d1[1], vector(0, 1, 0.25), 1e-12);
}

TEST_F(NetSurfaceTest, TheApproximationStartsFromTheCountsPlusFour) {
    net_data n = n2x3();
    spline hold(n.make());
    net_spl_sur const *s = as_net(hold);
    ASSERT_NE(s, nullptr);
    // An impossible error value, so the check below passes only if the call has written its
    // result.
    double fit = -1;
    bs3_surface made = make_net_approx(*s, interval(0, 1), interval(0, 1), fit);
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(fit, resfit);
    // The saddle is bicubic: nothing to refine, so the grid is the 6 x 7 it started from.
    EXPECT_EQ(distinct_knots(made, 0), 6);
    EXPECT_EQ(distinct_knots(made, 1), 7);
    EXPECT_LT(surface_tolerance(*s, made), 1e-9);
    // The returned approximation belongs to the caller, so each one made here is deleted here.
    bs3_surface_delete(made);
    // Where refinement adds values the reported error stays resfit.
    net_data m = c3();
    spline cyl(m.make());
    // Reset, or the value from the first call would satisfy the check even if the second call
    // wrote nothing.
    fit = -1;
    made = make_net_approx(*as_net(cyl), interval(0, 1), interval(0, 1), fit);
    EXPECT_DOUBLE_EQ(fit, resfit);
    // Three curves give a start of 3 + 4 = 7 values; refinement may add to them but not go below.
    EXPECT_GE(distinct_knots(made, 0), 7);
    bs3_surface_delete(made);
}

TEST_F(NetSurfaceTest, InteriorKnotsAreSecondOrderDiscontinuities) {
    net_data n = c3();
    spline hold(n.make());
    net_spl_sur const *s = as_net(hold);
    for (int dir = 0; dir < 2; ++dir) {
        discontinuity_info const &d = dir == 0 ? s->u_disc_info_of() : s->v_disc_info_of();
        int m = 0;
        // The count comes back through m. Asking for order 2 must find the one interior knot, and
        // asking for order 1 below must find none, so the tangent stays continuous there.
        double const *at = d.discontinuities(m, 2);
        // Stops the test before at[0] is read when no discontinuity was found.
        ASSERT_EQ(m, 1) << dir;
        EXPECT_EQ(at[0], 0.5);
        d.discontinuities(m, 1);
        EXPECT_EQ(m, 0);
    }
    // A two-curve direction has no interior knot.
    net_data t = n2();
    spline sad(t.make());
    // Starts at -1 so that the 0 expected below has to be written by the call.
    int m = -1;
    as_net(sad)->u_disc_info_of().discontinuities(m, 2);
    EXPECT_EQ(m, 0);
}

TEST_F(NetSurfaceTest, ShortDirectionsAndBadKnotsAreRefused) {
    struct refusal_case {
        char const *name;
        int nv, nu;
        std::vector<double> v_knots, u_knots;
        int error;
    };
    int const bad_knots = obri_test::error_number("outside/nurbkit", "BS_BAD_KNOTS");
    // Too few curves and bad knots have different errors. Knots must rise strictly, so both the
    // equal pair 1, 1 and the falling pair 1, 0 are refused.
    refusal_case const cases[] = {
        {"one v curve", 1, 2, {0}, {0, 1}, net_error("BAD_UV_VALUE_NET")},
        {"one u curve", 2, 1, {0, 1}, {0}, net_error("BAD_UV_VALUE_NET")},
        {"repeated v knot", 2, 2, {1, 1}, {0, 1}, bad_knots},
        {"falling u knots", 2, 2, {0, 1}, {1, 0}, bad_knots},
    };
    for (refusal_case const &c : cases) {
        SCOPED_TRACE(c.name);
        // The curves and corners are always a complete two by two net; only the counts and knots
        // passed in differ, so nothing else can cause the refusal.
        net_data n = n2();
        // The caller's array stays the caller's: the sanitizer build sees it freed once.
        corner **arr = n.corners();
        std::vector<double> vk = c.v_knots, uk = c.u_knots;
        int const got = obri_test::trapped(
            [&] { delete new net_spl_sur(c.nv, c.nu, n.v.data(), n.u.data(), vk.data(), uk.data(), arr); });
        EXPECT_EQ(got, c.error);
        // The corner at (1, 1) of the saddle has height 1 * 1 = 1. Reading it shows that the
        // refused constructor did not free the array.
        EXPECT_EQ(arr[1][1].pos().z(), 1.0);
        zk_delete_corner_data(arr, 2);
    }
}

// Zero means evaluate normally; any other value is raised as an error. It is global so that it
// also reaches the line's copies inside a surface.
int raise_in_line = 0;
class raising_line : public straight {
public:
    raising_line(position const &root, vector const &dir) : straight(root, normalise(dir), dir.len()) {
        limit(interval(0, 1));
    }
    curve *make_copy() const override { return new raising_line(*this); }
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override {
        if (raise_in_line != 0)
            sys_error(raise_in_line);
        return straight::evaluate(t, P, derivs, nd, side);
    }
};

TEST_F(NetSurfaceTest, ErrorsInsideAnEvaluationPassThrough) {
    net_data n = n2();
    // The same line as the one it replaces, so the net stays the saddle. Resetting the holder
    // frees the old curve, and the raw pointer passed to the constructor must therefore be renewed
    // as well.
    n.u.held[1].reset(new raising_line(position(1, 0, 0), vector(0, 1, 1)));
    n.u.ptrs[1] = n.u.held[1].get();
    spline hold(n.make());
    ASSERT_NE(hold.get_spl_sur(), nullptr);
    int const planted = obri_test::error_number("kernel/kerngeom/curve", "UNIMPLEMENTED_CURVE");
    // Set only after the surface is built, because its construction evaluates the curves too.
    raise_in_line = planted;
    EXPECT_EQ(obri_test::trapped([&] { eval_all(*hold.get_spl_sur(), 0.5, 0.5); }), planted);
    // Cleared before the next evaluation, which must give 0.5 * 0.5 = 0.25 again: an error that
    // passed through leaves the surface usable.
    raise_in_line = 0;
    expect_same_point(hold.get_spl_sur()->eval_position(par_pos(0.5, 0.5)), position(0.5, 0.5, 0.25), 1e-12);
    // A parameter that is not a number, or is infinite, lies in no span and is refused with an
    // error, unlike the finite values outside the knots, which are extended.
    EXPECT_EQ(obri_test::trapped([&] { hold.get_spl_sur()->eval_position(par_pos(NAN, 0.5)); }),
              net_error("BAD_UV_VALUE_NET"));
    EXPECT_EQ(obri_test::trapped([&] { hold.get_spl_sur()->eval_position(par_pos(0.5, INFINITY)); }),
              net_error("BAD_UV_VALUE_NET"));
    // A constructor whose approximation meets the error frees its copies, raises it and leaves
    // the corner array to the caller.
    corner **arr = n.corners();
    raise_in_line = planted;
    EXPECT_EQ(obri_test::trapped([&] {
                  delete new net_spl_sur(2, 2, n.v.data(), n.u.data(), n.v_knots.data(), n.u_knots.data(), arr);
              }),
              planted);
    raise_in_line = 0;
    EXPECT_EQ(arr[1][1].pos().z(), 1.0);
    zk_delete_corner_data(arr, 2);
}

TEST_F(NetSurfaceTest, EvaluationAndParamPollTheInterruptHook) {
    net_data n = n2();
    spline hold(n.make());
    spl_sur const &s = *hold.get_spl_sur();
    // Set to zero after construction, whose own evaluations would otherwise be counted.
    surface_evaluator_poll_count = 0;
    s.eval_position(par_pos(0.5, 0.5));
    EXPECT_EQ(surface_evaluator_poll_count, 1);
    par_pos const uv = s.param(position(0.25, 0.75, 0.1875), par_pos(0.5, 0.5));
    // The count still holds the one poll from the evaluation above, so two or more means the
    // search polled at least once itself. The point is on the saddle, as 0.25 * 0.75 = 0.1875.
    EXPECT_GE(surface_evaluator_poll_count, 2);
    EXPECT_NEAR(uv.u, 0.25, 1e-8);
    EXPECT_NEAR(uv.v, 0.75, 1e-8);
    // A point off the surface: its foot on the saddle.
    position const off = position(0.5, 0.5, 0.25) + 0.1 * normalise(vector(-0.5, -0.5, 1));
    // At (0.5, 0.5) the derivatives (1, 0, 0.5) and (0, 1, 0.5) have the cross product (-0.5,
    // -0.5, 1). The point was moved 0.1 along that normal, so its foot is still (0.5, 0.5), and
    // the search starts away from it.
    par_pos const foot = s.param(off, par_pos(0.4, 0.6));
    EXPECT_NEAR(foot.u, 0.5, 1e-7);
    EXPECT_NEAR(foot.v, 0.5, 1e-7);
}

}  // namespace

// The blend approximation: accuracy of the marched strips against the exact blend, the
// tolerance and sample-count rules, extensions that join the old strips, the four ways of
// making an approximation, folds and failed sections that stop the march, the rebuild on
// restore and the count of section evaluations.
#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <vector>

#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/splsur/blend_approx.h"
#include "kernel/kerngeom/splsur/blend_spl_sur.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"

namespace {

using namespace blend_test;

class BlendApproxTest : public SplsurTest {};

blend_spl_sur *held_blend(spline &s) {
    return const_cast<blend_spl_sur *>(static_cast<blend_spl_sur const *>(s.get_spl_sur()));
}

// The largest distance between the approximation and the exact blend at 5 x 5 points of every
// strip (one v span each).
double largest_error(blend_spl_sur const &b) {
    bs3_surface s = b.sur();
    double worst = 0.0;
    interval const ur = bs3_surface_range_u(s);
    for (int j = 0; j < bs3_surface_nspans_v(s); ++j) {
        interval const vr = bs3_surface_span_range_v(j, s);
        for (int a = 0; a < 5; ++a)
            for (int c = 0; c < 5; ++c) {
                par_pos const uv(ur.interpolate(a / 4.0), vr.interpolate(c / 4.0));
                worst = std::max(worst, (bs3_surface_position(uv, s) - b.eval_position(uv)).len());
            }
    }
    return worst;
}

// The ball of radius 1 between the plane z = 0 and the cylinder of radius 3 about the z axis,
// its centre on the circle of radius 4 at z = 1.
struct plane_cylinder {
    std::unique_ptr<ellipse> spine{new ellipse(position(0, 0, 1), z_axis, vector(4, 0, 0), 1.0)};
    spline hold{new rb_blend_spl_sur(plane(position(0, 0, 0), z_axis),
                                     cone(position(0, 0, 0), z_axis, vector(3, 0, 0), 1.0, 0.0, 1.0), nullptr,
                                     nullptr, *spine, interval(0.0, 2.0), 1.0, 1.0, CLOSURE_OPEN, CLOSURE_OPEN)};
    blend_spl_sur *b() { return held_blend(hold); }
};

TEST_F(BlendApproxTest, StripsLieWithinTheTolerance) {
    struct tcase {
        char const *what;
        int blend;  // 0 two planes, 1 plane and cylinder
        double tol;
        double want_tol;  // the tolerance in force
    };
    for (tcase const c : {tcase{"two planes, default", 0, 0.0, 0.05}, tcase{"two planes, 1e-3", 0, 1e-3, 1e-3},
                          tcase{"two planes, 1e-5", 0, 1e-5, 1e-5}, tcase{"plane-cylinder, default", 1, -1.0, 0.05},
                          tcase{"plane-cylinder, 1e-4", 1, 1e-4, 1e-4}}) {
        SCOPED_TRACE(c.what);
        // The quarter arc, which the half-circle model of the count covers.
        spline ball(new two_plane_ball(false));
        plane_cylinder pc;
        blend_spl_sur *b = c.blend == 0 ? held_blend(ball) : pc.b();
        interval const range = c.blend == 0 ? interval(0, 10) : interval(0, 2);
        ASSERT_EQ(b->make_approximating_surface(c.tol, range), 1);
        ASSERT_NE(b->sur(), nullptr);
        EXPECT_DOUBLE_EQ(b->initial_fitol_of(), c.want_tol);
        // The quarter arc keeps the model's count; the arc round the cylinder turns further
        // and may raise it.
        int const model = blend_approx_sample_count(c.want_tol / 3.0, b->right_off(), 0);
        if (c.blend == 0)
            EXPECT_EQ(b->initial_num_u_of(), model);
        else
            EXPECT_GE(b->initial_num_u_of(), model);
        EXPECT_GT(b->fitol(), 0.0);
        EXPECT_LE(b->fitol(), c.want_tol);
        EXPECT_LE(largest_error(*b), b->fitol());
        EXPECT_EQ(bs3_surface_range_v(b->sur()), range);
        EXPECT_EQ(b->v_range_of(), range);
        EXPECT_EQ(b->v_closure_of(), 0);
        EXPECT_TRUE(b->legal_range_of().infinite());
    }
}

// The error of the clamped cubic through n points of the circle of radius r over the span,
// measured at the mid-angles (a clamped spline solved here by its own tridiagonal system).
double circle_interpolant_error(int n, double r, double span) {
    double const h = span / (n - 1);
    // Unknown slopes m_i of x(a) = r cos a and y(a) = r sin a at the nodes.
    auto solve = [&](std::vector<double> const &f, double d0, double d1) {
        std::vector<double> m(n), cdiag(n), rhs(n), sub(n), sup(n);
        m[0] = d0;
        m[n - 1] = d1;
        if (n == 2)
            return m;
        // Interior: m_{i-1} + 4 m_i + m_{i+1} = 3 (f_{i+1} - f_{i-1}) / h.
        int const k = n - 2;
        std::vector<double> a(k, 1.0), bd(k, 4.0), c(k, 1.0), d(k);
        for (int i = 0; i < k; ++i)
            d[i] = 3.0 * (f[i + 2] - f[i]) / h;
        d[0] -= d0;
        d[k - 1] -= d1;
        for (int i = 1; i < k; ++i) {
            double const w = a[i] / bd[i - 1];
            bd[i] -= w * c[i - 1];
            d[i] -= w * d[i - 1];
        }
        std::vector<double> x(k);
        x[k - 1] = d[k - 1] / bd[k - 1];
        for (int i = k - 2; i >= 0; --i)
            x[i] = (d[i] - c[i] * x[i + 1]) / bd[i];
        for (int i = 0; i < k; ++i)
            m[i + 1] = x[i];
        return m;
    };
    std::vector<double> fx(n), fy(n);
    for (int i = 0; i < n; ++i) {
        fx[i] = r * cos(i * h);
        fy[i] = r * sin(i * h);
    }
    std::vector<double> mx = solve(fx, 0.0, -r * sin(span)), my = solve(fy, r, r * cos(span));
    double worst = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        // The Hermite cubic at the middle of the span.
        double const x = 0.5 * (fx[i] + fx[i + 1]) + h / 8.0 * (mx[i] - mx[i + 1]);
        double const y = 0.5 * (fy[i] + fy[i + 1]) + h / 8.0 * (my[i] - my[i + 1]);
        double const a = (i + 0.5) * h;
        worst = std::max(worst, hypot(x - r * cos(a), y - r * sin(a)));
    }
    return worst;
}

TEST_F(BlendApproxTest, ASectionTurningFurtherThanTheModelRaisesTheCount) {
    // The three-quarter arc of the ball on the far side of the planes.
    struct rcase {
        double tol;
        bool raised;
    };
    for (rcase const c : {rcase{1e-2, true}, rcase{1e-3, true}, rcase{1e-4, false}}) {
        double const tol = c.tol;
        SCOPED_TRACE(tol);
        spline hold(new two_plane_ball(true));
        blend_spl_sur *b = held_blend(hold);
        ASSERT_EQ(b->make_approximating_surface(tol, interval(0, 10)), 1);
        int const model = blend_approx_sample_count(tol / 3.0, 2.0, 0);
        if (c.raised)
            EXPECT_GT(b->initial_num_u_of(), model);
        else
            EXPECT_EQ(b->initial_num_u_of(), model);
        EXPECT_LE(b->fitol(), tol);
        EXPECT_LE(largest_error(*b), b->fitol());
    }
}

TEST_F(BlendApproxTest, SampleCountMeetsTheCircleModel) {
    for (int shared : {0, 1}) {
        double const span = shared ? 2.0 * M_PI : M_PI;
        // A loose tolerance keeps the first count.
        EXPECT_EQ(blend_approx_sample_count(10.0, 1.0, shared), shared ? 5 : 3);
        for (double r : {0.5, 2.0, -3.0})
            for (double tau : {1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6}) {
                SCOPED_TRACE(testing::Message() << "shared " << shared << " r " << r << " tau " << tau);
                int const n = blend_approx_sample_count(tau, r, shared);
                EXPECT_GE(n, shared ? 5 : 3);
                EXPECT_LE(circle_interpolant_error(n, fabs(r), span), tau * (1.0 + 1e-9));
            }
    }
    // A radius of nothing needs no more than the first count.
    EXPECT_EQ(blend_approx_sample_count(1e-6, 0.0, 0), 3);
}

TEST_F(BlendApproxTest, DefaultToleranceFollowsTheRightOffset) {
    struct ocase {
        double r, want;
    };
    for (ocase const c : {ocase{1.0, 0.05}, ocase{0.1, 0.01}, ocase{1e-4, 5e-5}, ocase{2.0, 0.05}}) {
        SCOPED_TRACE(c.r);
        std::unique_ptr<straight> spine(limited_line(position(c.r, c.r, 0), z_axis, -1, 2));
        spline hold(new rb_blend_spl_sur(plane(position(0, 0, 0), x_axis), plane(position(0, 0, 0), y_axis), nullptr,
                                         nullptr, *spine, interval(0, 1), c.r, c.r, CLOSURE_OPEN, CLOSURE_OPEN));
        blend_spl_sur *b = held_blend(hold);
        EXPECT_EQ(b->extend_approx_sf(0.0, 1.0, 0.0, 0), 1);
        EXPECT_NEAR(b->initial_fitol_of(), c.want, 1e-15);
        EXPECT_LE(largest_error(*b), b->fitol());
    }
}

TEST_F(BlendApproxTest, ExtensionReusesTheFirstMarchAndJoins) {
    spline hold(new two_plane_ball(true));
    blend_spl_sur *b = held_blend(hold);
    // Nothing to do and a request from inside.
    EXPECT_EQ(b->extend_approx_sf(2.0, 2.0 + 0.1 * resnor, 1e-3, 0), 1);
    EXPECT_EQ(b->sur(), nullptr);
    ASSERT_EQ(b->extend_approx_sf(0.0, 5.0, 1e-3, 0), 1);
    int const n = b->initial_num_u_of();
    int const spans = bs3_surface_nspans_v(b->sur());
    EXPECT_EQ(b->extend_approx_sf(2.0, 7.0, 1e-5, 0), 0);
    EXPECT_EQ(bs3_surface_range_v(b->sur()), interval(0, 5));
    // Upward from its end (given with the ends exchanged), then downward; the tolerance passed
    // is not used.
    ASSERT_EQ(b->extend_approx_sf(9.0, 5.0, 1e-6, 1), 1);
    ASSERT_EQ(b->extend_approx_sf(0.0, -3.0, -1.0, 1), 1);
    EXPECT_EQ(b->initial_fitol_of(), 1e-3);
    EXPECT_EQ(b->initial_num_u_of(), n);
    EXPECT_EQ(bs3_surface_range_v(b->sur()), interval(-3, 9));
    EXPECT_EQ(b->v_range_of(), interval(-3, 9));
    EXPECT_GT(bs3_surface_nspans_v(b->sur()), spans);
    EXPECT_LE(largest_error(*b), b->fitol());
    EXPECT_LE(b->fitol(), 1e-3);
    // The u samples are the old ones: the joins are smooth across the old ends.
    for (double v : {0.0, 5.0})
        for (double u : {0.0, 0.3, 1.0}) {
            position P;
            vector lo[2], hi[2];
            bs3_surface_eval(par_pos(u, v - 1e-9), b->sur(), P, lo);
            bs3_surface_eval(par_pos(u, v + 1e-9), b->sur(), P, hi);
            EXPECT_LT((lo[1] - hi[1]).len(), 1e-4) << v << " " << u;
        }
}

// The two-plane ball whose blend stops being evaluable above v = 4.
class failing_ball : public two_plane_ball {
public:
    failing_ball() : two_plane_ball(true) {}
    int evaluate(par_pos const &uv, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override {
        if (uv.v > 4.0)
            return -1;
        return two_plane_ball::evaluate(uv, P, d, nd, q);
    }
};

// A section of closed form that folds at v = 3: P(u, v) = (u, 0, v - v^3/27), whose v
// derivative along the spine (+z) turns negative there.
class folding_blend : public two_plane_ball {
public:
    folding_blend() : two_plane_ball(true) {}
    int evaluate(par_pos const &uv, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_surface_quadrant = evaluate_surface_unknown) const override {
        double const v = uv.v;
        if (!is_null_ref(P))
            P = position(uv.u, 0, v - v * v * v / 27.0);
        int const n = nd > 2 ? 2 : nd;
        if (n >= 1 && d && d[0]) {
            d[0][0] = vector(1, 0, 0);
            d[0][1] = vector(0, 0, 1 - v * v / 9.0);
        }
        if (n >= 2 && d && d[1]) {
            d[1][0] = d[1][1] = vector(0, 0, 0);
            d[1][2] = vector(0, 0, -2 * v / 9.0);
        }
        return n;
    }
};

// The two-plane ball with a step of 0.1 in z above v = 3, which no halving resolves.
class stepped_ball : public two_plane_ball {
public:
    stepped_ball() : two_plane_ball(false) {}
    int evaluate(par_pos const &uv, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override {
        int const got = two_plane_ball::evaluate(uv, P, d, nd, q);
        if (!is_null_ref(P) && uv.v > 3.0)
            P = P + vector(0, 0, 0.1);
        return got;
    }
};

TEST_F(BlendApproxTest, AStripBeyondTheHalvingLimitIsTakenWithItsEstimate) {
    spline hold(new stepped_ball);
    blend_spl_sur *b = held_blend(hold);
    EXPECT_EQ(b->extend_approx_sf(0.0, 10.0, 1e-3, 0), 1);
    ASSERT_NE(b->sur(), nullptr);
    EXPECT_EQ(bs3_surface_range_v(b->sur()), interval(0, 10));
    // The step's strip is taken after sixteen halvings of a strip no longer than the range,
    // its estimate far above the tolerance and recorded as the fit tolerance.
    EXPECT_GT(b->fitol(), 1e-2);
    double shortest = 1e9;
    for (int j = 0; j < bs3_surface_nspans_v(b->sur()); ++j)
        shortest = std::min(shortest, bs3_surface_span_range_v(j, b->sur()).length());
    EXPECT_LT(shortest, 10.0 / 65536.0);
    EXPECT_GT(shortest, 10.0 / 131072.0 / 8.0);
    // Away from the step the strips are as close as the tolerance asks.
    bs3_surface s = b->sur();
    for (double v : {1.0, 2.0, 5.0, 8.0})
        for (double u : {0.0, 0.5, 1.0})
            EXPECT_LT((bs3_surface_position(par_pos(u, v), s) - b->eval_position(par_pos(u, v))).len(), 1e-3);
}

TEST_F(BlendApproxTest, MarchStopsAtAFailedSectionOrAFold) {
    {
        SCOPED_TRACE("failed section");
        spline hold(new failing_ball);
        blend_spl_sur *b = held_blend(hold);
        EXPECT_EQ(b->extend_approx_sf(0.0, 10.0, 1e-3, 0), 0);
        ASSERT_NE(b->sur(), nullptr);
        interval const vr = bs3_surface_range_v(b->sur());
        EXPECT_EQ(vr.start_pt(), 0.0);
        EXPECT_LE(vr.end_pt(), 4.0);
        EXPECT_EQ(b->v_range_of(), vr);
        ASSERT_TRUE(b->legal_range_of().bounded_above());
        EXPECT_EQ(b->legal_range_of().end_pt(), vr.end_pt());
        EXPECT_LE(largest_error(*b), b->fitol());
    }
    {
        SCOPED_TRACE("fold");
        spline hold(new folding_blend);
        blend_spl_sur *b = held_blend(hold);
        EXPECT_EQ(b->extend_approx_sf(0.0, 10.0, 1e-3, 1), 0);
        ASSERT_NE(b->sur(), nullptr);
        interval const vr = bs3_surface_range_v(b->sur());
        EXPECT_LE(vr.end_pt(), 3.0);
        EXPECT_GT(vr.end_pt(), 2.5);
        EXPECT_EQ(b->v_closure_of(), 0);
        EXPECT_FALSE(bs3_surface_closed_v(b->sur()));
        ASSERT_TRUE(b->legal_range_of().bounded_above());
        EXPECT_EQ(b->legal_range_of().end_pt(), vr.end_pt());
        // Without the check the march runs through the fold.
        spline through(new folding_blend);
        blend_spl_sur *t = held_blend(through);
        EXPECT_EQ(t->extend_approx_sf(0.0, 10.0, 1e-3, 0), 1);
        EXPECT_EQ(bs3_surface_range_v(t->sur()), interval(0, 10));
        // A legal range already narrowed holds the march to it.
        spline held(new two_plane_ball(true));
        blend_spl_sur *h = held_blend(held);
        h->update_legal_range(6.0, 1);
        EXPECT_EQ(h->extend_approx_sf(0.0, 10.0, 1e-3, 1), 1);
        EXPECT_EQ(bs3_surface_range_v(h->sur()), interval(0, 6));
    }
}

TEST_F(BlendApproxTest, FourWaysOfMakingAnApproximation) {
    struct mcase {
        char const *what;
        bool range, start;
        interval want;
    };
    interval const two_six(2, 6);
    double const three = 3.0;
    for (mcase const c : {mcase{"default interval", false, false, interval(-5, 15)},
                          mcase{"a range", true, false, interval(2, 6)},
                          mcase{"a start both ways", false, true, interval(-5, 15)},
                          mcase{"a start, the range unused", true, true, interval(-5, 15)}}) {
        SCOPED_TRACE(c.what);
        spline hold(new two_plane_ball(true));
        blend_spl_sur *b = held_blend(hold);
        EXPECT_EQ(b->make_approximating_surface(1e-3, c.range ? two_six : NULL_REF, c.start ? three : NULL_REF), 1);
        ASSERT_NE(b->sur(), nullptr);
        EXPECT_EQ(bs3_surface_range_v(b->sur()), c.want);
        EXPECT_LE(largest_error(*b), b->fitol());
    }
    // A periodic spine from a start: one period, periodic in v.
    plane_cylinder pc;
    blend_spl_sur *b = pc.b();
    EXPECT_EQ(b->make_approximating_surface(1e-3, NULL_REF, 1.0), 1);
    ASSERT_NE(b->sur(), nullptr);
    EXPECT_NEAR(bs3_surface_range_v(b->sur()).length(), TWO_PI, 1e-9);
    EXPECT_EQ(b->v_closure_of(), 2);
    EXPECT_TRUE(bs3_surface_periodic_v(b->sur()));
    EXPECT_LE(largest_error(*b), b->fitol());
}

TEST_F(BlendApproxTest, OneSharedSupportIsSampledRoundAndPeriodicInU) {
    std::unique_ptr<curve> spine(limited_line(position(0, 0, 0), z_axis, -5, 15));
    std::unique_ptr<curve> zero(limited_line(position(3, 0, 0), z_axis, -5, 15));
    spline round(new rb_blend_spl_sur(*zero, *spine, interval(0, 10), 1.5, CLOSURE_OPEN));
    blend_spl_sur *b = held_blend(round);
    ASSERT_EQ(b->make_approximating_surface(1e-3, interval(0, 10)), 1);
    EXPECT_EQ(b->initial_num_u_of(), blend_approx_sample_count(1e-3 / 3.0, 1.5, 1));
    EXPECT_EQ(b->u_closure_of(), 2);
    EXPECT_TRUE(bs3_surface_periodic_u(b->sur()));
    EXPECT_LE(largest_error(*b), b->fitol());
}

TEST_F(BlendApproxTest, EachSectionIsEvaluatedOncePerV) {
    reset_blend_approx_counters();
    spline hold(new two_plane_ball(true));
    blend_spl_sur *b = held_blend(hold);
    ASSERT_EQ(b->make_approximating_surface(1e-5, interval(0, 10)), 1);
    blend_approx_counts const c = blend_approx_counters();
    EXPECT_GT(c.sections, bs3_surface_nspans_v(b->sur()));
    EXPECT_EQ(c.repeats, 0);
}

TEST_F(BlendApproxTest, RestoreRebuildsTheApproximation) {
    struct rcase {
        int version;
        double made_tol, want_tol;
    };
    for (rcase const c : {rcase{300, 1e-3, 1e-3}, rcase{200, 1e-3, 0.05}}) {
        SCOPED_TRACE(c.version);
        spline hold(new two_plane_ball(true));
        blend_spl_sur *b = held_blend(hold);
        ASSERT_EQ(b->make_approximating_surface(c.made_tol, interval(0, 10)), 1);
        spline back = saved_and_restored(c.version, b);
        ASSERT_NE(back.get_spl_sur(), nullptr);
        blend_spl_sur const *r = static_cast<blend_spl_sur const *>(back.get_spl_sur());
        ASSERT_NE(r->sur(), nullptr);
        EXPECT_DOUBLE_EQ(r->initial_fitol_of(), c.want_tol);
        EXPECT_EQ(bs3_surface_range_v(r->sur()), interval(0, 10));
        EXPECT_LE(largest_error(*r), r->fitol());
        EXPECT_LE(r->fitol(), c.want_tol);
    }
}

// A variable-radius blend of the tests' own: the ruled strip between the springs
// L(v) = (v, 1, 0.1 v^2) and R(v) = (v, -1, 0), its slices on the x axis, their left radius
// turning negative above v = 5.
class ruled_var_blend : public var_blend_spl_sur {
public:
    static position L(double v) { return position(v, 1, 0.1 * v * v); }
    static position R(double v) { return position(v, -1, 0); }
    ruled_var_blend()
        : var_blend_spl_sur(new blend_support_surface(plane(position(0, 1, 0), y_axis), nullptr),
                            new blend_support_surface(plane(position(0, -1, 0), -y_axis), nullptr),
                            *std::unique_ptr<straight>(limited_line(position(0, 0, 0), x_axis, -10, 10)),
                            interval(0, 8), 1.0, 1.0, nullptr, nullptr, nullptr, CLOSURE_OPEN, CLOSURE_OPEN) {
        section_range = u_range = interval(0, 1);
    }
    ruled_var_blend(ruled_var_blend const &o) : var_blend_spl_sur(o) {}
    int set_save_slice(double v, int n, v_bl_contacts *, int, int) const override {
        // The contacts sit on the supports' planes.
        v_bl_contacts &slice_ = *save_slice;
        slice_ = v_bl_contacts(const_cast<ruled_var_blend *>(this));
        slice_.v = v;
        slice_.num_derivs = n;
        slice_.plane_pt = slice_.off_pt = position(v, 0, 0);
        slice_.plane_norm = slice_.off_pt_dv = vector(1, 0, 0);
        slice_.left_rad = v > 5.0 ? -1.0 : 1.0;
        slice_.right_rad = 1.0;
        slice_.left_svec->overwrite(L(v));
        slice_.right_svec->overwrite(R(v));
        slice_.left_set = slice_.right_set = 1;
        return 1;
    }
    void slice_derivs(int, v_bl_contacts *) const override {}
    v_bl_contacts *eval_springs(curve const &, int, int, v_bl_contacts *, int, int) const override { return nullptr; }
    int type() const override { return 9104; }
    char const *type_name() const override { return "testruledvarblend"; }
    subtrans_object *copy() const override { return new ruled_var_blend(*this); }
    void debug(char const *, int, FILE *) const override {}
    int evaluate(par_pos const &uv, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_surface_quadrant = evaluate_surface_unknown) const override {
        double const u = uv.u, v = uv.v;
        vector const Lv(1, 0, 0.2 * v), Lvv(0, 0, 0.2), Rv(1, 0, 0);
        if (!is_null_ref(P))
            P = L(v) + u * (R(v) - L(v));
        if (nd >= 1 && d && d[0]) {
            d[0][0] = R(v) - L(v);
            d[0][1] = Lv + u * (Rv - Lv);
        }
        if (nd >= 2 && d && d[1]) {
            d[1][0] = vector(0, 0, 0);
            d[1][1] = Rv - Lv;
            d[1][2] = (1 - u) * Lvv;
        }
        return nd > 2 ? 2 : nd;
    }
    int accurate_derivs(par_box const & = NULL_REF) const override { return 2; }
    double blend_total_angle(position const &, unit_vector const &, vector const &, vector const &, double &,
                             double &) const override {
        return 0.0;
    }
    double blend_angle(unit_vector const &, vector const &, vector const &, double &, double &) const override {
        return 0.0;
    }
    void compute_section(double v, int, int, int, blend_section &rec, int) const override {
        rec.v = v;
        rec.spine_count = rec.spine_count2 = rec.support_count = -1;
    }
};

TEST_F(BlendApproxTest, AVariableRadiusBlendMarchesOnItsSlicesAndStopsAtABadOne) {
    {
        SCOPED_TRACE("default interval: the blend's own v range");
        spline hold(new ruled_var_blend);
        blend_spl_sur *b = held_blend(hold);
        EXPECT_EQ(b->default_approx_range(), interval(0, 8));
        b->update_legal_range(6.0, 1);
        EXPECT_EQ(b->default_approx_range(), interval(0, 6));
    }
    {
        SCOPED_TRACE("without the check the march crosses the bad slices");
        spline hold(new ruled_var_blend);
        blend_spl_sur *b = held_blend(hold);
        EXPECT_EQ(b->make_approximating_surface(1e-3), 1);
        EXPECT_EQ(bs3_surface_range_v(b->sur()), interval(0, 8));
        EXPECT_LE(largest_error(*b), b->fitol());
    }
    {
        SCOPED_TRACE("from a start the check stops the march where the radius turns negative");
        spline hold(new ruled_var_blend);
        blend_spl_sur *b = held_blend(hold);
        EXPECT_EQ(b->make_approximating_surface(1e-3, NULL_REF, 1.0), 1);
        interval const vr = bs3_surface_range_v(b->sur());
        EXPECT_EQ(vr.start_pt(), 0.0);
        EXPECT_LE(vr.end_pt(), 5.0);
        EXPECT_GT(vr.end_pt(), 4.0);
        ASSERT_TRUE(b->legal_range_of().bounded_above());
        EXPECT_EQ(b->legal_range_of().end_pt(), vr.end_pt());
        EXPECT_LE(largest_error(*b), b->fitol());
    }
}

}  // namespace

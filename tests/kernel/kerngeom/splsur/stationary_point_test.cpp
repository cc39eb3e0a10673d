// Stationary contact points: the function f = P'.Q' and its derivatives against differences,
// and the search that narrows a blend's legal range where the contact on a support curve stops
// and turns back.
#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/splsur/blend_spl_sur.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/splsur/stationary_point.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"

namespace {

using namespace blend_test;

class StationaryPointTest : public SplsurTest {};

blend_spl_sur *held_blend(spline &s) {
    return const_cast<blend_spl_sur *>(static_cast<blend_spl_sur const *>(s.get_spl_sur()));
}

// The foot on the helix by Newton's method on (Q - P).Q' from a rough start.
double helix_foot(helix_shape const &h, position const &P, double s) {
    for (int i = 0; i < 50; ++i) {
        vector const d = h.point(s) - P;
        double const g = d % h.deriv(s, 1);
        double const dg = h.deriv(s, 1) % h.deriv(s, 1) + d % h.deriv(s, 2);
        double const step = g / dg;
        s -= step;
        if (fabs(step) < 1e-15)
            break;
    }
    return s;
}

// f at t by its definition: the spine tangent against the edge tangent at the foot.
double f_by_definition(curve const &spine, helix_shape const &h, double t, double guess) {
    position P;
    vector P1;
    spine.eval(t, P, P1);
    return P1 % h.deriv(helix_foot(h, P, guess), 1);
}

TEST_F(StationaryPointTest, ValueAndDerivativesAgainstDifferences) {
    // A circle for the spine and a helix for the edge, so that every term is alive.
    std::unique_ptr<ellipse> spine(new ellipse(position(0, 0, 0.5), z_axis, vector(3, 0, 0), 1.0));
    helix_shape const helix{1.0, 0.3};
    std::unique_ptr<intcurve> edge(make_helix(helix.R, helix.c, -10, 10));
    STATIONARY_POINT_FUNCTION fn(*spine, *edge, nullptr);
    for (double t : {0.3, 1.1, 2.0, 4.0}) {
        SCOPED_TRACE(t);
        FVAL &v = fn.fval(t, 'U');
        ASSERT_FALSE(is_null_ref(v));
        double const h = 1e-4;
        double const guess = edge->param(spine->eval_position(t));
        double const f0 = f_by_definition(*spine, helix, t, guess);
        double const fp = f_by_definition(*spine, helix, t + h, guess);
        double const fm = f_by_definition(*spine, helix, t - h, guess);
        EXPECT_NEAR(v.value(), f0, 1e-8);
        EXPECT_NEAR(v.derivative(), (fp - fm) / (2 * h), 1e-5);
        ASSERT_NE(v.second_derivative(), null);
        EXPECT_NEAR(v.second_derivative(), (fp - 2 * f0 + fm) / (h * h), 1e-3);
        // The edge point is the foot.
        STATIONARY_POINT_FVAL &sv = static_cast<STATIONARY_POINT_FVAL &>(v);
        EXPECT_EQ(sv.spf(), &fn);
        EXPECT_NEAR((sv.edge_cvec().P() - helix.point(helix_foot(helix, spine->eval_position(t), guess))).len(), 0.0,
                    1e-8);
    }
    // Copies share the curves and carry the value.
    STATIONARY_POINT_FUNCTION copy(fn);
    EXPECT_EQ(copy.def_bcu(), fn.def_bcu());
    EXPECT_EQ(copy.edge_bcu(), fn.edge_bcu());
    EXPECT_EQ(copy.sp_fval().spf(), &copy);
    EXPECT_EQ(copy.sp_fval().value(), fn.sp_fval().value());
}

TEST_F(StationaryPointTest, AtTheCentreOfCurvatureTheSecondDerivativeIsLeftUnset) {
    // The spine runs along the axis of a circular edge: every point of the edge is a foot and
    // the foot's rate has no denominator.
    std::unique_ptr<straight> spine(limited_line(position(0, 0, -3), z_axis, -5, 5));
    std::unique_ptr<ellipse> edge(new ellipse(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0));
    STATIONARY_POINT_FUNCTION fn(*spine, *edge, nullptr);
    FVAL &v = fn.fval(3.0, 'U');
    ASSERT_FALSE(is_null_ref(v));
    EXPECT_NEAR(v.value(), 0.0, 1e-12);
    EXPECT_NEAR(v.derivative(), 0.0, 1e-12);
    EXPECT_EQ(v.second_derivative(), null);
}

TEST_F(StationaryPointTest, WhereTheFootStopsOnTheEdgeTheLegalRangeEnds) {
    // The edge is the x axis; the spine the circle of radius 2 about (0, 3, 0), whose foot on
    // the edge is 2 cos t: it stops and turns back at t = 0 and t = pi.
    std::unique_ptr<ellipse> spine(new ellipse(position(0, 3, 0), z_axis, vector(2, 0, 0), 1.0));
    std::unique_ptr<straight> edge(limited_line(position(0, 0, 0), x_axis, -20, 20));
    struct scase {
        char const *what;
        double v;
        int upward;
        bool limited;
        double limit;
        int found;
        interval legal;  // infinite: unchanged
    };
    for (scase const c : {scase{"up from -1", -1.0, 1, false, 0.0, 1, interval(-TWO_PI, 0.0)},
                          scase{"down from 0.5", 0.5, 0, false, 0.0, 1, interval(0.0, TWO_PI)},
                          scase{"up from 0.5", 0.5, 1, false, 0.0, 1, interval(M_PI - TWO_PI, M_PI)},
                          scase{"up to a limit short of pi", 0.5, 1, true, 2.0, 0, unbounded_interval()}}) {
        SCOPED_TRACE(c.what);
        spline hold(new rb_blend_spl_sur(*edge, plane(position(0, 0, 0), z_axis), nullptr, *spine,
                                         interval(0, 1), 1.0, 1.0, CLOSURE_OPEN, CLOSURE_OPEN));
        blend_spl_sur *b = held_blend(hold);
        double lim = c.limit;
        int const got = c.limited ? b->find_stationary_pt(c.v, c.upward, 0, lim)
                                  : b->find_stationary_pt(c.v, c.upward, 0);
        EXPECT_EQ(got, c.found);
        if (c.legal.infinite()) {
            EXPECT_TRUE(b->legal_range_of().infinite());
        } else {
            ASSERT_TRUE(b->legal_range_of().finite());
            EXPECT_NEAR(b->legal_range_of().start_pt(), c.legal.start_pt(), 1e-6);
            EXPECT_NEAR(b->legal_range_of().end_pt(), c.legal.end_pt(), 1e-6);
        }
    }
}

TEST_F(StationaryPointTest, SupportsThatGiveNoPoint) {
    {
        SCOPED_TRACE("one shared zero curve");
        std::unique_ptr<curve> spine(limited_line(position(0, 0, 0), z_axis, -5, 15));
        std::unique_ptr<curve> zero(limited_line(position(3, 0, 0), z_axis, -5, 15));
        spline round(new rb_blend_spl_sur(*zero, *spine, interval(0, 10), 1.5, CLOSURE_OPEN));
        blend_spl_sur *b = held_blend(round);
        EXPECT_EQ(b->find_stationary_pt(2.0, 1, 0), 0);
        EXPECT_TRUE(b->legal_range_of().infinite());
    }
    {
        SCOPED_TRACE("surfaces only");
        spline hold(new two_plane_ball(true));
        blend_spl_sur *b = held_blend(hold);
        EXPECT_EQ(b->find_stationary_pt(2.0, 1, 0), 0);
        EXPECT_EQ(b->find_stationary_pt(2.0, 0, 0), 0);
        EXPECT_TRUE(b->legal_range_of().infinite());
    }
    {
        SCOPED_TRACE("a contact moving steadily to the end of the edge");
        std::unique_ptr<curve> spine(limited_line(position(0, 2, 2), x_axis, -5, 15));
        std::unique_ptr<straight> edge(limited_line(position(0, 0, 0), x_axis, -20, 20));
        spline hold(new rb_blend_spl_sur(*edge, plane(position(0, 0, 0), z_axis), nullptr, *spine, interval(0, 10),
                                         2.0, 2.0, CLOSURE_OPEN, CLOSURE_OPEN));
        blend_spl_sur *b = held_blend(hold);
        EXPECT_EQ(b->find_stationary_pt(2.0, 1, 0), 0);
        EXPECT_EQ(b->find_stationary_pt(2.0, 0, 0), 0);
        EXPECT_TRUE(b->legal_range_of().infinite());
    }
}

}  // namespace

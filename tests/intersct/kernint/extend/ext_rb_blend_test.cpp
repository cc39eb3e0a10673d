// The rolling-ball blend extender: along the defining curve only, a blend round a full circle
// growing by at most one period from its old start, with and without an approximation; a
// straight blend whose approximation is marched on; a blend that stops at its legal limit.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/extend/ext_rb_blend.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "tests/intersct/kernint/extend/ext_kinds_support.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"

namespace {

using namespace ext_kinds_test;

using ExtendRbBlendTest = CrossingsTest;

double const TWO_PI = 6.2831853071796;

blend_spl_sur *held_blend(spline &s) {
    return const_cast<blend_spl_sur *>(static_cast<blend_spl_sur const *>(s.get_spl_sur()));
}

// The ball of radius 1 between the plane z = 0 and the cylinder of radius 3 about the z axis:
// its centre runs round the circle of radius 4 at z = 1 (angle v), over v in [0, 2].
spline *plane_cylinder_blend() {
    ellipse spine(position(0, 0, 1), unit_vector(0, 0, 1), vector(4, 0, 0), 1.0);
    cone const wall(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, 0.0, 1.0);
    return new spline(new rb_blend_spl_sur(plane(position(0, 0, 0), unit_vector(0, 0, 1)), wall,
                                           nullptr, nullptr, spine, interval(0.0, 2.0), 1.0, 1.0, CLOSURE_OPEN,
                                           CLOSURE_OPEN));
}

// How far P is from the section at v: the unit circle about the centre (4 cos v, 4 sin v, 1)
// in the plane normal to the path there.
double section_error(double v, position const &P) {
    position const K(4 * cos(v), 4 * sin(v), 1);
    vector const T(-sin(v), cos(v), 0);
    vector const d = P - K;
    return fabs(d.len() - 1) + fabs(d % T);
}

TEST_F(ExtendRbBlendTest, ABlendRoundAFullCircleGrowsByAtMostOnePeriod) {
    struct tcase {
        char const *what;
        bool approx;
        interval request;
        interval want;
        int vlo, vhi;
    };
    for (tcase const &c : {
             // The blend round the whole circle becomes periodic: both ends report 1.
             tcase{"both ways, ranges only", false, interval(-10, 10), interval(0, TWO_PI), 1, 1},
             tcase{"past a turn, ranges only", false, interval(1, TWO_PI + 3), interval(0, TWO_PI), 1, 1},
             // Less than a turn: the request is met, whatever the circle's natural range.
             tcase{"within a turn, ranges only", false, interval(0, 4), interval(0, 4), 0, 0},
             tcase{"both ways, marched", true, interval(-10, 10), interval(0, TWO_PI), 1, 1},
             tcase{"past a turn, marched", true, interval(1, TWO_PI + 3), interval(0, TWO_PI), 1, 1},
             tcase{"within a turn, marched", true, interval(0, 4), interval(0, 4), 0, 0},
         }) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<spline> hold(plane_cylinder_blend());
        blend_spl_sur *b = held_blend(*hold);
        if (c.approx) {
            ASSERT_EQ(b->make_approximating_surface(1e-4, interval(0, 2)), 1);
        }
        interval const u0 = b->param_range_u();
        std::vector<position> before;
        for (double v : {0.2, 1.0, 1.8})
            for (double u : {0.0, 0.5, 1.0})
                before.push_back(b->eval_position(par_pos(u0.interpolate(u), v)));

        extension_info u = unwritten_record(), v = unwritten_record();
        par_box const got = extend_surface(*hold, par_box(u0, c.request), 0, u, v);
        expect_statuses(u, 1, 1, "u");
        expect_statuses(v, c.vlo, c.vhi, "v");
        // A whole turn closes the blend.
        EXPECT_EQ(b->periodic_v(), c.want.length() > TWO_PI - 1e-9 ? 1 : 0);
        EXPECT_NEAR(got.v_range().start_pt(), c.want.start_pt(), 1e-9);
        EXPECT_NEAR(got.v_range().end_pt(), c.want.end_pt(), 1e-9);
        EXPECT_LE(got.v_range().length(), TWO_PI + 1e-9);
        EXPECT_NEAR(got.u_range().start_pt(), u0.start_pt(), 1e-12);
        EXPECT_NEAR(got.u_range().end_pt(), u0.end_pt(), 1e-12);
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 8; ++j) {
                double const vv = got.v_range().interpolate(j / 8.0);
                position const P = b->eval_position(par_pos(got.u_range().interpolate(i / 4.0), vv));
                EXPECT_LE(section_error(vv, P), 1e-9) << i << " " << vv;
            }
        size_t k = 0;
        for (double vv : {0.2, 1.0, 1.8})
            for (double uu : {0.0, 0.5, 1.0})
                EXPECT_LE(dist(b->eval_position(par_pos(u0.interpolate(uu), vv)), before[k++]), 1e-9);
        if (c.approx) {
            ASSERT_NE(b->sur(), nullptr);
            interval const av = bs3_surface_range_v(b->sur());
            EXPECT_NEAR(av.start_pt(), c.want.start_pt(), 1e-9);
            EXPECT_NEAR(av.end_pt(), c.want.end_pt(), 1e-9);
            for (int j = 0; j <= 12; ++j) {
                par_pos const uv(u0.mid_pt(), av.interpolate(j / 12.0));
                EXPECT_LE(dist(bs3_surface_position(uv, b->sur()), b->eval_position(uv)), b->fitol() + 1e-9);
            }
        }
    }
}

// How far P is from the quarter circle of radius 2 about (2, 2, -v) in the plane z = -v.
double ball_error(double v, position const &P) { return fabs(hypot(P.x() - 2, P.y() - 2) - 2) + fabs(P.z() + v); }

TEST_F(ExtendRbBlendTest, AStraightBlendMarchesItsApproximationOnBothWays) {
    spline hold(new blend_test::two_plane_ball(false));
    blend_spl_sur *b = held_blend(hold);
    ASSERT_EQ(b->make_approximating_surface(1e-4, interval(0, 10)), 1);
    extension_info v = unwritten_record();
    par_box const got = extend_surface(hold, par_box(b->param_range_u(), interval(-8, 20)), 0, NULL_REF, v);
    EXPECT_NEAR(got.v_range().start_pt(), -8, 1e-9);
    EXPECT_NEAR(got.v_range().end_pt(), 20, 1e-9);
    expect_statuses(v, 0, 0, "v");
    EXPECT_TRUE(bs3_surface_range_v(b->sur()) == interval(-8, 20));
    for (int j = 0; j <= 14; ++j) {
        double const vv = -8 + 2 * j;
        for (double uu : {0.0, 0.5, 1.0}) {
            par_pos const uv(b->param_range_u().interpolate(uu), vv);
            EXPECT_LE(ball_error(vv, b->eval_position(uv)), 1e-9) << vv;
            EXPECT_LE(dist(bs3_surface_position(uv, b->sur()), b->eval_position(uv)), b->fitol() + 1e-9) << vv;
        }
    }
}

TEST_F(ExtendRbBlendTest, ABlendStopsAtItsLegalLimitAndReportsIt) {
    struct tcase {
        char const *what;
        interval request;
        interval want;
        int vlo, vhi;
    };
    for (tcase const &c : {tcase{"past the limit", interval(-2, 20), interval(-2, 12), 0, 1},
                           tcase{"to the limit", interval(0, 12), interval(0, 12), 0, 1},
                           tcase{"below only", interval(-3, 10), interval(-3, 10), 0, 0}}) {
        SCOPED_TRACE(c.what);
        spline hold(new blend_test::two_plane_ball(false));
        blend_spl_sur *b = held_blend(hold);
        b->update_legal_range(12, 1);
        extension_info v = unwritten_record();
        par_box const got = extend_surface(hold, par_box(b->param_range_u(), c.request), 0, NULL_REF, v);
        EXPECT_NEAR(got.v_range().start_pt(), c.want.start_pt(), 1e-9);
        EXPECT_NEAR(got.v_range().end_pt(), c.want.end_pt(), 1e-9);
        expect_statuses(v, c.vlo, c.vhi, "v");
        for (double vv : {c.want.start_pt(), c.want.end_pt()})
            EXPECT_LE(ball_error(vv, b->eval_position(par_pos(b->param_range_u().mid_pt(), vv))), 1e-9);
    }
}

}  // namespace

// Skins and nets record their curves' discontinuities where the surface has them: at the u
// that each curve's kink is laid onto, found again by one-sided differences of the surface.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/intcur/discontinuity_info.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/zk_husk/skin/net_fixtures.h"
#include "tests/kernel/zk_husk/skin/skin_fixtures.h"

using namespace skin_surface_test;

namespace {

class SkinDiscontinuityTest : public SplsurTest {};

// An exact curve that knows where it kinks.
class kinked_int_cur : public exact_int_cur {
public:
    kinked_int_cur(bs3_curve c, double at) : exact_int_cur(c) { disc_info.add_discontinuity(at, 1); }
};

// The polyline (0, 0, z) -> (a, 0, z) -> (a, b, z) at unit speed from t0: over [t0, t0 + a + b],
// with a right-angled kink at t0 + a.
curve *kinked_section(double t0, double a, double b, double z) {
    position const P[3] = {position(0, 0, z), position(a, 0, z), position(a, b, z)};
    double const k[5] = {t0, t0, t0 + a, t0 + a + b, t0 + a + b};
    bs3_curve c = bs3_curve_from_ctrlpts(1, 0, 0, 0, 3, P, nullptr, 0.0, 5, k, 0.0);
    return new intcurve(new kinked_int_cur(c, t0 + a));
}

// The polyline (0, y, 0) -> (1, y, 0) -> (1, y, 3) over [0, 4], kinked at 1.
curve *kinked_v_curve(double y) {
    position const P[3] = {position(0, y, 0), position(1, y, 0), position(1, y, 3)};
    double const k[5] = {0, 0, 1, 4, 4};
    return new intcurve(new kinked_int_cur(bs3_curve_from_ctrlpts(1, 0, 0, 0, 3, P, nullptr, 0.0, 5, k, 0.0), 1.0));
}

// The angle between the backward and forward difference quotients of the surface in u.
double kink_angle(spl_sur const &s, double u, double v) {
    double const h = 1e-6;
    vector const back = s.eval_position(par_pos(u, v)) - s.eval_position(par_pos(u - h, v));
    vector const fwd = s.eval_position(par_pos(u + h, v)) - s.eval_position(par_pos(u, v));
    double const c = (back % fwd) / (back.len() * fwd.len());
    return acos(fmax(-1.0, fmin(1.0, c)));
}

}  // namespace

TEST_F(SkinDiscontinuityTest, ASectionsKinkIsRecordedAtTheSurfacesKink) {
    struct Case {
        char const *what;
        double t0, a, b;               // each section's start, and its two legs
        bool matched;                  // end lengths other than the sections' own
    } const cases[] = {
        {"over [0, 4], kink at 1", 0.0, 1.0, 3.0, false},
        {"over [2, 6], kink at 3", 2.0, 1.0, 3.0, false},
        {"over [0, 4], kink at 3", 0.0, 3.0, 1.0, false},
        {"over [0, 4], kink at 1, matched end lengths", 0.0, 1.0, 3.0, true},
    };
    for (Case const &c : cases) {
        sections s;
        for (double z : {0.0, 1.0, 2.0})
            s.add(kinked_section(c.t0, c.a, c.b, z));
        double knots[3] = {0, 1, 2};
        double start[3] = {8, 8, 8}, end[3] = {2, 2, 2};
        spline hold(c.matched ? new skin_spl_sur(0, 3, s.data(), knots, start, end)
                              : new skin_spl_sur(0, 3, s.data(), knots));
        spl_sur const &sk = *hold.get_spl_sur();
        int m = 0;
        double const *d = sk.u_disc_info_of().discontinuities(m, 1);
        ASSERT_GE(m, 1) << c.what;
        for (int j = 0; j < m; ++j) {
            std::string const at = std::string(c.what) + ", recorded at u = " + std::to_string(d[j]);
            ASSERT_GT(d[j], 0.0) << at;
            ASSERT_LT(d[j], 1.0) << at;
            for (double v : {0.0, 0.5, 2.0}) {
                EXPECT_GT(kink_angle(sk, d[j], v), 1.5) << at << ", v = " << v;
                // Smooth a little way off on either side.
                EXPECT_LT(kink_angle(sk, d[j] - 0.05, v), 1e-3) << at << ", v = " << v;
                EXPECT_LT(kink_angle(sk, d[j] + 0.05, v), 1e-3) << at << ", v = " << v;
            }
        }
        if (!c.matched) {
            EXPECT_NEAR(d[0], c.a / (c.a + c.b), 1e-12) << c.what << ": the kink's fraction of the range";
        }
    }
}

TEST_F(SkinDiscontinuityTest, ANetCurvesKinkIsRecordedAtTheSurfacesKink) {
    // Two kinked v curves at v = 0 and 1; u curves across them where they reach 0, 1/2 and the
    // whole of their range, at u = 0 and 1 (and 3 or 2): the crossings make the map from u to
    // the curves' parameter a cubic, not a line, when the knots are uneven.
    struct Case {
        char const *what;
        double last_knot;
    } const cases[] = {{"u knots 0, 1, 2", 2.0}, {"u knots 0, 1, 3", 3.0}};
    for (Case const &c : cases) {
        net_surface_test::net_data n;
        n.u.add(net_surface_test::segment(position(0, 0, 0), vector(0, 1, 0)));
        n.u.add(net_surface_test::segment(position(1, 0, 1), vector(0, 1, 0)));
        n.u.add(net_surface_test::segment(position(1, 0, 3), vector(0, 1, 0)));
        n.v.add(kinked_v_curve(0.0));
        n.v.add(kinked_v_curve(1.0));
        n.u_knots = {0, 1, c.last_knot};
        n.v_knots = {0, 1};
        n.t_par = {{0, 0}, {0.5, 0.5}, {1, 1}};
        n.s_par = {{0, 1}, {0, 1}, {0, 1}};
        spline hold(n.make());
        spl_sur const &sk = *hold.get_spl_sur();
        int m = 0;
        double const *d = sk.u_disc_info_of().discontinuities(m, 1);
        ASSERT_GE(m, 1) << c.what;
        for (int j = 0; j < m; ++j) {
            std::string const at = std::string(c.what) + ", recorded at u = " + std::to_string(d[j]);
            ASSERT_GT(d[j], 0.0) << at;
            ASSERT_LT(d[j], c.last_knot) << at;
            for (double v : {0.0, 0.5, 1.0}) {
                EXPECT_GT(kink_angle(sk, d[j], v), 1.5) << at << ", v = " << v;
                EXPECT_LT(kink_angle(sk, d[j] - 0.05, v), 1e-3) << at << ", v = " << v;
                EXPECT_LT(kink_angle(sk, d[j] + 0.05, v), 1e-3) << at << ", v = " << v;
            }
        }
        // The straight u curves have none.
        sk.v_disc_info_of().discontinuities(m, 1);
        EXPECT_EQ(m, 0) << c.what;
    }
}

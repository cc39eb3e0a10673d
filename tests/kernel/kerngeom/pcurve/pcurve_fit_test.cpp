// A pcurve fitted to a 3D curve lying on a surface: its image on the surface runs along the
// curve within the fit tolerance at the curve's own parameters, its (u, v) runs on without
// jumps across seams, and its form follows the curve's.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/splsur/tube_spl_sur.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

// The cylinder of radius 2 about z.
cone cylinder() { return cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0); }

ellipse arc(position const &centre, unit_vector const &normal, vector const &major, double t0, double t1) {
    ellipse e(centre, normal, major, 1.0);
    if (t1 > t0)
        e.limit(interval(t0, t1));
    return e;
}

}  // namespace

class PCurveFit : public IntcurTest {};

TEST_F(PCurveFit, ImageRunsAlongTheCurveOnEverySurfaceKind) {
    cone cyl = cylinder();
    plane pl(position(0, 0, 0), z_axis);
    sphere ball(position(0, 0, 0), 1.0);
    // The cylinder's seam: where its angular parameter starts.
    interval vr = cyl.param_range_v();
    position seam = cyl.eval_position(par_pos(0.0, vr.start_pt()));
    vector to_seam(seam.x(), seam.y(), 0.0);
    double const r = sqrt(0.75);
    struct {
        char const *what;
        surface const *s;
        ellipse k;
        int form;  // 0 open, 1 closed, 2 periodic
    } const rows[] = {
        {"arc in a plane", &pl, arc(position(1, 2, 0), z_axis, vector(3, 1, 0), 0.3, 2.0), 0},
        {"circle in a plane", &pl, arc(position(1, 2, 0), z_axis, vector(3, 1, 0), 0, 0), 2},
        {"arc on a cylinder", &cyl, arc(position(0, 0, 1), z_axis, -to_seam, -1.0, 1.0), 0},
        {"arc on a cylinder across its seam", &cyl, arc(position(0, 0, 1), z_axis, to_seam, -1.0, 1.0), 0},
        {"circle round a cylinder", &cyl, arc(position(0, 0, 1), z_axis, vector(2, 0, 0), 0, 0), 2},
        {"circle of latitude on a sphere", &ball, arc(position(0, 0, 0.5), z_axis, vector(r, 0, 0), 0, 0), 2},
        {"meridian from a pole", &ball, arc(position(0, 0, 0), y_axis, vector(0, 0, 1), 0.0, 1.2), 0},
    };
    double const tol = 1e-5;
    for (auto const &rw : rows) {
        pcurve p(rw.k, *rw.s, tol);
        ASSERT_NE(p.cur(), nullptr) << rw.what;
        EXPECT_EQ(p.fitol(), tol) << rw.what;
        EXPECT_EQ(bs2_curve_periodic(p.cur()) != 0, rw.form == 2) << rw.what;
        interval range = rw.k.param_range();
        EXPECT_NEAR(p.param_range().start_pt(), range.start_pt(), 1e-12) << rw.what;
        EXPECT_NEAR(p.param_range().end_pt(), range.end_pt(), 1e-12) << rw.what;
        par_pos prev = p.eval_position(range.start_pt());
        int const n = 300;
        for (int i = 0; i <= n; ++i) {
            double t = range.interpolate(double(i) / n);
            par_pos uv = p.eval_position(t);
            position want = rw.k.eval_position(t);
            EXPECT_LE((rw.s->eval_position(uv) - want).len(), tol) << rw.what << " at " << t;
            EXPECT_LT((uv - prev).len(), 0.1) << rw.what << " jumps at " << t;
            prev = uv;
        }
    }
}

namespace {

// A full turn of a tube of radius 3 about z, z from 0 to 6, its angle u from 0 at +x: made
// periodic in u, or left open with its two sides meeting along the line at +x.
spline full_turn_tube(bool periodic) {
    straight const spine(position(0, 0, 0), z_axis), guide(position(1, 0, 0), z_axis);
    double e1 = 0, e2 = 0, e3 = 0;
    bs3_curve sp = bs3_curve_make_cur(spine, 0.0, 6.0, 1e-8, e1);
    bs3_curve gd = bs3_curve_make_cur(guide, 0.0, 6.0, 1e-8, e2);
    bs3_surface approx = bs3_surface_make_pipe(3.0, sp, gd, interval(0, 2 * M_PI), 1e-7, e3);
    bs3_curve_delete(sp);
    bs3_curve_delete(gd);
    if (periodic)
        bs3_surface_set_periodic_u(approx);
    return spline(new tube_spl_sur(3.0, &spine, approx, e1 + e3));
}

}  // namespace

// The circle round the tube at z = 5, starting at +x or at -x. On the periodic tube both fit;
// on the open one the circle from +x runs from one side to the other and fits, while the one
// from -x would have to cross between the sides half way round: it gets no curve, at once.
TEST_F(PCurveFit, AFullTurnOnATubeFitsUnlessItCrossesWhereTheOpenTubesSidesMeet) {
    struct {
        char const *what;
        bool periodic;
        double major_x;  // the circle starts at -major_x
        bool fits;
    } const rows[] = {
        {"periodic tube, from +x", true, -3, true},
        {"periodic tube, from -x", true, 3, true},
        {"open tube, from +x", false, -3, true},
        {"open tube, from -x", false, 3, false},
    };
    double const tol = 1e-6;
    for (auto const &rw : rows) {
        SCOPED_TRACE(rw.what);
        spline const tube = full_turn_tube(rw.periodic);
        ASSERT_EQ(tube.periodic_u() != 0, rw.periodic);
        ellipse const k(position(0, 0, 5), z_axis, vector(rw.major_x, 0, 0), 1.0);
        pcurve p(k, tube, tol);
        if (!rw.fits) {
            EXPECT_EQ(p.cur(), nullptr);
            continue;
        }
        ASSERT_NE(p.cur(), nullptr);
        interval const range = k.param_range();
        int const n = 200;
        for (int i = 0; i <= n; ++i) {
            double const t = range.interpolate(double(i) / n);
            position const on = tube.eval_position(p.eval_position(t));
            EXPECT_LE((on - k.eval_position(t)).len(), tol) << t;
        }
    }
}

// Hulls: the strict point and box tests, chord trimming against the hull of a piece (the kept
// part holds every point of the line inside the hull and nothing far outside), and the pieces
// for which the analytic construction gives no hull.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/chord.h"
#include "kernel/bounded/hull.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

namespace {

using HullTest = surface_test::SurfaceTest;

// The unit cube [0, 1]³ as a hull.
HULL unit_cube() {
    HULL h;
    h.set_plane(0, position(1, 0, 0), x_axis);
    h.set_plane(1, position(0, 0, 0), -x_axis);
    h.set_plane(2, position(0, 1, 0), y_axis);
    h.set_plane(3, position(0, 0, 0), -y_axis);
    h.set_plane(4, position(0, 0, 1), z_axis);
    h.set_plane(5, position(0, 0, 0), -z_axis);
    return h;
}

bool inside(HULL const &h, position const &X, double tol) {
    for (int i = 0; i < 6; ++i)
        if ((X - h.P(i)) % h.N(i) > tol)
            return false;
    return true;
}

// Whether t lies in some chord of the chain, within e.
bool kept(CHORD &c, double t, double e) {
    if (c.null_chord())
        return false;
    for (CHORD *k = &c; k; k = k->next())
        if (k->A().t() - e <= t && t <= k->B().t() + e)
            return true;
    return false;
}

}  // namespace

TEST_F(HullTest, PointAndBoxTestsAreStrict) {
    HULL const h = unit_cube();
    EXPECT_EQ(h.n_planes(), 6);
    double const tol = 0.01;
    struct row {
        position X;
        double tol;
        bool clash;
    } const rows[] = {
        {position(1, 0.5, 0.5), 0.0, true},            // on a plane, tolerance 0
        {position(1 + 1e-12, 0.5, 0.5), 0.0, false},
        {position(0.5, 1.0 + 0.5 * tol, 0.5), tol, true},
        {position(0.5, 0.5, -tol - 1e-6), tol, false},
        {position(0.5, 0.5, 0.5), 0.0, true},
    };
    for (row const &r : rows)
        EXPECT_EQ(h.clash(r.X, r.tol), r.clash) << r.X.x() << " " << r.X.y() << " " << r.X.z();
    // A box touching the cube from outside clashes; one a little more than tol beyond does not.
    EXPECT_TRUE(h.clash(box(position(1, 0, 0), position(2, 1, 1)), 0.0));
    EXPECT_TRUE(h.clash(box(position(1 + 0.5 * tol, 0.2, 0.2), position(2, 0.4, 0.4)), tol));
    EXPECT_FALSE(h.clash(box(position(0.2, 0.2, 1 + 1.01 * tol), position(0.4, 0.4, 2)), tol));
    EXPECT_FALSE(h.clash(box(position(-3, -3, -3), position(-2 * tol, 2, 2)), tol));
    // A box round the whole cube clashes.
    EXPECT_TRUE(h.clash(box(position(-1, -1, -1), position(2, 2, 2)), 0.0));
}

// Lines through the hull of a sphere piece: what is kept holds every parameter where the line
// is inside the hull, and nothing kept lies more than tol outside it; the plane order carried
// between calls changes nothing of the answer.
TEST_F(HullTest, ChordTrimKeepsTheInsideOfTheHull) {
    sphere sp(position(0, 0, 0), 2.0);
    std::unique_ptr<BOUNDED_SURFACE> b(BSF_make_bounded_surface(&sp, par_box(interval(-0.3, 0.5), interval(0.2, 1.1))));
    HULL *h = b->root()->hull();
    ASSERT_NE(h, nullptr);
    double const tol = 1e-3;
    position const mid = sp.eval_position(par_pos(0.1, 0.65));
    struct row {
        position from;
        vector dir;
    } const rows[] = {
        {mid + vector(0, 0, -3), vector(0, 0, 1)},
        {mid + vector(-3, 0.1, 0), vector(1, 0, 0)},
        {mid + vector(-2, -2, -1), vector(1, 1, 0.5)},
        {position(0, 0, 0), normalise(mid - position(0, 0, 0))},
        {mid + vector(5, 5, 5), vector(0, 0, 1)},  // misses altogether
    };
    for (int pass = 0; pass < 2; ++pass)
        for (row const &r : rows) {
            straight line(r.from, normalise(r.dir));
            BOUNDED_CURVE bc(&line, interval(0.0, 8.0));
            CHORD c(&bc, interval(0.0, 8.0));
            bool const any = h->clash(c, tol);
            EXPECT_EQ(any, !c.null_chord());
            bool truly = false;
            for (int k = 0; k <= 800; ++k) {
                double const t = 8.0 * k / 800;
                position const X = line.eval_position(t);
                if (inside(*h, X, 0.0)) {
                    truly = true;
                    EXPECT_TRUE(kept(c, t, 1e-9)) << t;
                }
                if (kept(c, t, 0.0)) {
                    EXPECT_TRUE(inside(*h, X, 2.0 * tol + 1e-9)) << t;
                }
            }
            if (truly) {
                EXPECT_TRUE(any);
            }
        }
    // A span with no hull passes every chord and leaves it whole.
    std::unique_ptr<BOUNDED_SURFACE> wide(BSF_make_bounded_surface(&sp, par_box(interval(-0.3, 0.5), interval(-2, 2))));
    straight line(position(10, 10, 10), x_axis);
    BOUNDED_CURVE bc(&line, interval(0.0, 1.0));
    CHORD c(&bc, interval(0.0, 1.0));
    EXPECT_TRUE(wide->root()->clash(c, tol));
    EXPECT_EQ(c.A().t(), 0.0);
    EXPECT_EQ(c.B().t(), 1.0);
}

// A circle crossing the hull of a torus piece: the chord chain never cuts the true curve off.
TEST_F(HullTest, ChordTrimOfArcNeverCutsTheCurveOff) {
    torus t(position(0, 0, 0), z_axis, 3.0, 1.0);
    std::unique_ptr<BOUNDED_SURFACE> b(BSF_make_bounded_surface(&t, par_box(interval(-0.5, 1.0), interval(0.0, 1.0))));
    HULL *h = b->root()->hull();
    ASSERT_NE(h, nullptr);
    // The tube's circle at v = 0.5 lies on the piece for u in [-0.5, 1].
    vector const e(cos(0.5), sin(0.5), 0);
    ellipse tube(position(0, 0, 0) + 3.0 * e, normalise(e * vector(0, 0, 1)), 1.0 * e, 1.0);
    BOUNDED_CURVE bc(&tube, interval(-PI, PI));
    CHORD c(&bc, interval(-PI, PI));
    ASSERT_TRUE(h->clash(c, 1e-6));
    for (int k = 0; k <= 400; ++k) {
        double const s = -PI + 2 * PI * k / 400;
        position const X = tube.eval_position(s);
        position const Y = t.eval_position(t.param(X));
        if ((X - Y).len() < 1e-9 && b->root()->range() >> t.param(X)) {
            EXPECT_TRUE(kept(c, s, 1e-9)) << s;
        }
    }
}

TEST_F(HullTest, AnalyticHullRefusals) {
    sphere sp(position(0, 0, 0), 1.0);
    torus to(position(0, 0, 0), z_axis, 3.0, 1.0);
    cone cyl(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    cone cn(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.5, sqrt(0.75));
    struct row {
        surface const *s;
        interval u, v;
        bool made;
    } const rows[] = {
        {&sp, interval(-1, 1), interval(0, 3.1415926535898), true},
        {&sp, interval(-1, 1), interval(0, 3.1416), false},
        {&to, interval(0, 3.1416), interval(0, 1), false},
        {&to, interval(4.0, 5.0), interval(0, 1), true},  // brought into (-π, π] first
        {&to, interval(0, 1), interval(0, 3.2), false},
        {&cyl, interval(0, 1), interval(0, 3.2), false},
        {&cn, interval(-3, 1), interval(0, 1), false},  // through the apex
        {&cn, interval(-1, 1), interval(0, 1), true},
    };
    for (row const &r : rows) {
        std::unique_ptr<HULL> h(make_analytic_hull(*r.s, par_box(r.u, r.v)));
        EXPECT_EQ(h != nullptr, r.made) << r.u.start_pt() << " " << r.v.end_pt();
    }
}

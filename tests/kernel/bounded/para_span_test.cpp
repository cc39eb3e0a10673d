#include <math.h>

#include <memory>
#include <vector>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/span.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/bounded/bounded_test_support.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace bounded_test;

namespace {

bool in_box(box const &b, position const &p, double tol) {
    position lo = b.low(), hi = b.high();
    for (int i = 0; i < 3; ++i)
        if (p.coordinate(i) < lo.coordinate(i) - tol || p.coordinate(i) > hi.coordinate(i) + tol)
            return false;
    return true;
}

// Every span holds the sampled points and tangents of its B-spline piece.
void check_para_spans(SPAN *s, int depth, int &inexact) {
    PARA_SPAN *p = dynamic_cast<PARA_SPAN *>(s);
    ASSERT_NE(p, nullptr);
    if (dynamic_cast<INEXACT_PARA_SPAN *>(s))
        ++inexact;
    bs3_curve piece = p->bs3();
    interval r = bs3_curve_range(piece);
    EXPECT_NEAR(r.start_pt(), s->range().start_pt(), 1e-9);
    EXPECT_NEAR(r.end_pt(), s->range().end_pt(), 1e-9);
    box const &b = s->bx();
    curve_boundcyl const &cyl = s->bounding_cylinder();
    double const upper = s->cone_angle_upper();
    unit_vector const axis = s->cone_axis();
    for (int i = 0; i <= 20; ++i) {
        double const t = r.interpolate(i / 20.0);
        position P;
        vector D;
        bs3_curve_eval(t, piece, P, D);
        EXPECT_TRUE(in_box(b, P, 1e-9)) << t;
        vector off = P - cyl.root_point();
        EXPECT_LE((off - (off % cyl.axis()) * cyl.axis()).len(), cyl.radius() + 1e-9) << t;
        if (upper < HALF_PI_FULL) {
            EXPECT_GE(normalise(D) % axis, cos(upper) - 1e-9) << t;
        }
    }
    if (depth > 0 && s->subdivide()) {
        // A piece of several polynomial spans is split on one of its knots.
        int const n = bs3_curve_nspans(piece);
        if (n > 1) {
            double const m = s->mid_cvec()->t();
            bool on_knot = false;
            for (int i = 0; i < n; ++i)
                on_knot = on_knot || fabs(bs3_curve_span_range(i, piece).end_pt() - m) < 1e-12;
            EXPECT_TRUE(on_knot) << m;
        }
        check_para_spans(s->sub_span0(), depth - 1, inexact);
        check_para_spans(s->sub_span1(), depth - 1, inexact);
    }
}

}  // namespace

TEST_F(BoundedTest, IntcurveSpansHoldTheirPieces) {
    intcurve ic(new intcur_test::test_helix_cur(1.0, 0.3, 0.0, 6.0, 1e-4));
    ASSERT_GT(bs3_curve_nspans(ic.cur()), 1);
    BOUNDED_CURVE bc(&ic, interval(0.5, 5.5));
    int inexact = 0;
    check_para_spans(bc.root(), 4, inexact);
    // The root works on the subset over the bounded range.
    EXPECT_NEAR(bc.root()->range().start_pt(), 0.5, 1e-9);
    EXPECT_NEAR(bc.root()->range().end_pt(), 5.5, 1e-9);
}

TEST_F(BoundedTest, ShortIntcurveSpansUseExactBox) {
    // A loose fit tolerance: single-span pieces whose ends lie within ten of it are inexact.
    intcur_test::test_helix_cur *def = new intcur_test::test_helix_cur(1.0, 0.3, 0.0, 0.3, 1e-4);
    def->set_fitol(0.1);
    intcurve ic(def);
    BOUNDED_CURVE bc(&ic, interval(0.0, 0.3));
    // Down to a piece of one polynomial span, whose halves are then inexact.
    SPAN *one = bc.root();
    for (int i = 0; i < 10 && bs3_curve_nspans(static_cast<PARA_SPAN *>(one)->bs3()) > 1; ++i) {
        ASSERT_EQ(one->subdivide(), 1);
        EXPECT_EQ(dynamic_cast<INEXACT_PARA_SPAN *>(one->sub_span0()), nullptr);
        one = one->sub_span0();
    }
    ASSERT_EQ(bs3_curve_nspans(static_cast<PARA_SPAN *>(one)->bs3()), 1);
    ASSERT_EQ(one->subdivide(), 1);
    for (SPAN *s : {one->sub_span0(), one->sub_span1()}) {
        ASSERT_NE(dynamic_cast<INEXACT_PARA_SPAN *>(s), nullptr);
        box const &b = s->bx();
        interval r = s->range();
        // The box comes from the exact curve, not widened by the loose tolerance.
        for (int i = 0; i <= 20; ++i)
            EXPECT_TRUE(in_box(b, ic.eval_position(r.interpolate(i / 20.0)), 1e-6)) << i;
        double const x0 = cos(r.end_pt()), x1 = cos(r.start_pt());
        EXPECT_NEAR(b.low().x(), x0 < x1 ? x0 : x1, 1e-3);
        EXPECT_NEAR(b.high().z(), 0.3 * r.end_pt(), 1e-3);
        ASSERT_EQ(s->subdivide(), 1);
        EXPECT_NE(dynamic_cast<INEXACT_PARA_SPAN *>(s->sub_span0()), nullptr);
    }
}

// Split pieces stay on the exact curve: the inner control points are placed by the curve's
// derivative at the split, whose length is far from 1 on the circles of a cone near its apex.
// The cone z = sqrt(x^2 + y^2) as a surface of revolution; its parameter line at u = r is the
// circle of radius r at height r.
TEST_F(BoundedTest, SplitPiecesOfAParameterLineStayOnTheCircle) {
    bs3_curve line = bs3_curve_make_line(position(0, 0, 0), position(1, 0, 1), 0.0, 1.0);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(line, position(0, 0, 0), unit_vector(0, 0, 1), 0.0, 2.0 * M_PI, 0.0, err);
    bs3_curve_delete(line);
    spline cone(s);
    for (double r : {0.5, 7e-4, 1.0}) {
        std::unique_ptr<curve> cu(cone.v_param_line(r));
        ASSERT_NE(cu, nullptr) << r;
        BOUNDED_CURVE bc(cu.get(), cu->param_range());
        // Four levels down: every piece's points are on the circle and its tangents in its cone.
        std::vector<SPAN *> level{bc.root()};
        for (int depth = 0; depth < 4; ++depth) {
            std::vector<SPAN *> next;
            for (SPAN *sp : level) {
                bs3_curve piece = static_cast<PARA_SPAN *>(sp)->bs3();
                interval const rg = sp->range();
                double const upper = sp->cone_angle_upper();
                unit_vector const axis = sp->cone_axis();
                for (int i = 0; i <= 16; ++i) {
                    position P;
                    vector D;
                    bs3_curve_eval(rg.interpolate(i / 16.0), piece, P, D);
                    EXPECT_NEAR(hypot(P.x(), P.y()), r, 1e-12 + 1e-9 * r) << r << " depth " << depth;
                    EXPECT_NEAR(P.z(), r, 1e-12) << r << " depth " << depth;
                    if (upper < HALF_PI_FULL) {
                        EXPECT_GE(normalise(D) % axis, cos(upper) - 1e-9) << r;
                    }
                }
                // A piece turning through less than a half turn: its tangents lie between its
                // end tangents, so its cone is no wider than half the angle between them.
                if (depth >= 2) {
                    vector const t0 = sp->start_cvec()->T(), t1 = sp->end_cvec()->T();
                    double const turned = acos(fmin(1.0, fmax(-1.0, t0 % t1)));
                    EXPECT_LE(upper, 0.5 * turned + 1e-9) << r << " depth " << depth;
                }
                if (sp->subdivide()) {
                    next.push_back(sp->sub_span0());
                    next.push_back(sp->sub_span1());
                }
            }
            level.swap(next);
        }
    }
}

// Halving a one-piece B-spline span keeps the curve: each half is the parent's piece over its
// own range, whatever the piece's speed at the mid point.

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/span.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/bounded/bounded_test_support.h"

using namespace bounded_test;

namespace {

// One cubic Bezier piece over [0, 1] through the given control points.
bs3_curve bezier(position const (&P)[4]) {
    double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, P, nullptr, 0.0, 8, k, 0.0);
}

TEST_F(BoundedTest, HalvesOfAOnePieceSpanLieOnTheParentCurve) {
    struct row {
        char const *name;
        position P[4];
        double fitol;
    } const rows[] = {
        {"fast wave", {{-1.5, -1.875, 0}, {-0.5, 3.875, 0}, {0.5, -3.875, 0}, {1.5, 1.875, 0}}, 0.0},
        {"slow arc", {{0, 0, 0}, {0.1, 0.2, 0}, {0.3, 0.2, 0}, {0.4, 0, 0.1}}, 0.0},
        {"fitted arc", {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 1}}, 1e-3},
    };
    for (auto const &r : rows) {
        intcurve ic(bezier(r.P), r.fitol);
        bs3_curve whole = bs3_curve_copy(ic.cur());
        BOUNDED_CURVE bc(&ic, interval(0, 1));
        SPAN *root = bc.root();
        ASSERT_TRUE(root->subdivide()) << r.name;
        // Twice down, so that the inexact kind (short pieces of a fitted curve) is split as well.
        for (SPAN *s : {root->sub_span0(), root->sub_span1()}) {
            ASSERT_TRUE(s->subdivide()) << r.name;
            for (SPAN *half : {s, s->sub_span0(), s->sub_span1()}) {
                bs3_curve piece = static_cast<PARA_SPAN *>(half)->bs3();
                interval const h = half->range();
                for (int i = 0; i <= 16; ++i) {
                    double const t = h.interpolate(i / 16.0);
                    EXPECT_LT((bs3_curve_position(t, piece) - bs3_curve_position(t, whole)).len(), 1e-9)
                        << r.name << " at " << t;
                }
            }
        }
        bs3_curve_delete(whole);
    }
}

}  // namespace

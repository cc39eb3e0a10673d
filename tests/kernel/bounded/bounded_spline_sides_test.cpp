// The sides of bounded spline surfaces: real splines give geometric sides along their parameter
// lines and internal boundaries at their definition's discontinuities.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

namespace {

using bsf_ptr = std::unique_ptr<BOUNDED_SURFACE>;

class BoundedSplineSides : public splsur_test::SplsurTest {};

// The (u, v) point of a side or internal boundary at fraction f, and the curve's point there.
void expect_on_surface(BOUNDARY *bd, surface const &s, char const *what) {
    GEOMETRIC_BOUNDARY *g = static_cast<GEOMETRIC_BOUNDARY *>(bd);
    ASSERT_NE(g->cu(), nullptr) << what;
    EXPECT_STREQ(g->cu()->type_name(), "parcur-intcurve") << what;
    for (double f : {0.0, 0.3, 1.0}) {
        par_pos uv = bd->interp(f);
        position P = s.eval_position(uv);
        position Q = g->cu()->eval_position(g->cu()->param(P));
        EXPECT_LT((P - Q).len(), 1e-9) << what << " at " << f;
    }
}

}  // namespace

TEST_F(BoundedSplineSides, RealSplinesHaveGeometricSidesAndInternalBoundaries) {
    struct row {
        char const *what;
        bool wave;
    } const rows[] = {{"exact patch", false}, {"wave", true}};
    for (row const &r : rows) {
        spl_sur *def = nullptr;
        if (r.wave) {
            splsur_test::test_wave_sur *w = new splsur_test::test_wave_sur(0.05);
            w->u_disc_info.add_discontinuity(0.5, 2);
            w->v_disc_info.add_discontinuity(0.25, 1);
            def = w;
        } else {
            def = new exact_spl_sur(splsur_test::biquad());
        }
        spline sp(def);
        bsf_ptr b(BSF_make_bounded_surface(&sp, par_box(interval(0, 1), interval(0, 1))));
        ASSERT_NE(b, nullptr) << r.what;
        EXPECT_EQ(b->number_of_degenerate_boundaries(), 0) << r.what;
        EXPECT_EQ(b->number_of_geometric_boundaries(), 4) << r.what;
        for (int i = 0; i < 4; ++i) {
            BOUNDARY *bd = b->boundary(i);
            ASSERT_NE(bd, nullptr);
            ASSERT_EQ(bd->type(), BDY_GEOMETRIC) << r.what << " side " << i;
            expect_on_surface(bd, sp, r.what);
        }
        if (!r.wave)
            continue;
        // A v line at the u discontinuity, a u line at the v one.
        ASSERT_EQ(b->number_of_internal_v_boundaries(2), 1);
        ASSERT_EQ(b->number_of_internal_u_boundaries(1), 1);
        INTERNAL_BOUNDARY *iv = b->internal_v_boundary(0, 2), *iu = b->internal_u_boundary(0, 1);
        ASSERT_NE(iv, nullptr);
        ASSERT_NE(iu, nullptr);
        EXPECT_NEAR(iv->interp(0.5).u, 0.5, 1e-12);
        EXPECT_NEAR(iu->interp(0.5).v, 0.25, 1e-12);
        expect_on_surface(iv, sp, "internal v");
        expect_on_surface(iu, sp, "internal u");
    }
}

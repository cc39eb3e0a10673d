// The curve-surface and surface-curve free blends' own slices on a circle lying on a cylinder
// against a plane, sliced by the normal planes of a tilted circle off the axis: every level of
// the derivatives the kinds fill agrees with differences of slices the kinds solve at nearby v.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/zk_husk/vrbln/crv_srf_v_bl_spl_sur.h"
#include "kernel/zk_husk/vrbln/sfcv_free_bl_spl_sur.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/zk_husk/vrbln/curve_pair_test_kind.h"

namespace {

using namespace splsur_test;
using entity_test::operation;

// Holds the two supports the cases share, the plane z = 0 and a cylinder of radius 2 about the z
// axis, and keeps the blends each test builds in held.
class CurveKindSlices : public SplsurTest {
protected:
    FACE *zplane = nullptr, *cylinder = nullptr;
    std::vector<spline> held;
    void SetUp() override {
        SplsurTest::SetUp();
        operation([&] {
            zplane = plane_face(unit_vector(0, 0, 1));
            cylinder = new FACE(nullptr, nullptr,
                                new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0), 0);
        });
    }
    // The blends are dropped first, so none of them outlives what the base fixture tears down.
    void TearDown() override {
        held.clear();
        SplsurTest::TearDown();
    }
};

TEST_F(CurveKindSlices, DerivativesAgreeWithDifferencesOfTheKindsSlices) {
    // Each kind runs with its curve on either side, so the left and right results are both tested
    // as curve contact and as surface contact. The samples reach 0.02 to either side of v, from
    // 0.68 to 2.32 over the table, inside the blend's range 0 to 3.
    struct ccase {
        char const *name;
        bool free_kind;
        bool curve_left;
        double v;
    } const cases[] = {
        {"curve-surface, curve on the right", false, false, 0.7},
        {"curve-surface, curve on the left", false, true, 1.9},
        {"surface-curve free, curve on the left", true, true, 1.1},
        {"surface-curve free, curve on the right", true, false, 2.3},
    };
    for (ccase const &k : cases) {
        SCOPED_TRACE(k.name);
        vector const axis = normalise(vector(0.1, 0, 1));
        // The major axis must be perpendicular to the normal: (2.5, 0, -0.25) . (0.1, 0, 1) = 0.25
        // - 0.25 = 0.
        std::unique_ptr<curve> def(new ellipse(position(0.2, 0.1, 0.5), unit_vector(axis.x(), axis.y(), axis.z()),
                                               vector(2.5, 0, -0.25), 1.0));
        // At height 1 with radius 2 this circle lies on the cylinder, as the blend's curve must
        // lie on its face.
        std::unique_ptr<curve> cu(new ellipse(position(0, 0, 1), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0));
        var_radius *rc = new var_rad_two_ends(1, 1.3);
        // In the free kind the centre stands off the cylinder along its horizontal normal, so it
        // stays at height 1. The free radius has to exceed that to reach the plane, hence 1.5 to
        // 1.8. Both radii vary with v, so their rates enter the derivatives too.
        var_radius *ro = new var_rad_two_ends(k.free_kind ? 1.5 : 1.0, k.free_kind ? 1.8 : 1.2);
        FACE *cf = cylinder, *of = zplane;
        var_blend_spl_sur *b = nullptr;
        // Face, curve and radius change sides together: rc goes with the cylinder and its circle,
        // ro with the plane.
        if (k.free_kind)
            b = k.curve_left ? static_cast<var_blend_spl_sur *>(new sfcv_free_bl_spl_sur(
                                   cf, cu.get(), of, nullptr, 0, def.get(), interval(0, 3), rc, ro, nullptr, nullptr))
                             : new sfcv_free_bl_spl_sur(of, nullptr, cf, cu.get(), 0, def.get(), interval(0, 3), ro, rc,
                                                        nullptr, nullptr);
        else
            b = k.curve_left ? static_cast<var_blend_spl_sur *>(new crv_srf_v_bl_spl_sur(
                                   cf, cu.get(), of, nullptr, 0, def.get(), interval(0, 3), rc, ro, nullptr, nullptr))
                             : new crv_srf_v_bl_spl_sur(of, nullptr, cf, cu.get(), 0, def.get(), interval(0, 3), ro, rc,
                                                        nullptr, nullptr);
        held.emplace_back(b);
        b->calibrate_radius(0, 3);
        double const h = 1e-2;
        vector f[5][3];  // centre, left, right
        // Samples run from v - 2h to v + 2h with f[2] at v itself. Each is solved at level 0
        // without a guess, so no sample starts from its neighbour.
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(b->set_save_slice(k.v + (i - 2) * h, 0, nullptr, 0, 0), 1) << i;
            v_bl_contacts const &s = *b->saved_slice();
            f[i][0] = s.off_pt - position(0, 0, 0);
            f[i][1] = s.left_pt() - position(0, 0, 0);
            f[i][2] = s.right_pt() - position(0, 0, 0);
        }
        // Solved after the samples because the blend keeps one saved slice, which each solve
        // replaces; s must refer to the one at v.
        ASSERT_EQ(b->set_save_slice(k.v, 3, nullptr, 0, 0), 1);
        v_bl_contacts const &s = *b->saved_slice();
        ASSERT_EQ(s.num_derivs, 3);
        vector const *got[3][3] = {{&s.off_pt_dv, &s.off_pt_dvv, &s.off_pt_dvvv},
                                   {&s.left_dv, &s.left_dvv, &s.left_dvvv},
                                   {&s.right_dv, &s.right_dvv, &s.right_dvvv}};
        char const *what[3] = {"centre", "left contact", "right contact"};
        // Looser with each order, since the differences divide by h, h^2 and h^3: an error of
        // 1e-10 in a slice can grow to about 3e-4 in the third.
        double const tol[3] = {1e-6, 1e-4, 1e-2};
        for (int q = 0; q < 3; ++q) {
            // Central five-point differences; the first two orders have an error of order h^4, the
            // third of order h^2.
            vector const d[3] = {(f[0][q] - 8.0 * f[1][q] + 8.0 * f[3][q] - f[4][q]) / (12 * h),
                                 (-1.0 * f[0][q] + 16.0 * f[1][q] - 30.0 * f[2][q] + 16.0 * f[3][q] - f[4][q]) /
                                     (12 * h * h),
                                 (-1.0 * f[0][q] + 2.0 * f[1][q] - 2.0 * f[3][q] + f[4][q]) / (2 * h * h * h)};
            for (int j = 0; j < 3; ++j) {
                SCOPED_TRACE(testing::Message() << what[q] << ", order " << j + 1);
                // The tolerance is relative for vectors longer than 1 and absolute below that, so
                // a derivative near zero does not demand an impossible match.
                double const scale = d[j].len() > 1 ? d[j].len() : 1.0;
                EXPECT_NEAR(got[q][j]->x(), d[j].x(), tol[j] * scale);
                EXPECT_NEAR(got[q][j]->y(), d[j].y(), tol[j] * scale);
                EXPECT_NEAR(got[q][j]->z(), d[j].z(), tol[j] * scale);
            }
        }
    }
}

}  // namespace

// The surface-curve free blend: slices on the fixture (the line (1, t, 0) on the plane z = 0,
// the plane x = 0 free) against their closed forms with the curve on either side, the curve
// contact's restart from the plane point, the circle point step, the slice on a crossing
// curve, fixed width, and its record.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/sfcv_free_bl_spl_sur.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/zk_husk/vrbln/blend_kind_test_support.h"
#include "tests/kernel/zk_husk/vrbln/curve_pair_test_kind.h"

namespace {

using namespace splsur_test;
using entity_test::operation;

using counting_sfcv = counting_kind<sfcv_free_bl_spl_sur>;

class SfcvFreeBlend : public PlanePairBlendTest {
protected:
    // The curve cu (default (1, t, 0)) on z = 0 on the left or the right, the plane x = 0 free,
    // the defining curve (0, t, 0) over [0, 8]; rc on the curve side, rs on the free side.
    counting_sfcv *make(bool curve_left, var_radius *rc, var_radius *rs, int convex = 0, curve *cu = nullptr) {
        std::unique_ptr<curve> c(cu != nullptr ? cu : line_curve(position(1, 0, 0), vector(0, 1, 0)));
        std::unique_ptr<curve> def(line_curve(position(0, 0, 0), vector(0, 1, 0)));
        counting_sfcv *b = curve_left ? new counting_sfcv(zplane, c.get(), xplane, nullptr, convex, def.get(),
                                                          interval(0, 8), rc, rs, nullptr, nullptr)
                                      : new counting_sfcv(xplane, nullptr, zplane, c.get(), convex, def.get(),
                                                          interval(0, 8), rs, rc, nullptr, nullptr);
        held.emplace_back(b);
        b->calibrate_radius(0, 8);
        return b;
    }
};

// The centre (1, v, s r_c) off the curve along the plane's normal (s = -1 convex), the free
// contact (0, v, z) in the plane x = 0 at r_s from it: (0, v, 0) for r_c = 1, r_s = sqrt 2;
// z = 1.5 - sqrt 3 for r_c = 1.5, r_s = 2. The curve side's radius is that side's.
TEST_F(SfcvFreeBlend, SlicesOnTheFixture) {
    struct scase {
        char const *name;
        bool curve_left;
        int convex;
        double rc, rs, z;
    } const cases[] = {
        {"curve on the left", true, 0, 1.0, sqrt(2.0), 0.0},
        {"curve on the right", false, 0, 1.0, sqrt(2.0), 0.0},
        {"two radii, curve on the left", true, 0, 1.5, 2.0, 1.5 - sqrt(3.0)},
        {"two radii, curve on the right", false, 0, 1.5, 2.0, 1.5 - sqrt(3.0)},
        {"convex", true, 1, 1.0, sqrt(2.0), 0.0},
    };
    for (scase const &c : cases) {
        SCOPED_TRACE(c.name);
        counting_sfcv *b = make(c.curve_left, new var_rad_two_ends(c.rc, c.rc), new var_rad_two_ends(c.rs, c.rs),
                                c.convex);
        double const s = c.convex ? -1.0 : 1.0;
        for (double v : {0.0, 2.0, 7.5}) {
            SCOPED_TRACE(v);
            ASSERT_EQ(b->set_save_slice(v, 1, nullptr, 0, 0), 1);
            v_bl_contacts &sl = *b->slice();
            expect_at(sl.off_pt, position(1, v, s * c.rc), 1e-7, "centre");
            expect_at(c.curve_left ? sl.left_pt() : sl.right_pt(), position(1, v, 0), 1e-7, "curve contact");
            expect_at(c.curve_left ? sl.right_pt() : sl.left_pt(), position(0, v, s * c.z), 1e-7, "free contact");
            EXPECT_DOUBLE_EQ(c.curve_left ? sl.left_rad : sl.right_rad, c.rc);
            EXPECT_DOUBLE_EQ(c.curve_left ? sl.right_rad : sl.left_rad, c.rs);
            EXPECT_EQ(sl.left_set, 1);
            EXPECT_EQ(sl.right_set, 1);
            ASSERT_GE(sl.num_derivs, 1);
            expect_at(position(0, 0, 0) + sl.off_pt_dv, position(0, 1, 0), 1e-7, "centre rate");
        }
    }
}

// On the circle (1 + cos t, sin t, 0) the plane y = v meets the curve twice; a guess whose
// curve contact sits at the far crossing is not followed: the contact restarts from the plane
// point's parameter and reaches the near crossing, without a second solve.
TEST_F(SfcvFreeBlend, WithAGuessTheCurveContactRestartsFromThePlanePoint) {
    counting_sfcv *b = make(true, new var_rad_two_ends(1, 1), new var_rad_two_ends(3, 3), 0,
                            new ellipse(position(1, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0));
    double const v = 0.3, w = sqrt(1 - v * v);
    ASSERT_EQ(b->set_save_slice(v, 0, nullptr, 0, 0), 1);
    expect_at(b->slice()->left_pt(), position(1 - w, v, 0), 1e-9, "near crossing");
    v_bl_contacts guess(b->slice());
    guess.left_cvec->overwrite(atan2(v, w));  // the far crossing (1 + w, v, 0)
    ASSERT_EQ(b->set_save_slice(0.5, 0, nullptr, 0, 0), 1);
    b->calls = 0;
    ASSERT_EQ(b->set_save_slice(v, 0, &guess, 0, 0), 1);
    EXPECT_EQ(b->calls, 1);
    expect_at(b->slice()->left_pt(), position(1 - w, v, 0), 1e-9, "near crossing from the guess");
}

// Without a guess the free contact starts on the approximation's u = 1 edge whichever side is
// free. With the spine (0, t, 3) the plane point's foot leads to the upper root z = 1 + sqrt 3
// (the slices the approximation is made from); afterwards the u = 1 edge is the free contact
// itself when the curve is on the left (the upper root again), the curve contact (1, v, 0)
// when it is on the right, whose foot leads to the lower root 1 - sqrt 3.
TEST_F(SfcvFreeBlend, TheStartOnTheApproximationTakesItsU1Edge) {
    for (bool curve_left : {true, false}) {
        SCOPED_TRACE(curve_left);
        std::unique_ptr<curve> c(line_curve(position(1, 0, 0), vector(0, 1, 0)));
        std::unique_ptr<curve> def(line_curve(position(0, 0, 3), vector(0, 1, 0)));
        var_radius *rc = new var_rad_two_ends(1, 1), *rs = new var_rad_two_ends(2, 2);
        counting_sfcv *b = curve_left ? new counting_sfcv(zplane, c.get(), xplane, nullptr, 0, def.get(),
                                                          interval(0, 8), rc, rs, nullptr, nullptr)
                                      : new counting_sfcv(xplane, nullptr, zplane, c.get(), 0, def.get(),
                                                          interval(0, 8), rs, rc, nullptr, nullptr);
        held.emplace_back(b);
        b->calibrate_radius(0, 8);
        ASSERT_EQ(b->set_save_slice(2.0, 0, nullptr, 0, 0), 1);
        position const before = curve_left ? b->slice()->right_pt() : b->slice()->left_pt();
        expect_at(before, position(0, 2, 1 + sqrt(3.0)), 1e-7, "from the plane point");
        b->old_make_approximating_surface(resfit);
        ASSERT_NE(b->sur(), nullptr);
        ASSERT_EQ(b->set_save_slice(3.0, 0, nullptr, 0, 0), 1);
        position const after = curve_left ? b->slice()->right_pt() : b->slice()->left_pt();
        expect_at(after, position(0, 3, curve_left ? 1 + sqrt(3.0) : 1 - sqrt(3.0)), 1e-7, "from the u = 1 edge");
    }
}

// The circle point step: towards the sphere about c through the plane x = 0 and y = 0; a
// surface point at the centre takes the curve side's contact and normal.
TEST(CirclePointStep, TowardsTheSphereOrFromTheCurveSide) {
    position const c(1, 0, 1);
    double const r = sqrt(2.0);
    position X;
    ASSERT_TRUE(circle_point_step(c, r, position(0, 0, 0.5), vector(1, 0, 0), position(0, 0, 0), vector(0, 1, 0),
                                  position(1, 0, 0), vector(0, 0, 1), &X));
    vector const D(-1, 0, -0.5);
    double const k = r / D.len();
    double const Yx = 1 - k, Yz = 1 - 0.5 * k;
    // On x = 0 and y = 0, in the plane through Y normal to D: -(0 - Yx) - 0.5 (z - Yz) = 0.
    expect_at(X, position(0, 0, Yz + 2 * Yx), 1e-12, "step");
    ASSERT_TRUE(circle_point_step(c, r, c, vector(1, 0, 0), position(0, 0, 0), vector(0, 1, 0), position(1, 0, 0),
                                  vector(0, 0, 1), &X));
    expect_at(X, position(1, 0, 0), 1e-12, "from the curve side");
}

// The slice whose free contact lies on a crossing curve through (0, 2, 0); a curve that stops
// short of the contact line gives nothing.
TEST_F(SfcvFreeBlend, TheSliceOnACrossingCurve) {
    counting_sfcv *b = make(true, new var_rad_two_ends(1, 1), new var_rad_two_ends(sqrt(2.0), sqrt(2.0)));
    struct ecase {
        char const *name;
        interval range;
        bool found;
    } const cases[] = {
        {"through the contact line", interval(-20, 20), true},
        {"short of it", interval(1, 3), false},
    };
    for (ecase const &c : cases) {
        SCOPED_TRACE(c.name);
        straight cu(position(0, 2, 0), normalise(vector(0.6, 0, 0.8)));
        cu.limit(c.range);
        std::unique_ptr<v_bl_contacts> got(b->eval_springs(cu, 0, 1, nullptr, 0, 0));
        if (!c.found) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_NE(got, nullptr);
        EXPECT_NE(got.get(), b->slice());
        EXPECT_NEAR(got->v, 2.0, 1e-6);
        expect_at(got->off_pt, position(1, 2, 1), 1e-6, "centre");
        expect_at(got->right_pt(), position(0, 2, 0), 1e-6, "free contact on the curve");
        EXPECT_GE(got->num_derivs, 1);
    }
}

// A search from a guess that fails (its free contact far out) is made again without it.
TEST_F(SfcvFreeBlend, ASearchFailingFromAGuessIsMadeAgainWithoutIt) {
    counting_sfcv *b = make(true, new var_rad_two_ends(1, 1), new var_rad_two_ends(sqrt(2.0), sqrt(2.0)));
    ASSERT_EQ(b->set_save_slice(1.0, 0, nullptr, 0, 0), 1);
    v_bl_contacts guess(b->slice());
    guess.right_svec->overwrite(guess.right_svec->sf().param(position(0, 1e7, 1e7)));
    straight cu(position(0, 2, 0), normalise(vector(0.6, 0, 0.8)));
    cu.limit(interval(-20, 20));
    std::unique_ptr<v_bl_contacts> got(b->eval_springs(cu, 0, 0, &guess, 0, 0));
    ASSERT_NE(got, nullptr);
    EXPECT_NEAR(got->v, 2.0, 1e-6);
    expect_at(got->right_pt(), position(0, 2, 0), 1e-6, "free contact");
}

// Fixed width 2 between normals at right angles: radii sqrt 2, no derivatives.
TEST_F(SfcvFreeBlend, FixedWidthSlicesHaveNoDerivatives) {
    counting_sfcv *b = make(true, new var_rad_fixed_width(2.0), new var_rad_fixed_width(2.0));
    ASSERT_TRUE(b->implicit_radius());
    ASSERT_EQ(b->set_save_slice(2.0, 2, nullptr, 0, 0), 1);
    EXPECT_EQ(b->slice()->num_derivs, 0);
    double const r = sqrt(2.0);
    EXPECT_NEAR(b->slice()->left_rad, r, 1e-12);
    expect_at(b->slice()->off_pt, position(1, 2, r), 1e-7, "centre");
    expect_at(b->slice()->right_pt(), position(0, 2, r - 1), 1e-7, "free contact");
}

// ---- the record

TEST_F(SfcvFreeBlend, TheRecordRoundTripsFromVersion108AndNotAt107) {
    counting_sfcv *b = make(false, new var_rad_two_ends(1, 1.25), new var_rad_two_ends(2, 2));
    b->old_make_approximating_surface(resfit);
    expect_record_round_trips(*b, "sfcvfreeblndsur", sfcv_free_bl_spl_sur::id(), {0.5, 6.0});
    expect_no_record_at_107(*b);
}

}  // namespace

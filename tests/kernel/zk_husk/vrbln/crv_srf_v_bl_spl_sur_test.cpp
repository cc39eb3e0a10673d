// The curve-surface variable-radius blend: slices on the fixture's plane z = 0 and the line
// (0, t, +-1) on the plane x = 0 against their closed forms with the curve on either side, the
// linearised centre candidates, a start that is not yet perpendicular over the curve, the slice
// on a crossing curve, fixed width, and its record.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/crv_srf_v_bl_spl_sur.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/zk_husk/vrbln/blend_kind_test_support.h"
#include "tests/kernel/zk_husk/vrbln/curve_pair_test_kind.h"

namespace {

using namespace splsur_test;
using entity_test::operation;

using counting_crv_srf = counting_kind<crv_srf_v_bl_spl_sur>;

class CrvSrfBlend : public PlanePairBlendTest {
protected:
    // The surface z = 0 and the line (0, t, h) on x = 0, the curve on the left or the right;
    // the defining curve (0.5, t, 0.5) over [0, 8]; rs on the surface side, rc on the curve's.
    counting_crv_srf *make(bool curve_left, var_radius *rs, var_radius *rc, int convex = 0, double h = 1.0) {
        std::unique_ptr<curve> c(line_curve(position(0, 0, h), vector(0, 1, 0)));
        std::unique_ptr<curve> def(line_curve(position(0.5, 0, 0.5), vector(0, 1, 0)));
        counting_crv_srf *b =
            curve_left ? new counting_crv_srf(xplane, c.get(), zplane, nullptr, convex, def.get(), interval(0, 8), rc,
                                              rs, nullptr, nullptr)
                       : new counting_crv_srf(zplane, nullptr, xplane, c.get(), convex, def.get(), interval(0, 8), rs,
                                              rc, nullptr, nullptr);
        held.emplace_back(b);
        b->calibrate_radius(0, 8);
        return b;
    }
};

// The centre (x, v, s) at r_s = 1 above or below z = 0 with x = +-sqrt(r_c^2 - (1 - 1)^2):
// concave (1.25, v, 1) for r_c = 1.25 and r_s = 1 with the curve on either side, the
// curve-side radius being that side's; convex with the curve (0, t, -1): the surface side's
// radius negated, the curve-side reference K - r_c N_c: (-1, v, -1).
TEST_F(CrvSrfBlend, SlicesOnTheFixture) {
    struct scase {
        char const *name;
        bool curve_left;
        int convex;
        double rc, h;
        position centre;  // at v = 0
    } const cases[] = {
        {"curve on the right", false, 0, 1.25, 1.0, position(1.25, 0, 1)},
        {"curve on the left", true, 0, 1.25, 1.0, position(1.25, 0, 1)},
        {"radii 1, curve on the right", false, 0, 1.0, 1.0, position(1, 0, 1)},
        {"convex", false, 1, 1.0, -1.0, position(-1, 0, -1)},
        {"convex, curve on the left", true, 1, 1.0, -1.0, position(-1, 0, -1)},
    };
    for (scase const &c : cases) {
        SCOPED_TRACE(c.name);
        counting_crv_srf *b = make(c.curve_left, new var_rad_two_ends(1, 1), new var_rad_two_ends(c.rc, c.rc),
                                   c.convex, c.h);
        for (double v : {0.0, 3.0, 7.5}) {
            SCOPED_TRACE(v);
            ASSERT_EQ(b->set_save_slice(v, 1, nullptr, 0, 0), 1);
            v_bl_contacts &s = *b->slice();
            position const O = c.centre + vector(0, v, 0);
            expect_at(s.off_pt, O, 1e-7, "centre");
            position const S(O.x(), v, 0), K(0, v, c.h);
            expect_at(c.curve_left ? s.right_svec->P() : s.left_svec->P(), S, 1e-7, "surface contact");
            expect_at(c.curve_left ? s.left_pt() : s.right_pt(), K, 1e-7, "curve contact");
            EXPECT_DOUBLE_EQ(c.curve_left ? s.left_rad : s.right_rad, c.rc);
            EXPECT_DOUBLE_EQ(c.curve_left ? s.right_rad : s.left_rad, 1.0);
            // Constant radii along straight supports: the centre moves along y.
            ASSERT_GE(s.num_derivs, 1);
            expect_at(position(0, 0, 0) + s.off_pt_dv, position(0, 1, 0), 1e-7, "centre rate");
        }
    }
}

// The linearised candidates on the line z = 1, y = 0 (the planes through (0, 0, 1) normal to z
// and through the origin normal to y), against the tube round the line through (0, 0, -1)
// along y: tangent at r = 2, two points at r = 3, none at r = 1; a line along the tube gives
// the linear equation's root; parallel planes give none.
TEST(TubeCandidates, TheQuadraticRules) {
    position const A(0, 0, 1), B(0, 0, 0), K(0, 0, -1);
    vector const a(0, 0, 1), b(0, 1, 0), k(0, 1, 0);
    position X1, X2;
    EXPECT_EQ(tube_candidates(A, a, B, b, K, k, 2.0, &X1, &X2), 1);
    expect_at(X1, position(0, 0, 1), 1e-12, "tangent");
    ASSERT_EQ(tube_candidates(A, a, B, b, K, k, 3.0, &X1, &X2), 2);
    // w = a x b = (-1, 0, 0); the roots +-sqrt 5, the larger first.
    expect_at(X1, position(-sqrt(5.0), 0, 1), 1e-12, "first");
    expect_at(X2, position(sqrt(5.0), 0, 1), 1e-12, "second");
    EXPECT_EQ(tube_candidates(A, a, B, b, K, k, 1.0, &X1, &X2), 0);
    EXPECT_EQ(tube_candidates(A, a, A, a, K, k, 2.0, &X1, &X2), 0);
    // The curve nearly along L: alpha below resmch, one root of the linear equation: on L, at
    // the tube's distance once the square term alpha t^2 is left out.
    vector const k2(1, 1e-7, 0);
    position const K2(0, 0.5, 1);
    ASSERT_EQ(tube_candidates(A, a, B, b, K2, k2, 0.75, &X1, &X2), 1);
    EXPECT_NEAR(X1.y(), 0.0, 1e-12);
    EXPECT_NEAR(X1.z(), 1.0, 1e-12);
    vector const kh = k2 / k2.len(), d = X1 - K2, w(-1, 0, 0), wp = w - (w % kh) * kh;
    double const t = -X1.x();
    ASSERT_LT(wp % wp, resmch);
    double const dp2 = (d - (d % kh) * kh).len_sq();
    EXPECT_NEAR(dp2 - (wp % wp) * t * t, 0.75 * 0.75, 1e-6);
    // The second only when strictly nearer the reference.
    position const R1(3, 0, 1), R0(0, 0, 1);
    EXPECT_EQ(nearer_candidate(2, position(-1, 0, 0), position(1, 0, 0), R1).x(), 1.0);
    EXPECT_EQ(nearer_candidate(2, position(-1, 0, 0), position(1, 0, 0), R0).x(), -1.0);
    EXPECT_EQ(nearer_candidate(1, position(-1, 0, 0), position(1, 0, 0), R1).x(), -1.0);
}

// A start whose curve contact lies in the plane at the right distance but off the foot of the
// perpendicular, in either direction along the curve, is not taken for the slice.
TEST_F(CrvSrfBlend, AStartNotYetPerpendicularOverTheCurveIsNotAccepted) {
    counting_crv_srf *b = make(false, new var_rad_two_ends(1, 1), new var_rad_two_ends(1, 1));
    ASSERT_EQ(b->set_save_slice(1.0, 0, nullptr, 0, 0), 1);
    double const v = 4.0;
    for (double delta : {0.3, -0.3}) {
        SCOPED_TRACE(delta);
        v_bl_contacts guess(b->slice());
        double const x = sqrt(1 - delta * delta);
        guess.left_svec->overwrite(guess.left_svec->sf().param(position(x, v, 0)));
        guess.right_cvec->overwrite(v + delta);
        ASSERT_EQ(b->set_save_slice(1.0 + delta, 0, nullptr, 0, 0), 1);
        b->calls = 0;
        ASSERT_EQ(b->set_save_slice(v, 0, &guess, 0, 0), 1);
        EXPECT_EQ(b->calls, 1);
        expect_at(b->slice()->off_pt, position(1, v, 1), 1e-7, "centre");
        expect_at(b->slice()->right_pt(), position(0, v, 1), 1e-7, "curve contact");
    }
}

// A guess from which the iteration fails (its surface contact far out, where no centre
// candidate can be formed) is dropped: the solve is tried once more without it.
TEST_F(CrvSrfBlend, AFailureFromAGuessIsRetriedWithoutIt) {
    counting_crv_srf *b = make(false, new var_rad_two_ends(1, 1), new var_rad_two_ends(1, 1));
    ASSERT_EQ(b->set_save_slice(1.0, 0, nullptr, 0, 0), 1);
    v_bl_contacts guess(b->slice());
    guess.left_svec->overwrite(guess.left_svec->sf().param(position(1e7, 1e7, 0)));
    b->calls = 0;
    ASSERT_EQ(b->set_save_slice(4.0, 0, &guess, 0, 0), 1);
    EXPECT_EQ(b->calls, 2);
    expect_at(b->slice()->off_pt, position(1, 4, 1), 1e-7, "centre");
}

// The slice whose contact on a side lies on a crossing curve: on the surface side's contact
// line (1, t, 0) at y = 2, on the curve side's (0, t, 1) at y = 3; a curve that stops short of
// the contact line gives nothing. The answer is a new slice, the caller's.
TEST_F(CrvSrfBlend, TheSliceOnACrossingCurve) {
    counting_crv_srf *b = make(false, new var_rad_two_ends(1, 1), new var_rad_two_ends(1, 1));
    struct ecase {
        char const *name;
        int left;
        position base;
        vector dir;
        interval range;
        double v;  // 0: nothing found
    } const cases[] = {
        {"the surface side's contact", 1, position(1, 2, 0), vector(0.6, 0, 0.8), interval(-20, 20), 2.0},
        {"the curve side's contact", 0, position(0, 3, 1), vector(0.8, 0, -0.6), interval(-20, 20), 3.0},
        {"a curve short of the contact line", 1, position(1, 2, 0), vector(0, 0, 1), interval(1, 3), 0.0},
    };
    for (ecase const &c : cases) {
        SCOPED_TRACE(c.name);
        straight cu(c.base, normalise(c.dir));
        cu.limit(c.range);
        std::unique_ptr<v_bl_contacts> got(b->eval_springs(cu, c.left, 1, nullptr, 0, 0));
        if (c.v == 0.0) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_NE(got, nullptr);
        EXPECT_NE(got.get(), b->slice());
        EXPECT_NEAR(got->v, c.v, 1e-6);
        expect_at(got->off_pt, position(1, c.v, 1), 1e-6, "centre");
        expect_at(c.left ? got->left_pt() : got->right_pt(), c.base, 1e-6, "contact on the curve");
        EXPECT_GE(got->num_derivs, 1);
    }
}

// A search from a guess that fails (its surface contact far out) is made again without it.
TEST_F(CrvSrfBlend, ASearchFailingFromAGuessIsMadeAgainWithoutIt) {
    counting_crv_srf *b = make(false, new var_rad_two_ends(1, 1), new var_rad_two_ends(1, 1));
    ASSERT_EQ(b->set_save_slice(1.0, 0, nullptr, 0, 0), 1);
    v_bl_contacts guess(b->slice());
    guess.left_svec->overwrite(guess.left_svec->sf().param(position(1e7, 1e7, 0)));
    straight cu(position(1, 2, 0), normalise(vector(0.6, 0, 0.8)));
    cu.limit(interval(-20, 20));
    std::unique_ptr<v_bl_contacts> got(b->eval_springs(cu, 1, 0, &guess, 0, 0));
    ASSERT_NE(got, nullptr);
    EXPECT_NEAR(got->v, 2.0, 1e-6);
    expect_at(got->off_pt, position(1, 2, 1), 1e-6, "centre");
}

// Fixed width sqrt 2 between the planes' normals at right angles: radii 1, no derivatives.
TEST_F(CrvSrfBlend, FixedWidthSlicesHaveNoDerivatives) {
    counting_crv_srf *b = make(false, new var_rad_fixed_width(sqrt(2.0)), new var_rad_fixed_width(sqrt(2.0)));
    ASSERT_TRUE(b->implicit_radius());
    ASSERT_EQ(b->set_save_slice(2.0, 2, nullptr, 0, 0), 1);
    EXPECT_EQ(b->slice()->num_derivs, 0);
    expect_at(b->slice()->off_pt, position(1, 2, 1), 1e-7, "centre");
}

// ---- the record

TEST_F(CrvSrfBlend, TheRecordRoundTripsFromVersion108AndNotAt107) {
    counting_crv_srf *b = make(true, new var_rad_two_ends(1, 1.5), new var_rad_two_ends(1.25, 1.25));
    b->old_make_approximating_surface(resfit);
    expect_record_round_trips(*b, "crvsrfblndsur", crv_srf_v_bl_spl_sur::id(), {0.5, 6.0});
    expect_no_record_at_107(*b);
}

}  // namespace

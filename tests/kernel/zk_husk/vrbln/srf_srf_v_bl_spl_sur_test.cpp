// The surface-surface variable-radius blend: slices solved against closed forms, the solve's
// rules (cache, guesses, fixed width, seams), derivatives against divided differences of
// solved slices, the extrapolated derivatives, the slice whose contact lies on a curve, and the
// warnings.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/bounded/svec.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/spring_deriv_calculator.h"
#include "kernel/zk_husk/vrbln/var_blend_contact.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/zk_husk/vrbln/srf_srf_v_bl_test_support.h"

namespace {

using namespace splsur_test;
using namespace srf_srf_test;
using entity_test::operation;

// The faces are made after the base SetUp and inside an operation, and the history keeps them. The
// unique_ptr therefore frees just the struct of pointers, not the faces they point to.
class SrfSrfBlendTest : public SplsurTest {
protected:
    std::unique_ptr<blend_faces> faces;
    void SetUp() override {
        SplsurTest::SetUp();
        operation([&] { faces.reset(new blend_faces); });
    }
};

// Compares coordinate by coordinate, so tol bounds the error on each axis and not the distance. A
// tol of 0 asks for exact equality, which the cache test relies on.
void expect_point(position const &a, position const &b, double tol, char const *what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}
void expect_vec(vector const &a, vector const &b, double tol, char const *what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}

// ---- slices against closed forms

TEST_F(SrfSrfBlendTest, TheTwoPlaneSliceIsTheBallBetweenThePlanes) {
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = two_plane_blend(*faces);
    for (double v : {0.0, 1.0, 4.0, 6.5, 8.0}) {
        SCOPED_TRACE(v);
        ASSERT_EQ(b->set_save_slice(v, 0, nullptr, 0, 0), 1);
        v_bl_contacts *s = slice_of(*b);
        // The ball that touches z = 0 and x = 0 in the plane y = v has its centre at distance r
        // from both. At v = 4 the radius is 1.5, so the contacts are (1.5, 4, 0) and (0, 4, 1.5)
        // and the centre is (1.5, 4, 1.5).
        double const r = 1 + v / 8;
        expect_point(s->left_pt(), position(r, v, 0), 1e-9, "left contact");
        expect_point(s->right_pt(), position(0, v, r), 1e-9, "right contact");
        expect_point(s->off_pt, position(r, v, r), 1e-9, "centre");
        EXPECT_NEAR(s->left_rad, r, 1e-12);
        EXPECT_NEAR(s->right_rad, r, 1e-12);
        EXPECT_EQ(s->num_derivs, 0);
        EXPECT_TRUE(s->v_set && s->plane_set && s->left_set && s->right_set);
    }
}

TEST_F(SrfSrfBlendTest, TheTwoPlaneBlendEvaluatesToTheBallsSection) {
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = two_plane_blend(*faces);
    position P;
    ASSERT_EQ(b->evaluate(par_pos(0.5, 4), P), 0);
    // u = 0.5 is the middle of the quarter arc, so x and z are both 1.5 - 1.5 / sqrt(2) = 0.43934.
    expect_point(P, position(0.4393398282201787, 4, 0.4393398282201787), 1e-9, "P(0.5, 4)");
    // Room for both first partials, P_u and then P_v, because one slot covers a whole order of
    // derivatives.
    vector d1[2];
    vector *slots[1] = {d1};
    ASSERT_GE(b->evaluate(par_pos(0, 4), P, slots, 1), 1);
    // This is -1.5 * sqrt(2), the start derivative of a quarter circle written as a rational
    // quadratic. A section uniform in angle would give 1.5 * pi / 2 = 2.356 instead, so u must not
    // be read as an angle.
    expect_vec(d1[0], vector(-2.1213203435596424, 0, 0), 1e-9, "P_u(0, 4)");
    expect_point(P, position(1.5, 4, 0), 1e-9, "P(0, 4)");
}

TEST_F(SrfSrfBlendTest, ThePlaneCylinderSliceTouchesBothAtTheRadius) {
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = plane_cylinder_blend(*faces, 0, M_PI);
    for (double v : {0.0, 0.4, 1.3, 2.9, M_PI}) {
        SCOPED_TRACE(v);
        ASSERT_EQ(b->set_save_slice(v, 0, nullptr, 0, 0), 1);
        v_bl_contacts *s = slice_of(*b);
        double const r = plane_cylinder_radius(v);
        // The radial direction at angle v. The ball rests on z = 0 outside the cylinder of radius
        // 2, so its centre is 2 + r from the axis at height r. At v = pi, r = 1 puts the centre at
        // (-3, 0, 1) and the contacts at (-3, 0, 0) and (-2, 0, 1).
        vector const e(cos(v), sin(v), 0);
        expect_point(s->left_pt(), position(0, 0, 0) + (2 + r) * e, 1e-9, "plane contact");
        expect_point(s->right_pt(), position(0, 0, r) + 2 * e, 1e-9, "cylinder contact");
        expect_point(s->off_pt, position(0, 0, r) + (2 + r) * e, 1e-9, "centre");
    }
}

// ---- the solve's rules

TEST_F(SrfSrfBlendTest, TheCacheAnswersWithoutSolving) {
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = two_plane_blend(*faces);
    ASSERT_EQ(b->set_save_slice(4, 2, nullptr, 0, 0), 1);
    v_bl_contacts *s = slice_of(*b);
    EXPECT_EQ(s->num_derivs, 2);
    // A marker the solve would overwrite.
    s->off_pt = position(7, 7, 7);
    // Within resmch of the saved v and at a lower level than the saved one, the request is
    // answered from the slice as it stands. The marker survives and the level stays 2 instead of
    // dropping to 1.
    EXPECT_EQ(b->set_save_slice(4 + 0.5 * resmch, 1, nullptr, 0, 0), 1);
    expect_point(s->off_pt, position(7, 7, 7), 0, "not solved again");
    EXPECT_EQ(s->num_derivs, 2);
    // Outside resmch the slice is solved afresh.
    EXPECT_EQ(b->set_save_slice(4 + 1e-9, 0, nullptr, 0, 0), 1);
    // The radius grows by just 1.25e-10 over this step, so 1.5 still serves as the expected value
    // within 1e-9.
    expect_point(s->off_pt, position(1.5, 4 + 1e-9, 1.5), 1e-9, "solved again");
}

TEST_F(SrfSrfBlendTest, AGuessThatIsTheSaveSliceStartsFromItsContacts) {
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = two_plane_blend(*faces);
    ASSERT_EQ(b->set_save_slice(4, 0, nullptr, 0, 0), 1);
    // This points at the blend's own slice, so it is both the guess passed below and the place
    // where the new result appears.
    v_bl_contacts *s = slice_of(*b);
    // Contacts far along the planes: from the save slice itself they are where the solve
    // starts, and the plane contacts come straight back in two steps.
    s->left_svec->overwrite(s->left_svec->sf().param(position(30, 50, 0)));
    s->right_svec->overwrite(s->right_svec->sf().param(position(0, -40, 30)));
    ASSERT_EQ(b->set_save_slice(5, 0, s, 0, 0), 1);
    // The radius at v = 5 is 1 + 5/8 = 1.625.
    expect_point(s->left_pt(), position(1.625, 5, 0), 1e-9, "left");
    expect_point(s->right_pt(), position(0, 5, 1.625), 1e-9, "right");
    // Another slice as the guess: its contacts are copied in.
    std::unique_ptr<v_bl_contacts> other(new v_bl_contacts(s));
    ASSERT_EQ(b->set_save_slice(6, 0, other.get(), 0, 0), 1);
    expect_point(s->off_pt, position(1.75, 6, 1.75), 1e-9, "from another slice");
}

TEST_F(SrfSrfBlendTest, FixedWidthBetweenPerpendicularPlanes) {
    struct fcase {
        char const *name;
        bool slicing;
    } const cases[] = {{"ball", false}, {"slicing curve", true}};
    for (fcase const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<srf_srf_v_bl_spl_sur> b =
            make_blend(faces->floor, faces->wall, spine_y(), interval(0, 8), new var_rad_fixed_width(1.0), nullptr, 0,
                       c.slicing ? limited_straight(position(0, 0, 0), vector(0, 1, 0), -20, 20) : nullptr);
        for (double v : {1.0, 4.0}) {
            ASSERT_EQ(b->set_save_slice(v, 0, nullptr, 0, 0), 1);
            v_bl_contacts *s = slice_of(*b);
            // Between perpendicular planes the contacts (r, v, 0) and (0, v, r) are r * sqrt(2)
            // apart, so a width of 1 needs r = 1 / sqrt(2).
            EXPECT_NEAR(s->left_rad, 0.7071067811865475, 1e-12);
            EXPECT_NEAR(s->right_rad, 0.7071067811865475, 1e-12);
            // The chord of the ball between its contacts is the width.
            EXPECT_NEAR((s->left_pt() - s->right_pt()).len(), 1.0, 1e-9);
            if (c.slicing) {
                EXPECT_TRUE(s->in_plane(s->left_pt(), resabs));
                EXPECT_TRUE(s->in_plane(s->right_pt(), resabs));
            }
        }
    }
}

TEST_F(SrfSrfBlendTest, ParallelSupportsOfAFixedWidthFailAtOnceAndSilently) {
    FACE *upper = nullptr;
    // Both normals are +z. The chord between the contacts is 2 r sin(a / 2) for an angle a between
    // the normals, which is 0 here for every r, so no radius can give a width of 1.
    operation([&] { upper = face_on(new PLANE(position(0, 0, 1), unit_vector(0, 0, 1))); });
    std::unique_ptr<srf_srf_v_bl_spl_sur> b =
        make_blend(faces->floor, upper, spine_y(), interval(0, 8), new var_rad_fixed_width(1.0));
    // Messages are switched on so that empty output shows the failure itself is silent. The flag
    // is global and is put back to 0 before the checks that follow.
    srf_srf_v_bl_verbosity = 1;
    std::string out = printed_by_obri([&] { EXPECT_EQ(b->set_save_slice(4, 0, nullptr, 0, 0), 0); });
    srf_srf_v_bl_verbosity = 0;
    EXPECT_EQ(out, "");
    // Level -1 is the state of an empty slice, so the failed solve leaves nothing that passes for
    // a result.
    EXPECT_EQ(slice_of(*b)->num_derivs, -1);
}

}  // namespace

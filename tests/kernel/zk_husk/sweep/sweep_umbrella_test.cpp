// The sweep exports reach an outside caller through the umbrella header alone.

#include "kernel/solidcore.h"

#include <gtest/gtest.h>

// Runs the exported calls inside one initialize and terminate pair, with null or simple inputs
// whose answers are known by hand. Many calls have no expectation: that they compile, link and
// return is the check. The inner blocks make the options and the spline go out of scope before the
// kernel is terminated.
TEST(SweepUmbrella, EveryExportIsReachable) {
    ASSERT_TRUE(initialize_kernel());
    {
        sweep_options o;
        o.set_solid(0);
        o.set_gap_type(1);
        o.set_miter(default_miter);
        o.set_param_rail(1);
        o.set_which_side(0);
        o.set_to_face(nullptr);
        o.set_draft_angle(0.1);
        o.set_start_draft_dist(0.0);
        o.set_end_draft_dist(0.0);
        o.set_draft_law(nullptr);
        o.set_twist_angle(0.0);
        o.set_twist_law(nullptr);
        o.set_rail_law(nullptr);
        o.set_scale_law(nullptr);
        // The copy is a separate heap object that the caller deletes, so equality here has to
        // compare settings, not addresses.
        sweep_options *c = o.copy();
        EXPECT_TRUE(*c == o);
        EXPECT_FALSE(*c != o);
        delete c;
        law *path = str_to_law("DOMAIN(VEC(0,0,X),0,1)", nullptr, 0);
        unit_vector n(1, 0, 0);
        o.fix_up(path, &n, nullptr);
        path->remove();
        // The pointer's type picks the COEDGE overload of fix_up, which is thereby referenced
        // without needing a coedge to call it on.
        void (sweep_options::*by_chain)(COEDGE *, transf *) = &sweep_options::fix_up;
        EXPECT_NE(by_chain, nullptr);
    }
    EXPECT_STREQ(kernel_sweep_errmod.module(), "kernel/zk_husk/sweep");
    EXPECT_EQ(zk_coedge_direction(nullptr).x(), 0.0);
    EXPECT_EQ(zk_av_tangent(unit_vector(1, 0, 0), unit_vector(1, 0, 0)).x(), 1.0);
    EXPECT_FALSE(zk_straight_coedge(nullptr));
    EXPECT_FALSE(zk_elliptical_coedge(nullptr));
    EXPECT_FALSE(zk_circular_coedge(nullptr));
    // A unit circle in z = 0: projecting it onto its own plane keeps ratio 1, and the parallel one
    // through (2, 0, 0) has radius 2.
    ellipse const e(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    EXPECT_NEAR(zk_project_ellipse(e, plane(position(0, 0, 0), unit_vector(0, 0, 1))).radius_ratio, 1.0, 1e-12);
    EXPECT_NEAR(zk_parallel_ellipse(e, position(2, 0, 0)).major_axis.len(), 2.0, 1e-12);
    EXPECT_EQ(zk_number_faces(nullptr), 0);
    sweep_spl_sur_anchor();
    {
        law *rail = str_to_law("VEC(1,0,0)", nullptr, 0);
        law *draft = str_to_law("0", nullptr, 0);
        law *scale = str_to_law("VEC(1,1,1)", nullptr, 0);
        // With zero draft and unit scale, this line at x = 1 swept along the z axis gives a flat
        // patch.
        straight const shape(position(1, 0, 0), unit_vector(0, 1, 0));
        straight const path(position(0, 0, 0), unit_vector(0, 0, 1));
        spline const s(new sweep_spl_sur(shape, path, rail, draft, scale, interval(0, 1), interval(0, 1), 1, nullptr,
                                         nullptr, NULL_REF));
        EXPECT_EQ(s.get_spl_sur()->type(), sweep_spl_sur::id());
        EXPECT_STREQ(s.get_spl_sur()->type_name(), "sweepsur");
        // The test drops its own law references while s is still alive; s goes at the end of the
        // block.
        rail->remove();
        draft->remove();
        scale->remove();
    }
    EXPECT_TRUE(terminate_kernel());
}

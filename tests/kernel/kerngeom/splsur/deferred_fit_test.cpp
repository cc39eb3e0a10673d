// Rebuilds a restore leaves to first use: a spline read for its entity keeps a rolling-ball or
// vertex blend without its approximation until something settles it, and what it then makes is
// bit for bit what a restore that rebuilt at once made, with the tolerances and the maker of
// the restore; an interrupted rebuild waits again. Definitions read in any other place, or met
// again by reference, settle at once; equal definitions are still shared.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/splsur/blend_approx.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/support/raising_poll.h"

namespace {

using namespace splsur_test;

class DeferredFit : public SplsurTest {};

// The ball of radius 2 between the planes x = x0 and y = 0 along a spine parallel to z.
spline rolling_ball(double x0) {
    plane const left(position(x0, 0, 0), unit_vector(1, 0, 0));
    plane const right(position(x0, 0, 0), unit_vector(0, 1, 0));
    straight spine(position(x0 + 2, 2, 0), unit_vector(0, 0, 1));
    spine.limit(interval(-1, 11));
    rb_blend_spl_sur *ball =
        new rb_blend_spl_sur(left, right, nullptr, nullptr, spine, interval(0, 10), 2.0, 2.0, CLOSURE_OPEN, CLOSURE_OPEN);
    ball->make_approximating_surface(1e-4);
    return spline(ball);
}

// The three-sided vertex blend of the octant corner at (x0, 0, 0).
spline corner_blend(double x0) {
    VBL_SURF *def = new VBL_SURF(3);
    position const O(x0, 0, 0);
    def->set_geometry(0, ellipse(O, unit_vector(0, 1, 0), vector(0, 0, 1), 1.0), 0.0, 1.5707963267949, 1.0, 0, 1, 1);
    def->set_geometry(1, ellipse(O, unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0.0, 1.5707963267949,
                      position(x0, 0, -0.5), 1.0, 0, 1, 1);
    def->set_geometry(2, ellipse(O, unit_vector(1, 0, 0), vector(0, 1, 0), 1.0), 0.0, 1.5707963267949, 1.0, 0, 1, 1);
    def->make_sur(0.05);
    return spline(def);
}

// The splines written one after another into one text stream and read back, each as an entity
// reads its own (leaving rebuilds to first use) where deferring says so, else at once.
std::vector<std::unique_ptr<spline>> round_trip(std::vector<spline const *> const &in,
                                                std::vector<bool> const &deferring) {
    std::string const text = saved_text(300, [&] {
        for (spline const *s : in)
            s->save_data();
    });
    text_reader reader(text);
    std::vector<std::unique_ptr<spline>> out;
    init_subtype_io_table();
    for (size_t i = 0; i < in.size(); ++i) {
        out.emplace_back(new spline);
        if (deferring[i])
            out.back()->restore_data_deferring_fit();
        else
            out.back()->restore_data();
    }
    empty_subtype_io_table();
    return out;
}

// Bit for bit the same approximation, fit tolerance, ranges and closures.
void expect_same_fit(spline const &a, spline const &b, char const *what) {
    ASSERT_NE(a.sur(), nullptr) << what;
    ASSERT_NE(b.sur(), nullptr) << what;
    EXPECT_TRUE(bs3_surface_same(a.sur(), b.sur(), 0.0)) << what;
    EXPECT_EQ(a.fitol(), b.fitol()) << what;
    par_box const ra = a.param_range(), rb = b.param_range();
    EXPECT_EQ(ra.u_range().start_pt(), rb.u_range().start_pt()) << what;
    EXPECT_EQ(ra.u_range().end_pt(), rb.u_range().end_pt()) << what;
    EXPECT_EQ(ra.v_range().start_pt(), rb.v_range().start_pt()) << what;
    EXPECT_EQ(ra.v_range().end_pt(), rb.v_range().end_pt()) << what;
    EXPECT_EQ(a.closed_u(), b.closed_u()) << what;
    EXPECT_EQ(a.closed_v(), b.closed_v()) << what;
    EXPECT_EQ(a.periodic_u(), b.periodic_u()) << what;
    EXPECT_EQ(a.periodic_v(), b.periodic_v()) << what;
}

TEST_F(DeferredFit, ABlendReadForItsEntityWaitsAndThenMatchesOneRebuiltAtOnce) {
    spline const ball = rolling_ball(0.0), vbl = corner_blend(0.0);
    auto now = round_trip({&ball, &vbl}, {false, false});
    auto later = round_trip({&ball, &vbl}, {true, true});
    for (int i = 0; i < 2; ++i) {
        char const *what = i == 0 ? "rolling ball" : "vertex blend";
        EXPECT_FALSE(now[i]->get_spl_sur()->fit_deferred()) << what;
        ASSERT_TRUE(later[i]->get_spl_sur()->fit_deferred()) << what;
        EXPECT_EQ(later[i]->get_spl_sur()->sur(), nullptr) << what;
        later[i]->settle();
        EXPECT_FALSE(later[i]->get_spl_sur()->fit_deferred()) << what;
        expect_same_fit(*later[i], *now[i], what);
        // Evaluation of the true surface agrees too.
        par_pos const uv = later[i]->param_range().mid();
        position P, Q;
        vector dP[2], dQ[2];
        later[i]->eval(uv, P, dP);
        now[i]->eval(uv, Q, dQ);
        EXPECT_EQ(P.x(), Q.x()) << what;
        EXPECT_EQ(P.y(), Q.y()) << what;
        EXPECT_EQ(P.z(), Q.z()) << what;
    }
}

TEST_F(DeferredFit, TheRebuildTakesTheTolerancesAndTheMakerOfItsRestore) {
    spline const ball = rolling_ball(0.0), vbl = corner_blend(0.0);
    auto now = round_trip({&ball, &vbl}, {false, false});
    auto later = round_trip({&ball, &vbl}, {true, true});
    // Another maker installed after the restore is not the one the waiting blend uses.
    static int calls = 0;
    calls = 0;
    blend_approximation_maker const was =
        set_blend_approximation_maker([](blend_spl_sur &, double, interval const &) { ++calls; });
    double const abs_was = resabs, fit_was = resfit;
    resabs = 1e-3;
    resfit = 0.5;
    later[0]->settle();
    later[1]->settle();
    EXPECT_EQ(resabs, 1e-3);
    EXPECT_EQ(resfit, 0.5);
    resabs = abs_was;
    resfit = fit_was;
    set_blend_approximation_maker(was);
    EXPECT_EQ(calls, 0);
    expect_same_fit(*later[0], *now[0], "rolling ball");
    expect_same_fit(*later[1], *now[1], "vertex blend");
}

TEST_F(DeferredFit, ARebuildInterruptedPartWayWaitsAgain) {
    spline const ball = rolling_ball(0.0);
    auto now = round_trip({&ball}, {false});
    auto later = round_trip({&ball}, {true});
    bool raised = false;
    {
        // The first check of the surface evaluators' poll raises.
        obri_test::poll_injection const poll(obri_test::poll_phase{0, 1000, 0});
        obri_test::checks_left = 1;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            later[0]->settle();
        EXCEPTION_CATCH(false)
        EXCEPTION_END_NO_RESIGNAL
            raised = error_no != 0;
        }
    }
    ASSERT_TRUE(raised);
    EXPECT_TRUE(later[0]->get_spl_sur()->fit_deferred());
    EXPECT_EQ(later[0]->get_spl_sur()->sur(), nullptr);
    later[0]->settle();
    expect_same_fit(*later[0], *now[0], "rolling ball");
}

TEST_F(DeferredFit, OnlyTheEntitysOwnReadingWaits) {
    spline const ball = rolling_ball(0.0);
    // The second spline shares the first's definition: the file refers to it.
    spline const again(ball);
    // Read first for an entity and then met again by reference in another place: settled there.
    auto a = round_trip({&ball, &again}, {true, false});
    EXPECT_EQ(a[0]->get_spl_sur(), a[1]->get_spl_sur());
    EXPECT_FALSE(a[0]->get_spl_sur()->fit_deferred());
    // Read first in another place: settled at once, also for the entity that refers to it.
    auto b = round_trip({&ball, &again}, {false, true});
    EXPECT_FALSE(b[1]->get_spl_sur()->fit_deferred());
    // Both for entities: it waits.
    auto c = round_trip({&ball, &again}, {true, true});
    EXPECT_EQ(c[0]->get_spl_sur(), c[1]->get_spl_sur());
    EXPECT_TRUE(c[1]->get_spl_sur()->fit_deferred());
    // Outside any restore nothing may wait.
    EXPECT_EQ(spl_sur::fit_defer_depth(), -1);
    EXPECT_EQ(restore_subtype_depth(), 0);
}

TEST_F(DeferredFit, EqualDefinitionsAreStillSharedAndOthersKeepWaiting) {
    // Separate but equal definitions, and one of each kind elsewhere.
    spline const b0 = rolling_ball(0.0), b0_copy = rolling_ball(0.0), b1 = rolling_ball(10.0);
    spline const v0 = corner_blend(0.0), v0_copy = corner_blend(0.0), v1 = corner_blend(10.0);
    ASSERT_NE(b0.get_spl_sur(), b0_copy.get_spl_sur());
    auto now = round_trip({&b0, &b1, &b0_copy, &v0, &v1, &v0_copy}, std::vector<bool>(6, false));
    auto later = round_trip({&b0, &b1, &b0_copy, &v0, &v1, &v0_copy}, std::vector<bool>(6, true));
    for (auto const *got : {&now, &later}) {
        EXPECT_EQ((*got)[0]->get_spl_sur(), (*got)[2]->get_spl_sur());
        EXPECT_NE((*got)[0]->get_spl_sur(), (*got)[1]->get_spl_sur());
        EXPECT_EQ((*got)[3]->get_spl_sur(), (*got)[5]->get_spl_sur());
        EXPECT_NE((*got)[3]->get_spl_sur(), (*got)[4]->get_spl_sur());
    }
    // Telling the different ones apart needed no approximation.
    EXPECT_TRUE(later[1]->get_spl_sur()->fit_deferred());
    EXPECT_TRUE(later[4]->get_spl_sur()->fit_deferred());
    for (int i = 0; i < 6; ++i) {
        later[i]->settle();
        expect_same_fit(*later[i], *now[i], "each");
    }
}

TEST_F(DeferredFit, CopiesComparisonsTransformsAndSavesSettleFirst) {
    spline const ball = rolling_ball(0.0), vbl = corner_blend(0.0);
    auto now = round_trip({&ball, &vbl}, {false, false});
    std::string const saved_now = saved_text(300, [&] {
        now[0]->save_data();
        now[1]->save_data();
    });
    {
        auto later = round_trip({&ball, &vbl}, {true, true});
        EXPECT_EQ(saved_text(300, [&] {
                      later[0]->save_data();
                      later[1]->save_data();
                  }),
                  saved_now);
    }
    for (int i = 0; i < 2; ++i) {
        auto later = round_trip({&ball, &vbl}, {true, true});
        std::unique_ptr<spl_sur> copy(static_cast<spl_sur *>(later[i]->get_spl_sur()->copy()));
        EXPECT_FALSE(later[i]->get_spl_sur()->fit_deferred());
        EXPECT_TRUE(bs3_surface_same(copy->sur(), now[i]->sur(), 0.0));
    }
    {
        auto later = round_trip({&ball, &vbl}, {true, true});
        transf const t = translate_transf(vector(1, 2, 3));
        spline moved_now(*now[0]);
        moved_now *= t;
        *later[0] *= t;
        expect_same_fit(*later[0], moved_now, "moved");
    }
}

}  // namespace

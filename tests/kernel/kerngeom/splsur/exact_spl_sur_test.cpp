// The exact spline definition: evaluation against the closed form of a biquadratic patch, the
// linear continuation outside its extension box, and its saved form around version 201.

#include <gtest/gtest.h>

#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

namespace {

using namespace splsur_test;

// The tests put a new definition on the heap and hand it to a spline that holds it from then on,
// so none of them deletes it. The raw pointer kept beside the spline is only for calling the
// definition directly, and is good for as long as the spline lives.
class ExactSplSur : public SplsurTest {};

TEST_F(ExactSplSur, EvaluatesTheClosedFormFromEverySide) {
    exact_spl_sur *d = new exact_spl_sur(biquad());
    spline s(d);
    // The B-spline is the surface itself and not a fit to something else, so the tolerance is
    // compared with exactly zero.
    EXPECT_EQ(d->fitol(), 0.0);
    EXPECT_STREQ(d->type_name(), "exactsur");
    EXPECT_EQ(d->type(), exact_spl_sur::id());
    par_pos const points[] = {{0, 0}, {0.25, 0.75}, {0.5, 0.5}, {1, 0.3}, {0.9, 1}};
    // Corner, edge and interior points are all tried with quadrant values 0 to 4. The patch is
    // smooth and no extension box is set, so the side asked for must not change the answer.
    for (par_pos const &uv : points)
        for (int q = 0; q <= 4; ++q) {
            position P;
            // Order n has n + 1 derivatives, ordered by the number of v differentiations: d2 holds
            // Suu, Suv, Svv, and d3 holds Suuu to Svvv.
            vector d1[2], d2[3], d3[4];
            vector *slots[3] = {d1, d2, d3};
            int n = d->evaluate(uv, P, slots, 3, evaluate_surface_quadrant(q));
            ASSERT_EQ(n, 3);
            std::string at = std::to_string(uv.u) + "," + std::to_string(uv.v) + " q" + std::to_string(q);
            expect_same_point(P, biquad_form::point(uv.u, uv.v), 1e-12, at);
            expect_near(d1[0], biquad_form::du(uv.u, uv.v), 1e-12, at.c_str());
            expect_near(d1[1], biquad_form::dv(uv.u, uv.v), 1e-12, at.c_str());
            expect_near(d2[0], biquad_form::duu(), 1e-12, at.c_str());
            expect_near(d2[1], biquad_form::duv(), 1e-12, at.c_str());
            expect_near(d2[2], biquad_form::dvv(), 1e-12, at.c_str());
            // The closed form's second derivatives take no parameters, so they are constant over
            // the patch and the third derivatives must vanish.
            for (int j = 0; j < 4; ++j)
                expect_near(d3[j], vector(0, 0, 0), 1e-12, at.c_str());
        }
    // The nearest point of a point on the surface is its own parameter pair.
    par_pos back = d->param(biquad_form::point(0.3, 0.6));
    EXPECT_NEAR(back.u, 0.3, 1e-9);
    EXPECT_NEAR(back.v, 0.6, 1e-9);
    // The cross curvature agrees with the base's rule from the principal curvatures.
    unit_vector t = normalise(biquad_form::du(0.3, 0.6));
    unit_vector e1, e2;
    double k1, k2;
    d->eval_prin_curv(par_pos(0.3, 0.6), e1, k1, e2, k2);
    // The cross curvature is the normal curvature at right angles to t, so the principal
    // directions swap places in Euler's formula: with t along e1 the first term drops out and the
    // result is k2.
    EXPECT_NEAR(d->eval_cross(par_pos(0.3, 0.6), t), k1 * pow(t % e2, 2) + k2 * pow(t % e1, 2), 1e-9);
}

TEST_F(ExactSplSur, ContinuesLinearlyOutsideItsExtensionBox) {
    exact_spl_sur *d = new exact_spl_sur(biquad());
    spline s(d);
    d->set_extension(par_box(interval(0, 1), interval(0, 1)), 0.01);
    using F = biquad_form;
    // Outside the box the parameters are clamped to it and the excess is applied linearly. For
    // (1.5, 0.5) the base is (1, 0.5) with excess 0.5 in u: S gains 0.5 Su, Sv gains 0.5 Suv, and
    // Suu becomes zero. At the corner (1.5, -0.5) the excesses 0.5 and -0.5 multiply to the -0.25
    // on the twist.
    struct {
        par_pos uv;
        position P;
        vector Su, Sv, Suu, Suv, Svv;
    } const cases[] = {
        // Beyond the high u end: linear in u from the boundary line.
        {{1.5, 0.5}, F::point(1, 0.5) + 0.5 * F::du(1, 0.5), F::du(1, 0.5), F::dv(1, 0.5) + 0.5 * F::duv(),
         vector(0, 0, 0), F::duv(), F::dvv()},
        // Below the low v end.
        {{0.25, -0.5}, F::point(0.25, 0) - 0.5 * F::dv(0.25, 0), F::du(0.25, 0) - 0.5 * F::duv(), F::dv(0.25, 0),
         F::duu(), F::duv(), vector(0, 0, 0)},
        // A corner: bilinear with the twist.
        {{1.5, -0.5}, F::point(1, 0) + 0.5 * F::du(1, 0) - 0.5 * F::dv(1, 0) - 0.25 * F::duv(),
         F::du(1, 0) - 0.5 * F::duv(), F::dv(1, 0) + 0.5 * F::duv(), vector(0, 0, 0), F::duv(), vector(0, 0, 0)},
        // Inside: the B-spline itself.
        {{0.5, 0.5}, F::point(0.5, 0.5), F::du(0.5, 0.5), F::dv(0.5, 0.5), F::duu(), F::duv(), F::dvv()},
    };
    for (auto const &c : cases) {
        position P;
        vector d1[2], d2[3];
        vector *slots[2] = {d1, d2};
        // None of the points lies on an edge of the box, so no side has to be named here.
        d->evaluate(c.uv, P, slots, 2, evaluate_surface_unknown);
        std::string at = std::to_string(c.uv.u) + "," + std::to_string(c.uv.v);
        expect_same_point(P, c.P, 1e-12, at);
        expect_near(d1[0], c.Su, 1e-12, at.c_str());
        expect_near(d1[1], c.Sv, 1e-12, at.c_str());
        expect_near(d2[0], c.Suu, 1e-12, at.c_str());
        expect_near(d2[1], c.Suv, 1e-12, at.c_str());
        expect_near(d2[2], c.Svv, 1e-12, at.c_str());
        // eval gives the same answer.
        position Q;
        vector f[2], g[3];
        d->eval(c.uv, Q, f, g);
        expect_same_point(Q, c.P, 1e-12, at);
        expect_near(g[0], c.Suu, 1e-12, at.c_str());
    }
    // On the low u end itself, u taken from below extends, from above evaluates the B-spline.
    position P;
    vector d1[2], d2[3];
    vector *slots[2] = {d1, d2};
    // Position and first derivatives agree across the edge, because the extension takes them from
    // it. Only Suu jumps, from zero outside to the patch's own value inside, so it shows which
    // side was evaluated.
    d->evaluate(par_pos(0, 0.5), P, slots, 2, evaluate_surface_below_above);
    expect_near(d2[0], vector(0, 0, 0), 1e-12);
    d->evaluate(par_pos(0, 0.5), P, slots, 2, evaluate_surface_above_above);
    expect_near(d2[0], biquad_form::duu(), 1e-12);
}

TEST_F(ExactSplSur, TheExtensionBoxIsSavedFromVersion201) {
    exact_spl_sur *d = new exact_spl_sur(biquad());
    spline s(d);
    // The v range differs from the u range so that a save that swapped them would be noticed. The
    // second argument becomes the definition's tolerance, which is expected back as 0.01 at all
    // three versions.
    d->set_extension(par_box(interval(0, 1), interval(0.25, 1)), 0.01);
    for (int v : {300, 201, 200}) {
        spline hold = saved_and_restored(v, d);
        spl_sur const *back = hold.get_spl_sur();
        ASSERT_NE(back, nullptr) << v;
        // The type is asserted before the static_cast, which checks nothing itself.
        ASSERT_STREQ(back->type_name(), "exactsur");
        exact_spl_sur const *e = static_cast<exact_spl_sur const *>(back);
        EXPECT_EQ(e->fitol(), 0.01) << v;
        if (v >= 201) {
            EXPECT_TRUE(e->extension_box().v_range() == interval(0.25, 1)) << v;
            EXPECT_TRUE(e->extension_box().u_range() == interval(0, 1)) << v;
        } else {
            EXPECT_TRUE(e->extension_box().u_range().empty()) << v;
            EXPECT_TRUE(e->extension_box().v_range().empty()) << v;
        }
    }
}

TEST_F(ExactSplSur, SplittingInUKeepsTheVExtensionOnTheLowerPieceOnly) {
    exact_spl_sur *d = new exact_spl_sur(biquad());
    d->set_extension(par_box(interval(0, 1), interval(0, 1)), 0.0);
    spl_sur *pieces[2] = {nullptr, nullptr};
    d->split_u(0.5, pieces);
    // The split reuses d as the lower piece and makes a new object only for the upper one.
    ASSERT_EQ(pieces[0], d);
    ASSERT_NE(pieces[1], nullptr);
    // Nothing has held d until now. After the split there are two definitions, and each needs a
    // spline of its own.
    spline lo(pieces[0]), hi(pieces[1]);
    exact_spl_sur const *a = static_cast<exact_spl_sur const *>(pieces[0]);
    exact_spl_sur const *b = static_cast<exact_spl_sur const *>(pieces[1]);
    // The cut at 0.5 gives both pieces a new u end, and the u extension is dropped from both.
    EXPECT_TRUE(a->extension_box().u_range().empty());
    EXPECT_TRUE(a->extension_box().v_range() == interval(0, 1));
    EXPECT_TRUE(b->extension_box().u_range().empty());
    EXPECT_TRUE(b->extension_box().v_range().empty());
    EXPECT_TRUE(a->param_range_u() == interval(0, 0.5));
    EXPECT_TRUE(b->param_range_u() == interval(0.5, 1));
    // The pieces keep the whole patch's parameters and are not rescaled, so the closed form can be
    // asked at the same pair.
    expect_same_point(a->eval_position(par_pos(0.25, 0.5)), biquad_form::point(0.25, 0.5), 1e-12);
    expect_same_point(b->eval_position(par_pos(0.75, 0.5)), biquad_form::point(0.75, 0.5), 1e-12);
    // Joined again, the pieces are the whole patch.
    pieces[0]->append_u(*pieces[1]);
    // The append takes the B-spline out of the second piece. That piece lives on, held by hi, but
    // has no surface left to evaluate.
    EXPECT_EQ(pieces[1]->sur(), nullptr);
    EXPECT_TRUE(pieces[0]->param_range_u() == interval(0, 1));
    // 0.5 is the seam between the joined pieces; the other two values lie on either side of it.
    for (double u : {0.1, 0.5, 0.9})
        expect_same_point(pieces[0]->eval_position(par_pos(u, 0.4)), biquad_form::point(u, 0.4), 1e-12);
}

}  // namespace

// The rational Bezier sections of a variable-radius blend: the cases of each form against their
// geometry, the v-derivatives of every level against differences of sections built at nearby
// v, evaluation against differences of the rational curve, the curves made from a section and
// the slices that give no section.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"
#include "tests/kernel/zk_husk/vrbln/var_blend_test_kind.h"

namespace {

using namespace blend_test;
using namespace splsur_test;
using entity_test::operation;

// Each test gets its own pair of faces, made after the base class has set up. The faces are
// created inside operation(), as is the separate FACE made in the blend surface tests.
class VarBlendSectionTest : public SplsurTest {
protected:
    std::unique_ptr<fixture_faces> faces;
    void SetUp() override {
        SplsurTest::SetUp();
        operation([&] { faces.reset(new fixture_faces); });
    }
    // A blend of the fixture used for its cross-section and radius functions.
    std::unique_ptr<closed_form_blend> blend(var_cross_section *xs = nullptr, var_radius *l = nullptr) {
        // The line is destroyed when this function returns while the blend lives on, so the blend
        // must not depend on the pointer it is given here. The radius and the cross-section go the
        // other way: callers pass them straight from new and do not delete them.
        std::unique_ptr<curve> def(y_axis_line());
        std::unique_ptr<closed_form_blend> b(new closed_form_blend(faces->left, faces->right, def.get(),
                                                                   interval(0, 8),
                                                                   l ? l : new var_rad_two_ends(1, 2), nullptr, xs));
        // The default radius runs from 1 at v = 0 to 2 at v = 8, so it is 1.5 at v = 4. The
        // section tests mostly write their own radii into the slice instead.
        b->calibrate_radius(0, 8);
        return b;
    }
};

// A cubic in v with vector coefficients, and its derivatives.
struct vcubic {
    // c[i] multiplies v to the power i, and at(v, k) gives the k-th derivative. The inner loop
    // builds the factor i (i - 1) ... (i - k + 1): for i = 3 and k = 2 it is 3 * 2 = 6, giving the
    // term 6 v c[3]. For k above 3 the loop does not run and the result is zero.
    vector c[4];
    vector at(double v, int k) const {
        vector r(0, 0, 0);
        for (int i = k; i < 4; ++i) {
            double f = 1.0;
            for (int j = 0; j < k; ++j)
                f *= i - j;
            // pow(0, 0) is 1, so the term with i = k survives at v = 0 and the value there is
            // c[0].
            r += f * pow(v, i - k) * c[i];
        }
        return r;
    }
};
// The scalar twin of vcubic, used for the radii. It stays an aggregate so that a cubic can be
// written as a braced list of its four coefficients.
struct scubic {
    double c[4];
    double at(double v, int k) const {
        double r = 0;
        for (int i = k; i < 4; ++i) {
            double f = 1.0;
            for (int j = 0; j < k; ++j)
                f *= i - j;
            r += f * pow(v, i - k) * c[i];
        }
        return r;
    }
};
// position and vector are separate types, and the cubics and Bernstein sums work in vectors, so
// their results pass through here to be used as points.
position pt(vector const &a) { return position(a.x(), a.y(), a.z()); }

// A slice moving with v: contacts, centre and radii, all to the third derivative.
struct slice_shape {
    // The parts are independent of one another: nothing forces the centre to lie at the distance
    // RL or RR from its contact. Several tests use this to tell whether a formula reads the radii
    // or the geometry.
    vcubic PL, PR, S;
    scubic RL, RR;
};

// The slice of a shape at v with nd levels, its contacts held by copies of the blend's
// evaluators.
std::unique_ptr<v_bl_contacts> slice_of(closed_form_blend const &b, slice_shape const &sh, double v, int nd = 3) {
    // Starting from the blend's saved slice supplies the contact evaluators that the next lines
    // write through. The remaining values of interest are then replaced one by one.
    std::unique_ptr<v_bl_contacts> s(new v_bl_contacts(b.slice()));
    s->v = v;
    // The contact is set from a point in space, and the point need not lie on the support. The
    // moving shape's right contact has x = 0.2 at v = 0, while the fixture's right face is the
    // plane x = 0.
    s->left_svec->overwrite(pt(sh.PL.at(v, 0)));
    s->right_svec->overwrite(pt(sh.PR.at(v, 0)));
    s->off_pt = pt(sh.S.at(v, 0));
    s->left_dv = sh.PL.at(v, 1);
    s->left_dvv = sh.PL.at(v, 2);
    s->left_dvvv = sh.PL.at(v, 3);
    s->right_dv = sh.PR.at(v, 1);
    s->right_dvv = sh.PR.at(v, 2);
    s->right_dvvv = sh.PR.at(v, 3);
    s->off_pt_dv = sh.S.at(v, 1);
    s->off_pt_dvv = sh.S.at(v, 2);
    s->off_pt_dvvv = sh.S.at(v, 3);
    s->left_rad = sh.RL.at(v, 0);
    s->left_rad_v = sh.RL.at(v, 1);
    s->left_rad_vv = sh.RL.at(v, 2);
    s->left_rad_vvv = sh.RL.at(v, 3);
    s->right_rad = sh.RR.at(v, 0);
    s->right_rad_v = sh.RR.at(v, 1);
    s->right_rad_vv = sh.RR.at(v, 2);
    s->right_rad_vvv = sh.RR.at(v, 3);
    // The derivatives are filled to the third order whatever nd is; this count is what tells
    // get_section how many of them to use. A slice made with nd = 1 gives a section with nd = 1,
    // and nd = -1 marks a slice that is not solved.
    s->num_derivs = nd;
    return s;
}

// A still slice: constant contacts, centre and radii.
slice_shape still(vector PL, vector PR, vector S, double RL, double RR) {
    // Only the constant coefficients are given values. The shape relies on the higher ones being
    // zero, so that it is the same at any v and its v-derivatives vanish.
    slice_shape sh{};
    sh.PL.c[0] = PL;
    sh.PR.c[0] = PR;
    sh.S.c[0] = S;
    sh.RL.c[0] = RL;
    sh.RR.c[0] = RR;
    return sh;
}

// A moving slice: contacts in general position and radii that vary.
slice_shape moving(bool equal_radii) {
    // The linear y coefficient is 1 in both contacts and the centre, so the whole slice travels
    // along y roughly as v does. Small quadratic and cubic terms give each of the three paths a
    // nonzero second and third derivative, so a dropped term shows up in the difference tests.
    slice_shape sh{};
    sh.PL.c[0] = vector(1, 0, 0);
    sh.PL.c[1] = vector(0.1, 1, 0.05);
    sh.PL.c[2] = vector(0.02, 0, -0.01);
    sh.PL.c[3] = vector(0.003, 0, 0);
    sh.PR.c[0] = vector(0.2, 0, 1.3);
    sh.PR.c[1] = vector(-0.05, 1, 0.1);
    sh.PR.c[2] = vector(0, 0.01, 0.02);
    sh.PR.c[3] = vector(0, 0, -0.002);
    sh.S.c[0] = vector(1.1, 0, 0.9);
    sh.S.c[1] = vector(0.05, 1, 0.02);
    sh.S.c[2] = vector(0.01, 0, 0.01);
    sh.S.c[3] = vector(0, 0.001, 0);
    sh.RL.c[0] = 1.0;
    sh.RL.c[1] = 0.1;
    sh.RL.c[2] = 0.02;
    sh.RL.c[3] = 0.001;
    // Sharing the whole cubic keeps the two radii equal at each v, so the neighbouring slices at v
    // + h and v - h stay in the symmetric case too. With the other cubic the radii at v = 1.5 are
    // 1.198375 and 1.2725, which are clearly apart.
    sh.RR = equal_radii ? sh.RL : scubic{{1.4, -0.1, 0.01, 0.0}};
    return sh;
}

// The point of a section's level-0 curve at u (homogeneous sum by de Casteljau's own
// independent form: Bernstein sums).
position curve_point(ratBez_section const &s, double u) {
    // n counts control points, so the degree is n - 1: 1 for a chord, 2 for a chamfer arc and 3
    // for the other forms tested here.
    int const N = s.n - 1;
    vector A(0, 0, 0);
    double w = 0;
    for (int i = 0; i <= N; ++i) {
        // This builds the binomial coefficient. Multiplying before dividing keeps each step a
        // whole number: for N = 3 and i = 2 it goes 1, then 1 * 3 / 1 = 3, then 3 * 2 / 2 = 3.
        double b = 1.0;
        for (int j = 0; j < i; ++j)
            b = b * (N - j) / (j + 1);
        b *= pow(u, i) * pow(1 - u, N - i);
        // The stored points are homogeneous, that is, already multiplied by their weights. They
        // are summed as they stand and divided by the summed weights once at the end; multiplying
        // by wts here would count each weight twice.
        A += b * s.pts[0][i];
        w += b * s.wts[0][i];
    }
    return pt(A / w);
}

double const sqrt2 = sqrt(2.0);

// Each block sets up one slice whose section can be worked out by hand. The expected inner points
// follow the stored form (P + 2 g X) / 3 with weight (1 + 2 g) / 3, where X is the corner and g
// comes from the cosine c between the directions from the contacts to S.
TEST_F(VarBlendSectionTest, TheCasesOfEachForm) {
    {
        SCOPED_TRACE("perpendicular directions");
        auto b = blend();
        // The directions to S are (0, 0, 1) and (1, 0, 0), so c = 0, g = sqrt(1/2) and the inner
        // weight is (1 + 1.41421) / 3 = 0.80474. The radii are given as 1 and 2 although both
        // contacts lie at distance 1 from S; the corner still comes out at the origin.
        auto s = slice_of(*b, still(vector(1, 0, 0), vector(0, 0, 1), vector(1, 0, 1), 1.0, 2.0), 4.0, 0);
        std::unique_ptr<ratBez_section> sec(b->get_section(s.get(), 0));
        ASSERT_NE(sec, nullptr);
        EXPECT_EQ(sec->n, 4);
        EXPECT_EQ(sec->nd, 0);
        vector const X(0, 0, 0);  // P_L + P_R - S
        EXPECT_NEAR(sec->wts[0][1], 0.8047378541243649, 1e-15);
        EXPECT_NEAR(sec->wts[0][2], (1 + sqrt2) / 3, 1e-15);
        // End weights of exactly 1 make the first and last stored points the contacts themselves.
        EXPECT_EQ(sec->wts[0][0], 1.0);
        EXPECT_EQ(sec->wts[0][3], 1.0);
        expect_near(sec->pts[0][1], (vector(1, 0, 0) + sqrt2 * X) / 3, 1e-15, "left inner");
        expect_near(sec->pts[0][2], (vector(0, 0, 1) + sqrt2 * X) / 3, 1e-15, "right inner");
        // The quarter circle round S.
        for (double u : {0.2, 0.5, 0.7})
            EXPECT_NEAR((curve_point(*sec, u) - position(1, 0, 1)).len(), 1.0, 1e-14);
    }
    {
        SCOPED_TRACE("directions at 180 degrees");
        auto b = blend();
        // S lies midway between the contacts, so the directions are opposite and c = -1. The
        // tangent lines are then parallel, 1 + c is zero and there is no finite corner to build
        // from.
        auto s = slice_of(*b, still(vector(0, 0, 0), vector(2, 0, 0), vector(1, 0, 0), 1.0, 1.0), 4.0, 0);
        EXPECT_EQ(b->get_section(s.get(), 0), nullptr);
    }
    {
        SCOPED_TRACE("equal radii: the symmetric corner also at 60 degrees");
        auto b = blend();
        double const c = 0.5, sn = sqrt(0.75);
        // Contacts at distances 1 and 2 from S: the general corner would differ.
        vector const PL(1, 0, 0), PR(2 * c, 0, 2 * sn);
        // With c = 0.5 the corner is (2 / 1.5) times the chord's middle (1, 0, 0.866), which is
        // (1.3333, 0, 1.1547). Here g = sqrt(0.75), so the inner weight is (1 + 1.73205) / 3 =
        // 0.91068. The equal radii 1.5 select this formula, although they match neither contact's
        // distance from S.
        auto s = slice_of(*b, still(PL, PR, vector(0, 0, 0), 1.5, 1.5), 4.0, 0);
        std::unique_ptr<ratBez_section> sec(b->get_section(s.get(), 0));
        ASSERT_NE(sec, nullptr);
        vector const X = (2.0 / (1 + c)) * (0.5 * (PL + PR));
        double const g = sqrt((1 + c) / 2);
        expect_near(sec->pts[0][1], (PL + 2 * g * X) / 3, 1e-14, "left inner");
        EXPECT_NEAR(sec->wts[0][1], (1 + 2 * g) / 3, 1e-15);
    }
    {
        SCOPED_TRACE("a rounded chamfer of height 0 and of half the chord");
        auto flat = blend(new var_cross_section(ROUNDED_CHAMFER, 0.0, 0.0));
        // A height of 0 leaves the straight chord: two points with constant weights, hence n = 2
        // and a weight derivative of exactly 0.
        auto s = slice_of(*flat, still(vector(1, 0, 0), vector(0, 0, 1), vector(1, 0, 1), 1, 1), 4.0, 1);
        std::unique_ptr<ratBez_section> sec(flat->get_section(s.get(), 1));
        ASSERT_NE(sec, nullptr);
        EXPECT_EQ(sec->n, 2);
        EXPECT_EQ(sec->nd, 1);
        EXPECT_EQ(sec->wts[1][0], 0.0);
        // The chord has length sqrt(2), so a height of half of it asks for a semicircle. The
        // tangents at its ends are parallel, and a single rational quadratic with a finite corner
        // cannot hold it.
        double const half = sqrt2 / 2;
        auto high = blend(new var_cross_section(ROUNDED_CHAMFER, half, half));
        EXPECT_EQ(high->get_section(s.get(), 0), nullptr);
    }
    {
        SCOPED_TRACE("a left thumbweight of 0");
        // A zero thumbweight removes the corner's share from the left inner point, leaving P_L / 3
        // with weight 1/3. That is the contact itself in homogeneous form, so P_u at u = 0, which
        // is 3 (A_1 - w_1 P_L), vanishes.
        auto b = blend(new var_cross_section(THUMBWEIGHTS, 0.0, 1.0));
        vector const PL(1, 0, 0);
        auto s = slice_of(*b, still(PL, vector(0, 0, 1), vector(1, 0, 1), 1, 1), 4.0, 1);
        std::unique_ptr<ratBez_section> sec(b->get_section(s.get(), 1));
        ASSERT_NE(sec, nullptr);
        EXPECT_NEAR(sec->wts[0][1], 1.0 / 3, 1e-15);
        expect_near(sec->pts[0][1], PL / 3, 1e-15, "stored as P_L / 3");
        position P;
        vector d1[2];
        b->eval_section(sec.get(), 0.0, 1, P, d1, nullptr, nullptr);
        expect_near(d1[0], vector(0, 0, 0), 1e-15, "P_u at the left contact");
    }
    {
        SCOPED_TRACE("a null section writes zeros to nd 2");
        auto b = blend();
        position P(9, 9, 9);
        // The outputs start at 9 so that a zero proves a write. Order k has k + 1 mixed
        // derivatives, hence two slots for the first order and three for the second; the third
        // order is neither asked for nor given room.
        vector d1[2] = {vector(9, 9, 9), vector(9, 9, 9)};
        vector d2[3] = {vector(9, 9, 9), vector(9, 9, 9), vector(9, 9, 9)};
        b->eval_section(nullptr, 0.5, 2, P, d1, d2, nullptr);
        expect_near(P, position(0, 0, 0), 0.0, "P");
        for (vector const &d : d1)
            expect_near(d, vector(0, 0, 0), 0.0, "first");
        for (vector const &d : d2)
            expect_near(d, vector(0, 0, 0), 0.0, "second");
    }
    {
        SCOPED_TRACE("the cross curve of four points has the clamped knots");
        auto b = blend();
        auto s = slice_of(*b, moving(false), 1.0, 0);
        std::unique_ptr<ratBez_section> sec(b->get_section(s.get(), 0));
        ASSERT_NE(sec, nullptr);
        bs3_curve c = b->make_cross_curve(sec.get());
        ASSERT_NE(c, nullptr);
        int nk = 0;
        double *knots = nullptr;
        // The call allocates the knot array and hands it over, so the test frees it with delete[].
        // A cubic with four points has 4 + 3 + 1 = 8 knots, four at each end, which makes the
        // curve start and finish at the contacts.
        bs3_curve_knots(c, nk, knots);
        ASSERT_EQ(nk, 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(knots[i], i < 4 ? 0.0 : 1.0) << i;
        delete[] knots;
        for (double u : {0.0, 0.25, 0.6, 1.0})
            expect_near(bs3_curve_position(u, c), curve_point(*sec, u), 1e-12, "as the section");
        bs3_curve_delete(c);
        EXPECT_EQ(b->make_cross_curve(nullptr), nullptr);
        // The parameter curve is the line v = 2.5 with its own parameter equal to u, so it runs in
        // step with the cross curve. Like the cross curve, it belongs to the caller, who deletes
        // it.
        bs2_curve p = b->make_cross_pcurve(2.5);
        ASSERT_NE(p, nullptr);
        for (double u : {0.0, 0.4, 1.0}) {
            par_pos const q = bs2_curve_position(u, p);
            EXPECT_NEAR(q.u, u, 1e-15);
            EXPECT_NEAR(q.v, 2.5, 1e-15);
        }
        bs2_curve_delete(p);
    }
}

// The contacts are placed at exactly RL and RR from S along unit directions, so n_L and n_R are
// the normals of the tangent lines. A corner X on both lines satisfies (X - P_L) % n_L = 0 and (X
// - P_R) % n_R = 0, % being the dot product.
TEST_F(VarBlendSectionTest, TheCornerLiesOnBothTangentLinesWithUnequalRadii) {
    auto b = blend();
    for (double angle : {40.0, 70.0, 120.0, 150.0}) {
        SCOPED_TRACE(angle);
        double const a = angle * M_PI / 180;
        // Directions n_L, n_R from the contacts to S, at the given angle.
        vector const nL(1, 0, 0), nR(cos(a), 0, sin(a));
        double const RL = 1.2, RR = 2.1;
        vector const S(0.3, 0.5, -0.2);
        auto s = slice_of(*b, still(S - RL * nL, S - RR * nR, S, RL, RR), 4.0, 0);
        std::unique_ptr<ratBez_section> sec(b->get_section(s.get(), 0));
        ASSERT_NE(sec, nullptr);
        // X from the stored inner point: 3 A_1 = P_L + 2 g X.
        double const g = (3 * sec->wts[0][1] - 1) / 2;
        // g is read back from the stored weight and X from the stored point, so the test relies on
        // no formula for the corner. Dividing by 2 g needs a weight above 1/3, which the chosen
        // angles, all well short of 180 degrees, provide.
        vector const X = (3 * sec->pts[0][1] - (S - RL * nL)) / (2 * g);
        EXPECT_NEAR((X - (S - RL * nL)) % nL, 0.0, 1e-12);
        EXPECT_NEAR((X - (S - RR * nR)) % nR, 0.0, 1e-12);
        // The same X from the right inner point.
        double const gR = (3 * sec->wts[0][2] - 1) / 2;
        expect_near((3 * sec->pts[0][2] - (S - RR * nR)) / (2 * gR), X, 1e-12, "the right inner point's corner");
    }
}

// Half the chord is c = 0.70711, so c^2 = 0.5, and the height is h = 0.2. The inner weight is (c^2
// - h^2) / (c^2 + h^2) = 0.46 / 0.54 = 0.85185, the cosine of half the arc's angle.
TEST_F(VarBlendSectionTest, TheRoundedChamferArc) {
    auto b = blend(new var_cross_section(ROUNDED_CHAMFER, 0.2, 0.2));
    vector const PL(1, 0, 0), PR(0, 0, 1), S(1, 0, 1);
    auto s = slice_of(*b, still(PL, PR, S, 1, 1), 4.0, 0);
    std::unique_ptr<ratBez_section> sec(b->get_section(s.get(), 0));
    ASSERT_NE(sec, nullptr);
    EXPECT_EQ(sec->n, 3);
    EXPECT_NEAR(sec->wts[0][1], 0.8518518518518517, 1e-15);
    vector const M = 0.5 * (PL + PR);
    // Dividing by the weight turns the homogeneous inner point into the real corner. Its distance
    // from the chord's middle is 2 h c^2 / (c^2 - h^2) = 0.2 / 0.46 = 0.43478.
    vector const X = sec->pts[0][1] / sec->wts[0][1];
    EXPECT_NEAR((X - M).len(), 0.4347826086956522, 1e-15);
    // At u = 0.5 the arc is h away from the chord's middle on the side turned from S: 0.5 - 0.2 /
    // sqrt(2) = 0.35858 in x and z.
    position const mid = curve_point(*sec, 0.5);
    expect_near(mid, position(0.35857864376269055, 0, 0.35857864376269055), 1e-15, "arc midpoint");
    EXPECT_NEAR((mid - pt(M)).len(), 0.2, 1e-15);
    EXPECT_GT((mid - pt(S)).len(), (pt(M) - pt(S)).len());
    // A circular arc: every point at one distance from the circle's centre on the bisector.
    double const rho = ((M - PL) % (M - PL) + 0.04) / 0.4;  // (c^2 + h^2) / 2h
    // The circle's radius is (0.5 + 0.04) / 0.4 = 1.35, so its centre lies 1.15 from the chord's
    // middle. S is only 0.70711 away, which is why the arc is not centred on S.
    position const C = pt(M) + (rho - 0.2) * normalise(S - M);
    for (double u : {0.1, 0.3, 0.8})
        EXPECT_NEAR((curve_point(*sec, u) - C).len(), rho, 1e-14) << u;
}

TEST_F(VarBlendSectionTest, ThumbweightsComeFromTheFormOrTheEllipticalRadius) {
    struct tcase {
        char const *what;
        var_cross_section *xs;
        var_radius *rad;
        bool from_radius;
    };
    tcase const cases[] = {
        {"thumbweights", new var_cross_section(THUMBWEIGHTS, 0.7, 1.3), nullptr, false},
        {"a circular form", new var_cross_section(CIRCULAR), nullptr, false},
        {"a rotated ellipse over an elliptical radius", new var_cross_section(ROTATED_ELLIPSE),
         new var_rad_rot_ellipse(2, 3, 1, 1.5, 0.2, 0.4, 1), true},
        {"a rotated ellipse over another radius", new var_cross_section(ROTATED_ELLIPSE), nullptr, false},
    };
    for (tcase const &c : cases) {
        SCOPED_TRACE(c.what);
        // The form's weights are read before the cross-section is handed to the blend, and serve
        // afterwards as the expected values.
        double const tl = c.xs->left_thumb(), tr = c.xs->right_thumb();
        auto b = blend(c.xs, c.rad);
        double l[4], r[4];
        b->eval_thumbweights(3.0, 3, l, r);
        if (c.from_radius) {
            double rl[4], rr[4], wl[4], wr[4];
            // The cast is valid only because from_radius is set solely on the row whose radius is
            // a var_rad_rot_ellipse. A new row with the flag set must use that type as well.
            static_cast<var_rad_rot_ellipse const *>(b->left_rad())->eval_all(3.0, 3, rl, rr, wl, wr);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(l[k], wl[k]) << k;
                EXPECT_EQ(r[k], wr[k]) << k;
            }
            // A weight that did not vary would make the comparison of derivatives above trivial,
            // so the slope is required to be nonzero.
            EXPECT_NE(l[1], 0.0);
        } else {
            EXPECT_EQ(l[0], tl);
            EXPECT_EQ(r[0], tr);
            for (int k = 1; k < 4; ++k)
                EXPECT_EQ(l[k] + r[k], 0.0);
        }
    }
}

// equal_radii chooses the shape's radii and with them the corner formula. elliptical gives the
// blend an elliptical radius, so that its thumbweights vary with v and add their own derivatives
// to the section.
struct dcase {
    char const *what;
    var_cross_section *xs;
    bool equal_radii;
    bool elliptical;
};

// Sections of every form on a moving slice.
std::vector<dcase> derivative_cases() {
    // The list is built anew on each call, because the blends of one test take over its
    // cross-sections and a second test needs fresh ones.
    return {
        {"general corner", nullptr, false, false},
        {"symmetric corner", nullptr, true, false},
        {"thumbweights", new var_cross_section(THUMBWEIGHTS, 0.6, 1.4), false, false},
        {"rotated ellipse", new var_cross_section(ROTATED_ELLIPSE), false, true},
        {"rounded chamfer", new var_cross_section(ROUNDED_CHAMFER, 0.1, 0.3), false, false},
        {"flat chamfer", new var_cross_section(ROUNDED_CHAMFER, 0.0, 0.0), false, false},
    };
}

// Level k is checked against the central difference of level k - 1, so the levels are verified in
// a chain that starts from the points and weights. With h = 1e-4 the truncation error is of the
// order of 1e-8, well inside the bound of 1e-6.
TEST_F(VarBlendSectionTest, VDerivativesOfEveryLevelAgreeWithDifferences) {
    for (dcase const &c : derivative_cases()) {
        SCOPED_TRACE(c.what);
        auto b = blend(c.xs, c.elliptical ? new var_rad_rot_ellipse(2, 3, 1, 1.5, 0.2, 0.4, 1) : nullptr);
        slice_shape const sh = moving(c.equal_radii);
        double const v = 1.5, h = 1e-4;
        auto s0 = slice_of(*b, sh, v), sp = slice_of(*b, sh, v + h), sm = slice_of(*b, sh, v - h);
        std::unique_ptr<ratBez_section> S0(b->get_section(s0.get(), 3)), Sp(b->get_section(sp.get(), 3)),
            Sm(b->get_section(sm.get(), 3));
        ASSERT_NE(S0, nullptr);
        ASSERT_NE(Sp, nullptr);
        ASSERT_NE(Sm, nullptr);
        ASSERT_EQ(S0->nd, 3);
        for (int k = 1; k <= 3; ++k)
            for (int i = 0; i < S0->n; ++i) {
                std::string const what = std::to_string(k) + " " + std::to_string(i);
                expect_near(S0->pts[k][i], (Sp->pts[k - 1][i] - Sm->pts[k - 1][i]) / (2 * h), 1e-6, what.c_str());
                EXPECT_NEAR(S0->wts[k][i], (Sp->wts[k - 1][i] - Sm->wts[k - 1][i]) / (2 * h), 1e-6) << what;
            }
        // A slice with fewer levels gives a section with as many.
        auto s1 = slice_of(*b, sh, v, 1);
        std::unique_ptr<ratBez_section> S1(b->get_section(s1.get(), 3));
        ASSERT_NE(S1, nullptr);
        EXPECT_EQ(S1->nd, 1);
    }
}

TEST_F(VarBlendSectionTest, EvaluationAgreesWithDifferencesOfTheRationalCurve) {
    for (dcase const &c : derivative_cases()) {
        SCOPED_TRACE(c.what);
        auto b = blend(c.xs, c.elliptical ? new var_rad_rot_ellipse(2, 3, 1, 1.5, 0.2, 0.4, 1) : nullptr);
        slice_shape const sh = moving(c.equal_radii);
        double const v = 1.5, h = 1e-4;
        // ASSERT_NE returns from the function it stands in and needs that function to return void,
        // so the results leave through P and d. A failed assertion ends only this call of the
        // lambda, not the test.
        auto jet = [&](double u, double w, position &P, vector d[3][4]) {
            auto s = slice_of(*b, sh, w);
            std::unique_ptr<ratBez_section> sec(b->get_section(s.get(), 3));
            ASSERT_NE(sec, nullptr);
            b->eval_section(sec.get(), u, 3, P, d[0], d[1], d[2]);
            // The point is the rational curve's.
            expect_near(P, curve_point(*sec, u), 1e-13, "point");
        };
        // At u = 0 the lower neighbour is u = -1e-4, just off the section. The rational formula
        // continues smoothly there; an evaluator that clamped u to the range would spoil the
        // difference.
        for (double u : {0.0, 0.35, 0.9}) {
            SCOPED_TRACE(u);
            position P, Pu1, Pu0, Pv1, Pv0;
            vector d[3][4], du1[3][4], du0[3][4], dv1[3][4], dv0[3][4];
            jet(u, v, P, d);
            jet(u + h, v, Pu1, du1);
            jet(u - h, v, Pu0, du0);
            jet(u, v + h, Pv1, dv1);
            jet(u, v - h, Pv0, dv0);
            expect_near(d[0][0], (Pu1 - Pu0) / (2 * h), 1e-6, "P_u");
            expect_near(d[0][1], (Pv1 - Pv0) / (2 * h), 1e-6, "P_v");
            // d[k - 1][i] has i derivatives in v and k - i in u. P_uv, at k = 2 and i = 1, is the
            // v-difference of P_u. The pure u-derivative has no v step to undo and is differenced
            // along u.
            for (int k = 2; k <= 3; ++k)
                for (int i = 0; i <= k; ++i) {
                    vector const diff = i > 0 ? (dv1[k - 2][i - 1] - dv0[k - 2][i - 1]) / (2 * h)
                                              : (du1[k - 2][0] - du0[k - 2][0]) / (2 * h);
                    expect_near(d[k - 1][i], diff, 2e-5, (std::to_string(k) + " " + std::to_string(i)).c_str());
                }
        }
    }
}

TEST_F(VarBlendSectionTest, TheGeneralCornerNeverDividesByZero) {
    // A vanishing left radius, or directions (nearly) alike with unequal radii: the general
    // corner would divide by R_L or by c^2 - 1; the symmetric one stands in.
    struct zcase {
        char const *what;
        vector nL, nR;
        double RL, RR;
    };
    zcase const cases[] = {
        {"a zero left radius", vector(1, 0, 0), normalise(vector(1, 0, 1)), 0.0, 1.0},
        {"equal directions", vector(1, 0, 0), vector(1, 0, 0), 1.0, 2.0},
        {"directions within resnor", vector(1, 0, 0), normalise(vector(1, 0, 1e-6)), 1.0, 2.0},
    };
    auto b = blend();
    vector const S(0.5, 0.5, 0.5);
    for (zcase const &c : cases) {
        SCOPED_TRACE(c.what);
        // With a zero radius the contact would fall on S and its direction would be undefined. It
        // is moved down by 0.5, so the first row's left direction becomes (0, 0, 1) and the cosine
        // with the right one is 0.70711.
        vector const PL = S - c.RL * c.nL - vector(0, 0, c.RL == 0.0 ? 0.5 : 0.0);
        vector const PR = S - c.RR * c.nR;
        auto s = slice_of(*b, still(PL, PR, S, c.RL, c.RR), 4.0, 0);
        std::unique_ptr<ratBez_section> sec;
        // The section is built under trapped(), which must report 0, so a division by zero counts
        // as a failure even if a section were returned.
        EXPECT_EQ(trapped([&] { sec.reset(b->get_section(s.get(), 0)); }), 0);
        ASSERT_NE(sec, nullptr);
        unit_vector const nl = normalise(S - PL), nr = normalise(S - PR);
        double const cs = nl % nr;
        // The symmetric corner is reckoned from S. For equal directions the cosine is 1, so X is
        // the chord's middle (-1, 0.5, 0.5) and g = 1.
        vector const X = S + (2.0 / (1 + cs)) * (0.5 * (PL + PR) - S);
        double const g = sqrt((1 + cs) / 2);
        expect_near(sec->pts[0][1], (PL + 2 * g * X) / 3, 1e-12, "the symmetric corner");
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(std::isfinite(sec->pts[0][i].len()) && std::isfinite(sec->wts[0][i])) << i;
    }
}

// The rows fail for different reasons: no solved slice, a form with no section, parallel end
// tangents, or a bulge without a direction. In the last row S is (0.5, 0, 0.5), the chord's own
// middle, so S - M is zero and gives no side for the arc.
TEST_F(VarBlendSectionTest, SlicesWithoutASection) {
    struct ncase {
        char const *what;
        var_cross_section *xs;
        slice_shape shape;
        int levels;
        bool null_slice;
    };
    slice_shape const good = still(vector(1, 0, 0), vector(0, 0, 1), vector(1, 0, 1), 1, 1);
    ncase const cases[] = {
        {"a null slice", nullptr, good, 0, true},
        {"an unsolved slice", nullptr, good, -1, false},
        {"form -1", new var_cross_section(UNKNOWN_FORM), good, 0, false},
        {"form 4", new var_cross_section(G2_CONTINUOUS), good, 0, false},
        {"form 5", new var_cross_section(FLAT_CHAMFER), good, 0, false},
        {"form -9999", new var_cross_section(cross_section_forms(-9999)), good, 0, false},
        {"contacts facing each other", nullptr, still(vector(0, 0, 0), vector(2, 0, 0), vector(1, 0, 0), 1, 1), 0,
         false},
        {"a chamfer as high as half its chord", new var_cross_section(ROUNDED_CHAMFER, sqrt2 / 2, sqrt2 / 2), good, 0,
         false},
        {"a chord middle at the spine point", new var_cross_section(ROUNDED_CHAMFER, 0.2, 0.2),
         still(vector(1, 0, 0), vector(0, 0, 1), vector(0.5, 0, 0.5), 1, 1), 0, false},
    };
    for (ncase const &c : cases) {
        SCOPED_TRACE(c.what);
        auto b = blend(c.xs);
        // The slice is built for the null row too; only the argument passed on is null.
        auto s = slice_of(*b, c.shape, 2.0, c.levels);
        EXPECT_EQ(b->get_section(c.null_slice ? nullptr : s.get(), 0), nullptr);
        // The surface evaluation then fails.
    }
}

}  // namespace

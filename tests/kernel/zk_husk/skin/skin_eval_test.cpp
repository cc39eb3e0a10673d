// The skin surface's evaluation against closed forms: the blend of two and three sections in
// ISO and arc-length mode, the cross tangents of lofts, the matching of end derivatives, the
// span search and the arc-length knots; partials against differences of the points.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/skin/skin_vknots.h"
#include "tests/kernel/zk_husk/skin/skin_fixtures.h"

namespace {

using namespace skin_surface_test;

// Checks whole surfaces through their public evaluation. Most cases build a skin from sections
// whose blend can be worked out by hand; the rest compare partials with differences of the
// surface's own points, so a wrong closed form and a wrong derivative show up separately.
class SkinEvalTest : public SplsurTest {};

// Takes the knots by value, so the array handed to the constructor dies when this returns and a
// caller's list is left alone even in arc-length mode, where the surface rewrites its knots. The
// result is a bare new object: callers hand it to a spline or delete it.
skin_spl_sur *skin_of(sections &s, std::vector<double> knots, int arc = 0) {
    return new skin_spl_sur(arc, s.count(), s.data(), knots.data());
}

struct point_case {
    char const *name;
    // Chooses the section set and so the knot count: F3 needs three knots, F2 two.
    int three;  // F3 when set, else F2
    std::vector<double> knots;
    int arc;
    double u, v;
    position P;
    vector Pv;  // by the Bezier control points c0, c0 + D n0 / 3, c1 - D n1 / 3, c1
};

// Worked row, F2 over knots 0 and 2 at v = 0.5: t = 0.25 and both cross tangents are the chord (0,
// 3, 1). The weights are 0.15625 for c1, 2/3 * 0.421875 = 0.28125 for n0 and -2/3 * 0.140625 =
// -0.09375 for n1. They sum to 0.34375, so y = 3 * 0.34375 = 1.03125 and z = 0.34375.
TEST_F(SkinEvalTest, PointsAndCrossDerivativesFollowTheBlend) {
    point_case const cases[] = {
        {"F2 unit knots", 0, {0, 1}, 0, 0.3, 0.6, position(0.6, 1.8, 0.6), vector(0, 3, 1)},
        {"F2 wide knots, middle", 0, {0, 2}, 0, 0.7, 1.0, position(1.4, 1.5, 0.5), vector(0, 0.75, 0.25)},
        {"F2 wide knots, quarter", 0, {0, 2}, 0, 0.2, 0.5, position(0.4, 1.03125, 0.34375), vector(0, 1.3125, 0.4375)},
        {"F2 wide knots, start: the chord", 0, {0, 2}, 0, 0.9, 0.0, position(1.8, 0, 0), vector(0, 3, 1)},
        {"F2 arc is iso", 0, {0, 2}, 1, 0.2, 0.5, position(0.4, 1.03125, 0.34375), vector(0, 1.3125, 0.4375)},
        {"F3 iso, first span", 0 + 1, {0, 1, 3}, 0, 0.25, 0.4, position(0.5, 0.4, 0), vector(0, 1, 0)},
        {"F3 iso, second span", 1, {0, 1, 3}, 0, 0.75, 2.2, position(1.5, 2.2, 0), vector(0, 1, 0)},
        {"F3 iso, last knot", 1, {0, 1, 3}, 0, 0.5, 3.0, position(1.0, 3.0, 0), vector(0, 1, 0)},
        {"F3 iso, uneven knots", 1, {0, 2, 3}, 0, 0.4, 1.0, position(0.8, 0, 0), vector(0, 0.5, 0)},
        {"F3 arc, uneven knots", 1, {0, 2, 3}, 1, 0.4, 1.0, position(0.8, 1, 0), vector(0, 1, 0)},
    };
    for (point_case const &c : cases) {
        SCOPED_TRACE(c.name);
        sections s = c.three ? f3() : f2();
        spline hold(skin_of(s, c.knots, c.arc));
        skin_spl_sur const *k = static_cast<skin_spl_sur const *>(hold.get_spl_sur());
        evaluated const e = eval_all(*k, c.u, c.v);
        expect_same_point(e.P, c.P, 1e-12);
        expect_vec(e.d1[0], vector(2, 0, 0), 1e-9, "Pu");
        expect_vec(e.d1[1], c.Pv, 1e-9, "Pv");
        // The sections are parallel lines at equal speed, so the chord between two of them is the
        // same at every u. Even in arc-length mode the knots then stand still as u changes, and
        // both Puu and Puv vanish.
        expect_vec(e.d2[0], vector(0, 0, 0), 1e-7, "Puu");
        expect_vec(e.d2[1], vector(0, 0, 0), 1e-7, "Puv");
        // Straight in v where the control points are evenly spaced.
        if (c.knots[1] == 1)
            expect_vec(e.d2[2], vector(0, 0, 0), 1e-9, "Pvv");
    }
}

// In arc-length mode the interior knots are an output of evaluation. The chords of F3 are 1 and 2
// out of 3, so over the range 0 to 3 the middle knot moves from the given 2 to 3 * 1 / 3 = 1,
// while the end knots keep their values.
TEST_F(SkinEvalTest, ArcLengthEvaluationRewritesTheInteriorKnots) {
    sections s = f3();
    spline hold(skin_of(s, {0, 2, 3}, 1));
    skin_spl_sur const *k = static_cast<skin_spl_sur const *>(hold.get_spl_sur());
    // Has to come before the knots are read: the expected 1 is the value this evaluation puts
    // there, at this u.
    k->eval_position(par_pos(0.3, 1.0));
    double const *kn = k->get_v_knots();
    EXPECT_EQ(kn[0], 0.0);
    EXPECT_EQ(kn[1], 1.0);
    EXPECT_EQ(kn[2], 3.0);
    EXPECT_DOUBLE_EQ(k->fitol(), 0.001);
}

// Central differences of the surface's points and first partials.
void expect_consistent(spl_sur const &s, double u, double v, double tol) {
    // The point must lie further than h from a knot. The blend is a separate cubic in each span,
    // joined with equal tangents but not equal second derivatives, so a difference taken across a
    // knot would not match dvv.
    double const h = 1e-5;
    evaluated const e = eval_all(s, u, v);
    position const pu1 = s.eval_position(par_pos(u + h, v)), pu0 = s.eval_position(par_pos(u - h, v));
    position const pv1 = s.eval_position(par_pos(u, v + h)), pv0 = s.eval_position(par_pos(u, v - h));
    expect_vec(e.d1[0], (pu1 - pu0) / (2 * h), tol, "du");
    expect_vec(e.d1[1], (pv1 - pv0) / (2 * h), tol, "dv");
    // Second partials are differenced from the analytic first partials, not from points: dividing
    // a second difference of points by h * h = 1e-10 would magnify rounding far beyond the
    // tolerance. They depend on the first partials being right, which the two checks above
    // establish.
    evaluated const a = eval_all(s, u + h, v), b = eval_all(s, u - h, v);
    evaluated const c = eval_all(s, u, v + h), d = eval_all(s, u, v - h);
    expect_vec(e.d2[0], (a.d1[0] - b.d1[0]) / (2 * h), 20 * tol, "duu");
    expect_vec(e.d2[1], (c.d1[0] - d.d1[0]) / (2 * h), 20 * tol, "duv");
    expect_vec(e.d2[2], (c.d1[1] - d.d1[1]) / (2 * h), 20 * tol, "dvv");
}

// Sections (2u, 0, 0), (2u, 1, 0) and (2u, 2 + u, 0), whose chord lengths vary with u.
sections fanned() {
    // The last argument is the speed along the direction, so (2, 1, 0) at sqrt(5) moves by exactly
    // (2, 1, 0) per unit of u. All three sections therefore share x = 2u, and the chords run
    // straight along y with lengths 1 and 1 + u.
    sections s;
    s.add(line(position(0, 0, 0), vector(1, 0, 0), 2));
    s.add(line(position(0, 1, 0), vector(1, 0, 0), 2));
    s.add(line(position(0, 2, 0), vector(2, 1, 0), sqrt(5.0)));
    return s;
}

TEST_F(SkinEvalTest, PartialsAreDerivativesOfThePoints) {
    struct derivative_case {
        char const *name;
        int arc;
        double u, v;
    };
    derivative_case const cases[] = {
        {"iso, first span", 0, 0.4, 0.5}, {"iso, last span", 0, 0.6, 2.1},
        {"arc, first span", 1, 0.4, 0.7}, {"arc, last span", 1, 0.55, 2.4},
    };
    for (derivative_case const &c : cases) {
        SCOPED_TRACE(c.name);
        sections s = fanned();
        spline hold(skin_of(s, {0, 1, 3}, c.arc));
        expect_consistent(*hold.get_spl_sur(), c.u, c.v, 1e-4);
    }
}

// Each triple holds a knot, its first and its second u-derivative. From 3 / (2 + u) these are -3 /
// (2 + u)^2 and 6 / (2 + u)^3: at u = 0.5 that gives 1.2, -0.48 and 0.384. The derivatives get a
// far wider tolerance than the value, which must be exact to rounding.
TEST_F(SkinEvalTest, ArcLengthKnotTriplesByDifferences) {
    sections s = fanned();
    ENTITY_LIST list;
    for (curve *c : s.ptrs)
        list.add(reinterpret_cast<ENTITY *>(c));
    struct triple_case {
        double u;
        double value, d1, d2;
        double tol;
    };
    // Knot 1 is 3 / (2 + u).
    triple_case const cases[] = {
        {0.5, 1.2, -0.48, 0.384, 1e-6},
        {0.0, 1.5, -0.75, 0.75, 1e-5},
        {1.0, 1.0, -1.0 / 3.0, 2.0 / 9.0, 1e-5},
    };
    for (triple_case const &c : cases) {
        SCOPED_TRACE(c.u);
        // The starting values 9 and 7 differ from every expected result, so an output that is not
        // written can be told from one that is. The last check relies on this: t3 must still hold
        // 7.
        double t0[3] = {9, 9, 9}, t1[3] = {9, 9, 9}, t2[3] = {9, 9, 9}, t3[3] = {7, 7, 7};
        zk_calculate_vknots_dervs(c.u, list, 3, 0, 0.0, 3.0, t0, t1, t2, t3);
        EXPECT_NEAR(t1[0], c.value, 1e-12);
        EXPECT_NEAR(t1[1], c.d1, c.tol);
        EXPECT_NEAR(t1[2], c.d2, c.tol);
        EXPECT_EQ(t0[0], 0.0);
        EXPECT_NEAR(t0[1], 0.0, 1e-9);
        EXPECT_EQ(t2[0], 3.0);
        EXPECT_EQ(t3[0], 7.0);  // not written for span 0
    }
    // The count argument decides, not the length of the list, which still holds three curves. With
    // two sections there is no interior knot to place, so the output is just the two range ends,
    // exactly as given.
    double out[3] = {0, 0, 0};
    zk_recalculate_vknots(0.5, list, 2, 0.25, 4.0, out);
    EXPECT_EQ(out[0], 0.25);
    EXPECT_EQ(out[1], 4.0);
    // Coincident section points count a chord of resfit.
    sections same;
    // The first two sections coincide, so their chord has length zero at every u. Counted as zero
    // it would put knot 1 on top of knot 0 and leave a span of no width to divide by.
    same.add(line(position(0, 0, 0), vector(1, 0, 0), 2));
    same.add(line(position(0, 0, 0), vector(1, 0, 0), 2));
    same.add(line(position(0, 1, 0), vector(1, 0, 0), 2));
    ENTITY_LIST l2;
    for (curve *c : same.ptrs)
        l2.add(reinterpret_cast<ENTITY *>(c));
    double o3[3] = {0, 0, 0};
    zk_recalculate_vknots(0.5, l2, 3, 0.0, 1.0, o3);
    // The chords count as resfit and 1, scaled to the range 0 to 1. The knot lands barely above 0,
    // and the check that follows holds the rule that matters: knots stay strictly increasing.
    EXPECT_DOUBLE_EQ(o3[1], resfit / (resfit + 1.0));
    EXPECT_GT(o3[1], 0.0);
}

// A value on an interior knot belongs to the span below it: v = 1 gives span 0, not 1. Values
// beyond the knots are clamped to the end spans, so -1 gives 0 and 4 gives 1. The trace line
// appears only for values strictly inside the knot range.
TEST_F(SkinEvalTest, SpanSearchAndItsTrace) {
    double const knots[3] = {0, 1, 3};
    struct span_case {
        double v;
        int span;
        bool traced;
    };
    span_case const cases[] = {{-1, 0, false}, {0, 0, false}, {1, 0, true},
                               {2, 1, true},   {3, 1, false}, {4, 1, false}};
    // The trace level is shared by the whole module. It must be put back after each case, or later
    // tests would write traces of their own.
    unsigned const old = surface_module_header.level;
    for (span_case const &c : cases) {
        SCOPED_TRACE(c.v);
        // Both the debug file and the level are restored inside the callback, while the stream it
        // was lent is still the current one. The check in between must stay an EXPECT: a failing
        // ASSERT would return from the callback at once and skip the restoring.
        std::string const text = obri_test::written([&](FILE *fp) {
            FILE *was = get_debug_file_ptr();
            set_debug_file_ptr(fp);
            surface_module_header.level = 30;
            EXPECT_EQ(zk_find_vind(c.v, knots, 3), c.span);
            surface_module_header.level = old;
            set_debug_file_ptr(was);
        });
        EXPECT_EQ(text, c.traced ? "zk_find_vind returns : " + std::to_string(c.span) + "\n" : "");
    }
    // One knot bounds no span at all, and the answer is -1 instead of a clamped index.
    double const one[1] = {2};
    EXPECT_EQ(zk_find_vind(3, one, 1), -1);
}

// The start and end arrays ask for the length of Pu at the two ends of each section. Section 0 has
// natural length 2 and asks for 4, and gets half the difference: 2 + (4 - 2) / 2 = 3. Section 1
// asks for the 2 it already has.
TEST_F(SkinEvalTest, MatchedEndsHalveTheDifferenceOfDerivativeLengths) {
    sections s = f2();
    double knots[2] = {0, 1};
    double start[2] = {4, 2}, end[2] = {4, 2};
    spline hold(new skin_spl_sur(0, 2, s.data(), knots, start, end));
    skin_spl_sur const *k = static_cast<skin_spl_sur const *>(hold.get_spl_sur());
    ASSERT_TRUE(k->has_natural_derivs());
    evaluated const e0 = eval_all(*k, 0.0, 0.0);
    EXPECT_NEAR(e0.d1[0].len(), 3.0, 1e-12);
    // Changing the end speeds only alters how u runs along the section. Its end points must stay
    // where they were, at (0, 0, 0) and (2, 0, 0).
    expect_same_point(e0.P, position(0, 0, 0), 1e-14);
    expect_same_point(k->eval_position(par_pos(1.0, 0.0)), position(2, 0, 0), 1e-14);
    EXPECT_NEAR(eval_all(*k, 1.0, 0.0).d1[0].len(), 3.0, 1e-12);
    // The other section agrees within resnor and is sampled at s + uL.
    expect_same_point(k->eval_position(par_pos(0.3, 1.0)), position(0.6, 3, 1), 1e-14);
    expect_consistent(*k, 0.3, 0.4, 1e-5);
    // Lengths equal to the natural ones drop both arrays.
    double nat[2] = {2, 2};
    sections s2 = f2();
    spline plain(new skin_spl_sur(0, 2, s2.data(), knots, nat, nat));
    EXPECT_FALSE(static_cast<skin_spl_sur const *>(plain.get_spl_sur())->has_natural_derivs());
}

// One loft whose tangent plane touches section 0 only. Pv0 shows the plane's influence, while Pv1
// must remain the chord (0, 3, 1). The midpoint depends on both, which ties the two tangents to
// the blended position.
struct tangent_case {
    char const *name;
    int perpendicular;
    double u;
    vector Pv0, Pv1;
    double y_half, z_half;  // P(u, 0.5)
};

// With unit knots the tangents weigh 1/8 and -1/8 at v = 0.5, and the sections give y = 1.5, z =
// 0.5. Perpendicular: y = 1.5 + (1/3 - 3) / 8 = 7/6 and z = 0.5 - 1/8 = 0.375. In the skin case
// the chord is turned into the plane but keeps its length sqrt(10), about 3.162.
TEST_F(SkinEvalTest, CrossTangentsFromATangentSurface) {
    tangent_case const cases[] = {
        {"perpendicular", 1, 0.4, vector(0, 1.0 / 3.0, 0), vector(0, 3, 1), 7.0 / 6.0, 0.375},
        {"perpendicular at the start", 1, 0.0, vector(0, 1.0 / 3.0, 0), vector(0, 3, 1), 7.0 / 6.0, 0.375},
        {"perpendicular at the end", 1, 1.0, vector(0, 1.0 / 3.0, 0), vector(0, 3, 1), 7.0 / 6.0, 0.375},
        {"skin", 0, 0.4, vector(0, 3.1622776601683795, 0), vector(0, 3, 1), 1.5 + 0.125 * (3.1622776601683795 - 3),
         0.5 - 0.125},
    };
    for (tangent_case const &c : cases) {
        SCOPED_TRACE(c.name);
        sections s = f2();
        double knots[2] = {0, 1};
        // Made anew for each case: a loft that is built successfully takes over its tangent
        // surfaces, so the plane is not deleted here and must not be shared between two lofts.
        surface *surfs[2] = {new plane(position(0, 0, 0), unit_vector(0, 0, -1)), nullptr};
        spline hold(new skin_spl_sur(0, c.perpendicular, 2, s.data(), knots, nullptr, nullptr, surfs, nullptr));
        skin_spl_sur const *k = static_cast<skin_spl_sur const *>(hold.get_spl_sur());
        EXPECT_TRUE(k->has_tangent_surfaces());
        expect_vec(eval_all(*k, c.u, 0).d1[1], c.Pv0, 1e-9, "Pv at section 0");
        expect_vec(eval_all(*k, c.u, 1).d1[1], c.Pv1, 1e-9, "Pv at section 1");
        expect_same_point(k->eval_position(par_pos(c.u, 0.5)), position(2 * c.u, c.y_half, c.z_half), 1e-9);
    }
}

TEST_F(SkinEvalTest, FixedTangentsTurnedIntoASkinTangentSurfaceAreScaled) {
    // Through the skin data restored from a record: a fixed tangent with a SKIN surface.
    sections s = f2();
    double knots[2] = {0, 1};
    // The factors go by section. The plane belongs to section 1, whose factor is 1, so the tangent
    // expected there has the plain chord length sqrt(10); the 2 goes with section 0, which has no
    // tangent surface.
    double factors[2] = {2, 1};
    // An estimate against w1 x N (here (0, 2, 0)) is reversed before it is turned.
    sections r;
    r.add(line(position(0, 3, 1), vector(1, 0, 0), 2));
    r.add(line(position(0, 0, 0), vector(1, 0, 0), 2));
    surface *surfs[2] = {nullptr, new plane(position(0, 0, 0), unit_vector(0, 0, -1))};
    spline hold(new skin_spl_sur(0, 0, 2, r.data(), knots, nullptr, nullptr, surfs, factors));
    skin_spl_sur const *k = static_cast<skin_spl_sur const *>(hold.get_spl_sur());
    // The chord (0, -3, -1) points against (0, 2, 0): reversed, turned, kept at its length.
    expect_vec(eval_all(*k, 0.5, 1).d1[1], vector(0, sqrt(10.0), 0), 1e-9);
    expect_consistent(*k, 0.5, 0.5, 1e-5);
    (void)s;
}

// Combines the two sources of u-dependence, moving arc-length knots and a cross tangent taken from
// a surface, in both tangent modes. The middle knot is 3 / 2.45, about 1.22, at u = 0.45, so v =
// 0.6 tests the span next to the plane and v = 2.2 the one away from it.
TEST_F(SkinEvalTest, CurvedTangentSurfacePartialsAreDerivativesOfThePoints) {
    for (int perp : {1, 0}) {
        SCOPED_TRACE(perp);
        sections s;
        s.add(line(position(0, 0, 0), vector(1, 0, 0), 2));
        s.add(line(position(0, 1, 0), vector(1, 0, 0), 2));
        s.add(line(position(0, 2, 0), vector(2, 1, 0), sqrt(5.0)));
        double knots[3] = {0, 1, 3};
        // A tilted plane at the first section, its normal away from the sections' plane.
        surface *surfs[3] = {new plane(position(0, 0, 0), normalise(vector(0, 1, -2))), nullptr, nullptr};
        spline hold(new skin_spl_sur(1, perp, 3, s.data(), knots, nullptr, nullptr, surfs, nullptr));
        expect_consistent(*hold.get_spl_sur(), 0.45, 0.6, 2e-4);
        expect_consistent(*hold.get_spl_sur(), 0.45, 2.2, 2e-4);
    }
}

// A refused construction raises an error instead of returning an object, so the delete in each
// callback runs only if the refusal fails to happen. A single section is turned down with the
// skin's own error; equal and falling knots both give the spline library's.
TEST_F(SkinEvalTest, OneSectionAndRepeatedKnotsAreRefused) {
    sections one;
    one.add(line(position(0, 0, 0), vector(1, 0, 0), 2));
    double k1[1] = {0};
    EXPECT_EQ(obri_test::trapped([&] { delete new skin_spl_sur(0, 1, one.data(), k1); }), skin_error("BAD_UV_VALUE"));
    struct knots_case {
        std::vector<double> knots;
    };
    for (std::vector<double> knots : {std::vector<double>{0, 1, 1}, std::vector<double>{0, 2, 1}}) {
        sections s = f3();
        EXPECT_EQ(obri_test::trapped([&] { delete new skin_spl_sur(0, 3, s.data(), knots.data()); }),
                  obri_test::error_number("outside/nurbkit", "BS_BAD_KNOTS"));
    }
    // A refused loft leaves its tangent surfaces with the caller.
    sections s = f3();
    // Knots 0, 0, 1 make the constructor fail after it has been given the plane. The plane is held
    // by a unique_ptr because on failure the caller still owns it; a constructor that freed it
    // would cause a second delete here.
    std::vector<double> bad = {0, 0, 1};
    std::unique_ptr<surface> mine(new plane(position(0, 0, 0), unit_vector(0, 0, 1)));
    surface *surfs[3] = {mine.get(), nullptr, nullptr};
    EXPECT_NE(obri_test::trapped([&] {
                  delete new skin_spl_sur(0, 1, 3, s.data(), bad.data(), nullptr, nullptr, surfs, nullptr);
              }),
              0);
    // Touches the plane after the failed construction, so a memory checker would report it if the
    // constructor had freed it.
    EXPECT_NE(mine->type_name(), nullptr);
}

// A line whose evaluation raises the armed error (0: none).
int raise_in_line = 0;
// A line of speed 1 over [0, 2], so it covers the same points as F2's first section. It behaves as
// an ordinary straight until the global above is set, which lets one test build a surface quietly
// and then make its evaluation fail.
class raising_line : public straight {
public:
    raising_line() : straight(position(0, 0, 0), unit_vector(1, 0, 0), 1.0) { limit(interval(0, 2)); }
    // Surfaces work on copies of their sections. Without this override a copy would be a plain
    // straight, and the armed error would not be raised from inside the surface.
    curve *make_copy() const override { return new raising_line(*this); }
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override {
        // Raised before any output is written, as a curve failing at the very start of its
        // evaluation would.
        if (raise_in_line != 0)
            sys_error(raise_in_line);
        return straight::evaluate(t, P, derivs, nd, side);
    }
};

// Construction evaluates the sections too, as the last part shows, so the first surface has to be
// built before the error is armed. The error must come out with its own number, not replaced by a
// skin error.
TEST_F(SkinEvalTest, ErrorsInsideAnEvaluationPassThrough) {
    sections s;
    s.add(new raising_line);
    s.add(line(position(0, 3, 1), vector(1, 0, 0), 2));
    spline hold(skin_of(s, {0, 1}));
    int const planted = curve_error("UNIMPLEMENTED_CURVE");
    raise_in_line = planted;
    EXPECT_EQ(obri_test::trapped([&] { eval_all(*hold.get_spl_sur(), 0.5, 0.5); }), planted);
    raise_in_line = 0;
    // The same surface is used again once the error is disarmed: a failed evaluation must not
    // leave it in a state that spoils the next one. u = 0.5 maps to parameter 1 on the line, hence
    // x = 1.
    expect_same_point(hold.get_spl_sur()->eval_position(par_pos(0.5, 0.5)), position(1, 1.5, 0.5), 1e-12);
    EXPECT_EQ(obri_test::trapped([&] { hold.get_spl_sur()->eval_position(par_pos(NAN, 0.5)); }),
              skin_error("BAD_UV_VALUE"));
    // A constructor whose approximation meets the error frees its copies and raises it.
    raise_in_line = planted;
    sections t;
    t.add(new raising_line);
    t.add(line(position(0, 3, 1), vector(1, 0, 0), 2));
    EXPECT_EQ(obri_test::trapped([&] { delete skin_of(t, {0, 1}); }), planted);
    raise_in_line = 0;
}

}  // namespace

namespace {

using namespace skin_surface_test;

class SkinTangentSurfaceTest : public SplsurTest {};

// One-sided differences where the surface ends in u.
void expect_consistent_at_end(spl_sur const &s, double u, double v, double tol) {
    // The step points into the surface: forwards from u = 0, backwards from u = 1. Because h
    // carries the sign, one formula serves both ends.
    double const h = u > 0.5 ? -1e-5 : 1e-5;
    evaluated const e = eval_all(s, u, v);
    position const p0 = s.eval_position(par_pos(u, v)), p1 = s.eval_position(par_pos(u + h, v)),
                   p2 = s.eval_position(par_pos(u + 2 * h, v));
    // The three-point one-sided formula (4a - b) / (2h) is exact for parabolas: for u * u at 0, a
    // = h * h and b = 4 * h * h, which cancel to the true slope 0. A plain two-point difference
    // would be off by an amount proportional to h.
    vector const a = p1 - p0, b = p2 - p0;
    expect_vec(e.d1[0], (4.0 * a - b) / (2 * h), tol, "du");
}

// A plane has one normal, so lofts from planes cannot show whether the normal's own change along
// the section enters the partials. The sphere supplies that change, and the ends u = 0 and 1 are
// where differences can reach to one side only.
TEST_F(SkinTangentSurfaceTest, NormalsAlongASectionVaryAndTheirDerivativesAreOneSidedAtTheEnds) {
    for (int perp : {1, 0}) {
        SCOPED_TRACE(perp);
        sections s = f2();
        double knots[2] = {0, 1};
        // A sphere below the first section: its normal turns along the section.
        surface *surfs[2] = {new sphere(position(1, 0, -5), 5.0), nullptr};
        spline hold(new skin_spl_sur(0, perp, 2, s.data(), knots, nullptr, nullptr, surfs, nullptr));
        spl_sur const *k = hold.get_spl_sur();
        // At u = 0.5 the section touches the top of the sphere at (1, 0, 0). At u = 0.1 it is 0.8
        // away in x, where the normal leans sideways, so the two cross tangents must differ.
        evaluated const a = eval_all(*k, 0.1, 0.0), b = eval_all(*k, 0.5, 0.0);
        EXPECT_GT((a.d1[1] - b.d1[1]).len(), 1e-3);  // the cross tangent follows the normal
        expect_consistent(*k, 0.5, 0.3, 1e-4);
        for (double u : {0.0, 1.0}) {
            SCOPED_TRACE(u);
            expect_consistent_at_end(*k, u, 0.3, 1e-4);
            expect_consistent_at_end(*k, u, 0.0, 1e-4);
        }
    }
}

// Level 10 gives only the heading lines and level 30 adds the section data, weights and partials.
// The absent list makes sure the detail does not leak into the lower level. At v = 0.5 over unit
// knots t is 0.5, which gives the weights 1/8, 3/8, 3/8, 1/8.
TEST_F(SkinTangentSurfaceTest, TraceLinesOfAnEvaluation) {
    sections s = f2();
    double knots[2] = {0, 1};
    surface *surfs[2] = {new plane(position(0, 0, 0), unit_vector(0, 0, -1)), nullptr};
    spline hold(new skin_spl_sur(0, 1, 2, s.data(), knots, nullptr, nullptr, surfs, nullptr));
    unsigned const old = surface_module_header.level;
    struct trace_case {
        unsigned level;
        std::vector<std::string> present, absent;
    };
    trace_case const cases[] = {
        {10, {"skin_spl_sur::eval for par_pos", "skin_spl_sur::eval a Loft surface\n"}, {"\tc0\t:\t", "Bernstein"}},
        {30,
         {"\tc0\t:\t", "\tn0\t:\t", "\n\tc1\t:\t", "\tn1\t:\t", "\tt : 0.500000, Bernstein : 0.125000,0.375000,0.375000,0.125000\n",
          "Position computed is : ", "First partials computed are : \n", "\t du\t: ", "\t var\t: ", "\t dv\t: ",
          "Second partials computed are : \n", "\t duu\t: ", "\t duv\t: ", "\t dvv\t: "},
         {}},
    };
    for (trace_case const &c : cases) {
        SCOPED_TRACE(c.level);
        std::string const text = obri_test::written([&](FILE *fp) {
            FILE *was = get_debug_file_ptr();
            set_debug_file_ptr(fp);
            surface_module_header.level = c.level;
            eval_all(*hold.get_spl_sur(), 0.5, 0.5);
            surface_module_header.level = old;
            set_debug_file_ptr(was);
        });
        for (std::string const &p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << p;
        for (std::string const &p : c.absent)
            EXPECT_EQ(text.find(p), std::string::npos) << p;
    }
}

// The constructor refuses a single section, so such a surface can only be reached by restoring
// one. The record is saved from a good surface and cut down as text, which ties the test to the
// exact layout of the saved form.
TEST_F(SkinTangentSurfaceTest, ARestoredSingleSectionAnswersBadValues) {
    // The record of a one-section skin, made by hand from a good record of two.
    sections s = f2();
    double knots[2] = {0, 1};
    spline hold(new skin_spl_sur(0, 2, s.data(), knots));
    std::string text = saved_text(300, [&] { save_subtype(hold.get_spl_sur()); });
    size_t const two = text.find("SKIN 2");
    ASSERT_NE(two, std::string::npos);
    // The replacement has the same length as what it replaces, so only the count changes. The
    // second section's entry must then go as well, or the reader would take its fields for
    // whatever follows the sections.
    text.replace(two, 6, "SKIN 1");
    size_t const second = text.find("-1 -1 -1 -1 1");
    size_t const after = text.find("null_surface 0", second);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(after, std::string::npos);
    // Erases from the start of the second section's entry through its closing "null_surface 0";
    // the 14 is the length of that text.
    text.erase(second, after + 14 - second);
    FILE *fp = tmpfile();
    fputs(text.c_str(), fp);
    rewind(fp);
    {
        // The inner block ends the reader and the restored surface before the stream beneath them
        // is closed. The version set below must be the 300 the record was saved with, since the
        // reader has to expect the same layout.
        QtxFile file(fp);
        set_savres_file(&file);
        set_versions(300);
        spline back = restored_definition();
        set_savres_file(nullptr);
        ASSERT_NE(back.get_spl_sur(), nullptr);
        EXPECT_EQ(static_cast<skin_spl_sur const *>(back.get_spl_sur())->get_num_curves(), 1);
        // Below, on and above the knot alike: a lone section has no partner to blend with, so no v
        // has an answer. The error comes from evaluating, not from restoring.
        for (double v : {-1.0, 0.0, 2.0})
            EXPECT_EQ(obri_test::trapped([&] { back.get_spl_sur()->eval_position(par_pos(0.5, v)); }),
                      skin_error("BAD_UV_VALUE"));
    }
    fclose(fp);
}

}  // namespace

// The three operations the evaluation is made of: the section data (iso and arc-length) and
// the blend weights, each against closed forms, and the evaluation as their blend.
namespace {

using namespace skin_surface_test;

// Takes the evaluation apart: section data and weights are checked separately, and the last test
// puts them together again. A failure there alone points at the summing, not at the parts.
class SkinEvalPartsTest : public SplsurTest {};

// The reference is only good while the spline holding the surface lives, so tests keep the holder
// in a named variable.
skin_spl_sur const &skin_in(spline const &s) { return *static_cast<skin_spl_sur const *>(s.get_spl_sur()); }

vector const unset(9, 9, 9);

// One evaluation's section data, every output started at a value no operation writes.
struct section_data {
    vector c0 = unset, c0_u = unset, c0_uu = unset, c1 = unset, c1_u = unset, c1_uu = unset;
    vector n0 = unset, n0_u = unset, n0_uu = unset, n1 = unset, n1_u = unset, n1_uu = unset;
    // Neither a real span nor the -1 that means no span, so an unwritten result cannot pass for
    // either.
    int span = -7;
    double kd0[3] = {9, 9, 9}, kd1[3] = {9, 9, 9};
};

// The iso operation has no knot outputs, so kd0 and kd1 come back still at their starting 9s. That
// is harmless as long as the weights are then asked for with arcwise 0.
section_data iso_data(skin_spl_sur const &k, double u, double v) {
    section_data d;
    k.calculate_iso_data(par_pos(u, v), 1, 1, d.c0, d.c0_u, d.c0_uu, d.c1, d.c1_u, d.c1_uu, d.n0, d.n0_u, d.n0_uu,
                         d.n1, d.n1_u, d.n1_uu, d.span);
    return d;
}

// Unlike the iso operation this one also returns the span's two knots with their u-derivatives,
// and it rewrites the interior knots held by the surface for the given u.
section_data arc_data(skin_spl_sur const &k, double u, double v) {
    section_data d;
    k.calculate_arcwise_data(par_pos(u, v), 1, 1, d.kd0, d.kd1, d.c0, d.c0_u, d.c0_uu, d.c1, d.c1_u, d.c1_uu, d.n0,
                             d.n0_u, d.n0_uu, d.n1, d.n1_u, d.n1_uu, d.span);
    return d;
}

// The weight sets w, wu, wuu, wv, wvv, wuv, each for c0, n0, n1, c1.
struct weights {
    double w[6][4];
};

// Fills all 24 weights with 99 first, so that one left unwritten fails its comparison. The outputs
// are passed in the order of the first index, then c0, n0, n1, c1 within each set; the rest of the
// tests index by that order.
weights weights_of(skin_spl_sur const &k, int span, double u, double v, double *kd0, double *kd1, int arcwise) {
    weights r;
    for (auto &set : r.w)
        for (double &x : set)
            x = 99;
    double(&w)[6][4] = r.w;
    k.compute_bernstein_polynomials(1, 1, span, par_pos(u, v), kd0, kd1, arcwise, w[0][0], w[0][1], w[0][2],
                                    w[0][3], w[1][0], w[1][1], w[1][2], w[1][3], w[2][0], w[2][1], w[2][2], w[2][3],
                                    w[3][0], w[3][1], w[3][2], w[3][3], w[4][0], w[4][1], w[4][2], w[4][3], w[5][0],
                                    w[5][1], w[5][2], w[5][3]);
    return r;
}

// C(deg, i) t^i (1 - t)^(deg - i); 0 for i outside 0..deg.
double bernstein(int i, int deg, double t) {
    // The degree-reduction formulas below ask for i - 1 and i - 2 without checking, so an index
    // outside the range has to count as zero.
    if (i < 0 || i > deg)
        return 0.0;
    // Multiplying before dividing keeps each step a whole number: C(3, 2) goes 1, 3, then 3 * 2 /
    // 2 = 3. The powers have whole exponents, so t below 0 or above 1 works too, which the cases
    // outside the knots need.
    double c = 1.0;
    for (int j = 0; j < i; ++j)
        c = c * (deg - j) / (j + 1);
    return c * pow(t, i) * pow(1.0 - t, deg - i);
}
// First and second t-derivatives of the cubic ones, by degree reduction.
double bernstein_d(int i, double t) { return 3.0 * (bernstein(i - 1, 2, t) - bernstein(i, 2, t)); }
double bernstein_dd(int i, double t) {
    return 6.0 * (bernstein(i - 2, 1, t) - 2.0 * bernstein(i - 1, 1, t) + bernstein(i, 1, t));
}

// The blend's weights over knots a and e at v: the Bezier segment c0, c0 + D n0 / 3,
// c1 - D n1 / 3, c1 with D = e - a.
void point_weights(double a, double e, double v, double W[4]) {
    // Collects the four Bezier points by the data they are made of: c0 enters the first two, c1
    // the last two. For a = 1, e = 3, v = 2.2: D = 2 and t = 0.6, giving 0.352, 0.192, -0.288 and
    // 0.648.
    double const D = e - a, t = (v - a) / D;
    W[0] = bernstein(0, 3, t) + bernstein(1, 3, t);
    W[1] = D / 3.0 * bernstein(1, 3, t);
    W[2] = -D / 3.0 * bernstein(2, 3, t);
    W[3] = bernstein(2, 3, t) + bernstein(3, 3, t);
}
// Their first (order 1) or second (order 2) derivatives in v.
void v_weights(double a, double e, double v, int order, double W[4]) {
    double const D = e - a, t = (v - a) / D;
    // Chain rule: each derivative in v brings one factor dt/dv = 1 / D. The D / 3 on the tangents
    // is part of the weight itself and stays, so over D = 2 the first-derivative tangent weights
    // are one third of the plain t-derivatives.
    double const s = order == 1 ? 1.0 / D : 1.0 / (D * D);
    auto b = [&](int i) { return order == 1 ? bernstein_d(i, t) : bernstein_dd(i, t); };
    W[0] = s * (b(0) + b(1));
    W[1] = D / 3.0 * s * b(1);
    W[2] = -D / 3.0 * s * b(2);
    W[3] = s * (b(2) + b(3));
}

// Sections (2u, 0, 0), (2u, 1, 0), (2u, 3, 0) at v = 0, 1, 3.
TEST_F(SkinEvalPartsTest, BernsteinWeightsAreTheBinomialForms) {
    sections s = f3();
    double knots[3] = {0, 1, 3};
    spline hold(new skin_spl_sur(0, 3, s.data(), knots));
    skin_spl_sur const &k = skin_in(hold);
    struct weight_case {
        int span;
        double v;
    };
    // Ends, interior, knots, and outside the knots (the end span's cubic carried on).
    weight_case const cases[] = {{0, 0.0}, {0, 0.25}, {0, 1.0}, {1, 1.0}, {1, 2.2}, {1, 3.0}, {0, -0.5}, {1, 4.5}};
    // The span is passed in, not searched for, so v = 1 can be tried from both sides: as t = 1 of
    // span 0 and as t = 0 of span 1.
    for (weight_case const &c : cases) {
        SCOPED_TRACE(c.v);
        double const a = knots[c.span], e = knots[c.span + 1];
        double kd0[3] = {a, 0, 0}, kd1[3] = {e, 0, 0};
        weights const got = weights_of(k, c.span, 0.4, c.v, kd0, kd1, 0);
        double W[4], Wv[4], Wvv[4];
        point_weights(a, e, c.v, W);
        v_weights(a, e, c.v, 1, Wv);
        v_weights(a, e, c.v, 2, Wvv);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(got.w[0][i], W[i], 1e-14);
            EXPECT_NEAR(got.w[3][i], Wv[i], 1e-13);
            EXPECT_NEAR(got.w[4][i], Wvv[i], 1e-12);
            // Fixed knots: the weights do not vary with u.
            EXPECT_EQ(got.w[1][i], 0.0);
            EXPECT_EQ(got.w[2][i], 0.0);
            EXPECT_EQ(got.w[5][i], 0.0);
        }
        // The c0 and c1 weights must add to 1, or moving all sections by the same amount would not
        // move the surface by that amount. Their derivatives therefore cancel, which the blend
        // further down relies on.
        EXPECT_NEAR(got.w[0][0] + got.w[0][3], 1.0, 1e-14);
    }
}

TEST_F(SkinEvalPartsTest, ArcLengthWeightsFollowTheKnotsMovingWithU) {
    sections s = f3();
    double knots[3] = {0, 1, 3};
    spline hold(new skin_spl_sur(0, 3, s.data(), knots));
    skin_spl_sur const &k = skin_in(hold);
    // Knots 1 and 3 moving as a(d) = 1 + 0.3 d - 0.1 d^2 and e(d) = 3 - 0.5 d + 0.35 d^2.
    double kd0[3] = {1, 0.3, -0.2}, kd1[3] = {3, -0.5, 0.7};
    // The triples hold derivatives, not polynomial coefficients, so the second entry is halved
    // here: kd0[2] = -0.2 becomes the -0.1 in a(d). Passing coefficients instead would make the
    // expected second derivatives wrong by a factor of two.
    auto a = [&](double d) { return kd0[0] + kd0[1] * d + 0.5 * kd0[2] * d * d; };
    auto e = [&](double d) { return kd1[0] + kd1[1] * d + 0.5 * kd1[2] * d * d; };
    // Small enough for the first differences, yet h * h = 1e-8 still leaves rounding of about 1e-8
    // in the second difference, well within its 1e-5.
    double const h = 1e-4;
    // Two values inside the span from 1 to 3 and one beyond its end, where the same cubic is
    // carried on and must still follow the moving knots.
    for (double v : {1.8, 2.9, 3.6}) {
        SCOPED_TRACE(v);
        weights const got = weights_of(k, 1, 0.4, v, kd0, kd1, 1);
        double W[4], Wp[4], Wm[4], Vp[4], Vm[4], W0[4];
        point_weights(a(0), e(0), v, W0);
        point_weights(a(h), e(h), v, Wp);
        point_weights(a(-h), e(-h), v, Wm);
        v_weights(a(h), e(h), v, 1, Vp);
        v_weights(a(-h), e(-h), v, 1, Vm);
        point_weights(a(0), e(0), v, W);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(got.w[0][i], W[i], 1e-14);
            EXPECT_NEAR(got.w[1][i], (Wp[i] - Wm[i]) / (2 * h), 1e-7);
            EXPECT_NEAR(got.w[2][i], (Wp[i] - 2 * W0[i] + Wm[i]) / (h * h), 1e-5);
            EXPECT_NEAR(got.w[5][i], (Vp[i] - Vm[i]) / (2 * h), 1e-7);
        }
    }
}

void expect_zero(vector const &x, char const *what) { expect_vec(x, vector(0, 0, 0), 1e-12, what); }

// The blend of the section data by the weights, as the evaluation sums it.
evaluated blended(section_data const &d, weights const &w, int arcwise) {
    // Arranged as c0, n0, n1, c1 to line up with the weight sets. Swapping entries here without
    // doing so there would pair data with the wrong weights.
    vector const X[4] = {d.c0, d.n0, d.n1, d.c1}, Xu[4] = {d.c0_u, d.n0_u, d.n1_u, d.c1_u},
                 Xuu[4] = {d.c0_uu, d.n0_uu, d.n1_uu, d.c1_uu};
    auto dot = [](double const *wt, vector const *x) {
        return wt[0] * x[0] + wt[1] * x[1] + wt[2] * x[2] + wt[3] * x[3];
    };
    // A derivative's weights of c0 and c1 cancel: its sum runs over c1 - c0.
    auto dot_derived = [](double const *wt, vector const *x) {
        // Since the c0 weight is minus the c1 weight in every derivative set, wt[0] is not needed.
        // Working on the difference c1 - c0 also avoids subtracting two large products when the
        // sections lie far from the origin.
        return wt[1] * x[1] + wt[2] * x[2] + wt[3] * (x[3] - x[0]);
    };
    evaluated r;
    vector const p = dot(w.w[0], X);
    r.P = position(p.x(), p.y(), p.z());
    // Product rule on the sum of weight times data: u acts on the data and, with moving knots, on
    // the weights as well. The second partial gets the cross term twice. The order of these sums
    // is compared bit for bit in the last test, so rearranging them can break it.
    r.d1[0] = arcwise ? dot(w.w[0], Xu) + dot_derived(w.w[1], X) : dot(w.w[0], Xu);
    r.d1[1] = dot_derived(w.w[3], X);
    r.d2[0] = arcwise ? dot(w.w[0], Xuu) + 2.0 * dot_derived(w.w[1], Xu) + dot_derived(w.w[2], X) : dot(w.w[0], Xuu);
    r.d2[1] = arcwise ? dot_derived(w.w[3], Xu) + dot_derived(w.w[5], X) : dot_derived(w.w[3], Xu);
    r.d2[2] = dot_derived(w.w[4], X);
    return r;
}

TEST_F(SkinEvalPartsTest, IsoDataOfTwoLinesGiveTheRuledSurface) {
    sections s = f2();
    spline hold(skin_of(s, {0, 1}));
    skin_spl_sur const &k = skin_in(hold);
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.4, 1.0}) {
            SCOPED_TRACE(testing::Message() << u << ", " << v);
            section_data d = iso_data(k, u, v);
            EXPECT_EQ(d.span, 0);
            expect_vec(d.c0, vector(2 * u, 0, 0), 1e-15, "c0");
            expect_vec(d.c1, vector(2 * u, 3, 1), 1e-15, "c1");
            expect_vec(d.c0_u, vector(2, 0, 0), 1e-15, "c0_u");
            expect_vec(d.c1_u, vector(2, 0, 0), 1e-15, "c1_u");
            expect_zero(d.c0_uu, "c0_uu");
            expect_zero(d.c1_uu, "c1_uu");
            // Two sections: the chord at both.
            expect_vec(d.n0, vector(0, 3, 1), 1e-15, "n0");
            expect_vec(d.n1, vector(0, 3, 1), 1e-15, "n1");
            for (vector const *x : {&d.n0_u, &d.n0_uu, &d.n1_u, &d.n1_uu})
                expect_zero(*x, "tangent derivative");
            // kd0 and kd1 still hold 9s here, which would mean a span of zero width if they were
            // used. With arcwise 0 the weights have to come from the surface's own knots.
            evaluated const b = blended(d, weights_of(k, d.span, u, v, d.kd0, d.kd1, 0), 0);
            expect_same_point(b.P, position(2 * u, 3 * v, v), 1e-15);
            expect_vec(b.d1[0], vector(2, 0, 0), 1e-14, "du");
            expect_vec(b.d1[1], vector(0, 3, 1), 1e-14, "dv");
            for (vector const &x : b.d2)
                expect_zero(x, "second partial");
        }
}

// Goes through the three sources of a cross tangent: an estimate from neighbouring sections, a
// fixed vector per section, and a tangent surface. In the loft only section 0 has a surface, so n1
// falls back to the chord. Every tangent here is constant along u, hence the zero derivatives.
TEST_F(SkinEvalPartsTest, CrossTangentsOfTheIsoData) {
    struct tangent_data_case {
        char const *name;
        int kind;  // 0: three sections; 1: fixed tangents; 2: a perpendicular tangent plane at section 0
        double v;
        int span;
        vector c0, c1, n0, n1;
    };
    double const u = 0.35, x = 2 * u;
    tangent_data_case const cases[] = {
        // The sections lie at y = v: every estimate is (0, 1, 0).
        {"estimates, first span", 0, 0.4, 0, vector(x, 0, 0), vector(x, 1, 0), vector(0, 1, 0), vector(0, 1, 0)},
        {"estimates, last span", 0, 2.2, 1, vector(x, 1, 0), vector(x, 3, 0), vector(0, 1, 0), vector(0, 1, 0)},
        {"fixed", 1, 0.5, 0, vector(x, 0, 0), vector(x, 3, 1), vector(0, 1, 0), vector(0, 2, 1)},
        // The unit section direction crossed with the plane's normal, times 1/3; the chord.
        {"perpendicular", 2, 0.5, 0, vector(x, 0, 0), vector(x, 3, 1), vector(0, 1.0 / 3.0, 0), vector(0, 3, 1)},
    };
    for (tangent_data_case const &c : cases) {
        SCOPED_TRACE(c.name);
        sections s = c.kind == 0 ? f3() : f2();
        std::vector<double> knots = c.kind == 0 ? std::vector<double>{0, 1, 3} : std::vector<double>{0, 1};
        vector tangents[2] = {vector(0, 1, 0), vector(0, 2, 1)};
        surface *surfs[2] = {new plane(position(0, 0, 0), unit_vector(0, 0, -1)), nullptr};
        spline hold(c.kind == 0   ? skin_of(s, knots)
                    : c.kind == 1 ? new skin_spl_sur(0, 2, s.data(), knots.data(), nullptr, nullptr, tangents)
                                  : new skin_spl_sur(0, 1, 2, s.data(), knots.data(), nullptr, nullptr, surfs,
                                                     nullptr));
        // Only the loft takes over the plane. In the other two kinds it was made but not passed
        // on, so it is freed here; freeing it for the loft as well would delete it twice.
        if (c.kind != 2)
            delete surfs[0];
        skin_spl_sur const &k = skin_in(hold);
        section_data d = iso_data(k, u, c.v);
        EXPECT_EQ(d.span, c.span);
        expect_vec(d.c0, c.c0, 1e-15, "c0");
        expect_vec(d.c1, c.c1, 1e-15, "c1");
        expect_vec(d.n0, c.n0, 1e-14, "n0");
        expect_vec(d.n1, c.n1, 1e-14, "n1");
        for (vector const *t : {&d.n0_u, &d.n0_uu, &d.n1_u, &d.n1_uu})
            expect_zero(*t, "tangent derivative");
    }
}

// Sections (2u, y, 0) with y = 0, 1, 2 + u, 3 + 2u (the first n), over knots 0 .. 3: the chords
// are 1, 1 + u, 1 + u, so the knots are 3 / (2 + u) (n = 3), or 3 / (3 + 2u) and
// 3 (2 + u) / (3 + 2u) (n = 4).
sections fan(int n) {
    // The fourth section runs along (1, 1, 0) at sqrt(8), which is (2, 2, 0) per unit of u, so x =
    // 2u holds for it too and its chord from the third is (3 + 2u) - (2 + u) = 1 + u.
    sections s = fanned();
    if (n == 4)
        s.add(line(position(0, 3, 0), vector(1, 1, 0), sqrt(8.0)));
    return s;
}
vector fan_point(int i, double u) {
    double const y[4] = {0.0, 1.0, 2.0 + u, 3.0 + 2.0 * u};
    return vector(2 * u, y[i], 0);
}
// K is the running sum of the chords, scaled so the last knot is 3. With n = 4 and u = 0.5 the
// sums 0, 1, 2.5, 4 become the knots 0, 0.75, 1.875 and 3.
double fan_knot(int n, int i, double u) {
    double const K[4] = {0.0, 1.0, 2.0 + u, 3.0 + 2.0 * u};
    return 3.0 * K[i] / K[n - 1];
}
// The v-derivative at section j of the parabola through j and its neighbours (the first or
// last three at the ends) at their knots.
vector fan_tangent(int n, int j, double u) {
    // Centres the three points on j but keeps them inside the set: with four sections j = 0 uses
    // 0, 1, 2 and j = 3 uses 1, 2, 3. At least three sections are needed, which both values of n
    // meet.
    int const m = j < 1 ? 1 : j > n - 2 ? n - 2 : j;
    int const idx[3] = {m - 1, m, m + 1};
    double const x = fan_knot(n, j, u);
    vector r(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        double const ti = fan_knot(n, idx[i], u), tp = fan_knot(n, idx[(i + 1) % 3], u),
                     tq = fan_knot(n, idx[(i + 2) % 3], u);
        // The slope at x of the Lagrange polynomial that is 1 at ti and 0 at the other two knots.
        // Taking the other two in cyclic order is fine, as the formula is symmetric in them.
        r = r + ((2 * x - tp - tq) / ((ti - tp) * (ti - tq))) * fan_point(idx[i], u);
    }
    return r;
}

// The expected values are rebuilt from the sections' formulas at u, u + h and u - h, so knots and
// tangents are differenced independently of the surface's code. Four sections add an interior
// span, where both tangents come from centred parabolas.
TEST_F(SkinEvalPartsTest, ArcLengthDataFollowTheChordLengthsAtU) {
    double const h = 1e-3;
    for (int n : {3, 4}) {
        sections s = fan(n);
        std::vector<double> knots = n == 3 ? std::vector<double>{0, 1, 3} : std::vector<double>{0, 1, 2, 3};
        spline hold(skin_of(s, knots, 1));
        skin_spl_sur const &k = skin_in(hold);
        for (double u : {0.3, 0.5, 0.8})
            for (double v : {0.5, 1.5, 2.5}) {
                SCOPED_TRACE(testing::Message() << n << " sections at " << u << ", " << v);
                section_data d = arc_data(k, u, v);
                int span = 0;
                for (int i = 1; i < n; ++i) {
                    // Read after arc_data on purpose: that call has just set the interior knots
                    // for this u, and at another u they would be different.
                    EXPECT_NEAR(k.get_v_knots()[i], fan_knot(n, i, u), 1e-14) << i;
                    // Strictly greater, matching the span search: a v on an interior knot stays in
                    // the span below.
                    if (i < n - 1 && v > fan_knot(n, i, u))
                        span = i;
                }
                ASSERT_EQ(d.span, span);
                // The span's knots with their u-derivatives.
                for (int side = 0; side < 2; ++side) {
                    int const i = span + side;
                    double const *kd = side == 0 ? d.kd0 : d.kd1;
                    double const f = fan_knot(n, i, u), fp = fan_knot(n, i, u + h), fm = fan_knot(n, i, u - h);
                    EXPECT_NEAR(kd[0], f, 1e-14) << i;
                    EXPECT_NEAR(kd[1], (fp - fm) / (2 * h), 1e-5) << i;
                    EXPECT_NEAR(kd[2], (fp - 2 * f + fm) / (h * h), 1e-4) << i;
                }
                expect_vec(d.c0, fan_point(span, u), 1e-15, "c0");
                expect_vec(d.c1, fan_point(span + 1, u), 1e-15, "c1");
                // The sections are linear in u, so the difference between u = 1 and u = 0 is their
                // exact derivative, with no step error.
                expect_vec(d.c0_u, (fan_point(span, 1) - fan_point(span, 0)), 1e-14, "c0_u");
                expect_vec(d.c1_u, (fan_point(span + 1, 1) - fan_point(span + 1, 0)), 1e-14, "c1_u");
                expect_zero(d.c0_uu, "c0_uu");
                expect_zero(d.c1_uu, "c1_uu");
                // The cross tangents are the parabolas' at the knots, with their u-derivatives.
                for (int side = 0; side < 2; ++side) {
                    SCOPED_TRACE(side);
                    int const j = span + side;
                    vector const &t = side == 0 ? d.n0 : d.n1, &t_u = side == 0 ? d.n0_u : d.n1_u,
                                 &t_uu = side == 0 ? d.n0_uu : d.n1_uu;
                    vector const T = fan_tangent(n, j, u), Tp = fan_tangent(n, j, u + h), Tm = fan_tangent(n, j, u - h);
                    expect_vec(t, T, 1e-13, "n");
                    expect_vec(t_u, (Tp - Tm) / (2 * h), 1e-5, "n_u");
                    expect_vec(t_uu, (Tp - 2.0 * T + Tm) / (h * h), 1e-4, "n_uu");
                }
            }
    }
}

// Compares the evaluation with its parts recombined, over both modes and each source of cross
// tangents. The inputs are identical, so the results must agree to the last bit; a tolerance would
// hide a sum formed differently.
TEST_F(SkinEvalPartsTest, TheEvaluationIsTheBlendOfTheSectionDataByTheWeights) {
    struct blend_case {
        char const *name;
        int kind;  // 0: F3; 1: three fanned; 2: F2 with fixed tangents; 3: three fanned lofted from a
                   // tilted plane; 4: four fanned
        int arc, perpendicular;
        double u, v;
    };
    blend_case const cases[] = {
        {"iso, estimates", 0, 0, 0, 0.3, 2.1},
        {"arc, estimates", 1, 1, 0, 0.4, 0.7},
        {"arc, estimates, last span", 1, 1, 0, 0.55, 2.4},
        {"arc, estimates, interior span", 4, 1, 0, 0.35, 1.4},
        {"arc of two sections is iso", 2, 1, 0, 0.55, 0.4},
        {"iso, fixed tangents", 2, 0, 0, 0.7, 0.3},
        {"arc, perpendicular loft", 3, 1, 1, 0.45, 0.6},
        {"arc, skin loft", 3, 1, 0, 0.45, 0.6},
        {"iso, skin loft", 3, 0, 0, 0.2, 2.2},
    };
    for (blend_case const &c : cases) {
        SCOPED_TRACE(c.name);
        sections s = c.kind == 0 ? f3() : c.kind == 2 ? f2() : fan(c.kind == 4 ? 4 : 3);
        std::vector<double> knots = c.kind == 2   ? std::vector<double>{0, 1}
                                    : c.kind == 4 ? std::vector<double>{0, 1, 2, 3}
                                                  : std::vector<double>{0, 1, 3};
        vector tangents[2] = {vector(0, 1, 0), vector(0, 2, 1)};
        skin_spl_sur *made = nullptr;
        if (c.kind == 2) {
            made = new skin_spl_sur(c.arc, 2, s.data(), knots.data(), nullptr, nullptr, tangents);
        } else if (c.kind == 3) {
            // Created inside the case because the loft takes it over. Its normal is tilted out of
            // the sections' plane so that turning an estimate into it really changes the vector.
            surface *surfs[3] = {new plane(position(0, 0, 0), normalise(vector(0, 1, -2))), nullptr, nullptr};
            made = new skin_spl_sur(c.arc, c.perpendicular, 3, s.data(), knots.data(), nullptr, nullptr, surfs,
                                    nullptr);
        } else {
            made = skin_of(s, knots, c.arc);
        }
        spline hold(made);
        skin_spl_sur const &k = skin_in(hold);
        evaluated const e = eval_all(k, c.u, c.v);
        // Repeats the rule by which the evaluation picks its mode: arc-length needs more than two
        // sections or a tangent surface. Two plain sections have no interior knot to move, so they
        // go the iso way even with arc set, and using the arc-length data for them would break the
        // exact match.
        int const arcwise = c.arc && (k.get_num_curves() > 2 || k.has_tangent_surfaces());
        section_data d = arcwise ? arc_data(k, c.u, c.v) : iso_data(k, c.u, c.v);
        if (!arcwise)
            for (double *kd : {d.kd0, d.kd1})
                kd[0] = kd[1] = kd[2] = 0.0;
        evaluated const b = blended(d, weights_of(k, d.span, c.u, c.v, d.kd0, d.kd1, arcwise), arcwise);
        vector const got[6] = {e.P - position(0, 0, 0), e.d1[0], e.d1[1], e.d2[0], e.d2[1], e.d2[2]};
        vector const want[6] = {b.P - position(0, 0, 0), b.d1[0], b.d1[1], b.d2[0], b.d2[1], b.d2[2]};
        for (int i = 0; i < 6; ++i) {
            // The index runs over P, Pu, Pv, Puu, Puv and Pvv in that order, so the trace number
            // of a failure tells which of the six differs.
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].x(), want[i].x());
            EXPECT_EQ(got[i].y(), want[i].y());
            EXPECT_EQ(got[i].z(), want[i].z());
        }
    }
}

}  // namespace

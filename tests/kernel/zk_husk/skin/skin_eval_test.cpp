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

class SkinEvalTest : public SplsurTest {};

skin_spl_sur *skin_of(sections &s, std::vector<double> knots, int arc = 0) {
    return new skin_spl_sur(arc, s.count(), s.data(), knots.data());
}

struct point_case {
    char const *name;
    int three;  // F3 when set, else F2
    std::vector<double> knots;
    int arc;
    double u, v;
    position P;
    vector Pv;  // by the Bezier control points c0, c0 + D n0 / 3, c1 - D n1 / 3, c1
};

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
        expect_vec(e.d2[0], vector(0, 0, 0), 1e-7, "Puu");
        expect_vec(e.d2[1], vector(0, 0, 0), 1e-7, "Puv");
        // Straight in v where the control points are evenly spaced.
        if (c.knots[1] == 1)
            expect_vec(e.d2[2], vector(0, 0, 0), 1e-9, "Pvv");
    }
}

TEST_F(SkinEvalTest, ArcLengthEvaluationRewritesTheInteriorKnots) {
    sections s = f3();
    spline hold(skin_of(s, {0, 2, 3}, 1));
    skin_spl_sur const *k = static_cast<skin_spl_sur const *>(hold.get_spl_sur());
    k->eval_position(par_pos(0.3, 1.0));
    double const *kn = k->get_v_knots();
    EXPECT_EQ(kn[0], 0.0);
    EXPECT_EQ(kn[1], 1.0);
    EXPECT_EQ(kn[2], 3.0);
    EXPECT_DOUBLE_EQ(k->fitol(), 0.001);
}

// Central differences of the surface's points and first partials.
void expect_consistent(spl_sur const &s, double u, double v, double tol) {
    double const h = 1e-5;
    evaluated const e = eval_all(s, u, v);
    position const pu1 = s.eval_position(par_pos(u + h, v)), pu0 = s.eval_position(par_pos(u - h, v));
    position const pv1 = s.eval_position(par_pos(u, v + h)), pv0 = s.eval_position(par_pos(u, v - h));
    expect_vec(e.d1[0], (pu1 - pu0) / (2 * h), tol, "du");
    expect_vec(e.d1[1], (pv1 - pv0) / (2 * h), tol, "dv");
    evaluated const a = eval_all(s, u + h, v), b = eval_all(s, u - h, v);
    evaluated const c = eval_all(s, u, v + h), d = eval_all(s, u, v - h);
    expect_vec(e.d2[0], (a.d1[0] - b.d1[0]) / (2 * h), 20 * tol, "duu");
    expect_vec(e.d2[1], (c.d1[0] - d.d1[0]) / (2 * h), 20 * tol, "duv");
    expect_vec(e.d2[2], (c.d1[1] - d.d1[1]) / (2 * h), 20 * tol, "dvv");
}

// Sections (2u, 0, 0), (2u, 1, 0) and (2u, 2 + u, 0), whose chord lengths vary with u.
sections fanned() {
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
    double out[3] = {0, 0, 0};
    zk_recalculate_vknots(0.5, list, 2, 0.25, 4.0, out);
    EXPECT_EQ(out[0], 0.25);
    EXPECT_EQ(out[1], 4.0);
    // Coincident section points count a chord of resfit.
    sections same;
    same.add(line(position(0, 0, 0), vector(1, 0, 0), 2));
    same.add(line(position(0, 0, 0), vector(1, 0, 0), 2));
    same.add(line(position(0, 1, 0), vector(1, 0, 0), 2));
    ENTITY_LIST l2;
    for (curve *c : same.ptrs)
        l2.add(reinterpret_cast<ENTITY *>(c));
    double o3[3] = {0, 0, 0};
    zk_recalculate_vknots(0.5, l2, 3, 0.0, 1.0, o3);
    EXPECT_DOUBLE_EQ(o3[1], resfit / (resfit + 1.0));
    EXPECT_GT(o3[1], 0.0);
}

TEST_F(SkinEvalTest, SpanSearchAndItsTrace) {
    double const knots[3] = {0, 1, 3};
    struct span_case {
        double v;
        int span;
        bool traced;
    };
    span_case const cases[] = {{-1, 0, false}, {0, 0, false}, {1, 0, true},
                               {2, 1, true},   {3, 1, false}, {4, 1, false}};
    unsigned const old = surface_module_header.level;
    for (span_case const &c : cases) {
        SCOPED_TRACE(c.v);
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
    double const one[1] = {2};
    EXPECT_EQ(zk_find_vind(3, one, 1), -1);
}

TEST_F(SkinEvalTest, MatchedEndsHalveTheDifferenceOfDerivativeLengths) {
    sections s = f2();
    double knots[2] = {0, 1};
    double start[2] = {4, 2}, end[2] = {4, 2};
    spline hold(new skin_spl_sur(0, 2, s.data(), knots, start, end));
    skin_spl_sur const *k = static_cast<skin_spl_sur const *>(hold.get_spl_sur());
    ASSERT_TRUE(k->has_natural_derivs());
    evaluated const e0 = eval_all(*k, 0.0, 0.0);
    EXPECT_NEAR(e0.d1[0].len(), 3.0, 1e-12);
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

struct tangent_case {
    char const *name;
    int perpendicular;
    double u;
    vector Pv0, Pv1;
    double y_half, z_half;  // P(u, 0.5)
};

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
    std::vector<double> bad = {0, 0, 1};
    std::unique_ptr<surface> mine(new plane(position(0, 0, 0), unit_vector(0, 0, 1)));
    surface *surfs[3] = {mine.get(), nullptr, nullptr};
    EXPECT_NE(obri_test::trapped([&] {
                  delete new skin_spl_sur(0, 1, 3, s.data(), bad.data(), nullptr, nullptr, surfs, nullptr);
              }),
              0);
    EXPECT_NE(mine->type_name(), nullptr);
}

// A line whose evaluation raises the armed error (0: none).
int raise_in_line = 0;
class raising_line : public straight {
public:
    raising_line() : straight(position(0, 0, 0), unit_vector(1, 0, 0), 1.0) { limit(interval(0, 2)); }
    curve *make_copy() const override { return new raising_line(*this); }
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override {
        if (raise_in_line != 0)
            sys_error(raise_in_line);
        return straight::evaluate(t, P, derivs, nd, side);
    }
};

TEST_F(SkinEvalTest, ErrorsInsideAnEvaluationPassThrough) {
    sections s;
    s.add(new raising_line);
    s.add(line(position(0, 3, 1), vector(1, 0, 0), 2));
    spline hold(skin_of(s, {0, 1}));
    int const planted = curve_error("UNIMPLEMENTED_CURVE");
    raise_in_line = planted;
    EXPECT_EQ(obri_test::trapped([&] { eval_all(*hold.get_spl_sur(), 0.5, 0.5); }), planted);
    raise_in_line = 0;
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
    double const h = u > 0.5 ? -1e-5 : 1e-5;
    evaluated const e = eval_all(s, u, v);
    position const p0 = s.eval_position(par_pos(u, v)), p1 = s.eval_position(par_pos(u + h, v)),
                   p2 = s.eval_position(par_pos(u + 2 * h, v));
    vector const a = p1 - p0, b = p2 - p0;
    expect_vec(e.d1[0], (4.0 * a - b) / (2 * h), tol, "du");
}

TEST_F(SkinTangentSurfaceTest, NormalsAlongASectionVaryAndTheirDerivativesAreOneSidedAtTheEnds) {
    for (int perp : {1, 0}) {
        SCOPED_TRACE(perp);
        sections s = f2();
        double knots[2] = {0, 1};
        // A sphere below the first section: its normal turns along the section.
        surface *surfs[2] = {new sphere(position(1, 0, -5), 5.0), nullptr};
        spline hold(new skin_spl_sur(0, perp, 2, s.data(), knots, nullptr, nullptr, surfs, nullptr));
        spl_sur const *k = hold.get_spl_sur();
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

TEST_F(SkinTangentSurfaceTest, ARestoredSingleSectionAnswersBadValues) {
    // The record of a one-section skin, made by hand from a good record of two.
    sections s = f2();
    double knots[2] = {0, 1};
    spline hold(new skin_spl_sur(0, 2, s.data(), knots));
    std::string text = saved_text(300, [&] { save_subtype(hold.get_spl_sur()); });
    size_t const two = text.find("SKIN 2");
    ASSERT_NE(two, std::string::npos);
    text.replace(two, 6, "SKIN 1");
    size_t const second = text.find("-1 -1 -1 -1 1");
    size_t const after = text.find("null_surface 0", second);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(after, std::string::npos);
    text.erase(second, after + 14 - second);
    FILE *fp = tmpfile();
    fputs(text.c_str(), fp);
    rewind(fp);
    {
        QtxFile file(fp);
        set_savres_file(&file);
        set_versions(300);
        spline back = restored_definition();
        set_savres_file(nullptr);
        ASSERT_NE(back.get_spl_sur(), nullptr);
        EXPECT_EQ(static_cast<skin_spl_sur const *>(back.get_spl_sur())->get_num_curves(), 1);
        for (double v : {-1.0, 0.0, 2.0})
            EXPECT_EQ(obri_test::trapped([&] { back.get_spl_sur()->eval_position(par_pos(0.5, v)); }),
                      skin_error("BAD_UV_VALUE"));
    }
    fclose(fp);
}

}  // namespace

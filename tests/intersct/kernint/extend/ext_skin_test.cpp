// The skin extender's rules: every section carried by one common proportion, as far as the
// shortest reach allows, the u range staying [0, 1]; a degenerate end section that stops the
// extension across; and extend_skin_curve, which cuts a curve without extender to the request.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/extend/ext_skin.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/intersct/kernint/extend/ext_kinds_support.h"
#include "tests/kernel/zk_husk/skin/skin_fixtures.h"

namespace {

using namespace ext_kinds_test;
using skin_surface_test::sections;

using ExtendSkinTest = CrossingsTest;

double const TWO_PI = 6.2831853071796;

curve *limited(curve *c, double a, double b) {
    c->limit(interval(a, b));
    return c;
}

TEST_F(ExtendSkinTest, ASectionReachingOnlyPartOfTheRequestStopsEverySectionThere) {
    // The arc of the unit circle over 1 / 1.1 of a turn can go on to the full turn only, 1.1 of
    // its length; the line (2, t, 1) could go as far as asked.
    double const theta = TWO_PI / 1.1;
    sections s;
    s.add(limited(new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0, theta));
    s.add(limited(new straight(position(2, 0, 1), unit_vector(0, 1, 0)), 0, 1));
    double knots[2] = {0, 1};
    spline hold(new skin_spl_sur(0, 2, s.data(), knots));
    std::vector<par_pos> at;
    std::vector<position> before;
    for (double u : {0.0, 0.3, 0.7, 1.0})
        for (double v : {0.0, 0.4, 1.0}) {
            at.push_back(par_pos(u, v));
            before.push_back(hold.get_spl_sur()->eval_position(par_pos(u, v)));
        }

    extension_info u = unwritten_record(), v = unwritten_record();
    par_box const got = extend_surface(hold, par_box(interval(0, 1.5), interval(0, 1)), 0, u, v);
    expect_box(got, par_box(interval(0, 1), interval(0, 1)), 1e-12, "range");
    // The high end stopped short of 1.5.
    expect_statuses(u, 0, 1, "u");
    expect_statuses(v, 0, 0, "v");
    auto const *sk = static_cast<skin_spl_sur const *>(hold.get_spl_sur());
    EXPECT_NEAR(sk->get_curve(0)->param_range().end_pt(), TWO_PI, 1e-9);
    EXPECT_NEAR(sk->get_curve(1)->param_range().end_pt(), 1.1, 1e-9);
    EXPECT_NEAR(sk->get_curve(0)->param_range().start_pt(), 0.0, 1e-12);
    // The sections are the surface's end lines, now over 1.1 of their old lengths.
    for (double w : {0.0, 0.25, 0.5, 0.9, 1.0}) {
        EXPECT_LE(dist(sk->eval_position(par_pos(w, 0)), position(cos(TWO_PI * w), sin(TWO_PI * w), 0)), 1e-9) << w;
        EXPECT_LE(dist(sk->eval_position(par_pos(w, 1)), position(2, 1.1 * w, 1)), 1e-9) << w;
    }
    // Old points are at u / 1.1.
    for (size_t k = 0; k < at.size(); ++k)
        EXPECT_LE(dist(sk->eval_position(par_pos(at[k].u / 1.1, at[k].v)), before[k]), 1e-9) << at[k].u;
    expect_approximation_covers(*sk, got, "approximation");
}

TEST_F(ExtendSkinTest, ADegenerateLastSectionStopsTheExtensionAcrossThere) {
    // From the line (2u, 0, 0) at v = 0 to the point (1, 3, 1) at v = 1: (1 - v)(2u, 0, 0) + v (1, 3, 1).
    auto form = [](double u, double v) { return position((1 - v) * 2 * u + v, 3 * v, v); };
    struct tcase {
        char const *what;
        par_box request;
        par_box want;
        int vlo, vhi;
    };
    interval const all(0, 1);
    for (tcase const &c :
         {tcase{"both ends", par_box(all, interval(-1, 2)), par_box(all, interval(-1, 1)), 0, 1},
          tcase{"the degenerate end only", par_box(all, interval(0, 3)), par_box(all, interval(0, 1)), 0, 1},
          tcase{"the other end only", par_box(all, interval(-0.5, 1)), par_box(all, interval(-0.5, 1)), 0, 0}}) {
        SCOPED_TRACE(c.what);
        sections s;
        s.add(limited(new straight(position(0, 0, 0), unit_vector(1, 0, 0)), 0, 2));
        s.add(limited(new degenerate_curve(position(1, 3, 1)), 0, 1));
        double knots[2] = {0, 1};
        spline hold(new skin_spl_sur(0, 2, s.data(), knots));
        ASSERT_TRUE(hold.get_spl_sur()->singular_v(1.0));
        ASSERT_FALSE(hold.get_spl_sur()->singular_v(0.0));
        extension_info u = unwritten_record(), v = unwritten_record();
        par_box const got = extend_surface(hold, c.request, 0, u, v);
        expect_box(got, c.want, 1e-12, "range");
        expect_statuses(u, 0, 0, "u");
        expect_statuses(v, c.vlo, c.vhi, "v");
        expect_closed_form(*hold.get_spl_sur(), got, form, 1e-9, "surface");
        expect_approximation_covers(*hold.get_spl_sur(), got, "approximation");
    }
}

TEST_F(ExtendSkinTest, SectionsMeetingAtAnApexKeepThatEnd) {
    // Two lines from the origin: u (1 - v)(2, 0, 0) + u v (0, 2, 1), singular along u = 0.
    sections s;
    s.add(limited(new straight(position(0, 0, 0), unit_vector(1, 0, 0)), 0, 2));
    s.add(limited(new straight(position(0, 0, 0), normalise(vector(0, 2, 1))), 0, sqrt(5.0)));
    double knots[2] = {0, 1};
    spline hold(new skin_spl_sur(0, 2, s.data(), knots));
    ASSERT_TRUE(hold.get_spl_sur()->singular_u(0.0));
    extension_info u = unwritten_record(), v = unwritten_record();
    par_box const got = extend_surface(hold, par_box(interval(-0.5, 1.5), interval(0, 1)), 0, u, v);
    expect_box(got, par_box(interval(0, 1), interval(0, 1)), 1e-12, "range");
    expect_statuses(u, 1, 0, "u");
    expect_statuses(v, 0, 0, "v");
    auto const *sk = static_cast<skin_spl_sur const *>(hold.get_spl_sur());
    EXPECT_NEAR(sk->get_curve(0)->param_range().start_pt(), 0.0, 1e-12);
    EXPECT_NEAR(sk->get_curve(0)->param_range().end_pt(), 3.0, 1e-9);
    EXPECT_NEAR(sk->get_curve(1)->param_range().end_pt(), 1.5 * sqrt(5.0), 1e-9);
    expect_closed_form(*sk, got,
                       [](double a, double b) {
                           return position(3 * a * (1 - b), 3 * a * b, 1.5 * a * b);
                       },
                       1e-9, "surface");
}

TEST_F(ExtendSkinTest, ADirectionInsideItsRangeIsLeftAndReached) {
    // Only v needs work: u asks for less than [0, 1], which stays, and reports 0.
    sections s = skin_surface_test::f2();
    double knots[2] = {0, 1};
    spline hold(new skin_spl_sur(0, 2, s.data(), knots));
    extension_info u = unwritten_record(), v = unwritten_record();
    par_box const got = extend_surface(hold, par_box(interval(0.2, 0.6), interval(0, 1.5)), 0, u, v);
    expect_box(got, par_box(interval(0, 1), interval(0, 1.5)), 1e-12, "range");
    expect_statuses(u, 0, 0, "u");
    expect_statuses(v, 0, 0, "v");
    expect_closed_form(*hold.get_spl_sur(), got, [](double a, double b) { return position(2 * a, 3 * b, b); }, 1e-9,
                       "surface");
}

// A curve extender of the test's own for straight lines: always (-7, 7), the end blocked.
interval fixed_extender(curve &, interval const &, int, extension_info &ext) {
    set_extension_statuses(ext, 0, 1);
    return interval(-7, 7);
}

TEST_F(ExtendSkinTest, ACurveWithoutExtenderIsCutToTheRequest) {
    struct tcase {
        char const *what;
        int kind;  // 0 a line limited to [0, 2], 1 the whole unit circle, 2 the arc [0, 1]
        interval request;
        interval want;
        int status;
    };
    double const pi = 3.1415926535898;
    for (tcase const &c : {tcase{"a limited line, longer", 0, interval(-1, 3), interval(-1, 3), 0},
                           tcase{"a limited line, shorter", 0, interval(0.5, 1), interval(0.5, 1), 0},
                           tcase{"a whole circle keeps its range", 1, interval(0, 1), interval(-pi, pi), 1},
                           tcase{"an arc within a period", 2, interval(-1, 2), interval(-1, 2), 0},
                           tcase{"an arc asked for more than a period", 2, interval(0.5, 10),
                                 interval(0.5, 0.5 + TWO_PI), 0}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<curve> cu;
        if (c.kind == 0)
            cu.reset(limited(new straight(position(0, 0, 0), unit_vector(1, 0, 0)), 0, 2));
        else
            cu.reset(new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0));
        if (c.kind == 2)
            cu->limit(interval(0, 1));
        extension_info e = unwritten_record();
        interval const got = extend_skin_curve(*cu, c.request, 0, e);
        EXPECT_NEAR(got.start_pt(), c.want.start_pt(), 1e-12);
        EXPECT_NEAR(got.end_pt(), c.want.end_pt(), 1e-9);
        EXPECT_TRUE(cu->param_range() == got);
        expect_statuses(e, c.status, c.status, "statuses");
        // The null record is accepted.
        std::unique_ptr<curve> again(cu->copy_curve());
        EXPECT_TRUE(extend_skin_curve(*again, c.request, 0, NULL_REF) == got);
    }
    // A registered extender answers instead, and only while it is registered.
    std::unique_ptr<curve> line(limited(new straight(position(0, 0, 0), unit_vector(1, 0, 0)), 0, 2));
    {
        curve_extend_calculator entry(line->type(), fixed_extender);
        extension_info e = unwritten_record();
        EXPECT_TRUE(extend_skin_curve(*line, interval(-1, 3), 0, e) == interval(-7, 7));
        expect_statuses(e, 0, 1, "registered");
        EXPECT_TRUE(line->param_range() == interval(0, 2));
    }
    EXPECT_TRUE(extend_skin_curve(*line, interval(-1, 3), 0, NULL_REF) == interval(-1, 3));
}

// A curve extender that raises, as a failing march would.
interval raising_extender(curve &, interval const &, int, extension_info &) {
    sys_error(obri_test::error_number("kernel/zk_husk/skin", "BAD_UV_VALUE"));
    return interval();
}

TEST_F(ExtendSkinTest, AnErrorWhileCarryingASectionReachesTheCallerAndFreesTheTrials) {
    sections s = skin_surface_test::f2();
    double knots[2] = {0, 1};
    spline hold(new skin_spl_sur(0, 2, s.data(), knots));
    int const want = obri_test::error_number("kernel/zk_husk/skin", "BAD_UV_VALUE");
    {
        curve_extend_calculator entry(s.ptrs[0]->type(), raising_extender);
        EXPECT_EQ(raised_by([&] { extend_surface(hold, par_box(interval(-0.5, 1.5), interval(0, 1))); }), want);
    }
    // The sections were not touched: the surface is as it was, and extends afterwards.
    auto form = [](double a, double b) { return position(2 * a, 3 * b, b); };
    expect_closed_form(*hold.get_spl_sur(), par_box(interval(0, 1), interval(0, 1)), form, 1e-9, "after the error");
    par_box const got = extend_surface(hold, par_box(interval(-0.5, 1.5), interval(0, 1)));
    expect_box(got, par_box(interval(0, 1), interval(0, 1)), 1e-12, "range");
    expect_closed_form(*hold.get_spl_sur(), got, [](double a, double b) { return position(4 * a - 1, 3 * b, b); },
                       1e-9, "extended");
}

}  // namespace

// The sweep, law and offset extenders' own rules: a sweep along a whole circle keeps one turn
// and reports both ends; a law surface reaches every bounded request side and not an unbounded
// one; an offset of an analytic progenitor is made over the request, not the progenitor's
// unbounded range.

#include <gtest/gtest.h>
#include <math.h>

#include "intersct/kernint/extend/ext_law.h"
#include "intersct/kernint/extend/ext_offset.h"
#include "intersct/kernint/extend/ext_sweep.h"
#include "kernel/derived/law_spl_sur.h"
#include "kernel/derived/off_spl_sur.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/zk_husk/sweep/sweep_spl_sur.h"
#include "tests/intersct/kernint/extend/ext_kinds_support.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

namespace {

using namespace ext_kinds_test;
using law_test::parse;

using ExtendSweepLawOffsetTest = CrossingsTest;

double const TWO_PI = 6.2831853071796;

// The segment [2, 3] of the x axis swept round the circle of radius 2: the annulus of radii
// 2 + u, u in [0, 1], at angle v.
spl_sur *annulus() {
    law_use rail(parse("VEC(COS(X),SIN(X),0)")), draft(parse("0")), scale(parse("VEC(1,1,1)"));
    straight shape(position(2, 0, 0), unit_vector(1, 0, 0), 1);
    ellipse path(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1);
    return new sweep_spl_sur(shape, path, rail.get(), draft.get(), scale.get(), interval(0, 1),
                             interval(0, TWO_PI), 1, nullptr, nullptr, NULL_REF);
}

TEST_F(ExtendSweepLawOffsetTest, ASweepAlongAWholeCircleCoversOneTurnOnly) {
    spline hold(annulus());
    extension_info u = unwritten_record(), v = unwritten_record();
    par_box const got = extend_surface(hold, par_box(interval(-0.5, 1.5), interval(-1, 7)), 0, u, v);
    expect_box(got, par_box(interval(-0.5, 1.5), interval(0, TWO_PI)), 1e-9, "range");
    expect_statuses(u, 0, 0, "u");
    expect_statuses(v, 1, 1, "v");
    expect_closed_form(*hold.get_spl_sur(), got,
                       [](double a, double b) { return position((2 + a) * cos(b), (2 + a) * sin(b), 0); }, 1e-9,
                       "annulus");
    expect_approximation_covers(*hold.get_spl_sur(), got, "approximation");
}

TEST_F(ExtendSweepLawOffsetTest, ASweepOfACurvedShapeIsApproximatedOverItsNewRange) {
    // The arc (cos u, sin u, 0), u in [0, 1], swept up z: the unit cylinder (cos u, sin u, v).
    law_use rail(parse("VEC(1,0,0)")), draft(parse("0")), scale(parse("VEC(1,1,1)"));
    ellipse shape(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1);
    shape.limit(interval(0, 1));
    straight path(position(0, 0, 0), unit_vector(0, 0, 1), 1);
    spline hold(new sweep_spl_sur(shape, path, rail.get(), draft.get(), scale.get(), interval(0, 1), interval(0, 2),
                                  1, nullptr, nullptr, NULL_REF));
    extension_info u = unwritten_record(), v = unwritten_record();
    par_box const want(interval(-1, 2), interval(-1, 3));
    par_box const got = extend_surface(hold, want, 0, u, v);
    expect_box(got, want, 1e-9, "range");
    expect_statuses(u, 0, 0, "u");
    expect_statuses(v, 0, 0, "v");
    auto cylinder = [](double a, double b) { return position(cos(a), sin(a), b); };
    expect_closed_form(*hold.get_spl_sur(), got, cylinder, 1e-9, "cylinder");
    // The grid of the approximation comes from the shape's B-spline, made again over [-1, 2].
    expect_approximation_covers(*hold.get_spl_sur(), got, "approximation");
}

TEST_F(ExtendSweepLawOffsetTest, ALawSurfaceReachesBoundedSidesOnly) {
    struct tcase {
        char const *what;
        par_box request;
        par_box want;
        int ulo, uhi, vlo, vhi;
    };
    for (tcase const &c :
         {tcase{"both ways", par_box(interval(-1, 2), interval(-0.5, 1.5)),
                par_box(interval(-1, 2), interval(-0.5, 1.5)), 0, 0, 0, 0},
          tcase{"v asking for less keeps v", par_box(interval(-1, 2), interval(0.2, 0.8)),
                par_box(interval(-1, 2), interval(0, 1)), 0, 0, 0, 0},
          tcase{"u unbounded above", par_box(interval(finite_below_interval, -1, NULL_REF), interval(0, 1)),
                par_box(interval(-1, 1), interval(0, 1)), 0, 1, 0, 0}}) {
        SCOPED_TRACE(c.what);
        law_use l(parse("VEC(X,Y,X*Y)"));
        spline hold(new law_spl_sur(l.get(), interval(0, 1), interval(0, 1)));
        extension_info u = unwritten_record(), v = unwritten_record();
        par_box const got = extend_surface(hold, c.request, 0, u, v);
        expect_box(got, c.want, 1e-12, "range");
        expect_statuses(u, c.ulo, c.uhi, "u");
        expect_statuses(v, c.vlo, c.vhi, "v");
        expect_closed_form(*hold.get_spl_sur(), got, [](double a, double b) { return position(a, b, a * b); }, 1e-12,
                           "surface");
        expect_approximation_covers(*hold.get_spl_sur(), got, "approximation");
    }
}

TEST_F(ExtendSweepLawOffsetTest, AnOffsetOfAnAnalyticProgenitorIsMadeOverTheRequest) {
    // 0.5 above the plane z = 0 over the box [0, 1]², then over [-1, 2]².
    par_box const box(interval(0, 1), interval(0, 1));
    spline hold(new off_spl_sur(plane(position(0, 0, 0), unit_vector(0, 0, 1)), 0.5, &box));
    extension_info u = unwritten_record(), v = unwritten_record();
    par_box const want(interval(-1, 2), interval(-1, 2));
    par_box const got = extend_surface(hold, want, 0, u, v);
    expect_box(got, want, 1e-12, "range");
    expect_statuses(u, 0, 0, "u");
    expect_statuses(v, 0, 0, "v");
    spl_sur const &s = *hold.get_spl_sur();
    expect_approximation_covers(s, got, "approximation");
    plane const base(position(0, 0, 0), unit_vector(0, 0, 1));
    for (double a : {-1.0, 0.5, 2.0})
        for (double b : {-1.0, 0.5, 2.0}) {
            position const P = s.eval_position(par_pos(a, b));
            EXPECT_LE(dist(P, base.eval_position(par_pos(a, b)) + vector(0, 0, 0.5)), 1e-9) << a << " " << b;
        }
}

}  // namespace

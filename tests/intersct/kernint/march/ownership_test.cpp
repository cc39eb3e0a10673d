// Errors raised anywhere in the march come out with their number and leave nothing behind (the
// fixture checks the free lists; the sanitizer build checks the heap).

#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "tests/intersct/kernint/march/traced_arc.h"

namespace {
// A literal rather than M_PI, which standard C++ does not guarantee in math.h.
double const pi = 3.1415926535898;

using Ownership = CrossingsTest;

// Raises at one chosen index only, so the fit has already begun when the error comes and whatever
// it holds by then must be released.
void fail_at_third_point(int i) {
    if (i == 3)
        sys_error(MATH_DOMAIN);
}

// Puts the fit probe back on every path.
struct probe_set {
    // The destructor sets null and not the earlier probe, so two of these must not be nested: the
    // end of the inner one would also switch off the outer.
    explicit probe_set(void (*p)(int)) { SFN_pcurve_fit_probe = p; }
    ~probe_set() { SFN_pcurve_fit_probe = nullptr; }
};
}  // namespace

TEST_F(Ownership, AnErrorAnywhereInTheMarchComesOutAndFreesEverything) {
    struct Case {
        char const *what;
        bool spline;
        par_box range;
    } const cases[] = {
        {"whole circle", false, par_box(interval(0.1, 1.3), interval(-pi, pi))},
        {"circle through two boundaries", false, par_box(interval(0.1, 1.3), interval(-1.0, 1.5))},
        {"whole circle on a spline", true, par_box(interval(0.1, 1.3), interval(0, 2 * pi))},
    };
    for (Case const &c : cases) {
        owned_patch p(c.spline ? spline_sphere_zone(0.1, 1.3) : unit_sphere(), c.range);
        int total = 0;
        {
            // An undisturbed run counts the evaluations, so the failing runs below can be spread
            // over the whole march whatever its length. The block ends the function's life before
            // those runs start.
            height_fn f(p.bs.get());
            ASSERT_EQ(record_count(f.solve()), 1) << c.what;
            total = f.evaluations;
        }
        for (double at : {0.01, 0.2, 0.5, 0.8, 0.97, 1.0}) {
            height_fn f(p.bs.get());
            // With a total of 200, the fraction 0.5 fails evaluation 100 and 1.0 fails the last
            // one. Below 100 evaluations 0.01 * total would truncate to 0, an evaluation that
            // never comes; fmax keeps it at 1.
            f.raise_at = (int)fmax(1.0, at * total);
            f.raise_number = MATH_DOMAIN;
            EXPECT_EQ(raised_by([&] { f.solve(); }), MATH_DOMAIN) << c.what << " at " << f.raise_at;
        }
    }
}

TEST_F(Ownership, AnErrorInTheConversionLeavesTheCurveWithoutRecord) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    height_fn f(p.bs.get());
    SFN_CURVE *c = trace_arc(f, -0.4, 0.4, 7);
    // A repeated point makes the conversion judge a step again, which evaluates.
    FN2_CURVE_POINT *third = c->start()->next()->next();
    c->insert(third, f.make_curve_point(third->fval(), third->duv()));
    // Counted from the evaluations already spent on tracing, so the very next one raises, inside
    // the conversion.
    f.raise_at = f.evaluations + 1;
    f.raise_number = MATH_DOMAIN;
    EXPECT_EQ(raised_by([&] { f.make_hermite_curve(*c, nullptr, nullptr); }), MATH_DOMAIN);
    EXPECT_EQ(c->obri_ssi(), nullptr);
    EXPECT_EQ(f.results(), nullptr);
}

TEST_F(Ownership, AnErrorInTheParameterCurveFitFreesTheCurveAndTheArrays) {
    owned_patch p(spline_sphere_zone(0.1, 1.3), par_box(interval(0.1, 1.3), interval(0, 2 * pi)));
    height_fn f(p.bs.get());
    probe_set probe(fail_at_third_point);
    // The circle u = 0.5 of the unit sphere: height sin 0.5, radius cos 0.5. It lies on the zone,
    // whose u runs from 0.1 to 1.3.
    curve *c = new ellipse(position(0, 0, sin(0.5)), unit_vector(0, 0, 1), vector(cos(0.5), 0, 0), 1.0);
    EXPECT_EQ(raised_by([&] { f.add_parcurve(c, 0, nullptr, nullptr); }), MATH_DOMAIN);
    // The call takes the curve over and clears the caller's pointer even when it raises, so the
    // test must not delete it.
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(f.results(), nullptr);
}

TEST_F(Ownership, StripAndDestructionFreeRecordsAndTerms) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    height_fn f(p.bs.get());
    surf_surf_int *r = f.solve();
    ASSERT_EQ(record_count(r), 1);
    surf_surf_term *t = r->start_term;
    ASSERT_NE(t, nullptr);
    // The record's use and the function's own.
    EXPECT_EQ(t->use_count, 2);
    f.strip();
    EXPECT_EQ(f.results(), nullptr);
    EXPECT_EQ(f.curves(), nullptr);
}

TEST_F(Ownership, AnErrorAtABaseSingularityComesOutAndFreesEverything) {
    // The radius 1 + 0.6 u falls to zero at u = -1.667, so the low end of the u range is the apex.
    double const apex_u = -1.0 / 0.6;
    owned_patch p(new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.6, 0.8),
                  par_box(interval(apex_u, 0.0), interval(-pi, pi)));
    // The value is cos v, with derivatives in the order u, v, uu, uv, vv. It vanishes at v = -pi/2
    // and pi/2 for every u, so both zero lines run into the apex.
    auto silhouette = [](double, double v, double *d) {
        d[0] = 0, d[1] = -sin(v), d[2] = 0, d[3] = 0, d[4] = -cos(v);
        return cos(v);
    };
    int total = 0, before_singularities = 0;
    {
        closed_fn f(p.bs.get(), silhouette);
        // The boundary stage runs first and is counted apart, so the difference of the two counts
        // belongs to the singularity stage.
        f.process_boundaries();
        before_singularities = f.evaluations;
        f.process_singularities();
        total = f.evaluations;
    }
    ASSERT_GT(total, before_singularities);
    // With 20 evaluations in the stage the step is 20 / 5 + 1 = 5, which fails the 1st, 6th, 11th
    // and 16th. The + 1 keeps the step from being 0 when there are fewer than five.
    for (int at = before_singularities + 1; at <= total; at += (total - before_singularities) / 5 + 1) {
        closed_fn f(p.bs.get(), silhouette);
        f.make_regions = 0;
        f.raise_at = at;
        f.raise_number = MATH_DOMAIN;
        EXPECT_EQ(raised_by([&] { f.solve(); }), MATH_DOMAIN) << at;
    }
}

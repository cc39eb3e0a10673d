// Ellipses and circles against planes, cones, spheres and tori, and the apex repair.

#include <math.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_ell_sur.h"
#include "intersct/kernint/intcusf/int_poly_sur.h"
#include "intersct/kernint/intcusf/intcusf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "tests/intersct/kernint/cusf/cusf_test_support.h"
#include "tests/support/raising_poll.h"

namespace {

using cusf_test::record;
using cusf_test::take;
using EllSur = CrossingsTest;

double const pi = 3.1415926535898;
unit_vector const zax(0, 0, 1), yax(0, 1, 0);

// A circle of radius rho about c with normal n (major axis along x, or z when n is x-like).
ellipse circle(position const &c, unit_vector const &n, double rho) {
    vector const M = fabs(n.x()) > 0.9 ? vector(0, 0, rho) : normalise(vector(1, 0, 0) - n.x() * n) * rho;
    return ellipse(c, n, M, 1.0);
}

using runner = std::function<curve_surf_int *(curve_bounds &)>;

struct row {
    char const *what;
    ellipse e;
    runner run;
    int count;                     // -1: a coincidence list (every relation 5 or 6)
    std::vector<int> rels;         // low, high pairs in order, when given
    surface const *on = nullptr;   // the records' points must lie on it
};

void check(row const &r) {
    curve_bounds b(r.e, nullptr, nullptr);
    auto got = take(r.run(b));
    if (r.count < 0) {
        ASSERT_FALSE(got.empty()) << r.what;
        for (auto const &g : got) {
            EXPECT_TRUE(g.low_rel == 5 || g.low_rel == 6 || g.low_rel == 0) << r.what;
            EXPECT_TRUE(g.high_rel == 5 || g.high_rel == 6 || g.high_rel == 0) << r.what;
        }
        return;
    }
    ASSERT_EQ((int)got.size(), r.count) << r.what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(r.e.test_point(got[i].point)) << r.what << " record " << i << " on the ellipse";
        EXPECT_NEAR(got[i].param, r.e.param(got[i].point), 1e-9) << r.what << " record " << i;
        if (r.on) {
            EXPECT_TRUE(r.on->test_point(got[i].point)) << r.what << " record " << i << " on the surface";
        }
        if (i > 0) {
            EXPECT_LE(got[i - 1].param, got[i].param) << r.what << " in param order";
        }
        if (r.rels.size() == 2 * got.size()) {
            EXPECT_EQ(got[i].low_rel, r.rels[2 * i]) << r.what << " record " << i;
            EXPECT_EQ(got[i].high_rel, r.rels[2 * i + 1]) << r.what << " record " << i;
        }
    }
}

template <class S>
runner with(curve_surf_int *(*f)(ellipse const &, S const &, curve_bounds &, box const &), ellipse const &e,
            S const &s) {
    return [f, e, &s](curve_bounds &b) { return f(e, s, b, NULL_REF); };
}

TEST_F(EllSur, EllipsesAgainstTheAnalyticSurfaces) {
    plane const ground(position(0, 0, 0), zax);
    // Cone of half angle 45 degrees about z, radius 1 at z = 0, apex at z = -1.
    double const h = sqrt(0.5);
    cone const co(position(0, 0, 0), zax, vector(1, 0, 0), 1.0, h, h);
    cone const flat(position(0, 0, 0), zax, vector(1, 0, 0), 1.0, 1.0, 0.0);
    sphere const sph(position(0, 0, 0), 2.0);
    torus const tor(position(0, 0, 0), zax, 3.0, 1.0);
    ellipse const tilted(position(0, 0, 0), normalise(vector(0, 1, 1)), vector(3, 0, 0), 0.5);
    std::vector<row> const rows = {
        {"ellipse in the plane", ellipse(position(1, 1, 0), zax, vector(2, 0, 0), 0.5), nullptr, -1, {}},
        {"parallel off the plane", ellipse(position(1, 1, 0.5), zax, vector(2, 0, 0), 0.5), nullptr, 0, {}},
        {"circle touching from above", circle(position(0, 0, 2), yax, 2.0), nullptr, 1, {4, 4}},
        {"circle touching from below", circle(position(0, 0, -2), yax, 2.0), nullptr, 1, {3, 3}},
        {"ellipse across the plane", tilted, nullptr, 2, {}, &ground},
        {"circle on the cone", circle(position(0, 0, 1), zax, 2.0), nullptr, -1, {}},
        {"circle beyond the apex", circle(position(0, 0, -2), zax, 0.5), nullptr, 0, {}},
        {"circle inside the section", circle(position(0.1, 0, 1), zax, 1.0), nullptr, 0, {}},
        {"circle across the section", circle(position(1, 0, 1), zax, 1.5), nullptr, 2, {1, 2, 2, 1}, &co},
        {"circle through the apex plane's axis point", circle(position(1, 0, -1), zax, 1.0), nullptr, 1, {2, 2}},
        {"circle over a flat cone", circle(position(0, 0, 0.5), zax, 1.0), nullptr, 0, {}},
        {"circle across the sphere", circle(position(1, 0, 1), zax, 1.5), nullptr, 2, {1, 2, 2, 1}, &sph},
        {"ellipse across the sphere", tilted, nullptr, 4, {}, &sph},
        {"circle on the tangent plane of the sphere", circle(position(1, 0, 2), zax, 1.0), nullptr, 1, {4, 4}},
        {"circle across both section circles", circle(position(1.5, 0, 0), zax, 3.0), nullptr, 4,
         {2, 1, 1, 2, 2, 1, 1, 2}, &tor},
        {"circle touching the inner section", circle(position(2.5, 0, 0), zax, 0.5), nullptr, 1, {3, 3}},
        {"circle along the top of the tube", circle(position(1, 0, 1), zax, 3.0), nullptr, 2, {4, 4, 4, 4}},
        {"ellipse across the torus", ellipse(position(0, 0, 0.2), normalise(vector(0, 0.2, 1)), vector(4.5, 0, 0), 0.3),
         nullptr, 8, {}, &tor},
    };
    // The surface of each row, in order.
    surface const *const surf[] = {&ground, &ground, &ground, &ground, &ground, &co,  &co,  &co,  &co,
                                   &co,     &flat,   &sph,    &sph,    &sph,    &tor, &tor, &tor, &tor};
    static_assert(sizeof(surf) / sizeof(surf[0]) == 18);
    ASSERT_EQ(rows.size(), 18u);
    for (size_t i = 0; i < rows.size(); ++i) {
        row r = rows[i];
        surface const &s = *surf[i];
        r.run = [&r, &s](curve_bounds &b) {
            switch (s.type()) {
            case 1:
                return int_ell_pla(r.e, static_cast<plane const &>(s), b, NULL_REF);
            case 2:
                return int_ell_con(r.e, static_cast<cone const &>(s), b, NULL_REF);
            case 3:
                return int_ell_sph(r.e, static_cast<sphere const &>(s), b, NULL_REF);
            default:
                return int_ell_tor(r.e, static_cast<torus const &>(s), b, NULL_REF);
            }
        };
        check(r);
    }
}

// The touching circle's fuzz: the half-width of the touch over the speed.
TEST_F(EllSur, TouchingCircleIsFuzzy) {
    plane const ground(position(0, 0, 0), zax);
    ellipse const e = circle(position(0, 0, 2), yax, 2.0);
    curve_bounds b(e, nullptr, nullptr);
    auto got = take(int_ell_pla(e, ground, b, NULL_REF));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].fuzzy, 1);
    double const w = sqrt((2 + resabs) * (2 + resabs) - 4) / 2.0;
    EXPECT_NEAR(got[0].high - got[0].param, w, 1e-9);
    EXPECT_NEAR(got[0].param - got[0].low, w, 1e-9);
    EXPECT_NEAR(got[0].point.z(), 0.0, 1e-9);
}

// A circle through the apex of a cone steeply: the apex record takes its relations from the
// passage, and none stays just after it.
TEST_F(EllSur, CircleThroughTheConeApex) {
    double const h = sqrt(0.5);
    cone const co(position(0, 0, 0), zax, vector(1, 0, 0), 1.0, h, h);
    position const apex(0, 0, -1);
    ellipse const e(position(2, 0, -1), yax, vector(-2, 0, 0), 1.0);  // through the apex upwards
    ASSERT_TRUE(e.test_point(apex));
    curve_bounds b(e, nullptr, nullptr);
    auto got = take(int_ell_con(e, co, b, NULL_REF));
    int at_apex = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if ((got[i].point - apex).len() < resabs) {
            ++at_apex;
            vector const u = e.eval_direction(got[i].param);
            bool const up = (u % zax) > 0;
            EXPECT_EQ(got[i].low_rel, up ? 2 : 1);
            EXPECT_EQ(got[i].high_rel, up ? 1 : 2);
            if (i + 1 < got.size()) {
                EXPECT_GT(fabs(got[i + 1].param - got[i].param), resabs);
            }
        }
    }
    EXPECT_EQ(at_apex, 1);
}

TEST_F(EllSur, TorusOctantsFromTheBounds) {
    torus const tor(position(0, 0, 0), zax, 3.0, 1.0);
    ellipse const e(position(0, 0, 0.2), normalise(vector(0, 0.2, 1)), vector(4.5, 0, 0), 0.3);
    captured_text trace;
    FILE *const saved = debug_file_ptr;
    debug_file_ptr = trace.fp();
    intcusf_module().level = 35;
    curve_bounds whole(e, nullptr, nullptr);
    auto all = take(int_ell_tor(e, tor, whole, NULL_REF));
    // A quarter turn from just after the start.
    double const s = -pi + 0.05, t = -pi / 2 - 0.05;
    position const ps = e.eval_position(s), pt = e.eval_position(t);
    curve_bounds part(&ps, s, &pt, t);
    auto some = take(int_ell_tor(e, tor, part, NULL_REF));
    // A subset ellipse has no period; zero-span bounds below its range must still end.
    ellipse sub = e;
    sub.limit(interval(0.0, 1.0));
    position const p0 = sub.eval_position(-1.0);
    curve_bounds below(&p0, -1.0, &p0, -1.0);
    take(int_ell_tor(sub, tor, below, NULL_REF));
    intcusf_module().level = 0;
    debug_file_ptr = saved;
    std::string const text = trace.text();
    EXPECT_NE(text.find("\tcurve in octants from 0 to 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tcurve in octants from 0 to 7\n"), std::string::npos);
    // Every crossing of the whole ellipse inside the bounds is found over the octants too.
    EXPECT_EQ(all.size(), 8u);
    int inside = 0;
    for (auto const &a : all) {
        if (a.param < s || a.param > t)
            continue;
        ++inside;
        bool found = false;
        for (auto const &g : some)
            found = found || (g.point - a.point).len() < 1e-6;
        EXPECT_TRUE(found) << a.param;
    }
    EXPECT_GT(inside, 0);
}

TEST_F(EllSur, MissingBoundsAreAnError) {
    plane const ground(position(0, 0, 0), zax);
    sphere const sph(position(0, 0, 0), 2.0);
    torus const tor(position(0, 0, 0), zax, 3.0, 1.0);
    cone const co(position(0, 0, 0), zax, vector(1, 0, 0), 1.0, sqrt(0.5), sqrt(0.5));
    ellipse const e = circle(position(1, 0, 0.5), normalise(vector(0.2, 0, 1)), 1.5);
    EXPECT_EQ(raised_by([&] { int_ell_pla(e, ground, NULL_REF, NULL_REF); }), NO_CURVE_BOUNDS);
    EXPECT_EQ(raised_by([&] { int_ell_sph(e, sph, NULL_REF, NULL_REF); }), NO_CURVE_BOUNDS);
    EXPECT_EQ(raised_by([&] { int_ell_tor(e, tor, NULL_REF, NULL_REF); }), NO_CURVE_BOUNDS);
    EXPECT_EQ(raised_by([&] { int_ell_con(e, co, NULL_REF, NULL_REF); }), NO_CURVE_BOUNDS);
}

// Through the dispatch, an ellipse against a spline goes through its B-spline and is refined.
TEST_F(EllSur, EllipseAgainstASpline) {
    spline sp(cusf_test::sphere_patch_bs(2.0, -1.2, 1.2, -1.5, 4.5));
    sphere const sph(position(0, 0, 0), 2.0);
    ellipse const e = circle(position(1, 0, 0.5), zax, 1.5);
    curve_bounds b(e, nullptr, nullptr);
    auto want = take(int_ell_sph(e, sph, b, NULL_REF));
    curve_bounds b2(e, nullptr, nullptr);
    auto got = take(int_cur_sur(e, sp, b2));
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR((got[i].point - want[i].point).len(), 0.0, 1e-6) << i;
        EXPECT_NEAR(got[i].param, want[i].param, 1e-6) << i;
    }
    EXPECT_EQ(raised_by([&] { int_ell_spl(e, sp, NULL_REF, NULL_REF); }), NO_CURVE_BOUNDS);
}

// An error inside the B-spline intersection reaches the caller; the temporary B-spline and
// every record are freed (the fixture and the sanitizer build check).
TEST_F(EllSur, SplineErrorsReachTheCaller) {
    spline sp(cusf_test::sphere_patch_bs(2.0, -1.2, 1.2, -1.5, 4.5));
    ellipse const e = circle(position(1, 0, 0.5), zax, 1.5);
    surface_evaluator_poll_count = -1000000000;
    {
        curve_bounds b(e, nullptr, nullptr);
        take(int_ell_spl(e, sp, b, NULL_REF));
    }
    int const total = surface_evaluator_poll_count + 1000000000;
    ASSERT_GT(total, 10);
    obri_test::poll_injection inject;
    for (int k : {1, total / 3, total / 2, total - 1}) {
        obri_test::checks_left = 1;
        surface_evaluator_poll_count = 1002 - k;
        curve_bounds b(e, nullptr, nullptr);
        EXPECT_EQ(raised_by([&] { take(int_ell_spl(e, sp, b, NULL_REF)); }), MATH_DOMAIN) << k << " of " << total;
    }
}

// A raise at each check in turn, from phases of the three polls that put a check between two
// records of a pair, in the fuzz of the clean-up and among the B-spline's crossings, frees every
// record made so far.
TEST_F(EllSur, ErrorsPartWayFreeTheRecords) {
    spline sp(cusf_test::sphere_patch_bs(2.0, -1.2, 1.2, -1.5, 4.5));
    sphere const sph(position(0, 0, 0), 2.0);
    ellipse const e = circle(position(1, 0, 0.5), zax, 1.5);
    struct Case {
        char const *what;
        obri_test::poll_phase phase;
        bool on_spline;
    } const cases[] = {
        {"second of two crossings", {0, 0, 1000}, false},
        {"parameter of the second crossing", {1000, 0, 0}, false},
        {"fuzz of the clean-up", {0, 1000, 0}, false},
        {"B-spline crossings to the ellipse", {812, 0, 0}, true},
    };
    for (Case const &c : cases) {
        int raised = 0;
        for (int k = 1; k < 50; ++k) {
            int const before = check_free_lists();
            int err = 0;
            {
                obri_test::poll_injection inject(c.phase);
                obri_test::checks_left = k;
                curve_bounds b(e, nullptr, nullptr);
                if (c.on_spline)
                    err = raised_by([&] { take(int_ell_spl(e, sp, b, NULL_REF)); });
                else
                    err = raised_by([&] { take(int_cur_sur(e, sph, b)); });
            }
            EXPECT_EQ(check_free_lists(), before) << c.what << ", check " << k;
            if (err == 0)
                break;
            EXPECT_EQ(err, MATH_DOMAIN) << c.what;
            ++raised;
        }
        EXPECT_GT(raised, 0) << c.what;
    }
}

// A circle crossing a strip's curve: one record, its sides by the strip normal.
TEST_F(EllSur, CircleAcrossAStrip) {
    stripc const strip(straight(position(0, 0, 0), unit_vector(1, 0, 0)), plane(position(0, 0, 0), zax));
    ellipse const e(position(0.5, 0, 1), unit_vector(1, 0, 0), vector(0, 0, -1), 1.0);  // through (0.5, 0, 0)
    curve_bounds b(e, nullptr, nullptr);
    box const region(position(-2, -2, -2), position(2, 2, 2));
    auto got = take(int_cur_sur(e, strip, b, region));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR((got[0].point - position(0.5, 0, 0)).len(), 0.0, 1e-9);
    EXPECT_NEAR(got[0].param, e.param(position(0.5, 0, 0)), 1e-9);
    double const g = e.eval_direction(got[0].param) % strip.point_normal(got[0].point);
    EXPECT_EQ(got[0].low_rel, g >= 0 ? 1 : 2);
    EXPECT_EQ(got[0].high_rel, g >= 0 ? 2 : 1);
}

}  // namespace

// The plane cut works out where the ellipse's plane meets the plane by itself; its crossings
// must be the general route's (the two rational halves of the ellipse against the plane), and
// each record's low side the side the ellipse comes from.
TEST_F(EllSur, PlaneCutMatchesTheGeneralRoute) {
    struct cut {
        char const *what;
        ellipse e;
        plane pl;
    } const cuts[] = {
        {"tilted circle", circle(position(0.3, -0.2, 0.1), normalise(vector(0.2, 1, 0.4)), 1.5),
         plane(position(0, 0, 0), zax)},
        {"ellipse, oblique plane", ellipse(position(1, 2, -0.5), normalise(vector(1, -1, 2)), vector(2, 2, 0), 0.4),
         plane(position(0.5, 1.5, 0), normalise(vector(0.3, 0.1, 1)))},
        {"nearly parallel", ellipse(position(0, 0, 0.01), normalise(vector(0, 0.05, 1)), vector(3, 0, 0), 0.7),
         plane(position(0, 0, 0), zax)},
        {"far from the origin", ellipse(position(1e3, -2e3, 5e2), normalise(vector(1, 0, 1)), vector(0, 4, 0), 0.5),
         plane(position(1e3, -2e3, 5e2 + 1.0), normalise(vector(0, 0.3, 1)))},
        {"missing", circle(position(0, 0, 3), yax, 2.0), plane(position(0, 0, 0), zax)},
    };
    for (cut const &c : cuts) {
        curve_bounds b(c.e, nullptr, nullptr);
        auto got = take(int_ell_pla(c.e, c.pl, b, NULL_REF));
        std::vector<position> general;
        for (int half = 0; half < 2; ++half)
            for (auto const &g : take(int_poly_pla(ellipse_half(c.e, half), -1.0, 1.0, c.pl, resabs)))
                general.push_back(g.point);
        ASSERT_EQ(got.size(), general.size()) << c.what;
        for (auto const &g : got) {
            double nearest = 1e300;
            for (position const &p : general)
                nearest = std::min(nearest, (p - g.point).len());
            EXPECT_LT(nearest, 1e-9 * (1.0 + (g.point - position(0, 0, 0)).len())) << c.what;
            double const before = (c.e.eval_position(g.param - 1e-3) - c.pl.root_point) % c.pl.normal;
            EXPECT_EQ(g.low_rel, before < 0.0 ? 1 : 2) << c.what;
        }
    }
}

// A circle in a plane through the torus's axis crosses the plane's two tube circles: the
// crossings and their sides must be the general route's, which a circle all but round (radius
// ratio 1 - 1e-12) takes, and each crossing's low side the side the circle comes from.
TEST_F(EllSur, MeridianCirclesMatchTheGeneralRoute) {
    unit_vector const tilt = normalise(vector(0.3, -0.2, 1));
    torus const tori[] = {torus(position(0, 0, 0), zax, 3.0, 1.0), torus(position(0, 0, 0), zax, 3.0, -1.0),
                          torus(position(1, -2, 0.5), tilt, 2.5, 0.75)};
    struct cut {
        char const *what;
        double x, z, rho;  // centre at x along the plane's across direction, z up the axis
        bool reversed;
        int count;         // crossings on the first torus
    } const cuts[] = {
        {"across one tube", 3.0, 0.5, 1.0, false, 2},
        {"across both tubes", 0.0, 0.0, 3.0, false, 4},
        {"across both tubes, reversed", 0.0, 0.3, 3.0, true, 4},
        {"inside the hole, touching both", 0.0, 0.0, 2.0, false, 2},
        {"round the outside, touching both", 0.0, 0.0, 4.0, false, 2},
        {"on top of one tube", 3.0, 2.0, 1.0, false, 1},
        {"through one tube off centre", 1.5, 0.0, 1.0, true, 2},
        {"above everything", 0.0, 5.0, 1.0, false, 0},
    };
    for (torus const &tor : tori) {
        unit_vector const n = normalise(tor.normal * torus_start_dir(tor.normal));  // a plane through the axis
        unit_vector const across = normalise(tor.normal * n);
        double const scale = tor.major_radius / 3.0;
        for (cut const &c : cuts) {
            position const O = tor.centre + scale * (c.x * across + c.z * tor.normal);
            unit_vector const normal = c.reversed ? -n : n;
            vector const major = scale * c.rho * across;
            ellipse const e(O, normal, major, 1.0);
            ellipse const near_round(O, normal, major, 1.0 - 1e-12);
            curve_bounds b(e, nullptr, nullptr), nb(near_round, nullptr, nullptr);
            auto got = take(int_ell_tor(e, tor, b, NULL_REF));
            auto general = take(int_ell_tor(near_round, tor, nb, NULL_REF));
            if (&tor == &tori[0]) {
                EXPECT_EQ((int)got.size(), c.count) << c.what;
            }
            ASSERT_EQ(got.size(), general.size()) << c.what;
            for (size_t i = 0; i < got.size(); ++i) {
                // A touch at the parameter's seam may stand at either end of the other list.
                size_t k = 0;
                for (size_t j = 1; j < general.size(); ++j)
                    if ((general[j].point - got[i].point).len() < (general[k].point - got[i].point).len())
                        k = j;
                EXPECT_LT((got[i].point - general[k].point).len(), 1e-6) << c.what << " record " << i;
                EXPECT_TRUE(tor.test_point(got[i].point)) << c.what << " record " << i;
                EXPECT_EQ(got[i].low_rel, general[k].low_rel) << c.what << " record " << i;
                EXPECT_EQ(got[i].high_rel, general[k].high_rel) << c.what << " record " << i;
                if (got[i].low_rel == 1 || got[i].low_rel == 2) {
                    // Inside the material: nearer the spine circle than the tube's radius.
                    vector const p = e.eval_position(got[i].param - 1e-3) - tor.centre;
                    double const up = p % tor.normal, out = (p - up * tor.normal).len() - tor.major_radius;
                    bool const in_tube = sqrt(up * up + out * out) < fabs(tor.minor_radius);
                    EXPECT_EQ(got[i].low_rel, in_tube != (bool)tor.hollow() ? 1 : 2) << c.what << " record " << i;
                }
            }
        }
    }
}

namespace {

// Ellipses (not circles, so through the quartic of the halves) that touch the torus (R 3, r 1)
// along its special circles: the number and relations of the records from the geometry.
TEST_F(EllSur, EllipsesTouchingTheTorusAlongItsCircles) {
    torus const ring(position(0, 0, 0), zax, 3.0, 1.0);
    vector const x(1, 0, 0);
    row const rows[] = {
        // In the mid-plane, radii 4 and 2.5: inside the tube all round, touching the outer
        // equator at both ends of the major axis.
        {"inside the tube, touching the outer equator twice", ellipse(position(0, 0, 0), zax, 4.0 * x, 2.5 / 4.0),
         with(int_ell_tor, ellipse(position(0, 0, 0), zax, 4.0 * x, 2.5 / 4.0), ring), 2, {3, 3, 3, 3}, &ring},
        // Radii 3.5 and 2: touching the inner circle at both ends of the minor axis.
        {"inside the tube, touching the inner circle twice", ellipse(position(0, 0, 0), zax, 3.5 * x, 2.0 / 3.5),
         with(int_ell_tor, ellipse(position(0, 0, 0), zax, 3.5 * x, 2.0 / 3.5), ring), 2, {3, 3, 3, 3}, &ring},
        // In the plane of the top circle, radii 3.5 and 3: touching it from above twice.
        {"on the top circle's plane, touching it twice", ellipse(position(0, 0, 1), zax, 3.5 * x, 3.0 / 3.5),
         with(int_ell_tor, ellipse(position(0, 0, 1), zax, 3.5 * x, 3.0 / 3.5), ring), 2, {4, 4, 4, 4}, &ring},
        // Radii 4.5 and 4, in the mid-plane: outside, touching the outer equator at the minor axis.
        {"outside the torus, touching the outer equator twice", ellipse(position(0, 0, 0), zax, 4.5 * x, 4.0 / 4.5),
         with(int_ell_tor, ellipse(position(0, 0, 0), zax, 4.5 * x, 4.0 / 4.5), ring), 2, {4, 4, 4, 4}, &ring},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.what);
        curve_bounds b(r.e, nullptr, nullptr);
        auto got = take(r.run(b));
        ASSERT_EQ((int)got.size(), r.count);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(r.e.test_point(got[i].point)) << i;
            EXPECT_TRUE(ring.test_point(got[i].point)) << i;
            // The parameter is the ellipse's at the point, a whole turn from it at the seam.
            double const turns = (got[i].param - r.e.param(got[i].point)) / (2.0 * pi);
            EXPECT_NEAR(turns, std::round(turns), 1e-9) << i;
            EXPECT_EQ(got[i].fuzzy, 1) << i;
            EXPECT_EQ(got[i].low_rel, r.rels[2 * i]) << i;
            EXPECT_EQ(got[i].high_rel, r.rels[2 * i + 1]) << i;
        }
    }
}

}  // namespace

namespace {

bool same_bits(position const &a, position const &b) {
    for (int k = 0; k < 3; ++k)
        if (std::bit_cast<uint64_t>(a.coordinate(k)) != std::bit_cast<uint64_t>(b.coordinate(k)))
            return false;
    return true;
}

// A unit vector square to a.
unit_vector square_to(unit_vector const &a, vector const &hint) {
    vector v = hint - (hint % a) * a;
    if (v.len() < 1e-3)
        v = a * (fabs(a.x()) < 0.9 ? vector(1, 0, 0) : vector(0, 1, 0));
    return normalise(v);
}

}  // namespace

// The closed-form crossings of a circle square to a circular cone's axis, without records, are
// the cleaned list's to the bit: the points, their low relations and their order (the records go
// in by their parameters, which the short form works out only where the points' angles lie too
// near each other or the parameter's seam to order them by their turn). Circles of every kind of
// section (crossing, touching from inside and outside, on the cone, missing, beyond the apex),
// with the ellipse's major axis turned so that the crossings lie on or within a hair of its seam,
// of its axis, or anywhere, and on subset circles; other cases are refused and left to the
// general route.
TEST_F(EllSur, SquareCirclePointsAreTheCleanedLists) {
    double const h = sqrt(0.5);
    struct cone_form {
        double ratio_sine, cosine;
        bool cylinder;
    } const forms[] = {
        {0.0, 1.0, true}, {0.0, -1.0, true}, {h, h, false}, {h, -h, false}, {-0.6, 0.8, false}, {0.28, -0.96, false},
    };
    std::mt19937 rng(174);
    std::uniform_real_distribution<double> u(-1.0, 1.0), pos(0.0, 1.0);
    auto random_unit = [&] {
        for (;;) {
            vector const v(u(rng), u(rng), u(rng));
            if (v.len() > 0.1 && v.len() < 1.0)
                return normalise(v);
        }
    };
    int seen[5] = {0, 0, 0, 0, 0};  // coincident, none, one, two, refused
    int near_seam = 0;
    // The seam moves with resnor: at a wider tolerance too.
    double const resnor_was = resnor;
    for (int trial = 0; trial < 6000; ++trial) {
        resnor = trial < 3000 ? resnor_was : 1e3 * resnor_was;
        cone_form const &form = forms[trial % 6];
        unit_vector const A = random_unit();
        position const K(3 * u(rng), 3 * u(rng), 3 * u(rng));
        double const ac = 0.3 + 2 * pos(rng);
        cone const co(K, A, ac * square_to(A, random_unit()), 1.0, form.ratio_sine, form.cosine);
        bool const hollow = co.hollow();
        double const c1 = hollow ? -co.cosine_angle : co.cosine_angle, s1 = hollow ? -co.sine_angle : co.sine_angle;
        // The circle's plane, mostly where the section has a radius; now and then beyond the apex.
        double const z = form.cylinder            ? 4 * u(rng)
                         : trial % 17 == 0 ? -ac * c1 / s1 * (1.0 + pos(rng))
                                           : 0.8 * u(rng) * ac * c1 / fabs(s1);
        double const rc = form.cylinder ? ac : ac + z * s1 / c1;
        double const rho = 0.2 + 2 * pos(rng);
        // The distance between the centres: a crossing, a touch, on the cone, apart, or near a touch.
        double f;
        switch (trial % 9) {
        case 0: f = rc + rho; break;
        case 1: f = fabs(rc - rho); break;
        case 2: f = (rc + rho) * (1.0 - 1e-7); break;
        case 3: f = 0.0; break;
        case 4: f = rc + rho + 0.3 * pos(rng); break;
        default: f = fabs(rc - rho) + (rc + rho - fabs(rc - rho)) * pos(rng); break;
        }
        unit_vector const n = trial % 2 ? A : -A;
        unit_vector const across = square_to(A, random_unit());
        position const S = K + z * A;
        double const rr = trial % 9 == 3 ? rc : rho;  // on the cone: the section circle itself
        position const O = S - f * across;
        // Where the crossings are (nearly): the major axis put along one of them, against it, a
        // hair off, or anywhere.
        double const p = f > 0.0 ? (f * f + rr * rr - rc * rc) / (2 * f) : 0.0;
        double const hh = rr * rr - p * p;
        vector const toward = p * across + (hh > 0 ? sqrt(hh) : 0.0) * normalise(n * across);
        vector M;
        // (The parameter's seam lies resnor short of the turn.)
        double const hair[] = {0.0, 1e-15, 1e-12, 5e-11, 1e-10, 1.5e-10, 3e-10, 1e-9, 3e-9, 1e-6};
        int const pick = (trial / 9) % 13;
        if (pick < 10) {
            double const t = hair[pick] * (resnor / 1e-10) * (trial % 4 < 2 ? 1.0 : -1.0);
            vector const along = square_to(n, (trial % 3 == 0 ? -1.0 : 1.0) * toward);
            M = rr * square_to(n, along + t * (n * along));
            ++near_seam;
        } else {
            M = rr * square_to(n, random_unit());
        }
        ellipse e(O, n, M, 1.0);
        if (trial % 23 == 0)
            e.limit(interval(-1.0 + u(rng), 2.5 + 2 * pos(rng)));
        curve_bounds whole(e, nullptr, nullptr);
        auto const want = take(int_cur_sur(e, co, whole, NULL_REF));
        position at[2];
        curve_surf_rel rel[2];
        int const got = square_circle_cone_points(e, co, at, rel);
        resnor = resnor_was;
        std::string const what = "trial " + std::to_string(trial);
        ASSERT_NE(got, -2) << what;
        if (!want.empty() && want[0].low_rel == cur_surf_dummy_coin) {
            EXPECT_EQ(got, -1) << what;
            ++seen[0];
            continue;
        }
        ASSERT_EQ(got, (int)want.size()) << what;
        ++seen[got + 1];
        for (int k = 0; k < got; ++k) {
            EXPECT_TRUE(same_bits(at[k], want[k].point)) << what << " point " << k;
            EXPECT_EQ(rel[k], want[k].low_rel) << what << " point " << k;
        }
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_GT(seen[k], 40) << "kind " << k;
    EXPECT_GT(near_seam, 4000);

    // Not a circle square to a circular cone's axis, or traced: refused, nothing done.
    cone const cyl(position(0, 0, 0), zax, vector(1, 0, 0), 1.0, 0.0, 1.0);
    cone const oval(position(0, 0, 0), zax, vector(1, 0, 0), 0.7, 0.0, 1.0);
    cone const flat(position(0, 0, 0), zax, vector(1, 0, 0), 1.0, 1.0, 0.0);
    ellipse const square = circle(position(1, 0, 1), zax, 1.0);
    position at[2];
    curve_surf_rel rel[2];
    EXPECT_EQ(square_circle_cone_points(ellipse(position(1, 0, 1), zax, vector(1, 0, 0), 0.5), cyl, at, rel), -2);
    ellipse const tilted = circle(position(1, 0, 1), normalise(vector(0, 1e-6, 1)), 1.0);
    EXPECT_EQ(square_circle_cone_points(tilted, cyl, at, rel), -2);
    EXPECT_EQ(square_circle_cone_points(square, oval, at, rel), -2);
    EXPECT_EQ(square_circle_cone_points(square, flat, at, rel), -2);
    EXPECT_EQ(square_circle_cone_points(square, cyl, at, rel), 2);
    // Tilted about as far as resnor: square while |n x A| < resnor.
    for (double tilt : {0.3, 0.49, 0.51, 0.99, 1.01, 1.9, 2.1}) {
        unit_vector const n = normalise(vector(tilt * resnor, 0, 1));
        bool const square_enough = (n * zax).len() < resnor;
        EXPECT_EQ(square_circle_cone_points(circle(position(1, 0, 1), n, 1.0), cyl, at, rel) != -2, square_enough)
            << tilt;
    }
    captured_text trace;
    FILE *const saved = debug_file_ptr;
    debug_file_ptr = trace.fp();
    intcusf_module().level = DEBUG_DETAILS;
    int const traced = square_circle_cone_points(square, cyl, at, rel);
    intcusf_module().level = 0;
    debug_file_ptr = saved;
    EXPECT_EQ(traced, -2);
}

// Straight lines against planes, cones, spheres, tori, splines and strips.

#include <math.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_str_sur.h"
#include "kernel/numeric/rat_poly_vec.h"
#include "kernel/numeric/poly_vec.h"
#include "intersct/kernint/intcusf/int_poly_sur.h"
#include "intersct/kernint/intcusf/intcusf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/kernint/cusf/cusf_test_support.h"
#include "tests/support/raising_poll.h"

namespace {

using cusf_test::record;
using cusf_test::take;
using StrSur = CrossingsTest;

unit_vector const xax(1, 0, 0), yax(0, 1, 0), zax(0, 0, 1);
double const rt2 = sqrt(0.5);

// The 45 degree cone with its apex at the origin, opening up z (radius 1 at z = 1).
cone const cone45(ellipse(position(0, 0, 1), zax, vector(1, 0, 0), 1.0), rt2, rt2);
cone const cylinder1(ellipse(position(0, 0, 0), zax, vector(1, 0, 0), 1.0), 0.0, 1.0);
sphere const ball(position(0, 0, 0), 1.0);
sphere const hollow_ball(position(0, 0, 0), -1.0);
torus const ring(position(0, 0, 0), zax, 3.0, 1.0);
torus const lemon(position(0, 0, 0), zax, -1.0, 2.0);
plane const ground(position(0, 0, 0), zax);

using runner = std::function<curve_surf_int *(straight const &, curve_bounds &)>;

template <class S>
runner with(curve_surf_int *(*f)(straight const &, S const &, curve_bounds &, box const &), S const &s) {
    return [f, &s](straight const &l, curve_bounds &b) { return f(l, s, b, NULL_REF); };
}

struct row {
    char const *what;
    straight line;
    double t0, t1;               // the bounds' parameters; t0 > t1: no bounds
    runner run;
    std::vector<double> params;  // expected parameters in order
    std::vector<int> rels;       // low, high pairs; empty: not checked
    surface const *on;           // the records must lie on it (null: not checked)
};

void check(row const &r) {
    position const a = r.line.eval_position(r.t0), b = r.line.eval_position(r.t1);
    bool const bounded = r.t0 <= r.t1;
    curve_bounds cb(bounded ? &a : nullptr, r.t0, bounded ? &b : nullptr, r.t1);
    auto got = take(r.run(r.line, cb));
    ASSERT_EQ(got.size(), r.params.size()) << r.what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].param, r.params[i], 1e-6) << r.what << " record " << i;
        EXPECT_NEAR((got[i].point - r.line.eval_position(got[i].param)).len(), 0.0, 1e-9) << r.what << " " << i;
        if (r.on) {
            EXPECT_TRUE(r.on->test_point(got[i].point)) << r.what << " record " << i << " on the surface";
        }
        if (r.rels.size() == 2 * got.size()) {
            EXPECT_EQ(got[i].low_rel, r.rels[2 * i]) << r.what << " record " << i;
            EXPECT_EQ(got[i].high_rel, r.rels[2 * i + 1]) << r.what << " record " << i;
        }
    }
}

TEST_F(StrSur, ClosedFormCases) {
    double const s12 = sqrt(12.0), s3 = sqrt(3.0);
    unit_vector const gen = normalise(vector(1, 0, 1));
    row const rows[] = {
        {"line in the plane: coincidence from the bounds", straight(position(0, 0, 0), xax), -1, 1,
         with(int_str_pla, ground), {-1, 1}, {5, 5, 5, 5}, nullptr},
        {"parallel off the plane", straight(position(0, 0, 1), xax), -1, 1, with(int_str_pla, ground), {}, {}, nullptr},
        {"crossing the plane upwards", straight(position(0, 0, -2), zax), -5, 5, with(int_str_pla, ground), {2},
         {1, 2}, &ground},
        {"ray along the cylinder wall", straight(position(1, 0, 0), zax), 0, 4, with(int_str_con, cylinder1), {0, 4},
         {5, 5, 5, 5}, nullptr},
        {"ray parallel to the cylinder axis, off the wall", straight(position(2, 0, 0), zax), 0, 4,
         with(int_str_con, cylinder1), {}, {}, nullptr},
        {"across the cylinder", straight(position(-5, 0.6, 3), xax), 1, 0, with(int_str_con, cylinder1), {4.2, 5.8},
         {2, 1, 1, 2}, &cylinder1},
        {"up the cone's axis through the apex", straight(position(0, 0, -1), zax), 1, 0, with(int_str_con, cone45), {1},
         {2, 1}, nullptr},
        {"down the cone's axis through the apex", straight(position(0, 0, 1), -zax), 1, 0, with(int_str_con, cone45),
         {1}, {1, 2}, nullptr},
        {"along a generator", straight(position(0, 0, 0), gen), 0, 2, with(int_str_con, cone45), {0, 2}, {5, 5, 5, 5},
         nullptr},
        {"through the apex outside the half angle", straight(position(-1, 0, -0.3), normalise(vector(1, 0, 0.3))), 1, 0,
         with(int_str_con, cone45), {sqrt(1.09)}, {2, 2}, nullptr},
        {"across the far nappe: nothing", straight(position(-5, 0, -1), xax), 1, 0, with(int_str_con, cone45), {}, {},
         nullptr},
        {"across the cone", straight(position(-5, 0, 1), xax), 1, 0, with(int_str_con, cone45), {4, 6}, {2, 1, 1, 2},
         &cone45},
        {"through the sphere", straight(position(-5, 0.6, 0), xax), 1, 0, with(int_str_sph, ball), {4.2, 5.8},
         {2, 1, 1, 2}, &ball},
        {"through the hollow sphere", straight(position(-5, 0.6, 0), xax), 1, 0, with(int_str_sph, hollow_ball),
         {4.2, 5.8}, {1, 2, 2, 1}, nullptr},
        {"missing the sphere", straight(position(-5, 1.1, 0), xax), 1, 0, with(int_str_sph, ball), {}, {}, nullptr},
        {"the torus's mid-plane through the tube twice", straight(position(-5, 0, 0), xax), 1, 0,
         with(int_str_tor, ring), {1, 3, 7, 9}, {2, 1, 1, 2, 2, 1, 1, 2}, &ring},
        {"the torus's mid-plane touching the hole", straight(position(-5, 2, 0), xax), 1, 0, with(int_str_tor, ring),
         {5 - s12, 5, 5 + s12}, {2, 1, 3, 3, 1, 2}, &ring},
        {"parallel to the mid-plane through the tube", straight(position(-5, 0, 0.6), xax), 1, 0,
         with(int_str_tor, ring), {5 - 3.8, 5 - 2.2, 5 + 2.2, 5 + 3.8}, {2, 1, 1, 2, 2, 1, 1, 2}, &ring},
        {"parallel to the axis through the tube", straight(position(3.6, 0, -5), zax), 1, 0, with(int_str_tor, ring),
         {4.2, 5.8}, {2, 1, 1, 2}, &ring},
        {"along a lemon's axis: its apexes", straight(position(0, 0, -5), zax), 1, 0, with(int_str_tor, lemon),
         {5 - s3, 5 + s3}, {2, 1, 1, 2}, nullptr},
        {"along a doughnut's axis: nothing", straight(position(0, 0, -5), zax), 1, 0, with(int_str_tor, ring), {}, {},
         nullptr},
    };
    for (row const &r : rows)
        check(r);
}

// Lines across cylinders and cones, round and elliptical, against the general route (the line
// as a polynomial through the cone's polynomial intersector): the same crossings in the same
// order along the line, with the same sides.
TEST_F(StrSur, LineAcrossAConeMatchesTheGeneralRoute) {
    cone const oval_cylinder(ellipse(position(0.2, -0.1, 0), normalise(vector(0.1, 0, 1)), vector(1.5, 0, -0.15), 0.6),
                             0.0, 1.0);
    cone const oval_cone(ellipse(position(0, 0, 1), zax, vector(0.8, 0.6, 0), 0.5), 0.4, sqrt(1.0 - 0.16));
    cone const hollow_cone = -cone45;
    struct line_case {
        char const *what;
        cone const &co;
        straight line;
    } const cases[] = {
        {"cylinder, oblique", cylinder1, straight(position(-5, 0.3, 0.1), normalise(vector(1, 0.05, 0.1)))},
        {"cylinder, backwards", cylinder1, straight(position(5, -0.4, 2), normalise(vector(-1, 0.2, -0.3)))},
        {"oval cylinder", oval_cylinder, straight(position(-4, 0.1, 0.5), normalise(vector(1, 0.1, 0.05)))},
        {"cone, across", cone45, straight(position(-5, 0.2, 2), normalise(vector(1, 0.02, 0)))},
        {"cone, steep", cone45, straight(position(0.3, -0.2, -3), normalise(vector(0.1, 0.05, 1)))},
        {"cone, descending", cone45, straight(position(-3, 0.1, 2.5), normalise(vector(1, 0, -0.3)))},
        {"hollow cone", hollow_cone, straight(position(-5, 0.2, 2), normalise(vector(1, 0.02, 0)))},
        {"oval cone", oval_cone, straight(position(-4, 0.3, 2.5), normalise(vector(1, -0.1, 0.2)))},
    };
    for (line_case const &c : cases) {
        double const T = 10.0;
        curve_bounds b(nullptr, 0.0, nullptr, 0.0);
        auto got = take(int_str_con(c.line, c.co, b, NULL_REF));
        auto comp = [&](double p, double di) {
            double const k[2] = {p, T * di};
            return polynomial(2, k);
        };
        position const &P = c.line.root_point;
        unit_vector const &d = c.line.direction;
        rat_poly_vec const X(poly_vec(comp(P.x(), d.x()), comp(P.y(), d.y()), comp(P.z(), d.z())));
        auto want = take(int_poly_con(X, -1.0, 1.0, c.co, resabs));
        ASSERT_EQ(got.size(), want.size()) << c.what;
        ASSERT_FALSE(got.empty()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_LT((got[i].point - want[i].point).len(), 1e-9) << c.what << " " << i;
            EXPECT_NEAR(got[i].param, c.line.param(want[i].point), 1e-9) << c.what << " " << i;
            EXPECT_EQ(got[i].low_rel, want[i].low_rel) << c.what << " " << i;
            EXPECT_EQ(got[i].high_rel, want[i].high_rel) << c.what << " " << i;
            if (i > 0) {
                EXPECT_LT(got[i - 1].param, got[i].param) << c.what;
            }
        }
    }
}

// The same records, bit for bit, in points, parameters, relations and order.
void expect_same_points(std::vector<record> const &got, std::vector<record> const &want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].point.x(), want[i].point.x()) << i;
        EXPECT_EQ(got[i].point.y(), want[i].point.y()) << i;
        EXPECT_EQ(got[i].point.z(), want[i].point.z()) << i;
        EXPECT_EQ(got[i].param, want[i].param) << i;
        EXPECT_EQ(got[i].low_rel, want[i].low_rel) << i;
        EXPECT_EQ(got[i].high_rel, want[i].high_rel) << i;
    }
}

// The whole line in all of space without the clean-up's fuzz: the same points, in the same
// order and number, as the cleaned list, bit for bit; lines crossing, touching, through the apex,
// along a generator (wholly on the cone: cleaned as before) and missing, on cones, cylinders and
// spheres, and at random.
TEST_F(StrSur, PointsWithoutFuzzAreTheCleanedListsPoints) {
    cone const hollow_cone = -cone45;
    std::vector<std::pair<straight, surface const *>> cases = {
        {straight(position(-5, 0.2, 2), normalise(vector(1, 0.02, 0))), &cone45},
        {straight(position(-5, 2, 2), xax), &cone45},                                // touching
        {straight(position(-5, 0, 0), xax), &cone45},                                // through the apex
        {straight(position(0, 0, 0), normalise(vector(1, 0, 1))), &cone45},          // a generator
        {straight(position(-5, 7, 2), xax), &cone45},                                // missing
        {straight(position(-5, 0.2, 2), normalise(vector(1, 0.02, 0))), &hollow_cone},
        {straight(position(-5, 0.3, 0.1), normalise(vector(1, 0.05, 0.1))), &cylinder1},
        {straight(position(-5, 1, 0), xax), &cylinder1},                             // touching
        {straight(position(1, 0, -3), zax), &cylinder1},                             // on the wall
        {straight(position(-5, 0.3, 0.1), normalise(vector(1, 0.05, 0.1))), &ball},
    };
    std::mt19937 gen(20270101);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int k = 0; k < 200; ++k)
        cases.push_back({straight(position(4 * u(gen), 4 * u(gen), 4 * u(gen)),
                                  normalise(vector(u(gen), u(gen), 0.5 * u(gen)))),
                         k % 2 ? &cone45 : &cylinder1});
    int met = 0;
    for (auto const &c : cases) {
        straight const &line = c.first;
        curve_bounds b1(line, nullptr, nullptr), b2(line, nullptr, nullptr);
        auto want = take(int_cur_sur(line, *c.second, b1, NULL_REF));
        auto got = take(int_cur_sur_points(line, *c.second, b2));
        expect_same_points(got, want);
        met += !got.empty();
    }
    EXPECT_GT(met, 60);
}

// The records strictly between the bounds with the clean-up left out where it would only widen
// ranges and drop records beyond the bounds: the same, bit for bit and in order, as the cleaned
// list's; with a start or an end bound or both, off the surface, on it (cleaned as before) or
// missing, on every closed form, lines crossing, touching, along a generator and at random.
TEST_F(StrSur, RecordsBetweenTheBoundsAreTheCleanedListsRecords) {
    cone const hollow_cone = -cone45;
    std::vector<std::pair<straight, surface const *>> lines = {
        {straight(position(-5, 0.2, 2), normalise(vector(1, 0.02, 0))), &cone45},
        {straight(position(-5, 2, 2), xax), &cone45},                        // touching
        {straight(position(0, 0, 0), normalise(vector(1, 0, 1))), &cone45},  // a generator
        {straight(position(-5, 0.2, 2), normalise(vector(1, 0.02, 0))), &hollow_cone},
        {straight(position(-5, 0.3, 0.1), normalise(vector(1, 0.05, 0.1))), &cylinder1},
        {straight(position(-5, 1, 0), xax), &cylinder1},  // touching
        {straight(position(1, 0, -3), zax), &cylinder1},  // on the wall
        {straight(position(-5, 0.3, 0.2), normalise(vector(1, 0.01, 0.02))), &ball},
        {straight(position(-5, 1, 0), xax), &hollow_ball},  // touching
        {straight(position(-6, 0.5, -1), normalise(vector(1, 0, 0.2))), &ring},
        {straight(position(-5, 0, 1), xax), &ring},  // along the top circle's tangents
        {straight(position(0.3, 0.2, -5), normalise(vector(0.1, 0.2, 1))), &ground},
        {straight(position(-5, 0, 0), xax), &ground},  // in the plane
    };
    std::mt19937 gen(20270102);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    surface const *const kinds[] = {&cone45, &cylinder1, &ball, &ring, &ground};
    for (int k = 0; k < 100; ++k)
        lines.push_back({straight(position(4 * u(gen), 4 * u(gen), 4 * u(gen)),
                                  normalise(vector(u(gen), u(gen), 0.5 * u(gen)))),
                         kinds[k % 5]});
    struct bounds_case {
        bool has_start, has_end;
        double s, e;
    };
    int met = 0, beyond = 0;
    for (auto const &c : lines) {
        straight const &line = c.first;
        // Bounds off the surface, and on it where the line meets it; beside a touch, on it too
        // (the surface within resabs), a record between two such bounds is snapped onto them.
        std::vector<double> ends = {-3.0, -0.5, 0.0, 1.5, 4.0};
        {
            curve_bounds whole(0, nullptr, 0.0, 0, nullptr, 0.0);
            for (auto const &r : take(int_cur_sur(line, *c.second, whole, NULL_REF))) {
                ends.push_back(r.param);
                ends.push_back(r.param - 1e-3);
                ends.push_back(r.param + 1e-3);
            }
        }
        // Both bounds, a start alone or an end alone.
        std::vector<bounds_case> cases;
        for (double t0 : ends) {
            cases.push_back({true, false, t0, 0.0});
            cases.push_back({false, true, 0.0, t0});
            for (double t1 : ends)
                if (t0 < t1)
                    cases.push_back({true, true, t0, t1});
        }
        for (bounds_case const &bc : cases) {
            double const s = bc.s, e = bc.e;
            position const a = line.eval_position(s), b = line.eval_position(e);
            curve_bounds b1(bc.has_start ? &a : nullptr, s, bc.has_end ? &b : nullptr, e), b2 = b1;
            auto want = take(int_cur_sur(line, *c.second, b1, NULL_REF));
            auto got = take(int_cur_sur_between(line, *c.second, b2));
            auto strictly_between = [&](std::vector<record> const &all) {
                std::vector<record> in;
                for (record const &r : all)
                    if ((!bc.has_start || r.param > s + resabs) && (!bc.has_end || r.param < e - resabs))
                        in.push_back(r);
                return in;
            };
            beyond += got.size() > want.size();
            auto const w = strictly_between(want), g = strictly_between(got);
            SCOPED_TRACE(std::to_string(s) + " " + std::to_string(e));
            expect_same_points(g, w);
            met += !g.empty();
        }
    }
    EXPECT_GT(met, 500);
    EXPECT_GT(beyond, 50);  // lists the clean-up would have trimmed
}

// The parallel test of a line with a plane: resabs over the size L (bounds or box) when L is
// above 1, resnor otherwise.
// Through the dispatch a line crossing a plane is cleaned once where the second clean-up would
// change nothing; the list must be, bit for bit, the plane intersector's own cleaned list
// cleaned again, with bounds off, on, unknown or missing, in a box or not, the crossing inside
// the bounds, beyond them, shallow (fuzzy) or at a bound.
TEST_F(StrSur, PlaneThroughTheDispatchIsCleanedAlike) {
    plane const ground(position(0, 0, 0), zax);
    box const near_box(position(-2, -2, -2), position(2, 2, 2)), far_box(position(5, 5, 5), position(6, 6, 6));
    struct line_case {
        char const *what;
        straight line;
        double t0, t1;
    } const lines[] = {
        {"steep", straight(position(0.3, 0.2, -5), normalise(vector(0.1, 0.2, 1))), -10.0, 10.0},
        {"shallow", straight(position(0.0, 0.0, -0.01), normalise(vector(1, 0, 0.02))), -3.0, 3.0},
        {"crossing beyond the end", straight(position(0, 0, -5), zax), -1.0, 1.0},
        {"crossing at the start", straight(position(0, 0, -5), zax), 5.0, 7.0},
        {"crossing at the end", straight(position(0.5, 0, -5), normalise(vector(0, 1, 1))), 0.0, 5.0 * sqrt(2.0)},
        {"scaled", straight(position(1, 1, -3), normalise(vector(0.2, 0, 1)), 2.5), -4.0, 4.0},
    };
    for (line_case const &c : lines)
        for (int kinds = 0; kinds < 5; ++kinds)
            for (box const *region : {(box const *)nullptr, &near_box, &far_box}) {
                box const &bx = region ? *region : NULL_REF;
                position const a = c.line.eval_position(c.t0), b = c.line.eval_position(c.t1);
                auto bounds = [&] {
                    switch (kinds) {
                    case 0: return curve_bounds(&a, c.t0, &b, c.t1);
                    case 1: return curve_bounds(0, &a, c.t0, 0, &b, c.t1);
                    case 2: return curve_bounds(1, &a, c.t0, 1, &b, c.t1);
                    case 3: return curve_bounds(1, &a, c.t0, 0, &b, c.t1);
                    default: return curve_bounds(&a, c.t0, nullptr, 0.0);
                    }
                };
                curve_bounds b1 = bounds(), b2 = bounds();
                auto got = take(int_cur_sur(c.line, ground, b1, bx));
                curve_surf_int *own = int_str_pla(c.line, ground, b2, bx);
                auto want = take(cleanup_list(own, c.line, ground, b2, bx));
                ASSERT_EQ(got.size(), want.size()) << c.what << " " << kinds;
                for (size_t i = 0; i < got.size(); ++i) {
                    EXPECT_EQ(got[i].point.x(), want[i].point.x()) << c.what << " " << kinds;
                    EXPECT_EQ(got[i].point.y(), want[i].point.y()) << c.what << " " << kinds;
                    EXPECT_EQ(got[i].point.z(), want[i].point.z()) << c.what << " " << kinds;
                    EXPECT_EQ(got[i].param, want[i].param) << c.what << " " << kinds;
                    EXPECT_EQ(got[i].low, want[i].low) << c.what << " " << kinds;
                    EXPECT_EQ(got[i].high, want[i].high) << c.what << " " << kinds;
                    EXPECT_EQ(got[i].fuzzy, want[i].fuzzy) << c.what << " " << kinds;
                    EXPECT_EQ(got[i].low_rel, want[i].low_rel) << c.what << " " << kinds;
                    EXPECT_EQ(got[i].high_rel, want[i].high_rel) << c.what << " " << kinds;
                    EXPECT_EQ(got[i].uv.u, want[i].uv.u) << c.what << " " << kinds;
                    EXPECT_EQ(got[i].uv.v, want[i].uv.v) << c.what << " " << kinds;
                }
            }
}

TEST_F(StrSur, PlaneParallelToleranceScalesWithSize) {
    double const slope = 1e-7;  // below resabs / 2, above resnor
    straight const line(position(0, 0, 0), normalise(vector(1, 0, slope)));
    auto run = [&](double half, box const &region) {
        position const a = line.eval_position(-half), b = line.eval_position(half);
        curve_bounds cb(&a, -half, &b, half);
        return take(int_str_pla(line, ground, cb, region));
    };
    auto long_line = run(1.0, NULL_REF);  // L = 2: parallel, lying in the plane
    ASSERT_EQ(long_line.size(), 2u);
    EXPECT_EQ(long_line[0].low_rel, 5);
    // No bounds and no box (L = 0): resnor, a crossing at the root.
    curve_bounds none(0, nullptr, 0.0, 0, nullptr, 0.0);
    auto unsized = take(int_str_pla(line, ground, none, NULL_REF));
    ASSERT_EQ(unsized.size(), 1u);
    EXPECT_NEAR(unsized[0].param, 0.0, 1e-12);
    EXPECT_EQ(unsized[0].low_rel, 1);
    // A steeper short line crosses; the same slope over a long box is taken as parallel.
    straight const steeper(position(0, 0, 0), normalise(vector(1, 0, 1e-5)));
    position const a = steeper.eval_position(-0.25), b = steeper.eval_position(0.25);
    curve_bounds cb(&a, -0.25, &b, 0.25);
    auto short_line = take(int_str_pla(steeper, ground, cb, NULL_REF));
    ASSERT_EQ(short_line.size(), 1u);
    EXPECT_NEAR(short_line[0].param, 0.0, 1e-12);
    // Without bounds the box alone sizes the line: a small one finds it parallel, a large one
    // a crossing.
    curve_bounds nb1(0, nullptr, 0.0, 0, nullptr, 0.0), nb2(0, nullptr, 0.0, 0, nullptr, 0.0);
    auto small = take(int_str_pla(line, ground, nb1, box(position(-1, -1, -1), position(1, 1, 1))));
    EXPECT_FALSE(small.empty());
    for (auto const &g : small)
        EXPECT_TRUE(g.low_rel == 5 || g.low_rel == 6) << g.low_rel;
    auto large = take(int_str_pla(line, ground, nb2, box(position(-100, -100, -100), position(100, 100, 100))));
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(large[0].low_rel, 1);
    // A box whose diagonal is above 1 lengthens the short line.
    auto boxed = run(0.25, box(position(-2, -2, -2), position(2, 2, 2)));
    ASSERT_EQ(boxed.size(), 2u);
    EXPECT_EQ(boxed[0].low_rel, 5);
}

// Tangencies: the sphere's half-width is along the line divided by its scale; the torus's is
// taken as it is.
TEST_F(StrSur, TangentRecordsAreFuzzy) {
    double const k = 2.0;
    straight const line(position(-5, 1, 0), xax, k);
    curve_bounds b1(line, nullptr, nullptr);
    auto s = take(int_str_sph(line, ball, b1, NULL_REF));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].fuzzy, 1);
    EXPECT_EQ(s[0].low_rel, 4);
    EXPECT_EQ(s[0].high_rel, 4);
    EXPECT_NEAR(s[0].param, 2.5, 1e-12);
    EXPECT_NEAR(s[0].high - s[0].param, sqrt(2.0 * resabs) / k, 1e-12);
    EXPECT_NEAR(s[0].param - s[0].low, sqrt(2.0 * resabs) / k, 1e-12);
    // Parallel to the torus's axis, touching the outside of the tube.
    straight const up(position(4, 0, -5), zax, k);
    curve_bounds b2(up, nullptr, nullptr);
    auto t = take(int_str_tor(up, ring, b2, NULL_REF));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].fuzzy, 1);
    EXPECT_EQ(t[0].low_rel, 4);
    EXPECT_NEAR(t[0].param, 2.5, 1e-12);
    EXPECT_NEAR(t[0].high - t[0].param, sqrt(2.0 * 1.0 * resabs), 1e-12);
}

// A general line through the torus: the quartic's records in increasing parameter, on the
// torus; a ray that starts past the torus meets nothing (its range would run backwards).
TEST_F(StrSur, GeneralLineThroughTheTorus) {
    straight const line(position(-6, 0.5, -1), normalise(vector(1, 0, 0.2)));
    curve_bounds b(line, nullptr, nullptr);
    auto got = take(int_str_tor(line, ring, b, NULL_REF));
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(ring.test_point(got[i].point)) << i;
        if (i > 0) {
            EXPECT_LT(got[i - 1].param, got[i].param) << i;
        }
        EXPECT_EQ(got[i].low_rel, i % 2 == 0 ? 2 : 1) << i;
    }
    position const past = line.eval_position(20.0), far = line.eval_position(30.0);
    curve_bounds ray(&past, 20.0, nullptr, 0.0);
    EXPECT_EQ(int_str_tor(line, ring, ray, NULL_REF), nullptr);
    curve_bounds seg(&past, 20.0, &far, 30.0);
    EXPECT_EQ(int_str_tor(line, ring, seg, NULL_REF), nullptr);
    // Through the dispatch the same crossings survive the clean-up.
    curve_bounds b3(line, nullptr, nullptr);
    auto cleaned = take(int_cur_sur(line, ring, b3));
    ASSERT_EQ(cleaned.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(cleaned[i].param, got[i].param, 1e-9) << i;
}

// Random lines through the box of a torus and of a hollow one: the records against the closed
// form of the distance from the tube, sampled along the line. As many records as the distance
// changes sign between samples (lines that come within 1e-3 of touching the tube are left
// out, the samples could miss a crossing pair there), in increasing parameter, each a
// crossing on the line and within 1e-12 of the tube, going in and out by turns.
TEST_F(StrSur, RandomLinesThroughATorusMeetItWhereItsDistanceChangesSign) {
    torus const hollow_ring(position(0, 0, 0), zax, 3.0, -1.0);
    auto distance = [](position const &p) {
        double const rho = sqrt(p.x() * p.x() + p.y() * p.y());
        return sqrt((rho - 3.0) * (rho - 3.0) + p.z() * p.z()) - 1.0;
    };
    std::mt19937 gen(17417);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int lines = 0, crossings = 0;
    for (int k = 0; k < 1200; ++k) {
        position const c(4.5 * u(gen), 4.5 * u(gen), 1.5 * u(gen));
        vector const v(u(gen), u(gen), u(gen));
        if (v.len() < 0.1)
            continue;
        straight const line(c, normalise(v));
        // The signs of the distance along the line, and how near the line comes to touching.
        int changes = 0;
        bool near_touch = false;
        double before = distance(line.eval_position(-12.0)), last_step = 0.0;
        for (int i = 1; i <= 24000; ++i) {
            double const now = distance(line.eval_position(-12.0 + 1e-3 * i));
            double const step = now - before;
            if ((now < 0.0) != (before < 0.0))
                ++changes;
            // A turn of the distance close to zero.
            if (i > 1 && (step > 0.0) != (last_step > 0.0) && fabs(before) < 1e-3)
                near_touch = true;
            before = now;
            last_step = step;
        }
        if (near_touch)
            continue;
        ++lines;
        for (torus const *t : {&ring, &hollow_ring}) {
            SCOPED_TRACE("line " + std::to_string(k) + (t == &ring ? "" : ", hollow"));
            curve_bounds b(line, nullptr, nullptr);
            auto got = take(int_str_tor(line, *t, b, NULL_REF));
            ASSERT_EQ((int)got.size(), changes);
            // Going in: from outside to inside, by the surface's normal (flipped when hollow).
            int const in_low = t == &ring ? 2 : 1, in_high = t == &ring ? 1 : 2;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(distance(got[i].point), 0.0, 1e-12) << i;
                EXPECT_NEAR((got[i].point - line.eval_position(got[i].param)).len(), 0.0, 1e-12) << i;
                bool const going_in = i % 2 == 0;
                EXPECT_EQ(got[i].low_rel, going_in ? in_low : in_high) << i;
                EXPECT_EQ(got[i].high_rel, going_in ? in_high : in_low) << i;
                if (i > 0) {
                    EXPECT_LT(got[i - 1].param, got[i].param) << i;
                }
            }
            crossings += (int)got.size();
        }
    }
    EXPECT_GT(lines, 800);
    EXPECT_GT(crossings, 2000);
}

// A line against an exact spline sphere agrees with the sphere's closed form; the bounds that
// were missing take the line's range across the spline's box.
TEST_F(StrSur, LineAgainstASpline) {
    spline sp(cusf_test::sphere_patch_bs(2.0, -1.2, 1.2, -1.5, 4.5));
    sphere const sph(position(0, 0, 0), 2.0);
    straight const line(position(-5, 0.5, 0.3), xax);
    curve_bounds b(line, nullptr, nullptr);
    auto want = take(int_str_sph(line, sph, b, NULL_REF));
    curve_bounds b2(0, nullptr, 0.0, 0, nullptr, 0.0);
    auto got = take(int_cur_sur(line, sp, b2));
    ASSERT_EQ(want.size(), 2u);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR((got[i].point - want[i].point).len(), 0.0, 1e-6) << i;
        EXPECT_NEAR(got[i].param, want[i].param, 1e-6) << i;
        EXPECT_EQ(got[i].low_rel, want[i].low_rel) << i;
    }
    EXPECT_LT(b2.start_param, got[0].param);
    EXPECT_GT(b2.end_param, got[1].param);
    EXPECT_EQ(b2.start_kind, 0);
    // Bounds wholly before the spline's box: nothing.
    position const a(-9, 0.5, 0.3), z(-8, 0.5, 0.3);
    curve_bounds before(&a, -4.0, &z, -3.0);
    EXPECT_EQ(int_str_spl(line, sp, before, NULL_REF), nullptr);
    EXPECT_EQ(raised_by([&] { int_str_spl(line, sp, NULL_REF, NULL_REF); }), NO_CURVE_BOUNDS);
}

// An error inside the B-spline intersection reaches the caller; the B-spline copy of the line
// and every record are freed (the fixture and the sanitizer build check).
TEST_F(StrSur, SplineErrorsReachTheCaller) {
    spline sp(cusf_test::sphere_patch_bs(2.0, -1.2, 1.2, -1.5, 4.5));
    straight const line(position(-5, 0.5, 0.3), xax);
    surface_evaluator_poll_count = -1000000000;
    {
        curve_bounds b(line, nullptr, nullptr);
        take(int_str_spl(line, sp, b, NULL_REF));
    }
    int const total = surface_evaluator_poll_count + 1000000000;
    ASSERT_GT(total, 10);
    obri_test::poll_injection inject;
    for (int k : {1, total / 3, total / 2, total - 1}) {
        obri_test::checks_left = 1;
        surface_evaluator_poll_count = 1002 - k;
        EXPECT_EQ(raised_by([&] {
                      curve_bounds b(line, nullptr, nullptr);
                      take(int_str_spl(line, sp, b, NULL_REF));
                  }),
                  MATH_DOMAIN)
            << k << " of " << total;
    }
}

// With the curve poll's phase putting a check among the B-spline's crossings as they are
// carried to the line, a raise at each check in turn frees every record.
TEST_F(StrSur, SplineErrorsPartWayFreeTheRecords) {
    spline sp(cusf_test::sphere_patch_bs(2.0, -1.2, 1.2, -1.5, 4.5));
    straight const line(position(-5, 0.5, 0.3), xax);
    int raised = 0;
    for (int k = 1; k < 50; ++k) {
        int const before = check_free_lists();
        int err = 0;
        {
            obri_test::poll_injection inject({970, 0, 0});
            obri_test::checks_left = k;
            err = raised_by([&] {
                curve_bounds b(line, nullptr, nullptr);
                take(int_str_spl(line, sp, b, NULL_REF));
            });
        }
        EXPECT_EQ(check_free_lists(), before) << "check " << k;
        if (err == 0)
            break;
        EXPECT_EQ(err, MATH_DOMAIN);
        ++raised;
    }
    EXPECT_GT(raised, 0);
}

// With each poll's phase putting checks among the records as they are made and cleaned up, a
// raise at each check in turn frees every record taken so far; the call, run to its end, gives
// at least one record. Answers how many checks raised.
template <class Call>
int raises_free_the_records(char const *what, Call const &call) {
    int raised = 0;
    for (obri_test::poll_phase const phase : {obri_test::poll_phase{995, 0, 0}, obri_test::poll_phase{0, 995, 0},
                                              obri_test::poll_phase{0, 0, 996}}) {
        for (int k = 1; k < 40; ++k) {
            int const before = check_free_lists();
            int err = 0;
            size_t got = 0;
            {
                obri_test::poll_injection inject(phase);
                obri_test::checks_left = k;
                err = raised_by([&] { got = take(call()).size(); });
            }
            EXPECT_EQ(check_free_lists(), before) << what << " check " << k;
            if (err == 0) {
                EXPECT_GT(got, 0u) << what;
                break;
            }
            EXPECT_EQ(err, MATH_DOMAIN) << what;
            ++raised;
        }
    }
    return raised;
}

// A general line through the torus by the dispatch, its quartic's crossings refined and cleaned
// up: a raise part-way frees the records.
TEST_F(StrSur, TorusErrorsPartWayFreeTheRecords) {
    straight const line(position(-6, 0.5, -1), normalise(vector(1, 0, 0.2)));
    EXPECT_GT(raises_free_the_records("torus", [&] {
                  curve_bounds b(line, nullptr, nullptr);
                  return int_cur_sur(line, ring, b);
              }),
              0);
}

// Lines across a cylinder and a cone, one crossing both sheets' way in and out, one touching
// (its record fuzzy, its ends carried to the line through the base's points), one through an
// elliptical cone of negative ratio (its base turned by a copy): by the dispatch, a raise
// part-way as they are carried to the line and cleaned up frees the records.
TEST_F(StrSur, ConeErrorsPartWayFreeTheRecords) {
    cone const narrow(ellipse(position(0, 0, 1), zax, vector(1, 0, 0), -0.6), rt2, rt2);
    struct Case {
        char const *what;
        straight line;
        cone const *c;
    } const cases[] = {
        {"across the cylinder", straight(position(-5, 0.3, 0.1), normalise(vector(1, 0.05, 0.1))), &cylinder1},
        {"across the cone", straight(position(-5, 0.2, 2), normalise(vector(1, 0.02, 0))), &cone45},
        {"touching the cylinder", straight(position(-5, 1, 0.5), xax), &cylinder1},
        {"across the elliptical cone", straight(position(-5, 0.1, 1.5), normalise(vector(1, 0.1, 0.05))), &narrow},
    };
    for (Case const &c : cases) {
        EXPECT_GT(raises_free_the_records(c.what, [&] {
                      position const a = c.line.eval_position(-10.0), b = c.line.eval_position(10.0);
                      curve_bounds cb(&a, -10.0, &b, 10.0);
                      return int_cur_sur(c.line, *c.c, cb);
                  }),
                  0)
            << c.what;
    }
}

// A strip without a parameter curve: its surface's normal at the middle of the bounds; a line
// along that normal falls back to the x axis, and one along x as well to the y axis. Each
// finds the crossing of the strip's spine.
TEST_F(StrSur, StripPlanesFallBack) {
    struct Case {
        char const *what;
        stripc strip;
        straight line;
        position want;
    } const cases[] = {
        {"oblique to the normal", stripc(straight(position(0, 0, 0), xax), plane(position(0, 0, 0), zax)),
         straight(position(0.5, -1, 1), normalise(vector(0, 1, -1))), position(0.5, 0, 0)},
        {"along the normal: the x axis", stripc(straight(position(0, 0, 0), xax), plane(position(0, 0, 0), zax)),
         straight(position(0.5, 0, 1), -zax), position(0.5, 0, 0)},
        {"along the normal and x: the y axis", stripc(straight(position(0, 0, 0), yax), plane(position(0, 0, 0), xax)),
         straight(position(-1, 0.5, 0), xax), position(0, 0.5, 0)},
    };
    box const region(position(-2, -2, -2), position(2, 2, 2));
    for (Case const &c : cases) {
        position const a = c.line.eval_position(-3.0), b = c.line.eval_position(3.0);
        curve_bounds cb(&a, -3.0, &b, 3.0);
        auto got = take(int_cur_sur(c.line, c.strip, cb, region));
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_NEAR((got[0].point - c.want).len(), 0.0, 1e-9) << c.what;
        EXPECT_NEAR(got[0].param, c.line.param(c.want), 1e-9) << c.what;
    }
}

TEST_F(StrSur, MissingBoundsRaise) {
    straight const line(position(0, 0, 0), xax);
    EXPECT_EQ(raised_by([&] { int_str_pla(line, ground, NULL_REF, NULL_REF); }), NO_CURVE_BOUNDS);
    EXPECT_EQ(raised_by([&] { int_str_con(line, cone45, NULL_REF, NULL_REF); }), NO_CURVE_BOUNDS);
    EXPECT_EQ(raised_by([&] { int_str_sph(line, ball, NULL_REF, NULL_REF); }), NO_CURVE_BOUNDS);
    EXPECT_EQ(raised_by([&] { int_str_tor(line, ring, NULL_REF, NULL_REF); }), NO_CURVE_BOUNDS);
}

}  // namespace

namespace {

// Oblique lines that touch or graze the torus (R 3, r 1) along its special circles, each
// through the quartic (no line here is parallel to the axis or the mid-plane): the records'
// number and relations, in order along the line, from the geometry of the touch; every record
// on the torus; a simple touch where the line meets the circle.
TEST_F(StrSur, TangentAndGrazingLinesOfTheTorus) {
    double const sa = 1.0 / 3.0, ca = sqrt(8.0) / 3.0;  // the bitangent plane's tilt
    vector const U(ca, 0, sa), V(0, 1, 0);               // axes of that plane
    double const c45 = sqrt(0.5);
    // A point of the Villarceau circle about (0, 1) of radius 3 in the plane, and its tangent.
    position const vil = position(0, 0, 0) + (3 * c45) * U + (1 + 3 * c45) * V;
    vector const vil_dir = -c45 * U + c45 * V;
    struct tcase {
        char const *what;
        position root;
        vector dir;
        std::vector<int> rels;  // low, high pairs in order
        int touch;              // the record at the root (parameter 0), or -1
    } const cases[] = {
        {"outer equator, from outside", position(4, 0, 0), vector(0, 1, 1), {4, 4}, 0},
        {"inner circle, from the hole", position(2, 0, 0), vector(0, 1, 1), {4, 4}, 0},
        {"inner circle, from within the tube", position(2, 0, 0), vector(0, 0.9, 0.436), {2, 1, 3, 3, 1, 2}, 1},
        // Across the tube it touches the top (bottom) circle on the far side of the axis too.
        {"top circle, across the tube", position(3, 0, 1), vector(1, 0, 1e-7), {4, 4, 4, 4}, 1},
        {"bottom circle, across the tube", position(3, 0, -1), vector(1, 0, -1e-7), {4, 4, 4, 4}, 1},
        {"top circle, along it (a flat touch)", position(3, 0, 1), vector(0, 1, 1e-7), {4, 4}, 0},
        {"bottom circle, along it (a flat touch)", position(3, 0, -1), vector(0, 1, 1e-7), {4, 4}, 0},
        {"a Villarceau circle, in its plane", vil, vil_dir, {4, 4}, 0},
        {"the outer equator, a hair outside", position(4 + 1e-7, 0, 0), vector(0, 1, 1), {4, 4}, 0},
        {"the outer equator, a hair inside", position(4 - 1e-7, 0, 0), vector(0, 1, 1), {4, 4}, 0},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        straight const line(c.root, normalise(c.dir));
        curve_bounds b(line, nullptr, nullptr);
        auto got = take(int_str_tor(line, ring, b, NULL_REF));
        ASSERT_EQ(got.size() * 2, c.rels.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].low_rel, c.rels[2 * i]) << i;
            EXPECT_EQ(got[i].high_rel, c.rels[2 * i + 1]) << i;
            EXPECT_TRUE(ring.test_point(got[i].point)) << i;
            if (i > 0) {
                EXPECT_LT(got[i - 1].param, got[i].param) << i;
            }
        }
        if (c.touch >= 0) {
            EXPECT_EQ(got[(size_t)c.touch].fuzzy, 1);
            EXPECT_LE(got[(size_t)c.touch].low, 0.0);
            EXPECT_GE(got[(size_t)c.touch].high, 0.0);
        }
    }
}

}  // namespace

// The spline-surface extenders of the exact, revolution, sum and taper kinds over one table:
// each case extends a spline surface of the kind and checks the range and statuses against the
// closed form, that the surface reaches the new range ends, and that inside the old range it is
// the surface it was.

#include <math.h>

#include <functional>
#include <memory>
#include <vector>

#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/ortho_spl_sur.h"
#include "kernel/kerngeom/splsur/rot_spl_sur.h"
#include "kernel/kerngeom/splsur/sum_spl_sur.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernint/extend/extend_test_support.h"

namespace {

using ExtendSurfaceKindsTest = CrossingsTest;

// A direction such as (-1, 0, 1) is normalised to unit length, so a parameter step t along it
// moves each non-zero coordinate by t / √2. The closed forms below divide by r2 for that reason,
// and a radius of 2 falling at that rate is used up at t = 2√2.
double const r2 = sqrt(2.0);

// One extension to try, with its expected outcome. The surface is given as a factory and not as an
// object because the test builds it twice, once to extend and once to keep as it was.
struct kind_case {
    char const *name;
    std::function<spl_sur *()> make;
    par_box request;
    // These are the ranges after the extension, not the request. Where the request lies inside the
    // old range the old end stands: the sum asks for v up to 0.5 and still ends at 1.
    interval u, v;              // expected range afterwards
    // 0 means the requested end was reached or already covered, 1 that the surface stopped
    // elsewhere.
    int u_lo, u_hi, v_lo, v_hi; // expected statuses
    // The closed form holds over the old and the new range alike, since an extension must not
    // shift or rescale the parameters.
    std::function<position(double, double)> truth;
    double tol;  // on positions
};

// Revolutions about z through the origin: Q(u) is the profile, (r, z) its radius and height.
rot_spl_sur *revolution(position const &through, unit_vector const &dir, interval const &u, interval const &v) {
    // The profile is left unlimited; only the interval u bounds the surface. With no bound on the
    // line itself, what can stop the growth in u is the axis, where the radius falls to zero.
    straight const profile(through, dir, 1.0);
    return new rot_spl_sur(profile, position(0, 0, 0), unit_vector(0, 0, 1), u, v);
}

// At v = 0 the point lies in the half-plane y = 0, x >= 0, where the profiles of the table start,
// so v is the angle turned from the profile itself.
position turned(double r, double z, double v) { return position(r * cos(v), r * sin(v), z); }

// The axis stops follow from the radius. From (2, 0, 0) it is 2 - u/√2, zero at u = 2√2, about
// 2.83, well before the 5 asked for; from (1, 0, 0) it is 1 + u/√2, zero at u = -√2, before -3. In
// the full-turn case the request [-1, 7] is 8 long, more than 2π, so the result is one turn from
// the old start, 0.5 to about 6.78, and both v statuses are 1.
std::vector<kind_case> cases() {
    return {
        {"exact paraboloid grows in u and v", [] { return new exact_spl_sur(paraboloid_bs3()); },
         par_box(interval(-0.5, 1.5), interval(0.2, 2.0)), interval(-0.5, 1.5), interval(0.0, 2.0), 0, 0, 0, 0,
         [](double u, double v) { return paraboloid_point(u, v); }, 1e-12},
        {"revolution stops where the profile meets the axis above",
         [] { return revolution(position(2, 0, 0), unit_vector(-1, 0, 1), interval(0, 1), interval(0, HALF_PI)); },
         par_box(interval(-1.0, 5.0), interval(0.0, HALF_PI)), interval(-1.0, 2 * r2), interval(0.0, HALF_PI), 0, 1,
         0, 0, [](double u, double v) { return turned(2 - u / r2, u / r2, v); }, 1e-9},
        {"revolution stops where the profile meets the axis below",
         [] { return revolution(position(1, 0, 0), unit_vector(1, 0, 1), interval(0, 1), interval(0, HALF_PI)); },
         par_box(interval(-3.0, 1.0), interval(0.0, HALF_PI)), interval(-r2, 1.0), interval(0.0, HALF_PI), 1, 0, 0,
         0, [](double u, double v) { return turned(1 + u / r2, u / r2, v); }, 1e-9},
        {"revolution beyond a full turn takes exactly one turn from the old start",
         [] { return revolution(position(1, 0, 0), unit_vector(0, 0, 1), interval(0, 1), interval(0.5, 2.0)); },
         par_box(interval(0.0, 1.0), interval(-1.0, 7.0)), interval(0.0, 1.0), interval(0.5, 0.5 + TWO_PI), 0, 0, 1,
         1, [](double u, double v) { return turned(1, u, v); }, 1e-9},
        {"revolution of a cylinder grows in both directions",
         [] { return revolution(position(1, 0, 0), unit_vector(0, 0, 1), interval(0, 1), interval(0, HALF_PI)); },
         par_box(interval(-2.0, 3.0), interval(-0.5, 2.0)), interval(-2.0, 3.0), interval(-0.5, 2.0), 0, 0, 0, 0,
         [](double u, double v) { return turned(1, u, v); }, 1e-9},
        {"sum of two straights grows in both directions",
         [] {
             straight const a(position(0, 0, 0), unit_vector(1, 0, 0));
             // Both lines start at the origin, so the sum needs no offset, and B contributes v/√2
             // to y and to z.
             straight const b(position(0, 0, 0), unit_vector(0, 1, 1));
             return new sum_spl_sur(a, b, interval(0, 1), interval(0, 1));
         },
         par_box(interval(-1.0, 2.0), interval(-3.0, 0.5)), interval(-1.0, 2.0), interval(-3.0, 1.0), 0, 0, 0, 0,
         [](double u, double v) { return position(u, v / r2, v / r2); }, 1e-9},
        {"ortho taper on a plane grows along and across",
         [] {
             plane const base(position(0, 0, 0), unit_vector(0, 0, 1));
             // The edge lies in the base plane and the surface rises from it along the plane's
             // normal, which gives (u, 0, v).
             straight const edge(position(0, 0, 0), unit_vector(1, 0, 0));
             return new ortho_spl_sur(&base, &edge, nullptr, interval(0, 1), interval(0, 1), CLOSURE_OPEN, 0);
         },
         par_box(interval(-1.0, 2.0), interval(-0.5, 1.5)), interval(-1.0, 2.0), interval(-0.5, 1.5), 0, 0, 0, 0,
         [](double u, double v) { return position(u, 0, v); }, 1e-9},
        {"ortho taper on a spline base that grows with it",
         [] {
             // The edge runs at y = 0.5 from x = 0.2 to 0.8, inside the base. The request takes it
             // to x = -1 and x = 2, off the original square, so both ends can be reached only if
             // the base is extended as well.
             spline const base(unit_square_bs3());
             straight const edge(position(0, 0.5, 0), unit_vector(1, 0, 0));
             return new ortho_spl_sur(&base, &edge, nullptr, interval(0.2, 0.8), interval(0, 1), CLOSURE_OPEN, 0);
         },
         par_box(interval(-1.0, 2.0), interval(0.0, 1.0)), interval(-1.0, 2.0), interval(0.0, 1.0), 0, 0, 0, 0,
         [](double u, double v) { return position(u, 0.5, v); }, 1e-9},
        {"ortho taper on a spline base stops where it would leave the base",
         [] {
             // The same edge and request as in the case before, but on a base that stays as it is.
             // The edge leaves it at x = 0 and x = 1, so u ends there, short of -1 and 2, and both
             // u statuses are 1.
             spline const base(new fixed_patch_spl_sur);
             straight const edge(position(0, 0.5, 0), unit_vector(1, 0, 0));
             return new ortho_spl_sur(&base, &edge, nullptr, interval(0.2, 0.8), interval(0, 1), CLOSURE_OPEN, 0);
         },
         par_box(interval(-1.0, 2.0), interval(0.0, 1.0)), interval(0.0, 1.0), interval(0.0, 1.0), 1, 1, 0, 0,
         [](double u, double v) { return position(u, 0.5, v); }, 1e-9},
    };
}

TEST_F(ExtendSurfaceKindsTest, EachKindReachesWhatItsClosedFormAllows) {
    for (kind_case const &c : cases()) {
        SCOPED_TRACE(c.name);
        spline s(c.make());
        // extend_surface changes its surface in place, so the comparison inside the old range
        // needs a second, separately made one.
        spline const before(c.make());
        par_box const old_range = before.param_range();
        extension_info u, v;
        // 7 is neither of the expected values 0 and 1, so a status the extender fails to write
        // shows up as a mismatch.
        u.set_statuses(7);
        v.set_statuses(7);
        par_box const got = extend_surface(s, c.request, 0, u, v);
        // The u ends include the stops at the axis and are compared to 1e-6; the v ends are old
        // ends, requested values or a whole turn, and are held to 1e-9.
        EXPECT_NEAR(got.u_range().start_pt(), c.u.start_pt(), 1e-6);
        EXPECT_NEAR(got.u_range().end_pt(), c.u.end_pt(), 1e-6);
        EXPECT_NEAR(got.v_range().start_pt(), c.v.start_pt(), 1e-9);
        EXPECT_NEAR(got.v_range().end_pt(), c.v.end_pt(), 1e-9);
        EXPECT_EQ(u.start_status(), c.u_lo);
        EXPECT_EQ(u.end_status(), c.u_hi);
        EXPECT_EQ(v.start_status(), c.v_lo);
        EXPECT_EQ(v.end_status(), c.v_hi);
        // The surface's own range is what came back.
        EXPECT_NEAR(s.param_range().u_range().end_pt(), got.u_range().end_pt(), 1e-12);
        EXPECT_NEAR(s.param_range().v_range().start_pt(), got.v_range().start_pt(), 1e-12);

        // At the new ends, at the middle of the other direction, and at the corners.
        double const us[3] = {got.u_range().start_pt(), got.u_range().mid_pt(), got.u_range().end_pt()};
        double const vs[3] = {got.v_range().start_pt(), got.v_range().mid_pt(), got.v_range().end_pt()};
        for (double uu : us)
            for (double vv : vs) {
                // The closed form is taken at the range that came back, not at the expected one,
                // so the slack of 1e-6 allowed in the u ends does not use up the tighter tolerance
                // on positions.
                position const P = s.eval_position(par_pos(uu, vv));
                EXPECT_NEAR((P - c.truth(uu, vv)).len(), 0.0, c.tol) << uu << ", " << vv;
            }
        // Inside the old range the surface is unchanged.
        for (double a : {0.1, 0.5, 0.9})
            for (double b : {0.2, 0.7}) {
                // The same parameter pair goes to both surfaces, so this also catches an extension
                // that keeps the shape but moves the parameters. The fractions refer to the old
                // range: 0.5 of [0.2, 0.8] is u = 0.5.
                par_pos const uv(old_range.u_range().interpolate(a), old_range.v_range().interpolate(b));
                EXPECT_NEAR((s.eval_position(uv) - before.eval_position(uv)).len(), 0.0, c.tol) << a << ", " << b;
            }
        // The approximation covers the new range and lies within its fit tolerance there.
        bs3_surface approx = s.sur();
        ASSERT_NE(approx, nullptr);
        // The approximation may reach further than the surface, so each end is tested in one
        // direction only.
        par_box const ar = bs3_surface_range(approx);
        EXPECT_LE(ar.u_range().start_pt(), got.u_range().start_pt() + 1e-9);
        EXPECT_GE(ar.u_range().end_pt(), got.u_range().end_pt() - 1e-9);
        EXPECT_LE(ar.v_range().start_pt(), got.v_range().start_pt() + 1e-9);
        EXPECT_GE(ar.v_range().end_pt(), got.v_range().end_pt() - 1e-9);
    }
}

// A request that asks for nothing new must leave the range alone, but the kinds differ in whether
// they write a status for it.
TEST_F(ExtendSurfaceKindsTest, ARequestWithinTheRangeWritesWhatEachKindSays) {
    struct row {
        char const *what;
        std::function<spl_sur *()> make;
        int u_lo, u_hi;  // 7: not written
    } const rows[] = {
        // The sum leaves a direction it did not extend unwritten.
        {"sum", [] {
             straight const a(position(0, 0, 0), unit_vector(1, 0, 0));
             straight const b(position(0, 0, 0), unit_vector(0, 1, 0));
             return new sum_spl_sur(a, b, interval(0, 1), interval(0, 1));
         },
         7, 7},
        {"revolution", [] { return revolution(position(1, 0, 0), unit_vector(0, 0, 1), interval(0, 1),
                                              interval(0, HALF_PI)); },
         0, 0},
        {"ortho taper", [] {
             plane const base(position(0, 0, 0), unit_vector(0, 0, 1));
             straight const edge(position(0, 0, 0), unit_vector(1, 0, 0));
             return new ortho_spl_sur(&base, &edge, nullptr, interval(0, 1), interval(0, 1), CLOSURE_OPEN, 0);
         },
         0, 0},
    };
    for (row const &r : rows) {
        // The definition is extended directly through extend_spl_sur, without a spline around it,
        // so the statuses seen are what the extender of the kind wrote.
        held<spl_sur> def(r.make());
        extension_info u;
        u.set_statuses(7);
        // Past the range by less than resnor at both ends.
        par_box const got = extend_spl_sur(*def, par_box(interval(-1e-11, 1.0 + 1e-11), interval(0.2, 0.4)), 0, u,
                                           NULL_REF);
        // For the sum the 7 set above has to survive; the revolution and the taper have to replace
        // it with 0.
        EXPECT_EQ(u.start_status(), r.u_lo) << r.what;
        EXPECT_EQ(u.end_status(), r.u_hi) << r.what;
        // Exact equality is intended: an overshoot of 1e-11 must not move the range even by
        // rounding.
        EXPECT_EQ(got.u_range().start_pt(), 0.0) << r.what;
        EXPECT_EQ(got.u_range().end_pt(), 1.0) << r.what;
    }
}

// A straight that can be carried only over [-0.5, 1.5], registered last for the straight's
// type: the kinds' extenders then meet a curve extension that falls short.
interval capped_straight_extender(curve &cu, interval const &request, int, extension_info &ext) {
    // The request is clamped at each end separately: [-1, 1.2] becomes [-0.5, 1.2]. The old range
    // of the curve plays no part, so a shorter request would shorten the curve.
    double const lo = request.start_pt() < -0.5 ? -0.5 : request.start_pt();
    double const hi = request.end_pt() > 1.5 ? 1.5 : request.end_pt();
    // A comparison is true just where the clamp took effect, so [-1, 1.2] yields the statuses 1
    // and 0.
    set_extension_statuses(ext, request.start_pt() < lo, request.end_pt() > hi);
    // The old bounds are taken off first because the new range may be wider than the old one, as
    // when [0, 1] goes to [-0.5, 1.2].
    cu.unlimit();
    cu.limit(interval(lo, hi));
    return interval(lo, hi);
}

TEST_F(ExtendSurfaceKindsTest, ACurveThatFallsShortStopsTheSurfaceAndIsReported) {
    struct row {
        char const *what;
        std::function<spl_sur *()> make;
        std::function<position(double, double)> truth;
    } const rows[] = {
        {"revolution", [] { return revolution(position(1, 0, 0), unit_vector(0, 0, 1), interval(0, 1),
                                              interval(0, HALF_PI)); },
         [](double u, double v) { return turned(1, u, v); }},
        {"sum",
         [] {
             // B starts at (1, 0, 0), away from the origin, so the offset matters here: (0, 0, u)
             // + (1, v, 0) - (1, 0, 0) = (0, v, u).
             straight const a(position(0, 0, 0), unit_vector(0, 0, 1));
             straight const b(position(1, 0, 0), unit_vector(0, 1, 0));
             return new sum_spl_sur(a, b, interval(0, 1), interval(0, 1));
         },
         // A(u) + B(v) - B(0).
         [](double u, double v) { return position(0, v, u); }},
        {"ortho taper",
         [] {
             plane const base(position(0, 0, 0), unit_vector(0, 1, 0));
             // The edge is vertical and the base normal is y, so u appears in z and v in y.
             straight const edge(position(1, 0, 0), unit_vector(0, 0, 1));
             return new ortho_spl_sur(&base, &edge, nullptr, interval(0, 1), interval(0, 1), CLOSURE_OPEN, 0);
         },
         [](double u, double v) { return position(1, v, u); }},
    };
    straight const probe(position(0, 0, 0), unit_vector(1, 0, 0));
    // The probe serves only to name the curve type. The entry must live through the whole loop,
    // because the capped extender answers for straights only while it is registered.
    curve_extend_calculator const capped(probe.type(), capped_straight_extender);
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        spline s(r.make());
        extension_info u, v;
        // The low end asks for more than the cap allows and the high end stays under 1.5, so one
        // call covers a curve that falls short at one end and reaches the other.
        par_box const got = extend_surface(s, par_box(interval(-1.0, 1.2), interval(0.0, 1.0)), 0, u, v);
        EXPECT_NEAR(got.u_range().start_pt(), -0.5, 1e-12);
        EXPECT_NEAR(got.u_range().end_pt(), 1.2, 1e-12);
        EXPECT_EQ(u.start_status(), 1);
        EXPECT_EQ(u.end_status(), 0);
        for (double uu : {-0.5, 0.5, 1.2})
            for (double vv : {0.0, 0.5, 1.0})
                EXPECT_NEAR((s.eval_position(par_pos(uu, vv)) - r.truth(uu, vv)).len(), 0.0, 1e-9) << uu << ", " << vv;
    }
}

TEST_F(ExtendSurfaceKindsTest, ABoundedProfileStillStopsAtTheAxis) {
    // The profile's own extension reaches the whole request; the axis cuts it.
    straight const probe(position(0, 0, 0), unit_vector(1, 0, 0));
    curve_extend_calculator const capped(probe.type(), capped_straight_extender);
    // The request [-0.4, 1.4] lies within the cap of [-0.5, 1.5], so the curve extender reports
    // both ends reached and a status of 1 can come only from the axis.
    spline s(revolution(position(0.5, 0, 0), unit_vector(-1, 0, 1), interval(0, 0.2), interval(0, HALF_PI)));
    extension_info u, v;
    par_box const got = extend_surface(s, par_box(interval(-0.4, 1.4), interval(0.0, HALF_PI)), 0, u, v);
    // The profile (0.5 - t/√2, 0, t/√2) meets the axis at t = 0.5√2.
    EXPECT_NEAR(got.u_range().start_pt(), -0.4, 1e-12);
    EXPECT_NEAR(got.u_range().end_pt(), 0.5 * r2, 1e-6);
    EXPECT_EQ(u.start_status(), 0);
    EXPECT_EQ(u.end_status(), 1);
    // At radius zero every v gives the same point, so 0.3 is an arbitrary choice. The height there
    // is 0.5√2 / √2 = 0.5.
    position const apex = s.eval_position(par_pos(got.u_range().end_pt(), 0.3));
    EXPECT_NEAR((apex - position(0, 0, 0.5)).len(), 0.0, 1e-6);
}

// Two ways a request can be impossible to meet. An infinite u leaves the straight profile at [0,
// 1], while an infinite v still grows to the full turn from the old start; all four statuses are
// 1.
TEST_F(ExtendSurfaceKindsTest, UnboundedRequestsAndClosedDirectionsKeepWhatTheyHave) {
    struct row {
        char const *what;
        std::function<spl_sur *()> make;
        par_box request;  // NULL_REF in u or v when infinite
        interval u, v;
        int u_lo, u_hi, v_lo, v_hi;
    } const rows[] = {
        {"revolution asked for everything",
         [] { return revolution(position(1, 0, 0), unit_vector(0, 0, 1), interval(0, 1), interval(0, 1)); },
         par_box(unbounded_interval(), unbounded_interval()), interval(0, 1), interval(0, TWO_PI), 1, 1, 1, 1},
        {"taper round a full circle is closed along its edge",
         [] {
             plane const base(position(0, 0, 0), unit_vector(0, 0, 1));
             ellipse const edge(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
             // The edge already closes on itself over [-π, π], so u has nowhere to grow and
             // reports 1 at both ends, while v, across the edge, is still carried to 2.
             return new ortho_spl_sur(&base, &edge, nullptr, edge.param_range(), interval(0, 1), CLOSURE_PERIODIC, 0);
         },
         par_box(interval(-10, 10), interval(0, 2)), interval(-PI, PI), interval(0, 2), 1, 1, 0, 0},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        spline s(r.make());
        extension_info u, v;
        par_box const got = extend_surface(s, r.request, 0, u, v);
        EXPECT_NEAR(got.u_range().start_pt(), r.u.start_pt(), 1e-9);
        EXPECT_NEAR(got.u_range().end_pt(), r.u.end_pt(), 1e-9);
        EXPECT_NEAR(got.v_range().start_pt(), r.v.start_pt(), 1e-9);
        EXPECT_NEAR(got.v_range().end_pt(), r.v.end_pt(), 1e-9);
        EXPECT_EQ(u.start_status(), r.u_lo);
        EXPECT_EQ(u.end_status(), r.u_hi);
        EXPECT_EQ(v.start_status(), r.v_lo);
        EXPECT_EQ(v.end_status(), r.v_hi);
        EXPECT_NE(s.sur(), nullptr);
    }
}

TEST_F(ExtendSurfaceKindsTest, AnUndefinedSplineReportsOneAndKeepsNothing) {
    // A default-made spline has no definition to extend. The call must cope with that, report 1 at
    // all four ends and leave the spline without a definition.
    spline s;
    extension_info u, v;
    extend_surface(s, par_box(interval(-1, 2), interval(-1, 2)), 0, u, v);
    EXPECT_EQ(u.start_status(), 1);
    EXPECT_EQ(u.end_status(), 1);
    EXPECT_EQ(v.start_status(), 1);
    EXPECT_EQ(v.end_status(), 1);
    EXPECT_EQ(s.get_spl_sur(), nullptr);
}

}  // namespace

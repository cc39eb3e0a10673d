/*
 * Exercises SVEC, a point on a bounded surface that evaluates lazily, against closed forms and
 * central differences. The early tests cover derivatives, evaluation counts, copying, sides and
 * parameters found from a position. The later ones build on that data: normals, curvature,
 * directions, tangent frames, distance, finite differences and singular points. In most tests a
 * surface is wrapped by `bounded`, an SVEC is placed on it by parameters and sides, and its
 * answers are compared with helper formulas. Where a counting or limited evaluator is needed, the
 * surface goes through `parametric_wrapper` first.
 */
#include "kernel/bounded/svec.h"

#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/bounded/bdry_cache.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/fd_cache.h"
#include "kernel/kernutil/vector/tensor.h"
#include "tests/kernel/bounded/svec_test_support.h"

using namespace svec_test;

namespace {

using deriv_fn = std::function<vector(double, double, int, int)>;

// Every component of orders 1 to 6 and the position against the closed form.
void check_all_orders(SVEC &p, deriv_fn const &d, position const &origin, double tol, std::string const &what) {
    // The closed form `d` yields an offset vector at order zero, so the caller passes the origin
    // that turns it into a position.
    par_pos uv = p.uv();
    expect_near(p.P(), origin + d(uv.u, uv.v, 0, 0), tol, (what + " position").c_str());
    for (int order = 1; order <= 6; ++order)
        for (int index = 1; index <= order + 1; ++index) {
            // Index 1 is the pure u derivative and index order + 1 the pure v one. Order 3, index
            // 2 therefore means i = 2, j = 1, that is Puuv.
            int j = index - 1, i = order - j;
            std::string w = what + " order " + std::to_string(order) + " index " + std::to_string(index);
            expect_near(p.derivative(order, index), d(uv.u, uv.v, i, j), tol, w.c_str());
        }
}

}  // namespace

TEST_F(SvecTest, DerivativesToTheSixthMatchClosedForms) {
    sphere sp = unit_sphere(2.0);
    torus to = test_torus();
    cone co = test_cone();
    cone cy = test_cylinder();
    plane pl(position(1, 2, 3), normalise(vector(1, 1, 1)));
    // The bounds are rounded up in the last digit, so they lie a few 1e-15 beyond ±π, and the
    // latitude bounds likewise beyond ±π/2. Exact values of π/2 thus still fall inside the box.
    interval const whole(-3.1415926535898, 3.1415926535898);
    // The surface is held by reference and the lambdas capture by reference, so the surfaces must
    // be declared before this table and outlive it.
    struct Case {
        char const *name;
        surface const &s;
        interval u, v;
        deriv_fn d;
        position origin;
        std::vector<par_pos> at;
    } const cases[] = {
        {"sphere", sp, interval(-1.5707963267949, 1.5707963267949), whole,
         [&](double u, double v, int i, int j) { return sphere_deriv(sp, u, v, i, j); }, sp.centre,
         {{0.3, -1.2}, {-1.1, 2.5}, {1.4, 0.0}}},
        {"torus", to, whole, whole, [&](double u, double v, int i, int j) { return torus_deriv(to, u, v, i, j); },
         to.centre, {{0.3, -1.2}, {2.9, 0.7}, {-2.0, 3.0}}},
        {"cone", co, interval(-2.0, 1.0), whole,
         [&](double u, double v, int i, int j) { return cone_deriv(co, u, v, i, j); }, co.base.centre,
         {{-1.5, 0.4}, {0.5, -2.2}}},
        {"cylinder", cy, interval(-1.0, 1.0), whole,
         [&](double u, double v, int i, int j) { return cone_deriv(cy, u, v, i, j); }, cy.base.centre,
         {{0.25, 1.0}, {-0.8, -3.0}}},
        {"plane", pl, interval(-5.0, 5.0), interval(-5.0, 5.0),
         [&](double u, double v, int i, int j) {
             // At order zero this gives the offset from the root point, because `check_all_orders`
             // adds `pl.root_point` itself.
             return i + j == 0 ? u * pl.u_axis() + v * pl.v_axis() : plane_deriv(pl, u, v, i, j);
         },
         pl.root_point, {{1.5, -2.0}}},
    };
    for (Case const &c : cases) {
        auto bs = bounded(c.s, c.u, c.v);
        for (par_pos const &uv : c.at) {
            SVEC p(bs.get(), uv, 0, 0);
            check_all_orders(p, c.d, c.origin, 1e-12, c.name);
            // Asking for order 6 above must leave all six orders held, whatever the surface type.
            EXPECT_EQ(p.n_derivs(), 6) << c.name;
        }
    }
}

TEST_F(SvecTest, EvaluatesOnlyWhatItLacksAndCopiesWithoutEvaluating) {
    parametric_wrapper w(new torus(test_torus()));
    interval const whole(-3.1415926535898, 3.1415926535898);
    auto bs = bounded(w, whole, whole);
    // Later counts are taken relative to this value, so the test does not depend on how many
    // evaluations building the box costs.
    int const base = w.calls;  // whatever the bounded surface asked for itself
    SVEC p(bs.get(), 0.4, 1.1, 0, 0);
    EXPECT_EQ(w.calls, base);
    p.P();
    p.P();
    // The second request for the position is answered from the stored data, so two calls to P()
    // cost one evaluation.
    EXPECT_EQ(w.calls, base + 1);
    p.Pv();
    EXPECT_EQ(w.calls, base + 2);
    // Pu came with Pv, since both are of order 1. Puv is of order 2 and accounts for the single
    // extra evaluation.
    p.Pu();
    p.Puv();
    EXPECT_EQ(w.calls, base + 3);
    // Two orders are held by now, yet the answer is capped at the order asked for and nothing is
    // evaluated.
    EXPECT_EQ(p.prepare_data(1), 1);
    EXPECT_EQ(w.calls, base + 3);
    // Out-of-range components are the zero vector and evaluate nothing.
    struct Bad {
        // The four cases are an order below 1, an order above 6, an index past order + 1 (order 2
        // ends at index 3) and an index below 1.
        int order, index;
    } const bad[] = {{0, 1}, {7, 1}, {2, 4}, {1, 0}};
    for (Bad const &b : bad)
        expect_near(p.derivative(b.order, b.index), vector(0, 0, 0), 0.0, "out of range");
    EXPECT_EQ(w.calls, base + 3);
    // Going from order 2 straight to order 6 takes one evaluation, which also fills orders 3 to 5.
    // That is why the request for order 3 just below leaves the count at base + 4.
    expect_near(p.derivative(6, 7), torus_deriv(test_torus(), 0.4, 1.1, 0, 6), 1e-12, "Pvvvvvv");
    EXPECT_EQ(p.n_derivs(), 6);
    EXPECT_EQ(p.prepare_data(3, -1), 3);
    EXPECT_EQ(w.calls, base + 4);

    // A copy holds the data and asks for nothing.
    p.bdry_cache();
    // Both the copy constructor and assignment are tested, after the boundary cache of `p` has
    // been asked for, so that a source with a cache is what gets copied.
    SVEC q(p);
    SVEC r;
    r = p;
    for (SVEC *c : {&q, &r}) {
        EXPECT_EQ(c->n_derivs(), 6);
        // Order 5, index 3 is three derivatives in u and two in v. It lies above the orders
        // fetched early in the test, so it shows that the high orders were copied too.
        expect_near(c->derivative(5, 3), torus_deriv(test_torus(), 0.4, 1.1, 3, 2), 1e-12, "copied order 5");
        expect_near(c->P(), p.P(), 0.0, "copied position");
        // The caches must be distinct objects: a shared one would tie the copy to the lifetime and
        // later moves of the original.
        EXPECT_NE(&c->bdry_cache(), &p.bdry_cache());
    }
    EXPECT_EQ(w.calls, base + 4);

    // A move keeps nothing.
    p.overwrite(0.5, 1.0, 0, 0);
    // Here -1 means that not even the position is held, whereas 0 would mean the position alone.
    EXPECT_EQ(p.n_derivs(), -1);
    expect_near(p.Pu(), torus_deriv(test_torus(), 0.5, 1.0, 1, 0), 1e-12, "after the move");
    EXPECT_EQ(w.calls, base + 5);
}

TEST_F(SvecTest, OrdersBeyondTheAccurateOnesWaitUntilNeededAccurately) {
    parametric_wrapper w(new torus(test_torus()));
    // The wrapper now reports two accurate orders, although it can still supply a third.
    w.accurate_ = 2;
    interval const whole(-3.1415926535898, 3.1415926535898);
    auto bs = bounded(w, whole, whole);
    SVEC p(bs.get(), 0.4, 1.1, 0, 0);
    // With 2 as the second argument, the request for order 3 stops at the two accurate orders and
    // says so in its result. With -1, further down, the same request goes on to order 3, and the
    // accurate count stays at 2.
    EXPECT_EQ(p.prepare_data(3, 2), 2);
    EXPECT_EQ(p.n_derivs(), 2);
    EXPECT_EQ(p.n_accurate_derivs(), 2);
    EXPECT_EQ(p.prepare_data(3, -1), 3);
    EXPECT_EQ(p.n_derivs(), 3);
    EXPECT_EQ(p.n_accurate_derivs(), 2);
}

TEST_F(SvecTest, UnsetPointHoldsNothingAndEvaluatesNothing) {
    parametric_wrapper w(new torus(test_torus()));
    interval const whole(-3.1415926535898, 3.1415926535898);
    auto bs = bounded(w, whole, whole);
    int const base = w.calls;
    // Null parameters leave the point unset even though it has a surface. Requests then return -1
    // without reaching the evaluator, and both sides read 0 although 99 was passed.
    SVEC p(bs.get(), null, null, 99, 99);
    EXPECT_TRUE(p.unset());
    EXPECT_EQ(p.prepare_data(2), -1);
    EXPECT_EQ(p.prepare_data(0), -1);
    EXPECT_EQ(w.calls, base);
    EXPECT_EQ(p.uside(), 0);
    EXPECT_EQ(p.vside(), 0);
    SVEC d;
    EXPECT_TRUE(d.unset());
    // A default-constructed point has no surface at all, so `bsf()` is a null pointer and `sf()` a
    // null reference that has to be tested with `is_null_ref` before use.
    EXPECT_EQ(d.bsf(), nullptr);
    EXPECT_TRUE(is_null_ref(d.sf()));
}

TEST_F(SvecTest, SidesAndQuadrantFromTheBox) {
    torus to = test_torus();
    auto bs = bounded(to, interval(0.0, 2.0), interval(-1.0, 1.0));
    // Half of `resnor` is within tolerance, so a parameter this far inside an edge must still
    // count as lying on it.
    double const e = 0.5 * resnor;
    // Passing 99 for a side has it worked out from the box. The sign points into the box: 1 at or
    // below the low edge, -1 at or above the high edge, 0 in between or when unset. With u in [0,
    // 2], -0.5 gives 1 and 2.5 gives -1.
    struct Side {
        double u;
        int want;
    } const sides[] = {{e, 1}, {2.0 - e, -1}, {1.0, 0}, {null, 0}, {-0.5, 1}, {2.5, -1}};
    for (Side const &s : sides) {
        SVEC p(bs.get(), s.u, s.u == null ? null : 0.0, 99, 0);
        EXPECT_EQ(p.uside(), s.want) << s.u;
        // The v range [-1, 1] is the u range shifted by -1, so the same table serves both
        // directions.
        SVEC q(bs.get(), 0.5, s.u == null ? null : s.u - 1.0, 0, 99);
        EXPECT_EQ(q.vside(), s.want) << s.u;
    }
    // A zero side counts as above once the other side is set: (-1, 0) gives below_above and (0,
    // -1) gives above_below. With both sides zero the quadrant stays unknown.
    struct Quad {
        int us, vs;
        evaluate_surface_quadrant q;
    } const quads[] = {{0, 0, evaluate_surface_unknown},     {-1, -1, evaluate_surface_below_below},
                       {-1, 0, evaluate_surface_below_above}, {-1, 1, evaluate_surface_below_above},
                       {0, -1, evaluate_surface_above_below}, {1, -1, evaluate_surface_above_below},
                       {1, 1, evaluate_surface_above_above},  {1, 0, evaluate_surface_above_above},
                       {0, 1, evaluate_surface_above_above}};
    for (Quad const &k : quads) {
        SVEC p(bs.get(), 1.0, 0.0, k.us, k.vs);
        EXPECT_EQ(p.quadrant(), k.q) << k.us << " " << k.vs;
        // The new point is at the low end of u and the high end of v, so 99 yields sides 1 and -1
        // and hence above_below. The sides given to the constructor must not survive the move.
        p.overwrite(0.0, 1.0, 99, 99);
        EXPECT_EQ(p.quadrant(), evaluate_surface_above_below);
    }
}

TEST_F(SvecTest, PointMadeFromPositionFindsItsParametersOnDemand) {
    sphere sp = unit_sphere(2.0);
    auto bs = bounded(sp, interval(-1.5707963267949, 1.5707963267949), interval(-3.1415926535898, 3.1415926535898));
    position X = sp.centre + sphere_deriv(sp, 0.7, -2.0, 0, 0);
    SVEC p(bs.get(), X);
    // The point counts as set, since its position is known, while its parameters are still
    // missing. The first call to u() finds both, which clears `uv_unset`.
    EXPECT_TRUE(p.uv_unset());
    EXPECT_FALSE(p.unset());
    EXPECT_NEAR(p.u(), 0.7, 1e-12);
    EXPECT_NEAR(p.v(), -2.0, 1e-12);
    EXPECT_FALSE(p.uv_unset());
    expect_near(p.P(), X, 1e-12);
    expect_near(p.Pu(), sphere_deriv(sp, 0.7, -2.0, 1, 0), 1e-12, "Pu after parametrising");
    // Overwriting with a position must discard the old parameters, or v() would still answer -2.0
    // from the previous point.
    p.overwrite(sp.centre + sphere_deriv(sp, -0.2, 1.0, 0, 0), 99, 99);
    EXPECT_TRUE(p.uv_unset());
    EXPECT_NEAR(p.v(), 1.0, 1e-12);
}

TEST_F(SvecTest, NormalAndItsDerivativesToThirdOrder) {
    sphere sp = unit_sphere(2.0);
    torus to = test_torus();
    interval const whole(-3.1415926535898, 3.1415926535898);
    interval const lat(-1.5707963267949, 1.5707963267949);
    parametric_wrapper wt(new torus(to));
    struct Case {
        char const *name;
        surface const &s;
        interval u;
        std::function<vector(double, double, int, int)> n;
    } const cases[] = {
        {"sphere", sp, lat,
         [&](double u, double v, int i, int j) {
             // On a sphere the outward normal is the offset from the centre divided by the radius,
             // so from order 1 up its derivatives are those of the position over the radius.
             return i + j == 0 ? sphere_normal(sp, u, v) : sphere_deriv(sp, u, v, i, j) / sp.radius;
         }},
        {"torus", to, whole, [&](double u, double v, int i, int j) { return torus_normal(to, u, v, i, j); }},
        {"parametric torus", wt, whole,
         [&](double u, double v, int i, int j) { return torus_normal(to, u, v, i, j); }},
    };
    for (Case const &c : cases) {
        auto bs = bounded(c.s, c.u, whole);
        for (par_pos uv : {par_pos(0.3, -1.2), par_pos(-1.0, 2.0)}) {
            SVEC p(bs.get(), uv, 0, 0);
            EXPECT_TRUE(p.regular()) << c.name;
            expect_near(p.N(), c.n(uv.u, uv.v, 0, 0), 1e-12, c.name);
            unit_vector N;
            // Orders 1, 2 and 3 have 2, 3 and 4 components, 9 in total, stored order by order with
            // the v count rising: Nu, Nv, Nuu, Nuv, Nvv and so on.
            vector Nd[9];
            // A value `normals` would not return, so the check for 3 shows that the accurate count
            // was really written.
            int acc = -5;
            ASSERT_EQ(p.normals(N, Nd, 3, acc, 0), 3) << c.name;
            EXPECT_EQ(acc, 3) << c.name;
            expect_near(N, c.n(uv.u, uv.v, 0, 0), 1e-12, c.name);
            int k = 0;
            for (int order = 1; order <= 3; ++order)
                for (int j = 0; j <= order; ++j, ++k)
                    expect_near(Nd[k], c.n(uv.u, uv.v, order - j, j), 1e-10,
                                (std::string(c.name) + " normal derivative " + std::to_string(k)).c_str());
            // A shorter request answers its own order.
            vector Nd1[2];
            EXPECT_EQ(p.normals(N, Nd1, 1), 1);
            expect_near(Nd1[1], c.n(uv.u, uv.v, 0, 1), 1e-10, c.name);
        }
    }
}

TEST_F(SvecTest, NormalIsOutwardWhateverTheHandedness) {
    interval const whole(-3.1415926535898, 3.1415926535898);
    interval const lat(-1.5707963267949, 1.5707963267949);
    // With `reverse_v` 0 the parametrisation is left-handed and Pu × Pv points inward, so the
    // outward normal is its negative. With 1 it is right-handed and the two agree. For vectors, *
    // is the cross product.
    for (int rev : {0, 1}) {
        sphere sp = unit_sphere(1.5);
        sp.reverse_v = rev;
        ASSERT_EQ(sp.left_handed_uv(), rev == 0);
        auto bs = bounded(sp, lat, whole);
        SVEC p(bs.get(), 0.4, 0.9, 0, 0);
        vector c = p.Pu() * p.Pv();
        expect_near(p.N(), (rev ? 1.0 : -1.0) * normalise(c), 1e-14, "against Pu x Pv");
        expect_near(p.N(), sphere_normal(sp, 0.4, 0.9), 1e-12, "outward");
        // At the pole the boundary cache's normal and derivatives are turned the same way.
        SVEC pole(bs.get(), 1.5707963267948966, 0.9, -1, 0);
        unit_vector N;
        vector Nd[5];
        // `NULL_REF` declines the accurate count. The final 0 allows no finite differences, so
        // both orders must come from the boundary cache.
        ASSERT_EQ(pole.normals(N, Nd, 2, NULL_REF, 0), 2);
        expect_near(N, sp.pole_dir, 1e-12, "pole normal");
        double const u = 1.5707963267948966;
        int k = 0;
        for (int order = 1; order <= 2; ++order)
            for (int j = 0; j <= order; ++j, ++k)
                expect_near(Nd[k], sphere_deriv(sp, u, 0.9, order - j, j) / sp.radius, 1e-8, "pole derivative");
    }
}

TEST_F(SvecTest, SpherePoleIsTreatablySingularWithTheAnalyticNormal) {
    interval const whole(-3.1415926535898, 3.1415926535898);
    interval const lat(-1.5707963267949, 1.5707963267949);
    // A negative radius turns the normal round. At u = π/2 the expected normal is +pole_dir for
    // radius 2 and -pole_dir for radius -2, and at the other pole both signs swap.
    for (double r : {2.0, -2.0}) {
        sphere sp = unit_sphere(r);
        auto bs = bounded(sp, lat, whole);
        for (double u : {1.5707963267948966, -1.5707963267948966}) {
            SVEC p(bs.get(), u, 0.3, 99, 99);
            EXPECT_EQ(p.type(), SVEC_SINGULAR_FIRST);
            EXPECT_TRUE(p.treatably_singular());
            vector want = (u > 0 ? 1.0 : -1.0) * (r > 0 ? 1.0 : -1.0) * sp.pole_dir;
            expect_near(p.N(), want, 1e-12, "pole normal");
            // The singular side must be identified as well, as a non-null degenerate boundary.
            ASSERT_NE(p.degenerate_boundary(), nullptr);
        }
    }
}

TEST_F(SvecTest, PrincipalDirectionsAndNormalCurvature) {
    interval const whole(-3.1415926535898, 3.1415926535898);
    sphere sp = unit_sphere(2.0);
    cone cy = test_cylinder();  // radius 1.5 about z
    parametric_wrapper wsp(new sphere(sp));
    parametric_wrapper wcy(new cone(cy));
    // With the outward normal a convex surface has negative curvature: -1/2 in both directions for
    // the sphere of radius 2, and -1/1.5 round the cylinder with 0 along its generator. `differ`
    // is the expected return value, 1 when the two principal curvatures are distinct and 0 when
    // they are equal.
    struct Case {
        char const *name;
        surface const &s;
        interval u;
        double k_across, k_along;  // curvatures along Pv and along Pu (outward normal: negative convex)
        int differ;
    } const cases[] = {
        {"sphere", sp, interval(-1.5, 1.5), -0.5, -0.5, 0},
        {"parametric sphere", wsp, interval(-1.5, 1.5), -0.5, -0.5, 0},
        {"cylinder", cy, interval(-1.0, 1.0), -1.0 / 1.5, 0.0, 1},
        {"parametric cylinder", wcy, interval(-1.0, 1.0), -1.0 / 1.5, 0.0, 1},
    };
    for (Case const &c : cases) {
        auto bs = bounded(c.s, c.u, whole);
        SVEC p(bs.get(), 0.3, 0.8, 0, 0);
        unit_vector N, d1, d2;
        EXPECT_EQ(p.principal_directions(N, d1, d2), c.differ) << c.name;
        expect_near(N, p.N(), 1e-12, c.name);
        unit_vector U = normalise(p.Pu()), V = normalise(p.Pv());
        // The order of d1 and d2 is left open. For perpendicular unit tangents the two absolute
        // dot products (% on vectors) add up to 1 just when one is parallel to U and the other
        // square to it. Where the curvatures are equal this comparison is skipped, as no direction
        // is preferred.
        if (c.differ) {
            // One along the generator, one round the axis.
            EXPECT_NEAR(fabs(d1 % U) + fabs(d2 % U), 1.0, 1e-9) << c.name;
            EXPECT_NEAR(fabs(d1 % V) + fabs(d2 % V), 1.0, 1e-9) << c.name;
            EXPECT_NEAR(d1 % d2, 0.0, 1e-9) << c.name;
        }
        // Euler's formula for the normal curvature.
        for (double th : {0.0, 0.5, 1.1, 1.5707963267949}) {
            // The factor 3 checks that the curvature does not depend on the length of the
            // direction.
            vector d = 3.0 * (cos(th) * U + sin(th) * V);
            // For the cylinder at th = 0.5 this is -0.6667 · 0.2298, about -0.153. At th = 0 it is
            // the curvature along Pu, at π/2 the one along Pv.
            double want = c.k_along * cos(th) * cos(th) + c.k_across * sin(th) * sin(th);
            EXPECT_NEAR(p.kn(d), want, 1e-10) << c.name << " " << th;
        }
    }
    // The general formula at an umbilic: d1 along Pu and d2 = N × d1.
    auto bs = bounded(wsp, interval(-1.5, 1.5), whole);
    SVEC p(bs.get(), 0.3, 0.8, 0, 0);
    unit_vector N, d1, d2;
    EXPECT_EQ(p.principal_directions(N, d1, d2), 0);
    expect_near(d1, normalise(p.Pu()), 1e-12, "d1 along Pu");
    expect_near(d2, N * d1, 1e-12, "d2 = N x d1");
}

TEST_F(SvecTest, DirectionsInvertTheTangentMap) {
    torus to = test_torus();
    interval const whole(-3.1415926535898, 3.1415926535898);
    auto bs = bounded(to, whole, whole);
    par_pos const uv(0.6, -0.4);
    SVEC p(bs.get(), uv, 0, 0);
    vector d = 0.7 * p.Pu() - 1.3 * p.Pv() + 2.0 * p.N();  // the normal part is dropped
    // The result holds the coefficients of Pu and Pv in the tangent part of d, so the numbers used
    // to build d must come back: 0.7 and -1.3.
    par_vec e = p.direction(d);
    EXPECT_NEAR(e.u, 0.7, 1e-12);
    EXPECT_NEAR(e.v, -1.3, 1e-12);
    par_vec duv, du, dv;
    // Besides the direction itself, `directions` returns how it changes with u and with v while
    // the space vector d stays fixed. That is why the difference points below all reuse the same
    // d.
    ASSERT_EQ(p.directions(d, duv, du, dv), 1);
    EXPECT_NEAR(duv.u, 0.7, 1e-12);
    EXPECT_NEAR(duv.v, -1.3, 1e-12);
    double const h = 1e-5;
    SVEC a(bs.get(), uv.u + h, uv.v, 0, 0), b(bs.get(), uv.u - h, uv.v, 0, 0);
    SVEC c(bs.get(), uv.u, uv.v + h, 0, 0), e2(bs.get(), uv.u, uv.v - h, 0, 0);
    // Central differences with h = 1e-5 have a truncation error of order 1e-10 and a round-off of
    // order 1e-11, well within the 1e-7 allowed.
    par_vec nu = (a.direction(d) - b.direction(d)) / (2 * h), nv = (c.direction(d) - e2.direction(d)) / (2 * h);
    EXPECT_NEAR(du.u, nu.u, 1e-7);
    EXPECT_NEAR(du.v, nu.v, 1e-7);
    EXPECT_NEAR(dv.u, nv.u, 1e-7);
    EXPECT_NEAR(dv.v, nv.v, 1e-7);
}

TEST_F(SvecTest, TangentFrameAndItsDerivatives) {
    torus to = test_torus();
    interval const whole(-3.1415926535898, 3.1415926535898);
    auto bs = bounded(to, whole, whole);
    par_pos const uv(0.6, -0.4);
    // The output order is U, Uu, Uv, V, Vu, Vv, so slots 0 and 3 are the frame vectors and the
    // slots after each are its derivatives in u and v.
    auto frame = [&](double u, double v, vector *out) {
        SVEC p(bs.get(), u, v, 0, 0);
        return p.UV_vecs(out[0], out[1], out[2], out[3], out[4], out[5]);
    };
    vector f[6];
    ASSERT_EQ(frame(uv.u, uv.v, f), 1);
    SVEC p(bs.get(), uv, 0, 0);
    expect_near(f[0], normalise(p.Pu()), 1e-12, "U");
    // V completes a right-handed frame with N and U, so it need not be parallel to Pv.
    expect_near(f[3], p.N() * f[0], 1e-12, "V");
    double const h = 1e-5;
    vector a[6], b[6], c[6], d[6];
    frame(uv.u + h, uv.v, a);
    frame(uv.u - h, uv.v, b);
    frame(uv.u, uv.v + h, c);
    frame(uv.u, uv.v - h, d);
    expect_near(f[1], (a[0] - b[0]) / (2 * h), 1e-8, "Uu");
    expect_near(f[2], (c[0] - d[0]) / (2 * h), 1e-8, "Uv");
    expect_near(f[4], (a[3] - b[3]) / (2 * h), 1e-8, "Vu");
    expect_near(f[5], (c[3] - d[3]) / (2 * h), 1e-8, "Vv");
}

namespace {

// The foot of X on s, from the surface's own projection.
par_pos foot_of(surface const &s, position const &X, par_pos const &guess) {
    position foot(0, 0, 0);
    par_pos uv(0, 0);
    // The projected position is discarded. The guess steers the projection to the foot near the
    // point under test, as a closed surface has more than one.
    s.point_perp(X, foot, guess, uv);
    return uv;
}

// The foot by Newton's method on the point's own derivatives.
par_pos newton_foot(BOUNDED_SURFACE *bs, position const &X, par_pos uv) {
    // A fixed 30 steps replace a convergence test. The start must be near the foot, where Newton's
    // method roughly squares the error at each step.
    for (int i = 0; i < 30; ++i) {
        SVEC p(bs, uv, 0, 0);
        vector w = X - p.P();
        double gu = w % p.Pu(), gv = w % p.Pv();
        // These are the derivatives of gu and gv. Since w = X - P changes by -Pu with u, d(gu)/du
        // is Puu·w - Pu·Pu, and the other two follow in the same way.
        double a = p.Puu() % w - p.Pu() % p.Pu(), b = p.Puv() % w - p.Pu() % p.Pv(),
               c = p.Pvv() % w - p.Pv() % p.Pv();
        double det = a * c - b * b;
        // Cramer's rule for the symmetric 2 × 2 system with entries a, b, b, c. It needs a
        // non-zero `det`.
        uv = par_pos(uv.u - (c * gu - b * gv) / det, uv.v - (a * gv - b * gu) / det);
    }
    return uv;
}

}  // namespace

TEST_F(SvecTest, DistanceDerivativesMatchDifferences) {
    interval const whole(-3.1415926535898, 3.1415926535898);
    torus to = test_torus();
    sphere sp = unit_sphere(2.0);
    parametric_wrapper wt(new torus(to));
    // The sheet takes the Newton route in the table below, whereas the other cases use the
    // projection of the surface itself.
    poly_sheet sh;  // a cubic graph with mixed terms
    sh.c[0][1][0] = 1.0;
    sh.c[1][0][1] = 1.0;
    sh.c[2][3][0] = 0.3;
    sh.c[2][2][1] = 0.2;
    sh.c[2][1][2] = -0.1;
    sh.c[2][0][3] = 0.4;
    sh.c[2][1][1] = 0.5;
    sh.ur = sh.vr = interval(-1.0, 1.0);
    struct Case {
        char const *name;
        surface const &s;
        interval u, v;
        bool newton;
    } const cases[] = {{"torus", to, whole, whole, false},
                       {"parametric torus", wt, whole, whole, false},
                       {"sphere", sp, interval(-1.5, 1.5), whole, false},
                       {"sheet", sh, sh.ur, sh.vr, true}};
    for (Case const &c : cases) {
        auto bs = bounded(c.s, c.u, c.v);
        par_pos const uv(0.7, -0.5);
        SVEC base(bs.get(), uv, 0, 0);
        // The small step along Pu moves the foot of X away from `uv`, so the foot really has to be
        // found.
        position const X = base.P() + 0.3 * base.N() + 0.01 * base.Pu();
        // `distance` is asked at the foot of Y, so each displaced point needs its own foot before
        // the call. Differencing at a fixed foot would miss the part of the change that comes from
        // the foot moving.
        auto at = [&](position const &Y, double &dist, CURVATURE_MATRIX &H, THIRD_RANK_TENSOR &T) {
            SVEC q(bs.get(), c.newton ? newton_foot(bs.get(), Y, uv) : foot_of(c.s, Y, uv), 0, 0);
            return q.distance(Y, dist, H, T);
        };
        double dist = 0;
        CURVATURE_MATRIX H;
        THIRD_RANK_TENSOR T;
        ASSERT_EQ(at(X, dist, H, T), 3) << c.name;
        CURVATURE_MATRIX H2;
        double dist2 = 0;
        // Without a tensor to fill, the answer stops at order 2, but the distance and Hessian must
        // agree with those of the full call.
        ASSERT_EQ(at(X, dist2, H2, NULL_REF), 2) << c.name;
        EXPECT_NEAR(dist, dist2, 1e-12);
        double const h = 1e-5;
        for (int k = 0; k < 3; ++k) {
            vector e(k == 0 ? h : 0, k == 1 ? h : 0, k == 2 ? h : 0);
            double dp = 0, dm = 0;
            CURVATURE_MATRIX Hp, Hm;
            at(X + e, dp, Hp, NULL_REF);
            at(X - e, dm, Hm, NULL_REF);
            // Gradient: the normal; Hessian: the derivative of the normal.
            EXPECT_NEAR((dp - dm) / (2 * h), (k == 0 ? H.N().x() : (k == 1 ? H.N().y() : H.N().z())), 1e-8)
                << c.name;
            // Column k of the Hessian is the change of the unit normal along axis k, so H(i, k) is
            // compared with component i of this difference.
            vector dN = (Hp.N() - Hm.N()) / (2 * h);
            for (int i = 0; i < 3; ++i) {
                double want = i == 0 ? dN.x() : (i == 1 ? dN.y() : dN.z());
                EXPECT_NEAR(entry(H, i, k), want, 1e-7) << c.name << " H " << i << k;
                EXPECT_NEAR(entry(H2, i, k), want, 1e-7) << c.name << " H without T " << i << k;
                // One order further, T(i, j, k) is the change of H(i, j) along axis k. The
                // tolerances loosen from 1e-8 to 1e-6 as the order rises.
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(T.element(i, j, k), (entry(Hp, i, j) - entry(Hm, i, j)) / (2 * h), 1e-6)
                        << c.name << " T " << i << j << k;
            }
        }
    }
}

TEST_F(SvecTest, DistanceOfPlaneAndOfSphereCentre) {
    plane pl(position(1, 2, 3), normalise(vector(0, 0, 2)));
    auto bp = bounded(pl, interval(-5, 5), interval(-5, 5));
    SVEC p(bp.get(), 0.5, 0.5, 0, 0);
    double dist = 0;
    CURVATURE_MATRIX H;
    THIRD_RANK_TENSOR T;
    EXPECT_EQ(p.distance(position(4, 4, 5), dist, H, NULL_REF), 2);
    // The plane lies at z = 3 with its normal along z, so a point at z = 5 is at distance 5 - 3 =
    // 2. The distance is linear in space, and its second and third derivatives must be exactly
    // zero.
    EXPECT_DOUBLE_EQ(dist, 2.0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(H.element()[i], 0.0);
    EXPECT_EQ(p.distance(position(4, 4, 5), dist, H, T), 3);
    EXPECT_EQ(T.element(1, 2, 0), 0.0);

    sphere sp = unit_sphere(2.0);
    auto bs = bounded(sp, interval(-1.5, 1.5), interval(-3.1415926535898, 3.1415926535898));
    SVEC q(bs.get(), 0.2, 0.2, 0, 0);
    // From the centre every point of the sphere is equally near, so there is no unique normal. The
    // distance is signed against the outward normal, which makes it -2 for radius 2.
    EXPECT_EQ(q.distance(sp.centre, dist, H, NULL_REF), 2);
    expect_near(H.N(), sp.pole_dir, 1e-12, "centre uses the pole direction");
    EXPECT_NEAR(dist, -2.0, 1e-9);
}

TEST_F(SvecTest, BadlySingularPointAnswersNothing) {
    poly_sheet s;  // (u³, v³, 0): every derivative of Pu × Pv below the fourth vanishes at (0, 0)
    s.c[0][3][0] = 1.0;
    s.c[1][0][3] = 1.0;
    // The singular point is a corner of the box.
    auto bs = bounded(s, interval(0, 1), interval(0, 1));
    SVEC p(bs.get(), 0.0, 0.0, 99, 99);
    EXPECT_EQ(p.type(), SVEC_BADLY_SINGULAR);
    EXPECT_TRUE(p.badly_singular());
    // N and `acc` start with plausible values, so the checks below prove that a failed request
    // overwrites them instead of leaving stale results.
    unit_vector N = x_axis;
    vector Nd[2];
    int acc = 7;
    EXPECT_EQ(p.normals(N, Nd, 1, acc, -1), -1);
    EXPECT_EQ(acc, -1);
    expect_near(N, null_unitvec, 0.0, "unset normal");
    par_vec d = p.direction(vector(1, 0, 0));
    // Failure is reported through null parameters and a null curvature here, and through -1 from
    // `normals` and `distance`. Callers must test for these before using the results.
    EXPECT_EQ(d.u, null);
    EXPECT_EQ(d.v, null);
    EXPECT_EQ(p.kn(vector(1, 0, 0)), null);
    double dist = 0;
    CURVATURE_MATRIX H;
    EXPECT_EQ(p.distance(position(0, 0, 1), dist, H, NULL_REF), -1);
}

TEST_F(SvecTest, PeriodsOfParameters) {
    torus to = test_torus();
    auto bs = bounded(to, interval(0.0, 6.2831853071796), interval(-1.0, 1.0));
    double const T = to.param_period_u();
    SVEC p(bs.get(), 0.5 - 2 * T, 0.2, 0, 0);
    p.P();
    // `base_uv` brings the parameters back into the base range, so 0.5 - 2T gives 0.5, and leaves
    // the point itself where it was.
    par_pos b = p.base_uv();
    EXPECT_NEAR(b.u, 0.5, 1e-12);
    EXPECT_NEAR(b.v, 0.2, 1e-15);
    EXPECT_NEAR(p.u(), 0.5 - 2 * T, 1e-12);  // the point does not move
    // This call does change the point. It picks the copy of the parameters nearest the given pair:
    // with T = 2π, 0.5 + 3T is about 19.35, closer to 20 than the next copy at about 25.6.
    p.adjust_period(par_pos(20.0, 0.2 + 3 * to.param_period_v()));
    EXPECT_NEAR(p.u(), 0.5 + 3 * T, 1e-12);
    EXPECT_NEAR(p.v(), 0.2 + 3 * to.param_period_v(), 1e-12);
    // Shifting by whole periods leaves the position and derivatives valid, so the position already
    // evaluated is kept, unlike after `overwrite`.
    EXPECT_EQ(p.n_derivs(), 0);  // data kept
    SVEC unset(bs.get(), null, null, 99, 99);
    EXPECT_EQ(unset.base_uv().u, null);
}

TEST_F(SvecTest, FiniteDifferencesMatchClosedForms) {
    torus to = test_torus();
    auto bs = bounded(to, interval(-1.0, 1.0), interval(0.0, 2.0));
    // Points on the boundary v = 0 and u = 1: the steps go into the surface.
    for (par_pos uv : {par_pos(0.3, 0.0), par_pos(1.0, 1.2)}) {
        // Sides of 99 are taken from the box, so the point knows which way leads into the surface.
        SVEC p(bs.get(), uv, 99, 99);
        FD_CACHE &fd = p.fd_cache();
        vector d3[4];
        ASSERT_EQ(fd.surface_3rd_derivs(d3[0], d3[1], d3[2], d3[3]), 1);
        for (int j = 0; j < 4; ++j)
            expect_near(d3[j], torus_deriv(to, uv.u, uv.v, 3 - j, j), 1e-5, "third derivative");
        vector n1[2], n2[3];
        ASSERT_EQ(fd.normal_1st_derivs(n1[0], n1[1]), 1);
        ASSERT_EQ(fd.normal_2nd_derivs(n2[0], n2[1], n2[2]), 1);
        for (int j = 0; j < 2; ++j)
            expect_near(n1[j], torus_normal(to, uv.u, uv.v, 1 - j, j), 1e-8, "normal first");
        for (int j = 0; j < 3; ++j)
            expect_near(n2[j], torus_normal(to, uv.u, uv.v, 2 - j, j), 1e-5, "normal second");
        // Every neighbour lies inside the box.
        for (SVEC *q : {&fd.sv_dr1(), &fd.sv_dr2(), &fd.sv_ds1(), &fd.sv_ds2()}) {
            EXPECT_GE(q->u(), -1.0);
            EXPECT_LE(q->u(), 1.0);
            EXPECT_GE(q->v(), 0.0);
            EXPECT_LE(q->v(), 2.0);
        }
        // The steps are scaled by the torus's own parameter ranges and not by the box, whose two
        // lengths of 2 would give 4e-6. Absolute values are taken because a step may be negative
        // near an edge.
        EXPECT_NEAR(fabs(fd.dr()) + fabs(fd.ds()), 1e-6 * (to.param_range_u().length() + to.param_range_v().length()),
                    1e-15);
    }
}

TEST_F(SvecTest, TreatablePointWithoutCacheDerivativesUsesDifferences) {
    interval const whole(-3.1415926535898, 3.1415926535898);
    cone co = test_cone();
    parametric_wrapper w(new cone(co));
    w.max_order_ = 2;  // the boundary cache can form the normal but not its derivatives
    w.accurate_ = 2;
    auto bs = bounded(w, interval(-2.0, 1.0), whole);
    // u = -2 is the apex of the cone, on the low edge of the box.
    SVEC p(bs.get(), -2.0, 0.7, 99, 99);
    EXPECT_EQ(p.type(), SVEC_SINGULAR_FIRST);
    unit_vector N;
    vector Nd[5];
    // The last argument limits the order that may be filled in by differences. With 0 the normal
    // alone is answered. With 1 a request for order 2 still stops at 1, and with 2 it is met in
    // full.
    EXPECT_EQ(p.normals(N, Nd, 1, NULL_REF, 0), 0);
    expect_near(N, cone_normal(co, -2.0, 0.7), 1e-12, "normal without differences");
    EXPECT_EQ(p.normals(N, Nd, 1, NULL_REF, 1), 1);
    expect_near(Nd[0], cone_normal(co, -2.0, 0.7, 1, 0), 1e-6, "Nu");
    expect_near(Nd[1], cone_normal(co, -2.0, 0.7, 0, 1), 1e-6, "Nv");
    EXPECT_EQ(p.normals(N, Nd, 2, NULL_REF, 1), 1);
    EXPECT_EQ(p.normals(N, Nd, 2, NULL_REF, 2), 2);
    expect_near(Nd[2], cone_normal(co, -2.0, 0.7, 2, 0), 1e-4, "Nuu");
    expect_near(Nd[3], cone_normal(co, -2.0, 0.7, 1, 1), 1e-4, "Nuv");
    expect_near(Nd[4], cone_normal(co, -2.0, 0.7, 0, 2), 1e-4, "Nvv");
}

TEST_F(SvecTest, NormalDerivativesOnAGeneralSheetMatchDifferences) {
    // The graph of a cubic with mixed terms: |Pu × Pv| varies with both parameters.
    poly_sheet s;
    s.c[0][1][0] = 1.0;
    s.c[1][0][1] = 1.0;
    // The extra 0.3uv in y makes Pu and Pv depend on both parameters in y as well, which a plain
    // graph over (u, v) would not do.
    s.c[1][1][1] = 0.3;
    s.c[2][3][0] = 0.3;
    s.c[2][2][1] = 0.2;
    s.c[2][1][2] = -0.1;
    s.c[2][0][3] = 0.4;
    s.c[2][1][1] = 0.5;
    s.ur = interval(-1.0, 1.0);
    s.vr = interval(-1.0, 1.0);
    auto bs = bounded(s, s.ur, s.vr);
    auto normals_at = [&](double u, double v, int n, vector *Nd) {
        SVEC p(bs.get(), u, v, 0, 0);
        unit_vector N;
        // The normal goes in slot 0 and its derivatives from slot 1, so order k starts at k(k +
        // 1)/2 and orders 0 to 3 fill 1 + 2 + 3 + 4 = 10 slots.
        EXPECT_EQ(p.normals(N, Nd + 1, n, NULL_REF, 0), n);
        Nd[0] = N;
    };
    double const u = 0.3, v = -0.4, h = 1e-5;
    vector c[10], up[10], um[10], vp[10], vm[10];
    normals_at(u, v, 3, c);
    normals_at(u + h, v, 3, up);
    normals_at(u - h, v, 3, um);
    normals_at(u, v + h, 3, vp);
    normals_at(u, v - h, 3, vm);
    // Order k + 1 at index (k + 1)(k + 2)/2 + j from order k at k(k + 1)/2 + j, in u (and the
    // last one in v).
    for (int k = 0; k < 3; ++k) {
        // For k = 1, lo is 1 and hi is 3: Nuu and Nuv come from the u differences of Nu and Nv,
        // and Nvv from the v difference of Nv.
        int lo = k * (k + 1) / 2, hi = (k + 1) * (k + 2) / 2;
        for (int j = 0; j <= k; ++j)
            expect_near(c[hi + j], (up[lo + j] - um[lo + j]) / (2 * h), 1e-7, "u difference");
        expect_near(c[hi + k + 1], (vp[lo + k] - vm[lo + k]) / (2 * h), 1e-7, "v difference");
    }
}

TEST_F(SvecTest, EveryQueryAnswersAtPoleAndApex) {
    interval const whole(-3.1415926535898, 3.1415926535898);
    sphere sp = unit_sphere(2.0);
    cone co = test_cone();
    parametric_wrapper wco(new cone(co));
    struct Case {
        char const *name;
        surface const &s;
        interval u;
        double at;
    } const cases[] = {{"pole", sp, interval(-1.5707963267949, 1.5707963267949), 1.5707963267948966},
                       {"apex", co, interval(-2.0, 1.0), -2.0},
                       {"parametric apex", wco, interval(-2.0, 1.0), -2.0}};
    for (Case const &c : cases) {
        auto bs = bounded(c.s, c.u, whole);
        SVEC p(bs.get(), c.at, 0.4, 99, 99);
        ASSERT_TRUE(p.treatably_singular()) << c.name;
        // `singular_direction` points out of the surface across the degenerate side, so it is
        // negated to get a direction in which the surface exists.
        vector into = -p.singular_direction();  // across the side, into the surface
        par_vec d = p.direction(into);
        // One of the parameter derivatives vanishes here, so the usual 2 × 2 solution for the
        // direction breaks down. The result is checked by mapping it back to space.
        expect_near(d.u * p.Pu() + d.v * p.Pv(), into, 1e-12, c.name);
        // Along the meridian or generator the curvature is that of the parameter line.
        double k = p.kn(into);
        // A meridian of the sphere of radius 2 bends by -1/2 and a cone generator is straight,
        // giving 0.
        EXPECT_NEAR(k, c.s.type() == sp.type() ? -0.5 : 0.0, 1e-9) << c.name;
        vector U, Uu, Uv, V, Vu, Vv;
        p.UV_vecs(U, Uu, Uv, V, Vu, Vv);
        unit_vector N, d1, d2;
        p.principal_directions(N, d1, d2);
        double dist = 0;
        CURVATURE_MATRIX H;
        THIRD_RANK_TENSOR T;
        // The test point is one unit along the normal. At a singular point the order reached may
        // be lower than requested, so 1 is enough, but the distance must be exact.
        EXPECT_GE(p.distance(p.P() + p.N(), dist, H, NULL_REF), 1) << c.name;
        EXPECT_NEAR(dist, 1.0, 1e-12) << c.name;
        EXPECT_GE(p.distance(p.P() + p.N(), dist, H, T), 1) << c.name;
    }
}

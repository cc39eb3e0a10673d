// What the curves of two surfaces share in finding their exact points: the relaxation chosen by
// the parameter curves at hand, the sphere among the surfaces, and the plane condition's
// derivatives against curves that keep it in closed form.

#include "kernel/kerngeom/intcur/two_surface_point.h"

#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kerngeom/intcur/relax.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

namespace {

class TwoSurfacePoint : public CurveTest {};

// A(t) = (t, t^2, t^3) and X(t) = A(t) + (1 + t^2)(-2t, 1, 0), whose offset from A is across
// A'(t) for every t: (X - A)·A' = 0 holds identically. Index k holds the k-th derivative, index
// 0 the point as a vector from the origin.
void curves(double t, vector A[6], vector X[5]) {
    A[0] = vector(t, t * t, t * t * t);
    A[1] = vector(1, 2 * t, 3 * t * t);
    A[2] = vector(0, 2, 6 * t);
    A[3] = vector(0, 0, 6);
    A[4] = vector(0, 0, 0);
    A[5] = vector(0, 0, 0);
    vector const w[5] = {vector(-2 * t - 2 * t * t * t, 1 + t * t, 0), vector(-2 - 6 * t * t, 2 * t, 0),
                         vector(-12 * t, 2, 0), vector(-12, 0, 0), vector(0, 0, 0)};
    for (int k = 0; k < 5; ++k)
        X[k] = A[k] + w[k];
}

}  // namespace

TEST_F(TwoSurfacePoint, ThePlaneConditionGivesEachDerivativeAlongTheTangent) {
    for (double t : {-1.3, 0.0, 0.4, 2.1}) {
        vector A[6], X[5];
        curves(t, A, X);
        for (int k = 1; k <= 4; ++k)
            EXPECT_NEAR(plane_condition_rhs(X, A, k), X[k] % A[1], 1e-10) << "t " << t << " k " << k;
    }
}

TEST_F(TwoSurfacePoint, TheFirstSphereOfThePairIsFound) {
    plane flat(position(0, 0, 0), unit_vector(0, 0, 1));
    sphere ball(position(0, 0, 0), 2.0);
    cone cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0);
    struct {
        surface const *a, *b;
        int want;
    } const rows[] = {{&flat, &ball, 1}, {&ball, &flat, 0}, {&ball, &ball, 0}, {&flat, &cyl, -1}, {&cyl, &flat, -1}};
    for (auto const &r : rows) {
        surface const *const S[2] = {r.a, r.b};
        EXPECT_EQ(sphere_among(S), r.want) << r.a->type_name() << " " << r.b->type_name();
    }
}

// The plane z = 0 and the sphere of radius 2 about the origin meet in the circle of radius 2;
// the plane across its tangent at (2, 0, 0) picks that point.
TEST_F(TwoSurfacePoint, ASurfaceWithAParameterCurveIsRelaxedByItsParameters) {
    plane flat(position(0, 0, 0), unit_vector(0, 0, 1));
    sphere ball(position(0, 0, 0), 2.0);
    double got = 0.0;
    bs2_curve line = bs2_curve_make_line(par_pos(0, 0), par_pos(1, 1), 0.0, got);
    ASSERT_NE(line, nullptr);
    position const start(2.1, 0.05, 0.1), want(2, 0, 0);
    for (int with = 0; with < 4; ++with) {
        bool const p1 = (with & 1) != 0, p2 = (with & 2) != 0;
        relax_data rd;
        surface const *const S[2] = {&flat, &ball};
        for (int k = 0; k < 2; ++k) {
            rd.sdata[k].surf = S[k];
            rd.sdata[k].quadrant = evaluate_surface_unknown;
            rd.sdata[k].evaldata = nullptr;
            rd.sdata[k].uv = S[k]->param(start);
            rd.sdata[k].derivs_valid = 0;
        }
        rd.plane_point = want;
        rd.plane_dir = unit_vector(0, 1, 0);
        rd.result = start;
        relax_by_pcurves(rd, p1 ? line : nullptr, p2 ? line : nullptr);
        EXPECT_LT((rd.result - want).len(), 1e-9) << with;
        EXPECT_EQ(rd.sdata[0].derivs_valid != 0, p1) << with;
        EXPECT_EQ(rd.sdata[1].derivs_valid != 0, p2) << with;
        for (int k = 0; k < 2; ++k) {
            if (rd.sdata[k].derivs_valid) {
                EXPECT_LT((S[k]->eval_position(rd.sdata[k].uv) - want).len(), 1e-9) << with << " surface " << k;
            }
        }
    }
    bs2_curve_delete(line);
}

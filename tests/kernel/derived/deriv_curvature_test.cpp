// The curvature enquiries of the surfaces evaluated through their derivatives, against the
// closed forms of a torus: principal curvatures and directions, the normal curvature across a
// direction (Euler's formula), the outputs left out, and their trace.

#include "kernel/derived/deriv_curvature.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>

#include "kernel/derived/law_spl_sur.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/debug/debug.h"
#include "tests/kernel/derived/derived_test_support.h"
#include "tests/support/test_helpers.h"

using namespace derived_test;

namespace {

// The same torus as torus_point, with X in the place of u and Y in the place of v.
char const *const torus_text = "VEC((3+COS(Y))*COS(X),(3+COS(Y))*SIN(X),SIN(Y))";

class DerivCurvature : public DerivedTest {};

// The torus of radii 3 and 1 with u round the axis and v round the tube, so that Pu x Pv points
// outwards: the tube has curvature 1 along v, the round cos v / (3 + cos v) along u.
struct torus_point {
    double u, v;
    double k_tube() const { return 1.0; }
    // Runs from 1/4 on the outside (v = 0) to -1/2 on the inside (v = pi), so it stays below the
    // tube's 1. The tests rely on this when they take the larger curvature for the tube's.
    double k_round() const { return cos(v) / (3.0 + cos(v)); }
    vector along_tube() const { return vector(-sin(v) * cos(u), -sin(v) * sin(u), cos(v)); }
    vector along_round() const { return vector(-sin(u), cos(u), 0.0); }
    // Derivatives in the order u, v and then uu, uv, vv. Here w is the distance from the axis, so
    // Pu has length w while Pv has length 1, and the mixed one is -sin(v) times along_round().
    void derivs(vector first[2], vector second[3]) const {
        double const w = 3.0 + cos(v);
        first[0] = w * along_round();
        first[1] = along_tube();
        second[0] = vector(-w * cos(u), -w * sin(u), 0.0);
        second[1] = vector(sin(v) * sin(u), -sin(v) * cos(u), 0.0);
        second[2] = vector(-cos(v) * cos(u), -cos(v) * sin(u), -sin(v));
    }
};

// The first two points lie on the outer half, where cos v > 0 and both curvatures are positive; v
// = 3.0 lies on the inner half, where the round curvature is about -0.49.
torus_point const points[] = {{0.4, 0.7}, {2.5, -1.1}, {-1.2, 3.0}};

// The torus as a law surface, round both ways.
law_spl_sur *torus_surface() {
    // l gives up its use of the law on return, so the surface must live on a use of its own. The
    // ranges of 6.4 cover a full turn and take in all of points.
    law_use l(parse(torus_text));
    return new law_spl_sur(l.get(), interval(-3.2, 3.2), interval(-3.2, 3.2));
}

// The curvature along a, with its direction parallel to a (either sense).
void expect_curvature(double k, unit_vector const &d, double want, vector const &a, char const *what) {
    EXPECT_NEAR(k, want, 1e-9) << what;
    // The product of two vectors is the cross product, whose length is 0 for parallel directions
    // whichever way they point.
    EXPECT_NEAR((vector(d) * normalise(a)).len(), 0.0, 1e-9) << what;
}

template <class F>
std::string traced(F f) {
    // Level and debug file are global, so both are put back inside the callback; otherwise later
    // traces would still go to fp.
    return obri_test::written([&](FILE *fp) {
        FILE *old = get_debug_file_ptr();
        set_debug_file_ptr(fp);
        surface_module_header.level = 30;
        f();
        surface_module_header.level = 0;
        set_debug_file_ptr(old);
    });
}

}  // namespace

TEST_F(DerivCurvature, TheTorusCurvaturesFromItsDerivativesAndThroughTheLawSurface) {
    held<law_spl_sur> t(torus_surface());
    for (torus_point const &p : points) {
        vector first[2], second[3];
        p.derivs(first, second);
        unit_vector d1, d2;
        // 7 is not a curvature of this torus, so an output that was never written fails the
        // comparison.
        double k1 = 7.0, k2 = 7.0;
        deriv_prin_curv(first, second, d1, k1, d2, k2);
        unit_vector e1, e2;
        double l1 = 7.0, l2 = 7.0;
        t->eval_prin_curv(par_pos(p.u, p.v), e1, l1, e2, l2);
        for (int twice = 0; twice < 2; ++twice) {
            char const *what = twice == 0 ? "from the derivatives" : "through the law surface";
            double const a = twice == 0 ? k1 : l1, b = twice == 0 ? k2 : l2;
            unit_vector const &da = twice == 0 ? d1 : e1, &db = twice == 0 ? d2 : e2;
            // The larger curvature is the tube's.
            bool const tube_first = a > b;
            // Neither routine is held to an order of its two results, so each is matched by size,
            // and its direction goes with it.
            expect_curvature(tube_first ? a : b, tube_first ? da : db, p.k_tube(), p.along_tube(), what);
            expect_curvature(tube_first ? b : a, tube_first ? db : da, p.k_round(), p.along_round(), what);
        }
    }
}

TEST_F(DerivCurvature, TheCurvatureAcrossADirectionFollowsEulersFormula) {
    held<law_spl_sur> t(torus_surface());
    for (torus_point const &p : points) {
        unit_vector const tube = normalise(p.along_tube()), round = normalise(p.along_round());
        struct {
            char const *what;
            // w is the direction cut across: the curvature wanted is the one along the tangent
            // perpendicular to w. That is why the row for the tube expects the round curvature.
            // Half way between, Euler's formula weighs both by 1/2: at v = 0.7, (1 + 0.203) / 2 is
            // about 0.602.
            unit_vector w;
            double want;
        } const rows[] = {
            {"across the tube runs round", tube, p.k_round()},
            {"across the round runs along the tube", round, p.k_tube()},
            {"half way between takes the mean", normalise(tube + round), 0.5 * (p.k_tube() + p.k_round())},
        };
        for (auto const &r : rows)
            EXPECT_NEAR(t->eval_cross(par_pos(p.u, p.v), r.w), r.want, 1e-9) << r.what;
    }
}

TEST_F(DerivCurvature, OutputsLeftOutAreNotWritten) {
    torus_point const p = points[0];
    vector first[2], second[3];
    p.derivs(first, second);
    double k1 = 7.0, k2 = 7.0;
    deriv_prin_curv(first, second, NULL_REF, k1, NULL_REF, k2);
    // An unwritten 7 would win this comparison and fail.
    EXPECT_NEAR(k1 > k2 ? k1 : k2, p.k_tube(), 1e-9);
    unit_vector d1, d2;
    deriv_prin_curv(first, second, d1, NULL_REF, d2, NULL_REF);
    EXPECT_NEAR(d1.len(), 1.0, 1e-12);
    EXPECT_NEAR(d2.len(), 1.0, 1e-12);
    // % is the dot product: the two principal directions are perpendicular.
    EXPECT_NEAR(d1 % d2, 0.0, 1e-9);
}

TEST_F(DerivCurvature, BothEnquiriesTraceTheirResultsAt30) {
    torus_point const p = points[0];
    vector first[2], second[3];
    p.derivs(first, second);
    unit_vector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    // The expected text is put together from the values this call returns, with the directions
    // printed by vector's own debug, so the test fixes the layout rather than the digits.
    std::string const prin = traced([&] { deriv_prin_curv(first, second, d1, k1, d2, k2); });
    std::string const dir1 = obri_test::written([&](FILE *fp) { vector(d1).debug(fp); });
    std::string const dir2 = obri_test::written([&](FILE *fp) { vector(d2).debug(fp); });
    char v1[64], v2[64];
    snprintf(v1, sizeof v1, "\t%f\n", k1);
    snprintf(v2, sizeof v2, "\t%f\n", k2);
    EXPECT_EQ(prin, "\tcurvat 1 : " + dir1 + v1 + "\tcurvat 2 : " + dir2 + v2);
    double k = 0.0;
    // Works from the principal values left by the first trace, so that call has to come first.
    std::string const cross = traced([&] { k = deriv_cross_curv(normalise(p.along_tube()), d1, k1, d2, k2); });
    EXPECT_NEAR(k, p.k_round(), 1e-9);
    char want[64];
    snprintf(want, sizeof want, "eval_cross result : %f\n", k);
    EXPECT_EQ(cross, want);
    // Below 30 nothing is written.
    std::string const quiet = obri_test::written([&](FILE *fp) {
        FILE *old = get_debug_file_ptr();
        set_debug_file_ptr(fp);
        // traced() sets level 30 itself, so the lower level needs its own set-up and restoring.
        surface_module_header.level = 20;
        deriv_prin_curv(first, second, d1, k1, d2, k2);
        deriv_cross_curv(d1, d1, k1, d2, k2);
        surface_module_header.level = 0;
        set_debug_file_ptr(old);
    });
    EXPECT_EQ(quiet, "");
}

#pragma once
// Support for the curve tests: numerical code runs inside error handling (floating-point traps
// on, as in production), errors are caught by a local trap and looked up by identifier, saved
// text is written to and read from scratch files, and a test kind stands in for a curve whose
// derivatives are known in closed form.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/support/geometry_fixture.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace curve_test {

using obri_test::error_number;
using obri_test::expect_near;
using obri_test::trapped;
using obri_test::warnings_of;
using obri_test::written;

inline int curve_error(char const *ident) { return error_number("kernel/kerngeom/curve", ident); }
inline int intcur_error(char const *ident) { return error_number("kernel/kerngeom/intcur", ident); }

inline void set_versions(int v) { obri_test::set_save_versions(v); }

// A text save file in a scratch file: write, then read back from the start.
using text_file = obri_test::scratch_save_file;

// Curve tests run inside error handling and leave the stream layer as they found it.
using CurveTest = obri_test::GeometryTest;

// A test kind: every pure operation answers something plain; evaluation is left to subclasses.
class plain_test_curve : public curve {
public:
    using curve::bound;
    using curve::point_perp;
    curve &operator*=(transf const &) override { return *this; }
    curve &negate() override { return *this; }
    box bound(box const &, transf const &) const override { return box(); }
    box bound(interval const &, transf const &) const override { return box(); }
    box bound(position const &, position const &, transf const &) const override { return box(); }
    curve_tancone tangent_cone(interval const &, int, transf const &) const override {
        return curve_tancone(x_axis, PI, 0, 0);
    }
    unit_vector point_direction(position const &, parameter const &) const override { return x_axis; }
    vector point_curvature(position const &, parameter const &) const override { return null_vector; }
    void point_perp(position const &, position &, unit_vector &, vector &, parameter const &,
                    parameter &) const override {}
    double param(position const &, parameter const &) const override { return 0.0; }
    int closed() const override { return 0; }
    double length(double, double) const override { return 0.0; }
    double length_param(double b, double) const override { return b; }
    curve_extremum *find_extrema(unit_vector const &) const override { return nullptr; }
    int test_point_tol(position const &, double, parameter const &, parameter &) const override { return 0; }
    curve_boundcyl enclosing_cylinder(interval const &) const override { return curve_boundcyl(); }
    int type() const override { return 9001; }
    char const *type_name() const override { return "test_curve"; }
    void save() const override {}
    void debug(char const *, FILE *) const override {}
    interval const &range() const { return subset_range; }
};

// A periodic or open test kind with a natural range, for limit and split.
class ranged_test_curve : public plain_test_curve {
    int periodic_;

public:
    explicit ranged_test_curve(int periodic) : periodic_(periodic) {}
    curve *make_copy() const override { return new ranged_test_curve(*this); }
    void eval(double, position &P, vector &, vector &, int, int) const override {
        if (!is_null_ref(P))
            P = position(0.0, 0.0, 0.0);
    }
    int periodic() const override { return periodic_ && !subset_range.finite(); }
    double param_period() const override { return periodic() ? 4.0 : 0.0; }
    // Natural range [-2, 2] (one period of 4 when periodic).
    interval param_range(box const &) const override {
        return subset_range.finite() ? subset_range : interval(-2.0, 2.0);
    }
};

// P(t) = (sin t, cos 2t, exp(t / 2)), whose derivatives of every order are known; evaluate
// computes the first `exact` of them, as a kind with a partial evaluator would.
class wave_curve : public plain_test_curve {
public:
    int exact;
    explicit wave_curve(int n) : exact(n) {}
    curve *make_copy() const override { return new wave_curve(*this); }
    int periodic() const override { return 0; }
    double param_period() const override { return 0.0; }
    interval param_range(box const &) const override { return subset_range; }

    static position point(double t) { return position(sin(t), cos(2.0 * t), exp(t / 2.0)); }
    // Derivative of order k >= 1.
    static vector derivative(double t, int k) {
        double sx = 0, sy = 0;
        switch (k % 4) {
        case 0:
            sx = sin(t);
            sy = cos(2.0 * t);
            break;
        case 1:
            sx = cos(t);
            sy = -sin(2.0 * t);
            break;
        case 2:
            sx = -sin(t);
            sy = -cos(2.0 * t);
            break;
        default:
            sx = -cos(t);
            sy = sin(2.0 * t);
            break;
        }
        return vector(sx, pow(2.0, k) * sy, pow(0.5, k) * exp(t / 2.0));
    }
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side = evaluate_curve_unknown) const override {
        if (!is_null_ref(P))
            P = point(t);
        int n = nd < exact ? nd : exact;
        if (n < 0)
            n = 0;
        for (int i = 0; i < n; ++i)
            if (derivs && derivs[i])
                *derivs[i] = derivative(t, i + 1);
        return n;
    }
    // The protected frame, reached by the tests.
    int differences(double t, position &P, vector **derivs, int nd, int nfound, double dparam,
                    evaluate_curve_side side) const {
        return finite_difference_derivatives(t, P, derivs, nd, nfound, dparam, side);
    }
};

// A kind that overrides eval only, so that the base evaluate is used.
class eval_only_curve : public plain_test_curve {
public:
    curve *make_copy() const override { return new eval_only_curve(*this); }
    int periodic() const override { return 0; }
    double param_period() const override { return 0.0; }
    interval param_range(box const &) const override { return subset_range; }
    void eval(double t, position &P, vector &D1, vector &D2, int, int) const override {
        if (!is_null_ref(P))
            P = position(t, t * t, 0.0);
        if (!is_null_ref(D1))
            D1 = vector(1.0, 2.0 * t, 0.0);
        if (!is_null_ref(D2))
            D2 = vector(0.0, 2.0, 0.0);
    }
};

}  // namespace curve_test

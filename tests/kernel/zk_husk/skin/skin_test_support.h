#pragma once
// Support for the grid machinery tests: a procedural kind whose true surface is a closed form
// (chosen per test), counting its evaluations and able to raise at a chosen one, and bilinear
// B-spline patches to hold as approximations.

#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/splsur/splsur_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

namespace skin_test {

using namespace curve_test;

inline int splsur_error(char const *ident) { return error_number("kernel/kerngeom/splsur", ident); }
inline int errorsys_error(char const *ident) { return error_number("kernel/kernutil/errorsys", ident); }

// Position, first derivatives [Su, Sv] and second [Suu, Suv, Svv] at (u, v).
typedef void (*closed_form)(double u, double v, position &P, vector d1[2], vector d2[3]);

// (u, v, u³ − 2u²v + v³): bicubic, so a bicubic Hermite grid reproduces it.
inline void cubic_form(double u, double v, position &P, vector d1[2], vector d2[3]) {
    P = position(u, v, u * u * u - 2 * u * u * v + v * v * v);
    d1[0] = vector(1, 0, 3 * u * u - 4 * u * v);
    d1[1] = vector(0, 1, -2 * u * u + 3 * v * v);
    d2[0] = vector(0, 0, 6 * u - 4 * v);
    d2[1] = vector(0, 0, -4 * u);
    d2[2] = vector(0, 0, 6 * v);
}

// (u, v, sin πu + sin πv).
inline void wave_form(double u, double v, position &P, vector d1[2], vector d2[3]) {
    double const pi = 3.14159265358979323846;
    P = position(u, v, sin(pi * u) + sin(pi * v));
    d1[0] = vector(1, 0, pi * cos(pi * u));
    d1[1] = vector(0, 1, pi * cos(pi * v));
    d2[0] = vector(0, 0, -pi * pi * sin(pi * u));
    d2[1] = vector(0, 0, 0);
    d2[2] = vector(0, 0, -pi * pi * sin(pi * v));
}

// The plane z = 0 in its own coordinates.
inline void plane_form(double u, double v, position &P, vector d1[2], vector d2[3]) {
    P = position(u, v, 0);
    d1[0] = vector(1, 0, 0);
    d1[1] = vector(0, 1, 0);
    d2[0] = d2[1] = d2[2] = vector(0, 0, 0);
}

// The bilinear patch (u, v, z) over [u0, u1] × [v0, v1].
inline bs3_surface flat_patch(double u0, double u1, double v0, double v1, double z) {
    position P[4] = {{u0, v0, z}, {u0, v1, z}, {u1, v0, z}, {u1, v1, z}};
    double ku[4] = {u0, u0, u1, u1}, kv[4] = {v0, v0, v1, v1};
    return bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, ku, 4, kv, 1e-10);
}

class form_sur : public spl_sur {
public:
    closed_form form;
    mutable int evaluations = 0;
    int raise_at = 0;       // the evaluation (counted from 1) that raises; 0: none
    int raise_number = 0;   // what it raises
    int poll = 0;           // each evaluation runs the "surface_evaluator" interrupt check

    // Holds approx (owned) as its approximation, fit tolerance 0.
    form_sur(closed_form f, bs3_surface approx) : spl_sur(approx, 0.0), form(f) {}
    form_sur(form_sur const &o) : spl_sur(o), form(o.form) {}

    static int id() {
        static int const number = assign_subtype_number();
        return number;
    }
    int type() const override { return id(); }
    char const *type_name() const override { return "testformsur"; }
    subtrans_object *copy() const override { return new form_sur(*this); }
    void debug(char const *leader, int brief, FILE *fp) const override { debug_data(leader, brief, fp); }
    void split_u(double t, spl_sur *pieces[2]) override {
        form_sur *made = new form_sur(form, nullptr);
        if (!split_spl_sur_u(t, made, pieces))
            delete made;
    }
    void split_v(double t, spl_sur *pieces[2]) override {
        form_sur *made = new form_sur(form, nullptr);
        if (!split_spl_sur_v(t, made, pieces))
            delete made;
    }
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override {
        par_pos uv;
        point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
        return uv;
    }
    int evaluate(par_pos const &uv, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_surface_quadrant = evaluate_surface_unknown) const override {
        ++evaluations;
        if (poll)
            OBRIExceptionCheck("surface_evaluator");
        if (raise_at != 0 && evaluations == raise_at)
            sys_error(raise_number);
        position Q;
        vector d1[2], d2[3];
        form(uv.u, uv.v, Q, d1, d2);
        if (!is_null_ref(P))
            P = Q;
        if (nd > 0 && d && d[0])
            d[0][0] = d1[0], d[0][1] = d1[1];
        if (nd > 1 && d && d[1])
            d[1][0] = d2[0], d[1][1] = d2[1], d[1][2] = d2[2];
        return nd < 0 ? 0 : nd < 2 ? nd : 2;
    }
};

class SkinTest : public CurveTest {};

}  // namespace skin_test

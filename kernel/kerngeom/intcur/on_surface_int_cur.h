#pragma once

// What the int_cur kinds that lie on one of their two surfaces (the parameter-space curves and
// the curves on a surface) share: the saved form older readers expect, the flag that says which
// surface, and the evaluation through the pcurve and the surface.

#include "kernel/kerngeom/intcur/composed_derivs.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

class surface_evaldata;

// Traces of a point or a vector between two texts, to the debug file.
void on_surface_trace_pos(char const *before, position const &p, char const *after);
void on_surface_trace_vec(char const *before, vector const &v, char const *after);

// The fields of the int_cur an older saved form writes out one by one.
struct on_surface_record {
    bs3_curve cur;
    double fitol;
    surface const *surf1;
    surface const *surf2;
    bs2_curve pcur1;
    bs2_curve pcur2;
    int on_surf1;
};

// What differs between the kinds in that older form.
struct on_surface_old_form {
    int swapped_warning;  // a curve on the second surface, saved with the pair swapped
    int oldest_warning;   // the oldest form, holding only the curve's own pair
    bool warn_oldest;     // whether that form warns
    bool closing_newline; // whether the record ends with a line break
};

// Readers before the flag take the curve to lie on its first surface: a curve on the second is
// saved with the pair swapped, and for the oldest readers with only its own pair.
void save_on_surface_before_flag(on_surface_record const &r, on_surface_old_form const &form);

// The whole saved form: base_save writes the int_cur's own record, the flag follows it where
// the reader knows the flag.
template <class BaseSave>
void save_on_surface_int_cur(on_surface_record const &r, on_surface_old_form const &form, BaseSave base_save) {
    int const v = save_version_number;
    if (v >= 105) {
        base_save();
        write_logical(r.on_surf1, 200, "surf2", "surf1");
        return;
    }
    if (v >= 103 && r.on_surf1) {
        base_save();
        return;
    }
    save_on_surface_before_flag(r, form);
}

// The flag as read after the int_cur's own record: older records lie on the first surface.
int restore_on_surf1();

// The derivatives a curve through its pcurve gives accurately: the approximation's where it is
// exact, else the surface's, at most four.
int accurate_derivs_on_surface(double fitol, bs3_curve cur, surface const *S);

// The trace at the start of an evaluation, naming the kind.
void trace_on_surface_evaluate(char const *kind, double t, int nd, double fitol);

// The point S(pc(t)) and its first n (0 to 4) derivatives by the chain rule; quadrant(uv, w)
// picks the side of the surface from the pcurve's point and derivatives. Returns the orders
// found. tr: trace, the point's trace labelled pos_label.
template <class Quadrant>
int evaluate_on_surface(double t, bs2_curve pc, int n, int sign, surface const &S, surface_evaldata *sdata,
                        Quadrant quadrant, position &pos, vector **derivs, bool tr, char const *pos_label) {
    position P;
    if (n == 0) {
        par_pos const p0 = bs2_curve_position(t, pc);
        S.evaluate_iter(p0, sdata, P, nullptr, 0, evaluate_surface_unknown);
        if (!is_null_ref(pos))
            pos = P;
        if (tr)
            on_surface_trace_pos("pos  (", P, ")\n");
        return 0;
    }
    par_pos uv;
    par_vec w[4];
    par_vec *wslots[4] = {&w[0], &w[1], &w[2], &w[3]};
    for (par_vec &x : w)
        x = par_vec(0.0, 0.0);
    bs2_curve_evaluate(t, pc, uv, wslots, n, sign);
    evaluate_surface_quadrant const q = quadrant(uv, w);
    vector s1[2], s2[3], s3[4], s4[5];
    vector *lv[4] = {s1, s2, s3, s4};
    int const L = S.evaluate_iter(uv, sdata, P, lv, n, q);
    if (!is_null_ref(pos))
        pos = P;
    if (tr)
        on_surface_trace_pos(pos_label, P, ")\n");
    vector const *SL[4] = {s1, s2, s3, s4};
    double du[5] = {0, 0, 0, 0, 0}, dv[5] = {0, 0, 0, 0, 0};
    for (int j = 1; j <= n; ++j) {
        du[j] = w[j - 1].u;
        dv[j] = w[j - 1].v;
    }
    static char const *const names[4] = {"C'(t)  (", "C''(t)  (", "C'''(t)  (", "C''''(t)  ("};
    int reached = 0;
    for (int ord = 1; ord <= n; ++ord) {
        if (ord > 1 && L < ord)
            break;
        vector const D = composed_derivative(SL, du, dv, ord);
        if (derivs && derivs[ord - 1])
            *derivs[ord - 1] = D;
        if (tr)
            on_surface_trace_vec(names[ord - 1], D, ")\n");
        reached = ord;
    }
    return reached;
}

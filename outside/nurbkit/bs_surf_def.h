#pragma once
// The record behind bs3_surface handles (nurbkit's own files only): a tensor-product surface on
// the curve engine's clamped knots, control point (i, j) at i * nv + j, positive weights or none.

#include "outside/nurbkit/bs_core.h"
#include "outside/nurbkit/bs_handles.h"

namespace nk {

struct surf_rec {
    int pu, pv;          // degrees
    int nu, nv;          // control points in u and v
    int form_u, form_v;  // curve_form
    double *ku;          // nu + pu + 1 knots
    double *kv;          // nv + pv + 1 knots
    double *cp;          // nu * nv * 3
    double *w;           // nu * nv, or null
    double fitol;        // the error of the maker that made it (0 for exact forms)
};

surf_rec *make_surf(int pu, int pv, int nu, int nv, bool rational);
void free_surf(surf_rec *s);
surf_rec *copy_surf(surf_rec const *s);
// Null unless sound (as validate for curves, in both directions).
char const *validate_surf(surf_rec const *s);
void tidy_surf_weights(surf_rec *s);

inline double u_start(surf_rec const *s) { return s->ku[s->pu]; }
inline double u_end(surf_rec const *s) { return s->ku[s->nu]; }
inline double v_start(surf_rec const *s) { return s->kv[s->pv]; }
inline double v_end(surf_rec const *s) { return s->kv[s->nv]; }
inline double sweight(surf_rec const *s, int i, int j) { return s->w != nullptr ? s->w[i * s->nv + j] : 1.0; }

// The knot vector of one direction seen as a curve record of that direction (no points): for
// spans and wrapping.
curve_rec knot_view(surf_rec const *s, int in_v);

// Position and partial derivatives up to level nd (at most max_deriv): out holds, level by
// level, the (L + 1) vectors d^L S / du^(L-k) dv^k for k = 0..L, three doubles each. Sides as
// for curves. Returns nd.
int eval_surf(surf_rec const *s, double u, double v, int su, int sv, int nd, double *out);
// The same through the path for any degree alone (eval_surf takes fixed-degree paths up to
// degree 3, which must give the same bits).
int eval_surf_general(surf_rec const *s, double u, double v, int su, int sv, int nd, double *out);
inline int level_offset(int L) { return L * (L + 1) / 2; }

// The surface seen as a polynomial curve in u whose points are the homogeneous rows
// (w x, w y, w z, w) of nv control points: knot work in u is knot work on this curve.
curve_rec *as_u_curve(surf_rec const *s);
// Back from such a curve, the v data taken from like (null when a weight is not positive).
surf_rec *from_u_curve(curve_rec const *c, surf_rec const *like);
// u and v exchanged.
surf_rec *transpose(surf_rec const *s);

}  // namespace nk

class bs3_surf_def {
public:
    nk::surf_rec *rec;
};

namespace nk {
bs3_surface wrap_s(surf_rec *r);
surf_rec *unwrap_s(bs3_surface s);
}  // namespace nk

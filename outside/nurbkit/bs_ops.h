#pragma once
// Operations shared by the space and parameter-space families, on records with points given
// as dim doubles each (nurbkit's own files only).

#include <stdio.h>

#include <vector>

#include "outside/nurbkit/bs_core.h"

namespace nk {

curve_rec *from_ctrlpts(int dim, int degree, int rational, int closed, int periodic, int n,
                        double const *pts, double const *w, int num_knots, double const *knots);
// Splits c at t: returns the piece below (null at the start), leaves the piece above in c
// (null at the end). P and D (null: not given) are forced on both pieces.
curve_rec *split_at(curve_rec *&c, double t, double const *P, double const *D);
curve_rec *connect(curve_rec const *a, curve_rec const *b);
bool same(curve_rec const *a, curve_rec const *b, double tol);
// Extends c to cover [lo, hi] by continuing its end spans (nothing for a periodic curve).
void extend(curve_rec *&c, double lo, double hi);
void bound(curve_rec const *c, double *lo, double *hi);
int nspans(curve_rec const *c);
// The i-th span (from 0) of positive length; false when there is none.
bool span(curve_rec const *c, int i, double &a, double &b);

curve_rec *interp(int dim, int n, double const *pts, double const *d0, double const *d1);
curve_rec *interp_knots(int dim, int n, double const *pts, double const *knots, double const *d0,
                        double const *d1);
curve_rec *hermite(int dim, int n, double const *pts, double const *derivs, double const *params);
curve_rec *construct(int dim, int n, double const *ctrl, double const *params, int k);

// Save and restore in nurbkit's own form (dim tells the family; null saved as its absence).
void save(curve_rec const *c, int dim);
curve_rec *restore(int dim);
// Appends n values read from the save stream, one at a time (nothing sized from n).
void read_reals(std::vector<double> &into, size_t n);
void debug(curve_rec const *c, char const *family, char const *leader, FILE *fp);

}  // namespace nk

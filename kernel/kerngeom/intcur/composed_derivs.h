#pragma once
// Derivatives along a curve u(t), v(t) in a surface's parameters of a function of the surface
// point, for the exact derivatives of the curves that lie on surfaces.

#include "kernel/kernutil/vector/vector.h"

// The k-th derivative (k from 1 to 4) of S(u(t), v(t)) without the terms of the k-th rates.
// S[l] holds the l + 2 partial derivatives of order l + 1 of the surface, increasing in v (the
// order of surface evaluation), up to order k; du[j], dv[j] the rates u^(j), v^(j) for j from 1
// to k - 1 (index 0 unused).
vector composed_derivative_part(vector const *const *S, double const *du, double const *dv, int k);

// The same with the k-th rates du[k], dv[k] included.
vector composed_derivative(vector const *const *S, double const *du, double const *dv, int k);

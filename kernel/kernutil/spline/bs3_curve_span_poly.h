#pragma once
// One span of a B-spline curve in Bezier and in rational polynomial form over [0, 1] (0 at the
// span's start): nurbkit gives spans and arrays of curves, no Bezier form of a curve span.

#include "kernel/kernutil/vector/box.h"
#include "kernel/numeric/rat_poly_vec.h"
#include "outside/nurbkit/bs3_curve.h"

// The span's homogeneous Bezier points: degree + 1 points and weights (1 for a polynomial
// curve) into the caller's arrays of at least degree + 1 entries; the degree, or -1 for a span
// index out of range or a null curve.
int bs3_curve_span_bezier(bs3_curve c, int span, position *points, double *weights);
// The span as numerator over weight, in s in [0, 1]; the zero vector for a bad span.
rat_poly_vec bs3_curve_span_rat_poly(bs3_curve c, int span);
// A box holding the span (its Bezier points' box); empty for a bad span.
box bs3_curve_span_box(bs3_curve c, int span);

#pragma once
// The span search and the arc-length knots of skin surfaces; the net surfaces share the span
// search. The section lists hold curve pointers, index i being section i.

class ENTITY_LIST;

// The span of the ascending knots[0..n-1] holding v: 0 at or below the first knot, n - 2 at or
// above the last (extrapolation), else the span whose upper knot is the first not below v;
// -1 when there is no span (fewer than two knots). Only an interior result is traced.
int zk_find_vind(double v, double const *knots, int n);

// The knots at u spread by the chord lengths between the n section points at the fraction u
// of each section's range, from v_first to v_last; a chord counts at least resfit.
void zk_recalculate_vknots(double u, ENTITY_LIST const &curves, int n, double v_first, double v_last, double *out);

// Triples (value, d/du, d2/du2) of the knots of zk_recalculate_vknots by finite differences
// (step 0.0001; central inside, one-sided near 0 and 1): out0 knot span, out1 knot span + 1;
// for span 0 out2 knot 2 (out3 untouched); else out2 knot span - 1 and, unless span + 2 = n,
// out3 knot span + 2. Needs n >= 3.
void zk_calculate_vknots_dervs(double u, ENTITY_LIST const &curves, int n, int span, double v_first, double v_last,
                               double *out0, double *out1, double *out2, double *out3);

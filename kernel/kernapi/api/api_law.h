#pragma once
// The api_ functions over laws: parsing, numerical derivatives and integrals, extremes, roots
// and solutions on an interval. Plain frames; the interval ends may come in either order.
// A null law or text gives NULL_LAW or NULL_STR, a missing place for the answer API_FAILED,
// nothing computed.

#include "kernel/kernapi/api/outcome.h"

class law;
class law_data;

// The law of the text, one use for the caller; an unreadable text gives LAW_SYNTAX.
outcome api_str_to_law(char const *text, law **out, law_data **data, int count);
// Finite-difference derivatives of the law along input which at where, up to order; side 0
// central, otherwise one-sided (1 below where, any other above).
outcome api_ndifferentiate_law(law *f, double *where, int which, double *answer, int side, int order);
// level (may be null) receives the integrator's level, 0 when it did not settle.
outcome api_integrate_law(law *f, double start, double end, double &answer, double tolerance, int min_level,
                          int *level);
outcome api_integrate_law_wrt(law *f, double start, double end, int which, double *where, double *answer,
                              double tolerance, int min_level, int *level);
outcome api_integrate_law_wrt_and_splits(law *f, double start, double end, int which, double *where,
                                         double *answer, int split_count, double *splits, double tolerance,
                                         int min_level, int *level);
// The parameter of the largest (smallest) value on the interval.
outcome api_nmax_of_law(law *f, double start, double end, double *answer);
outcome api_nmin_of_law(law *f, double start, double end, double *answer);
// A new array (delete[] by the caller) of the roots of f, or of f = g, with their number.
outcome api_nroots_of_law(law *f, double start, double end, int *count, double **roots);
outcome api_nsolve_laws(law *f, law *g, double start, double end, int *count, double **roots);

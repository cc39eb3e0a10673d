#pragma once
// The checks of one curve for what breaks the intersectors: a stretch whose tangent is undefined
// or turns too fast to be subdivided away (code 0), and two stretches that cross (code 1), after
// nurbkit's checks of its B-spline. Only intersection curves are examined.
//
// Each returns a list the caller owns, or null when nothing was found. With "check_output" on,
// the findings are printed too. An error inside frees what the check made and is raised again.

#include "kernel/kerngeom/curve/check_status.h"

class BOUNDED_CURVE;
class SPAN;
class curve;

check_status_list *d3_cu_check(curve const &c);
check_status_list *BCU_check_curve(BOUNDED_CURVE *bc);

// The span classes of the search: 0 regular, 1 too curved (to be split), 2 irregular.
int classify_span(SPAN &s);
// The first irregular span below s, splitting too curved spans; null when there is none.
SPAN *find_irregular_span(SPAN *s);
// The first pair of leaves of the bounded curve's tree that cross, in leaf order; 0 when none.
// pairs_tested, when given, receives the number of pairs intersected.
int find_crossing_spans(BOUNDED_CURVE *bc, SPAN *&first, SPAN *&second, int *pairs_tested = nullptr);

#pragma once
// The intersections of two space B-splines as curve-curve records, ordered by increasing
// parameter on the first curve. The list is new and the caller's (zk_delete_cci).

#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "outside/nurbkit/bs_handles.h"

// Within tol (0: resabs); a coincident stretch is given by its two ends, the stretch lying
// between them (high_rel of the first and low_rel of the second "coincident").
curve_curve_int *bs3_curve_bs3_curve_int(bs3_curve a, bs3_curve b, double tol);

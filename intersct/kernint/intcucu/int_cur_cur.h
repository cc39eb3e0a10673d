#pragma once
// The curve-curve dispatch: the intersector registered for the types of the two curves, or,
// with none, the general curve-curve solver over the parts of the curves inside the box.

#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kernutil/registry/polyadic_function.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"

class curve;
class module_debug;

typedef curve_curve_int *(*curve_curve_function)(curve const &, curve const &, box const &, double);

// A registration made at load, keyed (type of the first curve, type of the second); a later
// registration under the same pair is found first. Unlinked when destroyed.
class curve_curve_intersector : public diadic_function_entry {
public:
    curve_curve_function fn;
    curve_curve_intersector(int type1, int type2, curve_curve_function f);
};

// The registry head: null until the first registration.
polyadic_function_header *&curve_curve_registry();

// The function registered for the pair, or null (also for a NULL_REF curve).
curve_curve_function find_ccint_function(curve const &c1, curve const &c2);

// The records of the two curves' intersections, the caller's, or null. NULL_REF for the box:
// no box. With no registered intersector the curves' ranges are cut by the box and by each
// other's bounding boxes; a range still unbounded raises CURCUR_NOT_IMPL.
curve_curve_int *int_cur_cur(curve const &c1, curve const &c2, box const &region = NULL_REF, double tol = 0.0);

// The debug module "intcucu".
module_debug &intcucu_module();

void int_cur_cur_anchor();

// Test hook: the general solver the fallback calls (null restores d3_cu_cu_int); answers the
// one it replaces.
typedef curve_curve_int *(*curve_curve_solver)(curve const &, interval const &, curve const &, interval const &,
                                               double);
curve_curve_solver set_int_cur_cur_solver(curve_curve_solver f);

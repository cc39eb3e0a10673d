#pragma once
// The curve-surface dispatch: the intersector registered for the types of the curve and the
// surface, its list cleaned up (fuzz, curve bounds, box) before the caller gets it.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/registry/polyadic_function.h"
#include "kernel/kernutil/vector/box.h"

class curve;
class surface;
class undefc;
class module_debug;

// A registered intersector answers its records untrimmed, in curve-parameter order; it may
// update the bounds.
typedef curve_surf_int *(*curve_surf_function)(curve const &, surface const &, curve_bounds &, box const &);

// A registration made at load, keyed (curve type, surface type); a later registration under
// the same pair is found first. Unlinked when destroyed.
class curve_surf_intersector : public diadic_function_entry {
public:
    curve_surf_function fn;
    curve_surf_intersector(int curve_type, int surface_type, curve_surf_function f);
};

// The registry head: null until the first registration.
polyadic_function_header *&curve_surf_registry();

// The function registered for the pair, or null (also for a NULL_REF curve or surface).
curve_surf_function find_csint_function(curve const &cu, surface const &sf);

// The cleaned records, the caller's (null for none). A pair with no intersector gives none.
curve_surf_int *int_cur_sur(curve const &cu, surface const &sf, curve_bounds &bounds, box const &region = NULL_REF);

// int_cur_sur(cu, sf, bounds) for bounds with neither end (the whole curve, all of space), for a
// caller that reads only the records' points, their order and their number: those are the
// cleaned list's, but the fuzz of the records is left as the intersector made it.
curve_surf_int *int_cur_sur_points(curve const &cu, surface const &sf, curve_bounds &bounds);

// int_cur_sur(cu, sf, bounds) in all of space, for a caller that keeps only the records lying
// strictly between the bounds and reads only their points, parameters, relations and order: those
// are the cleaned list's, but records beyond the bounds may stay and the fuzz is left as the
// intersector made it.
curve_surf_int *int_cur_sur_between(curve const &cu, surface const &sf, curve_bounds &bounds);

// The intersections of an undefined curve with any surface: only its ends can meet it.
curve_surf_int *int_undefc_sur(undefc const &cu, surface const &sf, curve_bounds &bounds, box const &region);

// The debug module "intcusf".
module_debug &intcusf_module();

void int_cur_sur_anchor();
void int_undefc_sur_anchor();

#pragma once
// nurbkit's B-spline checks on the core library's classes: nurbkit finds the codes (and prints
// its findings under "check_output"); these add them to a check_status_list.

#include "kernel/kerngeom/curve/check_status.h"
#include "outside/nurbkit/bs_handles.h"

class intcurve;
class spline;

// list with a node added for each code nurbkit finds in the curve (ascending, so the highest
// ends first); list itself when it finds none. The intcurve is the one the curve approximates.
check_status_list *bs3_curve_check(bs3_curve cur, intcurve const &ic, check_status_list *list);
// The same for the B-spline surface of a spline.
check_status_list *bs3_surface_check(bs3_surface sur, spline const &sp, check_status_list *list);

#pragma once
// The steps that the lofted, netted and swept definitions take alike in one parameter
// direction: the parameter line of a spline they define, and their approximations brought back
// onto the parameter asked for after a split. Nothing here prints.

#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kernutil/vector/interval.h"
#include "outside/nurbkit/bs_handles.h"

class curve;
class spline;

// The line of owner at fixed along dir: an intcurve on a new parameter-line definition, owned by
// the caller.
curve *spline_param_line(spline const &owner, par_int_cur_dir dir, double fixed);

// The two pieces' approximations after a split of a periodic direction (in_u: u, else v): each
// present one shifted by d, the split's parameter less the spline's.
void shift_split_pieces(int in_u, double d, bs3_surface a, bs3_surface b);

// The two pieces' approximations after a split at x of a direction (in_u: u, else v) whose range
// was R: the lower one reparametrised onto [R's start, x] and the upper one onto [x, R's end],
// each where present and of length.
void reparam_split_pieces(int in_u, double x, interval const &R, bs3_surface lower, bs3_surface upper);

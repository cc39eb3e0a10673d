#pragma once
// The B-spline fit of a core-library surface: nurbkit fits through an evaluator because it
// cannot see `surface`; this adaptor joins the two.

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "outside/nurbkit/bs3_surface.h"

class surface;

// A bicubic B-spline within tol (0: resabs) of s over the part of it within region (NULL_REF:
// all of it), the error achieved written when given. range, when given, is the parameter box to
// fit over in place of the one the region gives (a periodic surface's box from its region is
// its whole range). Null for an empty or unbounded box.
bs3_surface bs3_surface_make_sur(surface const &s, box const &region, double tol, double &achieved,
                                 par_box const &range = NULL_REF);

#pragma once
// The B-spline patches that approximate a vertex blend surface, handed to the application.
// The vertex blend surfaces set the patch maker below at load; without one a vertex blend
// surface yields no patches, as every other surface does.

#include "kernel/kernapi/api/outcome.h"
#include "outside/nurbkit/bs_handles.h"

class spl_sur;
class surface;

// The patch maker of a vertex blend definition (its make_output_surs): a new array owned by
// the caller, its length in count; it may adjust both tolerances in place.
typedef bs3_surf_def **(*vbl_output_surfaces_function)(spl_sur const *definition, int &count, double &tol1,
                                                       double &tol2);
// Sets the maker (null: none) and answers the previous one.
vbl_output_surfaces_function set_vbl_output_surfaces_function(vbl_output_surfaces_function f);

// The patches of a spline surface named "vertexblendsur-spline"; any other surface, or none,
// gives success with a null array and count 0.
outcome api_make_VBL_output_surfaces(surface const *surf, double &tol1, double &tol2, bs3_surf_def **&patches,
                                     int &count);

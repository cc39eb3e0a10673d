#pragma once
// What kind of surface the bounded-geometry code holds, the apex of a cone and the foot of a
// perpendicular on an elliptical cone or cylinder.

#include "kernel/kernutil/vector/position.h"

class cone;
class surface;

int SUR_is_plane(surface const &s);
int SUR_is_cone(surface const &s);
int SUR_is_elliptical_cone(surface const &s);
int SUR_is_sphere(surface const &s);
int SUR_is_torus(surface const &s);
int SUR_is_spline(surface const &s);
// A spline over one of the variable-radius blend definitions, told by its saved name.
int SUR_is_var_blend(surface const &s);

// The u parameter of the apex (null for a cylinder, when flag is left as it was).
double SUR_cone_apex(cone const &c, int &flag);

// The foot of the perpendicular from P on s, the one nearest `near` when there are several.
position SUR_relax(surface const &s, position const &P, position const &near);

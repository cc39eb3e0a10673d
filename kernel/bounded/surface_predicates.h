#pragma once
// What kind of surface the bounded-geometry code holds, the apex of a cone and the foot of a
// perpendicular on an elliptical cone or cylinder.

#include "kernel/kernutil/vector/position.h"

class cone;
class spline;
class surface;

int SUR_is_plane(surface const &s);
int SUR_is_cone(surface const &s);
int SUR_is_elliptical_cone(surface const &s);
int SUR_is_sphere(surface const &s);
int SUR_is_torus(surface const &s);
int SUR_is_spline(surface const &s);
// Splines by the kind of their definition (0 for an undefined spline).
int SUR_is_pipe(surface const &s);
int SUR_is_rb_blend(surface const &s);
int SUR_is_offset(surface const &s);
int SUR_is_exact_spline(surface const &s);
// A spline over one of the variable-radius blend definitions, told by its saved name.
int SUR_is_var_blend(surface const &s);
// 1 for the analytic surfaces and for splines over exact, sum and (not offset) vertex blend
// definitions; 0 for every other surface.
int SUR_equiv_parametrisation(surface const &s);

// The progenitor of an offset spline; NULL_REF when s is not one.
surface const &SUR_offset_progenitor(surface const &s);
// A new spline over the vertex blend's offset by d, or null when none is made or s is not a
// vertex blend (SUR_is_vertex_blend, declared with the bounded vertex blend).
spline *SUR_offset_vertex_blend(surface const &s, double d);

// The u parameter of the apex (null for a cylinder, when flag is left as it was).
double SUR_cone_apex(cone const &c, int &flag);

// The foot of the perpendicular from P on s, the one nearest `near` when there are several.
position SUR_relax(surface const &s, position const &P, position const &near);

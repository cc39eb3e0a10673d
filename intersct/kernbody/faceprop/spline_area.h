#pragma once
// Area properties of faces on splines (surface type 10), registered at load: the integral
// around the loops in the spline's parameter plane of F(u, v) dv, F the integral of the area
// element along u from the middle of the u range, with the bridges at poles and the period
// moves of the mass calculator. In global coordinates about the origin. The carried end point
// is one object of each call.

#include "intersct/kernbody/massprop/moments.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "intersct/kernbody/massprop/spline_mass.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class FACE;

area_property spline_face_area_prop(FACE *face, surface const &surf, double tol, double &achieved,
                                    position &origin, unit_vector &e1, unit_vector &e2);
// Context: null. Uses the parameter position and the allowance.
area_property pt_on_spline_area(position const &P, vector const &D, par_pos const &uv, surface const &surf,
                                range_pos where, double allow_area, void const *context);
area_property spline_area_element(double u, double v, surface const &surf);

void spline_area_anchor();

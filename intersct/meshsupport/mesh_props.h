#pragma once
// Mass and area of faces on mesh surfaces (surface type 30), registered at load, computed
// triangle by triangle: a whole triangle in closed form, a triangle the face's boundary crosses
// through the temporary planar faces of its part in the face and the ordinary face routines.
// The element frame of a whole triangle belongs to one call; the trimming marks are cleared on
// every path, also when an error unwinds.

#include "intersct/kernbody/massprop/moments.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class ELEM2D;
class FACE;
class meshsurf;
class plane;

// The face's prism under the projection plane; which as for the mass drivers (3: only raise
// count by the face's coedges). The orientation is the surface's own reversal.
mass_property mesh_massprop(meshsurf const &surf, FACE *face, plane const &proj, int which, double tol_v,
                            double tol_m, double tol_i, int &count);
// In model coordinates; the frame references are left untouched. achieved: the area-weighted
// accuracy of the triangles, -1 for an area at most resabs².
area_property mesh_areaprop(meshsurf const &surf, FACE *face, double tol, double &achieved, position &origin,
                            unit_vector &e1, unit_vector &e2);
// One triangle, or its part in the face when trimming pieces are marked on it; negated when
// reversed is 1. UNKNOWN_ELEMENT for any element but a triangle.
mass_property elem_massprop(ELEM2D *elem, plane const &proj, int which, double tol_v, double tol_m,
                            double tol_i, int reversed);
area_property elem_areaprop(ELEM2D *elem, double accuracy, double &achieved);

// The unit's anchor, called by the library's first start.
void mesh_props_anchor();

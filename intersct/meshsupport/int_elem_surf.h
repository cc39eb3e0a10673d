#pragma once
// One flat triangle of a mesh against a plane, cone, sphere, torus or spline surface: the
// triangle's plane is intersected with the surface and the curves cut down to the triangle by
// its three side planes. The result is a ring of ATTRIB_INTs hung on the element, one for each
// piece inside the triangle; or one attribute holding the coincidence record when the surface
// holds the element's plane; or null.
//
// first: the element's surface is the first of the two surfaces of the intersection. The
// region goes to the intersector; the plane's line is bounded to it as well.

#include "kernel/kernutil/vector/box.h"

class ATTRIB_INT;
class ELEM2D;
class cone;
class plane;
class sphere;
class spline;
class torus;

// Each raises UNKNOWN_ELEMENT unless the element is a triangle.
ATTRIB_INT *int_elem_surf(ELEM2D const *e, plane const &sf, int first, box const &region);
ATTRIB_INT *int_elem_surf(ELEM2D const *e, cone const &sf, int first, box const &region);
ATTRIB_INT *int_elem_surf(ELEM2D const *e, sphere const &sf, int first, box const &region);
ATTRIB_INT *int_elem_surf(ELEM2D const *e, torus const &sf, int first, box const &region);
ATTRIB_INT *int_elem_surf(ELEM2D const *e, spline const &sf, int first, box const &region);

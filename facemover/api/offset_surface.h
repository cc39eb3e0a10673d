#pragma once
// The surface at a signed distance from a face's surface, along the surface's own normal: exact
// for planes, cones, spheres, tori and rolling-ball blends, a procedural offset for other
// splines. Null (refused) where the offset would make the face vanish or turn inside out, or
// for a kind with no offset rule. Every result is new and the caller's.

#include "kernel/kernutil/vector/box.h"

class FACE;
class cone;
class plane;
class sphere;
class surface;
class torus;

// The face's own surface is limited in place to its parameter range over the face's box, then
// offset by d; the face's sense only matters to rolling-ball blends.
surface *lop_offset_face_surface(FACE *face, box const &b, double d);
// Distance exactly 0 copies s.
surface *lop_offset_surface(surface const *s, box const *b, double d, int reversed);

surface *lop_offset_plane(plane const &p, double d);
surface *lop_offset_cone(cone const &c, box const *b, double d);
surface *lop_offset_sphere(sphere const &s, double d);
surface *lop_offset_torus(torus const &t, double d);
surface *lop_offset_spline(surface const &s, box const *b, double d, int reversed);

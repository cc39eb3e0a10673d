#pragma once
// Genus of surfaces, and faces whose loops bound several separate regions split into one face
// per region.

class ENTITY_LIST;
class FACE;
class surface;

// 1 for a surface of genus above 0 (a torus whose tube does not meet its axis, a spline
// periodic in both directions), else 0.
int get_surface_genus(surface const &surf);

// The face split into one face per separate region of its surface's parameter space that its
// loops bound (each hole going with the smallest region holding it): the face keeps the region
// of its first outer loop, the others follow it as new faces (FACE::next_face). Answers the
// face.
FACE *fix_non_zero_genus_face(FACE *face);

// The same split; the list gains the face and each face split off it.
void sort_out_ctmt(FACE *face, ENTITY_LIST &faces);

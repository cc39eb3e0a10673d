#pragma once
// Faces cut along curves already trimmed to them, and vertices put at a surface's poles on a
// face's boundary.

class ENTITY_LIST;
class FACE;
class ff_header;
class surf_surf_int;
class surface;
class transf;

// The face (placed in the surface's space by tr, NULL_REF the identity) cut along each curve of
// the list, the crossings of the face given by the headers walked in step: the face and every
// face split off it are added to the list, the face first. The auxiliary surface is not needed
// when the crossings are given and may be null.
void zk_split_face(FACE *face, transf const &tr, surface const &surf, surface *aux, surf_surf_int *curve,
                   ff_header *crossings, ENTITY_LIST &pieces);

// Every pole of the surface (the face's, placed by tr) lying inside an edge of the face's
// boundary gets a vertex there, the edge split; poles at vertices or off the boundary change
// nothing.
void zk_add_poles_to_boundary(surface const &surf, FACE *face, transf const &tr);

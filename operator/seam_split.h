#pragma once
// Faces on periodic surfaces (cone, sphere, torus) cut along the seam lines of their surfaces
// and at their poles, so that each piece lies on one side of the seams: the preparation of a
// face for faceting in parameter space.

class ENTITY_LIST;
class FACE;
class ff_header;
class position;
class surf_surf_int;
class surface;
class transf;

// The list gains the pieces of a copy of the face cut along each seam of its surface (the face
// placed by the transform, NULL_REF the identity), or the face itself when it has no seam.
void zk_split_face_along_seam(FACE *face, transf const &transform, surface const &surf, ENTITY_LIST &faces);

// The face separated into disjoint faces: those of boolkit's genus fix for a surface of genus
// above 0, else those of its region sort.
void zk_make_disjoint_faces(FACE *face, ENTITY_LIST &faces);

// Loses the faces of the chain from the face (FACE::next_in_list) with their loops, coedges,
// the edges used only by those coedges and the vertices used only by those edges.
void zk_delete_split_face(FACE *face);

// The surface's poles added to the crossings of the seam with the face: a cone's apex at the
// ends of the list, a sphere's or torus's pole inside the face at its place on the seam.
void zk_add_poles_to_ff_list(surface const &surf, FACE *face, transf const &transform, surf_surf_int *seam,
                             ff_header *crossings);

// ---- used by the routines above, exported for their tests

// The seams of a surface over the face box: none for a plane or a surface of another kind;
// the u parameter line at the start of the v range for a cone or sphere, and for a torus also
// the v parameter line at the start of the u range unless its tube meets its axis. aux gets one
// auxiliary surface per seam, in the list's order (at most two).
class box;
void zk_seam_on_surface(surface const &surf, box const &face_box, surf_surf_int *&seams, surface *aux[2]);

// A copy of the face on the same surface, curves and points, its loops in reverse order, with
// coincident edges and vertices merged; in no shell.
FACE *zk_copy_face_topo(FACE *face);

// A crossing record at the pole, parameter t on the seam, inserted in parameter order unless a
// record lies within resabs of it.
void zk_insert_pole(position const &pole, double t, ff_header *crossings);

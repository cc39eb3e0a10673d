#pragma once
// The triangles of a mesh that lie in a face on that mesh, drawing them, and cutting the part of
// the mesh in the face out as a mesh of its own. The face's boundary curves are recorded on the
// triangles they cross; regions of triangles between those are decided by one point test each.
//
// Mark bit 1 of the triangles is the working state of these routines while they run; the
// back-pointer marks they set are cleared before they return, on every path.

#include "kernel/kernutil/vector/transf.h"

class ENTITY_LIST;
class FACE;
class large_ptr_array;
class meshsurf;
class msh_sur;
class scan_list;

// The triangles crossed by the face's boundary curves, each once, appended and marked.
int boundary_elements_of_face(FACE *face, large_ptr_array &out);
// The triangles of the mesh in the face, appended to out; the boundary ones also go to
// boundary when it is given. Every triangle ends marked.
int elements_in_face(FACE *face, msh_sur *mesh, large_ptr_array &out, int reversed,
                     ENTITY_LIST *boundary = nullptr);
// Draws every triangle of the mesh (null face) or those of the face.
void sketch_mesh(meshsurf const &surf, FACE *face, transf const &tr);

// TRUE when the face needs no trimming: its boundary runs along free sides of the mesh only;
// keep gets the boundary triangles that need no cutting.
int boundary_on_free_sides(FACE *face, ENTITY_LIST &keep);
// Every triangle tested once by its centroid; inside gets those in the face, cut those of them
// the boundary crosses, crossed every boundary triangle. Every triangle ends marked.
int classify_trim_elements(FACE *face, msh_sur *mesh, large_ptr_array &inside, int &cut_count,
                           large_ptr_array &cut, int reversed, ENTITY_LIST &crossed);
// Ties the face's boundary curve elements to the copies of the triangles they cross.
void attach_copied_cursurfs(FACE *face, ENTITY_LIST &sources, scan_list &copies);
// The part of the mesh in the face, moved out of the mesh (cut triangles copied); null when the
// face needs no trimming. The caller owns the result.
msh_sur *trim_mesh_to_face(msh_sur *mesh, FACE *face);
// The same on a new surface, negated when surf is reversed.
meshsurf *trim_mesh_to_face(meshsurf &surf, FACE *face);

// The orientation flag of a face on a mesh: its sense against its surface's reversal.
int mesh_face_reversed(FACE *face);
// The trimming pieces of every loop of the face marked, held by the object and unmarked when
// it goes (also when an error unwinds).
class face_surfback_marks {
    ENTITY_LIST *marked_;

public:
    face_surfback_marks(FACE *face, int reversed);
    ~face_surfback_marks();
    face_surfback_marks(face_surfback_marks const &) = delete;
    face_surfback_marks &operator=(face_surfback_marks const &) = delete;
};

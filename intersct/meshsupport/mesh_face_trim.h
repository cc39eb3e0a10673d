#pragma once
// The triangles of a mesh that lie in a face on that mesh, and drawing them. The face's boundary curves are recorded on the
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

// The triangles crossed by the face's boundary curves, each once, appended and marked.
int boundary_elements_of_face(FACE *face, large_ptr_array &out);
// The triangles of the mesh in the face, appended to out; the boundary ones also go to
// boundary when it is given. Every triangle ends marked.
int elements_in_face(FACE *face, msh_sur *mesh, large_ptr_array &out, int reversed,
                     ENTITY_LIST *boundary = nullptr);
// Draws every triangle of the mesh (null face) or those of the face.
void sketch_mesh(meshsurf const &surf, FACE *face, transf const &tr);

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

#pragma once
// Point in loop for faces on mesh surfaces. The loop's composite curves are recorded on the
// triangles they cross by back-pointer attributes: those of the loop (and with multi-loop of
// the face's later loops) are marked, and a walk runs across the mesh from the triangle under
// the point towards a triangle the loop crosses. No loop curve lies between the point and
// where the walk enters that triangle, so the containment there, decided by the trimmed
// element test, is the point's. Registered for surface type 30.

#include "kernel/kernutil/callback/point_face_containment.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"

class ENTITY_LIST;
class LOOP;
class meshsurf;
class msh_sur;
class SURFACE;

// The point where the transform (NULL_REF: none) places the face's body; the trimming sense
// flips for a reversed mesh surface, a reflecting transform and a reversed face, once each.
point_face_containment point_in_mesh_loop(meshsurf const &surf, position const &point, LOOP *loop,
                                          transf const &tr, int multi_loop);
// The point in the mesh's own frame. Unknown when no triangle lies under the point, when the
// walk falls off the mesh boundary twice, or when it crosses more triangles than the mesh has
// (a walk that cycles). Every mark set here is cleared before it returns, on every path.
point_face_containment point_in_msh_sur_loop(msh_sur *sur, position const &point, LOOP *loop, int multi_loop,
                                             int reversed);
// Marks the trimming pieces of one loop on the face's surface and adds them to the list; a
// piece met a second time is unmarked again and flagged used twice.
void mark_loop_surfbacks(LOOP *loop, ENTITY_LIST &marked, SURFACE *face_surface, int reversed);

// The unit's anchor, called by the library's first start.
void mesh_loops_anchor();

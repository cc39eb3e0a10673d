#pragma once
// Silhouettes of triangle-mesh surfaces: the element sides where the mesh turns from facing the
// viewer to facing away, chained into composite curves; with a face, cut where the face's
// boundary crosses them and kept where they lie inside it. Registered for surface type 30 in
// the silhouette registry.

class box;
class FACE;
class meshsurf;
class surface;
class surf_surf_int;
class view_spec;

// The caller owns the list; aux is set to null (no auxiliary surface is made); face may be null.
surf_surf_int *mesh_silhouettes(meshsurf const &surf, view_spec const &view, box const &region, FACE *face,
                                surface *&aux);

// The unit's anchor, called by the library's first start.
void mesh_silhouettes_anchor();

#pragma once
// The local manifold blend: a blend of an edge of a body that is open at the edge's ends. At
// each end vertex where the faces stop at a free edge a temporary face is built between the
// free edge and the next edge at the vertex and stitched on; roundkit blends the edge (whose
// blend attribute the caller has set); the temporary faces are removed again.
//
// A 0 from the middle of the work (no temporary face, a stitch failure, a walk that does not
// close, a face that cannot be removed, a failed blend) leaves the body changed: the faces at
// the edge single-sided, temporary faces still on it. Only the api frame
// (api_local_manifold_blend) rolls that back; a plain caller must run it in its own board.

#include "kernel/kernapi/api/outcome.h"

class BODY;
class COEDGE;
class EDGE;
class FACE;
class SURFACE;
class VERTEX;
class curve;
class unit_vector;

// 1 on success, 0 on a refused or failed case (traced at "blend_local" level 30). Raises
// error 15 of blend_blending_errmod for a coedge at the edge starting at a cone apex and for an
// open vertex of four or more edges.
int local_manifold_blend(BODY *&body, EDGE *edge);

// The temporary face at the vertex, in a sheet body of its own, or null.
FACE *zk_make_manifold_face(BODY *body, EDGE *edge, COEDGE *free_coedge, COEDGE *other, VERTEX *vertex);
// 1 when the shape's body got its face (covered in one plane, or swept along the path without
// turning); 0 when both curves are planar but no single face covers them (the caller sweeps).
int zk_make_simple_geom(COEDGE *shape, COEDGE *path);
// 1 with the plane's normal for an ellipse or a planar intcurve; -1 for any other curve (a
// line has no single plane); the normal stays zero when none is found. The sweep's function of
// this name in solidcore answers otherwise (1 for a curve of no known kind), so this one keeps
// to its own namespace: one program loads both.
namespace blend_local {
int zk_curve_plane_normal(curve const *c, unit_vector &normal);
}  // namespace blend_local
// Takes the face on the surface out of the body's first lump and deletes it; whether the
// deletion succeeded (0 when no face is on the surface).
int zk_remove_added_face(SURFACE *surface, BODY *&body);
// Test hook: the stitch that joins a temporary face (null: boolkit's api_stitch).
void set_blend_local_stitch(outcome (*stitch)(BODY *, BODY *, int));

// Makes the face double-sided with its neighbours' containment; 1 when every neighbour is
// double-sided with one containment.
int zk_make_face_double_sided(FACE *face);

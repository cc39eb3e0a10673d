#pragma once
// The geometry of tapering shared by the tapers: the tool surface of a face turned about its
// line on a taper plane, whether a surface is swept along a draft or ruled and which way its
// rulings run, curves compared by sampling, and the surface standing at right angles to a face
// along one of its coedges (a vent). Every surface returned is new and the caller's.

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class EDGE;
class FACE;
class SURFACE;
class curve;
class plane;
class surface;

enum edge_taper_type : int {
    edge_taper_none = 0,
    edge_taper_swept = 1,
    edge_taper_u_ruled = 2,
    edge_taper_v_ruled = 3,
};

// The face's surface turned by angle about its meeting with the taper plane; null when it
// cannot be. A cone that would fold over its axis or flatten raises LOP_TAP_BAD_ANGLE.
surface *taper_surface(plane const &taper_plane, FACE *face, double angle, box const &region);

// A cone's half angle (sine s, cosine k) turned by q: its sine s2 and cosine k2.
void lop_tilt_cone(double s, double k, double q, double &s2, double &k2);

// cu is the curve the taper hinges on (only the swept taper spline's test reads it).
edge_taper_type lop_surface_ruled_or_swept(surface const *sf, curve const *cu, unit_vector const &draft);
unit_vector get_ruling(position &p, surface const *sf, edge_taper_type kind);

// Control points at i * num_v + j: rows run along v, columns along u. 1 when every row
// (column) is straight, and for the swept tests also parallel to the draft.
int u_swept(int num_u, int num_v, position *pts, unit_vector const &draft);
int v_swept(int num_u, int num_v, position *pts, unit_vector const &draft);
int u_ruled(int num_u, int num_v, position *pts);
int v_ruled(int num_u, int num_v, position *pts);

// 1 when one curve lies on the other at the start, middle and end of its range.
int lop_curves_equal(curve const *c1, curve const *c2);

// The new surface entity at right angles to the coedge's face along the coedge, reaching
// 1.5 width from it; dir (null vector: none) turns a flagged taper's side.
SURFACE *make_ortho_surface(COEDGE *coedge, double width, unit_vector const &dir);

// In the face, at right angles to the coedge, at the middle of its edge.
unit_vector coedge_inward_dir(COEDGE *coedge);
int taper_side_flip(unit_vector t, unit_vector a, unit_vector n, EDGE *edge, COEDGE *coedge);

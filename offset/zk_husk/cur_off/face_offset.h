#pragma once
// Offsets of faces and surfaces: a new free-standing face at a signed distance from a face
// along its outward normal (the surface normal, turned for a reversed face), on the offset
// surface, with its edge curves offset onto that surface and its vertices moved along the
// normal. The given face is never changed.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/position.h"

class FACE;
class surface;

// "smart_off#set_vertex_blend" (integer, 1): a vertex blend spline is offset by the vertex
// blend's own offset.
extern option_header smart_off_vertex_blend_option;

// The API frame around zk_offset_face; the out-argument is written first. A null result (also a
// face on a surface with no offset, such as a mesh surface) fails with API_FAILED.
outcome api_offset_face(FACE *face, double distance, FACE *&offset_face);

// The offset face, or null for a null face or a surface with no offset (nothing is made then).
FACE *zk_offset_face(FACE const *face, double d);
// An independent copy of the face with its loops, coedges, edges, vertices and geometry; the
// coedges' partners in other faces are left out.
FACE *zk_extract_face(FACE *face);
// The offset of sf by d, new and the caller's, or null (a null surface, a kind with no offset);
// b bounds the part of an elliptical cone to approximate.
surface *zk_offset_surface(surface const *sf, box const &b, double d);
// p moved along sf's normal by d; a cone's apex moves to the offset apex on its side.
position zk_offset_pos(position const &p, surface const *sf, double d);
// 1 when p lies on the axis line (within resabs) of a circular cone that is no cylinder.
int zk_at_apex(position const &p, surface const *sf);

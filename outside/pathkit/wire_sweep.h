#pragma once
// One coedge swept along another: the shape's wire body becomes a sheet body of one face.
//
// The shape is the one coedge of the one wire of its body; the path starts or ends (within
// resabs) at the shape's start or end, the shape's point there being P. With the shape curve s
// on [a, b] in its coedge's direction and the path p on [c, d] running from P (reversed when
// it ends there), the face's surface is
//   api_sw_chain_wire: the sweep surface of s along p (the shape turned with the path), with
//                      the sweep options at their defaults and no draft;
//   api_rsw_wire_path: s(u) + p(v) - P (the shape carried without turning).
// The one loop runs along the shape, along the side at the shape's end, back along the
// shape's last copy and back along the side at its start; a side that shrinks to a point is
// left out. The edges through P are copies of the shape and the path, on which the caller
// stitches. The face lies to the left of its coedges about its surface's own normal and is
// single-sided; every coedge gets a parameter curve. The body's wire is replaced by a lump,
// a shell and the face; the path's body is left as it was. A failure leaves both bodies.
//
// Refused: a path that does not meet the shape at an end (PK_NOT_TOUCHING) or is closed
// (PK_CLOSED_PATH); a shape or path that is not a wire body of one coedge, or a path inside
// the shape's body (PK_NOT_ONE_COEDGE); a coedge without a bounded curve (PK_NO_CURVE); shape
// and path that span no surface, as a path parallel to a straight shape (CHAIN_PARALLEL_PATH
// of the sweep module); for api_sw_chain_wire a path that is neither straight nor planar
// (PATH_NOT_PLANAR of the sweep module).

#include "kernel/kernapi/api/outcome.h"

class BODY;
class COEDGE;
class ENTITY_LIST;

// shape: a list holding the shape coedge (none: NULL_COEDGE; not a coedge: NOT_COEDGE; more
// than one: PK_NOT_ONE_COEDGE); path: a wire body of one coedge. Only a draft angle of 0 and
// flag 0 (a sheet, not a solid) are built: others give PK_DRAFT and PK_SOLID.
outcome api_sw_chain_wire(ENTITY_LIST &shape, BODY *path, double draft, int flag);

// shape: the wire body of the shape coedge; path: the path coedge (NULL_COEDGE for none).
outcome api_rsw_wire_path(BODY *shape, COEDGE *path);

#pragma once
// A loft section as a wire body of its own: copies of face-boundary coedges chained head to
// tail, each related to the coedge it came from.

class BODY;
class COEDGE;

// A copy of c on a new edge (new vertices, one where the edge is closed) on a new curve entity
// of its geometry, with c's sense, carrying an ATTRIB_KWX_REL_ATTR whose from coedge is c.
COEDGE *copy_coedge_with_relation(COEDGE *c);

// A wire body of copies of the count coedges, turned where needed so that each starts where
// the one before ends, closed when the chain's ends meet within resabs, and placed by the
// transform of the body of the first coedge. A count below 1 or a null coedge raises
// NULL_COEDGE before anything is copied.
BODY *zk_make_wire_from_coedlist(int count, COEDGE *const coedges[]);

#pragma once
// Wire queries and repairs that the whole skinning library uses. A walk of a wire starts at
// its first coedge and follows next links; it stops after the coedge whose next is the first
// coedge (closed) or itself (the end of an open wire), or at a null link.

class BODY;
class COEDGE;
class ENTITY_LIST;
class WIRE;
class position;
class vector;

// The body's own wire, else the wire of its first lump's shell; null when there is none.
WIRE *zk_wire_of_body(BODY *body);
// The coedge after c in a walk from first, null once the walk ends.
COEDGE *zk_wire_walk_next(COEDGE *c, COEDGE *first);

// Every distinct coedge reached from the wire's first through next and previous links, the
// first first; nothing for a null wire or one without coedges.
void zk_coedges_of_wire(WIRE *wire, ENTITY_LIST &coedges);

// 0 for a null body; else the count of the body's wire.
int zk_no_coedges_in_wire(BODY *body);
// 0 for a null wire or one without coedges; else the number of distinct coedges reached from
// the first through next and previous links.
int zk_no_coedges_in_wire(WIRE *wire);

// An open wire's coedge chain made consistent (buildkit's zk_check_wire), its end linked to
// itself, and the coedge that is its own previous made the wire's first. Callers check that
// the wire is open first.
void zk_fixup_wire(WIRE *wire);

// The start of the first coedge and the end of the last coedge the walk reaches, each in the
// coedge's direction.
void zk_find_start_and_end_of_wire(WIRE const *wire, position &start, position &end);
void zk_find_start_and_end_of_wire(WIRE const *wire, vector &start, vector &end);

// 1 when every wire is degenerate or closed.
int zk_are_all_wires_closed(int num_wires, WIRE **wires);
int zk_are_all_wires_closed(int num_wires, BODY **bodies);

// 1 when a coedge the walk reaches has an edge without geometry (a point section).
int zk_degenerate_wire(WIRE *wire);
int zk_degenerate_wire(BODY *body);

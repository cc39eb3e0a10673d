#pragma once
// Questions about the shape of a wire and the role of a vertex in it. They only read the
// topology. A wire's coedges may run with differing senses, so walks follow whichever link
// does not lead back; an open end's next (or previous) is the coedge itself.

class ENTITY_LIST;
class VERTEX;
class WIRE;
class module_debug;

// Debug module "wire": at DEBUG_DETAILS closed_wire traces.
extern module_debug wire_module_header;

// Adds the coedges at v that a shell owns directly (wire coedges of files before 107).
void get_odd_wires_at_vertex(VERTEX *v, ENTITY_LIST &coedges);
// 1 when v is an isolated point: its edge has no curve and its coedge no neighbour but itself.
int isolated_vertex(VERTEX *v);
// 1 when v is the free end of a dangling edge.
int spur_vertex(VERTEX *v);
// 1 when the wire's coedges form a closed chain.
int closed_wire(WIRE *wire);
// 1 when more than two edge ends meet at some vertex of the wire.
int branched_wire(WIRE *wire);

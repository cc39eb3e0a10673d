#pragma once
// The parts of a wire: its coedges (all reachable from its first coedge) and its distinct
// edges, added to entity lists in the order met. Lists ignore entities already present.

class ENTITY_LIST;
class WIRE;

// Every coedge reachable from the wire's first coedge through next, previous and partner
// links, each once. Nothing for a null wire or one without coedges.
void zk_get_coedges_of_wire(WIRE *w, ENTITY_LIST &list);
// The edge of each of those coedges that is its edge's first coedge.
void zk_get_edges_of_wire(WIRE *w, ENTITY_LIST &list);

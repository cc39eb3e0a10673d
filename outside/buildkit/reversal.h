#pragma once
// Reversal of bodies and wires, and the repair of a wire's coedge chain.

#include "kernel/kernapi/api/outcome.h"

class BODY;
class COEDGE;
class WIRE;

// Every face of the body reversed in place: its sense, the direction of each loop, the sense
// and parameter curve of each of its coedges. Nothing for a null body.
void zk_reverse_body(BODY *body);
// The same in an api frame; a null or non-body argument fails with NULL_BODY or NOT_BODY.
outcome api_reverse_body(BODY *body);

// The wire's coedges in reverse order, each with the opposite sense; an open wire then starts
// at what was its last coedge. Nothing for a null wire.
void zk_reverse_wire(WIRE *wire);

// The chain of wire coedges reached from the coedge through their next and previous links is
// made consistent: the given coedge keeps its sense, every other one takes the sense that
// makes it start where the one before it ends, and the links follow that order (an open end
// linked to itself). For an open chain the reference moves to its first coedge, which also
// becomes the wire's first coedge.
void zk_check_wire(COEDGE *&coedge);

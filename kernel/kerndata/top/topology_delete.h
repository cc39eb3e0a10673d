#pragma once
// Deleting topology trees: an entity is lost with everything below it, through the history, so
// that the deletion rolls back. Where the deleted part touches topology that stays, the
// neighbours are re-linked. Geometry goes with its last user: each owner's lose releases its
// use. Each function takes the next entity of a chain before it loses the current one.

class BODY;
class COEDGE;
class EDGE;
class ENTITY;
class FACE;
class LOOP;
class LUMP;
class SHELL;
class VERTEX;
class WIRE;
class module_debug;

// Level 30 and above: one line on entry to each function but delete_wire.
extern module_debug delete_module_header;

// Deletes a body, lump, shell, face, loop, coedge, edge, vertex or wire and answers 1; any
// other entity (a subshell, geometry, an attribute) is left alone and the answer is 0.
int delete_entity(ENTITY *e);

// The wires, then the lumps, then the body (and with it its transform).
void delete_body(BODY *b);
void delete_lump(LUMP *l);
// The whole shell with every coedge, edge and vertex met; nothing is re-linked.
void delete_shell(SHELL *s);
// The loops one coedge at a time, neighbours re-linked. The face stays in its shell's list:
// the caller unlinks it.
void delete_face(FACE *f);
void delete_loop(LOOP *l);
// Takes the coedge out of its edge's partner cycle (deleting the edge when it was the last)
// and out of its chain; a vertex whose edges fall into two groups records both. The owner's
// first-coedge pointer is left as it was.
void delete_coedge(COEDGE *c);
// Takes the edge off its vertices (deleting a vertex left with none); its coedges stay.
void delete_edge(EDGE *e);
void delete_vertex(VERTEX *v);
// The coedge structure connected to the wire's first coedge, with its edges and the vertices
// left without edges, then the wire. The wire stays in its owner's list.
void delete_wire(WIRE *w);

// The guard before a change: NULL_ASSIGN for a null entity, else a backup.
void check_valid(ENTITY *e);

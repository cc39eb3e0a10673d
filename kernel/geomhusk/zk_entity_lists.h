#pragma once
// Walks round vertices and over whole entity structures: coedges that meet at a vertex, the
// entities an entity reaches, the part of them to delete, and copying a seeded list.

class COEDGE;
class ENTITY;
class ENTITY_LIST;
class VERTEX;

// 1 when b is reached from a round v through partners, the previous coedge of one starting at
// v and the next of one ending at v; else 0.
int same_edge_group(VERTEX *v, COEDGE *a, COEDGE *b);
// Adds e and, for each entry from e's on, what it refers to: the list ends with everything
// reachable from e.
void zk_seed_list(ENTITY *e, ENTITY_LIST &list);
// Adds the topology of what e reaches: everything but attributes, transforms, curves,
// surfaces, parameter-space curves and points.
void zk_seed_for_delete(ENTITY *e, ENTITY_LIST &list);
// copies[i] is the copy of entry i, its references list indices; the array holds at least
// list.count() slots.
void zk_copy_list(ENTITY_LIST &list, ENTITY **copies);
// Turns the indices in the n copies into pointers to the copies.
void zk_fix_list(ENTITY **copies, int n);
// A copy of e and everything it reaches, sharing nothing with it; null for null.
ENTITY *zk_copy_entity(ENTITY const *e);

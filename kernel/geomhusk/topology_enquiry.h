#pragma once
// Enquiries on topology: the top-level owner of an entity, and the lumps, shells, faces, loops,
// coedges, edges or vertices of an entity added to a list (which ignores repeats). An entity of
// the kind asked for gives itself; otherwise what it contains, in the order of a walk down
// from it. Lumps of an entity below a body are the lumps of its top-level body.

class ENTITY;
class ENTITY_LIST;

// Follows the owners up; the entity itself when it has none (null for null).
ENTITY *get_owner(ENTITY *e);

void get_lumps(ENTITY *e, ENTITY_LIST &list);
void get_shells(ENTITY *e, ENTITY_LIST &list);
void get_faces(ENTITY *e, ENTITY_LIST &list);
void get_loops(ENTITY *e, ENTITY_LIST &list);
void get_coedges(ENTITY *e, ENTITY_LIST &list);
void get_edges(ENTITY *e, ENTITY_LIST &list);
void get_vertices(ENTITY *e, ENTITY_LIST &list);

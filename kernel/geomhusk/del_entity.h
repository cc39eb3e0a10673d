#pragma once
// Deleting an entity with everything it owns: the entity and every deletable entity its copy
// scan reaches are backed up and lost.

class ENTITY;
class ENTITY_LIST;

void del_entity(ENTITY *e);
// The entities of the list as one set: everything any of them reaches is found before the
// first is lost, and each is lost once, the listed ones last; a listed one that another's loss
// takes along (an attribute listed with its owner) goes with it and is not read again. Entities
// that refer to each other go together so (unrecorded, a loss frees at once, and a later
// one-by-one scan would read it).
void del_entities(ENTITY_LIST const &list);
// Those of among that del_entities(roots) would leave in the model: what the roots do not
// reach, and what they reach that goes neither itself nor with what holds it (a mesh node that
// only an attribute names). What is held (an attribute, geometry in use) counts as going with
// its holder; a transform, only with a body that holds it.
void left_by_deleting(ENTITY_LIST const &roots, ENTITY_LIST const &among, ENTITY_LIST &left);

#pragma once
// Deleting an entity with everything it owns: the entity and every deletable entity its copy
// scan reaches are backed up and lost.

class ENTITY;

void del_entity(ENTITY *e);

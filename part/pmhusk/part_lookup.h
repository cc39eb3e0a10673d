#pragma once
// Finding the part and the number of an entity.

class ENTITY;
class ENTITY_LIST;
class PART;
class entity_filter;

// The part of the entity's identifier attribute, else that of its top-level owner's; null when
// neither resolves.
PART *get_part(ENTITY const *e);
// With distributed history, whether both are in one part; without it, always TRUE.
int same_part(ENTITY const *a, ENTITY const *b);
ENTITY *pm_lookup_entity(unsigned long id, PART *part);
// TRUE only when the entity has a number and a part; 0 and null otherwise.
int pm_entity_id_and_part(ENTITY *entity, unsigned long &id, PART *&part);
void pm_part_entities(PART *part, ENTITY_LIST &list, entity_filter *filter);

#pragma once
// The entity base class as code below the entity model sees it.

class ENTITY;

// The entity's type name, for traces; "entity" for null.
char const *entity_type_name(ENTITY const *e);

#pragma once
// Moving a top-level entity by a transform, in a full api frame: a body by its placement,
// anything else by transforming what it holds.

#include "kernel/kernapi/api/outcome.h"

class ENTITY;
class transf;

// NOT_TOP_LEVEL for an entity with an owner; NOT_VALID_ENTITY for a null entity or one whose
// transform is refused.
outcome transform_any_entity(ENTITY *e, transf const &t);

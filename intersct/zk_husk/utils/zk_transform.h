#pragma once
// The placement of the body that owns a topological entity.

#include "kernel/kernutil/vector/transf.h"

class ENTITY;

// The body's transform, or NULL_REF when the entity lies outside a body or the body has none.
transf const &zk_get_transform(ENTITY *e);

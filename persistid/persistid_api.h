#pragma once
// The persistent identifier library's api functions and its use-counted start and stop. With
// "api_checking" on, a null entity fails with NULL_ENTITY.

#include "kernel/kernapi/api/outcome.h"

class ENTITY;
class pid_base;

// pid: the entity's identifier, null when it has none.
outcome api_pidget(ENTITY *entity, pid_base const *&pid);
// An entity that has an identifier keeps it.
outcome api_pidset(ENTITY *entity);
outcome api_pidrem(ENTITY *entity);

int initialize_persistent_id();
int terminate_persistent_id();
outcome api_initialize_persistent_id();
outcome api_terminate_persistent_id();

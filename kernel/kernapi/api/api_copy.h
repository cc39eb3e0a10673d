#pragma once
// The api functions that copy entities with everything they reference, in the full frame.

#include "kernel/kernapi/api/outcome.h"

class BODY;
class ENTITY;

// API_FAILED, copy null, when no copy was made.
outcome api_copy_body(BODY *body, BODY *&copy);
outcome api_copy_entity(ENTITY *e, ENTITY *&copy);

#pragma once
// The api functions that move entities and change body placements, in the full frame.

#include "kernel/kernapi/api/outcome.h"

class BODY;
class ENTITY;
class TRANSFORM;
class transf;

// NOT_TOP_LEVEL or NOT_VALID_ENTITY of "kernel/geomhusk" when the entity cannot be moved.
outcome api_transform_entity(ENTITY *e, transf const &t);
// A body composes t into its placement; other entities are transformed through what they hold.
// API_FAILED, the model unchanged, when the entity is not transformed (a non-body with
// "new_transform_method" off, or one whose transform is refused).
outcome api_apply_transf(ENTITY *e, transf const &t);
// Removes a body's placement (its geometry stays in its own coordinates); API_FAILED as above.
outcome api_remove_transf(ENTITY *e);
// The body takes tr's transform as its placement and stays where it is in model space;
// negate also turns it inside out.
outcome api_change_body_trans(BODY *body, TRANSFORM *tr, int negate);

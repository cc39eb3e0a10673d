#pragma once
// Moving entities: a body by its placement (its TRANSFORM), anything else by transforming what
// it holds, and giving a body a new placement while it stays where it is in model space.

#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/transf.h"

class BODY;
class ENTITY;
class TRANSFORM;

// "new_transform_method" (on): tree transforms go through apply_transform; off, bodies take
// the older walk and other entities are not transformed.
extern option_header new_transform_method_option;

// A body composes t into its placement (answer 1); with the option off any other entity is
// left alone (answer 0); otherwise the answer of its apply_transform.
int transform_entity(ENTITY *e, transf const &t);

// Composes t into the body's placement without touching its geometry; the null reference
// removes the placement, telling the attributes its inverse.
void transform_body(BODY *b, transf const &t);

// change_body_trans for a body (answer 1); nothing for any other entity (answer 0).
int change_entity_trans(ENTITY *e, TRANSFORM *tr, int negate);

// The body's placement becomes a copy of tr's transform (none for null) and its geometry moves
// by the old placement followed by the inverse of the new, so that it keeps its place in model
// space; with negate set it is also turned inside out. A shearing tr raises SHEAR_INVERSE.
void change_body_trans(BODY *b, TRANSFORM *tr, int negate);

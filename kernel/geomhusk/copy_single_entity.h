#pragma once
// Copying one vertex, edge or face out of its body into a free-standing entity in model space
// (the body's placement applied), or a whole top-level entity. In a full api frame: an error
// comes back in the outcome and leaves copy null.
#include "kernel/kernapi/api/outcome.h"

class ENTITY;

// An owned entity that is no vertex, edge or face: NOT_VALID_ENTITY. A copied edge or vertex
// has new vertices on new points; a copied face lies in no shell and its coedges have no
// partners.
outcome copy_single_entity(ENTITY *entity, ENTITY *&copy);

#pragma once
// The box of a list of entities: the union of the boxes of its bodies, lumps, shells,
// subshells, faces, loops, wires and edges under their bodies' placements, aligned with a
// working coordinate system's axes when one is given. The model is never moved: each entity is
// boxed under its placement composed with the WCS's. Runs in a full api frame, since boxes are
// cached on the entities through history.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"

class ENTITY_LIST;
class WCS;

// The corners come back in model space (with a WCS, opposite corners of the box aligned with
// it). NOT_VALID_ENTITY when no listed entity is of a boxed kind; the corners are the origin
// then, and when the box is empty or an error ends the work (its number in the outcome).
outcome get_entity_box(ENTITY_LIST const &list, WCS *wcs, position &low, position &high);

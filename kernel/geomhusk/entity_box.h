#pragma once
// The box of a list of entities: the union of the boxes of its bodies, lumps, shells,
// subshells, faces, loops, wires and edges, in model space (placements applied), or in a
// working coordinate system's coordinates when one is given. Runs in a full api frame, since
// boxes are cached on the entities through history.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"

class ENTITY_LIST;
class WCS;

// NOT_VALID_ENTITY, the corners untouched, when no listed entity is of a boxed kind.
outcome get_entity_box(ENTITY_LIST const &list, WCS *wcs, position &low, position &high);

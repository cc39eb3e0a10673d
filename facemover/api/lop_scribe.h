#pragma once
// Imprints a curve onto a face within a region, as local operations do to split a face along
// a new edge.

#include "kernel/kernutil/vector/box.h"

class FACE;
class curve;

// Takes over cur (in model coordinates unless in_body_space is set), which becomes the
// curve of the imprint. Answers the imprint's result: non-zero when an edge was made; 0,
// changing nothing, when the curve misses the region.
int lop_scribe(FACE *face, curve *cur, box const &region, int in_body_space);

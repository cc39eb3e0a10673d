#pragma once
// Two flat triangles of two meshes: nothing, a point, a straight segment or a coplanar pair,
// given as a ring of two partnered ATTRIB_INTs, one on each element.

#include "kernel/kernutil/vector/box.h"

class ATTRIB_INT;
class ELEM2D;

// The attribute on a of the ring, or null when the elements do not meet. The region is not
// used. Raises UNKNOWN_ELEMENT unless both are triangles (a first, then b).
ATTRIB_INT *int_elem_elem(ELEM2D const *a, ELEM2D const *b, box const &region = NULL_REF);

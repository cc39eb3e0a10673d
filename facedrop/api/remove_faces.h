#pragma once
// Removal of faces from a solid body: the faces go, and the gap they leave is closed by
// extending the neighbouring faces and intersecting them within the box. Three gaps close: a
// corner (three neighbours meet in a new vertex), a strip (two opposite neighbours meet in a new
// edge between the two others) and a ring (one neighbour meets each face of a ring round it).
// All geometry is found before the topology changes, so a gap that does not close leaves the
// body untouched.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"

class FACE;

// The box from low to high limits where the neighbours are extended and intersected; corners
// that coincide mean no box. Failures: FD_NO_FACES for n = 0; FD_NOT_ONE_BODY for a null face
// or faces not all of one solid body (NULL_FACE first with "api_checking" on);
// FD_GAP_NOT_CLOSED for any other gap.
outcome api_remove_faces(int n, FACE **faces, position low, position high);

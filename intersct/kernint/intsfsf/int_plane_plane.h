#pragma once
// Two planes: a line, a coincidence or nothing.

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class plane;

// At most one record: the line along N1 × N2 (not trimmed to the box), or a coincidence. The
// box (NULL_REF: none) only scales the parallelism test.
surf_surf_int *int_plane_plane(plane const &p1, plane const &p2, box const &region = NULL_REF);

void int_plane_plane_anchor();

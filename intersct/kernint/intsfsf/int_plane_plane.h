#pragma once
// Two planes: a line, a coincidence or nothing.

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class plane;

// At most one record: the line along N1 × N2 (not trimmed to the box), or a coincidence. The
// box (NULL_REF: none) only scales the parallelism test.
surf_surf_int *int_plane_plane(plane const &p1, plane const &p2, box const &region = NULL_REF);

// The line of int_plane_plane's record for the planes through q1 and q2 with normals n1 and n2:
// its root and direction, or false where it answers a coincidence or nothing.
bool plane_plane_line(position const &q1, unit_vector const &n1, position const &q2, unit_vector const &n2,
                      box const &region, position &root, unit_vector &dir);
// plane_plane_line for two planes of normal n1, through q1[0] and q1[1], each with the plane
// through q2: the same roots and their one direction, the parallel test made once.
bool plane_plane_lines(position const q1[2], unit_vector const &n1, position const &q2, unit_vector const &n2,
                       box const &region, position root[2], unit_vector &dir);

void int_plane_plane_anchor();

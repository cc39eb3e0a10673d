#pragma once
// A plane and a torus of any form: circles for a plane square to the axis, through it or
// touching the tube's top; otherwise the generator line in the plane of symmetry sorts the
// section into one of five shapes, traced with the torus section workers.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/vector.h"

class plane;
class surface;
class torus;

// The records after the box split. reversed: the caller's pair was (torus, plane), and the
// records describe the torus as the first surface. Raises BAD_TAN_DIR at a crossing point
// without two asymptotic directions; NO_GEN_INT from the expansion.
surf_surf_int *int_plane_torus(plane const &pl, torus const &tor, int reversed, box const &region = NULL_REF);

// The case workers by the number of generator line points; each deletes the records given.
surf_surf_int *int_pla_tor_0(surface const &pl, torus const &tor, int reversed, box const &region, vector const &v);
surf_surf_int *int_pla_tor_1(surface const &pl, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &v);
surf_surf_int *int_pla_tor_2(surface const &pl, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &v);
surf_surf_int *int_pla_tor_3(surface const &pl, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &v);
surf_surf_int *int_pla_tor_4(surface const &pl, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &v);

void int_plane_torus_anchor();

#pragma once
// A sphere and a torus of any form: circles when the sphere is centred on the axis or on the
// spine circle; otherwise the sphere's great circle in the plane of symmetry sorts the section
// into one of five shapes, traced with the torus section workers.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/vector.h"

class sphere;
class surface;
class torus;

// The records after the box split. reversed: the caller's pair was (torus, sphere), and the
// records describe the torus as the first surface. Raises BAD_TAN_DIR at a touching point with
// a single direction of the sphere's curvature; NO_GEN_INT from the expansion.
surf_surf_int *int_sphere_torus(sphere const &sp, torus const &tor, int reversed, box const &region = NULL_REF);

// The case workers by the number of great-circle points; each deletes the records given.
surf_surf_int *int_sph_tor_0(surface const &sp, torus const &tor, int reversed, box const &region, vector const &l);
surf_surf_int *int_sph_tor_1(surface const &sp, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &l);
surf_surf_int *int_sph_tor_2(surface const &sp, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &l);
surf_surf_int *int_sph_tor_3(surface const &sp, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &l);
surf_surf_int *int_sph_tor_4(surface const &sp, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &l);

void int_sphere_torus_anchor();

#pragma once
// Two tori: the configurations with a closed form are solved directly; the others are traced
// by the marching intersector seeded with the pair's special points, or (with "d3_inttoto" off,
// or for a vortex torus) solved by subdivision with the special points in its root region.

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class option_header;
class torus;

// The records after the box split; index 0 describes the first torus. Errors of the solvers and
// of the special-point finders reach the caller with their numbers, nothing of the work kept.
surf_surf_int *int_torus_torus(torus const &first, torus const &second, box const &region = NULL_REF);

// The records of the subdivision solve with the apex records: a point record at an apex that
// an apex record describes, and an apex record at a point a curve runs through, are dropped.
surf_surf_int *merge_apex_records(surf_surf_int *other, surf_surf_int *apex);

// The completeness of the seeded march: 2 (only from the special points) when neither torus
// is subsetted and the region holds the common part of their boxes, else 3 (the boundaries too).
int tor_tor_marching_completeness(torus const &first, torus const &second, box const &region);

// "d3_inttoto" (integer, 1): marching (1) or subdivision (0).
option_header &d3_inttoto_option();
// "d3_special_cases" (integer, 1): the marching intersector is seeded with the special points.
option_header &d3_special_cases_option();

void int_torus_torus_anchor();

#pragma once
// Near-tangent edge intersections: an edge that runs within tolerance of the other surface
// over a stretch gives fuzzy curve-surface records, and several edge records may share one
// stretch. For one intersection curve such a group is pinned to the curve by auxiliary
// intersections, its records moved or copied onto them, and the first record carrying them
// (the master) gives the curve's records, the stretch to the others marked as on the boundary.

#include "intersct/kerndata/makeint/face_surf_int.h"

// The group starts at group (the link holding its first record, updated when a record goes in
// front of it); records made for the curve are inserted into the header's list. Answers the
// list from the group on.
edge_face_int *process_fuzzy_group(edge_face_int *&group, COEDGE *coedge, transf const &tr, surf_surf_int *ci,
                                   curve_ends const &ends, ff_header *header, unsigned index, box const &region);

// The auxiliary intersections that pin the group of ef to the curve, the caller's.
curve_surf_int *make_aux_cs_int(edge_face_int const *ef, COEDGE *coedge, transf const &tr, surf_surf_int *ci,
                                unsigned index, box const &region);

#pragma once
// Merging of the raw face_face_int list of one intersection curve into one record per distinct
// point: the records of the coedges meeting at a body vertex are joined, each coincident group
// keeps the records that best describe the curve before and after, and the curve is out beyond
// its own ends. Also the corner tests and the adding of edge intersections to fuzzy groups.

#include <stdint.h>

#include "intersct/kerndata/makeint/ff_int.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/transf.h"

class COEDGE;
class surf_surf_int;

enum convexity : int32_t {
    convexity_concave = 0,
    convexity_smooth = 1,
    convexity_convex = 2,
    convexity_cusp = 3
};

// "concave", "smooth", "convex", "cusp"; "?" out of range.
char const *convexity_name(int k);

// The parameter tolerance of the curve at t: resabs over the speed there; resnor without a
// curve (or where the curve does not move).
double ff_curve_tol(surf_surf_int const *ci, double t);

// Consumes the raw list and answers the merged one (null for none); dropped records are freed.
// On an error every record of the list is freed before the error goes on.
face_face_int *merge_ff_list(face_face_int *list, surf_surf_int const *ci, transf const &tr = NULL_REF);

// The convexity of the face at the corner from c1 (arriving) to c2 (leaving). A null c2 means
// the first coedge after c1 with a curve or with distinct ends; none gives convexity_cusp.
convexity test_face_vertex(COEDGE *c1, COEDGE *c2);
convexity test_face_cusp(COEDGE *c1, COEDGE *c2);

// Where the face's surface is singular at the vertex: sets the containments and tangency of
// the arriving record r from the angles about the outward direction.
void analyse_singularity(surf_surf_int const *ci, face_face_int *r, face_face_int const *m,
                         transf const &tr = NULL_REF);

// Adds to the fuzzy groups of one edge's list a record at each given point that lies on the
// edge within the group's stretch and has none yet; 1 when records were added, else 0.
int expand_ef_int_list(edge_face_int *&list, face_face_int const *ffs, transf const &tr = NULL_REF);

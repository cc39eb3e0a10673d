#pragma once
// The face-surface intersection: a face (or a loop) cut by a surface along given intersection
// curves. Each edge curve is intersected with the surface, each meeting matched against each
// curve and classified, near-tangent meetings resolved through auxiliary intersections, and
// the records of each curve merged into one ordered face_face_int list per header.

#include "intersct/kerndata/makeint/ff_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"

class COEDGE;
class EDGE;
class FACE;
class LOOP;
class curve_bounds;
class curve_surf_int;
class surf_surf_int;
class surface;

// The bounded ends of one intersection curve: from its range when it is not periodic, a term
// overriding its end.
struct curve_ends {
    int has_start = 0;
    position start_point;
    double start_param = 0.0;
    int has_end = 0;
    position end_point;
    double end_param = 0.0;
};
curve_ends make_curve_ends(surf_surf_int const *ci);

// Every loop of the face. tr (NULL_REF: the identity) places the face in the surface's space;
// the region (NULL_REF: none) skips edges whose boxes miss it.
void int_face_surf(FACE *face, transf const &tr, surface const &sf, surf_surf_int *curves, ff_header *headers,
                   box const &region = NULL_REF);

// The loop, and with all_loops the loops after it in its face. Every header must come empty,
// else MULTI_CALL and nothing changes. On return each header holds the merged records of its
// curve; on an error every record this call made is freed and the headers are left empty.
void int_loop_surf(LOOP *loop, transf const &tr, surface const &sf, surf_surf_int *curves, ff_header *headers,
                   box const &region, int all_loops);

// One coedge's edge intersections turned into records on every curve (entry index of the
// curve records' pairs). Answers the coedge's list, which may have gained records.
edge_face_int *edge_ff_int(edge_face_int *list, COEDGE *coedge, transf const &tr, surf_surf_int *curves,
                           ff_header *headers, unsigned index, box const &region);

// The edge's curve-surface records (consumed) grouped into edge records, the first and the
// last put on the edge's vertices when they meet the bounds' ends.
edge_face_int *make_ef_int_list(curve_surf_int *list, EDGE *edge, curve_bounds const &bounds);

// The records of one edge record on one curve: at the curve's start and end when it lies
// there, else at its point on the curve, else none. Classification errors pass through, the
// records made freed.
face_face_int *make_ff_int(edge_face_int *ef, COEDGE *coedge, transf const &tr, surf_surf_int const *ci,
                           curve_ends const &ends, unsigned index);

// Whether p lies on the curve within its terms; t its parameter there.
bool ef_point_on_curve(position const &p, surf_surf_int const *ci, double &t);

// Puts ff into the list ordered by param (after records of equal param); a record with the
// same param, edge record and in-coedge takes ff's containments and tangency, and ff is freed.
face_face_int *insert_ff_int(face_face_int *ff, face_face_int *list);

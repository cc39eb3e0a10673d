#pragma once
// The containment of an intersection curve in a face just before and just after a point where
// it meets the boundary, from the relations of the edge to the other surface there, the sides
// the curve record gives, and where the edge touches the curve, the directions and curvatures
// of edge and curve in the face.

#include "intersct/kerndata/makeint/ff_int.h"
#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/transf.h"

class curve;
class surf_surf_int;

// Where a record sits on its curve, for classify_ff_int.
enum ff_int_where { ff_at_start_term = 0, ff_at_end_term = 1, ff_inside_curve = 2 };

// Sets the containments (and, where the boundary touches the curve, the tangency) of ff, made
// from its before_ef_int, for entry index (0 or 1) of the curve record's sides.
void classify_ff_int(face_face_int *ff, transf const &tr, surf_surf_int const *ci, int index, int where);

// The rule for the relations of the edge before and after the point; left is a surf_surf_int
// containment (unknown, inside, outside, coincident) of the curve's left side.
void set_ff_containment(face_face_int *ff, curve_surf_rel before, curve_surf_rel after, int left,
                        transf const &tr, curve const *ic, int tangent_curve);

// The rule on a mesh face whose edge and intersection curve are composite mesh curves.
void set_mesh_ff_containment(face_face_int *ff, curve_surf_rel before, curve_surf_rel after, transf const &tr,
                             curve const *ic);

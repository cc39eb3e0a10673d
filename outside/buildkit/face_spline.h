#pragma once
// The face on a spline surface bounded by its sections (skins and lofts) or by its own
// boundary (nets).

#include "kernel/kernutil/vector/null_ref.h"

class FACE;
class curve;
class spline;

// A free face (no shell) on a copy of the spline, with one loop: the start coedge along the
// first section from its start to its end, then the side joining the sections' ends (left out
// when those coincide), the last section backwards, the side joining the sections' starts
// (left out when those coincide). Closed sections make the two sides one seam edge used by two
// coedges. A section that is a point (a degenerate curve) gets no edge: the sides meet at its
// vertex, and the loop starts with the end side when the first section is the point. An omitted
// section is the surface's parameter line at that end of v (u along the sections, v across
// them), an omitted side its parameter line at that end of u; with all four omitted the loop is
// the surface's own boundary. The face lies to the left of its coedges and each coedge gets a
// parameter curve (boundary kinds 3, 2, 4, 1 in loop order). Null when the surface has no
// parameter lines where they are needed, or when both sections are points.
FACE *make_face_spline(spline const &surf, curve const &first = NULL_REF, curve const &last = NULL_REF,
                       curve const &start_side = NULL_REF, curve const &end_side = NULL_REF);

#pragma once
// Whether a point on a face's surface lies inside the face, on its boundary or outside it,
// for the whole face, for one classified loop, or for a loop on a given surface (solidcore's
// hook). The test itself is the routine registered for the surface's type; a type with none
// raises UNKNOWN_SURFACE. Nothing checks that the point lies on the surface.

#include "intersct/kerndata/ptinface/loop_class_data.h"
#include "kernel/kernutil/callback/point_face_containment.h"
#include "kernel/kernutil/vector/null_ref.h"

class FACE;
class LOOP;
class par_pos;
class position;
class surface;
class transf;

// A face without loops holds every point of its surface; a point outside the face's box is
// outside without asking the routine; otherwise every loop of the face counts.
point_face_containment point_in_face(position const &point, FACE *face, transf const &tr = NULL_REF,
                                     par_pos const &guess = NULL_REF);

// The one loop. A classification (NULL_REF: none) may settle a point beyond the loop's extent
// at once: outside a periphery, inside a hole, or on either side of a separation.
point_face_containment point_in_loop(position const &point, LOOP *loop, transf const &tr = NULL_REF,
                                     loop_class_data const &data = NULL_REF, par_pos const &guess = NULL_REF);

// A loop on the given surface, unreversed; no surface: inside.
point_face_containment point_in_surface_loop(position const &point, LOOP *loop, transf const &tr,
                                             surface const *surf, int multi_loop, par_pos const &guess);

// The unit's anchor, called by the library's first start.
void ptinface_anchor();

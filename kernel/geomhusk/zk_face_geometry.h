#pragma once
// Surfaces of faces for the husk's callers: a face's surface in working coordinates, and the
// normal of a face (out of its material) at a point.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class FACE;
class surface;
class transf;

// "render_kwx": at 30 zk_wcs_surface traces its arguments and the face's sense.
class module_debug;
extern module_debug render_kwx_module_header;

// A new surface: the face's surface under btrans, negated for a reversed face. Null for a null
// face or one without a surface.
surface *zk_wcs_surface(FACE *face, transf const &btrans);
// The surface normal at p, negated for a reversed face; the zero vector without a surface.
unit_vector zk_get_face_normal(FACE *face, position const &p);

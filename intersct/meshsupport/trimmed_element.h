#pragma once
// The containment of a point on one triangle of a mesh surface that the loops of a mesh face
// cross. The pieces of the loops' composite curves in the triangle are its marked, used-once
// back-pointer attributes (marked by the mesh point-in-loop walk). When every piece runs along
// a side the direction of the pieces answers; otherwise a temporary planar face is built on
// the triangle, bounded by the pieces and the stretches of sides between them, and the point
// is tested in it.
//
// All working state belongs to one call: the temporary topology (made with logging off) is
// freed before the call returns, on every path, so nothing survives to point into a mesh that
// is later deleted.

#include "kernel/kernutil/callback/point_face_containment.h"
#include "kernel/kernutil/vector/position.h"

#include <functional>

class ELEM2D;
class FACE;

// UNKNOWN_ELEMENT for an element that is no triangle; unknown when no piece is marked.
point_face_containment point_in_trimmed_element(ELEM2D *elem, position const &point);

// The temporary planar faces bounded by the triangle's marked pieces, each handed to use; they
// are freed before it returns, also when use raises. The number of faces: 0 when no piece is
// marked (the whole triangle lies in the face) or the pieces bound nothing. UNKNOWN_ELEMENT for
// an element that is no triangle.
int with_element_faces(ELEM2D *elem, std::function<void(FACE *)> const &use);

// How the last call built its loops: up to six segments a loop takes a slot of the call's
// loop cache, one slot per segment count; a loop of more segments, or a second of one count,
// is made apart. For tests.
struct trimmed_element_loops {
    int faces;   // element faces tested
    int cached;  // loops that took a slot
    int apart;   // loops made apart
};
trimmed_element_loops last_trimmed_element_loops();

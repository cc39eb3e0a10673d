#pragma once
// The answers of the point-in-face and point-in-loop tests (the tests themselves are crossings').

#include <stdint.h>

enum point_face_containment : int32_t {
    point_face_unknown = 0,   // no decision reached
    point_face_inside = 1,    // inside the face or loop
    point_face_boundary = 2,  // on the loop within resabs
    point_face_outside = 3    // outside
};

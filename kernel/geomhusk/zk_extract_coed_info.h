#pragma once
// Sampling a coedge of a face: points along its edge and the directions across it, in the
// face's surface, pointing out of the face.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;

// n evenly spaced samples (n at least 2) from the coedge's start to its end (end to start
// when forward is 0); each direction is the curve tangent across the face's outward normal,
// oriented out of the face (into it when outward is 0). Model space when the body has a
// transform. Nothing for a coedge that is not in a loop, or for fewer than two samples.
void zk_extract_coed_info(COEDGE *coedge, int forward, int outward, int n, position *points, unit_vector *directions);

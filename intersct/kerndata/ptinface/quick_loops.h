#pragma once
// Closed-form point in loop for the commonest faces: a plane bounded by lines and circles, and a
// circular cylinder bounded by circles square to its axis. Each follows the same path as the
// general test of its surface (plane_cone_loops.h), from the test point towards the same point
// of the loop, and finds the first crossing in closed form; it answers only when that crossing
// is clean (well inside an edge, well across it, well apart from every other crossing and from
// the test point), and otherwise leaves the point to the general test. So wherever it answers it
// answers as the general test does.

#include "kernel/kernutil/callback/point_face_containment.h"

class LOOP;
class cone;
class plane;
class position;

// Whether the closed forms may be tried at all: switched on, and no trace asked of the general
// test (whose traces the closed forms would not write).
bool quick_loops_enabled();
// On by default; the tests switch it off to run the general test alone. Answers the old state.
bool set_quick_loops(bool on);

// The surface placed and negated for the face's sense, the loop's geometry in the test point's
// space (no transform). True with the answer in `answer` when the closed form decides; false
// when the general test must.
bool quick_plane_loop(position const &point, LOOP *loop, plane const &pla, int multi_loop,
                      point_face_containment &answer);
bool quick_cylinder_loop(position const &point, LOOP *loop, cone const &con, int multi_loop,
                         point_face_containment &answer);

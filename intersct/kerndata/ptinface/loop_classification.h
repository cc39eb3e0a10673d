#pragma once
// Loop classification: a loop classified once as periphery, hole or separation, with the
// regions on its two sides and its extent, so that point_in_loop answers at once for a point
// beyond the extent. A loop that cannot be classified is loop_unknown (always the full test).

#include "intersct/kerndata/ptinface/loop_class_data.h"

class LOOP;
class surface;

// Never raises for a surface without a rule (loop_unknown); the torus rule raises
// RAYINFACE_NO_HIT when a circle it fires along meets no edge of the loop.
loop_class_data classify_loop_box(LOOP *loop);

// The rules by surface type: the loop and its face's surface, negated for the face's sense.
loop_class_data classify_plane_loop(LOOP *loop, surface const &surf);
loop_class_data classify_cone_loop(LOOP *loop, surface const &surf);
loop_class_data classify_sphere_loop(LOOP *loop, surface const &surf);
loop_class_data classify_torus_loop(LOOP *loop, surface const &surf);
loop_class_data classify_spline_loop(LOOP *loop, surface const &surf);

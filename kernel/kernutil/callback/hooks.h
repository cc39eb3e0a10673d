#pragma once
// Function hooks that crossings fills from its static initialisers at load, so that the core
// library can call code it does not link against. Both are null until set.

#include "kernel/kernutil/callback/point_face_containment.h"

class LOOP;
class surface;
class curve;
class curve_curve_int;
class position;
class transf;
class par_pos;
class box;

// Classifies a point on a surface against a loop: (point, loop, transform or NULL_REF,
// surface, multi-loop flag, parameter guess or NULL_REF).
typedef point_face_containment (*pt_srf_loop_function)(position const &, LOOP *, transf const &,
                                                       surface const *, int, par_pos const &);
// Intersects two curves within a box (NULL_REF: unbounded) and a tolerance; the list it answers
// is new and belongs to the caller.
typedef curve_curve_int *(*cur_cur_int_function)(curve const &, curve const &, box const &, double);

// Install a hook and answer the one installed before.
pt_srf_loop_function set_pt_srf_loop_cb(pt_srf_loop_function f);
cur_cur_int_function set_cur_cur_int_cb(cur_cur_int_function f);
// The installed hook, or null.
pt_srf_loop_function get_pt_srf_loop_cb();
cur_cur_int_function get_cur_cur_int_cb();

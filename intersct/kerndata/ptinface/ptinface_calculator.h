#pragma once
// The registry of point-in-loop routines, keyed by surface type (1 plane, 2 cone, 3 sphere,
// 4 torus, 10 spline, 30 mesh surface). An entry is a static object of the unit holding the
// routine: it links at load, unlinks at unload, and the entry registered last for a key is found.

#include "kernel/kernutil/callback/point_face_containment.h"
#include "kernel/kernutil/registry/polyadic_function.h"

class LOOP;
class par_pos;
class position;
class surface;
class transf;

// (test point where the transform places the face's body, parameter guess or NULL_REF, loop,
// transform or NULL_REF, reversed: negate the surface before use, the face's surface in its own
// frame, multi-loop: walk on through the loops after the one given).
typedef point_face_containment (*ptinface_function)(position const &point, par_pos const &guess, LOOP *loop,
                                                    transf const &tr, int reversed, surface const &surf,
                                                    int multi_loop);

class ptinface_calculator : public monadic_function_entry {
    ptinface_function fn;

public:
    ptinface_calculator(int type, ptinface_function routine);
    ptinface_function routine() const { return fn; }
};

// The routine registered for surf.type(); null when none is, and for NULL_REF.
ptinface_function find_ptinface_function(surface const &surf);

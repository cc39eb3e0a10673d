#pragma once
// Continuing a spline surface beyond its parameter range: a new spline over a subset surface of
// it (mirrored past the old sides), over a given box or with its sides moved outward by
// distances in model space. Null when nothing needs to move.

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/par_box.h"

class spline;

// s continued over box; the result has the sense of s.
spline *extend_spline(spline const &s, par_box const &box);
// Every side that is not periodic moved outward by about distance (null below resabs).
spline *extend_spline(spline const &s, double distance);
// The sides moved by their own distances: {u low, u high}, {v low, v high}; a distance of resabs
// or less, or on a periodic side, moves nothing.
spline *extend_spline(spline const &s, double const distances[2][2]);

// The debug module "zk_splsur" of these extensions.
extern module_debug zk_splsur_module_header;

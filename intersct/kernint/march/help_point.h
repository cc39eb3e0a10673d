#pragma once
// help_point: a caller's hint to the surface-surface intersection entry, a point known to lie
// on the intersection with its parameters on both surfaces and what kind of point it is.
// Callers allocate and chain them; the entry never frees them.

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"

// The numbers are fixed: callers store them.
enum help_point_type {
    hp_entry = 0,          // a curve starts here and runs into the region
    hp_exit = 1,           // a curve ends here
    hp_help = 2,           // some curve passes through here
    hp_terminator = 3,     // curves end or branch here
    hp_isolated = 4,       // an isolated point of contact
    hp_flat = 5,           // a contact the caller does not settle: isolated or terminator
    hp_turning_point = 6,  // a turning point in the base surface's parameters
};

// The word printed for the value in traces.
char const *help_point_type_label(help_point_type t);

class help_point {
public:
    position point;
    par_pos uv0;  // on the first surface given to the entry
    par_pos uv1;  // on the second
    help_point_type type;
    int on_boundary;  // the point lies on the boundary of the region (a cut curve's end)
    help_point *next;

    help_point(position const &p, par_pos const &a, par_pos const &b, help_point_type t, int on_bdry,
               help_point *nxt)
        : point(p), uv0(a), uv1(b), type(t), on_boundary(on_bdry), next(nxt) {}
    // Member by member, next included: a copy shares the rest of the chain.
    help_point(help_point const &) = default;
    help_point &operator=(help_point const &) = default;
};

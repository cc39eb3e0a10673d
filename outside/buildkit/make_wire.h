#pragma once
// A wire body of straight edges through points.

#include "kernel/kernapi/api/outcome.h"

class BODY;
class position;

// A new wire body (add_to null) of n - 1 straight edges, edge i from point i to point i + 1,
// each with its line's parameter equal to the distance from its start (0 to its length).
// Fails with BK_WIRE_POINTS for fewer than two points or a point within resabs of the one
// before, BK_WIRE_ADD_TO_BODY for a body to add to; wire is then left as it was.
outcome api_make_wire(BODY *add_to, int n, position const *pts, BODY *&wire);

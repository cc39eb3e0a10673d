// The traces the interpolators of intersection curves write while they refine a point.

#pragma once

class module_debug;
class point_data;
class position;

// Traced at level 35 of the module, when there is a debug file.
bool interp_tracing(module_debug const &module);
void interp_trace_pos(char const *before, position const &p, char const *after);
// The point as the fit proposes it, with its surface parameters.
void interp_trace_initial_point(point_data const &pt);

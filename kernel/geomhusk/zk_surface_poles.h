#pragma once
// The poles of a surface: its degenerate points (a cone's apex, a sphere's two poles, the
// points where a self-intersecting torus's tube meets the axis, a spline's collapsed sides).

#include "kernel/kernutil/vector/position.h"

class surface;

// Sets n and writes up to four poles into poles (which may be null to count only).
void zk_surface_get_poles(surface const &s, int &n, position *const poles);
// True when P lies within resabs of a pole of a cone, sphere or torus.
int zk_surface_pole(surface const &s, position const &P);

#pragma once
// The construction library: its start and stop, parameter curves on coedges, the face makers
// (spline, cone, sphere, torus), wire bodies through points, reversal of bodies and wires, the
// repair of a wire's coedge chain, the edges at a vertex and edges converted to splines.

#include "outside/buildkit/analytic_faces.h"
#include "outside/buildkit/buildkit_errmod.h"
#include "outside/buildkit/coedge_pcurve.h"
#include "outside/buildkit/constructors_life.h"
#include "outside/buildkit/edge_spline.h"
#include "outside/buildkit/face_spline.h"
#include "outside/buildkit/make_wire.h"
#include "outside/buildkit/reversal.h"
#include "outside/buildkit/vertex_edges.h"

#pragma once
// The Boolean library: its start and stop, surface equality, edges and vertices merged away,
// edges split at vertices, coincident coedges made partners, sheets stitched, wire bodies
// combined, entities converted to splines.

#include "outside/boolkit/boolkit_errmod.h"
#include "outside/boolkit/booleans_life.h"
#include "outside/boolkit/merge_lists.h"
#include "outside/boolkit/partners.h"
#include "outside/boolkit/same_surfaces.h"
#include "outside/boolkit/spline_convert.h"
#include "outside/boolkit/split_edge.h"
#include "outside/boolkit/stitch.h"
#include "outside/boolkit/wire_boolean.h"

#pragma once
// The Boolean library: its start and stop, surface equality, edges and vertices merged away,
// edges split at vertices, coincident coedges made partners, sheets stitched, wire bodies
// combined, entities converted to splines; given curves imprinted onto faces, faces cut along
// trimmed curves, poles put on boundaries, genus, and faces split into disjoint regions.

#include "outside/boolkit/boolkit_errmod.h"
#include "outside/boolkit/booleans_life.h"
#include "outside/boolkit/disjoint_faces.h"
#include "outside/boolkit/face_int_attrib.h"
#include "outside/boolkit/imprint.h"
#include "outside/boolkit/imprint_face.h"
#include "outside/boolkit/merge_lists.h"
#include "outside/boolkit/partners.h"
#include "outside/boolkit/same_surfaces.h"
#include "outside/boolkit/spline_convert.h"
#include "outside/boolkit/split_face.h"
#include "outside/boolkit/split_edge.h"
#include "outside/boolkit/stitch.h"
#include "outside/boolkit/wire_boolean.h"

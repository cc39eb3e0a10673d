#pragma once
// The local-operation library: its counted start and stop, its message module and pending
// error, the operation object, edge convexity, the edge and vertex candidates and the topology
// utilities, and the tapers.

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_edge_cvty.h"
#include "facemover/api/attrib_lop_ext.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/edge_convexity.h"
#include "facemover/api/edge_taper.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/local_ops_life.h"
#include "facemover/api/lop_cu_sf_int.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_merge.h"
#include "facemover/api/lop_pcurve.h"
#include "facemover/api/lop_pipes.h"
#include "facemover/api/lop_scribe.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/move.h"
#include "facemover/api/offset.h"
#include "facemover/api/offset_surface.h"
#include "facemover/api/offset_tangent.h"
#include "facemover/api/shadow_taper.h"
#include "facemover/api/taper.h"
#include "facemover/api/taper_surface.h"
#include "facemover/api/tweak.h"
#include "facemover/api/tweak_faces.h"

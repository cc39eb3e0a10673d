#pragma once
// The skinning library: its start and stop and debug modules, section wires made compatible
// (utilities, splitting, average knots, the g1 diagnostic), alignment and twist minimisation,
// the composite curve of a wire with its unit-tangent law, curves from wires, planar faces,
// the bad-surface check, skin simplification, skinning through wires and lofting between
// coedge lists.

#include "lofter/avg_knots.h"
#include "lofter/check_g1.h"
#include "lofter/coedge_split.h"
#include "lofter/comp_curve.h"
#include "lofter/compatible.h"
#include "lofter/face_plane.h"
#include "lofter/limited_curve.h"
#include "lofter/loft_coedges.h"
#include "lofter/loft_wire.h"
#include "lofter/lofter_api.h"
#include "lofter/net_wires.h"
#include "lofter/skin_debug.h"
#include "lofter/skin_simplify.h"
#include "lofter/skin_wires.h"
#include "lofter/stripe_join.h"
#include "lofter/take_off.h"
#include "lofter/skinning_life.h"
#include "lofter/wire_align.h"
#include "lofter/wire_curves.h"
#include "lofter/wire_utils.h"

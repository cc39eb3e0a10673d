#pragma once
// Everything the offsetting library exports.

#include "offset/zk_husk/cur_off/attrib_offrel.h"
#include "offset/zk_husk/cur_off/cci_group.h"
#include "offset/zk_husk/cur_off/cur_off_errmod.h"
#include "offset/zk_husk/cur_off/face_offset.h"
#include "offset/zk_husk/cur_off/offset_debug.h"
#include "offset/zk_husk/cur_off/offset_segment.h"
#include "offset/zk_husk/cur_off/offsetting_life.h"
#include "offset/zk_husk/cur_off/planar_offset.h"
#include "offset/zk_husk/cur_off/surface_curve_offset.h"
#include "offset/zk_husk/cur_off/trim_offset_wire.h"
#include "offset/zk_husk/cur_off/wire_offset.h"
#include "offset/zk_husk/cur_off/edge_helix.h"

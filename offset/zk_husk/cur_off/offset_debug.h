#pragma once
// The debug modules of the offsetting library: "woffset" (the planar wire, coedge and curve
// offsets), "trim_offset_wire" (self-intersection and trimming of offset wires) and
// "zk_offset" (offsets of curves on surfaces and of surfaces). Levels: 10 calls, 20 flow,
// 30 details, 35 and 40 all.

#include "kernel/kernutil/debug/debug.h"

extern module_debug woffset_module_header;
extern module_debug trim_offset_wire_module_header;
extern module_debug zk_offset_module_header;

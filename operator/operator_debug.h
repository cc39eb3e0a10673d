#pragma once
// The debug modules of the operators library: "tess1_kwx" (splitting faces along their seams),
// "tess2_kwx" (faces drawn in parameter space) and "blend_local" (the local manifold blend).
// Levels: 5 errors, 20 flow, 30 details.

#include "kernel/kernutil/debug/debug.h"

extern module_debug tess1_kwx_module_header;
extern module_debug tess2_kwx_module_header;
extern module_debug blend_local_module_header;

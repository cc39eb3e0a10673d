#pragma once
// The debug modules of the skinning library: "skin" gates the traces of skinning, lofting,
// compatibility, alignment and the composite-curve law; "net" those of net surfaces.

#include "kernel/kernutil/debug/debug.h"

extern module_debug skin_module_header;
extern module_debug net_module_header;

// Whether a trace of that level is wanted: the module at the level or above, and a debug file.
inline bool skin_tracing(unsigned level) { return skin_module_header.level >= level && debug_file_ptr; }

#pragma once
// The options and debug modules of the face boxes of spheres and tori.

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"

// "tight_s#phere_box" (off): a sphere face's box only as large as its loops and inner extremes.
extern option_header tight_sphere_box_option;
// "tight_t#orus_box" (on): the same for a torus face.
extern option_header tight_torus_box_option;
// "torus": traces of the torus box at 30.
extern module_debug torus_module_header;

/*
 * Sets the starting values: sphere tightening off, torus tightening on.
 */
#include "kernel/kerndata/geometry/geometry_options.h"

option_header tight_sphere_box_option("tight_s#phere_box", 0);
option_header tight_torus_box_option("tight_t#orus_box", 1);
module_debug torus_module_header("torus");

/*
 * Defines each module once, under the name that selects it.
 */
#include "operator/operator_debug.h"

module_debug tess1_kwx_module_header("tess1_kwx");
module_debug tess2_kwx_module_header("tess2_kwx");
module_debug blend_local_module_header("blend_local");

/*
 * Holds the definitions of the debug modules that the header declares extern.
 */
#include "lofter/skin_debug.h"

module_debug skin_module_header("skin");
module_debug net_module_header("net");

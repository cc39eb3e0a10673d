/*
 * Constructs the three debug module objects, each under its quoted name.
 */
#include "offset/zk_husk/cur_off/offset_debug.h"

module_debug woffset_module_header("woffset");
module_debug trim_offset_wire_module_header("trim_offset_wire");
module_debug zk_offset_module_header("zk_offset");

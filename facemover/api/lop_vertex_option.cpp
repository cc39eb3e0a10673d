#include "kernel/kernutil/option/option.h"

// Kept for callers that set it; the vertex search does not read it.
option_header lop_use_cci_for_vertex_option("lop_use_cci_for_vertex", 0);

/*
 * Prints points and their surface parameters to the debug file; the printing functions test
 * neither level nor file, so interp_tracing has to be asked first.
 */
#include "kernel/kerngeom/intcur/interp_trace.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/position.h"
#include "outside/nurbkit/curve_interp.h"

bool interp_tracing(module_debug const &module) { return module.level >= 35 && debug_file_ptr != nullptr; }

void interp_trace_pos(char const *before, position const &p, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    p.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}

void interp_trace_initial_point(point_data const &pt) {
    interp_trace_pos("\t\t\tinitial point ", pt.point, "\n");
    if (pt.nsurf <= 0)
        return;
    obri_fprintf(debug_file_ptr, "\t\t\t\t");
    for (int i = 0; i < pt.nsurf; ++i) {
        obri_fprintf(debug_file_ptr, "(");
        pt.uv[i].debug(debug_file_ptr);
        // With nsurf 2, the pair at i = 0 is followed by a comma, the one at i = 1 by the newline
        // that ends the row.
        obri_fprintf(debug_file_ptr, ")%s", i + 1 < pt.nsurf ? ", " : "\n");
    }
}

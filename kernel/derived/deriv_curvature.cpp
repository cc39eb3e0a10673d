/*
 * Derives a surface's principal curvatures from its first and second derivatives, and the normal
 * curvature across a direction from those principal values, printing the results when tracing is
 * on.
 */
#include "kernel/derived/deriv_curvature.h"

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/null_ref.h"

namespace {
bool tracing(unsigned level) { return surface_module_header.level >= level && debug_file_ptr != nullptr; }
}  // namespace

void deriv_prin_curv(vector const *first, vector const *second, unit_vector &dir1, double &cur1, unit_vector &dir2,
                     double &cur2) {
    // Locals take the whole result, so the trace can print every value even when the caller passes
    // NULL_REF for some outputs.
    unit_vector a, b;
    double ka = 0.0, kb = 0.0;
    surf_deriv_to_curv(first, second, a, ka, b, kb);
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "\tcurvat 1 : ");
        vector(a).debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\t%f\n", ka);
        obri_fprintf(debug_file_ptr, "\tcurvat 2 : ");
        vector(b).debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\t%f\n", kb);
    }
    if (!is_null_ref(dir1))
        dir1 = a;
    if (!is_null_ref(cur1))
        cur1 = ka;
    if (!is_null_ref(dir2))
        dir2 = b;
    if (!is_null_ref(cur2))
        cur2 = kb;
}

double deriv_cross_curv(unit_vector const &w, unit_vector const &d1, double k1, unit_vector const &d2, double k2) {
    // Euler's formula for the direction at right angles to w: with w = d1, a = 0 and b = 1, so k =
    // k2.
    double const a = w % d2, b = w % d1;
    double const k = k1 * a * a + k2 * b * b;
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "eval_cross result : %f\n", k);
    return k;
}

#include "kernel/kerngeom/surface/evaluate_surface_quadrant.h"

char const *evaluate_surface_quadrant_name(evaluate_surface_quadrant q) {
    switch (q) {
    case evaluate_surface_above_above:
        return "above-above";
    case evaluate_surface_below_above:
        return "below-above";
    case evaluate_surface_below_below:
        return "below-below";
    case evaluate_surface_above_below:
        return "above-below";
    default:
        return "unknown";
    }
}

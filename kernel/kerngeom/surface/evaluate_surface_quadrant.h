#pragma once
// The side of (u, v) from which derivatives are wanted where a surface is not smooth.

#include <stdint.h>

enum evaluate_surface_quadrant : int32_t {
    evaluate_surface_above_above = 0,  // u and v both from above
    evaluate_surface_below_above = 1,  // u from below, v from above
    evaluate_surface_below_below = 2,
    evaluate_surface_above_below = 3,  // u from above, v from below
    evaluate_surface_unknown = 4       // no preference
};

// "above-above", "below-above", "below-below", "above-below", else "unknown".
char const *evaluate_surface_quadrant_name(evaluate_surface_quadrant q);

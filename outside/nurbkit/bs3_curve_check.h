#pragma once
// Checks of a space curve's B-spline for faults that break intersectors, its irregular knots,
// and its extremes in a direction.

#include "kernel/kerngeom/curve/curve_extremum.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "outside/nurbkit/bs_handles.h"

// The check codes nurbkit adds: 2 closure wrong, 3 no curve, 4 coincident control points,
// 5 degenerate curve, 6 singular point, 7 not G0, 8 not G1, 9 not G2 (curvature turns),
// 10 not G2 (curvature jumps in size only).
enum bs3_curve_check_code {
    bs3_check_closure = 2,
    bs3_check_no_curve = 3,
    bs3_check_coincident = 4,
    bs3_check_degenerate = 5,
    bs3_check_singular = 6,
    bs3_check_not_g0 = 7,
    bs3_check_not_g1 = 8,
    bs3_check_not_g2 = 9,
    bs3_check_not_g2_size = 10
};

// Writes the codes found (each once, ascending) into codes (room for max) and returns how many
// were found; with the option "check_output" on, prints each finding. The typed entry on a
// check_status_list joins with that list's class.
int bs3_curve_check_codes(bs3_curve c, int *codes, int max);

// One irregular parameter: kind 0 the tangent turns, 1 its size jumps, 2 the curvature turns,
// 3 the second derivative jumps only, 4 the first derivative vanishes at a knot. Freed with
// delete, record by record.
struct bs3_curve_irregularity {
    double param;
    int kind;
    bs3_curve_irregularity *next;
};

// Irregular knots up to order level (1: kinds 0, 1 and 4; 2: all), in increasing parameter.
void bs3_curve_check_smoothness(bs3_curve c, bs3_curve_irregularity *&list, int &count, int level);

// Interior extremes of C(t).dir over the range, in increasing parameter (each record new, the
// caller frees them); null when there are none.
curve_extremum *bs3_curve_extrema(bs3_curve c, unit_vector const &dir);

// Where the extremes bs3_curve_extrema(c, dir) answers lie: every parameter it answers, evaluated
// from either side, gives a point within [lo, hi] coordinate by coordinate. Answers how many
// cells of its search hold a change of sign (0: it answers none, and lo > hi), or -1, leaving lo
// and hi unset, when no sound bound is made.
int bs3_curve_extrema_bound(bs3_curve c, unit_vector const &dir, double lo[3], double hi[3]);

// bs3_curve_extrema_bound along each of n directions (at most 3), made together: cells[i], lo[i]
// and hi[i] as it answers them for dirs[i].
void bs3_curve_extrema_bounds(bs3_curve c, int n, unit_vector const dirs[], int cells[], double lo[][3],
                              double hi[][3]);

#pragma once
// Intersections of two space B-splines, as nurbkit's own records; the core library's
// bs3_curve_bs3_curve_int answers them as curve_curve_int records.

#include "kernel/kernutil/vector/position.h"
#include "outside/nurbkit/bs_handles.h"

// Relation of the curves on one side of a point: 0 unknown, 1 normal (a crossing), 2 tangent,
// 3 coincident.
enum bs3_curve_rel { bs3_rel_unknown = 0, bs3_rel_normal = 1, bs3_rel_tangent = 2, bs3_rel_coincident = 3 };

// One intersection, in a list by increasing parameter on the first curve; freed with delete,
// record by record.
struct bs3_curve_int_rec {
    bs3_curve_int_rec *next;
    position point;
    double param1;  // on the first curve
    double param2;  // on the second
    int low_rel;    // bs3_curve_rel below the point (first curve's sense)
    int high_rel;   // above it
};

// The intersections of a and b within tol (0: resabs). A coincident stretch is reported by
// its two end points, the stretch lying between them (high_rel of the first and low_rel of the
// second coincident).
bs3_curve_int_rec *bs3_curve_bs3_curve_records(bs3_curve a, bs3_curve b, double tol);

#pragma once
// loop_class_data: what a loop classification finds out about one loop, read by point_in_loop
// for its extent shortcut. A plain value; callers construct it as loop_unknown or take a
// classification's result, and pass it for each test point.

#include <stdint.h>

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/unit_vector.h"

enum loop_type : int32_t {
    loop_unknown = 0,     // not determined: no shortcut
    loop_periphery = 1,   // bounds the face from outside
    loop_hole = 2,        // a hole: beyond its extent lies the face
    loop_separation = 3   // runs around a closed surface; `direction` points out of the face
};

// The extent of the region on one side of a loop.
enum loop_region : int32_t {
    region_unknown = 0,
    region_bounded = 1,
    region_unbounded = 2,
    region_multiple = 3  // no one consistent inside and outside, as a loop winding around a torus
};

// "unknown", "periphery", "hole", "separation" (and "unknown", "bounded", "unbounded",
// "multiple"); other values "unknown".
char const *loop_type_name(int k);
char const *loop_region_name(int k);

class loop_class_data {
public:
    loop_type kind;
    loop_region interior;  // the region on the face's side
    loop_region exterior;  // the region on the far side
    int32_t parametric;    // the extent is par_bounds, not the loop's box
    par_box par_bounds;
    // For loop_separation; in parameters only its first two components count.
    unit_vector direction;
    interval spare_range;  // carried along, never read

    // The regions follow from the kind: a periphery bounds its inside, a hole its outside.
    loop_class_data(loop_type k = loop_unknown);
    loop_class_data(loop_class_data const &) = default;
    loop_class_data &operator=(loop_class_data const &) = default;
};

// The sentinel of an omitted classification: loop_unknown.
template <>
loop_class_data &null_ref_object<loop_class_data>();

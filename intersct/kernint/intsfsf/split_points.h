#pragma once
// The last step of the surface-surface intersectors: curves that cannot reach the box are
// dropped, and a curve that may leave it gets the parameters of its extreme points outside
// the box, where callers may cut it.

#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/box.h"

// construct_split_points where a box is given or the trace is on.
surf_surf_int *construct_split_points_in_box(surf_surf_int *list, box const &region);

// The list, possibly shortened (records removed are deleted). Records with no curve, or with
// split parameters already, are left alone.
inline surf_surf_int *construct_split_points(surf_surf_int *list, box const &region) {
    // All of space holds every curve: nothing is dropped and no curve is split, so the curve
    // boxes (the bulk of the cost of a closed-form pair) are not worth making.
    if (is_null_ref(region) && intsfsf_module().level < DEBUG_DETAILS)
        return list;
    return construct_split_points_in_box(list, region);
}

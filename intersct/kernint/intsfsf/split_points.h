#pragma once
// The last step of the surface-surface intersectors: curves that cannot reach the box are
// dropped, and a curve that may leave it gets the parameters of its extreme points outside
// the box, where callers may cut it.

#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"

// The list, possibly shortened (records removed are deleted). Records with no curve, or with
// split parameters already, are left alone.
surf_surf_int *construct_split_points(surf_surf_int *list, box const &region);

#pragma once
// check_curve_ok: whether an intersection curve has a usable tangent cone everywhere, found by
// walking the span tree of a bounded curve over it. Other kinds always pass.

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"

class curve;

// 1 when the curve passes; else 0, and range (when given) receives the offending span's range.
int check_curve_ok(curve const &c, interval &range = NULL_REF);

#pragma once
// The records behind the opaque handles (nurbkit's own files only).

#include "outside/nurbkit/bs_core.h"
#include "outside/nurbkit/bs_handles.h"

class bs3_curve_def {
public:
    nk::curve_rec *rec;
};

class bs2_curve_def {
public:
    nk::curve_rec *rec;
};

namespace nk {
// Wraps a record (null for null); the handle owns it.
bs3_curve wrap3(curve_rec *r);
bs2_curve wrap2(curve_rec *r);
// Frees the handle, keeping its record for the caller.
curve_rec *unwrap(bs3_curve c);
curve_rec *unwrap(bs2_curve c);
}  // namespace nk

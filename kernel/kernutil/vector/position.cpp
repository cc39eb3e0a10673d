#include "kernel/kernutil/vector/position.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
constinit position null_position_ref(0.0, 0.0, 0.0);
}  // namespace

template <>
position &null_ref_object<position>() {
    return null_position_ref;
}

void position::debug(FILE *fp) const {
    if (fp == nullptr)
        return;
    // A coordinate c is written as 0 when |c / S| < 0.5 resnor with S = resabs / resnor, that
    // is when it is smaller than half of resabs (with the default tolerances).
    double S = resabs / resnor;
    for (int i = 0; i < 3; ++i) {
        double c = coord_[i];
        if (fabs(c / S) < 0.5 * resnor)
            c = 0.0;
        if (i > 0)
            obri_fprintf(fp, ", ");
        debug_real(c, fp);
    }
}

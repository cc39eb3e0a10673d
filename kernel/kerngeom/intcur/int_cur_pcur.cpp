// The parameter-space curve of a definition on one of its surfaces: a new pcurve the caller owns,
// or null when the definition holds no image on that surface.
#include "kernel/kerngeom/intcur/int_cur.h"

#include "kernel/kerngeom/pcurve/pcurve.h"
#include "outside/nurbkit/bs2_curve.h"

pcurve *int_cur::pcur(int index) const {
    if (index == 1 && pcur1_data != nullptr && surf1_data != nullptr)
        return new pcurve(bs2_curve_copy(pcur1_data), fitol_data, *surf1_data);
    if (index == 2 && pcur2_data != nullptr && surf2_data != nullptr)
        return new pcurve(bs2_curve_copy(pcur2_data), fitol_data, *surf2_data);
    return nullptr;
}

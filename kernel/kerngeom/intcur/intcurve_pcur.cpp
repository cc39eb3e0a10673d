#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"

pcurve *intcurve::pcur(int index) const {
    if (fit == nullptr)
        return nullptr;
    pcurve *p = fit->pcur(index < 0 ? -index : index);
    // Reversed with a positive index, or forward with a negative one.
    if (p && (rev != 0) != (index < 0))
        p->negate();
    return p;
}

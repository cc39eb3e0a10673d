// The parameter-space curve that a definition hands out is made by the pcurve classes; until
// they join the library, a definition hands out none.
#include "kernel/kerngeom/intcur/int_cur.h"

pcurve *int_cur::pcur(int) const { return nullptr; }

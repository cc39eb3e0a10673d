#include "kernel/kerndata/geometry/degenerate_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(DEGENERATE, CURVE, "degenerate_curve", "degenerate_curve", "CURVE")
CURVE_ENTITY_DEF(DEGENERATE, degenerate_curve)
GEOMETRY_ENTITY_RECORD(DEGENERATE, CURVE, "degenerate_curve")
GEOMETRY_ENTITY_DEBUG(DEGENERATE, CURVE, "Curve type")

DEGENERATE::DEGENERATE(position const &p) : def_(p) {}

void DEGENERATE::set_root_point(position const &p) { backed_up_set(this, def_.point, p); }

/*
 * Fills in INTCURVE from the shared curve-entity macros and registers, at load, the function
 * through which make_curve creates one. set_def replaces the whole curve with a backup.
 */
#include "kernel/kerndata/geometry/intcurve_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(INTCURVE, CURVE, "intcurve", "intcurve", "CURVE")
CURVE_ENTITY_DEF(INTCURVE, intcurve)
GEOMETRY_ENTITY_RECORD(INTCURVE, CURVE, "intcurve")
CURVE_ENTITY_BOX(INTCURVE)
GEOMETRY_ENTITY_DEBUG(INTCURVE, CURVE, "Curve type")

namespace {

// The cast is unchecked, so c must really be an intcurve.
CURVE *make_intcurve_entity(curve const &c) { return new INTCURVE(static_cast<intcurve const &>(c)); }

// make_curve reaches this class through its hook for type 11.
struct intcurve_maker_at_load {
    intcurve_maker_at_load() { set_intcurve_entity_maker(make_intcurve_entity); }
} intcurve_maker_installed;

}  // namespace

void INTCURVE::set_def(intcurve const &g) { backed_up_set(this, def_, g); }

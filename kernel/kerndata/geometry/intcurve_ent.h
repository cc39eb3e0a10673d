#pragma once
// INTCURVE: the curve entity holding an intcurve (the procedural and spline curves). Its
// definition is shared by use count inside the geometry, so copies of the entity are cheap.

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/kerngeom/intcur/intcurve.h"

ENTITY_DECLARATIONS(INTCURVE, 2)

class INTCURVE : public CURVE {
    intcurve def_;

    ENTITY_FUNCTIONS(INTCURVE)
    CURVE_ENTITY_FUNCTIONS(INTCURVE, intcurve)

public:

    // Backs up and assigns the whole curve.
    void set_def(intcurve const &g);

    // The curve's own bound over its whole range; the points are not used.
    box make_box(APOINT *start, APOINT *end, transf const *t = nullptr) const override;
};

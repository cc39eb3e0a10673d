#pragma once
// SPLINE: the surface entity holding a spline surface.

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/kerngeom/splsur/spline.h"

ENTITY_DECLARATIONS(SPLINE, 2)

class SPLINE : public SURFACE {
    spline def_;

    ENTITY_FUNCTIONS(SPLINE)
    SURFACE_ENTITY_FUNCTIONS(SPLINE, spline)

public:

    // Backs up, then takes the whole spline.
    void set_def(spline const &g);

    // The box of the whole spline surface; the loop is not used.
    box make_box(LOOP *loop = nullptr) const override;
};

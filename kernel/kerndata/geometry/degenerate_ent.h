#pragma once
// DEGENERATE: the curve entity holding a degenerate_curve.

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"

ENTITY_DECLARATIONS(DEGENERATE, 2)

class DEGENERATE : public CURVE {
    degenerate_curve def_;

    ENTITY_FUNCTIONS(DEGENERATE)
    CURVE_ENTITY_FUNCTIONS(DEGENERATE, degenerate_curve)

public:
    explicit DEGENERATE(position const &p);

    position const &root_point() const { return def_.point; }
    void set_root_point(position const &p);
};

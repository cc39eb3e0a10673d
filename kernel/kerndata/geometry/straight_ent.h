#pragma once
// STRAIGHT: the curve entity holding a straight.

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/kerngeom/curve/straight.h"

ENTITY_DECLARATIONS(STRAIGHT, 2)

class STRAIGHT : public CURVE {
    straight def_;

    ENTITY_FUNCTIONS(STRAIGHT)
    CURVE_ENTITY_FUNCTIONS(STRAIGHT, straight)

public:
    STRAIGHT(position const &root, unit_vector const &direction);

    position const &root_point() const { return def_.root_point; }
    unit_vector const &direction() const { return def_.direction; }
    void set_root_point(position const &p);
    // Stores the normalised v and takes its length as the parameter scale.
    void set_direction(vector const &v);
};

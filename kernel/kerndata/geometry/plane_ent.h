/*
 * Holds a plane by value and shows its root point and normal through const references, so changes
 * from outside go through the setters, which hand the entity to backed_up_set() with the new
 * value.
 */
#pragma once
// PLANE: the surface entity holding a plane.

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/kerngeom/surface/plane.h"

ENTITY_DECLARATIONS(PLANE, 2)

class PLANE : public SURFACE {
    plane def_;

    ENTITY_FUNCTIONS(PLANE)
    SURFACE_ENTITY_FUNCTIONS(PLANE, plane)

public:
    PLANE(position const &root, unit_vector const &normal);

    position const & root_point() const { return def_.root_point; }
    void set_root_point(position const &v);
    unit_vector const & normal() const { return def_.normal; }
    void set_normal(unit_vector const &v);
};

#pragma once
// SPHERE: the surface entity holding a sphere.

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/kerngeom/surface/sphere.h"

ENTITY_DECLARATIONS(SPHERE, 2)

class SPHERE : public SURFACE {
    sphere def_;

    ENTITY_FUNCTIONS(SPHERE)
    SURFACE_ENTITY_FUNCTIONS(SPHERE, sphere)

public:
    SPHERE(position const &centre, double radius);

    position const & centre() const { return def_.centre; }
    void set_centre(position const &v);
    double radius() const { return def_.radius; }
    void set_radius(double v);

    // "tight_s#phere_box" on with a point-in-loop function: the loops' box grown by the axis
    // extremes inside the face; otherwise the whole sphere's box.
    box make_box(LOOP *loop = nullptr) const override;
};

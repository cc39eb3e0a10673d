#pragma once
// TORUS: the surface entity holding a torus.

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/kerngeom/surface/torus.h"

ENTITY_DECLARATIONS(TORUS, 2)

class TORUS : public SURFACE {
    torus def_;

    ENTITY_FUNCTIONS(TORUS)
    SURFACE_ENTITY_FUNCTIONS(TORUS, torus)

public:
    TORUS(position const &centre, unit_vector const &normal, double major_radius, double minor_radius);

    position const & centre() const { return def_.centre; }
    void set_centre(position const &v);
    unit_vector const & normal() const { return def_.normal; }
    void set_normal(unit_vector const &v);
    double major_radius() const { return def_.major_radius; }
    void set_major_radius(double v);
    double minor_radius() const { return def_.minor_radius; }
    void set_minor_radius(double v);

    // "tight_t#orus_box" on with a point-in-loop function: the loops' box grown by the axis
    // extremes inside the face; otherwise the cube about the centre.
    box make_box(LOOP *loop = nullptr) const override;
};

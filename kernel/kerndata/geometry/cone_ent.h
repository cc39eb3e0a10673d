#pragma once
// CONE: the surface entity holding a cone.

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/kerngeom/surface/cone.h"

ENTITY_DECLARATIONS(CONE, 2)

class CONE : public SURFACE {
    cone def_;

    ENTITY_FUNCTIONS(CONE)
    SURFACE_ENTITY_FUNCTIONS(CONE, cone)

public:
    // The angle pair is normalised; a pair of length not above resnor becomes 0, 0.
    CONE(position const &centre, unit_vector const &axis, vector const &major_axis, double radius_ratio,
         double sine_angle, double cosine_angle);

    position const & root_point() const { return def_.base.centre; }
    void set_root_point(position const &v);
    unit_vector const & direction() const { return def_.base.normal; }
    void set_direction(unit_vector const &v);
    vector const & major_axis() const { return def_.base.major_axis; }
    void set_major_axis(vector const &v);
    double radius_ratio() const { return def_.base.radius_ratio; }
    void set_radius_ratio(double v);
    double sine_angle() const { return def_.sine_angle; }
    void set_sine_angle(double v);
    double cosine_angle() const { return def_.cosine_angle; }
    void set_cosine_angle(double v);
};

#pragma once
// ELLIPSE: the curve entity holding a ellipse.

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/kerngeom/curve/ellipse.h"

ENTITY_DECLARATIONS(ELLIPSE, 2)

class ELLIPSE : public CURVE {
    ellipse def_;

    ENTITY_FUNCTIONS(ELLIPSE)
    CURVE_ENTITY_FUNCTIONS(ELLIPSE, ellipse)

public:
    ELLIPSE(position const &centre, unit_vector const &normal, vector const &major_axis, double radius_ratio);

    position const &centre() const { return def_.centre; }
    unit_vector const &normal() const { return def_.normal; }
    vector const &major_axis() const { return def_.major_axis; }
    double radius_ratio() const { return def_.radius_ratio; }
    void set_centre(position const &p);
    void set_normal(unit_vector const &n);
    void set_major_axis(vector const &v);
    void set_radius_ratio(double r);

    // The ellipse's own bound between the points; a missing one bounds the whole range.
    box make_box(APOINT *start, APOINT *end, transf const *t = nullptr) const override;
};

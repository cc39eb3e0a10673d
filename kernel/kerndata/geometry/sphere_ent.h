#pragma once
// SPHERE: the surface entity holding a sphere.

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/surface/sphere.h"

ENTITY_DECLARATIONS(SPHERE, 2)

class SPHERE : public SURFACE {
    sphere def_;

    ENTITY_FUNCTIONS(SPHERE)

public:
    SPHERE();
    explicit SPHERE(sphere const &g);
    SPHERE(position const &centre, double radius);
    SPHERE(SPHERE const &other);
    SPHERE &operator=(SPHERE const &other);

    position const & centre() const { return def_.centre; }
    void set_centre(position const &v);
    double radius() const { return def_.radius; }
    void set_radius(double v);

    surface const &equation() const override;
    surface &equation_for_update() override;
    surface *trans_surface(transf const &t = NULL_REF, int negate = 0) const override;
    void operator*=(transf const &t) override;
    // "tight_s#phere_box" on with a point-in-loop function: the loops' box grown by the axis
    // extremes inside the face; otherwise the whole sphere's box.
    box make_box(LOOP *loop = nullptr) const override;
    void lose() override;

protected:
    ~SPHERE() override;
};

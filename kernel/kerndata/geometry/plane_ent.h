#pragma once
// PLANE: the surface entity holding a plane.

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/surface/plane.h"

ENTITY_DECLARATIONS(PLANE, 2)

class PLANE : public SURFACE {
    plane def_;

    ENTITY_FUNCTIONS(PLANE)

public:
    PLANE();
    explicit PLANE(plane const &g);
    PLANE(position const &root, unit_vector const &normal);
    PLANE(PLANE const &other);
    PLANE &operator=(PLANE const &other);

    position const & root_point() const { return def_.root_point; }
    void set_root_point(position const &v);
    unit_vector const & normal() const { return def_.normal; }
    void set_normal(unit_vector const &v);

    surface const &equation() const override;
    surface &equation_for_update() override;
    surface *trans_surface(transf const &t = NULL_REF, int negate = 0) const override;
    void operator*=(transf const &t) override;
    void lose() override;

protected:
    ~PLANE() override;
};

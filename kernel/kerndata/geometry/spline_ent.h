#pragma once
// SPLINE: the surface entity holding a spline surface.

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/splsur/spline.h"

ENTITY_DECLARATIONS(SPLINE, 2)

class SPLINE : public SURFACE {
    spline def_;

    ENTITY_FUNCTIONS(SPLINE)

public:
    SPLINE();
    explicit SPLINE(spline const &g);
    SPLINE(SPLINE const &other);
    SPLINE &operator=(SPLINE const &other);

    // Backs up, then takes the whole spline.
    void set_def(spline const &g);

    surface const &equation() const override;
    surface &equation_for_update() override;
    surface *trans_surface(transf const &t = NULL_REF, int negate = 0) const override;
    void operator*=(transf const &t) override;
    // The box of the whole spline surface; the loop is not used.
    box make_box(LOOP *loop = nullptr) const override;
    void lose() override;

protected:
    ~SPLINE() override;
};

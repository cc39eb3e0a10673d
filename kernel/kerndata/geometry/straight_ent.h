#pragma once
// STRAIGHT: the curve entity holding a straight.

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerngeom/curve/straight.h"

ENTITY_DECLARATIONS(STRAIGHT, 2)

class STRAIGHT : public CURVE {
    straight def_;

    ENTITY_FUNCTIONS(STRAIGHT)

public:
    STRAIGHT();
    explicit STRAIGHT(straight const &g);
    STRAIGHT(position const &root, unit_vector const &direction);
    STRAIGHT(STRAIGHT const &other);
    STRAIGHT &operator=(STRAIGHT const &other);

    position const &root_point() const { return def_.root_point; }
    unit_vector const &direction() const { return def_.direction; }
    void set_root_point(position const &p);
    // Stores the normalised v and takes its length as the parameter scale.
    void set_direction(vector const &v);

    curve const &equation() const override;
    curve &equation_for_update() override;
    curve *trans_curve(transf const &t = NULL_REF, int negate = 0) const override;
    void operator*=(transf const &t) override;
    void lose() override;

protected:
    ~STRAIGHT() override;
};

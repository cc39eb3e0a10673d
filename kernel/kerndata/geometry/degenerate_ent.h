#pragma once
// DEGENERATE: the curve entity holding a degenerate_curve.

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"

ENTITY_DECLARATIONS(DEGENERATE, 2)

class DEGENERATE : public CURVE {
    degenerate_curve def_;

    ENTITY_FUNCTIONS(DEGENERATE)

public:
    DEGENERATE();
    explicit DEGENERATE(degenerate_curve const &g);
    explicit DEGENERATE(position const &p);
    DEGENERATE(DEGENERATE const &other);
    DEGENERATE &operator=(DEGENERATE const &other);

    position const &root_point() const { return def_.point; }
    void set_root_point(position const &p);

    curve const &equation() const override;
    curve &equation_for_update() override;
    curve *trans_curve(transf const &t = NULL_REF, int negate = 0) const override;
    void operator*=(transf const &t) override;
    void lose() override;

protected:
    ~DEGENERATE() override;
};

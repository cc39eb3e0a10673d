#pragma once
// INTCURVE: the curve entity holding an intcurve (the procedural and spline curves). Its
// definition is shared by use count inside the geometry, so copies of the entity are cheap.

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerngeom/intcur/intcurve.h"

ENTITY_DECLARATIONS(INTCURVE, 2)

class INTCURVE : public CURVE {
    intcurve def_;

    ENTITY_FUNCTIONS(INTCURVE)

public:
    INTCURVE();
    explicit INTCURVE(intcurve const &g);
    INTCURVE(INTCURVE const &other);
    INTCURVE &operator=(INTCURVE const &other);

    // Backs up and assigns the whole curve.
    void set_def(intcurve const &g);

    curve const &equation() const override;
    curve &equation_for_update() override;
    curve *trans_curve(transf const &t = NULL_REF, int negate = 0) const override;
    void operator*=(transf const &t) override;
    // The curve's own bound over its whole range; the points are not used.
    box make_box(APOINT *start, APOINT *end, transf const *t = nullptr) const override;
    void lose() override;

protected:
    ~INTCURVE() override;
};

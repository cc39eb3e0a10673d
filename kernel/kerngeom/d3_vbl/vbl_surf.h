#pragma once
// VBL_SURF: the procedural definition of an n-sided vertex blend, a spline surface whose
// domain is the convex polygon of its n corners in (u, v) rather than its whole parameter box.
// Side i runs from corner i - 1 to corner i (modulo n) and has the blend on its left.
// VBL_OFFSURF is the definition of a blend offset from another.
//
// Only the operations the bounded geometry asks of a blend are declared here; the kinds of
// blend (and their saving, splitting and parametrisation) implement them.

#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"

class BDY_GEOM;
class curve;

class VBL_SURF : public spl_sur {
protected:
    VBL_SURF() = default;
    VBL_SURF(VBL_SURF const &other) = default;

public:
    ~VBL_SURF() override;

    static int id();
    int type() const override;

    // The number of sides.
    virtual int n() const = 0;
    // The (u, v) of corner i, the start of side i + 1; i is taken modulo n.
    virtual par_pos vertex(int i) const = 0;
    // The geometry of side i.
    virtual BDY_GEOM *boundary(int i) const = 0;
    // The blend's parameter box.
    virtual par_box vbl_param_range() const = 0;
    // A first (u, v) for a position, and the side it lies nearest (-1 when none).
    virtual par_pos param_guess(position const &P, int &side) const = 0;
    // A new curve along side i (the caller's) or null, its parameter range and its ends in
    // (u, v).
    virtual curve *boundary_curve(int i, double &t0, double &t1, par_pos &start, par_pos &end) const = 0;
    // Whether side i collapses to a point.
    virtual bool boundary_degenerate(int i) const = 0;
    // A new offset definition at distance d, or null when none can be made.
    virtual VBL_SURF *offset(double d) const = 0;
};

class VBL_OFFSURF : public VBL_SURF {
protected:
    VBL_OFFSURF() = default;
    VBL_OFFSURF(VBL_OFFSURF const &other) = default;

public:
    ~VBL_OFFSURF() override;

    static int id();
    int type() const override;
};

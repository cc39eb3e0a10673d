#pragma once
// BOUNDARY_FUNCTION: along a bounded curve, the distance of the surface foot of each curve
// point from one boundary of the bounded surface (scaled to space by the surface's rate across
// the boundary), with two derivatives along the curve, also where the foot lies on a
// degenerate side. Its roots are where the curve's foot crosses the boundary; the intersector
// uses it to cut coincident stretches where they leave the bounded surface.

#include "intersct/kernint/cusf/cs_function.h"

class BOUNDARY;
class BOUNDED_CURVE;

class BOUNDARY_FUNCTION : public CS_FUNCTION {
    BOUNDARY *bdry_;  // not owned

public:
    BOUNDARY_FUNCTION(BOUNDARY *b, BOUNDED_CURVE *bc, double tol);
    BOUNDARY_FUNCTION(BOUNDARY_FUNCTION const &other);
    BOUNDARY_FUNCTION &operator=(BOUNDARY_FUNCTION const &other);
    ~BOUNDARY_FUNCTION() override;

    bool coincident_region(FVAL &a, FVAL &b) override;
    // Aborts with code 2 and answers NULL_REF when the foot is farther than 2 epsilon from the
    // curve point or badly singular.
    CS_FVAL &cs_fval(CVEC &c, SVEC &s) override;

    BOUNDARY *boundary() const { return bdry_; }
};

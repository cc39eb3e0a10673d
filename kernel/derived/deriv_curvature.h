#pragma once
// The curvature enquiries of a surface evaluated exactly through its derivatives (the law and
// the sweep surfaces): the principal curvatures and the normal curvature across a direction,
// each traced at level 30 of the debug module "surface".

#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

// The principal curvatures from first = [Pu, Pv] and second = [Puu, Puv, Pvv], written to the
// outputs given (each may be NULL_REF).
void deriv_prin_curv(vector const *first, vector const *second, unit_vector &dir1, double &cur1, unit_vector &dir2,
                     double &cur2);

// The normal curvature across w from the principal directions d1, d2 and curvatures k1, k2.
double deriv_cross_curv(unit_vector const &w, unit_vector const &d1, double k1, unit_vector const &d2, double k2);

#pragma once
// surf_princurv: the principal directions and curvatures at a point of a surface. A surface
// that bends away from its normal has positive curvature; an infinite curvature is HUGE_VAL.

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/unit_vector.h"

class surf_princurv {
public:
    unit_vector dir1;
    double cur1;
    unit_vector dir2;
    double cur2;

    // Left undefined.
    surf_princurv() = default;
    surf_princurv(unit_vector const &d1, double c1, unit_vector const &d2, double c2)
        : dir1(d1), cur1(c1), dir2(d2), cur2(c2) {}
    surf_princurv(surf_princurv const &other) = default;
    surf_princurv &operator=(surf_princurv const &other) = default;
};

// The sentinel passed as NULL_REF for an omitted curvature output.
template <>
surf_princurv &null_ref_object<surf_princurv>();

#pragma once
// v_bl_contacts: one slice of a variable-radius blend at a spine parameter: the point and
// tangent of the defining curve, the offset (spine) point with two derivatives, the radii on
// both sides, the contacts with their derivatives along the spine and, for contacts on
// curves, the curve points.

#include "kernel/bounded/cvec.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class v_bl_contacts {
public:
    double v;
    position def_pt;
    vector def_tan;
    position off_pt;
    vector off_d1;
    vector off_d2;
    double left_rad;
    double right_rad;
    int nderiv;  // derivative levels evaluated; negative: the slice failed
    CVEC left_cvec;   // no curve: the left contact is not on a curve
    CVEC right_cvec;
    position left_contact;
    position right_contact;
    vector left_d[3];  // first, second and third derivatives along the spine
    vector right_d[3];

    v_bl_contacts()
        : v(0.0), def_pt(0, 0, 0), def_tan(0, 0, 0), off_pt(0, 0, 0), off_d1(0, 0, 0), off_d2(0, 0, 0), left_rad(0.0),
          right_rad(0.0), nderiv(-1), left_contact(0, 0, 0), right_contact(0, 0, 0) {
        for (int k = 0; k < 3; ++k)
            left_d[k] = right_d[k] = vector(0, 0, 0);
    }
    v_bl_contacts(v_bl_contacts const &) = default;
    v_bl_contacts &operator=(v_bl_contacts const &) = default;

    position const &left_pt() const { return left_contact; }
    position const &right_pt() const { return right_contact; }
};

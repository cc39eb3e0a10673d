#pragma once
// BOUNDING_CONE: a cone bounding a set of directions. The lower angle is the half angle of a
// cone that may be approximate, the upper angle that of one guaranteed to hold every direction;
// both null until computed.

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/unit_vector.h"

class BOUNDING_CONE {
public:
    unit_vector axis;
    double lower_angle;
    double upper_angle;

    BOUNDING_CONE() : axis(null_unitvec), lower_angle(null), upper_angle(null) {}
    BOUNDING_CONE(BOUNDING_CONE const &) = default;
    BOUNDING_CONE &operator=(BOUNDING_CONE const &) = default;
};

#pragma once
// surf_normcone: a cone of directions holding every normal of a portion of a surface. A half angle
// of PI or more holds every direction.

#include <stdint.h>

#include "kernel/kernutil/vector/unit_vector.h"

// The parameter direction along which the normal varies.
enum surface_vardir : int32_t {
    surface_vardir_none = 0,  // constant normal, or nothing known
    surface_vardir_u = 1,
    surface_vardir_v = 2
};

class surf_normcone {
public:
    unit_vector axis;
    double angle;
    surface_vardir vardir;
    int approximate;  // the cone may be an approximation
    int enclosing;    // an approximate cone still holds every normal

    surf_normcone(unit_vector const &ax, double ang, surface_vardir dir = surface_vardir_none, int approx = 0,
                  int encl = 0)
        : axis(ax), angle(ang), vardir(dir), approximate(approx), enclosing(encl) {}
    surf_normcone(surf_normcone const &other) = default;
    surf_normcone &operator=(surf_normcone const &other) = default;
};

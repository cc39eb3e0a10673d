#pragma once
// curve_extremum: one element of a list of extremes of a curve in a direction. A list is
// built by making each new element with the previous head as next; the caller frees the
// elements one by one.

#include "kernel/kernutil/vector/param.h"

enum extremum_type { extremum_minimum = 1, extremum_maximum = 2 };

class curve_extremum {
public:
    curve_extremum *next;
    parameter param;
    extremum_type type;

    curve_extremum(curve_extremum *nx, double t, extremum_type kind) : next(nx), param(t), type(kind) {}
};

// Frees every element of a list.
void delete_curve_extrema(curve_extremum *list);

#pragma once
// view_spec: a view for silhouettes. The view vector at P is direction + weight (position - P),
// pointing towards the viewer: weight 0 is a parallel view, a positive weight a perspective
// from the eye position + direction / weight.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class view_spec {
public:
    unit_vector direction;
    double weight;  // never negative
    position pos;

    // A parallel view: d points towards the viewer.
    explicit view_spec(unit_vector const &d) : direction(d), weight(0.0), pos(0, 0, 0) {}
    // A perspective view from the eye e.
    explicit view_spec(position const &e) : direction(x_axis), weight(1.0), pos(e - x_axis) {}
    // A negative weight is turned round with the direction.
    view_spec(unit_vector const &d, double w, position const &p)
        : direction(w < 0 ? -d : d), weight(w < 0 ? -w : w), pos(p) {}
    view_spec(view_spec const &) = default;
    view_spec &operator=(view_spec const &) = default;

    // The eye point of a perspective view.
    position eye() const { return pos + direction / weight; }
};

/*
 * Moves a pick line by a transform and measures distances from it; the copying operator works
 * through the in-place one, so both move point and direction alike.
 */
#include "kernel/geomhusk/pick_ray.h"

#include <math.h>

#include "kernel/kernutil/vector/transf.h"

pick_ray::pick_ray() : point_(0, 0, 0), direction_(0, 0, 1) {}

pick_ray pick_ray::operator*(transf const &t) const {
    pick_ray r(*this);
    r *= t;
    return r;
}

pick_ray &pick_ray::operator*=(transf const &t) {
    point_ = point_ * t;
    direction_ = direction_ * t;
    return *this;
}

double pick_ray::distance_to(position const &p) const {
    vector const v = p - point_;
    double const along = v % direction_;
    double const d2 = v % v - along * along;
    return d2 > 0.0 ? sqrt(d2) : 0.0;
}

#pragma once
// pick_ray: the line along which the user picks in a view, a point and a direction; it stands
// for the whole line, on both sides of the point. entity_with_ray pairs a picked entity (not
// owned) with the ray that picked it.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class ENTITY;
class transf;

class pick_ray {
    position point_;
    unit_vector direction_;

public:
    // At the origin along (0, 0, 1).
    pick_ray();
    pick_ray(position const &p, unit_vector const &d) : point_(p), direction_(d) {}
    // Along the vector's unit vector (the zero vector for one shorter than resnor).
    pick_ray(position const &p, vector const &d) : point_(p), direction_(normalise(d)) {}

    position point() const { return point_; }
    unit_vector direction() const { return direction_; }
    void set_point(position const &p) { point_ = p; }
    void set_direction(unit_vector const &d) { direction_ = d; }
    void set_direction(vector const &d) { direction_ = normalise(d); }

    pick_ray operator*(transf const &t) const;
    pick_ray &operator*=(transf const &t);

    // The distance from p to the ray's line (to its point when the direction is zero).
    double distance_to(position const &p) const;
};

class entity_with_ray {
    ENTITY *entity_;
    pick_ray ray_;

public:
    entity_with_ray() : entity_(nullptr) {}
    entity_with_ray(ENTITY *e, pick_ray const &r) : entity_(e), ray_(r) {}
    entity_with_ray(ENTITY *e, position const &p, unit_vector const &d) : entity_(e), ray_(p, d) {}

    ENTITY *entity() const { return entity_; }
    void set_entity(ENTITY *e) { entity_ = e; }
    pick_ray ray() const { return ray_; }
    void set_ray(pick_ray const &r) { ray_ = r; }
};

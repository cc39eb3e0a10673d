#pragma once
// ray: a thick half-line fired at entities, with the running record of the hits kept so far.
// The ray parameter of a point is its signed distance along the direction from the root; a
// point is ahead of the ray when its parameter is above minus the radius.

#include <stdio.h>

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"

class ray {
public:
    position root_point;
    unit_vector direction;
    double radius;     // entities within this distance of the ray count as hit
    double max_param;  // parameter of the last hit kept so far
    int hits_wanted;   // the most hits to keep; 0 keeps all
    int hits_found;    // hits in the list after the last merge

    // max_param and hits_found start at 0.
    ray(position const &root, unit_vector const &dir, double radius, int hits_wanted);
    ray(ray const &) = default;
    ray &operator=(ray const &) = default;

    // Replaces the ray by its image (operator* below).
    ray &operator*=(transf const &t);

    // "NULL" for a null ray; otherwise the root, direction and radius, then the record.
    static void debug(ray const *r, FILE *fp);
    void debug(FILE *fp) const { debug(this, fp); }
};

// The transformed root and direction, the radius times the scaling, the same hits_wanted and
// the record cleared; for NULL_REF a plain copy.
ray operator*(ray const &r, transf const &t);

// TRUE when the ray may meet the box widened by the ray's radius: the root lies in that box, or
// the ray crosses it.
int operator&&(ray const &r, box const &b);

// TRUE when the ray crosses the box ahead of it and, once the ray has all the hits it wants, no
// farther along than the last hit kept; the range of ray parameters inside the box goes to
// `range` unless that is NULL_REF. A box with unbounded ranges is crossed as the slabs of its
// bounded ranges allow, and the range is unbounded where the box is.
int rayxbox(ray const &r, box const &b, interval &range = NULL_REF);

#pragma once
// The subdivision setup for the intersection of two surfaces: where a parameter line of one
// surface meets the other, what kind of point lies at a position and in which directions curves
// leave it, how a chain of points is fitted, and what an isolated point becomes. The torus
// pair intersectors use it on their subdivision route.

#include "intersct/kernint/divcon/divcon.h"

class dc_sursur : public dc_setup {
public:
    dc_sursur() = default;
    // With both surfaces and an index of 0 or 1 only that surface is parameterised.
    dc_sursur(surface const &first, surface const &second, int index) : dc_setup(first, second, index) {}
    dc_sursur(dc_sursur const &) = default;
    dc_sursur &operator=(dc_sursur const &) = default;
    // The base's destructor is not virtual: a setup is deleted as its own class (a derived
    // setup through this one).
    virtual ~dc_sursur() = default;

    // The line against the other surface (the region's own copy of it when the region has one).
    curve_surf_int *int_param(dc_param_line const &line, dc_region const &region) override;
    // A new point, or null for type none, a "term" where the surfaces cross, a split point of a
    // surface not used, or a singular normal. NULL_REF parameters are not given.
    dc_point *make_point(position const &pos, par_pos const &uv1, par_pos const &uv2, dc_point_type type) override;
    curve_interp *make_curve_interp(int count, position const *pos, vector const *dir, par_pos const *uv1,
                                    par_pos const *uv2) override;
    // The point record of an isolated point, or null outside the box.
    surf_surf_int *isol_point(dc_neighbour *branch, box const &region) override;
};

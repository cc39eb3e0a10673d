#pragma once
// surface_law_data: a surface as a law item (SURF), with the parameter ranges laws see.

#include "kernel/kernutil/law/law_data.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class law_domain;
class surface;

class surface_law_data : public law_data {
    surface *surface_;  // owned copy; null in the prototype
    interval u_range_;
    interval v_range_;

protected:
    ~surface_law_data() override;

public:
    // A copy of s (none for null) and of both ranges (unbounded for null); the caller keeps s.
    surface_law_data(surface const *s, interval const *u, interval const *v);
    surface const *get_surface() const { return surface_; }
    interval const &u_range() const { return u_range_; }
    interval const &v_range() const { return v_range_; }

    void save() override;
    char const *symbol(int form) override;
    // Surface items keep no cache.
    void set_levels(int, int) {}

    // Position, and [Su, Sv] and [Suu, Suv, Svv] when asked.
    void eval(par_pos const &uv, position &p, vector *d1 = nullptr, vector *d2 = nullptr) const;
    // A new domain of the two ranges (dimension 2); the caller owns it.
    law_domain *domain() const;
    int term_domain(int which, interval &range) const;
    par_pos point_perp(position const &p) const;
    par_pos point_perp(position const &p, par_pos const &guess) const;
    // Nine (u, v) at the quarters of the ranges (new array) and the quarter steps; cones and
    // planes first get ranges of their own, kept in the item.
    par_pos *grid(int &count, par_vec &step);
};

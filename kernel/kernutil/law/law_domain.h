#pragma once
// law_domain: the intervals of a law's inputs on which it is defined, a topology type per
// input (carried, not interpreted) and optional special points.

#include "kernel/kernutil/vector/interval.h"

typedef int interval_topo_type;

class law_domain {
    interval *intervals_;
    interval_topo_type *topologies_;
    int dimension_;
    double *points_;
    int *point_kinds_;
    int point_count_;
    int interval_count_;  // intervals stored; the dimension may be raised past it by set_dim

    law_domain(law_domain const &) = delete;
    law_domain &operator=(law_domain const &) = delete;

public:
    // One infinite interval, no topologies, dimension 1.
    law_domain();
    law_domain(interval range, interval_topo_type topo);
    // n intervals copied; topologies 2 for every input when none are given.
    law_domain(interval *ranges, int n, interval_topo_type *topos);

    // Freed by its owner only (the law that made it, or the caller of a maker of new domains).
    void destroy() { delete this; }

    void set_dim(int n) { dimension_ = n; }
    int dim() const { return dimension_; }
    void set_points(int n, double *points, int *kinds);
    int point_count() const { return point_count_; }
    double const *points() const { return points_; }
    int const *point_kinds() const { return point_kinds_; }
    interval_topo_type topology(int i) const;

    // Bounds of input i; an input beyond the stored intervals reads the last one stored.
    double greatest_lower_bound(int i) const;
    double least_upper_bound(int i) const;
    interval const &range(int i) const;

    // Tests of the first interval.
    bool bounded_below() const;
    bool bounded_above() const;
    bool finite() const;

    // New text (delete[] by the caller): the bounds of dimension 1 or 2; other dimensions
    // print the bounds of each stored interval in turn.
    char *string() const;

protected:
    ~law_domain();
};

#pragma once
// Open_set: sorted, disjoint intervals inside a fixed range; the root finder records in one
// the pieces it has explored and in another the roots it has found. Membership reads the
// process-wide ROOT_TOL_X, so its meaning changes during a root search.

class Open_interval {
public:
    double low;
    double high;
    Open_interval *next;
    Open_interval(double lo, double hi) : low(lo), high(hi), next(nullptr) {}
};

class Open_set {
    double max_;
    double min_;
    Open_interval *first_;

    // Deletes the intervals from `from` up to (not including) `to`.
    static void delete_run(Open_interval *from, Open_interval *to);

public:
    Open_set(double low, double high);
    ~Open_set();
    Open_set(Open_set const &) = delete;
    Open_set &operator=(Open_set const &) = delete;

    // Adds the interval between a and b (either order), clipped to the range, merging.
    void add(double a, double b);
    // The first interval that holds x or lies within ROOT_TOL_X of it, or null.
    Open_interval *in(double x) const;
    // The last interval of the leading run whose high ends are at most x, or null.
    Open_interval *before(double x) const;
    // The first interval whose low end is at least x, or null.
    Open_interval *after(double x) const;
    int parts() const;
    // New array (delete[] by the caller) of the intervals' midpoints in order.
    double *mid_points() const;
    // Midpoint and width of the gap between the first two intervals (0 with fewer).
    double hole() const;
    double hole_size() const;
    // One interval reaching both ends of the range within ROOT_TOL_X.
    int is_full() const;
    void print() const;
    Open_interval *first() const { return first_; }
};

#pragma once
// discontinuity_info: the parameters at which a curve definition (or one parameter direction of
// a surface definition) has a discontinuous first, second or third derivative, with the period
// of a periodic definition.
//
// One owned array holds the three groups in order (first, then second, then third order);
// each group is sorted, and no parameter occurs twice anywhere: values closer than the
// B-spline knot tolerance count as the same parameter, whatever their groups. Values are kept
// unreduced; a probe is reduced into the period before it is compared.
//
// Held by value inside definitions moved as raw bytes: plain data and one owned pointer, deep
// copied.

#include "kernel/kernutil/vector/null_ref.h"

class discontinuity_info {
    int n_first;
    int n_second;
    int n_third;
    double *values;       // null when all counts are 0
    double period_value;  // 0 when not periodic

    // A probe reduced into [smallest value, smallest value + period - knot tolerance].
    double base_param(double t) const;
    int total() const { return n_first + n_second + n_third; }
    // The index of the first value within the knot tolerance of t (reduced), or -1.
    int find(double t) const;
    int *count_of(int order);

public:
    discontinuity_info();
    // A NULL_REF source gives the empty object.
    discontinuity_info(discontinuity_info const &other);
    ~discontinuity_info();
    // A NULL_REF source clears the values and keeps the period.
    discontinuity_info &operator=(discontinuity_info const &other);

    // No values; the period stays.
    void reset();
    // p when above resnor, else 0.
    void set_periodic(double p);
    double period() const { return period_value; }

    // The count and the start of the group of that order (1, 2 or 3); else 0 and null.
    double const *discontinuities(int &n, int order) const;
    // The order of the group holding t, 0 when none.
    int discontinuous_at(double t) const;
    // Inserts t into the group of that order (1, 2 or 3 only), unless t is present already.
    void add_discontinuity(double t, int order);
    void remove_discontinuity(double t);
    // Every value of other, group by group (values present here in any group are skipped).
    void merge(discontinuity_info const &other);
    void shift(double d);
    // Every value v becomes a v + b; each group stays sorted.
    void reparam(double a, double b);
    // Negates every value and reverses each group.
    void negate();
    // Removes and returns the values below t (the result has period 0); this object keeps
    // those above t and its period.
    discontinuity_info split(double t);

    // The three groups, each as its count and values and a newline; the period is not saved.
    void save() const;
    // For a newly made object.
    void restore();
};

// The sentinel passed as NULL_REF for omitted discontinuities.
template <>
discontinuity_info &null_ref_object<discontinuity_info>();

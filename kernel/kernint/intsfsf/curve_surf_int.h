#pragma once
// The record of one intersection of a curve with a surface, taken from its own free list, and
// the bounds that pass the ends of a bounded curve into such an intersection.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"

class curve;

// What a caller attaches to a curve-surface record; the record owns and deletes it.
class curve_surf_userdata {
public:
    curve_surf_userdata() = default;
    curve_surf_userdata(curve_surf_userdata const &) = default;
    virtual ~curve_surf_userdata();
};

class curve_surf_int {
public:
    curve_surf_int *next;
    position point;
    double param;      // on the curve
    par_pos uv;        // on the surface
    int32_t fuzzy;     // true: the curve stays within tolerance over low_param..high_param
    double low_param;
    double high_param;
    int32_t low_rel;   // curve_surf_rel on the side of lower curve parameter
    int32_t high_rel;
    curve_surf_userdata *user_data;

    static void *operator new(size_t size);
    static void operator delete(void *p);

    // An unknown high relation is derived from the low one: inside and outside swap, any
    // other value is copied.
    curve_surf_int(curve_surf_int *next, position const &pt, double t, curve_surf_rel low,
                   curve_surf_rel high = cur_surf_unknown);
    // Every field but next and user_data, which become null.
    curve_surf_int(curve_surf_int const &other);
    curve_surf_int &operator=(curve_surf_int const &) = delete;
    ~curve_surf_int();

    void debug(FILE *fp) const;
};

class curve_bounds {
public:
    position start_point;
    double start_param;
    int32_t start_kind;  // curve_bound_kind
    position end_point;
    double end_param;
    int32_t end_kind;

    // A given end is "on" when its flag is nonzero, else "off"; an absent one "no bound".
    curve_bounds(int on_start, position const *start, double start_t, int on_end, position const *end, double end_t);
    // A given end is "unknown".
    curve_bounds(position const *start, double start_t, position const *end, double end_t);
    // The ends found on the curve; an absent end is the end of its range. The end parameter
    // follows the start on a periodic or closed curve.
    curve_bounds(curve const &cur, position const *start, position const *end);
    curve_bounds(curve_bounds const &other) = default;

    void debug(FILE *fp) const;
};

// The sentinel passed as NULL_REF for omitted bounds: both ends "no bound".
template <>
curve_bounds &null_ref_object<curve_bounds>();

// Prints bounds, "NULL" when there are none.
void debug_curve_bounds(curve_bounds const *b, FILE *fp);

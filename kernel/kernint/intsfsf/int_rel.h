#pragma once
// The kinds and relations that intersection records carry, and their printed names.
// Stored as 32-bit integers.

#include <stdint.h>

enum surf_int_kind : int32_t { int_normal = 0, int_tangent = 1, int_antitangent = 2 };

enum surf_int_containment : int32_t {
    surf_unknown = 0,
    surf_inside = 1,
    surf_outside = 2,
    surf_coincident = 3,
    surf_keep = 4,
    surf_discard = 5
};

enum curve_surf_rel : int32_t {
    cur_surf_unknown = 0,
    cur_surf_inside = 1,
    cur_surf_outside = 2,
    cur_surf_in_tangent = 3,
    cur_surf_out_tangent = 4,
    cur_surf_coincident = 5,
    cur_surf_dummy_coin = 6
};

enum curve_bound_kind : int32_t { bound_none = 0, bound_unknown = 1, bound_off = 2, bound_on = 3 };

enum curve_curve_rel : int32_t { cur_cur_unknown = 0, cur_cur_normal = 1, cur_cur_tangent = 2, cur_cur_coincident = 3 };

// Printed names, indexed by the stored value; out-of-range values print "?".
char const *surf_int_kind_name(int k);
char const *surf_int_containment_name(int k);
char const *curve_surf_rel_name(int k);
char const *curve_bound_kind_name(int k);
char const *curve_curve_rel_name(int k);

/*
 * Translates the stored relation and kind numbers of intersection records into the words used in
 * debug output. Each public function passes its own table to one range-checked lookup.
 */
#include "kernel/kernint/intsfsf/int_rel.h"

namespace {
// N is deduced from the table, so the range check follows when a name is added.
template <int N>
char const *pick(char const *const (&names)[N], int k) {
    return k >= 0 && k < N ? names[k] : "?";
}
// Entries must stay in the order of the enum values: cur_surf_in_tangent is 3 and finds
// "in-tangent" at index 3.
char const *const kind_names[] = {"normal", "tangent", "antitangent"};
char const *const containment_names[] = {"unknown", "inside", "outside", "coincident", "keep", "discard"};
char const *const cs_rel_names[] = {"unknown",    "inside",     "outside",   "in-tangent",
                                    "out-tangent", "coincident", "dummy-coin"};
char const *const bound_names[] = {"no bound", "unknown", "off", "on"};
char const *const cc_rel_names[] = {"unknown", "normal", "tangent", "coincident"};
}  // namespace

char const *surf_int_kind_name(int k) { return pick(kind_names, k); }
char const *surf_int_containment_name(int k) { return pick(containment_names, k); }
char const *curve_surf_rel_name(int k) { return pick(cs_rel_names, k); }
char const *curve_bound_kind_name(int k) { return pick(bound_names, k); }
char const *curve_curve_rel_name(int k) { return pick(cc_rel_names, k); }

#pragma once
// The clean-up of a raw curve-surface intersection list: each record's range of uncertainty
// and fuzzy flag, the limits of the curve bounds (coincident stretches, periodic and closed
// curves) and of the box. Every operation takes the head of a list and answers the new head
// (null for an empty list); records dropped are deleted.

#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/box.h"

class curve;
class surface;
class option_header;

// A list being built or cleaned up: a raise deletes its records; release() hands it on.
struct curve_surf_list_owner {
    curve_surf_int *list = nullptr;
    curve_surf_list_owner() = default;
    explicit curve_surf_list_owner(curve_surf_int *l) : list(l) {}
    curve_surf_list_owner(curve_surf_list_owner const &) = delete;
    curve_surf_list_owner &operator=(curve_surf_list_owner const &) = delete;
    ~curve_surf_list_owner();
    curve_surf_int *release() {
        curve_surf_int *l = list;
        list = nullptr;
        return l;
    }
};

// Each operation below that takes a list owns it: a raise part-way deletes what it held.
// The whole clean-up: fuzz, then the bounds, then the box (NULL_REF: none).
curve_surf_int *cleanup_list(curve_surf_int *list, curve const &cu, surface const &sf, curve_bounds const &bounds,
                             box const &region = NULL_REF);
// The fuzz of one tangent record; other records are left alone.
void set_int_fuzz(curve_surf_int *rec, curve const &cu, surface const &sf);
// set_int_fuzz on every record, then records whose fuzzy ranges overlap are merged.
curve_surf_int *set_int_list_fuzz(curve_surf_int *list, curve const &cu, surface const &sf);
// A list that a periodic or closed curve produced, put into parameter order.
curve_surf_int *adjust_periodic_list(curve_surf_int *list, curve const &cu);
// The list of a curve lying wholly on the surface.
curve_surf_int *construct_coincidence_list(box const &region, curve_bounds const &bounds);
// Each "unknown" bound becomes "on" when its point lies in the box and on the surface, else
// "off". NULL_REF bounds raise NO_CURVE_BOUNDS.
void fill_in_rels(curve_bounds &bounds, box const &region, surface const &sf);
// True when the record lies in the box (a fuzzy record: when its range's box meets it).
bool test_cs_int_in_box(curve_surf_int const *rec, curve const &cu, box const &region);
// The same intersections on the reversed curve, and with the reversed surface.
curve_surf_int *int_reverse_curve(curve_surf_int *list);
curve_surf_int *int_reverse_surface(curve_surf_int *list);
// Intersectors end with these; the trimming itself is done once, by cleanup_list.
curve_surf_int *trim_to_range(curve_surf_int *list, curve_bounds const &bounds, double period);
curve_surf_int *trim_to_box(curve_surf_int *list, box const &region);

// The steps of cleanup_list, for the intersectors that need one alone.
curve_surf_int *trim_list_to_bounds(curve_surf_int *list, curve_bounds const &bounds, curve const &cu);
curve_surf_int *trim_list_to_box(curve_surf_int *list, curve const &cu, box const &region);
curve_surf_int *fixup_param_reordering(curve_surf_int *list, double s, double e, double period);

// Deletes every record of the list.
void delete_curve_surf_list(curve_surf_int *list);
// The title, then " empty" or one tabbed line per record, on the debug file.
void debug_curve_surf_list(char const *title, curve_surf_int const *list);

// "fuzz#y_angle" (double, 0.5): a transversal crossing whose sine is below it is fuzzy.
option_header &fuzzy_angle_option();
void curve_surf_cleanup_anchor();

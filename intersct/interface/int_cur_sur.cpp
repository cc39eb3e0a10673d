/*
 * Solves a curve against a surface over the stretch of the curve that the bounds leave, then
 * filters the records by the box if one is given.
 */
#include "intersct/interface/int_cur_sur.h"

#include "intersct/kernint/cusf/csi.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

curve_surf_int *int_cur_sur(curve const &cu, surface const &sf, curve_bounds &bounds, box const &region) {
    interval const whole = cu.param_range();
    double t0 = bounds.start_param, t1 = bounds.end_param;
    // null marks an end without a parameter; each end is filled in on its own, so the bounds may
    // limit one side only.
    if (t0 == null)
        t0 = whole.start_pt();
    if (t1 == null)
        t1 = whole.end_pt();
    curve_surf_int *list = d3_cu_sf_int(cu, interval(t0, t1), sf, NULL_REF, resabs, 0.0);
    if (is_null_ref(region))
        return list;
    // Only the records inside the box, order kept.
    curve_surf_int *head = nullptr, **tail = &head;
    while (list) {
        curve_surf_int *r = list;
        list = list->next;
        // Cleared so that the last kept record ends the list and a dropped one is cut off from the
        // rest.
        r->next = nullptr;
        if (r->point << region) {
            *tail = r;
            tail = &r->next;
        } else
            delete r;
    }
    return head;
}

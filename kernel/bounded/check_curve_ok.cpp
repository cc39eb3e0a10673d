/*
 * Descends the span tree of a temporary bounded curve over an intersection curve and stops at the
 * first span whose tangent cone is unusable. A span passes when its cone has an axis and neither
 * half angle exceeds wide_cone; a wider one is halved and its two parts tested instead, so the
 * tree is refined only where the curve turns strongly.
 */
#include "kernel/bounded/check_curve_ok.h"

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/bounded/span.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The half angle above which a span is looked at more closely.
double const wide_cone = 0.3;

SPAN *first_bad_span(SPAN *s, int &subdivisions) {
    // A cone without a direction has an axis of length zero and a usable one has length one, so
    // 0.5 separates the two.
    if (s->cone_axis().len_sq() < 0.5)
        return s;
    if (s->cone_angle_lower() > wide_cone || s->cone_angle_upper() > wide_cone) {
        // A span too short to halve any further cannot be subdivided.
        if (s->range().length() <= resnor || !s->subdivide())
            return s;
        ++subdivisions;
        if (SPAN *bad = first_bad_span(s->sub_span0(), subdivisions))
            return bad;
        return first_bad_span(s->sub_span1(), subdivisions);
    }
    return nullptr;
}

}  // namespace

int check_curve_ok(curve const &c, interval &range) {
    if (!CUR_is_intcurve(c))
        return 1;
    int subdivisions = 0;
    int ok = 1;
    interval bad_range;
    {
        // The bounded curve owns the tree that bad points into, so the range is copied out before
        // this block ends.
        BOUNDED_CURVE bc(&c, c.param_range());
        if (SPAN *bad = first_bad_span(bc.root(), subdivisions)) {
            ok = 0;
            bad_range = bad->range();
        }
    }
    if (!ok && !is_null_ref(range))
        range = bad_range;
    if (curve_module_header.level >= DEBUG_DETAILS && debug_file_ptr != nullptr) {
        obri_fprintf(debug_file_ptr, "Curve is %sok\n", ok ? "" : "not ");
        obri_fprintf(debug_file_ptr, "\n");
        c.debug(">", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "Number of leaves checked: %d\n", subdivisions);
        if (!ok && !is_null_ref(range)) {
            obri_fprintf(debug_file_ptr, "Dodgy region is in ");
            bad_range.debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
    }
    return ok;
}

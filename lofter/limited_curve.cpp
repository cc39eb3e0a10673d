/*
 * Gives a coedge's geometry as a free-standing curve, owned by the caller, that runs and ends as
 * the coedge does.
 */
#include "lofter/limited_curve.h"

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "lofter/skin_debug.h"

curve *zk_limited_coedge_curve(COEDGE *coedge) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "zk_limited_coedge_curve called.\n");
    if (coedge == nullptr || coedge->edge() == nullptr)
        return nullptr;
    EDGE *edge = coedge->edge();
    curve *copy = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (edge->geometry() != nullptr) {
            copy = edge->geometry()->equation().make_copy();
            // The curve runs with the coedge only when both senses agree. For a reversed coedge on
            // a forward edge of range [0, 2], the copy is negated and limited to [-2, 0].
            if (coedge->sense() != edge->sense())
                copy->negate();
            interval range = edge->param_range();
            if (coedge->sense())
                range = -range;
            copy->limit(range);
        } else {
            copy = new degenerate_curve(edge->start_pos());
        }
    // Frees a half-made copy on an error.
    EXCEPTION_CATCH(false)
        delete copy;
        copy = nullptr;
    EXCEPTION_END
    return copy;
}

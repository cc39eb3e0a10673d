/*
 * Builds a helix as the twisted offset of a straight wire. The axis becomes a temporary wire body,
 * the radius a constant distance law and the pitch a linear twist law, and the planar wire offset
 * does the rest. The edge handed back is the one of the first coedge in the offset body.
 */
#include "offset/zk_husk/cur_off/edge_helix.h"

#include <math.h>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/zk_husk/api/api_history.h"
#include "offset/zk_husk/cur_off/wire_offset.h"
#include "outside/buildkit/make_wire.h"

namespace {

constexpr double two_pi = 6.2831853071796;

// Raises the error of a failed outcome.
void check(outcome const &o) {
    if (!o.ok())
        sys_error(o.error_number());
}

}  // namespace

outcome api_edge_helix(position const &axis_start, position const &axis_end, vector const &start_direction,
                       double radius, double thread_distance, int right_handed, EDGE **helix_edge) {
    API_BEGIN
        vector const axis = axis_end - axis_start;
        // With the axis along z and the start direction along x this points along -y, the normal
        // of the plane holding both. Its length grows with that of the axis, hence the comparison
        // relative to the axis length.
        vector const across = start_direction * axis;
        // No twist rate, or no plane through the axis and the start direction.
        if (fabs(thread_distance) < resabs || across.len() <= resnor * axis.len() || axis.len() < resabs)
            sys_error(API_FAILED);
        unit_vector const N = normalise(across);
        position const pts[2] = {axis_start, axis_end};
        BODY *axis_body = nullptr;
        check(api_make_wire(nullptr, 2, pts, axis_body));
        law_use dist(new constant_law(radius));
        law_use x(new identity_law(0, 'X'));
        // A thread distance of 2 gives a rate of pi per unit, so a length of 2 makes one full
        // turn.
        law_use rate(new constant_law(two_pi / thread_distance));
        law_use turn(new times_law(rate.get(), x.get()));
        // A left-handed helix turns by the negated angle. For a right-handed one turn and twist
        // hold the same law, so twist takes a share of its own.
        law_use twist(right_handed ? law_share(turn.get()) : new negate_law(turn.get()));
        BODY *offset = nullptr;
        outcome const made = api_offset_planar_wire(axis_body, dist.get(), twist.get(), N, offset, 0, 1);
        // The temporary axis goes before the offset's outcome is looked at, so a failed offset
        // does not leave it behind.
        check(api_del_entity(axis_body));
        check(made);
        EDGE *edge = nullptr;
        if (offset && offset->lump() && offset->lump()->shell() && offset->lump()->shell()->wire() &&
            offset->lump()->shell()->wire()->coedge())
            edge = offset->lump()->shell()->wire()->coedge()->edge();
        if (!edge)
            sys_error(API_FAILED);
        // A null helix_edge is allowed; the body is then made without reporting its edge.
        if (helix_edge)
            *helix_edge = edge;
        result = outcome(0);
    API_END
    return result;
}

/*
 * Boxes the listed entities by kind and joins the boxes into one. Every entity goes through
 * box_of, which takes its transform from placement and hands it to the box routine for its kind,
 * so the boxes share one frame before they are joined. The corners of the union are turned back to
 * model space only at the end.
 */
#include "kernel/geomhusk/entity_box.h"

#include "kernel/geomhusk/geomhusk_errmod.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/geomhusk/wcs.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"

namespace {

// From the entity's own coordinates to the frame asked for.
transf placement(ENTITY *e, WCS *wcs) {
    // A product of transforms applies the left one first: the entity goes to model space by its
    // owner's transform, then into the WCS. Swapping the factors would misplace entities of a
    // moved body.
    transf t = get_owner_transf(e);
    if (wcs)
        t = t * wcs->to_wcs();
    return t;
}

// Whether e is of a boxed kind; its box then goes into b.
bool box_of(ENTITY *e, WCS *wcs, box &b) {
    // Worked out before the kind is known, so e must be a real entity even when its kind turns out
    // not to be boxed.
    transf const t = placement(e, wcs);
    if (is_BODY(e))
        b = get_body_box(static_cast<BODY *>(e), &t);
    else if (is_LUMP(e))
        b = get_lump_box(static_cast<LUMP *>(e), &t);
    else if (is_SHELL(e))
        b = get_shell_box(static_cast<SHELL *>(e), &t);
    else if (is_SUBSHELL(e))
        b = get_subshell_box(static_cast<SUBSHELL *>(e), &t);
    else if (is_FACE(e))
        b = get_face_box(static_cast<FACE *>(e), &t);
    else if (is_LOOP(e))
        b = get_loop_box(static_cast<LOOP *>(e), &t);
    else if (is_WIRE(e))
        b = get_wire_box(static_cast<WIRE *>(e), &t);
    else if (is_EDGE(e))
        b = get_edge_box(static_cast<EDGE *>(e), &t);
    else
        return false;
    return true;
}

}  // namespace

outcome get_entity_box(ENTITY_LIST const &list, WCS *wcs, position &low, position &high) {
    // Set ahead of the api block, so that the early failures leave defined corners.
    low = high = position(0.0, 0.0, 0.0);
    API_BEGIN
        box total;
        bool any = false;
        for (int i = 0; i < list.count(); ++i) {
            ENTITY *e = list[i];
            // Slots of removed entries hold a marker, not an entity, and must be passed over
            // before anything reads e.
            if (e == nullptr || e == LIST_ENTRY_DELETED)
                continue;
            box b;
            if (!box_of(e, wcs, b))
                continue;
            // The first box is taken as it stands, so the union does not depend on what a default
            // box holds.
            total = any ? total | b : b;
            any = true;
        }
        if (!any)
            result = outcome(NOT_VALID_ENTITY);
        else if (!total.empty()) {
            // The corners of the box aligned with the WCS, given in model space.
            low = to_model(wcs, total.low());
            // Under a turned WCS high need not exceed low in each coordinate. With the WCS turned
            // 90 degrees about z, the WCS corner (1, 2, 3) becomes (-2, 1, 3) in the model.
            high = to_model(wcs, total.high());
        }
    API_END
    return result;
}

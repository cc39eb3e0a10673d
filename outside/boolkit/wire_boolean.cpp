/*
 * Unites two wire bodies by handing the tool's wires and lumps over to the blank; no intersections
 * are computed and no wires are joined to each other. All checks come before the first change. The
 * tool is then brought into the blank's frame, its two lists are appended to the blank's, and the
 * emptied tool is discarded.
 */
#include "outside/boolkit/wire_boolean.h"

#include "kernel/kerndata/geometry/entity_transform.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/boolkit/boolkit_errmod.h"

namespace {

// Wires under the body, or lumps whose shells hold wires and no faces (a trimmed offset keeps
// each wire in a shell of its own, and may keep an empty lump).
bool wire_body(BODY const *b) {
    // A body with neither wires nor lumps is turned down, while a lump without shells passes.
    if (!b || (!b->wire() && !b->lump()))
        return false;
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *s = l->shell(); s; s = s->next())
            if (s->face_list() || s->subshell())
                return false;
    return true;
}

}  // namespace

void do_boolean(BODY *tool, BODY *blank, BOOL_TYPE type) {
    if (type != UNION)
        sys_error(BOOL_TYPE_UNKNOWN);
    if (!wire_body(tool) || !wire_body(blank) || tool == blank)
        sys_error(BOOL_NOT_WIRE_BODIES);
    // The frame change must precede the handover, while the tool still owns its wires and lumps.
    change_body_trans(tool, blank->transform(), 0);
    WIRE *last = blank->wire();
    while (last && last->next_in_list())
        last = last->next_in_list();
    for (WIRE *w = tool->wire(), *next = nullptr; w; w = next) {
        // The successor is saved because the link is cleared before the wire is appended.
        next = w->next_in_list();
        w->set_next(nullptr);
        w->set_body(blank);
        if (last)
            last->set_next(w);
        else
            blank->set_wire(w);
        last = w;
    }
    // The tool lets go of the list before it is lost, as the wires now belong to the blank.
    tool->set_wire(nullptr);
    LUMP *end = blank->lump();
    while (end && end->next())
        end = end->next();
    for (LUMP *l = tool->lump(), *next = nullptr; l; l = next) {
        next = l->next();
        l->set_next(nullptr);
        l->set_body(blank);
        if (end)
            end->set_next(l);
        else
            blank->set_lump(l);
        end = l;
    }
    tool->set_lump(nullptr);
    tool->lose();
    reset_boxes(blank);
}

#include "outside/boolkit/wire_boolean.h"

#include "kernel/kerndata/geometry/entity_transform.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/boolkit/boolkit_errmod.h"

namespace {

bool wire_body(BODY const *b) { return b && b->lump() == nullptr && b->wire() != nullptr; }

}  // namespace

void do_boolean(BODY *tool, BODY *blank, BOOL_TYPE type) {
    if (type != UNION)
        sys_error(BOOL_TYPE_UNKNOWN);
    if (!wire_body(tool) || !wire_body(blank) || tool == blank)
        sys_error(BOOL_NOT_WIRE_BODIES);
    change_body_trans(tool, blank->transform(), 0);
    WIRE *last = blank->wire();
    while (last->next_in_list())
        last = last->next_in_list();
    for (WIRE *w = tool->wire(), *next = nullptr; w; w = next) {
        next = w->next_in_list();
        w->set_next(nullptr);
        w->set_body(blank);
        last->set_next(w);
        last = w;
    }
    tool->set_wire(nullptr);
    tool->lose();
    reset_boxes(blank);
}

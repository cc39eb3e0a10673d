/*
 * Gathers a wire's coedges by following links through a growing list, then picks edges from that
 * result, so the order of the edges follows the walk over the coedges.
 */
#include "kernel/geomhusk/zk_wire_parts.h"

#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"

void zk_get_coedges_of_wire(WIRE *w, ENTITY_LIST &list) {
    COEDGE *const first = w ? w->coedge() : nullptr;
    if (first == nullptr)
        return;
    // A walk list of its own: the caller's list may already hold some of the coedges.
    ENTITY_LIST walk;
    walk.add(first);
    // count() is read afresh on each pass because the body appends neighbours; the walk ends when
    // no new coedge turns up.
    for (int i = 0; i < walk.count(); ++i) {
        auto *c = static_cast<COEDGE *>(walk[i]);
        list.add(c);
        walk.add(c->next());
        walk.add(c->previous());
        walk.add(c->partner());
    }
}

void zk_get_edges_of_wire(WIRE *w, ENTITY_LIST &list) {
    EXCEPTION_BEGIN
        ENTITY_LIST coedges;
    EXCEPTION_TRY
        zk_get_coedges_of_wire(w, coedges);
        for (int i = 0; i < coedges.count(); ++i) {
            auto *c = static_cast<COEDGE *>(coedges[i]);
            EDGE *e = c->edge();
            // An edge names one coedge as its own, so an edge shared by three partners is added
            // for that one and passed over for the other two.
            if (e && e->coedge() == c)
                list.add(e);
        }
    EXCEPTION_CATCH(true)
        coedges.clear();
    EXCEPTION_END
}

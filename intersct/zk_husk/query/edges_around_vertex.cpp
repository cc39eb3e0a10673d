#include "intersct/zk_husk/query/edges_around_vertex.h"

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/list/entity_list.h"

namespace {

bool at(EDGE const *e, VERTEX const *v) { return e && (e->start() == v || e->end() == v); }

}  // namespace

void zk_q_edges_around_vertex(VERTEX *vertex, ENTITY_LIST *edges) {
    if (vertex == nullptr || edges == nullptr)
        return;
    // A list of our own is the work list, so that the caller's may hold other entities.
    ENTITY_LIST work;
    int const own = vertex->count_edges();
    for (int i = 0; i < own; ++i)
        if (EDGE *e = vertex->edge(i))
            work.add(e);
    for (int i = 0; i < work.count(); ++i) {
        EDGE *e = static_cast<EDGE *>(work[i]);
        if (e == nullptr)
            continue;
        for (partner_walk w(e->coedge()); !w.done(); w.advance()) {
            COEDGE *c = w.current();
            // The coedge leaving the vertex after one arriving, and the one arriving before one
            // leaving; both ends for an edge closed on the vertex.
            if (c->end() == vertex && c->next() && at(c->next()->edge(), vertex))
                work.add(c->next()->edge());
            if (c->start() == vertex && c->previous() && at(c->previous()->edge(), vertex))
                work.add(c->previous()->edge());
        }
    }
    for (int i = 0; i < work.count(); ++i)
        if (work[i])
            edges->add(work[i]);
}

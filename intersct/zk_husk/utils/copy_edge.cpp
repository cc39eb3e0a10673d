/*
 * Makes free-standing copies of an edge, and of a coedge by way of its edge. copy_edge_to_edge
 * builds the curve, then the vertices, then the edge, and sets its output last, so that it stays
 * null if a step fails. The coedge copy calls it without a transform.
 */
#include "intersct/zk_husk/utils/copy_edge.h"

#include <memory>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"

namespace {

VERTEX *copy_vertex(VERTEX *v, transf const &t) {
    if (v == nullptr)
        return nullptr;
    APOINT *p = v->geometry();
    return new VERTEX(p ? new APOINT(is_null_ref(t) ? p->coords() : p->coords() * t) : nullptr);
}

}  // namespace

void copy_edge_to_edge(EDGE *&copy, EDGE *edge, transf const &t) {
    copy = nullptr;
    if (edge == nullptr)
        return;
    // The curve first: it is the part that may raise, before any entity is made.
    std::unique_ptr<curve> moved;
    // trans_curve gets no sense here: the curve keeps its own direction and the new edge takes
    // over the old edge's sense.
    if (CURVE const *ce = edge->geometry())
        moved.reset(ce->trans_curve(t));
    interval const range = static_cast<EDGE const *>(edge)->param_range();
    VERTEX *start = copy_vertex(edge->start(), t);
    VERTEX *end = edge->end() == edge->start() ? start : copy_vertex(edge->end(), t);
    EDGE *e = new EDGE(start, end, moved ? make_curve(*moved) : nullptr, edge->sense());
    // Transforms keep every curve parameter, so the range carries over unchanged.
    if (moved && range.finite())
        e->set_param_range(range);
    copy = e;
}

void zk_copy_coedge_to_coedge(COEDGE *&to, COEDGE *from, module_debug &module) {
    if (module.level >= DEBUG_FLOW && debug_file_ptr)
        obri_fprintf(debug_file_ptr, "zk_copy_coedge_to_coedge called..\n");
    // The old value of to is printed, so the caller must have set it beforehand.
    if (module.level >= DEBUG_DETAILS && debug_file_ptr) {
        obri_fprintf(debug_file_ptr, "\tcoedge_to : %p\n", (void *)to);
        obri_fprintf(debug_file_ptr, "\tcoedge_from : %p\n", (void *)from);
    }
    EDGE *edge = nullptr;
    // A null from still gives a coedge, with no edge and sense 0.
    copy_edge_to_edge(edge, from ? from->edge() : nullptr, NULL_REF);
    to = new COEDGE(edge, from ? from->sense() : 0, nullptr, nullptr);
}

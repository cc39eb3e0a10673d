/*
 * Cuts one edge in two at a given vertex and threads a new coedge into each loop or wire that runs
 * along it. The parameter test turns a curve parameter into the edge's own and tells whether it
 * falls within the edge; the cut then divides the range at that value. The order matters: refusals
 * come first, the old range, end vertex and coedges are noted next, and only then are the edges
 * changed and the coedges relinked.
 */
#include "outside/boolkit/split_edge.h"

#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/boolkit_errmod.h"

bool zk_param_inside_edge(EDGE const *edge, double tc, double &t) {
    curve const &c = edge->geometry()->equation();
    interval const range = edge->param_range();
    // An edge reversed on its curve counts the parameter backwards: curve parameter 3 is -3 on the
    // edge, and the range is in the edge's terms.
    t = edge->sense() ? -tc : tc;
    // With period 6.28 and range 5 to 7, 0.5 becomes 6.78 and is inside; 2 becomes 8.28, drops
    // back to 2 and fails the final test.
    if (c.periodic()) {
        double const period = c.param_period();
        while (t < range.start_pt())
            t += period;
        while (t > range.end_pt())
            t -= period;
    }
    // Dividing by the speed turns the length resabs into a parameter margin: at speed 10 it is a
    // tenth of resabs. A speed near zero would blow the margin up, so resabs itself is used there.
    double const speed = c.eval_deriv(tc).len();
    double const tol = speed > resnor ? resabs / speed : resabs;
    return t > range.start_pt() + tol && t < range.end_pt() - tol;
}

void zk_split_edge_at_vertex(EDGE *edge, VERTEX *vertex, ENTITY_LIST &new_coedges) {
    if (edge == nullptr || edge->start() == nullptr || edge->end() == nullptr || edge->coedge() == nullptr)
        sys_error(BOOL_BAD_EDGE);
    // An edge without curve is a point (a section shrunk to one): it is cut into two points at
    // the vertex, which must lie there. Any other edge without curve cannot be cut.
    bool const point = edge->geometry() == nullptr;
    if (point && (edge->start_pos() - edge->end_pos()).len() > resabs)
        sys_error(BOOL_BAD_EDGE);
    if (vertex == nullptr || vertex->geometry() == nullptr)
        sys_error(BOOL_VERTEX_OFF_EDGE);
    position const p = vertex->geometry()->coords();
    if (point && (edge->start_pos() - p).len() > resabs)
        sys_error(BOOL_VERTEX_OFF_EDGE);
    interval range;
    double t = 0.0;
    if (!point) {
        curve const &c = edge->geometry()->equation();
        double const tc = c.param(p);
        if ((c.eval_position(tc) - p).len() > resabs)
            sys_error(BOOL_VERTEX_OFF_EDGE);
        range = edge->param_range();
        if (!zk_param_inside_edge(edge, tc, t))
            sys_error(BOOL_VERTEX_OFF_EDGE);
    }

    VERTEX *end = edge->end();
    std::vector<COEDGE *> coedges;
    COEDGE *first = edge->coedge();
    // The walk ends at a null partner or on coming back to the first coedge. The list is complete
    // before any new coedge is made.
    for (COEDGE *ce = first; ce; ce = ce->partner()) {
        coedges.push_back(ce);
        if (ce->partner() == first)
            break;
    }

    edge->set_end(vertex);
    if (!point)
        edge->set_param_range(interval(range.start_pt(), t));
    // Both edges share curve and sense, so one parameter divides the range: 0 to 10 cut at 4
    // leaves 0 to 4 on the edge and 4 to 10 on the piece.
    auto *piece = new EDGE(vertex, end, edge->geometry(), edge->sense());
    if (!point)
        piece->set_param_range(interval(t, range.end_pt()));
    // The edge no longer touches its old end, so that vertex's link moves to the piece. A closed
    // edge still starts there, so its link stays and one to the piece is added.
    if (end != edge->start() && end->edge_linked(edge)) {
        end->delete_edge(edge);
        end->add_edge(piece);
    } else if (end == edge->start()) {
        end->add_edge(piece);
    }
    if (vertex->edge() == nullptr && vertex->count_edges() == 0)
        vertex->add_edge(edge);
    split_attrib(edge, piece);

    // An open wire's end coedge points to itself; a one-coedge ring does too, but its edge is
    // closed.
    bool const ring = end == edge->start();
    for (COEDGE *ce : coedges) {
        auto *nc = new COEDGE(piece, ce->sense(), nullptr, nullptr);
        nc->set_owner(ce->owner());
        if (ce->geometry())
            nc->set_geometry(ce->geometry());
        // The order becomes ce, nc, next. In a one-coedge ring next is ce itself, so the two end
        // up pointing at each other; at a wire's open end nc takes over the self-pointer that
        // marks the end.
        if (ce->sense() == 0) {
            COEDGE *next = ce->next();
            bool const open_end = next == ce && !ring;
            nc->set_next(open_end ? nc : next);
            nc->set_previous(ce);
            if (next && !open_end)
                next->set_previous(nc);
            ce->set_next(nc);
        } else {
            // A reversed coedge meets the far piece first, so the order is prev, nc, ce. prev has
            // to be read before ce's back link is overwritten.
            COEDGE *prev = ce->previous();
            bool const open_end = prev == ce && !ring;
            nc->set_previous(open_end ? nc : prev);
            nc->set_next(ce);
            if (prev && !open_end)
                prev->set_next(nc);
            ce->set_previous(nc);
        }
        split_attrib(ce, nc);
        new_coedges.add(nc);
        reset_boxes(ce);
    }
}

/*
 * Finds the wire of a body and answers questions about the chain of coedges it starts. Two ways of
 * reaching coedges are used: the end-point and degeneracy queries walk along next links alone,
 * while counting gathers through next and previous links and so also finds coedges that lie before
 * the first one. The repair relies on that wider count to bound its way back to the open end. The
 * variants taking a body find its wire first and then do the same work.
 */
#include "lofter/wire_utils.h"

#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerndata/top/wire_query.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/position.h"
#include "outside/buildkit/reversal.h"

WIRE *zk_wire_of_body(BODY *body) {
    if (body == nullptr)
        return nullptr;
    if (body->wire() != nullptr)
        return body->wire();
    LUMP *lump = body->lump();
    SHELL *shell = lump ? lump->shell() : nullptr;
    return shell ? shell->wire() : nullptr;
}

// For an open chain a, b, c in which c is its own next, the calls from a give b, c and null. In a
// ring the next of c is a, which equals first, so the result is the same.
COEDGE *zk_wire_walk_next(COEDGE *c, COEDGE *first) {
    if (c == nullptr)
        return nullptr;
    COEDGE *n = c->next();
    return n == first || n == c ? nullptr : n;
}

int zk_no_coedges_in_wire(BODY *body) { return body ? zk_no_coedges_in_wire(zk_wire_of_body(body)) : 0; }

void zk_coedges_of_wire(WIRE *wire, ENTITY_LIST &coedges) {
    if (wire == nullptr || wire->coedge() == nullptr)
        return;
    coedges.add(wire->coedge());
    // The list grows while it is scanned, so the count is read anew on each pass. A ring comes to
    // an end because a coedge already in the list is not added again.
    for (int i = 0; i < coedges.count(); ++i) {
        auto *c = static_cast<COEDGE *>(coedges[i]);
        if (c->next())
            coedges.add(c->next());
        if (c->previous())
            coedges.add(c->previous());
    }
}

int zk_no_coedges_in_wire(WIRE *wire) {
    // The list owns nothing but its storage, which it frees when an error unwinds past it.
    ENTITY_LIST seen;
    zk_coedges_of_wire(wire, seen);
    return seen.count();
}

void zk_fixup_wire(WIRE *wire) {
    if (wire == nullptr || wire->coedge() == nullptr)
        return;
    COEDGE *c = wire->coedge();
    zk_check_wire(c);
    // A null previous link marks an open end too; it is turned into the self link by which the end
    // is recognised.
    if (c->previous() == nullptr)
        c->set_previous(c);
    // Back to the open end; bounded so that a closed chain handed in by mistake stops.
    int const n = zk_no_coedges_in_wire(wire);
    // With n coedges the open end is at most n - 1 steps back.
    for (int k = 0; k < n && c->previous() != c && c->previous() != nullptr; ++k)
        c = c->previous();
    if (wire->coedge() != c)
        wire->set_coedge(c);
}

namespace {

// A coedge whose sense is set runs against its edge, so the edge's end is its start.
position coedge_start(COEDGE const *c) {
    return c->sense() ? c->edge()->end_pos() : c->edge()->start_pos();
}

position coedge_end(COEDGE const *c) {
    return c->sense() ? c->edge()->start_pos() : c->edge()->end_pos();
}

}  // namespace

void zk_find_start_and_end_of_wire(WIRE const *wire, position &start, position &end) {
    COEDGE *first = wire ? wire->coedge() : nullptr;
    if (first == nullptr)
        return;
    COEDGE *last = first;
    for (COEDGE *c = first; c; c = zk_wire_walk_next(c, first))
        last = c;
    start = coedge_start(first);
    end = coedge_end(last);
}

void zk_find_start_and_end_of_wire(WIRE const *wire, vector &start, vector &end) {
    position s, e;
    // Tested here as well, because s and e would otherwise be converted without having been set.
    if (wire == nullptr || wire->coedge() == nullptr)
        return;
    zk_find_start_and_end_of_wire(wire, s, e);
    start = s - position(0, 0, 0);
    end = e - position(0, 0, 0);
}

// Degeneracy is tested first, so a point section never reaches closed_wire. No wires at all give
// 1.
int zk_are_all_wires_closed(int num_wires, WIRE **wires) {
    for (int i = 0; i < num_wires; ++i)
        if (!zk_degenerate_wire(wires[i]) && !closed_wire(wires[i]))
            return 0;
    return 1;
}

int zk_are_all_wires_closed(int num_wires, BODY **bodies) {
    for (int i = 0; i < num_wires; ++i) {
        WIRE *w = zk_wire_of_body(bodies[i]);
        if (!zk_degenerate_wire(w) && !closed_wire(w))
            return 0;
    }
    return 1;
}

int zk_degenerate_wire(WIRE *wire) {
    COEDGE *first = wire ? wire->coedge() : nullptr;
    // A coedge without an edge is passed over and does not make the wire degenerate.
    for (COEDGE *c = first; c; c = zk_wire_walk_next(c, first))
        if (c->edge() && c->edge()->geometry() == nullptr)
            return 1;
    return 0;
}

int zk_degenerate_wire(BODY *body) { return zk_degenerate_wire(zk_wire_of_body(body)); }

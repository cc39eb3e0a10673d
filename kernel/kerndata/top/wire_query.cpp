/*
 * Examines the coedges around a vertex or along a wire to tell what shape they form. A null vertex
 * or wire answers 0, or adds nothing. The vertex tests start from the vertex's single edge, and
 * spur_vertex first lets isolated_vertex rule out points. closed_wire follows one chain, while
 * branched_wire spreads from vertex to vertex.
 */
#include "kernel/kerndata/top/wire_query.h"

#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/list/entity_list.h"

module_debug wire_module_header("wire");

namespace {

// The coedge of the vertex's single edge; null when the vertex records none or several.
COEDGE *single_coedge(VERTEX *v) {
    EDGE *e = v ? v->edge() : nullptr;
    return e ? e->coedge() : nullptr;
}

void add_if_shell_owned(EDGE *e, ENTITY_LIST &coedges) {
    COEDGE *k = e ? e->coedge() : nullptr;
    if (k && k->shell())
        coedges.add(k);
}

}  // namespace

void get_odd_wires_at_vertex(VERTEX *v, ENTITY_LIST &coedges) {
    if (v == nullptr)
        return;
    // A null here means no edge or several, so the count below decides; with none the loop adds
    // nothing.
    if (EDGE *single = v->edge()) {
        add_if_shell_owned(single, coedges);
        return;
    }
    int const n = v->count_edges();
    for (int i = 0; i < n; ++i)
        add_if_shell_owned(v->edge(i), coedges);
}

int isolated_vertex(VERTEX *v) {
    COEDGE *k = single_coedge(v);
    if (k == nullptr || v->edge()->geometry() != nullptr)
        return 0;
    // Both ways of having no neighbour count, two null links or two links to itself, but not a
    // mixture.
    COEDGE *p = k->previous();
    COEDGE *n = k->next();
    return (p == nullptr && n == nullptr) || (p == k && n == k);
}

int spur_vertex(VERTEX *v) {
    COEDGE *k = single_coedge(v);
    if (k == nullptr || isolated_vertex(v))
        return 0;
    if (k->start() == k->end())
        return 0;
    // Steps out of the edge through v; at a free end the link stays on the same edge, while a null
    // link answers 0.
    COEDGE *n = v == k->end() ? k->next() : k->previous();
    return n != nullptr && n->edge() == k->edge();
}

int closed_wire(WIRE *wire) {
    COEDGE *const k0 = wire ? wire->coedge() : nullptr;
    if (k0 == nullptr)
        return 0;
    if (k0->next() == k0 && k0->previous() == k0) {
        EDGE *e = k0->edge();
        int const closed = e != nullptr && e->start() == e->end();
        if (wire_module_header.level >= DEBUG_DETAILS && debug_file_ptr)
            obri_fprintf(debug_file_ptr, "test closed_wire: single edge is %s\n", closed ? "closed" : "open");
        return closed;
    }
    ENTITY_LIST edges;
    ENTITY_LIST visited;  // ends the walk also over coedges without an edge
    COEDGE *last = k0;
    COEDGE *k = k0;
    do {
        // Meeting an edge or coedge again before k0 also counts as closed.
        if (edges.lookup(k->edge()) >= 0 || visited.lookup(k) >= 0)
            return 1;
        edges.add(k->edge());
        visited.add(k);
        if (k->next() == k || k->previous() == k)
            return 0;
        // In a ring of two, k0 steps to k1; there next is k0, the one just left, so previous is
        // taken, which is k0 again, and the loop ends closed.
        COEDGE *to = k->next() == last ? k->previous() : k->next();
        if (to == nullptr)
            return 0;
        last = k;
        k = to;
    } while (k != k0);
    return 1;
}

int branched_wire(WIRE *wire) {
    COEDGE *const k0 = wire ? wire->coedge() : nullptr;
    if (k0 == nullptr)
        return 0;
    ENTITY_LIST work;
    ENTITY_LIST examined;
    work.add(k0);
    // The list grows while it is walked; this ends only if add ignores entries already held.
    for (int i = 0; i < work.count(); ++i) {
        auto *k = static_cast<COEDGE *>(work[i]);
        VERTEX *const ends[2] = {k->start(), k->end()};
        for (VERTEX *w : ends) {
            if (w == nullptr || examined.lookup(w) >= 0)
                continue;
            examined.add(w);
            ENTITY_LIST local;
            ENTITY_LIST local_edges;
            local.add(k);
            for (int j = 0; j < local.count(); ++j) {
                auto *m = static_cast<COEDGE *>(local[j]);
                local_edges.add(m->edge());
                work.add(m);
                // Only links that meet at w are followed, so local gathers the coedges around this
                // one vertex.
                if (m->start() == w)
                    local.add(m->previous());
                if (m->end() == w)
                    local.add(m->next());
                local.add(m->partner());
            }
            int const n = local_edges.count();
            if (n > 2)
                return 1;
            // A closed edge brings two ends to w, so with a second edge at least three meet there.
            if (n == 2) {
                for (int j = 0; j < 2; ++j) {
                    auto *e = static_cast<EDGE *>(local_edges[j]);
                    if (e->start() == e->end())
                        return 1;
                }
            }
        }
    }
    return 0;
}

/*
 * Reverses bodies face by face and wires coedge by coedge, and puts a disordered coedge chain back
 * in order. The wire routines first collect the chain in full, because they then rewrite the very
 * links they found it by. In both, a coedge with a null link or a link to itself marks the end of
 * an open chain.
 */
#include "outside/buildkit/reversal.h"

#include <algorithm>
#include <vector>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_edit.h"
#include "kernel/kerndata/top/topology_gather.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/list/entity_list.h"

namespace {

bool end_link(COEDGE const *c, COEDGE const *link) { return link == nullptr || link == c; }

// The coedges reached through the links, each once.
std::vector<COEDGE *> linked(COEDGE *from) {
    ENTITY_LIST seen;
    std::vector<COEDGE *> all;
    seen.add(from);
    all.push_back(from);
    // The list grows while it is walked, hence the index: an iterator would not survive push_back.
    for (size_t i = 0; i < all.size(); ++i)
        for (COEDGE *n : {all[i]->next(), all[i]->previous()})
            if (n && seen.lookup(n) < 0) {
                seen.add(n);
                all.push_back(n);
            }
    return all;
}

bool touches(COEDGE const *c, VERTEX const *v) {
    EDGE const *e = c->edge();
    return v && e && (e->start() == v || e->end() == v);
}

}  // namespace

// Wires in the body are left as they are, since only faces are gathered.
void zk_reverse_body(BODY *body) {
    if (body == nullptr)
        return;
    ENTITY_LIST faces;
    body_face_edge_vert(body, faces, NULL_REF, NULL_REF);
    for (int i = 0; i < faces.count(); ++i)
        if (faces[i])
            reverse_face(static_cast<FACE *>(faces[i]));
}

outcome api_reverse_body(BODY *body) {
    API_BEGIN
        check_body(body);
        zk_reverse_body(body);
    API_END
    return result;
}

void zk_reverse_wire(WIRE *wire) {
    if (wire == nullptr || wire->coedge() == nullptr)
        return;
    COEDGE *const first = wire->coedge();
    std::vector<COEDGE *> const all = linked(first);
    // An open wire starts afterwards at its other end: the coedge whose next is free.
    COEDGE *last = nullptr;
    // Only a first coedge that is itself an end gets replaced; a closed chain or a lone coedge
    // keeps its place as the start.
    if (all.size() > 1 && (end_link(first, first->previous()) || end_link(first, first->next()))) {
        for (COEDGE *c : all)
            if (c != first && end_link(c, c->next()) && last == nullptr)
                last = c;
        for (COEDGE *c : all)
            if (c != first && end_link(c, c->previous()) && last == nullptr)
                last = c;
    }
    // Both links are read before either is written. In an open chain a, b, c the self link that a
    // had as previous becomes its next, so the chain now runs c, b, a and ends at a.
    for (COEDGE *c : all) {
        COEDGE *const n = c->next(), *const p = c->previous();
        c->set_sense(c->sense(1));
        c->set_next(p);
        c->set_previous(n);
    }
    if (last)
        wire->set_coedge(last);
}

void zk_check_wire(COEDGE *&coedge) {
    if (coedge == nullptr)
        return;
    COEDGE *const ref = coedge;
    std::vector<COEDGE *> const all = linked(ref);
    if (all.size() < 1)
        return;
    // An open chain has a coedge with a free link; walk from there, else round from ref.
    COEDGE *start = ref;
    bool open = false;
    for (COEDGE *c : all)
        if (end_link(c, c->next()) || end_link(c, c->previous())) {
            start = c;
            open = true;
            break;
        }
    std::vector<COEDGE *> order;
    ENTITY_LIST seen;
    // Goes to whichever neighbour has not been visited, trying next first, so links that point
    // opposite ways along the chain do not stop it.
    for (COEDGE *from = nullptr, *at = start; at && seen.lookup(at) < 0;) {
        seen.add(at);
        order.push_back(at);
        COEDGE *to = nullptr;
        for (COEDGE *n : {at->next(), at->previous()})
            if (n && n != at && n != from && seen.lookup(n) < 0) {
                to = n;
                break;
            }
        from = at;
        at = to;
    }
    size_t const count = order.size();
    size_t k = (size_t)(std::find(order.begin(), order.end(), ref) - order.begin());
    // The chain runs the way ref points: its neighbour after it in the walk meets its end.
    bool forward = true;
    // When ref is last in the walk there is no later neighbour, so the earlier one is tested
    // against ref's start instead.
    if (count > 1)
        forward = k + 1 < count ? touches(order[k + 1], ref->end()) : touches(order[k - 1], ref->start());
    if (!forward) {
        std::reverse(order.begin(), order.end());
        // With count 5, a ref at 1 moves to 3.
        k = count - 1 - k;
    }
    // Senses are settled outward from ref, each against a neighbour already settled. A coedge that
    // meets that neighbour at neither end keeps its sense.
    for (size_t i = k + 1; i < count; ++i) {
        VERTEX *const at = order[i - 1]->end();
        if (order[i]->start() != at && order[i]->end() == at)
            order[i]->set_sense(order[i]->sense(1));
    }
    for (size_t i = k; i-- > 0;) {
        VERTEX *const at = order[i + 1]->start();
        if (order[i]->end() != at && order[i]->start() == at)
            order[i]->set_sense(order[i]->sense(1));
    }
    for (size_t i = 0; i < count; ++i) {
        bool const first = i == 0, last = i + 1 == count;
        order[i]->set_next(last ? (open ? order[i] : order[0]) : order[i + 1]);
        order[i]->set_previous(first ? (open ? order[i] : order[count - 1]) : order[i - 1]);
    }
    if (open) {
        coedge = order[0];
        WIRE *w = ref->wire();
        // The wire is moved only when its present coedge belongs to this chain.
        if (w && seen.lookup(w->coedge()) >= 0)
            w->set_coedge(order[0]);
    }
}

/*
 * Collects the faces, edges and vertices below a topology entity into lists supplied by the
 * caller. Body, lump, shell and face functions walk downward and end in two workers: one follows
 * the coedges of a loop, the other spreads over connected edges from a wire's first coedge. The
 * lists are shared by all the calls of one gathering, so results accumulate and what was there
 * before stays.
 */
#include "kernel/kerndata/top/topology_gather.h"

#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/list/entity_list.h"

namespace {

// An omitted list is the null reference: nothing is added to it.
void add_to(ENTITY_LIST &list, ENTITY *e) {
    if (!is_null_ref(list))
        list.add(e);
}

void add_ends(EDGE *e, ENTITY_LIST &vertices) {
    if (e == nullptr)
        return;
    add_to(vertices, e->start());
    add_to(vertices, e->end());
}

}  // namespace

void loop_edge_vert(LOOP *loop, ENTITY_LIST &edges, ENTITY_LIST &vertices) {
    // A loop always holds a ring; one without coedges gives nothing.
    if (loop == nullptr || loop->start() == nullptr)
        return;
    COEDGE *first = loop->start();
    COEDGE *c = first;
    // Ends on returning to the first coedge or at a null link, so an open chain is followed only
    // from its start onward.
    do {
        EDGE *e = c->edge();
        add_to(edges, e);
        add_ends(e, vertices);
        c = c->next();
    } while (c && c != first);
}

void face_edge_vert(FACE *face, ENTITY_LIST &edges, ENTITY_LIST &vertices) {
    if (face == nullptr)
        return;
    for (LOOP *l = face->loop(); l; l = l->next())
        loop_edge_vert(l, edges, vertices);
}

void wire_edge_vert(WIRE *wire, ENTITY_LIST &edges, ENTITY_LIST &vertices) {
    if (wire == nullptr || wire->coedge() == nullptr)
        return;
    // The edges list is the work list; without one a list of our own serves.
    ENTITY_LIST own;
    ENTITY_LIST &work = is_null_ref(edges) ? own : edges;
    work.add(wire->coedge()->edge());
    // The list grows while it is walked. For a chain e1, e2, e3 entered at e2, the first step adds
    // e1 and e3, and those steps add only e2 again, which is ignored. Edges already waiting in the
    // caller's list are walked too.
    while (ENTITY *next = work.next()) {
        EDGE *e = static_cast<EDGE *>(next);
        add_ends(e, vertices);
        COEDGE *first = e->coedge();
        // Goes round the partners of the edge, so that every branch meeting along it is followed;
        // a null partner ends the round as well.
        for (COEDGE *c = first; c;) {
            if (COEDGE *p = c->previous())
                work.add(p->edge());
            if (COEDGE *n = c->next())
                work.add(n->edge());
            c = c->partner();
            if (c == first)
                break;
        }
    }
    // Rewinds the caller's list. A following wire therefore walks it from the top again, which
    // costs time but adds no entity twice.
    work.init();
}

void shell_face_edge_vert(SHELL *shell, ENTITY_LIST &faces, ENTITY_LIST &edges, ENTITY_LIST &vertices) {
    if (shell == nullptr)
        return;
    for (FACE *f = shell->face(); f; f = f->next()) {
        add_to(faces, f);
        face_edge_vert(f, edges, vertices);
    }
    // WIRE::next passes from the shell's own list to the wires of its subshells, so no separate
    // walk over subshells is made.
    for (WIRE *w = shell->wire(); w; w = w->next())
        wire_edge_vert(w, edges, vertices);
}

void lump_face_edge_vert(LUMP *lump, ENTITY_LIST &faces, ENTITY_LIST &edges, ENTITY_LIST &vertices) {
    if (lump == nullptr)
        return;
    for (SHELL *s = lump->shell(); s; s = s->next())
        shell_face_edge_vert(s, faces, edges, vertices);
}

void body_face_edge_vert(BODY *body, ENTITY_LIST &faces, ENTITY_LIST &edges, ENTITY_LIST &vertices) {
    if (body == nullptr)
        return;
    for (LUMP *l = body->lump(); l; l = l->next())
        lump_face_edge_vert(l, faces, edges, vertices);
    // These wires hang directly on the body and are not reached through any lump.
    for (WIRE *w = body->wire(); w; w = w->next())
        wire_edge_vert(w, edges, vertices);
}

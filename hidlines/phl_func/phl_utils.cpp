/*
 * Climbs from a topological entity to the body that owns it, and walks down from a body, face or
 * wire to collect its parts. The climbs end on one of two routes, face to shell to lump to body or
 * wire to body, and edges and vertices join them through a coedge. The collecting walks append to
 * the caller's list without clearing it, and rely on that list to hold an entity once however
 * often it is met.
 */
#include "hidlines/phl_func/phl_utils.h"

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

// The type at the first depth below the entity base.
bool is_a(ENTITY const *e, int type) { return e != nullptr && e->identity(1) == type; }

BODY *body_of_face(FACE const *f) {
    SHELL *s = f ? f->shell() : nullptr;
    LUMP *l = s ? s->lump() : nullptr;
    return l ? l->body() : nullptr;
}

// The body of a coedge's owner: a wire's, or a loop's face's.
BODY *body_of_owner(ENTITY const *owner) {
    if (is_a(owner, WIRE_TYPE))
        return static_cast<WIRE const *>(owner)->body();
    if (is_a(owner, LOOP_TYPE))
        return body_of_face(static_cast<LOOP const *>(owner)->face());
    return nullptr;
}

// One coedge is enough even for an edge shared by several faces, because only the owning body is
// wanted.
BODY *body_of_coedge(COEDGE const *c) { return c ? body_of_owner(c->owner()) : nullptr; }

void add_loop_edges(FACE const *f, ENTITY_LIST &list) {
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *first = l->start();
        for (COEDGE *c = first; c;) {
            list.add(c->edge());
            c = c->next();
            // Tested after the advance, since c equals first on entry too. A closed loop stops
            // here, an open one at its null link.
            if (c == first)
                break;
        }
    }
}

}  // namespace

BODY *Phl_Utils::BodyOfEdge(EDGE const *e) {
    if (!is_a(e, EDGE_TYPE))
        return nullptr;
    return body_of_coedge(e->coedge());
}

BODY *Phl_Utils::BodyOfEntity(ENTITY const *e) {
    if (e == nullptr)
        return nullptr;
    int const type = e->identity(1);
    if (type == EDGE_TYPE)
        return BodyOfEdge(static_cast<EDGE const *>(e));
    if (type == FACE_TYPE)
        return body_of_face(static_cast<FACE const *>(e));
    if (type == VERTEX_TYPE) {
        // A vertex has no direct link to a body, so it borrows that of its edge.
        EDGE *edge = static_cast<VERTEX const *>(e)->edge();
        return edge ? body_of_coedge(edge->coedge()) : nullptr;
    }
    if (type == WIRE_TYPE)
        return static_cast<WIRE const *>(e)->body();
    if (type == COEDGE_TYPE)
        return body_of_coedge(static_cast<COEDGE const *>(e));
    if (type == LOOP_TYPE)
        return body_of_face(static_cast<LOOP const *>(e)->face());
    if (type == SHELL_TYPE) {
        LUMP *l = static_cast<SHELL const *>(e)->lump();
        return l ? l->body() : nullptr;
    }
    if (type == LUMP_TYPE)
        return static_cast<LUMP const *>(e)->body();
    if (type == BODY_TYPE)
        return const_cast<BODY *>(static_cast<BODY const *>(e));
    return nullptr;
}

void Phl_Utils::FacesOfBody(BODY const *b, ENTITY_LIST &list) {
    if (!is_a(b, BODY_TYPE))
        return;
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *s = l->shell(); s; s = s->next())
            for (FACE *f = s->first_face(); f; f = f->next_face())
                list.add(f);
}

void Phl_Utils::EdgesOfFace(FACE const *f, ENTITY_LIST &list) {
    if (is_a(f, FACE_TYPE))
        add_loop_edges(f, list);
}

void Phl_Utils::EdgesOfWire(WIRE const *w, ENTITY_LIST &list) {
    if (!is_a(w, WIRE_TYPE))
        return;
    // This list is both queue and record of visits: it grows while it is read, and a coedge
    // already in it is not added again, which ends the walk. In a closed wire c1, c2, c3, reading
    // c1 adds c2 and c3, and reading those adds no further coedge.
    ENTITY_LIST work;
    work.add(w->coedge());
    for (int i = 0; i < work.count(); ++i) {
        auto *c = static_cast<COEDGE *>(work[i]);
        // Open ends and missing partners put a null in the queue.
        if (c == nullptr)
            continue;
        // Following next alone would miss branches and whatever lies before the starting coedge.
        work.add(c->next());
        work.add(c->previous());
        work.add(c->partner());
        list.add(c->edge());
    }
}

void Phl_Utils::EdgesOfBody(BODY const *b, ENTITY_LIST &list) {
    if (!is_a(b, BODY_TYPE))
        return;
    ENTITY_LIST faces, wires;
    FacesOfBody(b, faces);
    // Face edges come first, so an edge that also belongs to a wire keeps its place among them.
    for (int i = 0; i < faces.count(); ++i)
        add_loop_edges(static_cast<FACE *>(faces[i]), list);
    WiresOfBody(b, wires);
    for (int i = 0; i < wires.count(); ++i)
        EdgesOfWire(static_cast<WIRE *>(wires[i]), list);
}

void Phl_Utils::WiresOfBody(BODY const *b, ENTITY_LIST &list) {
    if (!is_a(b, BODY_TYPE))
        return;
    for (WIRE *w = b->wire(); w; w = w->next())
        list.add(w);
}

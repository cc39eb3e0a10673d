#include "kernel/kernapi/api/api_delete.h"

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"

namespace {

// Takes e out of the singly linked list that starts at its owner's head pointer.
template <class T, class O>
void unlink(T *e, O *owner, T *head, void (O::*set_head)(T *), T *(T::*next)() const, void (T::*set_next)(T *)) {
    if (owner == nullptr)
        return;
    if (head == e) {
        (owner->*set_head)((e->*next)());
        return;
    }
    for (T *p = head; p; p = (p->*next)())
        if ((p->*next)() == e) {
            (p->*set_next)((e->*next)());
            return;
        }
}

// The deletions below a body leave the deleted entity in its owner's list (their callers
// unlink it): here that caller is the application, which must not be handed a model whose
// lists lead to lost entities. So the entity leaves its owner first, and the owners' boxes go.
void detach_from_owner(ENTITY *e) {
    if (ENTITY *o = e->owner())
        reset_boxes(o);
    if (is_LUMP(e)) {
        auto *l = static_cast<LUMP *>(e);
        BODY *b = l->body();
        unlink(l, b, b ? b->lump() : nullptr, &BODY::set_lump, &LUMP::next, &LUMP::set_next);
    } else if (is_SHELL(e)) {
        auto *s = static_cast<SHELL *>(e);
        LUMP *l = s->lump();
        unlink(s, l, l ? l->shell() : nullptr, &LUMP::set_shell, &SHELL::next, &SHELL::set_next);
    } else if (is_FACE(e)) {
        auto *f = static_cast<FACE *>(e);
        if (SUBSHELL *ss = f->subshell())
            unlink(f, ss, ss->face_list(), &SUBSHELL::set_face, &FACE::next_in_list, &FACE::set_next);
        else if (SHELL *s = f->shell())
            unlink(f, s, s->face_list(), &SHELL::set_face, &FACE::next_in_list, &FACE::set_next);
    } else if (is_LOOP(e)) {
        auto *l = static_cast<LOOP *>(e);
        FACE *f = l->face();
        unlink(l, f, f ? f->loop() : nullptr, &FACE::set_loop, &LOOP::next, &LOOP::set_next);
    } else if (is_WIRE(e)) {
        auto *w = static_cast<WIRE *>(e);
        if (SUBSHELL *ss = w->subshell())
            unlink(w, ss, ss->wire_list(), &SUBSHELL::set_wire, &WIRE::next_in_list, &WIRE::set_next);
        else if (SHELL *s = w->shell())
            unlink(w, s, s->wire_list(), &SHELL::set_wire, &WIRE::next_in_list, &WIRE::set_next);
        else if (BODY *b = w->body())
            unlink(w, b, b->wire(), &BODY::set_wire, &WIRE::next_in_list, &WIRE::set_next);
    } else if (is_COEDGE(e)) {
        // The chain is re-linked by the deletion; the owner's first coedge moves on here.
        auto *c = static_cast<COEDGE *>(e);
        COEDGE *rest = c->next() && c->next() != c ? c->next() : nullptr;
        if (rest == nullptr && c->previous() && c->previous() != c)
            rest = c->previous();
        if (LOOP *l = c->loop()) {
            if (l->start() == c)
                l->set_start(rest);
        } else if (WIRE *w = c->wire()) {
            if (w->coedge() == c)
                w->set_coedge(rest);
        }
    }
}

bool deletable_kind(ENTITY *e) {
    return is_BODY(e) || is_LUMP(e) || is_SHELL(e) || is_FACE(e) || is_LOOP(e) || is_COEDGE(e) || is_EDGE(e) ||
           is_VERTEX(e) || is_WIRE(e);
}

// An edge or vertex is lost on its own without its users being told: an edge that coedges
// still use, or a vertex that edges still end at, would leave them pointing at a lost entity.
bool still_used(ENTITY *e) {
    if (is_EDGE(e))
        return static_cast<EDGE *>(e)->coedge() != nullptr;
    if (is_VERTEX(e))
        return static_cast<VERTEX *>(e)->count_edges() > 0;
    return false;
}

}  // namespace

outcome api_delent(ENTITY *e) {
    API_BEGIN
        if (api_check_on())
            check_entity(e);
        if (e != nullptr && deletable_kind(e) && !still_used(e)) {
            detach_from_owner(e);
            result = api_result(delete_entity(e));
        } else {
            result = outcome(API_FAILED);
        }
    API_END
    return result;
}

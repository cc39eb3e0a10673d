#include "kernel/kerndata/top/topology_box.h"

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/geometry_errmod.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"

namespace {

box mapped(box const &b, transf const *t) { return t ? b * *t : b; }

// A cache is history: it can be filled only where the backup can be recorded. Without a
// current board (between operations, as right after note_state) the backup would fail, so
// the box is then answered without being kept.
bool can_cache() { return !logging_opt_on() || current_bb() != nullptr; }

// Backs the entity up first, as every change is recorded before it is made.
template <class T>
void keep_box(T *e, box const &b) {
    e->backup();
    e->set_bound(new box(b));
}

// The cached kinds: fill an empty cache from compute(), then map the cached box.
template <class T, class F>
box cached_box(T *e, transf const *t, F compute) {
    if (e == nullptr)
        return box();
    if (box const *b = e->bound())
        return mapped(*b, t);
    box const made = compute();
    if (can_cache())
        keep_box(e, made);
    return mapped(made, t);
}

// The coedges of a partner ring from first, each once, also when the ring is broken.
template <class F>
void for_partner_ring(COEDGE *first, F visit) {
    ENTITY_LIST seen;
    for (COEDGE *c = first; c && seen.lookup(c) < 0; c = c->partner()) {
        seen.add(c);
        visit(c);
    }
}

void add_edge_of(ENTITY_LIST &edges, COEDGE *c) {
    if (c && c->edge())
        edges.add(c->edge());
}

box wire_box(WIRE *wire) {
    box result;
    ENTITY_LIST edges;
    add_edge_of(edges, wire->coedge());
    // The list grows while it is walked: each edge brings the edges next to its coedges.
    for (int i = 0; i < edges.count(); ++i) {
        EDGE *edge = static_cast<EDGE *>(edges[i]);
        for_partner_ring(edge->coedge(), [&](COEDGE *c) {
            add_edge_of(edges, c->next());
            add_edge_of(edges, c->previous());
        });
        result |= get_edge_box(edge, nullptr);
    }
    return result;
}

bool owned_by_shell(COEDGE *c) { return c && is_SHELL(c->owner()); }

// Coedges that a shell owns directly (files older than wires in shells), reached from the
// vertices of the shell's faces and then along their chains.
box direct_coedges_box(SHELL *shell) {
    box result;
    ENTITY_LIST coedges;
    for (FACE *f = shell->first_face(); f; f = f->next_face())
        for (LOOP *l = f->loop(); l; l = l->next()) {
            ENTITY_LIST ring;
            for (COEDGE *c = l->start(); c && ring.lookup(c) < 0; c = c->next()) {
                ring.add(c);
                VERTEX *ends[2] = {c->start(), c->end()};
                for (VERTEX *v : ends) {
                    if (v == nullptr)
                        continue;
                    for (int i = 0; EDGE *e = v->edge(i); ++i)
                        if (owned_by_shell(e->coedge()))
                            coedges.add(e->coedge());
                }
            }
        }
    for (int i = 0; i < coedges.count(); ++i) {
        COEDGE *c = static_cast<COEDGE *>(coedges[i]);
        if (c->edge())
            result |= get_edge_box(c->edge(), nullptr);
        COEDGE *near[2] = {c->previous(), c->next()};
        for (COEDGE *n : near)
            if (n && n->partner() == nullptr && owned_by_shell(n))
                coedges.add(n);
    }
    return result;
}

}  // namespace

box get_body_box(BODY *body, transf const *t) {
    return cached_box(body, t, [body] {
        box result;
        for (LUMP *l = body->lump(); l; l = l->next())
            result |= get_lump_box(l, nullptr);
        for (WIRE *w = body->wire(); w; w = w->next())
            result |= get_wire_box(w, nullptr);
        return result;
    });
}

box get_lump_box(LUMP *lump, transf const *t) {
    return cached_box(lump, t, [lump] {
        box result;
        for (SHELL *s = lump->shell(); s; s = s->next())
            result |= get_shell_box(s, nullptr);
        return result;
    });
}

box get_shell_box(SHELL *shell, transf const *t) {
    return cached_box(shell, t, [shell] {
        box result = direct_coedges_box(shell);
        for (FACE *f = shell->face_list(); f; f = f->next_in_list())
            result |= get_face_box(f, nullptr);
        for (WIRE *w = shell->wire_list(); w; w = w->next_in_list())
            result |= get_wire_box(w, nullptr);
        for (SUBSHELL *s = shell->subshell(); s; s = s->sibling())
            result |= get_subshell_box(s, nullptr);
        return result;
    });
}

box get_subshell_box(SUBSHELL *subshell, transf const *t) {
    return cached_box(subshell, t, [subshell] {
        box result;
        for (FACE *f = subshell->face_list(); f; f = f->next_in_list())
            result |= get_face_box(f, nullptr);
        for (WIRE *w = subshell->wire_list(); w; w = w->next_in_list())
            result |= get_wire_box(w, nullptr);
        for (SUBSHELL *c = subshell->child(); c; c = c->sibling())
            result |= get_subshell_box(c, nullptr);
        return result;
    });
}

box get_wire_box(WIRE *wire, transf const *t) {
    return cached_box(wire, t, [wire] { return wire_box(wire); });
}

box get_face_box(FACE *face, transf const *t) {
    if (face == nullptr)
        return box();
    if (box const *b = face->bound())
        return mapped(*b, t);
    bool const keep = can_cache();
    // Recorded before the surface is looked at, so a face without one is in the board too.
    if (keep)
        face->backup();
    SURFACE *surface = face->geometry();
    if (surface == nullptr) {
        sys_error(NULL_SURFACE_GEOM);
        return box();
    }
    box const made = surface->make_box(face->loop());
    if (keep)
        face->set_bound(new box(made));
    return mapped(made, t);
}

box get_loop_box(LOOP *loop, transf const *t) {
    if (loop == nullptr)
        return box();
    if (box const *b = loop->bound())
        return mapped(*b, t);
    box result;
    ENTITY_LIST ring;
    for (COEDGE *c = loop->start(); c && ring.lookup(c) < 0; c = c->next()) {
        ring.add(c);
        if (c->edge())
            result |= get_edge_box(c->edge(), t);
    }
    if (t == nullptr && can_cache())
        keep_box(loop, result);
    return result;
}

box get_edge_box(EDGE *edge, transf const *t) {
    if (edge == nullptr)
        return box();
    if (t == nullptr && edge->bound())
        return *edge->bound();
    APOINT *start = edge->start() ? edge->start()->geometry() : nullptr;
    APOINT *end = edge->end() ? edge->end()->geometry() : nullptr;
    if (edge->sense() == 1) {
        APOINT *swap = start;
        start = end;
        end = swap;
    }
    box result;
    if (CURVE const *c = edge->geometry()) {
        result = c->make_box(start, end, t);
    } else {
        // Without a curve the box spans the points there are.
        if (start)
            result |= box(start->coords() * t);
        if (end)
            result |= box(end->coords() * t);
    }
    if (t == nullptr && can_cache())
        keep_box(edge, result);
    return result;
}

namespace {

// A face's or a wire's owner is its shell, which skips the subshells that hold it; their boxes
// cover it too and are cleared on the way.
void reset_subshell_chain(SUBSHELL *s) {
    for (; s; s = s->parent())
        s->set_bound(nullptr);
}

}  // namespace

void reset_boxes(ENTITY *e) {
    while (e) {
        if (is_BODY(e)) {
            static_cast<BODY *>(e)->set_bound(nullptr);
        } else if (is_LUMP(e)) {
            static_cast<LUMP *>(e)->set_bound(nullptr);
        } else if (is_SHELL(e)) {
            static_cast<SHELL *>(e)->set_bound(nullptr);
        } else if (is_SUBSHELL(e)) {
            static_cast<SUBSHELL *>(e)->set_bound(nullptr);
        } else if (is_FACE(e)) {
            FACE *f = static_cast<FACE *>(e);
            f->set_bound(nullptr);
            reset_subshell_chain(f->subshell());
        } else if (is_LOOP(e)) {
            static_cast<LOOP *>(e)->set_bound(nullptr);
        } else if (is_EDGE(e)) {
            static_cast<EDGE *>(e)->set_bound(nullptr);
        } else if (is_WIRE(e)) {
            WIRE *w = static_cast<WIRE *>(e);
            w->set_bound(nullptr);
            if (w->shell())
                reset_subshell_chain(w->subshell());
        } else {
            return;
        }
        e = e->owner();
    }
}

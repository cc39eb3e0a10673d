#include "kernel/kerndata/top/topology_delete.h"

#include "kernel/geomhusk/zk_wire_parts.h"
#include "kernel/kerndata/data/data_errmod.h"
#include "kernel/kerndata/data/entity.h"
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
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"

module_debug delete_module_header("delete");

namespace {

void trace(char const *what, ENTITY const *e) {
    if (delete_module_header.level < DEBUG_DETAILS || debug_file_ptr == nullptr)
        return;
    obri_fprintf(debug_file_ptr, "%s: ", what);
    debug_pointer(e, debug_file_ptr);
    debug_newline(debug_file_ptr);
}

// Losing every live entity of the list in the order of first addition.
void lose_all(ENTITY_LIST const &list) {
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = list.next_from(index, entry))
        e->lose();
}

// The coedge whose partner is c, found around c's partner cycle; null when none is (also when
// the cycle does not come back to c).
COEDGE *partner_before(COEDGE *c) {
    ENTITY_LIST seen;
    for (COEDGE *p = c->partner(); p; p = p->partner()) {
        if (p->partner() == c)
            return p;
        if (seen.lookup(p) >= 0)
            return nullptr;
        seen.add(p);
    }
    return nullptr;
}

// The coedge next to k around v: k's previous when k starts at v, else its next.
COEDGE *adjacent_at(COEDGE *k, VERTEX *v) { return k->start() == v ? k->previous() : k->next(); }

// Whether edge to is reached from edge from by going round v through the faces: across the
// coedges of each edge reached and the coedges next to them at v. walked gets every edge
// reached.
bool reached_around(VERTEX *v, EDGE *from, EDGE *to, ENTITY_LIST &walked) {
    walked.add(from);
    if (from == to)
        return true;
    for (int i = 0; i < walked.count(); ++i) {
        auto *e = static_cast<EDGE *>(walked[i]);
        ENTITY_LIST seen;  // ends the walk of a broken partner cycle
        COEDGE *const first = e->coedge();
        for (COEDGE *k = first; k && seen.lookup(k) < 0; k = k->partner()) {
            seen.add(k);
            COEDGE *adjacent = adjacent_at(k, v);
            EDGE *a = adjacent ? adjacent->edge() : nullptr;
            if (a == to)
                return true;
            walked.add(a);
            if (k->partner() == first)
                break;
        }
    }
    return false;
}

// After c has left the chain next to neighbour at v: when the edges of the two are no longer
// connected around v, the vertex records one edge of the group it did not reach yet.
void keep_edge_groups(VERTEX *v, EDGE *own, COEDGE *neighbour) {
    EDGE *other = neighbour->edge();
    if (v == nullptr || own == nullptr || other == nullptr)
        return;
    ENTITY_LIST walked;
    if (reached_around(v, own, other, walked))
        return;
    int const n = v->count_edges();
    bool reaches_own = false;
    for (int i = 0; i < n && !reaches_own; ++i)
        reaches_own = walked.lookup(v->edge(i)) >= 0;
    v->add_edge(reaches_own ? other : own);
}

// Outside a loop the coedges round v are chained by their next and previous links: the one
// that pointed at c at v is given n, the coedge c came after (before) there, instead.
void relink_around(COEDGE *c, COEDGE *n, VERTEX *v) {
    ENTITY_LIST search;
    search.add(n);
    for (int i = 0; i < search.count(); ++i) {
        auto *k = static_cast<COEDGE *>(search[i]);
        bool const starts = k->start() == v, ends = k->end() == v;
        if (starts && k->previous() == c) {
            k->set_previous(k == n ? nullptr : n);
            return;
        }
        if (ends && k->next() == c) {
            k->set_next(k == n ? nullptr : n);
            return;
        }
        if (starts)
            search.add(k->previous());
        if (ends)
            search.add(k->next());
    }
}

// Deletes a vertex's use of an edge that goes; the vertex goes too when it records no edge and
// no coedge next to the edge's coedge there carries it on.
void release_vertex(VERTEX *v, EDGE *e, COEDGE *adjacent, COEDGE *c) {
    v->delete_edge(e);
    // A coedge of the same edge (the tip of a spur) carries nothing on.
    EDGE *carried = adjacent && adjacent != c ? adjacent->edge() : nullptr;
    if (carried && carried != e)
        v->add_edge(carried);
    else if (v->count_edges() == 0)
        delete_vertex(v);
}

// Lists a connected coedge structure (next, previous and partner links) and loses it: the
// coedges as met, then the edges whose first coedge was met, then the vertices that those
// edges left without edges.
void delete_coedge_structure(COEDGE *start) {
    if (start == nullptr)
        return;
    ENTITY_LIST coedges, edges, vertices;
    coedges.add(start);
    for (int i = 0; i < coedges.count(); ++i) {
        auto *c = static_cast<COEDGE *>(coedges[i]);
        coedges.add(c->partner());
        coedges.add(c->previous());
        coedges.add(c->next());
        EDGE *e = c->edge();
        if (e && e->coedge() == c) {
            edges.add(e);
            for (VERTEX *v : {e->start(), e->end()}) {
                if (v == nullptr || !v->edge_linked(e))
                    continue;
                v->delete_edge(e);
                if (v->count_edges() == 0)
                    vertices.add(v);
            }
        }
        c->lose();
    }
    lose_all(edges);
    lose_all(vertices);
}

// What delete_shell loses at its end, each once, in the order of first addition.
struct shell_remains {
    ENTITY_LIST coedges, edges, vertices;
};

// A face edge's vertex goes with the shell. An older form of wire, whose coedges the shell
// owns directly, is deleted at once when the vertex meets it.
void note_vertex(VERTEX *v, shell_remains &r) {
    int const n = v->count_edges();
    for (int i = 0; i < n; ++i) {
        EDGE *listed = v->edge(i);
        COEDGE *k = listed ? listed->coedge() : nullptr;
        if (k && k->shell()) {
            delete_coedge_structure(k);
            return;
        }
        r.vertices.add(v);
    }
}

void note_faces(FACE *first, shell_remains &r) {
    for (FACE *f = first; f;) {
        FACE *const next_face = f->next_in_list();
        for (LOOP *l = f->loop(); l;) {
            LOOP *const next_loop = l->next();
            COEDGE *const start = l->start();
            for (COEDGE *c = start; c;) {
                COEDGE *const next = c->next();
                r.coedges.add(c);
                EDGE *e = c->edge();
                if (e && e->coedge() == c) {
                    r.edges.add(e);
                    for (VERTEX *v : {e->start(), e->end()})
                        if (v && v->edge_linked(e))
                            note_vertex(v, r);
                }
                if (next == start || r.coedges.lookup(next) >= 0)
                    break;
                c = next;
            }
            l->lose();
            l = next_loop;
        }
        f->lose();
        f = next_face;
    }
}

void note_subshells(SUBSHELL *first, shell_remains &r) {
    for (SUBSHELL *s = first; s;) {
        SUBSHELL *const sibling = s->sibling();
        note_faces(s->face_list(), r);
        note_subshells(s->child(), r);
        s->lose();
        s = sibling;
    }
}

}  // namespace

int delete_entity(ENTITY *e) {
    if (e == nullptr)
        return 0;
    int const type = e->identity(1);
    if (type == BODY_TYPE)
        delete_body(static_cast<BODY *>(e));
    else if (type == LUMP_TYPE)
        delete_lump(static_cast<LUMP *>(e));
    else if (type == SHELL_TYPE)
        delete_shell(static_cast<SHELL *>(e));
    else if (type == FACE_TYPE)
        delete_face(static_cast<FACE *>(e));
    else if (type == LOOP_TYPE)
        delete_loop(static_cast<LOOP *>(e));
    else if (type == COEDGE_TYPE)
        delete_coedge(static_cast<COEDGE *>(e));
    else if (type == EDGE_TYPE)
        delete_edge(static_cast<EDGE *>(e));
    else if (type == VERTEX_TYPE)
        delete_vertex(static_cast<VERTEX *>(e));
    else if (type == WIRE_TYPE)
        delete_wire(static_cast<WIRE *>(e));
    else
        return 0;
    return 1;
}

void delete_body(BODY *b) {
    if (b == nullptr)
        return;
    trace("delete_body", b);
    // Wires first: a wire may share a vertex with a face edge, and a shell loses every vertex
    // it meets, which the wire's deletion would then change.
    for (WIRE *w = b->wire(); w;) {
        WIRE *const next = w->next_in_list();
        delete_wire(w);
        w = next;
    }
    for (LUMP *l = b->lump(); l;) {
        LUMP *const next = l->next();
        delete_lump(l);
        l = next;
    }
    b->lose();
}

void delete_lump(LUMP *l) {
    if (l == nullptr)
        return;
    trace("delete_lump", l);
    for (SHELL *s = l->shell(); s;) {
        SHELL *const next = s->next();
        delete_shell(s);
        s = next;
    }
    l->lose();
}

void delete_shell(SHELL *s) {
    if (s == nullptr)
        return;
    trace("delete_shell", s);
    shell_remains r;
    // The wires of the subshells are found through the subshells, which go first.
    ENTITY_LIST wires;
    for (WIRE *w = s->wire(); w && wires.lookup(w) < 0; w = w->next())
        wires.add(w);
    note_faces(s->face_list(), r);
    note_subshells(s->subshell(), r);
    EXCEPTION_BEGIN
        ENTITY_LIST wire_coedges, wire_edges;
    EXCEPTION_TRY
        int index = -1;
        void *entry = nullptr;
        while (ENTITY *e = wires.next_from(index, entry)) {
            auto *w = static_cast<WIRE *>(e);
            wire_coedges.clear();
            wire_edges.clear();
            zk_get_coedges_of_wire(w, wire_coedges);
            zk_get_edges_of_wire(w, wire_edges);
            for (int i = 0; i < wire_coedges.count(); ++i)
                r.coedges.add(wire_coedges[i]);
            for (int i = 0; i < wire_edges.count(); ++i) {
                auto *edge = static_cast<EDGE *>(wire_edges[i]);
                r.edges.add(edge);
                r.vertices.add(edge->start());
                r.vertices.add(edge->end());
            }
            w->lose();
        }
    EXCEPTION_CATCH(true)
        wire_coedges.clear();
        wire_edges.clear();
        wires.clear();
    EXCEPTION_END
    s->lose();
    lose_all(r.coedges);
    lose_all(r.edges);
    lose_all(r.vertices);
}

void delete_face(FACE *f) {
    if (f == nullptr)
        return;
    trace("delete_face", f);
    for (LOOP *l = f->loop(); l;) {
        LOOP *const next = l->next();
        delete_loop(l);
        l = next;
    }
    f->lose();
}

void delete_loop(LOOP *l) {
    if (l == nullptr)
        return;
    trace("delete_loop", l);
    COEDGE *const first = l->start();
    for (COEDGE *c = first; c;) {
        COEDGE *const next = c->next();
        delete_coedge(c);
        if (next == first)
            break;
        c = next;
    }
    l->lose();
}

void delete_coedge(COEDGE *c) {
    if (c == nullptr)
        return;
    trace("delete_coedge", c);
    // Taken first: the edge may go below.
    EDGE *const e = c->edge();
    VERTEX *const start = c->start();
    VERTEX *const end = c->end();
    COEDGE *const p = partner_before(c);
    bool const last = p == nullptr || p == c;
    if (last) {
        if (e)
            delete_edge(e);
    } else {
        if (e && e->coedge() == c)
            e->set_coedge(p);
        p->set_partner(p == c->partner() ? nullptr : c->partner());
    }
    if (c->loop()) {
        if (COEDGE *previous = c->previous()) {
            c->set_previous(nullptr);
            if (previous->next() == c)
                previous->set_next(nullptr);
            if (!last)
                keep_edge_groups(start, e, previous);
        }
        if (COEDGE *next = c->next()) {
            c->set_next(nullptr);
            if (next->previous() == c)
                next->set_previous(nullptr);
            if (!last)
                keep_edge_groups(end, e, next);
        }
    } else {
        COEDGE *const previous = c->previous();
        COEDGE *const next = c->next();
        if (previous && previous != c)
            relink_around(c, previous, start);
        if (next && next != c)
            relink_around(c, next, end);
    }
    c->lose();
}

void delete_edge(EDGE *e) {
    if (e == nullptr)
        return;
    trace("delete_edge", e);
    COEDGE *const c = e->coedge();
    VERTEX *const start = e->start();
    VERTEX *const end = e->end();
    int const reversed = c ? c->sense() : 0;
    if (start && start->edge_linked(e))
        release_vertex(start, e, c ? (reversed ? c->next() : c->previous()) : nullptr, c);
    if (end && end != start && end->edge_linked(e))
        release_vertex(end, e, c ? (reversed ? c->previous() : c->next()) : nullptr, c);
    e->lose();
}

void delete_vertex(VERTEX *v) {
    if (v == nullptr)
        return;
    trace("delete_vertex", v);
    v->lose();
}

void delete_wire(WIRE *w) {
    if (w == nullptr)
        return;
    delete_coedge_structure(w->coedge());
    w->lose();
}

void check_valid(ENTITY *e) {
    if (e == nullptr) {
        sys_error(NULL_ASSIGN);
        return;
    }
    e->backup();
}

#include "facemover/api/lop_merge.h"

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_edge_cvty.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_edit.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/list/entity_list.h"
#include "outside/boolkit/same_surfaces.h"

namespace {

int sense_of(FACE *f) { return f && f->sense() != 0 ? 1 : 0; }

// v keeps its other edges: e's place goes to n when v still records e.
void relink(VERTEX *v, EDGE *e, EDGE *n) {
    if (v == nullptr || !v->edge_linked(e))
        return;
    v->delete_edge(e);
    if (n != nullptr && n != e)
        v->add_edge(n);
}

// Drops e from v and loses v when no edge is left on it.
void drop_vertex(VERTEX *v, EDGE *e) {
    if (v == nullptr)
        return;
    v->delete_edge(e);
    if (v->count_edges() == 0)
        v->lose();
}

void link(COEDGE *a, COEDGE *b) {
    a->set_next(b);
    b->set_previous(a);
}

// Whether the ring from start (by next) reaches x, at most a ring's length.
bool ring_holds(COEDGE *start, COEDGE *x) {
    COEDGE *k = start;
    for (int guard = 0; k && guard < 1000000; ++guard) {
        if (k == x)
            return true;
        k = k->next();
        if (k == start)
            break;
    }
    return false;
}

int face_count = 0;
FACE **face_table = nullptr;

}  // namespace

int lop_kevvl(COEDGE *c) {
    COEDGE *p = c ? c->partner() : nullptr;
    if (p == nullptr || p->partner() != c || c->next() != p || c->previous() != p || c->loop() == nullptr ||
        p->loop() != c->loop() || c->edge() == nullptr)
        return 0;
    EDGE *e = c->edge();
    VERTEX *vs = c->start(), *ve = c->end();
    remove_loop(c->loop());
    drop_vertex(vs, e);
    if (ve != vs)
        drop_vertex(ve, e);
    e->lose();
    p->lose();
    c->lose();
    return 1;
}

int lop_keml(COEDGE *c) {
    COEDGE *p = c ? c->partner() : nullptr;
    LOOP *l = c ? c->loop() : nullptr;
    FACE *f = l ? l->face() : nullptr;
    if (p == nullptr || p->partner() != c || l == nullptr || f == nullptr || p->loop() != l ||
        c->next() == p || c->previous() == p || c->edge() == nullptr)
        return 0;
    EDGE *e = c->edge();
    VERTEX *vs = c->start(), *ve = c->end();
    COEDGE *cp = c->previous(), *cn = c->next(), *pp = p->previous(), *pn = p->next();
    link(cp, pn);
    if (vs != ve) {
        relink(vs, e, pn->edge());
        l->set_bound(nullptr);
        l->set_start(pn);
    }
    link(pp, cn);
    relink(ve, e, cn->edge());
    LOOP *made = nullptr;
    if (vs == ve) {
        l->set_bound(nullptr);
        if (l->start() == c || l->start() == p)
            l->set_start(cn);
        // The new loop takes the ring the old one does not start in.
        made = new LOOP(ring_holds(pn, l->start()) ? cn : pn, f->loop());
    } else {
        made = new LOOP(cn, f->loop());
    }
    f->set_loop(made);
    made->set_face(f);
    split_attrib(l, made);
    e->lose();
    c->lose();
    p->lose();
    return 1;
}

int lop_kel(EDGE *e, int &face_gone, int &vertex_gone) {
    face_gone = vertex_gone = 0;
    COEDGE *c = e ? e->coedge() : nullptr;
    COEDGE *p = c ? c->partner() : nullptr;
    LOOP *l1 = c ? c->loop() : nullptr;
    LOOP *l2 = p ? p->loop() : nullptr;
    FACE *f1 = l1 ? l1->face() : nullptr;
    FACE *f2 = l2 ? l2->face() : nullptr;
    if (p == nullptr || p->partner() != c || l1 == nullptr || l2 == nullptr || l1 == l2 || f1 == nullptr ||
        f2 == nullptr)
        return 0;
    // A coedge alone in its loop joins only a partner alone in its own: otherwise it would be
    // left in the joined ring.
    if ((c->next() == c) != (p->next() == p))
        return 0;
    VERTEX *vs = c->start(), *ve = c->end();
    merge_attrib(l1, l2);
    if (f1 != f2) {
        merge_attrib(f1, f2);
        LOOP *first = f2->loop();
        LOOP *last = first;
        while (last && last->next())
            last = last->next();
        if (last) {
            for (LOOP *k = first; k; k = k->next())
                k->set_face(f1);
            last->set_next(f1->loop());
            f1->set_loop(first);
        }
        f2->set_loop(nullptr);
        f1->set_bound(nullptr);
    }
    for (COEDGE *k = p->next(); k && k != p; k = k->next())
        k->set_loop(l1);
    COEDGE *cp = c->previous(), *cn = c->next(), *pp = p->previous(), *pn = p->next();
    link(cp, pn);
    relink(vs, e, pn->edge());
    if (vs == ve && c->next() == p) {
        remove_loop(l1);
        drop_vertex(vs, e);
        vertex_gone = 1;
    } else {
        link(pp, cn);
        relink(ve, e, cn->edge());
        l1->set_bound(nullptr);
        if (l1->start() == c || l1->start() == p)
            l1->set_start(cn);
    }
    remove_loop(l2);
    if (f1 != f2) {
        remove_face(f2);
        face_gone = 1;
    }
    c->lose();
    p->lose();
    e->lose();
    return 1;
}

int lop_merge_edge(EDGE *e, ENTITY_LIST &vertices, int &face_gone) {
    face_gone = 0;
    COEDGE *c = e ? e->coedge() : nullptr;
    if (c == nullptr || c->start() == nullptr || c->end() == nullptr)
        return 0;
    VERTEX *vs = c->start(), *ve = c->end();
    COEDGE *p = c->partner();
    if (p == nullptr) {
        if (vs == ve && isolated_vertex(c) && delete_isol_vertex(c->loop())) {
            vertices.remove(vs);
            return 1;
        }
        return 0;
    }
    if (p->partner() != c || c->loop() == nullptr || p->loop() == nullptr || lop_face_of(c) == nullptr ||
        lop_face_of(p) == nullptr || c->sense() == p->sense())
        return 0;
    bool const P = c->previous() == p, N = c->next() == p;
    if (c->loop() == p->loop()) {
        int done = 0;
        if (P && N)
            done = lop_kevvl(c);
        else if (P)
            done = lop_kev(p);
        else if (N)
            done = lop_kev(c);
        else
            done = lop_keml(c);
        if (!done)
            return 0;
        if (P)
            vertices.remove(vs);
        else
            vertices.add(vs);
        if (ve != vs) {
            if (N)
                vertices.remove(ve);
            else
                vertices.add(ve);
        }
        return 1;
    }
    if (P || N)
        return 0;
    FACE *f1 = lop_face_of(c), *f2 = lop_face_of(p);
    if (f1 != f2 && (f1->sides() != 0 || f2->sides() != 0))
        return 0;
    int vertex_gone = 0;
    if (!lop_kel(e, face_gone, vertex_gone))
        return 0;
    if (vertex_gone) {
        vertices.remove(vs);
    } else {
        vertices.add(vs);
        vertices.add(ve);
    }
    return 1;
}

int tweak_to_same_kind(COEDGE *c, TWEAK *t) {
    COEDGE *p = c ? c->partner() : nullptr;
    if (p == nullptr || p == c || lop_face_of(c) == lop_face_of(p))
        return 0;
    int const a = t->surface_changing(c), b = t->surface_changing(p);
    if (!a && !b)
        return 0;
    if (!same_surfaces(t->get_surface(c), sense_of(lop_face_of(c)), t->get_surface(p), sense_of(lop_face_of(p))))
        return 0;
    return a && b ? 2 : 1;
}

int cross_edge_settled(COEDGE *c, TWEAK *t) {
    auto settled_at = [](VERTEX *v) -> COEDGE * {
        struct found {
            COEDGE *q;
        } f{nullptr};
        if (v == nullptr)
            return nullptr;
        scan_vertex_coedge(
            v,
            [](COEDGE *q, void *d) {
                COEDGE *pq = q->partner();
                if (!cross_edge(q) && !(q->next() && cross_edge(q->next())) &&
                    !(pq && pq->previous() && cross_edge(pq->previous())))
                    static_cast<found *>(d)->q = q;
                return 1;
            },
            &f);
        return f.q;
    };
    COEDGE *q = settled_at(c->start());
    if (q == nullptr)
        q = settled_at(c->end());
    if (q == nullptr || q->partner() == nullptr)
        return 0;
    return t->surface_changing(q) == t->surface_changing(q->partner());
}

int merge_two_edge_vertex(VERTEX *v, ENTITY_LIST *edges) {
    EDGE *first = v ? v->edge(0) : nullptr;
    COEDGE *c = first ? first->coedge() : nullptr;
    if (c == nullptr || c->partner() == nullptr || c->next() == c || c->start() == c->end() ||
        number_of_edges_on_vertex(v) != 2)
        return 0;
    if (c->end() != v)
        c = c->partner();
    // lop_kev refuses a coedge or partner alone in its loop: ask before anything changes.
    if (c->next() == c || c->partner()->next() == c->partner() || c->next() == nullptr)
        return 0;
    EDGE *absorbed = c->edge();
    EDGE *survivor = c->next()->edge();
    merge_attrib(survivor, absorbed);
    if (!lop_kev(c))
        return 0;
    if (edges) {
        edges->remove(absorbed);
        edges->add(survivor);
    }
    return 1;
}

void keep_face_convexities(COEDGE *c) {
    FACE *f = c && c->partner() ? lop_face_of(c->partner()) : nullptr;
    if (f == nullptr)
        return;
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *k = l->start();
        if (k == nullptr)
            continue;
        do {
            EDGE *e = k->edge();
            if (e && e != c->edge() && find_lop_attrib(e) == nullptr && find_lop_cvty_attrib(e) == nullptr)
                new ATTRIB_LOP_EDGE_CVTY(e);
            k = k->next();
        } while (k && k != l->start());
    }
}

int merge_face_allowed(FACE *kept, FACE *gone) {
    int ik = -1, ig = -1;
    for (int i = 0; face_table && i < face_count; ++i) {
        if (face_table[i] == nullptr)
            continue;
        if (face_table[i] == kept)
            ik = i;
        if (face_table[i] == gone)
            ig = i;
    }
    if (ig >= 0 && ik >= 0) {
        face_table[ig] = nullptr;
        return 1;
    }
    return ig < 0;
}

lop_face_table::lop_face_table(int n, FACE **faces) : saved_count_(face_count), saved_faces_(face_table) {
    face_count = n;
    face_table = faces;
}

lop_face_table::~lop_face_table() {
    face_count = saved_count_;
    face_table = saved_faces_;
}

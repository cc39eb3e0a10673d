// The phases of TWEAK that merge edges away: before the operation (faces on one surface that
// stay on one surface) and where the operation gives both sides of an edge one new surface.

#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_merge.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/list/entity_list.h"
#include "outside/boolkit/merge_lists.h"
#include "outside/boolkit/same_surfaces.h"

namespace {

int sense_of(FACE *f) { return f && f->sense() != 0 ? 1 : 0; }

struct merge_walk {
    TWEAK *t;
    ENTITY_LIST *edges;
    ENTITY_LIST *vertices;
};

// Scan callback that gathers what merge() will remove without touching the topology during the
// walk. Isolated vertices go to one list and mergeable edges to the other; edges without a partner
// or a curve are passed over.
int list_mergeable(COEDGE *c, int, void *d) {
    merge_walk *w = static_cast<merge_walk *>(d);
    if (isolated_vertex(c)) {
        w->vertices->add(c->end());
        return 1;
    }
    if (c->partner() == nullptr || c->edge() == nullptr || c->edge()->geometry() == nullptr)
        return 1;
    int mergeable = 0;
    if (!w->t->faces_mergeable(c, mergeable))
        return 0;
    if (mergeable)
        w->edges->add(c->edge());
    return 1;
}

// The vertex keeps its point unless a face of others meets it there; with three edges that
// face's new surface gives the point on the edge arriving along x.
void fix_vertex(VERTEX *v, COEDGE *x, TWEAK *t, std::vector<FACE *> const &others) {
    if (v == nullptr || find_lop_attrib(v) != nullptr)
        return;
    struct meets {
        std::vector<FACE *> const &faces;
        int found;
    } m{others, 0};
    if (!others.empty())
        scan_vertex_coedge(
            v,
            [](COEDGE *c, void *d) {
                meets *m = static_cast<meets *>(d);
                for (FACE *f : m->faces)
                    if (lop_face_of(c) == f)
                        m->found = 1;
                return 1;
            },
            &m);
    // No listed face reaches the vertex, so it is pinned at its present point. When one does and
    // the edge count is not three, the vertex is left without an attribute for a later phase.
    if (!m.found) {
        new ATTRIB_LOP_VERTEX(v);
        return;
    }
    if (number_of_edges_on_vertex(v) != 3)
        return;
    int ok = 0;
    ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(v, x, t, ok);
    if (!ok)
        a->lose();
}

int list_same(COEDGE *c, int, void *d) {
    TWEAK *t = static_cast<TWEAK *>(d);
    if (isolated_vertex(c))
        return 1;
    EDGE *e = c->edge();
    // An edge is reached from both of its coedges; once pinned below, it is skipped on the second
    // visit.
    if (e == nullptr || find_lop_attrib(e) != nullptr)
        return 1;
    if (cross_edge(c) && cross_edge_settled(c, t))
        return 1;
    int const kind = tweak_to_same_kind(c, t);
    // Any positive kind records the edge for merging, but only kind 1 also pins it. The attribute
    // is what later separates the two groups: simultaneous_tweak_to_same takes the recorded edges
    // that have none.
    if (kind > 0)
        t->add_edge_to_merge(e);
    if (kind != 1)
        return 1;
    new ATTRIB_LOP_EDGE(e);
    COEDGE *p = c->partner();
    FACE *f1 = lop_face_of(c), *f2 = lop_face_of(p);
    SURFACE *s = t->get_surface(c);
    std::vector<FACE *> others;
    for (int i = 0; i < t->n_faces(); ++i) {
        FACE *f = t->face(i);
        if (f == nullptr || f == f1 || f == f2)
            continue;
        // Only faces whose new surface differs from the one shared by f1 and f2 can move an end
        // vertex, so the others are left out.
        if (!same_surfaces(s, sense_of(f1), t->tool_surface(i), sense_of(f)))
            others.push_back(f);
    }
    // fix_vertex wants a coedge arriving at the vertex. The partner runs the other way, so p
    // arrives at the start of c, and c itself at its end.
    fix_vertex(c->start(), p, t, others);
    fix_vertex(c->end(), c, t, others);
    return 1;
}

}  // namespace

// The return value is 1 on every path; the answer is in mergeable. The two sides must agree on
// both the present surfaces and the new ones, senses included, and the edge must not carry an
// attribute already. An edge with simple_prop true at both ends is kept.
int TWEAK::faces_mergeable(COEDGE *c, int &mergeable) const {
    mergeable = 0;
    COEDGE *p = c ? c->partner() : nullptr;
    FACE *f1 = lop_face_of(c), *f2 = lop_face_of(p);
    if (p == nullptr || f1 == nullptr || f2 == nullptr)
        return 1;
    if (simple_prop(c->start()) && simple_prop(c->end()))
        return 1;
    if (!same_surfaces(f1->geometry(), sense_of(f1), f2->geometry(), sense_of(f2)))
        return 1;
    if (!same_surfaces(get_surface(c), sense_of(f1), get_surface(p), sense_of(f2)))
        return 1;
    mergeable = find_lop_attrib(c->edge()) == nullptr;
    return 1;
}

int TWEAK::merge() {
    // The phase runs once for each operation; the flag is set at the end even when the scan fails.
    if (merged_)
        return 1;
    ENTITY_LIST edges, vertices;
    merge_walk w{this, &edges, &vertices};
    int const ok = scan_face_array_coedge(n_faces_, faces_, list_mergeable, &w);
    if (ok) {
        {
            // The table's scope covers just the two merge calls, and it is destroyed before
            // tidy_face_array changes the array it was built from.
            lop_face_table table(n_faces_, faces_);
            merge_edge_list(edges, vertices, merge_face_allowed);
            merge_vertex_list(vertices, nullptr, NULL_REF);
        }
        tidy_face_array();
    }
    merged_ = 1;
    return ok;
}

int TWEAK::tweaking_to_same() {
    if (!scan_face_array_coedge(n_faces_, faces_, list_same, this))
        return 0;
    return simultaneous_tweak_to_same();
}

int TWEAK::simultaneous_tweak_to_same() {
    // The edges are copied out first because the loop below removes them from edges_to_merge_.
    // What stays in that list are the edges with an attribute, left for
    // merge_faces_tweaked_to_same.
    std::vector<EDGE *> both;
    edges_to_merge_.init();
    for (ENTITY *x = edges_to_merge_.next(); x; x = edges_to_merge_.next())
        if (find_lop_attrib(static_cast<EDGE *>(x)) == nullptr)
            both.push_back(static_cast<EDGE *>(x));
    ENTITY_LIST vertices;
    for (EDGE *e : both) {
        edges_to_merge_.remove(e);
        COEDGE *c = e->coedge();
        COEDGE *p = c ? c->partner() : nullptr;
        // The partner's face is read before the merge, since the edge and its coedges may be gone
        // afterwards.
        FACE *f2 = lop_face_of(p);
        if (lop_face_of(c) != f2) {
            keep_face_convexities(c);
            keep_face_convexities(p);
        }
        int gone = 0;
        if (lop_merge_edge(e, vertices, gone) && gone) {
            int const i = get_face_index(f2);
            // The slot is only emptied here so that indices hold during the loop; tidy_face_array
            // runs once all edges are done.
            if (i >= 0)
                faces_[i] = nullptr;
        }
    }
    if (!both.empty()) {
        tidy_face_array();
        vertices.init();
        for (ENTITY *x = vertices.next(); x; x = vertices.next()) {
            VERTEX *v = static_cast<VERTEX *>(x);
            if (find_lop_attrib(v) == nullptr)
                merge_two_edge_vertex(v, &merged_edges_);
        }
    }
    return 1;
}

int TWEAK::merge_faces_tweaked_to_same() {
    if (edges_to_merge_.iteration_count() == 0)
        return 1;
    ENTITY_LIST vertices;
    {
        lop_face_table table(n_faces_, faces_);
        merge_edge_list(edges_to_merge_, vertices, merge_face_allowed);
        merge_vertex_list(vertices, nullptr, NULL_REF);
    }
    tidy_face_array();
    return 1;
}

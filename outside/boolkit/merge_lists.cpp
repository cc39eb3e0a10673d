/*
 * Removes edges that separate two faces on one surface, and vertices that separate two edges on
 * one curve, editing the topology in place. An edge that passes the checks has its two loops
 * spliced into one, and the face gone hands its remaining loops to the face kept. End vertices
 * left with two edges are collected on the way, so the edge pass comes first and its vertex list
 * can feed the vertex pass. There one edge survives with its range stretched over the other.
 */
#include "outside/boolkit/merge_lists.h"

#include <utility>
#include <vector>

#include "intersct/zk_husk/query/edges_around_vertex.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/topology_edit.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/same_surfaces.h"
#include "outside/buildkit/coedge_pcurve.h"

namespace {

FACE *face_of(COEDGE const *c) {
    LOOP *l = c->loop();
    return l ? l->face() : nullptr;
}

int edge_count(VERTEX *v) {
    ENTITY_LIST edges;
    zk_q_edges_around_vertex(v, &edges);
    return edges.iteration_count();
}

// The vertex stops recording the edge gone and records the other one in its place.
void relink_vertex(VERTEX *v, EDGE *gone, EDGE *other) {
    // A vertex need not record every edge that meets it; when it does not record gone, there is
    // nothing to replace.
    if (v == nullptr || !v->edge_linked(gone))
        return;
    v->delete_edge(gone);
    if (other && other != gone && !v->edge_linked(other))
        v->add_edge(other);
}

std::vector<COEDGE *> partners(EDGE *e) {
    std::vector<COEDGE *> out;
    COEDGE *first = e->coedge();
    for (COEDGE *c = first; c; c = c->partner()) {
        out.push_back(c);
        // The ring ends where it leads back to the first coedge; the size limit stops a ring that
        // never does.
        if (c->partner() == first || out.size() > 1000)
            break;
    }
    return out;
}

// Replaces the parameter curve of a coedge after its surface or its edge's range has changed. A
// coedge without a face, or on a surface that is not parametric, is left as it is.
void refit_pcurve(COEDGE *c) {
    FACE *f = face_of(c);
    if (f == nullptr || f->geometry() == nullptr || !f->geometry()->equation().parametric())
        return;
    c->set_geometry(nullptr);
    zk_add_pcurve_to_coedge(c, 0, 0);
}

// Removes the edge of kept and gone (partners in two loops of two faces), the face of gone
// joining the face of kept.
void kill_edge_and_loop(COEDGE *kept, COEDGE *gone, ENTITY_LIST &vertices) {
    EDGE *e = kept->edge();
    LOOP *lk = kept->loop(), *lg = gone->loop();
    FACE *fk = lk->face(), *fg = lg->face();
    VERTEX *vs = kept->start(), *ve = kept->end();
    // This compares the surface entities, not their shapes: two faces can share a shape and still
    // have separate entities, and then the parameter curves of the moved coedges must be made
    // anew.
    bool const new_surface = fk->geometry() != fg->geometry();

    merge_attrib(lk, lg);
    merge_attrib(fk, fg);
    std::vector<LOOP *> others;
    for (LOOP *l = fg->loop(); l; l = l->next())
        if (l != lg)
            others.push_back(l);
    // With the other loops saved in the vector, the face gone is cut back to lg alone before their
    // next pointers are rewritten.
    fg->set_loop(lg);
    lg->set_next(nullptr);
    for (LOOP *l : others) {
        l->set_next(fk->loop());
        fk->set_loop(l);
        l->set_face(fk);
    }

    // Gathered before the splice, because afterwards the ring can no longer be walked from gone
    // back to gone.
    std::vector<COEDGE *> moved;
    for (COEDGE *c = gone->next(); c && c != gone; c = c->next()) {
        c->set_loop(lk);
        moved.push_back(c);
    }
    // With rings A, kept, B and C, gone, D the general case links A to D and C to B, giving the
    // one ring A, D, ..., C, B, .... If one coedge is its whole loop, the other ring is just
    // closed over the gap, and the single end vertex needs one relink.
    COEDGE *cp = kept->previous(), *cn = kept->next(), *gp = gone->previous(), *gn = gone->next();
    if (cn == kept) {
        gp->set_next(gn);
        gn->set_previous(gp);
        lk->set_start(gn);
        relink_vertex(vs, e, gn->edge());
    } else if (gn == gone) {
        cp->set_next(cn);
        cn->set_previous(cp);
        relink_vertex(vs, e, cn->edge());
    } else {
        cp->set_next(gn);
        gn->set_previous(cp);
        gp->set_next(cn);
        cn->set_previous(gp);
        relink_vertex(vs, e, cp->edge());
        relink_vertex(ve, e, cn->edge());
    }
    // The loop must not start at a coedge that is about to be lost.
    if (lk->start() == kept)
        lk->set_start(cn != kept ? cn : gn);
    if (new_surface)
        for (COEDGE *c : moved)
            refit_pcurve(c);
    for (LOOP *l : others)
        if (new_surface)
            for (COEDGE *c = l->start(), *first = l->start(); c; c = c->next() == first ? nullptr : c->next())
                refit_pcurve(c);

    // The coedges now belong to lk, so lg lets go of its start before it is taken out and lost.
    lg->set_start(nullptr);
    extract_loop(lg, 1);
    lg->lose();
    reset_boxes(lk);
    kept->lose();
    gone->lose();
    e->lose();
    for (VERTEX *v : {vs, ve})
        if (edge_count(v) == 2)
            vertices.add(v);
}

// Checks the edge and asks the callback before anything is changed, so a false answer leaves the
// model untouched. Requiring p's partner to be c again limits this to edges with exactly two
// coedges.
bool merge_one_edge(EDGE *e, ENTITY_LIST &vertices, int (*allowed)(FACE *, FACE *)) {
    COEDGE *c = e->coedge();
    COEDGE *p = c ? c->partner() : nullptr;
    if (p == nullptr || p == c || p->partner() != c || c->sense() == p->sense())
        return false;
    LOOP *l1 = c->loop(), *l2 = p->loop();
    if (l1 == nullptr || l2 == nullptr || l1 == l2)
        return false;
    FACE *f1 = l1->face(), *f2 = l2->face();
    if (f1 == nullptr || f2 == nullptr || f1 == f2 || f1->sides() || f2->sides())
        return false;
    // Where the edge is the whole of both loops, the joined loop would have no coedge left; the
    // splice relies on at least one loop having another.
    if (c->next() == c && p->next() == p)
        return false;
    if (!same_surfaces(f1->geometry(), f1->sense(), f2->geometry(), f2->sense()))
        return false;
    if (allowed == nullptr || allowed(f1, f2)) {
        kill_edge_and_loop(c, p, vertices);
        return true;
    }
    if (allowed(f2, f1)) {
        kill_edge_and_loop(p, c, vertices);
        return true;
    }
    return false;
}

// The coedge of the survivor beside a coedge of the edge gone, at the vertex.
COEDGE *neighbour_at(COEDGE *cg, VERTEX *v) { return cg->end() == v ? cg->next() : cg->previous(); }

// Whether the edge gone lies on the survivor's curve.
bool on_curve_of(EDGE *survivor, EDGE *gone) {
    // Nine evenly spaced points of the edge gone, both ends included, are dropped onto the
    // survivor's curve and must come back within resabs.
    curve const &cs = survivor->geometry()->equation();
    curve const &cg = gone->geometry()->equation();
    interval const r = gone->param_range();
    for (int i = 0; i <= 8; ++i) {
        double const t = r.interpolate(i / 8.0);
        // An edge's range runs in the edge's direction, so a reversed edge negates it for the
        // curve: range 2 to 5 covers curve parameters -2 to -5.
        position const p = cg.eval_position(gone->sense() ? -t : t);
        if ((cs.eval_position(cs.param(p)) - p).len() > resabs)
            return false;
    }
    return true;
}

bool join_edges(VERTEX *v, EDGE *s, EDGE *g) {
    VERTEX *w = g->start() == v ? g->end() : g->start();
    VERTEX *s_far = s->start() == v ? s->end() : s->start();
    // Refuses a closed edge g, and a pair that meets at both ends, since joining that pair would
    // give a closed edge.
    if (w == v || w == s_far || w == nullptr)
        return false;
    if (!on_curve_of(s, g))
        return false;
    std::vector<COEDGE *> const gone = partners(g), kept = partners(s);
    if (gone.size() != kept.size())
        return false;
    // Every coedge of g must continue into a coedge of s under the same owner and in the same
    // direction through v. All of them are tested before the first pointer changes.
    for (COEDGE *cg : gone) {
        COEDGE *n = neighbour_at(cg, v);
        if (n == nullptr || n->edge() != s || n->owner() != cg->owner())
            return false;
        if ((cg->end() == v) != (n->start() == v))
            return false;
    }

    // The joined range, in the survivor's parameters.
    interval const old = s->param_range();
    curve const &cs = s->geometry()->equation();
    double tw = cs.param(w->geometry()->coords());
    if (s->sense())
        tw = -tw;
    bool const at_end = s->end() == v;
    // On a periodic curve param may answer a whole period off, so w is moved beyond the end being
    // extended. With period 6.28, old range 0 to 2 and tw -1.28, one step gives 5, and the joined
    // range is 0 to 5.
    if (cs.periodic()) {
        double const period = cs.param_period();
        if (at_end)
            while (tw <= old.end_pt())
                tw += period;
        else
            while (tw >= old.start_pt())
                tw -= period;
    }

    for (COEDGE *cg : gone) {
        COEDGE *n = neighbour_at(cg, v);
        if (cg->end() == v) {
            COEDGE *prev = cg->previous();
            // If cg has no further neighbour on this side, n is linked to itself there, as at the
            // free end of a wire.
            n->set_previous(prev == cg || prev == nullptr ? n : prev);
            if (prev && prev != cg)
                prev->set_next(n);
        } else {
            COEDGE *next = cg->next();
            n->set_next(next == cg || next == nullptr ? n : next);
            if (next && next != cg)
                next->set_previous(n);
        }
        // A loop or wire that starts at cg is handed to n, since cg is lost below.
        if (LOOP *l = cg->loop(); l && l->start() == cg)
            l->set_start(n);
        if (WIRE *wi = cg->wire(); wi && wi->coedge() == cg)
            wi->set_coedge(n);
        merge_attrib(n, cg);
    }
    if (at_end)
        s->set_end(w);
    else
        s->set_start(w);
    s->set_param_range(at_end ? interval(old.start_pt(), tw) : interval(tw, old.end_pt()));
    relink_vertex(w, g, s);
    merge_attrib(s, g);
    // This waits until the new range is set, so that the new parameter curves are made for the
    // full joined edge.
    for (COEDGE *n : kept) {
        if (n->geometry())
            refit_pcurve(n);
        reset_boxes(n);
    }
    for (COEDGE *cg : gone)
        cg->lose();
    g->lose();
    v->lose();
    return true;
}

bool merge_one_vertex(VERTEX *v, int (*allowed)(EDGE *, ENTITY_LIST &), ENTITY_LIST &list) {
    ENTITY_LIST edges;
    zk_q_edges_around_vertex(v, &edges);
    if (edges.iteration_count() != 2)
        return false;
    EDGE *e[2] = {static_cast<EDGE *>(edges[0]), static_cast<EDGE *>(edges[1])};
    for (EDGE *x : e)
        if (x == nullptr || x->geometry() == nullptr || x->start() == x->end() || x->coedge() == nullptr)
            return false;
    // The edge arriving at the vertex is offered first, so that a vertex a split made goes
    // again with the split edge surviving.
    if (e[0]->end() != v && e[1]->end() == v)
        std::swap(e[0], e[1]);
    // The second try swaps the roles, so an edge the predicate refuses as survivor can still be
    // the one absorbed.
    for (int k = 0; k < 2; ++k) {
        if (allowed && !allowed(e[k], list))
            continue;
        if (join_edges(v, e[k], e[1 - k]))
            return true;
    }
    return false;
}

// A list keeps a marker in place of a removed entry, and that must not be used as an entity.
bool live(ENTITY *e) { return e != nullptr && e != LIST_ENTRY_DELETED; }

}  // namespace

void merge_edge_list(ENTITY_LIST &edges, ENTITY_LIST &vertices, int (*merge_allowed)(FACE *, FACE *)) {
    if (is_null_ref(edges))
        return;
    ENTITY_LIST done;
    // The count is taken once, so entries added during the pass are not visited. An edge listed
    // twice is tried once, which also keeps a lost edge from being touched again.
    for (int i = 0, n = edges.count(); i < n; ++i) {
        ENTITY *e = edges[i];
        if (!live(e) || done.lookup(e) >= 0 || !is_EDGE(e))
            continue;
        done.add(e);
        merge_one_edge(static_cast<EDGE *>(e), vertices, merge_allowed);
    }
}

void merge_vertex_list(ENTITY_LIST &vertices, int (*survivor_allowed)(EDGE *, ENTITY_LIST &), ENTITY_LIST &list) {
    if (is_null_ref(vertices))
        return;
    ENTITY_LIST done;
    // As with edges, a vertex gets one try; one refused here is not retried after its neighbours
    // have merged.
    for (int i = 0, n = vertices.count(); i < n; ++i) {
        ENTITY *v = vertices[i];
        if (!live(v) || done.lookup(v) >= 0 || !is_VERTEX(v))
            continue;
        done.add(v);
        merge_one_vertex(static_cast<VERTEX *>(v), survivor_allowed, list);
    }
}

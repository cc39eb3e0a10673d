/*
 * Makes two coedges on separate but coincident edges share one edge. The ends and a middle point
 * are compared first, which also tells whether the edges run in opposite directions. Then the
 * second edge's coedges join the first edge's partner ring, its vertices are folded into the first
 * edge's vertices, and the emptied edge is lost.
 */
#include "outside/boolkit/partners.h"

#include <vector>

#include "intersct/zk_husk/query/edges_around_vertex.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/boolkit/boolkit_errmod.h"
#include "outside/buildkit/coedge_pcurve.h"

namespace {

// A null transform reference stands for no transform.
position seen(position const &p, transf const &t) { return is_null_ref(t) ? p : p * t; }

bool near(position const &p, position const &q) { return (p - q).len() <= resabs; }

// The edge's point halfway along its range.
position middle(EDGE const *e) {
    curve const &c = e->geometry()->equation();
    double const t = e->param_range().mid_pt();
    return c.eval_position(e->sense() ? -t : t);
}

// Every edge of the list (found at old_v before the change) but skip moves to the vertex
// new_v; old_v goes.
void move_vertex(VERTEX *old_v, VERTEX *new_v, EDGE *skip, ENTITY_LIST const &edges) {
    // If both edges already share the vertex it must survive, so nothing is merged or lost.
    if (old_v == new_v)
        return;
    for (int i = 0, n = edges.count(); i < n; ++i) {
        auto *x = static_cast<EDGE *>(edges[i]);
        if (x == skip)
            continue;
        if (x->start() == old_v)
            x->set_start(new_v);
        if (x->end() == old_v)
            x->set_end(new_v);
        if (old_v->edge_linked(x) && !new_v->edge_linked(x))
            new_v->add_edge(x);
        reset_boxes(x);
    }
    merge_attrib(new_v, old_v);
    old_v->lose();
}

}  // namespace

// The value of reversed counts only when the answer is true; it may be set before the middle point
// fails.
bool edges_coincide(COEDGE const *a, COEDGE const *b, transf const &t, bool &reversed) {
    EDGE *ea = a ? a->edge() : nullptr, *eb = b ? b->edge() : nullptr;
    if (!ea || !eb || !ea->geometry() || !eb->geometry() || !ea->start() || !ea->end() || !eb->start() ||
        !eb->end())
        return false;
    position const as = ea->start_pos(), ae = ea->end_pos();
    position const bs = seen(eb->start_pos(), t), be = seen(eb->end_pos(), t);
    if (near(as, bs) && near(ae, be))
        reversed = false;
    else if (near(as, be) && near(ae, bs))
        reversed = true;
    else
        return false;
    // Matching ends are not enough: a half circle of radius 1 and its diameter share both ends,
    // but the middle of the arc lies 1 away from the line.
    position const m = seen(middle(eb), t);
    curve const &ca = ea->geometry()->equation();
    return near(ca.eval_position(ca.param(m)), m);
}

void zk_make_partners(COEDGE *a, COEDGE *b, BODY *, int) {
    if (a == nullptr || b == nullptr || a->edge() == b->edge())
        return;
    // The comparison comes before any change, so the error leaves both edges as they were.
    bool reversed = false;
    if (!edges_coincide(a, b, NULL_REF, reversed))
        sys_error(BOOL_NOT_COINCIDENT);
    EDGE *ea = a->edge(), *eb = b->edge();
    VERTEX *bs = eb->start(), *be = eb->end();
    // When reversed, eb's start lies on ea's end, so the target vertices swap, and a sense of 0
    // becomes 1 to keep the coedge's direction in space.
    VERTEX *to_s = reversed ? ea->end() : ea->start(), *to_e = reversed ? ea->start() : ea->end();
    // b's direction in space: with eb when b's sense is 0; on ea it keeps that direction.
    int const new_sense = reversed ? (b->sense() ? 0 : 1) : b->sense();
    bool const had_pcurve = b->geometry() != nullptr;
    ENTITY_LIST at_s, at_e;
    zk_q_edges_around_vertex(bs, &at_s);
    zk_q_edges_around_vertex(be, &at_e);

    // b leaves eb's partner ring and joins ea's.
    std::vector<COEDGE *> rest;
    // The other coedges are saved first, because the calls below overwrite the partner pointers
    // this walk follows.
    for (COEDGE *c = eb->coedge(); c; c = c->partner()) {
        if (c != b)
            rest.push_back(c);
        if (c->partner() == eb->coedge() || c->partner() == nullptr)
            break;
    }
    // Inserts b right after a: a lone a gives the ring a, b, a, while a with partner p gives a, b,
    // p.
    b->set_partner(a->partner() ? a->partner() : a);
    a->set_partner(b);
    b->set_edge(ea);
    b->set_sense(new_sense);
    // Any other coedges of eb go with it to ea as well.
    for (COEDGE *c : rest) {
        c->set_partner(a->partner());
        a->set_partner(c);
        c->set_edge(ea);
        c->set_sense(reversed ? (c->sense() ? 0 : 1) : c->sense());
    }
    eb->set_coedge(nullptr);
    bs->delete_edge(eb);
    be->delete_edge(eb);
    move_vertex(bs, to_s, eb, at_s);
    // On a closed edge both ends are one vertex, which the first call has already moved and lost.
    if (be != bs)
        move_vertex(be, to_e, eb, at_e);
    merge_attrib(ea, eb);
    eb->lose();
    // The old parameter curve was made for eb, so b gets a new one now that it lies on ea.
    if (had_pcurve) {
        b->set_geometry(nullptr);
        zk_add_pcurve_to_coedge(b, 0, 0);
    }
    reset_boxes(a);
    reset_boxes(b);
}

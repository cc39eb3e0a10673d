/*
 * Copies coedges onto new edges and vertices and links the copies into a wire body. Senses are
 * settled first, because the later steps merge each coedge's start vertex into the end of the one
 * before, and start and end depend on the sense. Points are compared within resabs, and each copy
 * remembers its source through an attribute.
 */
#include "lofter/loft_wire.h"

#include <vector>

#include "intersct/zk_husk/utils/zk_transform.h"
#include "kernel/geomhusk/attrib_kwx_rel_attr.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "lofter/skin_debug.h"

namespace {

position at(VERTEX const *v) { return v->geometry()->coords(); }

bool meet(VERTEX const *a, VERTEX const *b) { return (at(a) - at(b)).len() <= resabs; }

void flip(COEDGE *c) { c->set_sense(c->sense() ? 0 : 1); }

// c's start vertex given up for keep (both ends of a closed edge), the old one lost.
void take_start(COEDGE *c, VERTEX *keep) {
    VERTEX *old = c->start();
    if (old == keep)
        return;
    EDGE *e = c->edge();
    if (e->start() == old)
        e->set_start(keep);
    if (e->end() == old)
        e->set_end(keep);
    // The edge must be registered with keep, and no longer point to old, before old is lost.
    keep->add_edge(e);
    old->lose();
}

}  // namespace

COEDGE *copy_coedge_with_relation(COEDGE *c) {
    EDGE *e = c->edge();
    VERTEX *vs = new VERTEX(new APOINT(e->start_pos()));
    VERTEX *ve = e->start() == e->end() ? vs : new VERTEX(new APOINT(e->end_pos()));
    CURVE *geom = e->geometry() ? make_curve(e->geometry()->equation()) : nullptr;
    auto *ne = new EDGE(vs, ve, geom, e->sense());
    vs->add_edge(ne);
    ve->add_edge(ne);
    auto *copy = new COEDGE(ne, c->sense(), nullptr, nullptr);
    new ATTRIB_KWX_REL_ATTR(copy, c, copy, nullptr, nullptr);
    return copy;
}

BODY *zk_make_wire_from_coedlist(int count, COEDGE *const coedges[]) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "zk_make_wire_from_coedlist is called.\n");
    if (count < 1 || coedges == nullptr)
        sys_error(NULL_COEDGE);
    for (int i = 0; i < count; ++i)
        if (coedges[i] == nullptr || coedges[i]->edge() == nullptr)
            sys_error(NULL_COEDGE);
    std::vector<COEDGE *> copies;
    for (int i = 0; i < count; ++i) {
        COEDGE *s = copy_coedge_with_relation(coedges[i]);
        // The second coedge settles the direction of both. If the first runs from A to B and the
        // second from A to C, the starts meet and the first is turned to run from B to A. The last
        // test leaves alone a pair that already runs head to tail and also meets at its other
        // ends.
        if (i == 1) {
            COEDGE *p = copies[0];
            if (meet(s->start(), p->start())) {
                flip(p);
            } else if (meet(s->end(), p->end())) {
                flip(s);
            } else if (meet(s->end(), p->start()) && !meet(s->start(), p->end())) {
                flip(p);
                flip(s);
            }
        } else if (i > 1 && meet(s->end(), copies.back()->end())) {
            // From the third on only the new copy can turn, as the chain's direction is fixed.
            flip(s);
        }
        copies.push_back(s);
    }
    for (int i = 1; i < count; ++i) {
        copies[i - 1]->set_next(copies[i]);
        copies[i]->set_previous(copies[i - 1]);
        take_start(copies[i], copies[i - 1]->end());
    }
    COEDGE *first = copies.front(), *last = copies.back();
    if (meet(first->start(), last->end())) {
        last->set_next(first);
        first->set_previous(last);
        // A single closed edge already got one shared vertex when it was copied.
        if (count > 1)
            take_start(first, last->end());
    } else {
        // A coedge linked to itself marks the end of an open chain.
        first->set_previous(first);
        last->set_next(last);
    }
    auto *wire = new WIRE(first, nullptr);
    for (COEDGE *c : copies)
        c->set_wire(wire);
    auto *body = new BODY(wire);
    // The copied points and curves are in the source body's own space, hence its transform.
    transf const &t = zk_get_transform(coedges[0]);
    if (!is_null_ref(t))
        body->set_transform(new TRANSFORM(t));
    return body;
}

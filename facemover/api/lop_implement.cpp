// Writing a loop's chosen solution into the body: attributes resolved, vertices and edges given
// their new geometry, collapsed edges killed, redundant vertices merged, curves cut to their
// edges.

#include <memory>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_ext.h"
#include "facemover/api/attrib_lop_loop.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/edge_convexity.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_implement.h"
#include "facemover/api/lop_pcurve.h"
#include "facemover/api/lop_shadow.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "facemover/api/tweak_phases.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/merge_lists.h"

option_header lop_merge_vertex_option("lop_merge_vertex", 1);

namespace {

double dist(position const &a, position const &b) { return (a - b).len(); }
position pos_of(VERTEX *v) { return v->geometry()->coords(); }

// The extension record of a curve no other edge uses goes with the operation's list entry.
void release_extension(CURVE *c, TWEAK *t) {
    if (c == nullptr || t == nullptr || t->extended_curve_lookup(c) < 0)
        return;
    if (ATTRIB_LOP_CURVE_EXT *a = find_lop_attrib(c))
        a->lose();
    t->extended_curve_remove(c);
}

void drop_pcurve(COEDGE *c) {
    if (c && c->geometry())
        c->set_geometry(nullptr);
}

struct vertex_step_data {
    TWEAK *tweak;
};

int vertex_step_fn(COEDGE *x, void *d) {
    TWEAK *t = static_cast<vertex_step_data *>(d)->tweak;
    if (LOOP *l = x->loop()) {
        l->set_bound(nullptr);
        if (FACE *f = l->face())
            f->set_bound(nullptr);
    }
    EDGE *e = x->edge();
    if (e == nullptr)
        return 1;
    e->set_bound(nullptr);
    e->set_start(e->start());
    if (find_lop_attrib(x->start()) || find_lop_attrib(e))
        return 1;
    if (!t->check_lat_length(x)) {
        t->zero_edges_add(e);
        return 1;
    }
    if (t->surface_changing(x))
        return 1;
    if (e->geometry() && e->geometry()->use_count() < 2) {
        release_extension(e->geometry(), t);
        trim_edge_curve(e);
    }
    for (COEDGE *c : {x, x->partner()})
        if (c && !check_pcurve(c, 1, 0))
            drop_pcurve(c);
    add_missing_pcurves(x);
    return 1;
}

// The merge predicate: only the remembered edge may survive.
EDGE *merge_survivor = nullptr;
int only_the_start_edge(EDGE *e, ENTITY_LIST &) { return e == merge_survivor; }

}  // namespace

int check_length(COEDGE *c) {
    VERTEX *s = c->start(), *e = c->end();
    return s == e || dist(pos_of(s), pos_of(e)) >= resabs;
}

int trim_edge_curve(EDGE *e) {
    if (e == nullptr || e->geometry() == nullptr || e->start() == e->end())
        return 1;
    interval const r = e->param_range();
    double t0 = r.start_pt(), t1 = r.end_pt();
    if (e->sense() == 1) {
        double const s = t0;
        t0 = -t1;
        t1 = -s;
    }
    std::unique_ptr<curve> copy(e->geometry()->equation().make_copy());
    if (copy->periodic() && t1 < t0)
        t1 += copy->param_period();
    auto splits_at = [&](double t) {
        interval const cr = copy->param_range();
        return copy->closed() || cr.infinite() || cr.empty() ||
               (t >= cr.start_pt() - resnor && t <= cr.end_pt() + resnor);
    };
    if (splits_at(t0)) {
        std::unique_ptr<curve> before(copy->split(t0));
    }
    if (splits_at(t1)) {
        std::unique_ptr<curve> piece(copy->split(t1));
        if (piece) {
            CURVE *nc = make_curve(*piece);
            lop_move_attrib(e->geometry(), nc);
            e->set_geometry(nc);
        }
    }
    return 1;
}

int ATTRIB_LOP_LOOP::complete_solution() {
    if (!fix_solution())
        return 0;
    if (!solved_) {
        lop_error(LOP_TWK_INTERNAL, 0);
        return 0;
    }
    return implement_solution();
}

int ATTRIB_LOP_LOOP::fix_solution() {
    if (tail_coedge_ == nullptr) {
        lop_error(LOP_TWK_INTERNAL, 0);
        return 0;
    }
    int result = 1;
    COEDGE *first = body_loop()->start();
    for (LOP_COEDGE *c = tail_coedge_; c && result;) {
        COEDGE *b = c->body_coedge();
        EDGE *e = b->edge();
        LOP_EDGE *ne = c->lop_edge();
        int reverse = (ne->sense() == e->sense()) != (c->sense() == b->sense());
        if (prop_edge(b))
            reverse = reverse && b == e->coedge();
        ATTRIB_LOP_EDGE *a = find_lop_attrib(e);
        if (ne->degenerate_edge() && a)
            a->set_kill_me();
        if (a)
            result = a->resolve(ne->geometry(), reverse);
        if (result)
            if (ATTRIB_LOP_VERTEX *va = find_lop_attrib(b->end()))
                result = va->resolve(c->end()->geometry());
        if (result && c->lop_loop_start() == c)
            if (ATTRIB_LOP_VERTEX *va = find_lop_attrib(b->start()))
                result = va->resolve(c->start()->geometry());
        if (b == first)
            break;
        c = c->lop_previous();
        if (c == tail_coedge_)
            break;
    }
    if (result)
        set_solved(1);
    return result;
}

int ATTRIB_LOP_LOOP::implement_solution() {
    // The tree is plain memory beside the entity: no backup records pointers into it.
    delete_solutions();
    tail_coedge_ = nullptr;
    edges_.clear();
    if (!solved_) {
        lop_error(LOP_TWK_INTERNAL, 0);
        return 0;
    }
    LOOP *l = body_loop();
    COEDGE *s = l->start();
    auto walk = [&](auto step) {
        COEDGE *c = s;
        do {
            COEDGE *n = c->next();
            if (!step(c))
                return 0;
            c = n;
        } while (c && c != s);
        return 1;
    };
    // Vertices.
    int ok = walk([&](COEDGE *c) {
        VERTEX *v = c->start();
        ATTRIB_LOP_VERTEX *va = v ? find_lop_attrib(v) : nullptr;
        if (va == nullptr || va->splitting())
            return 1;
        if (!va->fixed() && va->apoint()) {
            lop_move_attrib(v->geometry(), va->apoint());
            v->set_geometry(va->apoint());
        }
        vertex_step_data d{tweak_};
        scan_vertex_coedge(v, vertex_step_fn, &d);
        va->lose();
        return 1;
    });
    // Edges.
    if (ok)
        ok = walk([&](COEDGE *x) {
            EDGE *e = x->edge();
            ATTRIB_LOP_EDGE *a = e ? find_lop_attrib(e) : nullptr;
            if (a == nullptr)
                return 1;
            if (a->kill_me()) {
                edges_.add(e);
            }
            if (a->fixed()) {
                for (COEDGE *c : {x, x->partner()})
                    if (c && tweak_->surface_changing(c))
                        drop_pcurve(c);
                a->lose();
                return 1;
            }
            CURVE *nc = a->cu();
            if (nc == nullptr)
                return 0;
            lop_move_attrib(e->geometry(), nc);
            e->set_geometry(nc);
            curve const &c = nc->equation();
            position const sp = e->start_pos(), ep = e->end_pos();
            double const ps = c.param(sp), pe = c.param(ep);
            switch (a->dir()) {
            case lop_edge_dir_forward:
                if (dist(sp, ep) < resabs && !check_length(x))
                    edges_.add(e);
                break;
            case lop_edge_dir_reversed:
                e->set_sense(!e->sense());
                break;
            default:
                if (c.closed()) {
                    if (multiple_ == 0 &&
                        lop_concave_convexity(a->convexity()) != lop_concave_convexity(lop_calc_convexity(e, resnor)))
                        e->set_sense(!e->sense());
                } else if (dist(sp, ep) >= resabs) {
                    if (ps > pe)
                        e->set_sense(1);
                    else if (ps < pe)
                        e->set_sense(0);
                } else if (!check_length(x)) {
                    edges_.add(e);
                }
                break;
            }
            COEDGE *c0 = e->coedge(), *c1 = c0 ? c0->partner() : nullptr;
            drop_pcurve(c0);
            drop_pcurve(c1);
            for (int i = 0; i < 2; ++i) {
                PCURVE *p = a->pcu(i);
                COEDGE *ci = a->coed(i);
                if (p == nullptr || ci == nullptr)
                    continue;
                pcurve q = p->equation();
                if (!a->prespecified()) {
                    if (e->sense() == 1)
                        q.negate();
                    if (ci->start() != e->start())
                        q.negate();
                } else if (a->dir() == lop_edge_dir_reversed) {
                    q.negate();
                }
                ci->set_geometry(new PCURVE(q));
            }
            check_pcurve(c0, 0, 1);
            check_pcurve(c1, 0, 1);
            a->lose();
            return 1;
        });
    if (!ok)
        return 0;
    // Collapsed edges.
    for (int i = 0; i < edges_.count(); ++i) {
        EDGE *e = static_cast<EDGE *>(edges_[i]);
        if (e && e->coedge())
            lop_kev(e->coedge());
    }
    edges_.clear();
    // Vertices between two edges on one curve.
    option_header *mo = find_option("lop_merge_vertex");
    if (mo == nullptr || mo->on()) {
        ENTITY_LIST merge;
        s = l->start();
        walk([&](COEDGE *x) {
            if (!lop_indeterminate_vertex(x))
                return 1;
            COEDGE *p = x->previous();
            if (p == nullptr || p->edge() == nullptr || p->edge()->geometry() == nullptr || x->edge() == nullptr)
                return 1;
            curve const &pc = p->edge()->geometry()->equation();
            position const xe = pos_of(x->end()), xm = coedge_mid_pos(x);
            position f1, f2;
            pc.point_perp(xe, f1);
            pc.point_perp(xm, f2);
            if (dist(f1, xe) > resabs || dist(f2, xm) > resabs)
                return 1;
            release_extension(x->edge()->geometry(), tweak_);
            release_extension(p->edge()->geometry(), tweak_);
            x->edge()->set_geometry(p->edge()->geometry());
            drop_pcurve(x);
            drop_pcurve(p);
            if (COEDGE *xp = x->partner()) {
                drop_pcurve(xp);
                drop_pcurve(xp->next());
                if (ATTRIB_LOP_LOOP *pa = xp->loop() ? find_lop_attrib(xp->loop()) : nullptr)
                    pa->delete_solutions();
            }
            merge.add(x->start());
            return 1;
        });
        merge_survivor = l->start() ? l->start()->edge() : nullptr;
        ENTITY_LIST scratch;
        merge_vertex_list(merge, only_the_start_edge, scratch);
        merge_survivor = nullptr;
    }
    // Curves of one edge only are cut to it.
    s = l->start();
    walk([&](COEDGE *x) {
        EDGE *e = x->edge();
        if (e && e->geometry() && e->geometry()->use_count() < 2) {
            release_extension(e->geometry(), tweak_);
            trim_edge_curve(e);
        }
        return 1;
    });
    // Every coedge ends with a pcurve where its face needs one.
    s = l->start();
    walk([&](COEDGE *x) { return add_missing_pcurves(x); });
    return 1;
}

// The checks a candidate coedge must pass against what the search has already decided.

#include <memory>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_loop.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_shadow.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "intersct/kerndata/ptinface/loop_classification.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/buildkit/coedge_pcurve.h"

namespace {

// Straight-line distance; the tests below compare it with resabs.
double dist(position const &a, position const &b) { return (a - b).len(); }
position pos_of(VERTEX *v) { return v->geometry()->coords(); }

position foot_on(curve const &k, position const &p) {
    position f;
    k.point_perp(p, f);
    return f;
}

// Temporary entities of one check, lost on every way out.
struct temporaries {
    ENTITY *items[4] = {nullptr, nullptr, nullptr, nullptr};
    void add(ENTITY *e) {
        for (ENTITY *&i : items)
            if (i == nullptr) {
                i = e;
                return;
            }
    }
    ~temporaries() {
        for (ENTITY *i : items)
            if (i)
                i->lose();
    }
};

// A new curve entity held for a stretch: lost with the last use when nothing took it.
struct curve_use {
    CURVE *c;
    explicit curve_use(CURVE *cu) : c(cu) { c->add(); }
    ~curve_use() { c->remove(); }
};

struct lateral_data {
    LOP_COEDGE *cand;
    VERTEX *v;
};

int lateral_fn(COEDGE *x, void *d) {
    // The scan itself refuses free and non-manifold edges, recording their errors.
    return static_cast<lateral_data *>(d)->cand->lateral_test(x);
}

}  // namespace

// Lateral test of the coedge x arriving at a body vertex of this candidate's body coedge.
int LOP_COEDGE::lateral_test(COEDGE *x) {
    COEDGE *b = body_coedge_;
    VERTEX *v = x->end() == b->end() ? b->end() : b->start();
    // On a closed body coedge both ends are one vertex, so at_end is 1 whichever end is being
    // scanned and cv below is the candidate's end.
    int const at_end = v == b->end();
    ATTRIB_LOP_VERTEX *va = find_lop_attrib(v);
    if (va && va->splitting())
        return 1;
    if (!lop_lateral_edge(x, lop_face_of(b)))
        return 1;
    EDGE *xe = x->edge();
    // Two closed edges meet at a vertex that has several points: the vertex is recorded as one to
    // split, and the test goes on and may still refuse the candidate.
    if (x->start() == x->end() && b->start() == b->end() && n_curves(xe) == 1 && n_curves(b->edge()) == 1 &&
        n_points(x->start()) > 1 && va && va->tweak())
        va->tweak()->split_vertices_add(x->start());
    if (n_curves(xe) != 1)
        return 1;
    curve const &k = get_curve(xe, 0);
    if (is_null_ref(k))
        return 1;
    // The candidate's vertex at this end has to lie on the lateral curve to within resabs; a
    // distance of exactly resabs already refuses.
    VERTEX *cv = at_end ? end() : start();
    position const cp = pos_of(cv);
    if (dist(cp, foot_on(k, cp)) >= resabs)
        return 0;
    if (n_points(x->start()) != 1)
        return 1;
    temporaries tmp;
    LOP_EDGE *te = nullptr;
    // On a periodic curve two points do not tell which arc is meant, so the edge keeps its curve,
    // sense and far vertex and only the vertex at v gives way to cv.
    if (k.periodic()) {
        if (find_lop_attrib(xe) || find_lop_attrib(x->start()))
            return 1;
        if (xe->start() == v)
            te = new LOP_EDGE(cv, xe->end(), xe->geometry(), xe->sense());
        else
            te = new LOP_EDGE(xe->start(), cv, xe->geometry(), xe->sense());
        tmp.add(te);
    } else {
        position const q = get_point(x->start(), 0);
        if (dist(q, foot_on(k, q)) > resabs)
            return 1;
        LOP_VERTEX *tv = new LOP_VERTEX(q);
        tmp.add(tv);
        VERTEX *s = at_end ? static_cast<VERTEX *>(tv) : start();
        VERTEX *e = at_end ? end() : static_cast<VERTEX *>(tv);
        curve_use cu(make_curve(k));
        te = new LOP_EDGE(s, e, cu.c, 0);
        tmp.add(te);
        // The curve must run from s to e; with s at parameter 5 and e at 2 it runs the other way,
        // so the edge is marked reversed.
        if (k.param(pos_of(s)) > k.param(pos_of(e)))
            te->set_sense(1);
    }
    LOP_COEDGE *tc = new LOP_COEDGE(te, x->sense(), nullptr, nullptr, x, nullptr,
                                    lop_face_of(x) ? lop_face_of(x)->sense() : 0, tweak_);
    tmp.add(tc);
    if (te->degenerate_edge())
        return 1;
    return te->edge_interference_check(*lop_edge(), v);
}

// A candidate must pass at both ends. A walk that stops on a free or non-manifold edge also gives
// 0, so a refusal here may have an error pending.
int LOP_COEDGE::check_against_lateral() {
    lateral_data d{this, nullptr};
    if (!scan_vertex_coedge(body_coedge_->end(), lateral_fn, &d))
        return 0;
    return scan_vertex_coedge(body_coedge_->start(), lateral_fn, &d);
}

// Walks back over the coedges already chosen in this loop, nearest first, and refuses the
// candidate at the first clash.
int LOP_COEDGE::check_against_previous() {
    COEDGE *first = body_coedge_->loop() ? body_coedge_->loop()->start() : nullptr;
    if (body_coedge_ == first)
        return 1;
    for (LOP_COEDGE *q = lop_previous(); q && q != this; q = q->lop_previous()) {
        // Only the neighbour that really ends at the candidate's start shares a vertex with it;
        // the others are tested with null, as edges without an agreed meeting point.
        VERTEX *v = q == lop_previous() && q->end() == start() ? q->body_coedge()->end() : nullptr;
        // Both sides of one edge lie in this loop: here the two solutions have to coincide, where
        // any other pair must pass the interference check.
        if (q->body_coedge() == body_coedge_->partner()) {
            if (lop_edge()->edge_intersect(*q->lop_edge(), v) != edges_same)
                return 0;
        } else if (!lop_edge()->edge_interference_check(*q->lop_edge(), v)) {
            return 0;
        }
        if (q->body_coedge() == first)
            break;
    }
    return 1;
}

// Closes the loop: only a candidate whose next body coedge is the loop's first one is tested,
// against that first solution and with the body vertex they share.
int LOP_COEDGE::check_against_first() {
    LOP_COEDGE *f = lop_loop_start();
    if (f == nullptr || f == this || body_coedge_->next() != f->body_coedge())
        return 1;
    return lop_edge()->edge_interference_check(*f->lop_edge(), f->body_coedge()->start());
}

namespace {

struct partner_data {
    LOP_COEDGE *cand;
    int found = 0;
};

int partner_fn(solution_node *n, void *d) {
    partner_data *pd = static_cast<partner_data *>(d);
    LOP_COEDGE *m = static_cast<coedge_solution *>(n)->lop_coedge();
    LOP_COEDGE *c = pd->cand;
    if (m == nullptr || m->body_coedge() != c->body_coedge()->partner())
        return 1;
    if (dist(pos_of(m->end()), pos_of(c->start())) >= resabs || dist(pos_of(m->start()), pos_of(c->end())) >= resabs)
        return 1;
    // The two must run opposite ways along one curve: with equal edge senses the coedge senses
    // differ, with different edge senses they agree. Edge senses 0 and 1 with coedge senses 0 and
    // 1 are no match.
    if ((m->lop_edge()->sense() == c->lop_edge()->sense()) != (m->sense() != c->sense()))
        return 1;
    if (!(m->lop_edge()->cu() == c->lop_edge()->cu()))
        return 1;
    pd->found = 1;
    return 0;
}

}  // namespace

// While the partner's loop has no solution tree there is nothing to agree with and the candidate
// passes; once it has one, some solution in it must match.
int LOP_COEDGE::check_against_partner() {
    COEDGE *p = body_coedge_->partner();
    ATTRIB_LOP_LOOP *a = p && p->loop() ? find_lop_attrib(p->loop()) : nullptr;
    if (a == nullptr || a->root() == nullptr)
        return 1;
    partner_data d{this};
    a->root()->scan_solutions(partner_fn, nullptr, &d);
    return d.found;
}

// Refuses a closed candidate whose curve, in either direction, is already that of a closed edge
// without an attribute in an earlier loop. The tweak's faces are taken in order up to the
// candidate's own loop.
int LOP_COEDGE::check_closed_duplication() {
    if (!simple_closed_edge(body_coedge_) || tweak_ == nullptr)
        return 1;
    FACE *bf = lop_face_of(body_coedge_);
    LOOP *bl = body_coedge_->loop();
    curve const &mine = lop_edge()->cu();
    for (int i = 0; i < tweak_->n_faces(); ++i) {
        FACE *f = tweak_->face(i);
        for (LOOP *l = f ? f->loop() : nullptr; l && l != bl; l = l->next()) {
            COEDGE *s = l->start();
            if (s == nullptr || !simple_closed_edge(s) || s->edge() == bl->start()->edge() ||
                find_lop_attrib(s->edge()) || s->edge()->geometry() == nullptr)
                continue;
            curve const &kept = s->edge()->geometry()->equation();
            if (kept == mine)
                return 0;
            std::unique_ptr<curve> neg(kept.make_copy());
            neg->negate();
            if (*neg == mine)
                return 0;
        }
        if (f == bf)
            break;
    }
    return 1;
}

namespace {

int loop_count(FACE *f) {
    int n = 0;
    for (LOOP *l = f ? f->loop() : nullptr; l; l = l->next())
        if (l->start() && !isolated_vertex(l->start()))
            ++n;
    return n;
}

// Where p lies for loop l and its classification.
int lop_point_in_loop(position const &p, LOOP *l, loop_class_data const &cls) {
    COEDGE *c = l->start();
    do {
        if (c->edge() && c->edge()->geometry()) {
            curve const &k = c->edge()->geometry()->equation();
            position f;
            k.point_perp(p, f, parameter(k.param(p)));
            // Nearness to the curve counts as the boundary only if the loop's first edge is
            // closed; an open edge covers just a part of its curve, and p may lie near the rest of
            // it.
            if (dist(f, p) < resabs && l->start()->start() == l->start()->end())
                return point_face_boundary;
        }
        c = c->next();
    } while (c && c != l->start());
    if (cls.interior == region_multiple && cls.exterior == region_multiple)
        return point_face_inside;
    return point_in_loop(p, l);
}

// An undecided point is given the benefit of the doubt; a point on the boundary or outside is not.
int inside_or_undecided(int r) { return r == point_face_inside || r == point_face_unknown; }

// A temporary loop and face round the closed candidate w, lost with this object (also when
// building them raises).
struct temp_loop {
    LOOP *loop = nullptr;
    FACE *face = nullptr;
    ENTITY *old_owner;
    LOP_COEDGE *w;
    loop_class_data cls;
    bool fitted = false;
    // Builds nothing yet: a destructor runs only for a finished object, so build() is a separate
    // call that may raise and still be cleaned up after.
    explicit temp_loop(LOP_COEDGE *c) : old_owner(c->owner()), w(c) {}
    void build() {
        FACE *bf = lop_face_of(w->body_coedge());
        loop = new LOOP(w, nullptr);
        face = new FACE(loop, nullptr, bf ? bf->geometry() : nullptr, bf ? bf->sense() : 0);
        // A loop on a parametric surface is classified in its parameters: a candidate made by
        // the solver has no parameter curve yet, so it gets one for the test only.
        if (w->geometry() == nullptr && bf && bf->geometry() && bf->geometry()->equation().parametric()) {
            zk_add_pcurve_to_coedge(w, 0, 0);
            fitted = w->geometry() != nullptr;
        }
        cls = classify_loop_box(loop);
    }
    // The candidate outlives the test, so it drops the parameter curve made for it and gets back
    // its former owner before the temporary loop goes.
    ~temp_loop() {
        if (fitted)
            w->set_geometry(nullptr);
        w->set_owner(old_owner);
        if (face) {
            face->set_loop(nullptr);
            face->lose();
        }
        if (loop)
            loop->lose();
    }
};

struct leaf_data {
    temp_loop *t;
    int found = 0;
};

int leaf_inside(solution_node *n, void *d) {
    leaf_data *ld = static_cast<leaf_data *>(d);
    LOP_COEDGE *m = static_cast<coedge_solution *>(n)->lop_coedge();
    if (n->progeny_count() != 0 || m == nullptr)
        return 1;
    if (inside_or_undecided(lop_point_in_loop(pos_of(m->start()), ld->t->loop, ld->t->cls))) {
        ld->found = 1;
        return 0;
    }
    return 1;
}

// A closed leaf of another loop's tree, taken on the face fw, must hold pw.
struct closed_leaf_data {
    FACE *fw;
    position pw;
    int found = 0;
};

int closed_leaf_holds(solution_node *n, void *d) {
    closed_leaf_data *cd = static_cast<closed_leaf_data *>(d);
    LOP_COEDGE *m = static_cast<coedge_solution *>(n)->lop_coedge();
    if (n->progeny_count() != 0 || m == nullptr || m->start() != m->end())
        return 1;
    LOP_COEDGE *z = nullptr;
    // The loop must be built on fw for its inside to mean anything for pw, so the side of the leaf
    // that lies on fw is taken: the leaf itself or its partner.
    if (lop_face_of(m->body_coedge()) == cd->fw)
        z = m;
    else if (m->lop_partner() && m->lop_partner()->body_coedge() &&
             lop_face_of(m->lop_partner()->body_coedge()) == cd->fw)
        z = m->lop_partner();
    if (z == nullptr)
        return 1;
    temp_loop t(z);
    t.build();
    if (inside_or_undecided(lop_point_in_loop(cd->pw, t.loop, t.cls))) {
        cd->found = 1;
        return 0;
    }
    return 1;
}

}  // namespace

// Tests a closed candidate, on its own face and on its partner's, against the other loops there.
// Nothing can conflict when neither face has a second loop that bounds area. Loops that are
// neither finished nor simple closed edges are left untested.
int LOP_COEDGE::check_closed_ptinloop(int keep_test) {
    if (lop_edge()->geometry() == nullptr || lop_edge()->cu().type() == 3 || !simple_closed_edge(body_coedge_))
        return 1;
    COEDGE *bp = body_coedge_->partner();
    if (loop_count(lop_face_of(body_coedge_)) <= 1 && loop_count(lop_face_of(bp)) <= 1)
        return 1;
    int result = 1;
    for (LOP_COEDGE *w : {this, lop_partner()}) {
        if (w == nullptr || w->body_coedge() == nullptr || result == 0)
            continue;
        FACE *bf = lop_face_of(w->body_coedge());
        temp_loop t(w);
        t.build();
        position const wp = pos_of(w->start());
        for (LOOP *n = bf ? bf->loop() : nullptr; n && result; n = n->next()) {
            if (n == w->body_coedge()->loop() || n->start() == nullptr || isolated_vertex(n->start()))
                continue;
            // Each loop must hold the other's start point. On a flat ring with the hole at radius
            // 1 and the outer circle at 3 both tests hold; an outer candidate of radius 0.5 leaves
            // the hole's point outside, and the first test gives 0.
            auto mutual = [&]() {
                position const np = pos_of(n->start()->start());
                if (!inside_or_undecided(lop_point_in_loop(np, t.loop, t.cls)))
                    return 0;
                return inside_or_undecided(lop_point_in_loop(wp, n, classify_loop_box(n)));
            };
            if (tweak_ && tweak_->loop_finnished(n)) {
                result = mutual();
            } else if (simple_closed_edge(n->start())) {
                if (keep_test && tweak_ && !tweak_->surface_changing(n->start()))
                    result = mutual();
                ATTRIB_LOP_LOOP *a = find_lop_attrib(n);
                if (a == nullptr && n->start()->partner())
                    a = find_lop_attrib(n->start()->partner()->loop());
                if (result && a && a->root()) {
                    // Two separate questions to the tree: some leaf must start within the
                    // candidate, and some closed leaf must hold the candidate's start. They need
                    // not be the same leaf.
                    leaf_data d{&t};
                    a->root()->scan_solutions(leaf_inside, nullptr, &d);
                    result = d.found;
                    if (result) {
                        closed_leaf_data cd{bf, wp};
                        a->root()->scan_solutions(closed_leaf_holds, nullptr, &cd);
                        result = cd.found;
                    }
                }
            }
        }
    }
    return result;
}

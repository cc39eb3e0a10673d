/*
 * Finds how a loop's coedges can run on new geometry by growing a tree of candidate coedges and
 * keeping the chain with the lowest total score. build_solutions tries each position of the start
 * vertex; start_coedge picks the curves through a point, and finnish_coedge makes candidates along
 * one curve and calls start_coedge again for the next body coedge, until the loop closes.
 * best_score_ is shared by the whole search and only falls in it, so a finished loop cuts off
 * dearer branches. select_solution comes after the build: it prunes the tree, lists the leaves
 * with their totals and sets tail_coedge_ when one is chosen. The nodes own their candidates, so
 * tail_coedge_ is good only while the tree stands.
 */
#include "facemover/api/attrib_lop_loop.h"

#include <math.h>

#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_shadow.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

ENTITY_DEF(ATTRIB_LOP_LOOP, ATTRIB_SYS, "lop_loop_attr")

long lop_solution_nodes_made = 0;

namespace {

double dist(position const &a, position const &b) { return (a - b).len(); }
// The vertex must exist and have a point; neither is tested.
position pos_of(VERTEX *v) { return v->geometry()->coords(); }
position foot_on(curve const &k, position const &p) {
    position f;
    k.point_perp(p, f);
    return f;
}

int is_splitting(VERTEX *v) {
    ATTRIB_LOP_VERTEX *a = v ? find_lop_attrib(v) : nullptr;
    return a && a->splitting();
}

// Deletes every node of a chain (over previous).
void delete_chain(coedge_solution *c) {
    while (c) {
        coedge_solution *p = c->previous_sol();
        delete c;
        c = p;
    }
}

// A chain being built, deleted unless handed on.
struct chain_owner {
    coedge_solution *head = nullptr;
    ~chain_owner() { delete_chain(head); }
    coedge_solution *release() {
        coedge_solution *h = head;
        head = nullptr;
        return h;
    }
    // Links a single node: the previous link of n is overwritten, so a chain hung on n would be
    // lost.
    void push_front(coedge_solution *n) {
        n->set_next(nullptr);
        n->set_previous(head);
        if (head)
            head->set_next(n);
        head = n;
    }
};

}  // namespace

// Chains are walked from the head over previous, so b goes behind the tail of a and the order of
// both is kept. Both arguments must be heads. Either may be null, and the other is then returned
// as it is.
coedge_solution *join_chains(coedge_solution *a, coedge_solution *b) {
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    coedge_solution *t = a;
    while (t->previous_sol())
        t = t->previous_sol();
    t->set_previous(b);
    b->set_next(t);
    return a;
}

coedge_solution *operator+(coedge_solution &a, coedge_solution &b) { return join_chains(&a, &b); }

// ---- solution_node

solution_node::solution_node(solution_node *chain) {
    if (chain)
        set_progeny(chain);
}

// A copy takes nothing from its source; sharing the progeny array would have both nodes delete the
// same children.
solution_node::solution_node(solution_node const &) {}

// Deletes the whole subtree. Slots emptied by remove_progeny are null, which delete ignores.
solution_node::~solution_node() {
    for (int i = 0; i < n_progeny_; ++i)
        delete progeny_[i];
    delete[] progeny_;
}

solution_node **solution_node::new_array(int n) { return new solution_node *[n]; }

// Takes ownership of a chain and turns it into the child array, its head becoming child 0. The new
// array is filled before the old children are deleted, so the chain must not contain one of them.
// Sibling links are cleared here and are set again only by tidy_progeny.
void solution_node::set_progeny(solution_node *chain) {
    int n = 0;
    for (solution_node *c = chain; c; c = c->previous_)
        ++n;
    solution_node **a = n ? new_array(n) : nullptr;
    int i = 0;
    for (solution_node *c = chain; c;) {
        // The link is read first because it is cleared below.
        solution_node *p = c->previous_;
        a[i++] = c;
        c->parent_ = this;
        c->next_ = c->previous_ = nullptr;
        c = p;
    }
    for (int k = 0; k < n_progeny_; ++k)
        delete progeny_[k];
    delete[] progeny_;
    progeny_ = a;
    n_progeny_ = n;
}

// Leaves a null slot instead of closing the gap, so a caller looping over the indices can go on.
// Call tidy_progeny after the last removal, since child(0) is read as the first live child.
void solution_node::remove_progeny(solution_node *node) {
    for (int i = 0; i < n_progeny_; ++i)
        if (progeny_[i] == node) {
            progeny_[i] = nullptr;
            delete node;
            return;
        }
}

// Closes the gaps and links the siblings again in array order: from A, null, C it makes A, C with
// C as the previous of A. With no child left the array is freed too.
void solution_node::tidy_progeny() {
    int n = 0;
    for (int i = 0; i < n_progeny_; ++i)
        if (progeny_[i])
            progeny_[n++] = progeny_[i];
    n_progeny_ = n;
    if (n == 0) {
        delete[] progeny_;
        progeny_ = nullptr;
        return;
    }
    for (int i = 0; i < n; ++i) {
        progeny_[i]->previous_ = i + 1 < n ? progeny_[i + 1] : nullptr;
        progeny_[i]->next_ = i > 0 ? progeny_[i - 1] : nullptr;
    }
}

// Walks the subtree depth first, pre before the children and post after them. A zero from either
// one ends the whole walk, as it is passed up through each level. A post function may remove
// children of its own node, because the loop over them has ended by then.
int solution_node::scan_solutions(int (*pre)(solution_node *, void *), int (*post)(solution_node *, void *),
                                  void *data) {
    int r = 1;
    if (pre)
        r = pre(this, data);
    for (int i = 0; r && i < n_progeny_; ++i)
        if (progeny_[i])
            r = progeny_[i]->scan_solutions(pre, post, data);
    if (r && post)
        r = post(this, data);
    return r;
}

// ---- coedge_solution

coedge_solution::coedge_solution(COEDGE *body_coedge, LOP_COEDGE *candidate, coedge_solution *chain)
    : solution_node(chain), lop_coedge_(candidate), body_coedge_(body_coedge),
      body_loop_(body_coedge ? body_coedge->loop() : nullptr) {}

// Makes the candidate for body coedge x from start to end along k: an edge, the coedge on the tool
// surface and its partner on the neighbour's surface. The start vertex stays the caller's if this
// raises.
coedge_solution::coedge_solution(COEDGE *x, LOP_COEDGE *previous, LOP_VERTEX *start, curve const &k,
                                 position const &end, int sense, ATTRIB_LOP_LOOP *a)
    : body_coedge_(x) {
    ++lop_solution_nodes_made;
    // What is made here is lost again when a step raises.
    LOP_VERTEX *made_end = nullptr;
    CURVE *cu = nullptr;
    LOP_EDGE *e = nullptr;
    LOP_COEDGE *lp = nullptr;
    try {
        int const simple = simple_closed_edge(x);
        // A simple closed edge has one vertex for both ends, so no end vertex is made and end is
        // not used.
        VERTEX *ev = simple ? static_cast<VERTEX *>(start) : (made_end = new LOP_VERTEX(end));
        int s = sense;
        // On an open curve the order of the parameters settles the sense: from 5 to 2 it is
        // reversed, from 2 to 5 forward, whatever was passed in. On a closed curve both ways round
        // reach the end, so the caller's choice stands.
        if (!k.closed()) {
            double const ts = k.param(pos_of(start)), te = k.param(pos_of(ev));
            if (ts > te)
                s = 1;
            else if (ts < te)
                s = 0;
        }
        cu = make_curve(k);
        e = new LOP_EDGE(start, ev, cu, s);
        FACE *f = lop_face_of(x);
        lop_coedge_ = new LOP_COEDGE(e, 0, previous, nullptr, x, a->tool_surface(), f ? f->sense() : 0, a->tweak());
        COEDGE *xp = x->partner();
        FACE *pf = lop_face_of(xp);
        SURFACE *psf = xp && a->tweak() ? a->tweak()->get_surface(xp) : nullptr;
        lp = new LOP_COEDGE(e, 1, nullptr, nullptr, xp, psf, pf ? pf->sense() : 0, a->tweak());
        // The candidate of the loop's last coedge is joined to the first one, which closes the
        // ring.
        LOOP *bl = x->loop();
        if (bl && x->next() == bl->start())
            lop_coedge_->set_next(lop_coedge_->lop_loop_start());
        if (simple) {
            lp->set_next(lp);
            lp->set_previous(lp);
        }
    } catch (...) {
        // The destructor does not run for a node whose constructor raised, so the parts are lost
        // by hand. The curve is lost separately only if no edge was made to hold it.
        if (lp)
            lp->lose();
        if (lop_coedge_) {
            if (previous && previous->next() == lop_coedge_)
                previous->set_next(nullptr);
            lop_coedge_->lose();
            lop_coedge_ = nullptr;
        }
        if (e)
            e->lose();
        else if (cu)
            cu->lose();
        if (made_end)
            made_end->lose();
        throw;
    }
}

// Takes down the candidate with its partner, edge and vertices. A node without a candidate, such
// as the root, leaves its children to the base destructor.
coedge_solution::~coedge_solution() {
    LOP_COEDGE *l = lop_coedge_;
    if (l == nullptr)
        return;
    // Children first: a child's own start vertex goes with it while this candidate still stands.
    for (int i = 0; i < progeny_count(); ++i) {
        solution_node *c = progeny(i);
        if (c)
            remove_progeny(c);
    }
    tidy_progeny();
    LOP_EDGE *e = l->lop_edge();
    COEDGE *b = body_coedge_;
    LOOP *bl = b ? b->loop() : nullptr;
    // Sibling candidates share one previous coedge, so its next is cleared only when it points to
    // this one.
    LOP_COEDGE *prev = l->lop_previous();
    if (prev && prev->next() == l)
        prev->set_next(nullptr);
    VERTEX *sv = e ? e->start() : nullptr;
    VERTEX *ev = e ? e->end() : nullptr;
    int const start_of_loop = bl && b == bl->start();
    // A start vertex is normally the end of the previous candidate and is lost with that one. It
    // belongs to this node only at the start of the loop, with no previous candidate, or where the
    // search jumped to another point at a splitting vertex.
    int const own_start = sv && (start_of_loop || prev == nullptr || prev->end() != sv);
    // The partner candidate is this node's alone, also for a prop edge (whose second candidate
    // has an edge of its own), so it always goes.
    LOP_COEDGE *p = l->lop_partner();
    if (p && p != l) {
        p->set_edge(nullptr);
        p->lose();
    }
    // On a simple closed edge the end is the start vertex, which must not be lost twice.
    if (ev && ev != sv && !(b && simple_closed_edge(b)))
        ev->lose();
    if (own_start)
        sv->lose();
    if (e) {
        e->lose();
    }
    l->lose();
    lop_coedge_ = nullptr;
}

double coedge_solution::score() const { return lop_coedge_ ? lop_coedge_->score() : 0.0; }

double coedge_solution::forward_score() const {
    if (lop_coedge_ == nullptr)
        return -HUGE_VAL;
    COEDGE *first = body_coedge_ && body_coedge_->loop() ? body_coedge_->loop()->start() : nullptr;
    double s = 0.0;
    for (LOP_COEDGE *c = lop_coedge_; c;) {
        s += c->score();
        if (c->body_coedge() == first)
            break;
        c = c->lop_previous();
        if (c == lop_coedge_)
            break;
    }
    return s;
}

// The total from this node down to a leaf, following child 0 only. That is enough in prune_post,
// which works from the bottom up: the levels below already hold just children within resabs of
// their lowest.
double coedge_solution::backward_score() const {
    double s = 0.0;
    for (coedge_solution const *n = this; n; n = n->child(0)) {
        if (n != this && n->lop_coedge() == nullptr)
            break;
        s += n->score();
    }
    return s;
}

// ---- ATTRIB_LOP_LOOP

ATTRIB_LOP_LOOP::ATTRIB_LOP_LOOP() = default;

// Decides whether a search is needed at all. With one position for each vertex, at most one curve
// for each edge, no closed curve and no splitting vertex there is nothing to choose, and the loop
// counts as solved. A loop without coedges counts as solved too.
ATTRIB_LOP_LOOP::ATTRIB_LOP_LOOP(ENTITY *loop, TWEAK *t, SURFACE *tool_surface, int &ok)
    : ATTRIB_SYS(loop), tweak_(t), tool_surface_(tool_surface), start_pos_(0, 0, 0) {
    ok = 1;
    LOOP *l = body_loop();
    COEDGE *c = l ? l->start() : nullptr;
    int determined = 1;
    if (c)
        do {
            if (!isolated_vertex(c)) {
                VERTEX *v = c->start();
                int const nc = n_curves(c->edge());
                if (n_points(v) > 1 || nc > 1 || is_splitting(v))
                    determined = 0;
                else if (nc == 1) {
                    // A closed curve can be run through in two directions, so even a single one
                    // leaves a choice.
                    curve const &k = get_curve(c->edge(), 0);
                    if (!is_null_ref(k) && k.closed())
                        determined = 0;
                }
            }
            c = c->next();
        } while (determined && c && c != l->start());
    if (determined) {
        solved_ = 1;
        multiple_ = 0;
    } else {
        multiple_ = 1;
    }
}

ATTRIB_LOP_LOOP::~ATTRIB_LOP_LOOP() = default;

ATTRIB_LOP_LOOP::ATTRIB_LOP_LOOP(ATTRIB_LOP_LOOP const &other) : ATTRIB_SYS(other) { *this = other; }

ATTRIB_LOP_LOOP &ATTRIB_LOP_LOOP::operator=(ATTRIB_LOP_LOOP const &other) {
    if (this == &other)
        return *this;
    ATTRIB_SYS::operator=(other);
    edges_.clear();
    for (int i = 0; i < other.edges_.count(); ++i)
        edges_.add(other.edges_[i]);
    tweak_ = other.tweak_;
    tool_surface_ = other.tool_surface_;
    start_pos_ = other.start_pos_;
    multiple_ = other.multiple_;
    best_score_ = other.best_score_;
    root_ = other.root_;
    solution_count_ = other.solution_count_;
    sol_index_ = other.sol_index_;
    tail_coedge_ = other.tail_coedge_;
    solved_ = other.solved_;
    return *this;
}

LOOP *ATTRIB_LOP_LOOP::body_loop() const { return is_LOOP(entity()) ? static_cast<LOOP *>(entity()) : nullptr; }

void ATTRIB_LOP_LOOP::delete_index() {
    while (sol_index_) {
        solution_index *n = sol_index_->next();
        delete sol_index_;
        sol_index_ = n;
    }
}

// root_ is cleared before the delete, so nothing reached during the teardown finds a half deleted
// tree.
int ATTRIB_LOP_LOOP::delete_solutions() {
    coedge_solution *r = root_;
    root_ = nullptr;
    delete r;
    return 1;
}

void ATTRIB_LOP_LOOP::lose() {
    delete_solutions();
    delete_index();
    // It pointed into the tree just deleted.
    tail_coedge_ = nullptr;
    ATTRIB_SYS::lose();
}

// Moves the start of the body loop itself to the first coedge that does not begin at a splitting
// vertex, because finnish_coedge tests closure against a single start position. If all of them
// split, the start stays and that test is waived.
VERTEX *ATTRIB_LOP_LOOP::start_vertex() {
    LOOP *l = body_loop();
    COEDGE *c = l->start();
    do {
        if (!is_splitting(c->start())) {
            l->set_start(c);
            break;
        }
        c = c->next();
    } while (c && c != l->start());
    return l->start()->start();
}

// Builds the tree once; a second call returns at once. Finding no loop is not a failure here: the
// result is 1 with root_ null, and score_solutions reports it.
int ATTRIB_LOP_LOOP::build_solutions() {
    if (root_)
        return 1;
    LOOP *l = body_loop();
    COEDGE *c0 = l->start();
    SURFACE *olds = tweak_->get_old_surface(c0);
    // Taken before start_vertex, which may move the start of the loop to another coedge.
    unit_vector const old_n = olds->equation().point_normal(pos_of(c0->start()));
    SURFACE *news = tweak_->get_surface(c0);
    VERTEX *v = start_vertex();
    COEDGE *sc = l->start();
    chain_owner first;
    int ok = 1;
    int const n = n_points(v);
    // The first pass takes the positions where the new surface normal points to the same side as
    // the old one, the second pass the rest, a dot product of zero included. Likely loops found
    // first lower best_score_ and cut the second pass short.
    for (int pass = 0; ok && pass < 2; ++pass)
        for (int i = 0; ok && i < n; ++i) {
            position const p = get_point(v, i);
            int const up = (news->equation().point_normal(p) % old_n) > 0.0;
            if (up != (pass == 0))
                continue;
            // finnish_coedge reads start_pos_ as the point the loop must come back to, so it has
            // to be set before each search.
            set_start_pos(p);
            coedge_solution *out = nullptr;
            ok = start_coedge(sc, nullptr, p, out);
            first.head = join_chains(first.head, out);
        }
    if (ok && first.head)
        root_ = new coedge_solution(nullptr, nullptr, first.release());
    return ok;
}

// Tries each curve of the edge that passes within resabs of start and puts the chains found in
// front of out. An edge that is null or has no such curve adds nothing and still returns 1.
int ATTRIB_LOP_LOOP::start_coedge(COEDGE *x, LOP_COEDGE *previous, position const &start, coedge_solution *&out) {
    EDGE *e = x->edge();
    if (e == nullptr)
        return 1;
    for (int k = 0, n = n_curves(e); k < n; ++k) {
        curve const &K = get_curve(e, k);
        if (is_null_ref(K))
            continue;
        if (dist(start, foot_on(K, start)) >= resabs)
            continue;
        coedge_solution *list = nullptr;
        int const ok = finnish_coedge(x, previous, start, K, list);
        out = join_chains(list, out);
        if (!ok)
            return 0;
    }
    return 1;
}

namespace {

struct pending_node {
    coedge_solution *node;
    position end;
};

// Every pending node left is deleted on the way out.
struct pending_owner {
    std::vector<pending_node> v;
    size_t done = 0;
    ~pending_owner() {
        for (size_t i = done; i < v.size(); ++i)
            delete v[i].node;
    }
};

}  // namespace

// Sorts the indices in order by their keys, which stay in place; order must hold 0 to n - 1 on
// entry. For n = 100 the gaps are 13, 4 and 1. Below 9 items the only gap is 1, a plain insertion
// sort that keeps equal keys in order; with larger gaps equal keys may change places.
void lop_shell_sort(int n, double const *keys, int *order) {
    int gap = 1;
    while (gap <= n / 9)
        gap = 3 * gap + 1;
    for (; gap > 0; gap /= 3)
        for (int i = gap; i < n; ++i) {
            int const item = order[i];
            int j = i;
            while (j >= gap && keys[item] < keys[order[j - gap]]) {
                order[j] = order[j - gap];
                j -= gap;
            }
            order[j] = item;
        }
}

// Makes the candidates for x along k in two stages. The first makes and tests one for each end
// position and direction; the second goes on from the survivors to the next coedge, cheapest
// first. A candidate reaches out only if it closes the loop or has children, so dead ends vanish
// on the way back.
int ATTRIB_LOP_LOOP::finnish_coedge(COEDGE *x, LOP_COEDGE *p, position const &s, curve const &k,
                                    coedge_solution *&out) {
    LOOP *l = body_loop();
    VERTEX *vend = x->end();
    position const sp = p ? pos_of(p->end()) : start_pos_;
    int const a = n_points(x->start()), b = n_curves(x->edge()), c = n_points(vend);
    // A bound on the queue: two directions for each mix of start point, curve and end point, so 1,
    // 2 and 3 of them give 12.
    size_t const room = (size_t)(2 * a * b * c);
    int place = 0;
    for (COEDGE *q = l->start(); q && q != x; q = q->next()) {
        ++place;
        if (q->next() == l->start())
            break;
    }
    ATTRIB_LOP_EDGE *ea = find_lop_attrib(x->edge());
    int const body_sense = x->edge()->sense() ^ x->sense();
    int const last = x->next() == l->start();
    chain_owner done;
    pending_owner pending;
    for (int j = 0; j < c; ++j) {
        // Coedges at odd places take the end positions backwards: with three of them 2, 1, 0
        // instead of 0, 1, 2.
        int const idx = place % 2 ? c - 1 - j : j;
        position const E = get_point(vend, idx);
        position const F = foot_on(k, E);
        if (dist(E, F) >= resabs)
            continue;
        // Both directions come into question when the curve is closed, or when the body edge has
        // one vertex and the end falls on the start.
        int const tries = ((dist(E, sp) < resabs && x->start() == x->end()) || k.closed()) ? 2 : 1;
        for (int t = 0; t < tries; ++t) {
            int sense;
            // Picks the direction. Without an edge attribute there is one try, in the body's
            // sense. With an unknown direction the parameters decide on a single try, and on two
            // tries each direction gets its candidate. With a known direction only the try that
            // equals the body's sense passes: for sense 1, t = 0 is skipped.
            if (ea == nullptr) {
                if (t == 1)
                    continue;
                sense = body_sense;
            } else if (ea->dir() == lop_edge_dir_unknown) {
                sense = tries == 1 ? (k.param(sp) > k.param(E) ? 1 : 0) : t;
            } else {
                sense = body_sense;
                if (tries == 2 && t != sense)
                    continue;
            }
            position const svp = p ? pos_of(p->end()) : start_pos_;
            // The end vertex of the previous candidate is reused when the start lies on it, which
            // keeps the chain connected. After a jump at a splitting vertex the start is farther
            // off and needs a vertex of its own.
            LOP_VERTEX *sv = p && dist(s, svp) <= resabs ? p->lop_end() : nullptr;
            LOP_VERTEX *fresh = nullptr;
            if (sv == nullptr)
                sv = fresh = new LOP_VERTEX(dist(s, svp) > resabs ? s : svp);
            coedge_solution *node = nullptr;
            try {
                node = new coedge_solution(x, p, sv, k, E, sense, this);
            } catch (...) {
                // No node owns the new vertex yet, so it would be left over.
                if (fresh)
                    fresh->lose();
                throw;
            }
            // From here on a rejected candidate, or one overtaken by an exception, is deleted with
            // the guard.
            chain_owner guard;
            guard.head = node;
            OBRIExceptionCheck("lop_solution");
            LOP_COEDGE *L = node->lop_coedge();
            int reject = 0;
            // Where the vertex is indeterminate, position says too little, so the candidate must
            // also leave in the direction in which the previous one arrives: the dot product of
            // the two has to be 1 within resnor.
            if (p && lop_indeterminate_vertex(x)) {
                unit_vector const pd = coedge_end_dir(p), ld = coedge_start_dir(L);
                reject = fabs(pd % ld - 1.0) >= resnor;
            }
            if (!reject) {
                // Ends on the tool surface do not prove that the curve between them stays there,
                // and the wrong way round a closed curve shows up here, so the middle is tested
                // too.
                position const m = coedge_mid_pos(L);
                position f;
                tool_surface_->equation().point_perp(m, f);
                reject = dist(m, f) > resabs;
            }
            if (!reject)
                reject = !L->check();
            if (reject)
                continue;
            double const fs = node->forward_score();
            if (last) {
                // The last coedge must end at the start position, unless the loop starts at a
                // splitting vertex. Equal scores are kept, so ties survive for chose_solution. As
                // later entries never score worse and go in front, the head of done is the
                // cheapest.
                if ((is_splitting(l->start()->start()) || dist(F, start_pos_) < resabs) && fs <= best_score_) {
                    best_score_ = fs;
                    done.push_front(guard.release());
                }
            } else if (!(fs > best_score_) && pending.v.size() < room) {
                pending.v.push_back({guard.release(), F});
            }
        }
    }
    // By forward score, strictly lower first.
    std::vector<pending_node> &pv = pending.v;
    {
        int const n = (int)pv.size();
        std::vector<double> keys(n);
        std::vector<int> order(n);
        for (int i = 0; i < n; ++i) {
            keys[i] = pv[i].node->forward_score();
            order[i] = i;
        }
        lop_shell_sort(n, keys.data(), order.data());
        std::vector<pending_node> sorted(n);
        for (int i = 0; i < n; ++i)
            sorted[i] = pv[order[i]];
        pv.swap(sorted);
    }
    // Cheapest first, so that a loop completed early lowers best_score_ for those still waiting.
    for (size_t i = 0; i < pv.size(); ++i) {
        coedge_solution *node = pv[i].node;
        // Moves the node out of the queue's care before the guard takes it; otherwise it would be
        // deleted twice.
        pending.done = i + 1;
        chain_owner guard;
        guard.head = node;
        // Tested again, because best_score_ may have dropped since the node was queued.
        if (node->forward_score() > best_score_)
            continue;
        coedge_solution *kids = nullptr;
        COEDGE *nx = x->next();
        int ok = start_coedge(nx, node->lop_coedge(), pv[i].end, kids);
        // At a splitting vertex the next coedge need not start where this one ends. If nothing
        // continues from the end, the vertex's other positions are tried as starts.
        if (ok && kids == nullptr && is_splitting(vend)) {
            for (int q = 0, nq = n_points(vend); ok && q < nq; ++q) {
                position const Q = get_point(vend, q);
                coedge_solution *more = nullptr;
                if (dist(Q, pv[i].end) > resabs) {
                    ok = start_coedge(nx, node->lop_coedge(), Q, more);
                } else if (nq == 1 && n_curves(nx->edge()) == 1) {
                    // With a single position and a single next curve there is no other point to
                    // jump to, so the start moves to the foot of the end on that curve, if the two
                    // really lie apart.
                    curve const &K1 = get_curve(nx->edge(), 0);
                    position const f1 = foot_on(K1, pv[i].end);
                    if (dist(f1, pv[i].end) > resabs)
                        ok = start_coedge(nx, node->lop_coedge(), f1, more);
                }
                kids = join_chains(kids, more);
            }
        }
        // Without children the loop cannot be completed through this node, and the guard deletes
        // it.
        if (kids) {
            node->set_progeny(kids);
            done.push_front(guard.release());
        }
        if (!ok) {
            out = join_chains(done.release(), out);
            return 0;
        }
    }
    out = join_chains(done.release(), out);
    return 1;
}

namespace {

int prune_post(solution_node *n, void *) {
    coedge_solution *s = static_cast<coedge_solution *>(n);
    int const m = s->progeny_count();
    if (m == 0)
        return 1;
    double low = HUGE_VAL;
    for (int i = 0; i < m; ++i)
        if (s->child(i)) {
            double const b = s->child(i)->backward_score();
            if (b < low)
                low = b;
        }
    for (int i = 0; i < m; ++i)
        if (s->child(i) && s->child(i)->backward_score() - low > resabs)
            s->remove_progeny(s->child(i));
    s->tidy_progeny();
    return 1;
}

// Drops the children whose closed candidate fails the point in loop test; scores play no part
// here.
int prune_closed_post(solution_node *n, void *) {
    coedge_solution *s = static_cast<coedge_solution *>(n);
    for (int i = 0, m = s->progeny_count(); i < m; ++i)
        if (s->child(i) && s->child(i)->lop_coedge() && !s->child(i)->lop_coedge()->check_closed_ptinloop(0))
            s->remove_progeny(s->child(i));
    s->tidy_progeny();
    return 1;
}

// Lists leaves only, as the forward score of a leaf covers the whole loop. A root left without
// children has no candidate and is not listed.
int index_pre(solution_node *n, void *d) {
    coedge_solution *s = static_cast<coedge_solution *>(n);
    if (s->progeny_count() == 0 && s->lop_coedge())
        static_cast<ATTRIB_LOP_LOOP *>(d)->add_solution_index(s->forward_score(), s->lop_coedge());
    return 1;
}

// The smallest distance from a candidate position of v to its foot on a candidate curve of e.
double nearest(VERTEX *v, EDGE *e) {
    double best = HUGE_VAL;
    for (int i = 0, n = n_points(v); i < n; ++i)
        for (int j = 0, m = e ? n_curves(e) : 0; j < m; ++j) {
            curve const &k = get_curve(e, j);
            if (is_null_ref(k))
                continue;
            position const p = get_point(v, i);
            double const d = dist(p, foot_on(k, p));
            if (d < best)
                best = d;
        }
    return best;
}

}  // namespace

int ATTRIB_LOP_LOOP::prune_solutions() {
    if (root_)
        root_->scan_solutions(nullptr, prune_post, nullptr);
    return 1;
}

int ATTRIB_LOP_LOOP::prune_closed_solutions() {
    if (root_)
        root_->scan_solutions(nullptr, prune_closed_post, nullptr);
    return 1;
}

// Appends at the end, so the list keeps the order of the tree, on which chose_solution relies when
// it takes the first of equals.
void ATTRIB_LOP_LOOP::add_solution_index(double s, LOP_COEDGE *last) {
    solution_index *n = new solution_index(s, last);
    if (sol_index_ == nullptr) {
        sol_index_ = n;
    } else {
        solution_index *t = sol_index_;
        while (t->next())
            t = t->next();
        t->set_next(n);
    }
    ++solution_count_;
}

// Rebuilds the list of complete loops from the tree. If there is none it returns 0 and looks for
// the cause: the starts, then the ends, of the coedges are measured against the curves of their
// edges.
int ATTRIB_LOP_LOOP::score_solutions() {
    solution_count_ = 0;
    delete_index();
    if (root_)
        root_->scan_solutions(index_pre, nullptr, this);
    if (sol_index_)
        return 1;
    LOOP *l = body_loop();
    int far = 0;
    for (int walk = 0; walk < 2 && !far; ++walk) {
        COEDGE *c = l->start();
        do {
            if (!isolated_vertex(c) && nearest(walk ? c->end() : c->start(), c->edge()) > resabs)
                far = 1;
            c = c->next();
        } while (!far && c && c != l->start());
    }
    // A vertex that misses its edge's curves is reported even over an error already set; without
    // such a gap the earlier error is kept.
    if (far || !lop_error_set())
        lop_error(LOP_TWK_NO_LOOP, 0);
    return 0;
}

// Counts the loops within resabs of the lowest score: 0.5, 0.5 and 0.9 give 2. tail_coedge_ is set
// only for a count of 1, so with a larger count the caller is left with a null tail and an open
// choice. The list is used up here, and score_solutions must run again before another call.
int ATTRIB_LOP_LOOP::chose_solution(int &count) {
    tail_coedge_ = nullptr;
    double best = HUGE_VAL;
    for (solution_index *s = sol_index_; s; s = s->next())
        if (s->score() < best)
            best = s->score();
    count = 0;
    solution_index *first_within = nullptr;
    for (solution_index *s = sol_index_; s; s = s->next())
        if (s->score() - best <= resabs) {
            ++count;
            if (first_within == nullptr)
                first_within = s;
        }
    // Scores that tie are a real ambiguity only if they were scored by convexity; otherwise the
    // first of the tied loops is taken.
    if (count > 1 && sol_index_ && sol_index_->last_coed() && !sol_index_->last_coed()->score_by_convexity())
        count = 1;
    if (count == 1 && first_within)
        tail_coedge_ = first_within->last_coed();
    delete_index();
    return 1;
}

// Needs build_solutions to have run. closed chooses the point in loop pruning in place of the
// pruning by score; chose_solution compares the totals in both cases.
int ATTRIB_LOP_LOOP::select_solution(int &count, int closed) {
    if (!(closed ? prune_closed_solutions() : prune_solutions()))
        return 0;
    if (!score_solutions())
        return 0;
    return chose_solution(count);
}

// Only the base part is written before the error; the tree, the list and the operation's pointers
// stay out.
void ATTRIB_LOP_LOOP::save_common(ENTITY_LIST &list) const {
    write_id_level("lop_loop_attr", ATTRIB_LOP_LOOP_LEVEL);
    ATTRIB_SYS::save_common(list);
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

void ATTRIB_LOP_LOOP::restore_common() {
    ATTRIB_SYS::restore_common();
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

void ATTRIB_LOP_LOOP::fix_common(ENTITY **array) { ATTRIB_SYS::fix_common(array); }

void ATTRIB_LOP_LOOP::copy_common(ENTITY_LIST &list, ATTRIB_LOP_LOOP const *from) {
    ATTRIB_SYS::copy_common(list, from);
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

void ATTRIB_LOP_LOOP::copy_scan(ENTITY_LIST &list) const { ATTRIB_SYS::copy_scan(list); }

void ATTRIB_LOP_LOOP::debug_ent(FILE *fp) const { ATTRIB_SYS::debug_ent(fp); }

ATTRIB_LOP_LOOP *find_lop_attrib(LOOP *l) {
    return static_cast<ATTRIB_LOP_LOOP *>(find_attrib(l, ATTRIB_SYS_TYPE, ATTRIB_LOP_LOOP_TYPE));
}

// The distance score of a candidate: how far its ends and middle lie from where the operation
// expects the body coedge's.
double TWEAK::distance_score(LOP_COEDGE *l) {
    COEDGE *b = l->body_coedge();
    curve const &k = l->lop_edge()->cu();
    double score;
    // With one vertex at both ends there are no two ends to compare, so the feet of the vertex and
    // of the body's middle on the new curve are measured and averaged.
    if (b->start() == b->end()) {
        position const bs = pos_of(b->start());
        position const f1 = foot_on(k, bs);
        double const d1 = dist(f1, estimate_point(b, bs, f1));
        position const m = coedge_mid_pos(b);
        position const f2 = foot_on(k, m);
        double const d2 = dist(f2, estimate_point(b, m, f2));
        score = (d1 + d2) / 2;
    } else {
        position const ls = pos_of(l->start()), le = pos_of(l->end());
        double const d1 = dist(ls, estimate_point(b, pos_of(b->start()), ls));
        double const d2 = dist(le, estimate_point(b, pos_of(b->end()), le));
        if (l->lop_edge()->degenerate_edge()) {
            // A degenerate edge has no useful middle, so the start counts twice to keep three
            // terms: 0.3 and 0.6 give 1.2 / 3 = 0.4.
            score = (d1 + d2 + d1) / 3;
        } else {
            // Without a curve the middle of the chord stands in for the middle of the body edge.
            position const m = b->edge() && b->edge()->geometry()
                                   ? coedge_mid_pos(b)
                                   : interpolate(0.5, pos_of(b->start()), pos_of(b->end()));
            position f;
            // The parameter of the candidate's own middle guides the search for the foot, which
            // matters on a curve with several feet for one point.
            k.point_perp(m, f, parameter(k.param(coedge_mid_pos(l))));
            double const d3 = dist(f, estimate_point(b, m, f));
            score = (d1 + d2 + d3) / 3;
        }
    }
    if (simple_closed_edge(b) && !l->check_closed_ptinloop(1))
        score = resabs / resnor;
    return score;
}

/*
 * Keeps the sub-edges of the hidden-line model in one file-wide list, which each constructor
 * joins, together with a mark into that list. A sub-edge covers a parameter range of its hedge's
 * curve; part cuts it in two and repairs the loops and crossing records that refer to it. The view
 * limits are gathered from the end nodes and from samples of the curve. Face queries walk the ring
 * of partner cosedges.
 */
#include <math.h>

#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_sedge/period_shift.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "hidlines/phl_compute/phl_compute.h"
#include "kernel/kerngeom/curve/curve.h"

namespace {

constinit phl_record_list<SEDGE> sedges;
constinit SEDGE *mark = nullptr;

void grow(SEDGE *s, position const &p) {
    double depth = 0.0;
    par_pos const xy = par_pos_on_projection_plane(p, depth);
    s->xy_box |= par_box(xy);
    s->z_int |= interval(depth);
}

}  // namespace

SEDGE::SEDGE(HEDGE *h)
    : next(nullptr),
      hedge(h),
      cosedge(nullptr),
      node_start(nullptr),
      node_end(nullptr),
      u_start(0.0),
      u_end(0.0),
      inters(nullptr),
      xy_box(),
      z_int(),
      next_of_hedge(nullptr),
      silhouette(0),
      state(0) {
    sedges.append(this);
}

parameter SEDGE::u_mid() const { return parameter((u_start + u_end) / 2); }

// Shifts up first and then down, so the result lies from -resabs to period - resabs. With period
// 4, -0.5 becomes 3.5, and 4 becomes 0, so both sides of the seam read alike.
void SEDGE::get_param_in_period(parameter &t) const {
    curve const *c = hedge ? hedge->curve : nullptr;
    if (c == nullptr || !c->periodic())
        return;
    double const period = c->param_period();
    t = shift_down_to(shift_up_to(t, -resabs, period), period - resabs, period);
}

int SEDGE::param_inside(parameter &t) const {
    return param_in_range(t, u_start, u_end, hedge ? hedge->curve : nullptr);
}

// This piece keeps the range up to t and the new one takes t to the old end, so t must lie between
// u_start and u_end. The new piece follows directly in the hedge's chain. Its view limits are left
// as constructed, and set_view_limits computes them.
void SEDGE::part(parameter t, ENODE *node) {
    SEDGE *n = new SEDGE(hedge);
    n->u_start = t;
    n->u_end = u_end;
    u_end = t;
    n->next_of_hedge = next_of_hedge;
    next_of_hedge = n;
    n->node_start = node;
    n->node_end = node_end;
    node_end = node;
    n->silhouette = silhouette;
    n->state = state;

    if (COSEDGE *first = cosedge) {
        COSEDGE *q = first;
        do {
            COSEDGE *q2 = new COSEDGE(n, q->sense);
            q2->sloop = q->sloop;
            // A loop runs along a cosedge of positive sense from start to end, so the later piece
            // comes after q. Against the curve the later piece is met first and goes before q. The
            // outer neighbour must be relinked before q's own link is overwritten, as it is
            // reached through that link.
            if (q->sense > 0) {
                q2->prev_in_loop = q;
                q2->next_in_loop = q->next_in_loop;
                if (q->next_in_loop)
                    q->next_in_loop->prev_in_loop = q2;
                q->next_in_loop = q2;
            } else {
                q2->next_in_loop = q;
                q2->prev_in_loop = q->prev_in_loop;
                if (q->prev_in_loop)
                    q->prev_in_loop->next_in_loop = q2;
                q->prev_in_loop = q2;
            }
            q = q->partner;
        } while (q && q != first);
    }

    // The crossings beyond t go with the new piece.
    INTER_OF_SEDGE **link = &inters;
    // The records are in ascending u, so one cut divides them. With crossings at 1, 2 and 3 and t
    // at 2, this piece keeps 1 and 2 and the new one gets 3.
    while (*link && !((*link)->u > t))
        link = &(*link)->next;
    n->inters = *link;
    *link = nullptr;
}

void SEDGE::set_view_limits() {
    // A start node resets both limits to its own point; everything after that only widens them.
    if (node_start) {
        double depth = 0.0;
        par_pos const xy = par_pos_on_projection_plane(node_start->position, depth);
        xy_box = par_box(xy);
        z_int = interval(depth);
    }
    if (node_end)
        grow(this, node_end->position);
    curve const *c = hedge ? hedge->curve : nullptr;
    // The ends alone bound a straight, which is type 1.
    if (c == nullptr || c->type() == 1)
        return;
    int const approx = get_phl_evaluation_flag();
    // The ends came from the nodes, so only the eleven inner twelfths are sampled: 0.5, 1 and so
    // on to 5.5 for a range of 0 to 6.
    for (int k = 1; k <= 11; ++k)
        grow(this, c->eval_position(u_start + k * (u_end - u_start) / 12, 0, approx));
}

int SEDGE::on_sface(SFACE const *sface) const {
    if (COSEDGE const *first = cosedge) {
        COSEDGE const *q = first;
        do {
            if (q->sloop && q->sloop->sface == sface)
                return 1;
            // The walk ends at a null partner or back at the first, so open and closed rings both
            // work.
            q = q->partner;
        } while (q && q != first);
    }
    return 0;
}

int SEDGE::on_hface(HFACE const *hface) const {
    if (COSEDGE const *first = cosedge) {
        COSEDGE const *q = first;
        do {
            if (q->sloop && q->sloop->sface && q->sloop->sface->hface == hface)
                return 1;
            q = q->partner;
        } while (q && q != first);
    }
    return 0;
}

int adjacent_sedges(SEDGE const *a, SEDGE const *b) {
    // Neighbours on one hedge count even when no node was set at the cut. Below, two null nodes
    // are not taken as a common one.
    if (a->next_of_hedge == b || b->next_of_hedge == a)
        return 1;
    ENODE const *an[2] = {a->node_start, a->node_end};
    ENODE const *bn[2] = {b->node_start, b->node_end};
    for (ENODE const *x : an)
        for (ENODE const *y : bn)
            if (x && x == y)
                return 1;
    return 0;
}

INTER_OF_SEDGE::INTER_OF_SEDGE(SEDGE *owner, double at, SEDGE *o, double at_other)
    : next(nullptr), other(o), u(at), u_other(at_other) {
    INTER_OF_SEDGE *first = owner->inters;
    if (first == nullptr || first->u > u) {
        next = first;
        owner->inters = this;
        return;
    }
    // After the last record of smaller u; an equal first record stays first.
    INTER_OF_SEDGE *after = first;
    // Stopping before an equal u keeps the order ascending that part relies on: a new 2 among 1, 2
    // and 3 goes directly after 1.
    while (after->next && after->next->u < u)
        after = after->next;
    next = after->next;
    after->next = this;
}

SEDGE *first_sedge_of_list() { return sedges.first; }
SEDGE *last_sedge_of_list() { return sedges.last; }

void delete_list_of_sedges() {
    sedges.clear();
    // The mark points into the list, so it must not outlive the records.
    mark = nullptr;
}

SEDGE *marked_sedge() { return mark; }
void mark_end_of_sedges() { mark = sedges.last; }

/*
 * Measures closed polygons in the (u, v) plane and cuts convex ones in two by relinking their
 * vertex nodes. The list is open and singly linked, and the wrap from last vertex to first is made
 * on the fly when an edge is asked for. A cut closes the list into a ring for a moment, then opens
 * it at the two crossings so that each piece is an open list again. Choosing a cut is separate
 * from making it: the chooser returns a point and a direction, which the caller passes on.
 */
#include "kernel/bounded/polygon.h"

#include <math.h>

#include "kernel/bounded/svec.h"
#include "kernel/bounded/svec_list.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

// Gives an omitted output one fixed pointer to bind to. longest_edges tests each output with
// is_null_ref before writing, so the sentinel stays null there.
template <>
svec_list *&null_ref_object<svec_list *>() {
    static svec_list *sentinel = nullptr;
    return sentinel;
}

namespace {

// Positive when b points anticlockwise from a: (1, 0) with (0, 1) gives 1. The side tests in split
// and exterior rest on this sign.
double cross(par_vec const &a, par_vec const &b) { return a.u * b.v - a.v * b.u; }

double len2(par_vec const &a) { return a.u * a.u + a.v * a.v; }

// Ends only on an open list, so it must not be called while split or align has the ring closed.
svec_list *last_of(svec_list *v) {
    if (v == nullptr)
        return nullptr;
    while (v->next() != nullptr)
        v = v->next();
    return v;
}

}  // namespace

// ---------------------------------------------------------------- VBL_POLYGON

VBL_POLYGON::~VBL_POLYGON() {
    if (vertices_ != nullptr)
        vertices_->kill();
}

int VBL_POLYGON::n() const {
    int k = 0;
    for (svec_list *v = vertices_; v != nullptr; v = v->next())
        ++k;
    return k;
}

svec_list *VBL_POLYGON::next_vertex(svec_list *v) const {
    if (v == nullptr)
        return nullptr;
    return v->next() != nullptr ? v->next() : vertices_;
}

// The links run forwards only, so this scans the list. The first vertex yields the last, and a
// node that is not in the list yields null.
svec_list *VBL_POLYGON::prev_vertex(svec_list *v) const {
    if (v == nullptr || vertices_ == nullptr)
        return nullptr;
    if (v == vertices_)
        return last_of(vertices_);
    for (svec_list *p = vertices_; p != nullptr; p = p->next())
        if (p->next() == v)
            return p;
    return nullptr;
}

// v must be a vertex of this polygon; it is read without a null test.
void VBL_POLYGON::edge(svec_list *v, par_pos &a, par_pos &b) const {
    a = v->uv();
    b = next_vertex(v)->uv();
}

double VBL_POLYGON::length(svec_list *v) const {
    par_pos a, b;
    edge(v, a, b);
    return sqrt(len2(b - a));
}

par_pos VBL_POLYGON::mid_pt(svec_list *v) const {
    par_pos a, b;
    edge(v, a, b);
    return interpolate(0.5, a, b);
}

// Three passes, each taking the longest edge not yet chosen, by squared length. A 4 by 1 rectangle
// starting along its bottom gives 16, 1, 16, 1, so the answers are bottom, top and right. With
// fewer than three vertices the later outputs are null.
void VBL_POLYGON::longest_edges(svec_list *&e1, svec_list *&e2, svec_list *&e3) const {
    svec_list *chosen[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < 3; ++k) {
        svec_list *best = nullptr;
        double best_len = -1.0;
        for (svec_list *v = vertices_; v != nullptr; v = v->next()) {
            bool taken = false;
            for (int j = 0; j < k; ++j)
                taken = taken || chosen[j] == v;
            if (taken)
                continue;
            par_pos a, b;
            edge(v, a, b);
            double const l = len2(b - a);
            if (best == nullptr || l > best_len) {
                best = v;
                best_len = l;
            }
        }
        chosen[k] = best;
    }
    if (!is_null_ref(e1))
        e1 = chosen[0];
    if (!is_null_ref(e2))
        e2 = chosen[1];
    if (!is_null_ref(e3))
        e3 = chosen[2];
}

interval VBL_POLYGON::u_range() const {
    interval r;
    for (svec_list *v = vertices_; v != nullptr; v = v->next())
        r |= interval(v->uv().u);
    return r;
}

interval VBL_POLYGON::v_range() const {
    interval r;
    for (svec_list *v = vertices_; v != nullptr; v = v->next())
        r |= interval(v->uv().v);
    return r;
}

void VBL_POLYGON::align(svec_list *v) {
    if (v == nullptr || v == vertices_ || vertices_ == nullptr)
        return;
    svec_list *before = prev_vertex(v);
    if (before == nullptr)
        return;
    // Join first, cut second. After the cut the walk from the first vertex would stop at the node
    // before v and tie the wrong ends together. With a, b, c, d and v = c the result is c, d, a,
    // b.
    last_of(vertices_)->set_next(vertices_);
    before->set_next(nullptr);
    vertices_ = v;
}

// ---------------------------------------------------------------- CONVEX_POLYGON

CONVEX_POLYGON::CONVEX_POLYGON(par_box const &b, BOUNDED_SURFACE &bs) : VBL_POLYGON(nullptr) {
    // Made last to first because each node is given its successor when constructed.
    par_pos const lo = b.low(), hi = b.high();
    svec_list *v3 = new svec_list(par_pos(lo.u, hi.v), &bs, nullptr);
    svec_list *v2 = new svec_list(par_pos(hi.u, hi.v), &bs, v3);
    svec_list *v1 = new svec_list(par_pos(hi.u, lo.v), &bs, v2);
    vertices_ = new svec_list(par_pos(lo.u, lo.v), &bs, v1);
}

CONVEX_POLYGON::~CONVEX_POLYGON() {}

namespace {

enum crossing_kind { at_start, inside_edge, at_end };

struct crossing {
    svec_list *a = nullptr;  // the edge's start
    svec_list *b = nullptr;  // its end
    crossing_kind kind = at_start;
    par_pos X;
};

}  // namespace

CONVEX_POLYGON *CONVEX_POLYGON::split(par_pos const &point, par_vec const &direction) {
    if (vertices_ == nullptr || point.u == null || point.v == null)
        return nullptr;
    double const L = sqrt(len2(direction));
    if (L < resnor)
        return nullptr;
    par_vec const dir(direction.u / L, direction.v / L);
    // dir turned a quarter clockwise, so it points to the right of the cutting line.
    par_vec const nrm(dir.v, -dir.u);
    crossing found[2];
    bool have[2] = {false, false};
    for (svec_list *a = vertices_; a != nullptr; a = a->next()) {
        svec_list *b = next_vertex(a);
        par_pos const pa = a->uv(), pb = b->uv();
        par_vec const e = pb - pa;
        // How far the edge travels across the line. An edge parallel to it has no single crossing
        // and is skipped; its neighbours supply the crossing at a shared vertex.
        double const den = e.u * nrm.u + e.v * nrm.v;
        if (fabs(den) <= resnor)
            continue;
        double const f = ((point - pa).u * nrm.u + (point - pa).v * nrm.v) / den;
        if (f < -resnor || f > 1.0 + resnor)
            continue;
        // A crossing on a vertex is counted once, as the end of the edge that arrives there.
        if (f < resnor)
            continue;  // the previous edge's end
        // Side 1 is the edge that passes from left to right of the line, side 0 the one that
        // returns. On an anticlockwise box cut upwards, the bottom edge is side 1 and the top edge
        // side 0.
        int const side = cross(e, dir) > 0.0 ? 1 : 0;
        crossing &c = found[side];
        c.a = a;
        c.b = b;
        c.kind = f <= 1.0 - resnor ? inside_edge : at_end;
        c.X = pa + f * e;
        have[side] = true;
    }
    // A line that only touches a vertex or runs along an edge fills one side at most. Returning
    // here, before any relinking, leaves the polygon as it was.
    if (!have[0] || !have[1])
        return nullptr;
    // Close into a ring, then open it at both crossings.
    last_of(vertices_)->set_next(vertices_);
    svec_list *start[2], *end[2];
    // start[s] opens the piece that edge s enters, and end[s] closes the piece it leaves. Each
    // piece therefore runs from its own start to the other side's end.
    for (int s = 0; s < 2; ++s) {
        crossing const &c = found[s];
        if (c.kind == inside_edge) {
            // One point serves both new nodes, so the pieces share it along the cut.
            SVEC *p = c.a->request_svec(c.X);
            start[s] = new svec_list(p, 0, c.b);
            start[s]->set_cache_owner(c.a->cache_owner());
            end[s] = new svec_list(p, 0, nullptr);
        } else {
            // The cut passes through an existing vertex: its node goes to one piece and a second
            // node on the same point closes the other.
            start[s] = c.b;
            end[s] = new svec_list(c.b->svec(), 0, nullptr);
        }
        c.a->set_next(end[s]);
    }
    end[1]->set_cache_owner(end[0]);
    vertices_ = start[0];
    return new CONVEX_POLYGON(start[1]);
}

// The left of an upward line is the smaller u, which is why this polygon keeps that part. split_v
// runs towards larger u, so its left is the larger v.
CONVEX_POLYGON *CONVEX_POLYGON::split_u(double u) { return split(par_pos(u, 0.0), par_vec(0.0, 1.0)); }

CONVEX_POLYGON *CONVEX_POLYGON::split_v(double v) { return split(par_pos(0.0, v), par_vec(1.0, 0.0)); }

void CONVEX_POLYGON::best_split(par_pos &point, par_vec &direction) const {
    // A quadrilateral is cut from the middle of its longest edge to the middle of the opposite
    // one. The 4 by 1 rectangle is cut from (2, 0) to (2, 1).
    if (n() == 4) {
        svec_list *e1 = nullptr;
        longest_edges(e1);
        point = mid_pt(e1);
        direction = mid_pt(next_vertex(next_vertex(e1))) - point;
        return;
    }
    par_pos const uv = uv_split_pt();
    if (uv.u != null && uv.v != null) {
        interval const ur = u_range(), vr = v_range();
        // Distance from the cut to the nearer end of the range. The larger one wins: with u over 0
        // to 4, v over 0 to 1 and the point (2, 0.5), 2 beats 0.5 and the cut is at constant u.
        double const du = fmin(uv.u - ur.start_pt(), ur.end_pt() - uv.u);
        double const dv = fmin(uv.v - vr.start_pt(), vr.end_pt() - uv.v);
        point = uv;
        direction = du > dv ? par_vec(0.0, 1.0) : par_vec(1.0, 0.0);
    } else if (uv.u != null) {
        point = par_pos(uv.u, 0.0);
        direction = par_vec(0.0, 1.0);
    } else {
        // Also reached when both coordinates are null. The null v then makes split return null.
        point = par_pos(0.0, uv.v);
        direction = par_vec(1.0, 0.0);
    }
}

namespace {

// The cut value in one coordinate (0 u, 1 v), or null.
double split_value(VBL_POLYGON const &poly, int k) {
    auto c = [k](svec_list *x) { return k == 0 ? x->uv().u : x->uv().v; };
    // b becomes the lower neighbour of the lowest vertex and d the higher neighbour of the
    // highest. A cut strictly between them leaves at least two vertices on each side, so it does
    // not slice off a lone corner. A box over 0 to 4 gives b = 0, d = 4 and a cut at 2. A triangle
    // at 0, 4, 2 gives b = d = 2, hence null.
    double b = 1.0, d = 0.0;
    svec_list *first = poly.vertex_list();
    if (first == nullptr)
        return null;
    svec_list *p = first;
    do {
        svec_list *q = poly.next_vertex(p), *s = poly.next_vertex(q);
        double const pu = c(p), qu = c(q), su = c(s);
        if (qu >= pu && su < qu)
            d = fmax(pu, su);
        else if (qu <= pu && su > qu)
            b = fmin(pu, su);
        p = q;
    } while (p != first);
    if (b + resnor >= d)
        return null;
    double const f = 0.5 * (b + d);
    double best = null, best_gap = 0.0;
    // A vertex between the limits is preferred to the plain middle, the nearest one winning,
    // because a cut through it needs no new point there.
    for (svec_list *v = first; v != nullptr; v = v->next()) {
        double const x = c(v);
        if (b + resnor < x && x < d - resnor && (best == null || fabs(x - f) < best_gap)) {
            best = x;
            best_gap = fabs(x - f);
        }
    }
    return best == null ? f : best;
}

}  // namespace

par_pos CONVEX_POLYGON::uv_split_pt() const { return par_pos(split_value(*this, 0), split_value(*this, 1)); }

bool CONVEX_POLYGON::exterior(par_pos const &uv) const {
    for (svec_list *a = vertices_; a != nullptr; a = a->next()) {
        par_pos pa, pb;
        edge(a, pa, pb);
        // Negative when uv lies to the right of the edge, outside an anticlockwise polygon. For
        // the edge (0, 0) to (1, 0) and uv = (0.5, -1) the value is -1. A point on the edge gives
        // 0, as does an edge of no length.
        if (cross(pa - uv, pb - pa) < 0.0)
            return true;
    }
    return false;
}

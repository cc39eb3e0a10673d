/*
 * Builds and tests the candidate edges that a loop search proposes beside a body. Each coedge is
 * accepted or rejected by check and ranked by score, and both draw on the edge it lies on and on
 * the body coedge it stands for. Edge tests reduce to placing a point on an edge: curp_on_edge
 * does this from the parameters cached by start_p and end_p, the comparison operators name its
 * answers, and edge_compare and edge_intersect combine them. Those cached parameters depend on the
 * curve and its direction, so unset_p must follow a change to either. Convexity is worked out on
 * first use from the two surfaces beside the edge.
 */
#include "facemover/api/lop_shadow.h"

#include <math.h>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/tweak.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/topology_fields.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

ENTITY_DEF(LOP_COEDGE, COEDGE, "lop_coedge")
ENTITY_DEF(LOP_EDGE, EDGE, "lop_edge")
ENTITY_DEF(LOP_VERTEX, VERTEX, "lop_vertex")

namespace {

// Points closer than resabs count as the same point in the tests that use this distance.
double dist(position const &a, position const &b) { return (a - b).len(); }

// The convexity score: rows the old convexity, columns the new.
signed char const cvty_score_table[10][10] = {
    {0, 2, 4, 6, 8, 6, 4, 2, 4, 8}, {2, 0, 0, 2, 6, 8, 8, 8, 0, 8}, {4, 0, 0, 0, 4, 8, 8, 8, 0, 8},
    {6, 2, 0, 0, 2, 8, 8, 8, 0, 8}, {8, 6, 4, 2, 0, 2, 4, 6, 4, 8}, {6, 8, 8, 8, 2, 0, 0, 2, 8, 8},
    {4, 8, 8, 8, 4, 0, 0, 0, 8, 8}, {2, 8, 8, 8, 6, 2, 0, 0, 8, 8}, {4, 0, 0, 0, 4, 8, 8, 8, 0, 8},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8}};

// A parameter brought into a periodic curve's own range.
double into_range(curve const &c, double t) {
    // The result lies in the half-open range from start up to but not including end, so a point on
    // the seam gets the start parameter. With a range of 0 to 2*pi, 7.0 becomes about 0.717 and
    // -1.0 becomes about 5.283. A period of zero or less is returned untouched, since the loops
    // below would never finish.
    if (!c.periodic())
        return t;
    interval const r = c.param_range();
    double const p = c.param_period();
    if (p <= 0.0)
        return t;
    while (t >= r.end_pt())
        t -= p;
    while (t < r.start_pt())
        t += p;
    return t;
}

}  // namespace

// ---- lop_curp

lop_curp::lop_curp() = default;

lop_curp::lop_curp(curve const &c) : bcu_(&c, c.param_range()), cv_(&bcu_, null) {}

lop_curp::lop_curp(curve const &c, double t) : bcu_(&c, c.param_range()), cv_(&bcu_, t) {}

// When t is given, p plays no part: the point is the one the curve has at t, so the caller must
// pass a t that belongs to p.
lop_curp::lop_curp(curve const &c, position const &p, double t)
    : bcu_(&c, c.param_range()), cv_(&bcu_, t == null ? c.param(p) : t) {}

// cv_ refers to the bounded curve it was built on, so a copy has to build its own on its own bcu_.
// A member-by-member copy would leave it pointing into other, and dangling once other is gone.
lop_curp::lop_curp(lop_curp const &other)
    : bcu_(other.bcu_.cu(), other.bcu_.range()), cv_(&bcu_, other.cv_.t()) {}

lop_curp &lop_curp::operator=(lop_curp const &other) {
    if (this != &other) {
        // bcu_ has to be replaced first, because the new cv_ is built on it.
        bcu_ = other.bcu_;
        cv_ = CVEC(&bcu_, other.cv_.t());
    }
    return *this;
}

curve const &lop_curp::cu() const { return *bcu_.cu(); }
double lop_curp::t() const { return cv_.t(); }
position const &lop_curp::P() { return cv_.P(); }

// ---- LOP_COEDGE

LOP_COEDGE::LOP_COEDGE() = default;

LOP_COEDGE::LOP_COEDGE(EDGE *e, int sense, COEDGE *previous, COEDGE *next, COEDGE *body_coedge, SURFACE *sf,
                       int face_sense, TWEAK *t)
    : COEDGE(e, sense, previous, next), body_coedge_(body_coedge), sf_(sf), face_sense_(face_sense), tweak_(t) {}

LOP_COEDGE::~LOP_COEDGE() { check_destroy(); }

// These three casts are unchecked: they hold only while the coedge is linked to shadow edges and
// vertices, not to those of the body.
LOP_EDGE *LOP_COEDGE::lop_edge() const { return static_cast<LOP_EDGE *>(edge()); }
LOP_VERTEX *LOP_COEDGE::lop_start() const { return static_cast<LOP_VERTEX *>(start()); }
LOP_VERTEX *LOP_COEDGE::lop_end() const { return static_cast<LOP_VERTEX *>(end()); }

LOP_COEDGE *LOP_COEDGE::lop_loop_start() const {
    COEDGE *first = body_coedge_ && body_coedge_->loop() ? body_coedge_->loop()->start() : nullptr;
    LOP_COEDGE const *c = this;
    // The walk goes backwards and stops either at the open end of the chain or on coming round to
    // this coedge again, so closed and unfinished chains both end.
    while (c != nullptr) {
        if (c->body_coedge_ == first)
            return const_cast<LOP_COEDGE *>(c);
        c = c->lop_previous();
        if (c == this)
            break;
    }
    return nullptr;
}

int LOP_COEDGE::check() {
    // A degenerate edge skips the geometric tests and is refused only when it directly follows
    // another degenerate one, so two never stand in a row.
    if (lop_edge()->degenerate_edge()) {
        LOP_COEDGE *p = lop_previous();
        return p == nullptr || !p->lop_edge()->degenerate_edge();
    }
    // The tests stop at the first failure, so a later one runs only on a candidate that passed
    // those before it.
    return check_against_lateral() && check_against_previous() && check_against_first() &&
           check_closed_duplication() && check_closed_ptinloop(0) && check_against_partner();
}

double &LOP_COEDGE::score() {
    int const mode = tweak_ ? tweak_->score_by_convexity() : 0;
    // A score is reused only if it was made in the mode now in force, as the two modes give
    // numbers on different scales. The start value of -HUGE_VAL counts as not computed.
    if (score_computed() && mode == score_by_convexity_)
        return score_;
    if (mode) {
        int const old_c = body_coedge_ && body_coedge_->edge() ? get_convexity(body_coedge_->edge()) : cvty_unknown;
        int const new_c = lop_edge()->cvty();
        // Values outside 0 to 9 are sent to row or column 9, where every entry is 8, the worst
        // score, so an unusual convexity can't read past the table. For example, old 1 and new 2
        // score 0, while old 0 and new 4 score 8.
        score_ = cvty_score_table[old_c < 0 || old_c > 9 ? 9 : old_c][new_c < 0 || new_c > 9 ? 9 : new_c];
        score_by_convexity_ = 1;
    } else {
        score_ = tweak_ ? tweak_->distance_score(this) : 0.0;
        score_by_convexity_ = 0;
    }
    return score_;
}

int LOP_COEDGE::apply_transform(transf const &t, ENTITY_LIST &list, int) {
    transform_visit(this, t, list);
    return 1;
}

void LOP_COEDGE::save_common(ENTITY_LIST &list) const {
    write_id_level("lop_coedge", LOP_COEDGE_LEVEL);
    COEDGE::save_common(list);
}
void LOP_COEDGE::restore_common() { COEDGE::restore_common(); }
void LOP_COEDGE::fix_common(ENTITY **array) { COEDGE::fix_common(array); }
void LOP_COEDGE::copy_common(ENTITY_LIST &list, LOP_COEDGE const *from) { COEDGE::copy_common(list, from); }
void LOP_COEDGE::copy_scan(ENTITY_LIST &list) const { COEDGE::copy_scan(list); }
void LOP_COEDGE::debug_ent(FILE *fp) const {
    COEDGE::debug_ent(fp);
    debug_title("lop_coedge type", fp);
}

// ---- LOP_EDGE

LOP_EDGE::LOP_EDGE() : start_p_(null), end_p_(null) {}

LOP_EDGE::LOP_EDGE(VERTEX *start, VERTEX *end, CURVE *cu, int sense)
    : EDGE(start, end, cu, sense), start_p_(null), end_p_(null) {}

// The new edge is built on the vertices and curve of e itself, not on copies, and starts with no
// cached parameters.
LOP_EDGE::LOP_EDGE(EDGE *e)
    : EDGE(e->start(), e->end(), e->geometry(), e->sense()), start_p_(null), end_p_(null) {}

LOP_EDGE::~LOP_EDGE() { check_destroy(); }

LOP_VERTEX *LOP_EDGE::lop_start() const { return static_cast<LOP_VERTEX *>(start()); }
LOP_VERTEX *LOP_EDGE::lop_end() const { return static_cast<LOP_VERTEX *>(end()); }
curve const &LOP_EDGE::cu() const { return geometry()->equation(); }
int LOP_EDGE::geom_periodic() const { return geometry() && cu().periodic(); }

double LOP_EDGE::start_p() {
    if (start_p_ == null)
        lop_param();
    return start_p_;
}

double LOP_EDGE::end_p() {
    if (end_p_ == null)
        lop_param();
    return end_p_;
}

// Both ends are filled together, whichever was asked for. They are parameters of the curve as it
// stands and are not negated for a reversed edge, so start_p may be greater than end_p.
void LOP_EDGE::lop_param() {
    curve const &c = cu();
    start_p_ = into_range(c, c.param(start_pos()));
    end_p_ = into_range(c, c.param(end_pos()));
}

// Call this after changing the curve or the sense, or the next range test uses parameters of the
// old direction. The cached convexity is left as it is.
void LOP_EDGE::unset_p() {
    start_p_ = end_p_ = null;
    set_sense(sense());
    set_bound(nullptr);
}

LOP_EDGE_cvty LOP_EDGE::cvty() {
    // An unknown result is not remembered as final: it is worked out again on each call, so an
    // edge asked before its partner or surfaces are set can still get an answer later.
    if (cvty_ == cvty_unknown)
        cvty_ = lop_calc_convexity(this);
    return cvty_;
}

interval LOP_EDGE::true_param_range(int extend_high) {
    if (geometry() == nullptr)
        return interval(null, null);
    double lo = start_p(), hi = end_p();
    curve const &c = cu();
    double const len = c.param_range().length();
    if (!c.periodic()) {
        // On a non-periodic curve a reversed edge starts at the higher parameter, so the ends are
        // swapped to give a rising range.
        if (sense() == 1) {
            double const s = lo;
            lo = hi;
            hi = s;
        }
        // A closed but non-periodic curve can still have an edge running across its seam. The ends
        // are then out of order, and one of them is moved by the whole length.
        if (dist(start_pos(), end_pos()) > resabs && lo > hi && c.closed())
            extend_high ? hi += len : lo -= len;
    } else if (lo >= hi) {
        // The sense is ignored here, so for a reversed edge the range covers the part of the curve
        // the edge does not use, which curp_on_edge allows for. With a period of 2*pi, start 5 and
        // end 1 give 5 to about 7.283 when extending high, or about -1.283 to 1 otherwise. Equal
        // ends give a full period.
        extend_high ? hi += len : lo -= len;
    }
    return interval(lo, hi);
}

LOP_curp_on_edge LOP_EDGE::curp_on_edge(lop_curp *p) {
    if (geometry() == nullptr || !(p->cu() == cu()))
        return curp_off_curve;
    position const P = p->P();
    // A closed edge covers its whole curve, so its one vertex is the only place that is not
    // inside.
    if (closed())
        return dist(P, start_pos()) >= resabs ? curp_inside : curp_at_closed_vertex;
    // The ends are tested by distance before any parameter is compared, so a point within resabs
    // of a vertex is never reported as inside or outside because of parameter noise.
    if (dist(P, start_pos()) < resabs)
        return curp_at_start;
    if (dist(P, end_pos()) < resabs)
        return curp_at_end;
    double const t = p->t();
    int const fwd = sense() == 0;
    interval const r1 = true_param_range(1);
    if (cu().periodic()) {
        // The two ranges differ only when the edge's range crosses the seam. The points off it are
        // then those between its end and its start: with start 5 and end 1, t of 3 is off, while 6
        // and 0.5 are on. This needs t to be in the curve's own range.
        interval const r0 = true_param_range(0);
        int in_range;
        if (r1.start_pt() == r0.start_pt() && r1.end_pt() == r0.end_pt())
            in_range = !(t < r1.start_pt()) && !(t > r1.end_pt());
        else
            in_range = !(t < r1.start_pt() && t > r0.end_pt());
        // For a reversed edge the range is the complement of the edge, so the answer is turned
        // round. A reversed edge with start 1 and end 3 runs down through 0, which puts t of 2
        // outside it.
        return fwd == in_range ? curp_inside : curp_outside;
    }
    if (t < r1.start_pt())
        return fwd ? curp_before_start : curp_after_end;
    if (t > r1.end_pt())
        return fwd ? curp_after_end : curp_before_start;
    return curp_inside;
}

// On a periodic curve a point off the edge is both before and after it, so curp_outside satisfies
// this operator and operator< alike.
int LOP_EDGE::operator>(lop_curp &p) {
    LOP_curp_on_edge const w = curp_on_edge(&p);
    return w == curp_before_start || w == curp_outside;
}
// Unlike the usual meaning, this is true only at the start vertex and does not include the cases
// of operator>. In the same way operator<= means only at the end vertex.
int LOP_EDGE::operator>=(lop_curp &p) {
    LOP_curp_on_edge const w = curp_on_edge(&p);
    return w == curp_at_start || w == curp_at_closed_vertex;
}
int LOP_EDGE::operator<(lop_curp &p) {
    LOP_curp_on_edge const w = curp_on_edge(&p);
    return w == curp_after_end || w == curp_outside;
}
int LOP_EDGE::operator<=(lop_curp &p) {
    LOP_curp_on_edge const w = curp_on_edge(&p);
    return w == curp_at_end || w == curp_at_closed_vertex;
}
int LOP_EDGE::operator|(lop_curp &p) {
    LOP_curp_on_edge const w = curp_on_edge(&p);
    return w == curp_at_start || w == curp_at_end || w == curp_at_closed_vertex;
}
// True only strictly between the vertices. Being overloaded, it has no short circuit, and it binds
// to an edge on the left and a point on the right.
int LOP_EDGE::operator||(lop_curp &p) { return curp_on_edge(&p) == curp_inside; }

int LOP_EDGE::degenerate_edge() const {
    auto coincide = [](VERTEX *a, VERTEX *b) {
        return a == b || (a && b && a->geometry() && b->geometry() &&
                          dist(a->geometry()->coords(), b->geometry()->coords()) < resabs);
    };
    if (!coincide(start(), end()))
        return 0;
    LOP_COEDGE *c = lop_coedge();
    COEDGE *b = c && is_LOP_COEDGE(c) ? c->body_coedge() : nullptr;
    // Coinciding ends alone do not make an edge degenerate: if the body edge it stands for also
    // closes on itself, it is a genuine closed edge. Without a body coedge to compare with, it
    // counts as degenerate.
    return b == nullptr || !coincide(b->start(), b->end());
}

LOP_edge_compare LOP_EDGE::edge_compare(LOP_EDGE &other) {
    if (&other == this)
        return edges_same;
    if (!(cu() == other.cu()))
        return edges_other_curve;
    if (closed() && other.closed())
        return edges_same;
    if (closed() || other.closed())
        return edges_overlap;
    lop_curp s(cu(), start_pos(), start_p()), e(cu(), end_pos(), end_p());
    if ((other || s) || (other || e))
        return edges_overlap;
    // Both directions are needed: an edge from 0 to 10 has neither end inside one from 2 to 5, and
    // only the ends of the shorter edge reveal the overlap.
    lop_curp os(other.cu(), other.start_pos(), other.start_p()), oe(other.cu(), other.end_pos(), other.end_p());
    if ((*this || os) || (*this || oe))
        return edges_overlap;
    int const at_s = other | s, at_e = other | e;
    if (at_s && at_e) {
        // Shared ends are not enough on a closed curve, where two half circles meet at both
        // vertices yet cover different halves. The middle of this edge decides between the same
        // edge and a mere touch.
        lop_curp m(cu(), edge_mid_pos(this), null);
        return (other || m) ? edges_same : edges_touch;
    }
    return at_s || at_e ? edges_touch : edges_apart;
}

namespace {

// Whether p lies on e, and its parameter there: the curve's parameter whatever the edge's sense,
// as the point made from it is evaluated on the curve (a negated one lands elsewhere, inside a
// reversed edge when an end parameter is negative).
int on_lop_edge(LOP_EDGE &e, position const &p, double &t) {
    if (dist(p, e.start_pos()) < resabs) {
        t = e.start_p();
        return 1;
    }
    if (dist(p, e.end_pos()) < resabs) {
        t = e.end_p();
        return 1;
    }
    // This shows only that p is on the curve, not that it lies between the edge's vertices.
    // edge_intersect settles that afterwards with its inside and at-vertex tests.
    position foot;
    double const guess = e.cu().param(p);
    parameter got = guess;
    e.cu().point_perp(p, foot, parameter(guess), got);
    if (dist(foot, p) < resabs) {
        t = (double)got;
        return 1;
    }
    return 0;
}

}  // namespace

LOP_edge_compare LOP_EDGE::edge_intersect(LOP_EDGE &other, VERTEX *v) {
    if (&other == this)
        return edges_same;
    if (cu() == other.cu())
        return edge_compare(other);
    CURVE *oc = other.geometry();
    // The same curve running the other way would compare as different, so the other edge's curve
    // is negated in place for the test. Both ways out of it must negate again, or the edge is left
    // with a reversed curve.
    curve &oeq = oc->equation_for_update();
    oeq.negate();
    if (cu() == oeq) {
        // Flipping the sense along with the curve keeps the edge running the same way in space.
        // Its parameters are dropped before the comparison because the curve has changed, and
        // again afterwards because the comparison caches those of the negated curve.
        other.set_sense(!other.sense());
        other.unset_p();
        LOP_edge_compare const r = edge_compare(other);
        oeq.negate();
        other.set_sense(!other.sense());
        other.unset_p();
        return r;
    }
    oeq.negate();
    if (v == nullptr)
        return edges_undecided;
    LOP_edge_compare result = edges_apart;
    // On different curves only the points recorded for v are examined, so a crossing elsewhere
    // goes unnoticed.
    for (int i = 0, n = n_points(v); i < n; ++i) {
        position const p = get_point(v, i);
        double t1 = 0, t2 = 0;
        if (!on_lop_edge(*this, p, t1) || !on_lop_edge(other, p, t2))
            continue;
        // curp_on_edge expects parameters in the curve's own range, and a projected one may lie a
        // period away.
        lop_curp a(cu(), into_range(cu(), t1)), b(other.cu(), into_range(other.cu(), t2));
        int const in_a = *this || a, at_a = *this | a, in_b = other || b, at_b = other | b;
        // Meeting inside either edge is interference, even when it is at the other's vertex.
        // Meeting at vertices of both is only a touch, and the loop goes on because a later point
        // may still interfere.
        if ((in_a && (in_b || at_b)) || (at_a && in_b))
            return edges_interfere;
        if (at_a && at_b)
            result = edges_touch;
    }
    return result;
}

int LOP_EDGE::edge_interference_check(LOP_EDGE &other, VERTEX *v) {
    LOP_edge_compare const r = edge_intersect(other, v);
    // The answer is 1 when the edges may stand together. An undecided result counts as acceptable,
    // while the same edge, an overlap or an interference gives 0.
    return r == edges_apart || r == edges_touch || r == edges_undecided;
}

int LOP_EDGE::apply_transform(transf const &t, ENTITY_LIST &list, int) {
    transform_visit(this, t, list);
    return 1;
}

// The end parameters need no saving, since lop_param can find them again from the curve and the
// vertices.
void LOP_EDGE::save_common(ENTITY_LIST &list) const {
    write_id_level("lop_edge", LOP_EDGE_LEVEL);
    EDGE::save_common(list);
}
void LOP_EDGE::restore_common() { EDGE::restore_common(); }
void LOP_EDGE::fix_common(ENTITY **array) { EDGE::fix_common(array); }
void LOP_EDGE::copy_common(ENTITY_LIST &list, LOP_EDGE const *from) { EDGE::copy_common(list, from); }
void LOP_EDGE::copy_scan(ENTITY_LIST &list) const { EDGE::copy_scan(list); }
void LOP_EDGE::debug_ent(FILE *fp) const {
    EDGE::debug_ent(fp);
    debug_title("lop_edge type", fp);
}

// ---- LOP_VERTEX

LOP_VERTEX::LOP_VERTEX() = default;
LOP_VERTEX::LOP_VERTEX(APOINT *p) : VERTEX(p) {}
LOP_VERTEX::LOP_VERTEX(position const &p) : VERTEX(new APOINT(p)) {}
LOP_VERTEX::~LOP_VERTEX() { check_destroy(); }

int LOP_VERTEX::apply_transform(transf const &t, ENTITY_LIST &list, int) {
    transform_visit(this, t, list);
    return 1;
}

void LOP_VERTEX::save_common(ENTITY_LIST &list) const {
    write_id_level("lop_vertex", LOP_VERTEX_LEVEL);
    VERTEX::save_common(list);
}
void LOP_VERTEX::restore_common() { VERTEX::restore_common(); }
void LOP_VERTEX::fix_common(ENTITY **array) { VERTEX::fix_common(array); }
void LOP_VERTEX::copy_common(ENTITY_LIST &list, LOP_VERTEX const *from) { VERTEX::copy_common(list, from); }
void LOP_VERTEX::copy_scan(ENTITY_LIST &list) const { VERTEX::copy_scan(list); }
void LOP_VERTEX::debug_ent(FILE *fp) const {
    VERTEX::debug_ent(fp);
    debug_title("lop_vertex type", fp);
}

void lop_move_attrib(ENTITY *, ENTITY *) {}

LOP_EDGE_cvty lop_calc_convexity(LOP_EDGE *edge) {
    LOP_COEDGE *c = edge ? edge->lop_coedge() : nullptr;
    LOP_COEDGE *p = c ? c->lop_partner() : nullptr;
    // Both sides are needed, so an edge with no partner, or with a surface not yet set, stays
    // unknown.
    if (c == nullptr || p == nullptr || c->sf() == nullptr || p->sf() == nullptr || edge->geometry() == nullptr)
        return cvty_unknown;
    curve const &cu = edge->cu();
    position pt;
    vector d;
    if (edge->degenerate_edge()) {
        // A degenerate edge has no useful middle, so the vertex itself is the place of the test.
        pt = c->start()->geometry()->coords();
        d = cu.eval_deriv(cu.param(pt));
    } else {
        pt = edge_mid_pos(edge);
        d = cu.eval_deriv(cu.param(pt));
    }
    // The two reversals turn the curve's direction first into the edge's and then into that of
    // coedge c. When both senses are 1 they cancel out.
    if (edge->sense() == 1)
        d = -d;
    if (c->sense() == 1)
        d = -d;
    // A vanishing derivative gives no direction to normalise.
    if (d.len() < resnor)
        return cvty_unknown;
    unit_vector const dir = normalise(d);
    surface const &sa = c->sf()->equation(), &sb = p->sf()->equation();
    unit_vector na = sa.point_normal(pt), nb = sb.point_normal(pt);
    double k1 = sa.point_cross(pt, dir), k2 = sb.point_cross(pt, dir);
    // Normals are turned to the face's side, and the curvatures change sign with them, as they are
    // measured against the normal. Turning one without the other would spoil the second rule
    // below.
    if (c->face_sense() == 1) {
        na = -na;
        k1 = -k1;
    }
    if (p->face_sense() == 1) {
        nb = -nb;
        k2 = -k2;
    }
    LOP_EDGE_cvty r = lop_convexity_rule(na, nb, dir, resnor);
    // The normals alone are tried first, and the cross curvatures are brought in only when these
    // leave the case open.
    if (r == cvty_unknown)
        r = lop_convexity_rule(na, nb, dir, resnor, 1, k1, k2);
    return r;
}

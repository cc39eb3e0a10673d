/*
 * Turns the records of a curve and surface intersection into chains of elements, each a point or a
 * coincident stretch, and combines such chains as sets. lop_cu_sf_intersect builds a chain;
 * chain_or and chain_and consume their operands and return a new head, using lop_csi_equal to drop
 * duplicates and the looser lop_csi_match to find common elements. Elements own their record but
 * only point to the curve and surface, which must outlive them. Owners hold the chains in between,
 * so a raise leaks nothing they hold.
 */
#include "facemover/api/lop_cu_sf_int.h"

#include <math.h>

#include <vector>

#include "intersct/kernint/intcucu/int_cur_cur.h"
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// A dummy coincidence counts as coincidence here; lop_cu_sf_intersect tells the two apart when it
// pairs records.
int coin_rel(int r) { return r == cur_surf_coincident || r == cur_surf_dummy_coin; }

int coin_of(curve_surf_int const *rec) { return rec && (coin_rel(rec->low_rel) || coin_rel(rec->high_rel)); }

template <class T>
T const *pointer_of(T const &r) {
    // Callers may pass NULL_REF, as chain_and does for the surface; it is stored as a null
    // pointer.
    return is_null_ref(r) ? nullptr : &r;
}

int records_equal(curve_surf_int const *a, curve_surf_int const *b) {
    if (a == b)
        return 1;
    if (a == nullptr || b == nullptr)
        return 0;
    // Points are compared within resabs, parameters within resnor, and fuzzy only as zero or
    // non-zero.
    return (a->point - b->point).len() <= resabs && (a->fuzzy != 0) == (b->fuzzy != 0) &&
           a->low_rel == b->low_rel && a->high_rel == b->high_rel && fabs(a->param - b->param) <= resnor &&
           fabs(a->uv.u - b->uv.u) <= resnor && fabs(a->uv.v - b->uv.v) <= resnor &&
           fabs(a->low_param - b->low_param) <= resnor && fabs(a->high_param - b->high_param) <= resnor;
}

template <class T>
int same_geometry(T const *a, T const *b) {
    if (a == b)
        return 1;
    return a != nullptr && b != nullptr && *a == *b;
}

// The elements of a chain, unlinked, held until they are handed on: a raise deletes the rest.
struct element_array {
    std::vector<lop_cu_sf_int *> v;
    explicit element_array(lop_cu_sf_int *chain) {
        // Guards the chain while push_back may raise; the links are cut only once the vector holds
        // every element.
        lop_chain_owner own(chain);
        for (lop_cu_sf_int *e = chain; e; e = e->next)
            v.push_back(e);
        own.release();
        for (lop_cu_sf_int *e : v)
            e->next = nullptr;
    }
    element_array(element_array const &) = delete;
    element_array &operator=(element_array const &) = delete;
    ~element_array() {
        for (lop_cu_sf_int *e : v)
            delete e;
    }
    lop_cu_sf_int *take(size_t i) {
        lop_cu_sf_int *e = v[i];
        // The emptied slot keeps the destructor from deleting an element that now has another
        // owner.
        v[i] = nullptr;
        return e;
    }
};

// Appends e behind tail (the head when empty).
void append(lop_chain_owner &out, lop_cu_sf_int *&tail, lop_cu_sf_int *e) {
    e->next = nullptr;
    if (tail)
        tail->next = e;
    else
        out.head = e;
    tail = e;
}

// The walk from the end of tidy_duplicates and tidy_coincidences.
lop_cu_sf_int *walk_back(lop_cu_sf_int *chain, bool drop_coincidences) {
    // The result comes out in reverse order, and of equal elements the one latest in the input
    // survives: A, B, A' with A equal to A' gives A', B.
    element_array all(chain);
    lop_chain_owner out;
    lop_cu_sf_int *tail = nullptr;
    for (size_t i = all.v.size(); i-- > 0;) {
        lop_cu_sf_int *e = all.v[i];
        bool drop = drop_coincidences && e->coin;
        if (!drop_coincidences)
            for (lop_cu_sf_int *k = out.head; k && !drop; k = k->next)
                drop = lop_csi_equal(*k, *e);
        all.take(i);
        if (drop)
            delete e;
        else
            append(out, tail, e);
    }
    return out.release();
}

}  // namespace

lop_cu_sf_int::lop_cu_sf_int(curve const &c, surface const &s, curve_surf_int *rec, box const &)
    : pos(rec->point), coin(coin_of(rec)), sf(pointer_of(s)), cu(pointer_of(c)), csi(rec), bx(rec->point) {}

// The box starts as b and is narrowed for a coincidence when the curve is known. Paired records at
// parameters 2 and 5 give the bound of the curve over 2 to 5; a lone coincident record gives the
// bound of the part of the curve within b.
lop_cu_sf_int::lop_cu_sf_int(curve const &c, surface const &s, curve_surf_int *rec, curve_surf_int *end,
                             box const &b)
    : pos(rec->point), coin(coin_of(rec)), sf(pointer_of(s)), cu(pointer_of(c)), csi(rec), bx(b) {
    if (cu == nullptr)
        return;
    if (end && rec->high_rel == cur_surf_coincident && end->low_rel == cur_surf_coincident)
        bx = cu->bound(interval(rec->param, end->param));
    else if (end == nullptr && coin_of(rec))
        bx = cu->bound(cu->param_range(b));
}

// The record is duplicated because the destructor deletes it; curve and surface stay shared.
lop_cu_sf_int::lop_cu_sf_int(lop_cu_sf_int const &o)
    : pos(o.pos), coin(o.coin), sf(o.sf), cu(o.cu), csi(o.csi ? new curve_surf_int(*o.csi) : nullptr), bx(o.bx) {}

lop_cu_sf_int::~lop_cu_sf_int() { delete csi; }

lop_chain_owner::~lop_chain_owner() { delete_chain(head); }

void delete_chain(lop_cu_sf_int *chain) {
    while (chain) {
        lop_cu_sf_int *n = chain->next;
        delete chain;
        chain = n;
    }
}

int chain_length(lop_cu_sf_int const *chain) {
    int n = 0;
    for (; chain; chain = chain->next)
        ++n;
    return n;
}

// One pass over the records in the order given. The caller owns the returned chain, which is null
// when there are no records.
lop_cu_sf_int *lop_cu_sf_intersect(curve const &cu, surface const &sf, box b) {
    curve_bounds bounds(cu, nullptr, nullptr);
    curve_surf_list_owner recs(int_cur_sur(cu, sf, bounds, b));
    lop_chain_owner out;
    lop_cu_sf_int *tail = nullptr;
    while (recs.list) {
        curve_surf_int *r = recs.list;
        curve_surf_int *succ = r->next;
        // Of neighbours closer than resabs the later record is kept. This comes before the
        // pairing, so a coincident stretch whose ends are that close shrinks to its end record.
        if (succ && (succ->point - r->point).len() < resabs) {
            recs.list = succ;
            r->next = nullptr;
            delete r;
            continue;
        }
        lop_cu_sf_int *e = nullptr;
        bool const dummy = r->low_rel == cur_surf_dummy_coin || r->high_rel == cur_surf_dummy_coin;
        // Two records that face each other with coincidence are the ends of one stretch and become
        // one element. The element keeps the start record; the end record only supplies its
        // parameter for the box and is then deleted.
        if (!dummy && succ && r->high_rel == cur_surf_coincident && succ->low_rel == cur_surf_coincident) {
            recs.list = succ->next;
            r->next = succ->next = nullptr;
            curve_surf_list_owner end(succ);
            curve_surf_list_owner start(r);
            e = new lop_cu_sf_int(cu, sf, r, succ, b);
            // Released only after the element exists, since from then on the element deletes the
            // record.
            start.release();
        } else {
            recs.list = succ;
            r->next = nullptr;
            curve_surf_list_owner one(r);
            e = coin_of(r) ? new lop_cu_sf_int(cu, sf, r, nullptr, b) : new lop_cu_sf_int(cu, sf, r, b);
            one.release();
        }
        append(out, tail, e);
    }
    return out.release();
}

lop_cu_sf_int *copy_chain(lop_cu_sf_int const *chain) {
    lop_chain_owner out;
    lop_cu_sf_int *tail = nullptr;
    for (; chain; chain = chain->next)
        append(out, tail, new lop_cu_sf_int(*chain));
    return out.release();
}

lop_cu_sf_int *tidy_duplicates(lop_cu_sf_int *chain) { return walk_back(chain, false); }

lop_cu_sf_int *tidy_coincidences(lop_cu_sf_int *chain) { return walk_back(chain, true); }

// Points are equal by position alone, whatever curve or surface they came from. Coincident
// elements need equal geometry and equal records, and a point never equals a coincidence.
int lop_csi_equal(lop_cu_sf_int const &x, lop_cu_sf_int const &y) {
    if (&x == &y)
        return 1;
    if (x.coin != y.coin)
        return 0;
    if (!x.coin)
        return (x.pos - y.pos).len() <= resabs;
    return same_geometry(x.cu, y.cu) && same_geometry(x.sf, y.sf) && records_equal(x.csi, y.csi);
}

// Looser than equality: two coincidences match when their positions or boxes meet, even on
// different curves.
int lop_csi_match(lop_cu_sf_int const &x, lop_cu_sf_int const &y) {
    if (lop_csi_equal(x, y))
        return 1;
    if (x.coin && y.coin)
        return (x.pos - y.pos).len() < resabs || !(x.bx & y.bx).empty();
    if (x.coin || y.coin) {
        lop_cu_sf_int const &c = x.coin ? x : y;
        lop_cu_sf_int const &p = x.coin ? y : x;
        if (c.cu == nullptr)
            return 0;
        position foot;
        // A point matches a coincidence when it lies on the coincident curve, tested by its
        // perpendicular foot.
        c.cu->point_perp(p.pos, foot);
        return (foot - p.pos).len() < resabs;
    }
    return (x.pos - y.pos).len() < resabs;
}

// Takes over both chains. If one is null the other comes back untouched, neither tidied nor
// reversed; otherwise the tidying reverses the joined chain, so A1, A2 with B1 gives B1, A2, A1.
lop_cu_sf_int *chain_or(lop_cu_sf_int *a, lop_cu_sf_int *b) {
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    lop_chain_owner oa(a), ob(b);
    for (lop_cu_sf_int *x = oa.head; x; x = x->next) {
        // Walking by the address of the link lets the head be removed like any other element; link
        // stays put after a removal, as it already leads to the next one.
        lop_cu_sf_int **link = &ob.head;
        while (*link) {
            lop_cu_sf_int *y = *link;
            if (lop_csi_equal(*x, *y)) {
                *link = y->next;
                delete y;
            } else {
                link = &y->next;
            }
        }
    }
    lop_cu_sf_int *last = oa.head;
    while (last->next)
        last = last->next;
    last->next = ob.release();
    return tidy_duplicates(oa.release());
}

// Takes over both chains; the result holds copies, so nothing in it belongs to the operands.
lop_cu_sf_int *chain_and(lop_cu_sf_int *a, lop_cu_sf_int *b) {
    if (a == nullptr || b == nullptr) {
        delete_chain(a);
        delete_chain(b);
        return nullptr;
    }
    lop_chain_owner ob(b);
    element_array xs(a);
    lop_chain_owner result;
    for (size_t i = xs.v.size(); i-- > 0;) {
        lop_cu_sf_int *x = xs.v[i];
        // Only the first match in b is used for each x, but y stays in b and can match further
        // elements.
        lop_cu_sf_int *y = ob.head;
        while (y && !lop_csi_match(*x, *y))
            y = y->next;
        if (y) {
            // Both partners go in, as a match need not be an equality. For two equal points
            // chain_or drops the second copy and one remains.
            lop_cu_sf_int *cx = new lop_cu_sf_int(*x);
            result.head = chain_or(result.release(), cx);
            lop_cu_sf_int *cy = new lop_cu_sf_int(*y);
            result.head = chain_or(result.release(), cy);
            // Two overlapping stretches on different curves may share just single points, so the
            // crossings of the curves within the common box are added as well.
            if (x->coin && y->coin && x->cu && y->cu) {
                box const common = x->bx & y->bx;
                struct cci_owner {
                    curve_curve_int *list;
                    ~cci_owner() { zk_delete_cci(list); }
                } crossings{int_cur_cur(*y->cu, *x->cu, common, 0.0)};
                for (curve_curve_int *k = crossings.list; k; k = k->next) {
                    // Only crossings normal on both sides become points.
                    if (k->low_rel != cur_cur_normal || k->high_rel != cur_cur_normal)
                        continue;
                    curve_surf_list_owner rec(new curve_surf_int(nullptr, k->point, k->param1, cur_surf_unknown,
                                                                 cur_surf_unknown));
                    // y's curve is passed first to int_cur_cur, so param1 belongs to it and the
                    // element must be built on that curve.
                    lop_cu_sf_int *p = new lop_cu_sf_int(*y->cu, NULL_REF, rec.list, common);
                    rec.release();
                    result.head = chain_or(result.release(), p);
                }
            }
        }
        delete xs.take(i);
    }
    return tidy_duplicates(result.release());
}

// The operators consume their operands despite the references: both must be heads of heap chains
// and must not be used afterwards.
lop_cu_sf_int *operator|(lop_cu_sf_int &a, lop_cu_sf_int &b) { return chain_or(&a, &b); }

lop_cu_sf_int *operator&(lop_cu_sf_int &a, lop_cu_sf_int &b) { return chain_and(&a, &b); }

// Answers 1 only when the sampled points of the edge lie within resabs of the plane; an edge that
// is null or has no curve answers 0.
int lop_ed_pl_coi(EDGE *edge, plane const &pl) {
    CURVE *g = edge ? edge->geometry() : nullptr;
    if (g == nullptr)
        return 0;
    curve const &c = g->equation();
    interval range = static_cast<EDGE const *>(edge)->param_range();
    // The edge's parameters run against the curve's when its sense is reversed, so the range is
    // negated before the curve is evaluated.
    if (edge->sense())
        range = -range;
    auto on_plane = [&](double t) {
        position const p = c.eval_position(t);
        position foot;
        pl.point_perp(p, foot);
        return (foot - p).len() <= resabs;
    };
    // Type 1 is decided by the two ends, type 2 by three points at the start and at 0.33 and 0.66
    // of the range. Any other type answers 0 untested, so 0 does not prove that the edge leaves
    // the plane.
    switch (c.type()) {
    case 1:
        return on_plane(range.start_pt()) && on_plane(range.end_pt());
    case 2:
        return on_plane(range.start_pt()) && on_plane(range.interpolate(0.33)) && on_plane(range.interpolate(0.66));
    default:
        return 0;
    }
}

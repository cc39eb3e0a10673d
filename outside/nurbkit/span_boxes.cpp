/*
 * Builds bounding boxes of the control points that govern each non-empty span or patch, keeps them
 * for a few recent records, and serves them nearest first. A query first gets the box list, which
 * is reused when the record's data match a kept copy, then builds a box_queue from it and draws
 * boxes until the lower bound rules out the rest. Curves and surfaces have separate stores, each
 * with four slots overwritten in rotation.
 */
#include "outside/nurbkit/span_boxes.h"

#include <string.h>

#include <algorithm>

namespace nk {

namespace {

// A few records' boxes, replaced in turn.
constexpr int kept_count = 4;

struct kept_curve {
    int dim = 0, degree = 0, ncp = 0;
    std::vector<double> knots, cp;
    std::vector<span_box> boxes;
};

struct kept_surface {
    int pu = 0, pv = 0, nu = 0, nv = 0;
    std::vector<double> ku, kv, cp;
    std::vector<span_box> boxes;
};

// Compares bits, not values: 0.0 and -0.0 count as different, which costs only a rebuild, while a
// NaN matches its own copy.
bool same_doubles(std::vector<double> const &kept, double const *now, size_t n) {
    return kept.size() == n && (n == 0 || memcmp(kept.data(), now, n * sizeof(double)) == 0);
}

void box_of(double const *X, int dim, span_box &b) {
    for (int d = 0; d < dim; ++d) {
        b.lo[d] = X[d] < b.lo[d] ? X[d] : b.lo[d];
        b.hi[d] = X[d] > b.hi[d] ? X[d] : b.hi[d];
    }
}

// Starts inside out, with lo above hi, so that the first point added sets both bounds. Coordinates
// that box_of never visits stay that way.
span_box empty_box(int a, int b) {
    return {a, b, {1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}};
}

}  // namespace

// The reference returned points into a static slot. It stays good until that slot is overwritten,
// which can happen on the fourth later miss, so a caller that needs the boxes longer must copy
// them.
std::vector<span_box> const &curve_span_boxes(curve_rec const *c) {
    static kept_curve kept[kept_count];
    static int turn = 0;
    size_t const nk = (size_t)nknots(c), np = (size_t)c->ncp * (size_t)c->dim;
    for (kept_curve const &k : kept)
        if (k.dim == c->dim && k.degree == c->degree && k.ncp == c->ncp && same_doubles(k.knots, c->knots, nk) &&
            same_doubles(k.cp, c->cp, np))
            return k.boxes;
    kept_curve &k = kept[turn];
    turn = (turn + 1) % kept_count;
    k.dim = c->dim;
    k.degree = c->degree;
    k.ncp = c->ncp;
    k.knots.assign(c->knots, c->knots + nk);
    k.cp.assign(c->cp, c->cp + np);
    k.boxes.clear();
    // Only the first three coordinates are boxed: a bound from fewer is still a lower bound.
    int const p = c->degree, dim = c->dim < 3 ? c->dim : 3;
    // Span s depends on control points s - p to s. With degree 3 and 6 control points, s runs from
    // 3 to 5, and the first span takes points 0 to 3.
    for (int s = p; s < c->ncp; ++s) {
        // Repeated knots give a span of no length, which holds no piece of the curve to search.
        if (!(c->knots[s + 1] > c->knots[s]))
            continue;
        span_box b = empty_box(s, 0);
        for (int i = s - p; i <= s; ++i)
            box_of(c->cp + (size_t)i * c->dim, dim, b);
        k.boxes.push_back(b);
    }
    return k.boxes;
}

std::vector<span_box> const &surface_patch_boxes(surf_rec const *s) {
    static kept_surface kept[kept_count];
    static int turn = 0;
    size_t const nku = (size_t)(s->nu + s->pu + 1), nkv = (size_t)(s->nv + s->pv + 1),
                 np = (size_t)s->nu * (size_t)s->nv * 3;
    for (kept_surface const &k : kept)
        if (k.pu == s->pu && k.pv == s->pv && k.nu == s->nu && k.nv == s->nv && same_doubles(k.ku, s->ku, nku) &&
            same_doubles(k.kv, s->kv, nkv) && same_doubles(k.cp, s->cp, np))
            return k.boxes;
    kept_surface &k = kept[turn];
    turn = (turn + 1) % kept_count;
    k.pu = s->pu;
    k.pv = s->pv;
    k.nu = s->nu;
    k.nv = s->nv;
    k.ku.assign(s->ku, s->ku + nku);
    k.kv.assign(s->kv, s->kv + nkv);
    k.cp.assign(s->cp, s->cp + np);
    k.boxes.clear();
    int const p = s->pu, q = s->pv;
    for (int ku = p; ku < s->nu; ++ku) {
        if (!(s->ku[ku + 1] > s->ku[ku]))
            continue;
        for (int kv = q; kv < s->nv; ++kv) {
            if (!(s->kv[kv + 1] > s->kv[kv]))
                continue;
            span_box b = empty_box(ku, kv);
            for (int i = ku - p; i <= ku; ++i)
                for (int j = kv - q; j <= kv; ++j)
                    box_of(s->cp + (size_t)(i * s->nv + j) * 3, 3, b);
            k.boxes.push_back(b);
        }
    }
    return k.boxes;
}

namespace {

// The heap's order: the nearest box on top, ties by list order.
struct farther {
    template <class E>
    bool operator()(E const &x, E const &y) const {
        return x.lb > y.lb || (x.lb == y.lb && x.order > y.order);
    }
};

// The heap of the boxes' squared distances from P. Apart from the queue's constructor, whose
// vector is freed on a fault: a loop in a function with something to free on a fault is
// compiled with every instruction that may fault ending a block.
template <class E>
__attribute__((noinline)) void make_bound_heap(span_box const *boxes, size_t n, double const *P, int dim, E *heap) {
    for (size_t k = 0; k < n; ++k) {
        span_box const &b = boxes[k];
        double lb = 0.0;
        for (int d = 0; d < dim; ++d) {
            // Per axis, the distance is zero inside the box and otherwise the gap to the nearer
            // side: for a box from 0 to 2, P = 5 gives 3 and adds 9 to lb.
            double e = P[d] < b.lo[d] ? b.lo[d] - P[d] : P[d] > b.hi[d] ? P[d] - b.hi[d] : 0.0;
            lb += e * e;
        }
        heap[k] = {lb, (int)k, b.a, b.b};
    }
    std::make_heap(heap, heap + n, farther());
}

}  // namespace

// The heap holds its own copies of the indices and bounds, so the box list may change once the
// queue is built. dim must not exceed the number of coordinates boxed, or the inside-out bounds
// would enter the distance.
box_queue::box_queue(std::vector<span_box> const &boxes, double const *P, int dim) : heap_(boxes.size()) {
    make_bound_heap(boxes.data(), boxes.size(), P, dim, heap_.data());
}

bool box_queue::next(int &a, int &b, double &lb) {
    if (heap_.empty())
        return false;
    // pop_heap moves the nearest entry to the back. Its fields are copied out before pop_back,
    // which ends the life of what e refers to.
    std::pop_heap(heap_.begin(), heap_.end(), farther());
    entry const &e = heap_.back();
    a = e.a;
    b = e.b;
    lb = e.lb;
    heap_.pop_back();
    return true;
}

}  // namespace nk

/*
 * Bounds walks over linked topology by first counting how many distinct nodes the links can reach.
 * One template does the counting for coedge rings, loop chains and partner rings, with a step type
 * choosing the link to follow. Each walk takes its count when it is constructed, so the links must
 * stay as they are until it is done.
 */
#include "intersct/kerndata/makeint/coedge_walk.h"

#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/loop.h"

namespace {

struct by_next {
    template <class T>
    static T const *step(T const *x) {
        return x->next();
    }
};

struct by_partner {
    static COEDGE const *step(COEDGE const *x) { return x->partner(); }
};

template <class Step = by_next, class T>
int reachable(T const *first) {
    if (first == nullptr)
        return 0;
    // Brent's cycle finding: the length of the ring (lambda) and of the tail before it (mu).
    T const *tortoise = first, *hare = Step::step(first);
    int power = 1, lambda = 1;
    // The tortoise waits while the hare runs power steps, then jumps to it. Doubling the wait
    // makes it long enough in the end to span the whole ring.
    while (hare != nullptr && hare != tortoise) {
        if (power == lambda) {
            tortoise = hare;
            power *= 2;
            lambda = 0;
        }
        hare = Step::step(hare);
        ++lambda;
    }
    if (hare == nullptr) {
        // An open chain: every coedge up to the null is distinct.
        int n = 0;
        for (T const *c = first; c; c = Step::step(c))
            ++n;
        return n;
    }
    // With the hare lambda steps ahead, the two first meet where the tail enters the ring. A tail
    // of 2 before a ring of 3 gives lambda 3 and mu 2, so 5.
    tortoise = hare = first;
    for (int i = 0; i < lambda; ++i)
        hare = Step::step(hare);
    int mu = 0;
    while (tortoise != hare) {
        tortoise = Step::step(tortoise);
        hare = Step::step(hare);
        ++mu;
    }
    return mu + lambda;
}

}  // namespace

int reachable_coedges(COEDGE const *first) { return reachable(first); }
int reachable_loops(LOOP const *first) { return reachable(first); }
int reachable_partners(COEDGE const *first) { return reachable<by_partner>(first); }

coedge_walk::coedge_walk(COEDGE *first) : first_(first), current_(first), left_(reachable_coedges(first)) {}

void coedge_walk::advance() {
    if (current_ == nullptr)
        return;
    COEDGE *next = current_->next();
    if (--left_ <= 0 || next == first_)
        next = nullptr;
    current_ = next;
}

partner_walk::partner_walk(COEDGE *first) : first_(first), current_(first), left_(reachable_partners(first)) {}

void partner_walk::advance() {
    if (current_ == nullptr)
        return;
    COEDGE *next = current_->partner();
    if (--left_ <= 0 || next == first_)
        next = nullptr;
    current_ = next;
}

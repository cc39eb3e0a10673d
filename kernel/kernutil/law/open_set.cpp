/*
 * Keeps a singly linked list of intervals in ascending order and merges new ones into it. An
 * addition first looks up which stored intervals hold its two ends, then stretches, joins or
 * inserts, deleting what lies between. The lookups use the current ROOT_TOL_X, so the same
 * addition may merge under one tolerance and insert under another.
 */
#include "kernel/kernutil/law/open_set.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/law/root_tolerance.h"

Open_set::Open_set(double low, double high) : max_(high), min_(low), first_(nullptr) {}

Open_set::~Open_set() { delete_run(first_, nullptr); }

// Frees nodes without relinking, so the caller must set the link that skips them. A null end frees
// the rest of the list.
void Open_set::delete_run(Open_interval *from, Open_interval *to) {
    while (from && from != to) {
        Open_interval *next = from->next;
        delete from;
        from = next;
    }
}

Open_interval *Open_set::in(double x) const {
    for (Open_interval *i = first_; i; i = i->next)
        if (i->low - x < ROOT_TOL_X && x - i->high < ROOT_TOL_X)
            return i;
    return nullptr;
}

Open_interval *Open_set::before(double x) const {
    Open_interval *last = nullptr;
    for (Open_interval *i = first_; i && i->high <= x; i = i->next)
        last = i;
    return last;
}

Open_interval *Open_set::after(double x) const {
    for (Open_interval *i = first_; i; i = i->next)
        if (i->low >= x)
            return i;
    return nullptr;
}

void Open_set::add(double a, double b) {
    if (a > b) {
        double const t = a;
        a = b;
        b = t;
    }
    // An interval that just touches an end of the range is kept, clipped to zero width.
    if (a > max_ || b < min_)
        return;
    if (a < min_)
        a = min_;
    if (b > max_)
        b = max_;
    Open_interval *A = in(a);
    Open_interval *B = in(b);
    // Both ends are covered: with [1, 2], [4, 5], [7, 8] stored, adding 2 to 7 leaves the single
    // interval [1, 8].
    if (A && B) {
        if (A == B)
            return;
        delete_run(A->next, B);
        A->high = B->high;
        A->next = B->next;
        delete B;
        return;
    }
    Open_interval *C = after(b);
    // Only a is covered: adding 1.5 to 6 to the same three drops [4, 5] and gives [1, 6], [7, 8].
    if (A) {
        delete_run(A->next, C);
        A->next = C;
        A->high = b;
        return;
    }
    Open_interval *D = before(a);
    // Only b is covered: adding 3 to 7.5 gives [1, 2], [3, 8].
    if (B) {
        delete_run(D ? D->next : first_, B);
        if (D)
            D->next = B;
        else
            first_ = B;
        B->low = a;
        return;
    }
    // Neither end is covered: adding 3 to 6 replaces [4, 5] by [3, 6] between its neighbours.
    delete_run(D ? D->next : first_, C);
    Open_interval *fresh = new Open_interval(a, b);
    fresh->next = C;
    if (D)
        D->next = fresh;
    else
        first_ = fresh;
}

int Open_set::parts() const {
    int n = 0;
    for (Open_interval *i = first_; i; i = i->next)
        ++n;
    return n;
}

double *Open_set::mid_points() const {
    int const n = parts();
    double *m = new double[n > 0 ? n : 1];
    int k = 0;
    for (Open_interval *i = first_; i; i = i->next)
        m[k++] = (i->low + i->high) / 2.0;
    return m;
}

double Open_set::hole() const {
    if (!first_ || !first_->next)
        return 0.0;
    // [0, 2] and [5, 10] give a midpoint of 3.5 and a width of 3; later gaps are not looked at.
    return (first_->high + first_->next->low) / 2.0;
}

double Open_set::hole_size() const {
    if (!first_ || !first_->next)
        return 0.0;
    return first_->next->low - first_->high;
}

int Open_set::is_full() const {
    return first_ && !first_->next && !(first_->low - ROOT_TOL_X > min_) && !(first_->high + ROOT_TOL_X < max_);
}

void Open_set::print() const {
    obri_printf("Max %lf Min %lf\n", max_, min_);
    for (Open_interval *i = first_; i; i = i->next)
        obri_printf("%lf %lf\n", i->low, i->high);
}

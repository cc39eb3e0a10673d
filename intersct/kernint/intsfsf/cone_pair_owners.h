#pragma once
// Owners of the work lists of the cone pair intersectors, so that a raise frees them.

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intsfsf/cone_surf_int.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"

// A pair of generator lists (open, closed, joined, or both heads in one ring).
struct gen_lists_owner {
    cone_surf_int *l1 = nullptr;
    cone_surf_int *l2 = nullptr;
    gen_lists_owner() = default;
    gen_lists_owner(gen_lists_owner const &) = delete;
    gen_lists_owner &operator=(gen_lists_owner const &) = delete;
    ~gen_lists_owner() { clear(); }
    void clear() {
        if (l1 && l2 && in_ring(l1, l2))
            l2 = nullptr;
        delete_int_lists(l1, l2);
        l1 = l2 = nullptr;
    }
    // The head of list 1, no longer owned here.
    cone_surf_int *release1() {
        cone_surf_int *l = l1;
        l1 = nullptr;
        return l;
    }

private:
    // True when q is reached from p before the walk ends or comes back to p.
    static bool in_ring(cone_surf_int *p, cone_surf_int *q) {
        for (cone_surf_int *r = p->next; r && r != p; r = r->next)
            if (r == q)
                return true;
        return false;
    }
};

// A list of curve-surface crossings.
struct crossings_owner {
    curve_surf_int *list = nullptr;
    crossings_owner() = default;
    explicit crossings_owner(curve_surf_int *l) : list(l) {}
    crossings_owner(crossings_owner const &) = delete;
    crossings_owner &operator=(crossings_owner const &) = delete;
    ~crossings_owner() { delete_curve_surf_list(list); }
    int count() const {
        int n = 0;
        for (curve_surf_int const *r = list; r; r = r->next)
            ++n;
        return n;
    }
};

// A use of a term held for the length of a call.
struct term_hold {
    surf_surf_term *term;
    explicit term_hold(surf_surf_term *t) : term(t) {
        if (term)
            term->add();
    }
    term_hold(term_hold const &) = delete;
    term_hold &operator=(term_hold const &) = delete;
    ~term_hold() {
        if (term)
            term->remove();
    }
};

// The number of points of an open generator list, or of a ring.
inline int gen_count(cone_surf_int const *l) {
    int n = 0;
    for (cone_surf_int const *p = l; p; p = p->next) {
        ++n;
        if (p->next == l)
            break;
    }
    return n;
}

// The records of b appended to those of a.
inline surf_surf_int *append_records(surf_surf_int *a, surf_surf_int *b) {
    if (!a)
        return b;
    surf_surf_int *last = a;
    while (last->next)
        last = last->next;
    last->next = b;
    return a;
}

// Ordering of the root list and merging of neighbours that describe one zero.

#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/numeric/function.h"

namespace {

enum merge_kind { COINCIDENT, TANGENT, BOUND, PLAIN };

FVAL *far_end(ROOT *r) { return r->coi_region() ? r->coi_region() : r->fval(); }

}  // namespace

void FUNCTION::order() {
    // An exchange sort; at most as many passes as roots, so that an in_order that is not a
    // consistent ordering cannot loop for ever.
    int n = 0;
    for (ROOT *r = first_root_; r; r = r->next_)
        ++n;
    bool swapped = true;
    for (int pass = 0; swapped && pass <= n; ++pass) {
        swapped = false;
        // link is the address of the pointer that leads to r, so an exchange at the head updates
        // first_root_ with no special case.
        ROOT **link = &first_root_;
        while (*link && (*link)->next_) {
            ROOT *r = *link, *nx = r->next_;
            if (!in_order(*r, *nx)) {
                r->next_ = nx->next_;
                nx->next_ = r;
                *link = nx;
                swapped = true;
                link = &nx->next_;
            } else {
                link = &r->next_;
            }
        }
    }
}

// Picks the merge rule from the kinds of two neighbours, first directly before second, and returns
// the root to go on from. The other is removed unless merge_root_root finds two separate zeros, so
// callers must copy what they need from it beforehand.
ROOT *FUNCTION::merge_roots(ROOT *first, ROOT *second) {
    auto kind = [this](ROOT *r) {
        if (r->coi_)
            return COINCIDENT;
        if (r->fval_->is_tangent() || flat(*r->fval_))
            return TANGENT;
        if (r->fval_->is_bound())
            return BOUND;
        return PLAIN;
    };
    merge_kind const k1 = kind(first);
    if (k1 == BOUND)
        return second->coi_ ? merge_bound_coi(first, second) : merge_bound_root(first, second);
    merge_kind const k2 = kind(second);
    switch (k1) {
    case COINCIDENT:
        switch (k2) {
        case COINCIDENT: return merge_coi_coi(first, second);
        case TANGENT: return merge_coi_tan(first, second);
        case BOUND: return merge_coi_bound(first, second);
        default: return merge_coi_root(first, second);
        }
    case TANGENT:
        switch (k2) {
        case COINCIDENT: return merge_tan_coi(first, second);
        case TANGENT: return merge_tan_tan(first, second);
        case BOUND: return merge_root_bound(first, second);
        default: return merge_tan_root(first, second);
        }
    default:
        switch (k2) {
        case COINCIDENT: return merge_root_coi(first, second);
        case TANGENT: return merge_root_tan(first, second);
        case BOUND: return merge_root_bound(first, second);
        default: return merge_root_root(first, second);
        }
    }
}

// Known signs on the survivor win; only unknown ones are filled in. First (positive, unknown) and
// second (unknown, not positive) leave first as (positive, not positive). The signs are read
// before remove_root takes the second.
void FUNCTION::delete_root2(ROOT *first, ROOT *second) {
    if (first->entry_ == ROOT_UNKNOWN)
        first->entry_ = second->entry_;
    if (first->leave_ == ROOT_UNKNOWN)
        first->leave_ = second->leave_;
    remove_root(second);
}

void FUNCTION::delete_root1(ROOT *first, ROOT *second) {
    if (second->entry_ == ROOT_UNKNOWN)
        second->entry_ = first->entry_;
    if (second->leave_ == ROOT_UNKNOWN)
        second->leave_ = first->leave_;
    remove_root(first);
}

// The stretch reaching further on is kept.
ROOT *FUNCTION::merge_coi_coi(ROOT *first, ROOT *second) {
    // The first node survives on both paths. Stretches 0 to 2 and 1 to 3 become 0 to 3 by handing
    // over the second's end; 0 to 3 and 1 to 2 leave the first stretch unchanged.
    if (second->coi_->t() > first->coi_->t())
        return merge_tan_coi(first, second);
    return merge_coi_root(first, second);
}

ROOT *FUNCTION::merge_coi_tan(ROOT *first, ROOT *second) {
    // A point past the end extends the stretch: 0 to 1 with a point at 1.2 becomes 0 to 1.2. The
    // value is copied because the second root still owns its own.
    if (second->t() > first->coi_->t()) {
        FVAL *end = second->fval_->copy();
        delete first->coi_;
        first->coi_ = end;
    }
    delete_root2(first, second);
    return first;
}

ROOT *FUNCTION::merge_coi_bound(ROOT *first, ROOT *second) { return merge_coi_tan(first, second); }

// The first root stays, taking from the second the entry and leave it lacks.
ROOT *FUNCTION::merge_coi_root(ROOT *first, ROOT *second) {
    delete_root2(first, second);
    return first;
}

ROOT *FUNCTION::merge_tan_root(ROOT *first, ROOT *second) { return merge_coi_root(first, second); }

ROOT *FUNCTION::merge_bound_root(ROOT *first, ROOT *second) { return merge_coi_root(first, second); }

ROOT *FUNCTION::merge_tan_coi(ROOT *first, ROOT *second) {
    delete first->coi_;
    // The far end changes owner; clearing second->coi_ keeps it from being deleted along with the
    // second root.
    first->coi_ = second->coi_;
    second->coi_ = nullptr;
    delete_root2(first, second);
    return first;
}

ROOT *FUNCTION::merge_bound_coi(ROOT *first, ROOT *second) { return merge_tan_coi(first, second); }

// The second root stays, taking from the first the entry and leave it lacks.
ROOT *FUNCTION::merge_root_coi(ROOT *first, ROOT *second) {
    delete_root1(first, second);
    return second;
}

ROOT *FUNCTION::merge_root_tan(ROOT *first, ROOT *second) { return merge_root_coi(first, second); }

ROOT *FUNCTION::merge_root_bound(ROOT *first, ROOT *second) { return merge_root_coi(first, second); }

ROOT *FUNCTION::merge_tan_tan(ROOT *first, ROOT *second) {
    bool const t1 = first->fval_->is_tangent(), t2 = second->fval_->is_tangent();
    // A root can be here for being flat without the tangent mark; if just one carries the mark,
    // that one is kept.
    if (t1 && !t2) {
        delete_root2(first, second);
        return first;
    }
    if (t2 && !t1) {
        delete_root1(first, second);
        return second;
    }
    // Two marked tangents with a zero stretch between them become one root that spans from the
    // first to the second.
    if (t1 && t2 && coincident_region(*first->fval_, *second->fval_)) {
        FVAL *end = second->fval_->copy();
        delete first->coi_;
        first->coi_ = end;
        delete_root2(first, second);
        return first;
    }
    ROOT *keep;
    if (fabs(first->fval_->derivative()) <= fabs(second->fval_->derivative())) {
        delete_root2(first, second);
        keep = first;
    } else {
        delete_root1(first, second);
        keep = second;
    }
    keep->fval_->set_type(FVAL_TANGENT);
    return keep;
}

ROOT *FUNCTION::merge_root_root(ROOT *first, ROOT *second) {
    double const d1 = first->fval_->derivative(), d2 = second->fval_->derivative();
    // Slopes of opposite sign may mean one touching zero or two separate crossings, so the extreme
    // between them decides.
    if (d1 != null && d2 != null && d1 * d2 <= 0) {
        prepare_interval(*first->fval_, *second->fval_, 0);
        FVAL &e = extreme(*first->fval_, *second->fval_);
        if (aborted()) {
            reset_abort();
        } else if (zero(e)) {
            // Two crossings that are one touching zero.
            ROOT *n = new_root(e.copy(), nullptr);
            n->set_types(first->entry_, second->leave_);
            // The new root is linked between the two, then absorbs each neighbour in turn:
            // merge_root_tan removes first, merge_tan_root removes second.
            add_root(first, n);
            merge_root_tan(first, n);
            merge_tan_root(n, second);
            return n;
        } else {
            // The function is off zero at the extreme, so both roots stay and the walk goes on
            // from the second.
            return second;
        }
    }
    if (fabs(first->fval_->value()) <= fabs(second->fval_->value())) {
        delete_root2(first, second);
        return first;
    }
    delete_root1(first, second);
    return second;
}

// Sorts the roots, then walks the neighbours and merges those joined by zeros; for a periodic
// function the last and the first are compared too.
void FUNCTION::post_process() {
    if (!first_root_)
        return;
    order();
    // Whether a crawl along the zero set from from reaches to; where it leaves the zero set first,
    // c learns how it leaves.
    auto crawls_to = [this](ROOT *c, FVAL &from, FVAL &to) {
        FVAL *out = nullptr;
        FUN_CRAWL_CODE const r = crawl(from, to, out);
        if (r == FUN_CRAWL_REACHED)
            return true;
        if (r == FUN_CRAWL_LEFT)
            c->classify_leave(*out);
        else if (r == FUN_CRAWL_ABORTED)
            reset_abort();
        // An aborted crawl counts as not reached, so the roots stay apart.
        return false;
    };
    // The cleanup block reads these after an error part way through, so each write must reach
    // memory.
    FVAL *volatile F = nullptr;
    ROOT *volatile P = nullptr;
    volatile int p_linked = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        ROOT *c = first_root_;
        while (c->next_) {
            ROOT *n = c->next_;
            if (unmergeable(c, n)) {
                delete F;
                F = nullptr;
                c = n;
                continue;
            }
            // F is an owned copy of how far the zero set is known to reach from c; after a merge
            // it is already set and may lie beyond c's own value.
            if (!F)
                F = far_end(c)->copy();
            F->make_compatible(*n->fval_);
            // The crawl runs only across a gap: a next root at 1.9 with F at 2.0 merges at once.
            bool const merge = n->t() <= F->t() || crawls_to(c, *F, *n->fval_);
            delete F;
            F = nullptr;
            if (merge) {
                // Copied before the merge, which may remove n.
                F = far_end(n)->copy();
                c = merge_roots(c, n);
            } else {
                c = n;
            }
        }
        if (period() != null && first_root_ != c) {
            // Close the list across the period: the first root seen one period on.
            ROOT *first = first_root_;
            P = new_root(first->fval_->periodic_copy(), nullptr);
            if (first->coi_)
                P->coi_ = first->coi_->periodic_copy();
            P->set_types(first->entry_, first->leave_);
            if (!F)
                F = far_end(c)->copy();
            bool const merge = P->t() <= c->t() || crawls_to(c, *F, *P->fval_);
            if (merge) {
                add_root(c, P);
                // From here the list holds P, and the cleanup must not delete it.
                p_linked = 1;
                ROOT *s = merge_roots(c, P);
                // The first root and its copy one period on are the same zero, so one must go: the
                // first if c absorbed the copy, else the root that merge_roots returned.
                if (s == c)
                    remove_root(first_root_);
                else
                    remove_root(s);
            }
        }
    EXCEPTION_CATCH(true)
        delete F;
        F = nullptr;
        if (!p_linked)
            delete P;
        P = nullptr;
    EXCEPTION_END
}

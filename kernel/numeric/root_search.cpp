// find_roots: the recursive split of an interval at roots, extremes and monotonicity breaks.

#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/function.h"

namespace {

// Steps of the running find_roots; each find_roots keeps the count of the search it
// interrupts and puts it back, so a search started from inside fval leaves the outer intact.
int step_count = 0;
constexpr int step_limit = 50;

// The product of two derivatives, 0 when either is not computed (no sign to compare).
double dprod(double x, double y) { return (x == null || y == null) ? 0.0 : x * y; }

}  // namespace

bool FUNCTION::take_step() {
    if (step_count > step_limit) {
        step_limit_hit_ = 1;
        return false;
    }
    ++step_count;
    return true;
}

void FUNCTION::store_root(FVAL *value, FVAL *coi_end) {
    ROOT *r = new_root(value, coi_end);
    if (current_) {
        r->classify_entry(*current_);
        if (current_owned_)
            delete current_;
        current_ = nullptr;
        current_owned_ = 0;
    }
    ROOT *last = search_first_ ? search_first_ : first_root_;
    if (last) {
        while (last->next_)
            last = last->next_;
        last->next_ = r;
    } else {
        first_root_ = r;
    }
    if (!search_first_)
        search_first_ = r;
}

void FUNCTION::store_current_fval(FVAL *v, int owned) {
    if (current_owned_ && current_ != v)
        delete current_;
    current_ = v;
    current_owned_ = owned;
    if (search_first_) {
        ROOT *last = search_first_;
        while (last->next_)
            last = last->next_;
        last->classify_leave(*v);
    }
}

void FUNCTION::find_roots(FVAL &a, FVAL &b) {
    // The state of a search this one may interrupt.
    int const outer_steps = step_count;
    ROOT *const outer_first = search_first_;
    FVAL *const outer_current = current_;
    int const outer_owned = current_owned_;

    step_count = 0;
    step_limit_hit_ = 0;
    search_first_ = nullptr;
    current_ = nullptr;
    current_owned_ = 0;

    EXCEPTION_BEGIN
    EXCEPTION_TRY
        prepare_interval(a, b, 0);
        ++calls_to_find_roots_;
        if (coincident_region(a, b)) {
            store_root(a.copy(), b.copy());
        } else {
            if (zero(a))
                store_root(a.copy(), nullptr);
            else
                store_current_fval(&a, 0);
            process_interval(a, b);
            if (zero(b))
                store_root(b.copy(), nullptr);
            else if (search_first_) {
                ROOT *last = search_first_;
                while (last->next_)
                    last = last->next_;
                last->classify_leave(b);
            }
            // Neighbours with nothing stored between them describe one zero.
            ROOT *r = search_first_;
            while (r && r->next_) {
                if (r->leave_ == ROOT_UNKNOWN) {
                    bool const was_first = r == search_first_;
                    ROOT *s = merge_roots(r, r->next_);
                    if (was_first)
                        search_first_ = s;
                    r = s;
                } else {
                    r = r->next_;
                }
            }
        }
    EXCEPTION_CATCH(true)
        if (current_owned_)
            delete current_;
        current_ = outer_current;
        current_owned_ = outer_owned;
        search_first_ = outer_first;
        step_count = outer_steps;
    EXCEPTION_END
}

void FUNCTION::process_interval(FVAL &a, FVAL &b) {
    if (!take_step())
        return;
    double const av = a.value(), bv = b.value();
    if (av * bv < 0) {
        process_root(a, b);
        return;
    }
    if (a.derivative() == null || b.derivative() == null)
        return;
    double const ad = a.derivative(), bd = b.derivative();
    if (zero(a) && zero(b) && ad * bd < 0) {
        process_extreme(a, b);
        return;
    }
    if (a.second_derivative() != null && b.second_derivative() != null) {
        double const h = b.t() - a.t();
        double const e = epsilon_;
        auto away = [e](double v, double est) { return (v > 0 && est >= e) || (v < 0 && est <= -e); };
        double const a1 = av + ad * h;
        double const a2 = a1 + a.second_derivative() * h * h / 2;
        double const b1 = bv - bd * h;
        double const b2 = b1 + b.second_derivative() * h * h / 2;
        if (away(av, a1) && away(av, a2) && away(bv, b1) && away(bv, b2))
            return;
    }
    if (zero(a) || zero(b)) {
        if (ad * bd < 0)
            process_extreme(a, b);
        else
            process_monotonic(a, b);
        return;
    }
    bool const approaches = av * ad < 0;
    bool const leaves = bv * bd > 0;
    if (approaches && leaves)
        process_extreme(a, b);
    else if (approaches || leaves)
        process_monotonic(a, b);
}

void FUNCTION::process_root(FVAL &a, FVAL &b) {
    if (!take_step())
        return;
    FVAL &r = get_root(a, b);
    if (aborted() || is_null_ref(r))
        return;
    FVAL *const c = r.copy();
    volatile int stored = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (c->derivative() == null)
            fval_below(*c);
        double const cd = c->derivative();
        bool const known = cd != null;
        // A crossing against the overall change means more roots on that side.
        bool const against = known && (b.value() - a.value()) * cd < 0;
        if (known && a.t() < c->t()) {
            if (against || zero(a)) {
                if (dprod(a.derivative(), cd) < 0)
                    process_extreme(a, *c);
                else if (zero(a))
                    process_monotonic(a, *c);
            } else if (dprod(a.value(), a.derivative()) < 0 || a.is_tangent()) {
                process_monotonic(a, *c);
            }
        }
        if (a.t() < c->t() && c->t() < b.t()) {
            store_root(c, nullptr);
            stored = 1;
        }
        if (c->derivative() == null)
            fval_above(*c);
        double const cd2 = c->derivative();
        if (cd2 != null && c->t() < b.t()) {
            bool const against2 = (b.value() - a.value()) * cd2 < 0;
            if (against2) {
                if (dprod(b.derivative(), cd2) < 0)
                    process_extreme(*c, b);
                else if (zero(b))
                    process_monotonic(*c, b);
            } else if (dprod(b.value(), b.derivative()) > 0 || b.is_tangent()) {
                process_monotonic(*c, b);
            } else if (zero(b)) {
                process_extreme(*c, b);
            }
        }
    EXCEPTION_CATCH(true)
        if (!stored)
            delete c;
    EXCEPTION_END
}

void FUNCTION::process_extreme(FVAL &a, FVAL &b) {
    if (!take_step())
        return;
    FVAL &e = extreme(a, b);
    if (aborted() || is_null_ref(e))
        return;
    if (fvals_equal(a, b)) {
        if (zero(e))
            store_root(e.copy(), nullptr);
        return;
    }
    search_both_sides(a, e, b, true);
}

void FUNCTION::process_monotonic(FVAL &a, FVAL &b) {
    if (!take_step())
        return;
    if (fvals_equal(a, b))
        return;
    FVAL &m = monotonic(a, b);
    if (aborted() || is_null_ref(m))
        return;
    search_both_sides(a, m, b, false);
}

void FUNCTION::search_both_sides(FVAL &a, FVAL &found, FVAL &b, bool at_extreme) {
    FVAL *const c = found.copy();
    volatile int stored = 0;
    // Past an extreme a side holds a root where its ends differ in sign, else it is monotonic;
    // past a monotonicity break a side from a root end holds an extreme, else it is searched
    // afresh. A break found on an end leaves the other side the whole interval, where it would
    // be found again until the step limit (at a corner of the function, whose slope there is
    // the one beyond it) and the rest of the search lost: the interval has no break inside.
    double const t = c->t();
    auto side = [&](FVAL &lo, FVAL &hi, FVAL &end) {
        bool const whole = &end == &a ? b.t() - t <= resnor : t - a.t() <= resnor;
        if (at_extreme) {
            if (zero(*c) || end.value() * c->value() >= 0)
                process_monotonic(lo, hi);
            else
                process_root(lo, hi);
        } else if (whole) {
            return;
        } else if (end.is_root()) {
            process_extreme(lo, hi);
        } else {
            process_interval(lo, hi);
        }
    };
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (c->derivative() == null)
            fval_below(*c);
        side(a, *c, a);
        if (zero(*c)) {
            store_root(c, nullptr);
            stored = 1;
        } else {
            store_current_fval(c->copy(), 1);
        }
        if (c->derivative() == null)
            fval_above(*c);
        side(*c, b, b);
    EXCEPTION_CATCH(true)
        if (!stored)
            delete c;
    EXCEPTION_END
}

#include "kernel/bounded/curve_predicates.h"

#include <algorithm>
#include <memory>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

int CUR_is_straight(curve const &c) { return c.type() == 1; }
int CUR_is_ellipse(curve const &c) { return c.type() == 2; }
int CUR_is_intcurve(curve const &c) { return c.type() == 11; }

int CUR_is_exact_intcurve(curve const &c) {
    if (!CUR_is_intcurve(c))
        return 0;
    int_cur const *d = static_cast<intcurve const &>(c).definition();
    return d != nullptr && d->type() == exact_int_cur::id() ? 1 : 0;
}

namespace {

bool has_approximation(curve const *c) { return static_cast<intcurve const *>(c)->cur() != nullptr; }

}  // namespace

curve *CUR_split(curve *&c, double lo, double hi, double t, position const &pos) {
    if (!CUR_is_intcurve(*c)) {
        if (c->periodic()) {
            c->limit(interval(t, t + c->param_period()));
            return nullptr;
        }
        if (t < lo + resnor)
            return nullptr;
        if (t <= hi - resnor)
            return c->make_copy();
        curve *whole = c;
        c = nullptr;
        return whole;
    }
    if (c->periodic()) {
        delete c->split(t, pos);
        return nullptr;
    }
    curve *volatile before = nullptr;
    EXCEPTION_BEGIN
        curve *volatile whole = nullptr;
    EXCEPTION_TRY
        whole = c->make_copy();
        before = c->split(t, pos);
        if (before && !has_approximation(before)) {
            delete before;
            before = nullptr;
            delete c;
            c = whole;
            whole = nullptr;
        }
        if (c && !has_approximation(c)) {
            delete c;
            c = nullptr;
            delete before;
            before = whole;
            whole = nullptr;
        }
    EXCEPTION_CATCH(true)
        delete whole;
        whole = nullptr;
    EXCEPTION_END
    return before;
}

int CUR_pull_back_to_knot(intcurve const &ic, double t, double &t_next) {
    bs3_curve bs = ic.cur();
    if (bs == nullptr)
        return 0;
    int const rev = ic.reversed();
    double shift = 0.0;
    if (bs3_curve_periodic(bs)) {
        interval R = bs3_curve_range(bs);
        if (rev)
            R = -R;
        double const p = bs3_curve_period(bs);
        if (p > 0.0) {
            while (R.start_pt() > t + shift)
                shift += p;
            while (R.end_pt() < t + shift)
                shift -= p;
        }
    }
    t += shift;
    double const tn = t_next + shift;
    // The span boundaries in the order the walk meets them (the span ends going forward, the
    // negated span starts when reversed), found by halving the knots: a walk span by span
    // costs the square of a long fit's span count at every step.
    int nk = 0;
    double *k = nullptr;
    bs3_curve_knots(bs, nk, k);
    std::unique_ptr<double[]> const own(k);
    int const p = bs3_curve_degree(bs), last = nk - p - 1;  // the knots of the range's ends
    if (k == nullptr || p < 0 || last <= p || !(k[last] > k[p]))
        return 0;
    double const *const lo = k + p, *const hi = k + last;
    // One boundary a after another from the first not below t, as the walk took them.
    auto meets = [&](double a) {
        if (a + resnor > tn)
            return a - resnor < tn ? 1 : 0;
        if (a - resnor > t) {
            t_next = a - shift;
            return 1;
        }
        return -1;
    };
    if (!rev) {
        // Span ends: the distinct knots in (lo, hi].
        for (double const *i = std::lower_bound(lo + 1, hi + 1, t); i <= hi; ++i) {
            if (!(*i > *lo) || (i > lo + 1 && *i == *(i - 1)))
                continue;
            int const r = meets(*i);
            if (r >= 0)
                return r;
        }
    } else {
        // Span starts, negated, from the last: the distinct knots in [lo, hi), downwards.
        for (double const *i = std::upper_bound(lo, hi, -t); i > lo;) {
            --i;
            if (!(*i < *hi) || (i > lo && *i == *(i - 1)))
                continue;
            int const r = meets(-*i);
            if (r >= 0)
                return r;
        }
    }
    return 0;
}

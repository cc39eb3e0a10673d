/*
 * Differentiates a law numerically. The sub-laws are A, the identity law of the input and the
 * order as a constant; evaluate hands A to a differencing routine. For input 0 the constructor
 * records the ends of A's domain, and evaluate uses them to choose a one-sided difference near an
 * end. Domain, singularities and return dimension are passed on from A.
 */
#include "kernel/kernutil/law/derivative_law.h"

#include <limits.h>
#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law_domain.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/numeric_derivative.h"
#include "kernel/kernutil/vector/constants.h"

derivative_law::derivative_law(law *a, int which, int order)
    : multiple_law(nullptr, 0), lower_(-d3_large_value), upper_(d3_large_value), which_(which),
      order_(order) {
    // The members are brought into range before the error is raised: an order of 101 is stored as
    // 100 and a negative one as 0.
    if (which < 0 || order < 0 || order > law_max_derivative_order) {
        which_ = which < 0 ? 0 : which;
        order_ = order < 0 ? 0 : (order > law_max_derivative_order ? law_max_derivative_order : order);
        sys_error(LAW_SYNTAX);
    }
    if (!a)
        return;  // a prototype
    law_use variable(new identity_law(which_, 'X'));
    law_use degree(new constant_law(order_));
    law *parts[3] = {a, variable.get(), degree.get()};
    set_subs(parts, 3);
    if (which_ == 0) {
        // An end without a bound stays far away, so it never turns the difference aside.
        law_domain *d = a->domain();
        interval const &r = d->range(0);
        if (r.bounded_below())
            lower_ = r.start_pt();
        if (r.bounded_above())
            upper_ = r.end_pt();
    }
}

derivative_law::~derivative_law() {}

LAW_TYPE_DEFS(derivative_law, multiple_law)
char const *derivative_law::symbol(int) { return "D"; }
char *derivative_law::string(int form) { return cstring(symbol(form), form); }
int derivative_law::return_dim() { return count_ > 0 ? subs_[0]->return_dim() : 1; }

// The larger of A's dimension and which_ + 1: an A of one input differentiated by input 2 gives 3.
int derivative_law::take_dim() {
    int const t = count_ > 0 ? subs_[0]->tdim() : 0;
    return t > which_ + 1 ? t : which_ + 1;
}

void derivative_law::evaluate(double *in, double *out) {
    if (count_ == 0) {
        out[0] = 0.0;
        return;
    }
    law *a = subs_[0];
    if (which_ == 0) {
        // The margin grows with the order, 0.00045 for order 3. Closer than that to the lower end
        // side becomes 2, to the upper end 1; in a domain too narrow for both, the later test
        // wins. A NaN input leaves it at 0.
        double const d = order_ * 0.00015;
        double const x0 = in[0];
        int side = 0;
        if (!isnan(x0)) {
            if (x0 - d < lower_)
                side = 2;
            if (x0 + d > upper_)
                side = 1;
        }
        Ndifferentiate_sided(a, in, 0, side, out, order_);
    } else {
        Ndifferentiate(a, in, which_, out, order_);
    }
}

law *derivative_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    if (count_ == 0)
        return cache_derivative(which, new constant_law(0.0));
    // The same input only raises the order, so no D is nested in a D. From the limit of 100 the
    // constructor raises LAW_SYNTAX.
    if (which == which_)
        return cache_derivative(which, new derivative_law(subs_[0], which_, order_ + 1));
    // A copy of this law as the inner one: holding this law itself from its own cache would
    // keep it alive for ever.
    law_use inner(new derivative_law(subs_[0], which_, order_));
    return cache_derivative(which, new derivative_law(inner.get(), which, 1));
}

law_domain *derivative_law::domain() { return count_ > 0 ? subs_[0]->domain() : law::domain(); }

int derivative_law::term_domain(int which, interval &range) {
    return count_ > 0 ? subs_[0]->term_domain(which, range) : law::term_domain(which, range);
}

int derivative_law::singularities(double **where, int **kind) {
    return count_ > 0 ? subs_[0]->singularities(where, kind) : law::singularities(where, kind);
}

law *derivative_law::make_one(law **laws, int n) {
    if (n != 2 && n != 3) {
        sys_error(LAW_DL_NUM);
        return nullptr;
    }
    // The variable is recognised by its take dimension: one of dimension 2 means input 1. A law
    // that reads no input gives -1 and is refused below.
    int const which = laws[1]->tdim() - 1;
    int order = 1;
    if (n == 3) {
        double const k = laws[2]->eval(1.0);
        // Converting a NaN or a value past int's range is undefined, so these become -1 and fail
        // the next test; 2.9 is cut to 2.
        order = isnan(k) || fabs(k) > (double)INT_MAX ? -1 : (int)k;
    }
    if (which < 0 || order < 0 || order > law_max_derivative_order) {
        sys_error(LAW_SYNTAX);
        return nullptr;
    }
    return new derivative_law(laws[0], which, order);
}

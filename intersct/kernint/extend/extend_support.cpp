/*
 * Combines a requested range with the present one, allowing for requests that are NULL_REF, empty
 * or unbounded.
 */
#include "intersct/kernint/extend/extend_support.h"

interval finite_request(interval const &want, interval const &have) {
    if (is_null_ref(want) || want.empty())
        return have;
    // A request up to 8 with no lower bound, over [0, 5], gives [0, 8].
    double lo = want.bounded_below() ? want.start_pt() : have.start_pt();
    double hi = want.bounded_above() ? want.end_pt() : have.end_pt();
    // With both open on the same side there is no finite bound to take, and the present range is
    // returned whole.
    if (!have.bounded_below() && !want.bounded_below())
        return have;
    if (!have.bounded_above() && !want.bounded_above())
        return have;
    return interval(lo, hi);
}

interval request_u(par_box const &request) {
    return is_null_ref(request) ? unbounded_interval() : request.u_range();
}

interval request_v(par_box const &request) {
    return is_null_ref(request) ? unbounded_interval() : request.v_range();
}

bool reaches_below(interval const &want, interval const &have, double tol) {
    if (is_null_ref(want) || want.empty())
        return false;
    // An open request reaches beyond any finite bound, but not beyond a side that is open already.
    if (want.unbounded_below())
        return !have.unbounded_below();
    // With a start of 0 and tol 0.001, a request from -0.0005 does not count and one from -0.01
    // does.
    return !have.unbounded_below() && want.start_pt() < have.start_pt() - tol;
}

bool reaches_above(interval const &want, interval const &have, double tol) {
    if (is_null_ref(want) || want.empty())
        return false;
    if (want.unbounded_above())
        return !have.unbounded_above();
    return !have.unbounded_above() && want.end_pt() > have.end_pt() + tol;
}

/*
 * Integrates whole moment values along a curve or pcurve, halving the step until the estimated
 * errors drop below the caller's tolerances. One template, simpson, serves both entry points:
 * mass_kind and area_kind adapt the two point routine signatures, and a convergence test and
 * divisor are passed in. Each end is evaluated first, with its alternative value if it has one,
 * giving up to four variants that differ only in their end terms. The interior sums are shared by
 * all variants, so trying them costs no extra interior points. A result that did not converge is
 * still returned, with its error estimates set.
 */
#include "intersct/kernbody/massprop/simpson.h"

#include <math.h>

#include <algorithm>

#include "intersct/kernbody/faceprop/faceprop_errmod.h"
#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"

namespace {

// Must stay a power of two of at least 8: n doubles from 2, and the errors are first estimated at
// n = 8.
constexpr int max_segments = 4096;

// The point, derivative and parameter position at t.
struct curve_point {
    position P;
    vector D;
    par_pos uv;
    bool has_point;
};

curve_point point_at(curve const &cu, pcurve const &pc, double t) {
    curve_point cp{position(0, 0, 0), null_vector, par_pos(0, 0), !is_null_ref(cu)};
    // With both a curve and a pcurve, uv comes from the pcurve but the point and derivative come
    // from the curve.
    if (!is_null_ref(pc))
        cp.uv = pc.eval_position(t);
    if (cp.has_point) {
        cu.eval(t, cp.P, cp.D);
    } else {
        par_vec const d = pc.eval_deriv(t);
        cp.D = vector(d.u, d.v, 0);
    }
    return cp;
}

struct mass_kind {
    using value = mass_property;
    mass_point_function fn;
    double allow[3];
    void const *context;
    value at(curve_point const &cp, surface const &surf, interval_state where) const {
        // Without a curve the point routine receives a null reference and must not read P.
        return fn(cp.has_point ? cp.P : static_cast<position const &>(NULL_REF), cp.D, cp.uv, surf, where, allow[0],
                  allow[1], allow[2], context);
    }
};

struct area_kind {
    using value = area_property;
    area_point_function fn;
    double allow;
    void const *context;
    value at(curve_point const &cp, surface const &surf, range_pos where) const {
        return fn(cp.has_point ? cp.P : static_cast<position const &>(NULL_REF), cp.D, cp.uv, surf, where, allow,
                  context);
    }
};

// The larger of the diagonal and off-diagonal changes, as one figure to hold against the
// second-moment tolerance.
double tensor_change(symtensor const &a, symtensor const &b) {
    return std::max((a.diagonal() - b.diagonal()).len(), (a.off_diagonal() - b.off_diagonal()).len());
}

// Repeated Simpson's rule over up to four end variants sharing every interior sum. divisor is
// 7 for the mass estimates (Richardson), 1 for areas. converged looks at the best estimate.
template <class Kind, class Converged>
typename Kind::value simpson(Kind const &kind, curve const &cu, pcurve const &pc, interval const &range,
                             surface const &surf, double divisor, Converged converged, double *last_error,
                             int &segments, module_debug const &trace) {
    bool const flow = trace.level >= DEBUG_FLOW && debug_file_ptr;
    bool const details = trace.level >= DEBUG_DETAILS && debug_file_ptr;
    using value = typename Kind::value;
    double const t0 = range.start_pt(), t1 = range.end_pt();
    value A[4];
    curve_point const start = point_at(cu, pc, t0), end = point_at(cu, pc, t1);
    A[0] = kind.at(start, surf, interval_start);
    int q = 1;
    value const alt_start = kind.at(start, surf, interval_alternative);
    // An unset alternative means the end has a single value, and no variant is added for it.
    if (!alt_start.unset()) {
        A[1] = alt_start;
        q = 2;
    }
    value const at_end = kind.at(end, surf, interval_end), alt_end = kind.at(end, surf, interval_alternative);
    bool const two_ends = !alt_end.unset();
    for (int r = 0; r < q; ++r) {
        // The copy with the alternative end has to be taken before at_end is added to A[r]. With
        // two starts the order becomes start+end, alternative+end, start+alternative,
        // alternative+alternative, which fills all four slots.
        if (two_ends)
            A[r + q] = A[r] + alt_end;
        A[r] += at_end;
    }
    if (two_ends)
        q *= 2;

    double h = (t1 - t0) / 2;
    int n = 2;
    value S[4], U[4];
    int best = 0;
    while (n <= max_segments) {
        value M;
        // Only odd multiples of h are new at this step; the even ones are already in A from
        // coarser steps.
        for (int k = 1; k < n; k += 2)
            M += kind.at(point_at(cu, pc, t0 + k * h), surf, interval_interior);
        M *= 4.0;
        for (int r = 0; r < q; ++r) {
            U[r] = S[r];
            // A holds the end values plus twice every earlier interior value, M four times the new
            // ones. For t² over 0 to 4 the first pass has A = 16, M = 4 * 4 = 16 and h = 2, giving
            // 32 * 2 / 3 = 64 / 3, the exact integral.
            S[r] = A[r] + M;
            S[r] *= h / 3;
        }
        segments = n;
        if (flow) {
            obri_fprintf(debug_file_ptr, "Simpson %d segments:", n);
            for (int r = 0; r < q; ++r)
                obri_fprintf(debug_file_ptr, " %.14g", S[r].zeroth_moment());
            obri_fprintf(debug_file_ptr, "\n");
        }
        // By n = 8 the previous rule has four segments; on the first pass U holds no estimate at
        // all.
        if (n >= 8) {
            double best_E = 0;
            for (int r = 0; r < q; ++r) {
                // The point routine's own accumulated error is added to the change between two
                // rules, so neither can hide the other. The best variant is chosen afresh at each
                // step.
                double const E = S[r].zeroth_error() + fabs(U[r].zeroth_moment() - S[r].zeroth_moment()) / divisor;
                if (r == 0 || E < best_E) {
                    best_E = E;
                    best = r;
                }
            }
            value &b = S[best];
            value const &u = U[best];
            // Errors written into S do not build up from step to step, since S is rebuilt from A
            // on the next pass.
            b.set_zeroth_error(best_E);
            b.set_first_error(b.first_error() + (u.first_moment() - b.first_moment()).len() / divisor);
            b.set_second_error(b.second_error() + tensor_change(u.second_moment(), b.second_moment()) / divisor);
            if (last_error)
                *last_error = best_E;
            if (details)
                obri_fprintf(debug_file_ptr, "\tvariant %d errors %g %g %g\n", best, b.zeroth_error(), b.first_error(),
                             b.second_error());
            if (converged(b)) {
                if (flow)
                    obri_fprintf(debug_file_ptr, "Simpson converged after %d segments\n", n);
                return b;
            }
        }
        // The new points change weight from 4 to 2, because they are even points of the next,
        // finer rule.
        M *= 0.5;
        for (int r = 0; r < q; ++r)
            A[r] += M;
        h /= 2;
        n *= 2;
    }
    // One more than the limit tells the callers that the halvings ran out.
    segments = max_segments + 1;
    return S[best];
}

}  // namespace

mass_property mass_simpson(curve const &cu, pcurve const &pc, interval const &range, surface const &surf,
                           mass_point_function fn, double tol_volume, double tol_first, double tol_second,
                           void const *context) {
    double const len = range.end_pt() - range.start_pt();
    // Half of each tolerance is spread over the range as an allowance for the point routine,
    // leaving the rest for the step error. A volume tolerance of 0.8 over a length of 4 allows 0.1
    // per unit, 0.4 in total.
    double const per = len != 0 ? 0.5 / len : 0.0;  // a point edge integrates to nothing
    mass_kind const kind{fn, {per * tol_volume, per * tol_first, per * tol_second}, context};
    int segments = 0;
    auto converged = [&](mass_property const &m) {
        // All three must hold, and strictly: a tolerance of zero is never met and costs the full
        // number of segments.
        return m.zeroth_error() < tol_volume && m.first_error() < tol_first && m.second_error() < tol_second;
    };
    mass_property m = simpson(kind, cu, pc, range, surf, 7.0, converged, nullptr, segments, massprop_module_header);
    if (segments > max_segments && massprop_module_header.level >= DEBUG_FLOW && debug_file_ptr) {
        obri_fprintf(debug_file_ptr, "Simpson failed to converge after %d steps:\n", max_segments);
        m.debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return m;
}

area_property area_simpson(curve const &cu, pcurve const &pc, interval const &range, surface const &surf,
                           area_point_function fn, double tol_area, double &achieved, void const *context) {
    double const len = range.end_pt() - range.start_pt();
    // Only a tenth of the area tolerance is allowed to the point routine.
    area_kind const kind{fn, len != 0 ? 0.1 * tol_area / len : 0.0, context};
    int segments = 0;
    double error = 0;
    auto converged = [&](area_property const &a) { return a.zeroth_error() < tol_area; };
    area_property a = simpson(kind, cu, pc, range, surf, 1.0, converged, &error, segments, faceprop_module_header);
    if (!is_null_ref(achieved))
        achieved = error;
    if (segments > max_segments && faceprop_module_header.level >= DEBUG_FLOW && debug_file_ptr)
        obri_fprintf(debug_file_ptr, "Simpson failed to converge after %d steps: area %g, error %g\n", max_segments,
                     a.area(), a.zeroth_error());
    return a;
}

/*
 * Approximates a procedural surface by a spline and measures the error. Refinement starts from
 * equally spaced parameter values and adds more where a test curve misses the surface; the
 * interpolation takes such increasing lists as its grid lines. The error measure samples both
 * surfaces and treats the error between neighbouring samples as a cubic, whose extremes the range
 * helper finds. The knot and irregularity helpers work on curves instead. Cleanup blocks run on
 * success as well as on failure, so they free temporaries each time but results only on error or
 * interrupt.
 */
#include "kernel/zk_husk/skin/grid_approx.h"

#include <math.h>

#include "kernel/kerngeom/intcur/discontinuity_info.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/splsur/splsur_errmod.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_curve_check.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// Both conditions are needed: the level can be high while no debug file is set to write to.
bool tracing(unsigned level) { return surface_module_header.level >= level && debug_file_ptr != nullptr; }

// The number of samples in each direction of the error measure.
int const N = 20;

}  // namespace

// ---- the grid step

bs3_surface make_grid_approx(spl_sur const &sur, int nu, int nv, double const *u_values, double const *v_values,
                             int trace) {
    // A Hermite patch needs two grid lines in each direction, so 2 by 2 is the smallest grid
    // accepted.
    if (nu < 2 || nv < 2 || u_values == nullptr || v_values == nullptr)
        sys_error(NO_SPLINE_APPROX);
    int const trace_grid = trace && tracing(DEBUG_DETAILS);
    if (trace_grid)
        obri_fprintf(debug_file_ptr, "****nu : %d, nv : %d*****\n", nu, nv);
    bs3_surface volatile result = nullptr;
    // The pointers start null and are volatile, so that the cleanup sees their latest values
    // whichever allocation or evaluation failed; deleting a null one does nothing.
    EXCEPTION_BEGIN
        position *volatile P = nullptr;
        vector *volatile Pu = nullptr;
        vector *volatile Pv = nullptr;
        vector *volatile Puv = nullptr;
    EXCEPTION_TRY
        int const n = nu * nv;
        P = new position[n];
        Pu = new vector[n];
        Pv = new vector[n];
        Puv = new vector[n];
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                // Values of v run fastest: with nv = 4, sample (2, 1) lies at 2 * 4 + 1 = 9. All
                // four arrays share this layout.
                int const k = i * nv + j;
                // A kind that supplies fewer derivatives leaves zeros.
                vector first[2] = {vector(0, 0, 0), vector(0, 0, 0)};
                vector second[3] = {vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0)};
                sur.eval(par_pos(u_values[i], v_values[j]), P[k], first, second);
                Pu[k] = first[0];
                Pv[k] = first[1];
                // The second derivatives come in the order uu, uv, vv, so index 1 is the mixed one
                // that the interpolation wants as twist.
                Puv[k] = second[1];
                if (trace_grid) {
                    obri_fprintf(debug_file_ptr, "[%f,%f]  : \n\tPos :", u_values[i], v_values[j]);
                    P[k].debug(debug_file_ptr);
                    obri_fprintf(debug_file_ptr, "\n\tTan :");
                    Pu[k].debug(debug_file_ptr);
                    obri_fprintf(debug_file_ptr, ", ");
                    Pv[k].debug(debug_file_ptr);
                    debug_newline(debug_file_ptr);
                }
            }
        if (trace_grid)
            for (int i = 0; i < nu; ++i)
                for (int j = 0; j < nv; ++j) {
                    obri_fprintf(debug_file_ptr, "[%f, %f] : ", u_values[i], v_values[j]);
                    P[i * nv + j].debug(debug_file_ptr);
                    debug_newline(debug_file_ptr);
                }
        result = bs3_surface_hermite_intp(nu, nv, P, Pu, Pv, Puv, u_values, v_values);
        // nurbkit makes nothing of lists that do not increase: no approximation may be null.
        if (result == nullptr)
            sys_error(NO_SPLINE_APPROX);
    EXCEPTION_CATCH(true)
        delete[] P;
        delete[] Pu;
        delete[] Pv;
        delete[] Puv;
        // A pending interrupt counts as failure, since the caller then never receives the result
        // and could not delete it.
        if (error_no != 0 || obri_interrupted()) {
            bs3_surface s = result;
            bs3_surface_delete(s);
            result = nullptr;
        }
    EXCEPTION_END
    return result;
}

// ---- distinct knot values

int distinct_knot_values(int m, double const *k, double *out) {
    // Needs room for m - 1 values in out and knots in ascending order. The knots 0 0 0 1 1 2 2 2
    // give 0, 1, 2, each taken at the last knot of its run; 0 1 2 gives just 1 and 2. Knots are
    // compared exactly, so nearly equal ones count as different.
    int n = 0;
    // The first knot is never taken; each run of equal knots gives its value once.
    for (int i = 1; i < m; ++i)
        if (i == m - 1 || k[i] != k[i + 1])
            out[n++] = k[i];
    return n;
}

int bs3_curve_distinct_knots(bs3_curve c, double *&values) {
    // The caller owns the array and frees it with delete[]. It stays null when the curve is null
    // or has fewer than two knots.
    values = nullptr;
    if (c == nullptr)
        return 0;
    int degree = 0, rational = 0, form = 0, num_pts = 0, num_knots = 0;
    position *ctrlpts = nullptr;
    double *weights = nullptr, *knots = nullptr;
    bs3_curve_to_array(c, degree, rational, form, num_pts, ctrlpts, weights, num_knots, knots);
    delete[] ctrlpts;
    delete[] weights;
    int n = 0;
    if (num_knots > 1 && knots != nullptr) {
        // One less than the knot count is enough even if all knots differ, because the first is
        // skipped.
        values = new double[num_knots - 1];
        n = distinct_knot_values(num_knots, knots, values);
    }
    delete[] knots;
    return n;
}

// ---- Hermite refinement

namespace {

// One direction: the n equally spaced values of range along the line through the surface at
// the middle of the other range, refined into a new array (room for 4n). along_u: the values
// are u values and the line runs in u at the middle of other.
double *refine_one(spl_sur const &sur, interval const &range, interval const &other, int along_u, double tol,
                   int &n) {
    double *volatile refined = nullptr;
    int count = 0;
    EXCEPTION_BEGIN
        position *volatile pts = nullptr;
        vector *volatile ders = nullptr;
        double *volatile vals = nullptr;
        bs3_curve volatile test_curve = nullptr;
    EXCEPTION_TRY
        double const mid = other.interpolate(0.5);
        // Maps a value along the line to surface parameters, so the sampling and the tests below
        // serve both directions with the same code.
        auto at = [&](double t) { return along_u ? par_pos(t, mid) : par_pos(mid, t); };
        pts = new position[n];
        ders = new vector[n];
        vals = new double[n];
        for (int j = 0; j < n; ++j) {
            // The division needs n of at least 2, which the caller checks. With n = 5 the values
            // lie at 0, 1/4, 1/2, 3/4 and 1 of the range.
            vals[j] = range.interpolate((double)j / (n - 1));
            vector first[2] = {vector(0, 0, 0), vector(0, 0, 0)};
            sur.eval(at(vals[j]), pts[j], first);
            // Only the derivative along the line is kept: the u derivative when the line runs in
            // u, otherwise the v derivative.
            ders[j] = first[along_u ? 0 : 1];
        }
        test_curve = bs3_curve_hermite_interp(n, pts, ders, vals);
        if (test_curve == nullptr)
            sys_error(NO_SPLINE_APPROX);
        // At most n values and 3 tests in each of n - 1 gaps are stored, 4n - 3 in all: for n = 2
        // that is 5 of 8 places.
        refined = new double[4 * n];
        for (int j = 0; j + 1 < n; ++j) {
            double const a = vals[j], b = vals[j + 1];
            refined[count++] = a;
            // The points at one third, one half and two thirds, in rising order so that the output
            // keeps increasing: a = 0 and b = 3 give 1, 1.5 and 2. Only the points that miss by
            // more than tol are added, and the curve is not rebuilt to test them again.
            double const tests[3] = {b / 3 + 2 * a / 3, b / 2 + a / 2, 2 * b / 3 + a / 3};
            for (double t : tests)
                if ((bs3_curve_position(t, test_curve) - sur.eval_position(at(t))).len() > tol)
                    refined[count++] = t;
        }
        refined[count++] = vals[n - 1];
    EXCEPTION_CATCH(true)
        delete[] pts;
        delete[] ders;
        delete[] vals;
        bs3_curve c = test_curve;
        bs3_curve_delete(c);
        if (error_no != 0 || obri_interrupted()) {
            delete[] refined;
            refined = nullptr;
            count = 0;
        }
    EXCEPTION_END
    n = count;
    return refined;
}

}  // namespace

void hermite_refined_values(spl_sur const &sur, interval const &u_range, interval const &v_range, double tol,
                            int &nu, double *&u_values, int &nv, double *&v_values) {
    u_values = nullptr;
    v_values = nullptr;
    if (nu < 2 || nv < 2)
        sys_error(NO_SPLINE_APPROX);
    // Outside the trap below, because a failure here leaves nothing to free: the helper has
    // already released its own array.
    double *v_made = refine_one(sur, v_range, u_range, 0, tol, nv);
    double *volatile v_keep = v_made;
    double *volatile u_made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        u_made = refine_one(sur, u_range, v_range, 1, tol, nu);
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete[] v_keep;
            delete[] u_made;
        }
    EXCEPTION_END
    u_values = u_made;
    // The outputs are set only once both directions have succeeded; until then they stay null, so
    // an error leaves the caller no dangling pointer.
    v_values = v_keep;
}

// ---- the error measure

void cubic_hermite_range(double p0, double d0, double p1, double d1, double &min, double &max) {
    // The range of the cubic on 0 to 1 with end values p0, p1 and end slopes d0, d1. The ends
    // always count; turning points inside can only widen the range. For p0 = p1 = 0, d0 = 1, d1 =
    // -1, r is 0 and s is -1, so q is 2, t is 0.5 and the range is 0 to 0.25.
    min = p0 < p1 ? p0 : p1;
    max = p0 < p1 ? p1 : p0;
    double const r = 6 * (p0 - p1) + 3 * (d0 + d1);
    double const s = 3 * (p1 - p0) - 2 * d0 - d1;
    auto f = [&](double t) { return p0 + t * (d0 + t * (s + t * (r / 3))); };
    auto take = [&](double t) {
        double const y = f(t);
        if (y < min)
            min = y;
        if (y > max)
            max = y;
    };
    // Turning points: d0 + 2 s t + r t^2 = 0.
    double const D = s * s - d0 * r;
    // The derivative has no real root, so the cubic is monotonic and the ends alone give the
    // range.
    if (D < 0)
        return;
    if (s != 0) {
        // The sign is chosen so that s and the root add up rather than cancel. That keeps
        // precision and makes q nonzero, so d0 / q is defined; the two roots are q / r and d0 / q.
        double const q = s > 0 ? -(s + sqrt(D)) : sqrt(D) - s;
        // With r = 0 the derivative is linear and its one root is d0 / q.
        if (r != 0) {
            double const t = q / r;
            if (t > 0 && t < 1)
                take(t);
        }
        double const t = d0 / q;
        if (t > 0 && t < 1)
            take(t);
    } else if (r != 0) {
        // With s = 0 the roots are plus and minus sqrt(x), and only the positive one can lie
        // inside. D >= 0 means d0 and r do not share a sign, so x is not negative. When r is 0
        // too, the cubic is a straight line and the ends suffice.
        double const x = -d0 / r;
        if (x < 1)
            take(sqrt(x));
    }
}

double segment_error_bound(vector const &p0, vector const &d0, vector const &p1, vector const &d1) {
    // Gives the square of the bound, so the caller takes one root at the end. Components may peak
    // at different places, so adding their peaks can exceed the true length but not fall below it:
    // peaks of 3, 4 and 0 give 25.
    double sum = 0;
    for (int c = 0; c < 3; ++c) {
        double m, M;
        cubic_hermite_range(p0.component(c), d0.component(c), p1.component(c), d1.component(c), m, M);
        double const b = fabs(m) > fabs(M) ? fabs(m) : fabs(M);
        sum += b * b;
    }
    return sum;
}

double grid_surface_tolerance(spl_sur const &sur, bs3_surface approx, grid_tolerance_counts *counts) {
    if (approx == nullptr)
        sys_error(NO_SPLINE_APPROX);
    if (counts) {
        counts->projections = 0;
        counts->segments = 0;
    }
    interval const ur = sur.param_range_u(), vr = sur.param_range_v();
    double const u0 = ur.start_pt(), v0 = vr.start_pt();
    // N samples make N - 1 steps, so the last sample falls on the end of the range.
    double const du = (ur.end_pt() - u0) / (N - 1), dv = (vr.end_pt() - v0) / (N - 1);
    // The spline may be parametrised over another range than the surface, so it gets its own start
    // and step, read from its first and last spans.
    double const au0 = bs3_surface_span_range_u(0, approx).start_pt();
    double const av0 = bs3_surface_span_range_v(0, approx).start_pt();
    double const au1 = bs3_surface_span_range_u(bs3_surface_nspans_u(approx) - 1, approx).end_pt();
    double const av1 = bs3_surface_span_range_v(bs3_surface_nspans_v(approx) - 1, approx).end_pt();
    double const adu = (au1 - au0) / (N - 1), adv = (av1 - av0) / (N - 1);

    // One row of samples, overwritten as the rows go; slot i holds row j - 1 until sample
    // (i, j) replaces it.
    vector E[N], U[N], W[N];
    for (int i = 0; i < N; ++i)
        E[i] = U[i] = W[i] = vector(0, 0, 0);
    double worst = 0;
    auto segment = [&](vector const &e0, vector const &d0, vector const &e1, vector const &d1) {
        double const b = segment_error_bound(e0, d0, e1, d1);
        if (b > worst)
            worst = b;
        // With N = 20 this reaches 19 in the first row and 1 + 19 * 4 = 77 in each of the 19
        // others, 1482 in all, against 400 projections.
        if (counts)
            ++counts->segments;
    };
    for (int j = 0; j < N; ++j) {
        vector Ed(0, 0, 0), Ud(0, 0, 0), Wd(0, 0, 0);  // sample (i - 1, j - 1), kept from before its slot was overwritten
        for (int i = 0; i < N; ++i) {
            position P;
            vector S[2] = {vector(0, 0, 0), vector(0, 0, 0)};
            sur.eval(par_pos(u0 + i * du, v0 + j * dv), P, S);
            position Q;
            par_pos uv;
            // Drops a perpendicular from the surface point to the spline, starting from the same
            // fraction of the spline's ranges; uv receives the foot, where the spline's
            // derivatives are then taken.
            bs3_surface_perp(P, approx, Q, NULL_REF, par_pos(au0 + i * adu, av0 + j * adv), uv);
            if (counts)
                ++counts->projections;
            position B;
            vector Bd[2];
            bs3_surface_eval(uv, approx, B, Bd);
            vector const e = Q - P;
            // Derivatives are scaled to change per sample step, because the error cubic runs from
            // 0 to 1 between two samples. Each surface uses its own step, which makes the
            // difference meaningful when the ranges differ.
            vector const u = Bd[0] * adu - S[0] * du;
            vector const w = Bd[1] * adv - S[1] * dv;
            vector const Eo = E[i], Uo = U[i], Wo = W[i];  // sample (i, j - 1)
            if (j == 0) {
                if (i > 0)
                    segment(E[i - 1], U[i - 1], e, u);
            } else if (i == 0) {
                segment(Eo, Wo, e, w);
            } else {
                // Joins the new sample to its left and lower neighbours, then covers both
                // diagonals of the cell. Along the first diagonal u and v both rise, so the slopes
                // add; the second goes from (i - 1, j) to (i, j - 1), where v falls, so w is
                // subtracted.
                segment(E[i - 1], U[i - 1], e, u);
                segment(Eo, Wo, e, w);
                segment(Ed, Ud + Wd, e, u + w);
                segment(E[i - 1], U[i - 1] - W[i - 1], Eo, Uo - Wo);
            }
            // Must come before the slot is overwritten: the old row's value at i is the lower left
            // corner of the next cell.
            Ed = Eo;
            Ud = Uo;
            Wd = Wo;
            E[i] = e;
            U[i] = u;
            W[i] = w;
        }
    }
    // The segment bounds are squares, so the root turns the largest one into a distance.
    return sqrt(worst);
}

// ---- irregularities of defining curves

void apply_curve_irregularities(intcurve const &c, bs3_curve_irregularity const *list, discontinuity_info &target) {
    interval const range = c.param_range();
    double const start = range.start_pt(), len = range.end_pt() - start;
    for (bs3_curve_irregularity const *r = list; r; r = r->next) {
        // Kinds 0 and 1 become discontinuities of order 1, kinds 2 and 3 of order 2; any other
        // kind gets 0 and is skipped.
        int const order = r->kind == 0 || r->kind == 1 ? 1 : r->kind == 2 || r->kind == 3 ? 2 : 0;
        // A curve without length has no place to put a discontinuity.
        if (order == 0 || !(len > 0))
            continue;
        // Stored as a fraction of the curve's range: on a curve from 2 to 6, a parameter of 3 is
        // recorded as 0.25.
        target.add_discontinuity((r->param - start) / len, order);
    }
}

void add_curve_irregularities(intcurve const &c, discontinuity_info &target) {
    EXCEPTION_BEGIN
        bs3_curve_irregularity *volatile chain = nullptr;
    EXCEPTION_TRY
        bs3_curve_irregularity *list = nullptr;
        int count = 0;
        bs3_curve_check_smoothness(c.cur(), list, count, 2);
        // Kept in the volatile pointer before the list is used, so the nodes are still freed if
        // adding a discontinuity raises an error.
        chain = list;
        apply_curve_irregularities(c, list, target);
    EXCEPTION_CATCH(true)
        bs3_curve_irregularity *r = chain;
        while (r) {
            // The link is read before the node that holds it is deleted.
            bs3_curve_irregularity *next = r->next;
            delete r;
            r = next;
        }
    EXCEPTION_END
}

/*
 * Moves a starting point, by damped Newton steps, to where two surfaces, each taken at its offset,
 * meet a given plane. The unknowns depend on how each surface is handled: the four parameters of
 * two parametric surfaces, the two parameters of one surface with the other reached by
 * perpendicular projection, or the point itself when both are projected onto. The three solvers
 * share one scheme: a trial whose squared error is no worse than the last accepted one is accepted
 * and gives a new step, and any other trial shrinks the step from the same accepted state. The
 * free functions wrap the solvers for callers without evaluation caches, and the normal
 * derivatives at the end supply the offset terms for the parametric cases.
 */
#include "kernel/kerngeom/intcur/relax.h"

#include <math.h>

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_evaldata.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/solvers.h"
#include "kernel/kernutil/vector/tolerance.h"

// Bounds the tables below: binom stops at 4, and the arrays of 15 hold orders 0 to 4, since 1 + 2
// + 3 + 4 + 5 = 15.
int const evaluate_normal_derivatives_max = 4;
// Raised by each pass of the three solvers, failed evaluations included; nothing here resets it.
long relax_pass_count = 0;

namespace {

int const iteration_limit = 100;
double const min_damping = 0.1;
// Compared with a squared error, so it stops the iteration at a distance of about 1e-15 even when
// tol is zero.
double const para_para_floor = 1e-30;
double const space_step_factor = 5.0;

// Binomial coefficients to 4.
double binom(int n, int k) {
    static double const c[5][5] = {{1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
    return c[n][k];
}

// Index in a derivative array of the derivative taken a times in u and b in v (order a + b).
int slot(int a, int b) {
    // Orders are stored one after another, and within an order b rises from 0. For a = 1, b = 1
    // the order is 2, so the slot is 2 * 3 / 2 + 1 = 4.
    int k = a + b;
    return k * (k + 1) / 2 + b;
}

// The residue a surface's cache reports: the middle of its three values.
double residue_of(relax_surf_data const &s) { return s.evaldata ? s.evaldata->cached_b : 0.0; }

// A negative length counts as 1, so that step limits and significance tests still have a positive
// scale.
double range_length(interval const &r) {
    double L = r.length();
    return L < 0.0 ? 1.0 : L;
}

// One evaluated state of a parametric surface.
struct para_state {
    double u, v;
    position P;     // with the offset
    vector Su, Sv;  // plain derivatives
    vector Su1, Sv1;  // with the offset terms
};

// Evaluates s at (u, v) into st; false when the surface or its offset normal fails.
bool eval_para(relax_surf_data const &s, double offset, para_state &st) {
    // The offset point moves with the normal, whose first derivatives need the second derivatives
    // of the surface; without an offset one level is enough.
    int levels = offset != 0.0 ? 2 : 1;
    vector d1[2], d2[3];
    vector *derivs[2] = {d1, d2};
    position S;
    int got = s.surf->evaluate_iter(par_pos(st.u, st.v), s.evaldata, S, derivs, levels, s.quadrant);
    if (got < levels)
        return false;
    st.Su = d1[0];
    st.Sv = d1[1];
    if (offset == 0.0) {
        st.P = S;
        st.Su1 = st.Su;
        st.Sv1 = st.Sv;
        return true;
    }
    vector const *in[2] = {d1, d2};
    vector n[3];
    if (evaluate_normal_derivs(in, n, 1) < 1)
        return false;
    // n holds N, Nu and Nv in slot order, so the derivatives of S + offset * N are Su + offset *
    // Nu and Sv + offset * Nv.
    st.P = S + offset * n[0];
    st.Su1 = st.Su + offset * n[1];
    st.Sv1 = st.Sv + offset * n[2];
    return true;
}

bool significant(double s, double L) { return fabs(s) > fabs(L) * resnor; }

// Hands back the plain derivatives of the surface, without the offset terms that the Newton system
// uses.
void set_result(relax_surf_data &s, para_state const &st) {
    s.uv = par_pos(st.u, st.v);
    s.derivs[0] = st.Su;
    s.derivs[1] = st.Sv;
    s.derivs_valid = 1;
}

}  // namespace

double relax_max_step(double length) { return 0.1 * (length < 0.0 ? 1.0 : length); }

// Divides the whole step by its worst excess, which keeps its direction. With limits 1 and 1, a
// step (2, 0.5) has a worst ratio of 2 and becomes (1, 0.25).
void relax_limit_step(double *x, double const *m, int n) {
    double worst = 0.0;
    bool cut = false;
    for (int k = 0; k < n; ++k)
        if (fabs(x[k]) >= m[k]) {
            cut = true;
            double r = fabs(x[k]) / m[k];
            if (r > worst)
                worst = r;
        }
    // A zero component against a zero limit enters the test above but leaves worst at 0, and must
    // not lead to a division.
    if (cut && worst > 0.0)
        for (int k = 0; k < n; ++k)
            x[k] /= worst;
}

// The larger the new error, the harder the cut: errors 1 then 3 give 1 / 4 = 0.25, while 1 then 99
// would give 0.01 and is held at 0.1. Two zero errors also give 0.1.
double relax_damping(double prev_err, double err) {
    double sum = prev_err + err;
    double f = sum > 0.0 ? prev_err / sum : min_damping;
    return f < min_damping ? min_damping : f;
}

// Solves for (u, v) on both surfaces at once: the two offset points must coincide, and their
// midpoint must lie in the plane. The result is that midpoint, not a point of either surface.
void relax_data::rel_para_para() {
    double L[4], m[4];
    for (int k = 0; k < 2; ++k) {
        L[2 * k] = range_length(sdata[k].surf->param_range_u());
        L[2 * k + 1] = range_length(sdata[k].surf->param_range_v());
    }
    for (int c = 0; c < 4; ++c)
        m[c] = 0.1 * L[c];
    double off[2];
    // The offset is applied along Su x Sv, which points against the surface normal when the
    // parametrisation is left-handed, hence the change of sign.
    for (int k = 0; k < 2; ++k)
        off[k] = sdata[k].surf->left_handed_uv() ? -sdata[k].offset : sdata[k].offset;

    // Both states begin at the caller's parameters and point, so result keeps its starting value
    // if no evaluation succeeds.
    para_state acc[2], trial[2];
    for (int k = 0; k < 2; ++k) {
        acc[k].u = trial[k].u = sdata[k].uv.u;
        acc[k].v = trial[k].v = sdata[k].uv.v;
        acc[k].Su = acc[k].Sv = trial[k].Su = trial[k].Sv = vector(0.0, 0.0, 0.0);
        acc[k].P = trial[k].P = result;
    }
    // The first state evaluated is accepted whatever its error; while evaluations fail there
    // is none yet.
    bool have_acc = false;
    // Used before any Newton step exists: if the start cannot be evaluated, the next trial lies
    // half of these limits away from it, then a quarter, and so on.
    double step[4] = {m[0], m[1], m[2], m[3]};
    double prev_err = 0.0;
    position acc_mid = result, mid = result;
    para_state *res = trial;
    position res_pos = result;
    bool stopped = false;
    for (int i = 0; i < iteration_limit && !stopped; ++i) {
        ++relax_pass_count;
        if (i > 0)
            for (int k = 0; k < 2; ++k) {
                trial[k].u = acc[k].u + step[2 * k];
                trial[k].v = acc[k].v + step[2 * k + 1];
            }
        if (!eval_para(sdata[0], off[0], trial[0]) || !eval_para(sdata[1], off[1], trial[1])) {
            for (double &s : step)
                s *= 0.5;
            continue;
        }
        vector D = trial[0].P - trial[1].P;
        mid = interpolate(0.5, trial[0].P, trial[1].P);
        double h = (mid - plane_point) % plane_dir;
        // A sum of squares, hence the comparison with tol * tol; the residues the caches report
        // count towards it too.
        err = D % D + h * h + residue_of(sdata[0]) + residue_of(sdata[1]);
        if (err < para_para_floor || err <= tol * tol) {
            res = trial;
            res_pos = mid;
            stopped = true;
            break;
        }
        // A step too small to change any parameter, relative to its range, ends the search. Before
        // a state is accepted the test is skipped, so that failed evaluations can go on shortening
        // the step.
        if (have_acc) {
            bool any = false;
            for (int c = 0; c < 4; ++c)
                any = any || significant(step[c], L[c]);
            if (!any) {
                res = err <= prev_err ? trial : acc;
                res_pos = acc_mid;
                stopped = true;
                break;
            }
        }
        if (!have_acc || err <= prev_err) {
            have_acc = true;
            vector const &a = trial[0].Su1, &b = trial[0].Sv1, &c = trial[1].Su1, &e = trial[1].Sv1;
            // Columns are du1, dv1, du2, dv2. The first three rows ask that the change of P1 - P2
            // cancel D; the last asks that the change of the midpoint cancel h, and each surface
            // moves the midpoint by half its own motion, hence 0.5.
            double A[16] = {-a.x(), -b.x(), c.x(), e.x(),   //
                            -a.y(), -b.y(), c.y(), e.y(),   //
                            -a.z(), -b.z(), c.z(), e.z(),   //
                            -0.5 * (a % plane_dir), -0.5 * (b % plane_dir), -0.5 * (c % plane_dir),
                            -0.5 * (e % plane_dir)};
            double x[4] = {D.x(), D.y(), D.z(), h};
            // When the solver fails, a step of 1 in each unknown keeps the iteration moving; the
            // limit below cuts it to size.
            if (!LNS_4x4(A, x))
                x[0] = x[1] = x[2] = x[3] = 1.0;
            relax_limit_step(x, m, 4);
            for (int c2 = 0; c2 < 4; ++c2)
                step[c2] = x[c2];
            acc[0] = trial[0];
            acc[1] = trial[1];
            prev_err = err;
            acc_mid = mid;
        } else {
            // The accepted state and its error stay as they are, so the shortened step is tried
            // again from the same place. Here err exceeds prev_err, so the factor is below one
            // half.
            double f = relax_damping(prev_err, err);
            for (double &s : step)
                s *= f;
        }
    }
    if (!stopped) {
        res = trial;
        res_pos = mid;
    }
    result = res_pos;
    set_result(sdata[0], res[0]);
    set_result(sdata[1], res[1]);
}

// Only the parameters of the parametric surface are unknown; the other surface enters through the
// foot of the perpendicular from each trial point. second_parametric tells which record is the
// parametric one.
void relax_data::rel_para_impl(int second_parametric) {
    relax_surf_data &ps = sdata[second_parametric ? 1 : 0];
    relax_surf_data &is = sdata[second_parametric ? 0 : 1];
    double Lu = range_length(ps.surf->param_range_u()), Lv = range_length(ps.surf->param_range_v());
    double mu = 0.1 * Lu, mv = 0.1 * Lv;
    double off = ps.surf->left_handed_uv() ? -ps.offset : ps.offset;
    double ioff = is.offset;

    para_state acc, trial;
    acc.u = trial.u = ps.uv.u;
    acc.v = trial.v = ps.uv.v;
    acc.Su = acc.Sv = trial.Su = trial.Sv = vector(0.0, 0.0, 0.0);
    acc.P = trial.P = result;
    double su = mu, sv = mv;
    double prev_err = 0.0;
    bool have_acc = false;
    para_state *res = &trial;
    for (int i = 0; i < iteration_limit; ++i) {
        ++relax_pass_count;
        if (i > 0) {
            trial.u = acc.u + su;
            trial.v = acc.v + sv;
        }
        if (!eval_para(ps, off, trial)) {
            su *= 0.5;
            sv *= 0.5;
            continue;
        }
        position F;
        unit_vector n;
        is.surf->point_perp(trial.P, F, n);
        // Signed distance from the projected surface along its normal, less the wanted offset;
        // zero means the point lies on the offset surface.
        double g = (trial.P - F) % n - ioff;
        double h = (trial.P - plane_point) % plane_dir;
        err = h * h + g * g + residue_of(ps) + residue_of(is);
        if (err <= tol * tol) {
            res = &trial;
            break;
        }
        if (have_acc && !significant(su, Lu) && !significant(sv, Lv)) {
            res = err <= prev_err ? &trial : &acc;
            break;
        }
        if (!have_acc || err <= prev_err) {
            have_acc = true;
            // Linearised, the conditions are a du + b dv = -g and c du + e dv = -h. Cramer's rule
            // gives du = nu / det and dv = nv / det.
            double a = n % trial.Su1, b = n % trial.Sv1, c = trial.Su1 % plane_dir, e = trial.Sv1 % plane_dir;
            double det = a * e - b * c;
            double nu = b * h - e * g, nv = c * g - a * h;
            // Comparing products puts off the division until det is known to be nonzero: with det
            // = 0 the strict test fails.
            if (fabs(nu) < fabs(det) * mu && fabs(nv) < fabs(det) * mv) {
                su = nu / det;
                sv = nv / det;
            } else {
                // The full step is too long or undefined, so only its direction is kept. With nu =
                // 3, nv = 4, a tiny positive det and both limits 0.1, rho is 5 and the step is
                // (0.06, 0.08).
                double sign = det < 0.0 ? -1.0 : 1.0;
                double len = nu * mv <= nv * mu ? mv : mu;
                double rho = sqrt(nu * nu + nv * nv);
                // A zero numerator pair leaves a zero step, which the significance test ends on
                // the next pass.
                if (rho == 0.0)
                    rho = 1.0;
                su = sign * nu * len / rho;
                sv = sign * nv * len / rho;
            }
            acc = trial;
            prev_err = err;
        } else {
            double f = relax_damping(prev_err, err);
            su *= f;
            sv *= f;
        }
    }
    result = res->P;
    set_result(ps, *res);
    // No parameters were found on the projected surface, so its uv is untouched and its
    // derivatives are marked as not available.
    is.derivs_valid = 0;
}

// The unknown is the point in space itself. Each pass replaces the surfaces by their tangent
// planes at the feet of P, shifted by the offsets, and intersects these with the given plane.
void relax_data::rel_impl_impl() {
    position P = result, acc = result;
    vector s(1.0, 1.0, 1.0);
    double max_len = 0.0;
    double prev_err = 0.0;
    for (int i = 0; i < iteration_limit; ++i) {
        ++relax_pass_count;
        position F[2];
        unit_vector N[2];
        double g[2];
        for (int k = 0; k < 2; ++k) {
            sdata[k].surf->point_perp(P, F[k], N[k]);
            g[k] = (P - F[k]) % N[k] - sdata[k].offset;
        }
        double h = (P - plane_point) % plane_dir;
        err = h * h + g[1] * g[1] + g[0] * g[0];
        // The step limit is fixed once, from the starting distance and before the residues are
        // added: a start 0.02 away allows steps up to 0.1. resabs keeps the limit above zero for a
        // start that is already exact.
        if (i == 0) {
            double d0 = sqrt(err);
            max_len = space_step_factor * (d0 > resabs ? d0 : resabs);
        }
        err += residue_of(sdata[0]) + residue_of(sdata[1]);
        if (err <= tol * tol)
            break;
        // The step has died out. If the last trial was worse, P goes back to the accepted point
        // for one more pass, so that err belongs to the point returned.
        if (i > 0 && s.len() <= resnor) {
            if (err <= prev_err)
                break;
            P = acc;
            continue;
        }
        if (i == 0 || err <= prev_err) {
            acc = P;
            prev_err = err;
            double A[9] = {N[0].x(), N[0].y(), N[0].z(), N[1].x(), N[1].y(), N[1].z(),
                           plane_dir.x(), plane_dir.y(), plane_dir.z()};
            // Row by row, the step must cancel both offset distances and the distance from the
            // plane.
            double x[3] = {-g[0], -g[1], -h};
            if (!LNS_3x3(A, x))
                x[0] = x[1] = x[2] = 1.0;
            s = vector(x[0], x[1], x[2]);
            double L = s.len();
            if (L > max_len)
                s = (max_len / L) * s;
            P = P + s;
        } else {
            s = relax_damping(prev_err, err) * s;
            P = acc + s;
        }
    }
    result = P;
    sdata[0].derivs_valid = 0;
    sdata[1].derivs_valid = 0;
}

namespace {
// Sets up a relaxation without caches, so the residues count as zero. pt serves both as the point
// of the plane and as the first guess, and dir need not be of unit length.
relax_data plain_relax(surface const *s1, par_pos const &uv1, surface const *s2, par_pos const &uv2,
                       position const &pt, vector const &dir, double o1, double o2) {
    relax_data rd;
    rd.sdata[0].surf = s1;
    rd.sdata[1].surf = s2;
    for (int k = 0; k < 2; ++k) {
        rd.sdata[k].quadrant = evaluate_surface_unknown;
        rd.sdata[k].evaldata = nullptr;
        rd.sdata[k].derivs_valid = 0;
    }
    rd.sdata[0].offset = o1;
    rd.sdata[1].offset = o2;
    rd.sdata[0].uv = uv1;
    rd.sdata[1].uv = uv2;
    rd.plane_point = pt;
    rd.result = pt;
    rd.plane_dir = normalise(dir);
    return rd;
}
}  // namespace

position relax_para_para(surface const *s1, par_pos &uv1, surface const *s2, par_pos &uv2, position const &pt,
                         vector const &dir, double o1, double o2) {
    relax_data rd = plain_relax(s1, uv1, s2, uv2, pt, dir, o1, o2);
    rd.rel_para_para();
    uv1 = rd.sdata[0].uv;
    uv2 = rd.sdata[1].uv;
    return rd.result;
}

// s1 is the parametric surface; uv2 is not changed.
position relax_para_impl(surface const *s1, par_pos &uv1, surface const *s2, par_pos &uv2, position const &pt,
                         vector const &dir, double o1, double o2) {
    relax_data rd = plain_relax(s1, uv1, s2, uv2, pt, dir, o1, o2);
    rd.rel_para_impl(0);
    uv1 = rd.sdata[0].uv;
    return rd.result;
}

// Neither uv1 nor uv2 is used by the iteration or updated.
position relax_impl_impl(surface const *s1, par_pos &uv1, surface const *s2, par_pos &uv2, position const &pt,
                         vector const &dir, double o1, double o2) {
    relax_data rd = plain_relax(s1, uv1, s2, uv2, pt, dir, o1, o2);
    rd.rel_impl_impl();
    return rd.result;
}

// Derivatives of the unit normal of Su x Sv up to order, written to out by slot: N, Nu, Nv, Nuu
// and so on. Needs surface derivatives up to order + 1 and room for (order + 1)(order + 2) / 2
// vectors. Returns the order after clamping, or -1 with out untouched where Su and Sv are nearly
// parallel or vanish.
int evaluate_normal_derivs(vector const *const *derivs, vector *out, int order) {
    if (order < 0)
        order = 0;
    if (order > evaluate_normal_derivatives_max)
        order = evaluate_normal_derivatives_max;
    // The surface derivative taken a times in u and b in v (a + b >= 1).
    auto S = [derivs](int a, int b) -> vector const & { return derivs[a + b - 1][b]; };
    // W = Su x Sv and its derivatives by Leibniz's rule.
    vector W[15];
    for (int k = 0; k <= order; ++k)
        for (int b = 0; b <= k; ++b) {
            int a = k - b;
            vector sum(0.0, 0.0, 0.0);
            for (int i = 0; i <= a; ++i)
                for (int j = 0; j <= b; ++j)
                    sum = sum + (binom(a, i) * binom(b, j)) * (S(i + 1, j) * S(a - i, b - j + 1));
            W[slot(a, b)] = sum;
        }
    double w0 = W[0].len();
    if (w0 < resnor)
        return -1;
    // w = |W| from w² = W·W, then N from N w = W, both by Leibniz's rule.
    double w[15];
    w[0] = w0;
    out[0] = (1.0 / w0) * W[0];
    for (int k = 1; k <= order; ++k)
        for (int b = 0; b <= k; ++b) {
            int a = k - b;
            // The expansion of w² holds the wanted derivative twice, each time multiplied by w0;
            // rest collects the other terms, which use lower orders only. That is why k must rise.
            // At order 1 rest is 0 and wu = (W · Wu) / w0.
            double ww = 0.0, rest = 0.0;
            for (int i = 0; i <= a; ++i)
                for (int j = 0; j <= b; ++j) {
                    double c = binom(a, i) * binom(b, j);
                    ww += c * (W[slot(i, j)] % W[slot(a - i, b - j)]);
                    if ((i != 0 || j != 0) && (i != a || j != b))
                        rest += c * w[slot(i, j)] * w[slot(a - i, b - j)];
                }
            w[slot(a, b)] = (ww - rest) / (2.0 * w0);
        }
    for (int k = 1; k <= order; ++k)
        for (int b = 0; b <= k; ++b) {
            int a = k - b;
            // The term left out of the sum is w0 times the wanted derivative of N, so it remains
            // after subtracting the lower orders, already in out, and dividing by w0.
            vector sum = W[slot(a, b)];
            for (int i = 0; i <= a; ++i)
                for (int j = 0; j <= b; ++j) {
                    if (i == a && j == b)
                        continue;
                    sum = sum - (binom(a, i) * binom(b, j) * w[slot(a - i, b - j)]) * out[slot(i, j)];
                }
            out[slot(a, b)] = (1.0 / w0) * sum;
        }
    return order;
}

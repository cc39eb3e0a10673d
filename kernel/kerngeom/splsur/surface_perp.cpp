/*
 * Looks for the parameters at which P − S is at right angles to both tangents, or as nearly so as
 * the range limits allow. surface_perp hands non-parametric surfaces to their own point_perp and
 * the others to perp_work, whose current iterate is a perp_state. The start is the guess if a
 * trial step from it lowers the error, otherwise the result of two nested grid searches.
 * newton_step and limit_step then move the iterate, and a run from an accepted guess that fails is
 * repeated once without it.
 */
#include "kernel/kerngeom/splsur/surface_perp.h"

#include <math.h>

#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// resnor as it was when the library was loaded.
double const loaded_resnor = 1e-10;

bool tracing(unsigned level) { return surface_module_header.level >= level && debug_file_ptr != nullptr; }
void trace(char const *text) { obri_fprintf(debug_file_ptr, "%s", text); }

// One point of the iteration.
struct perp_state {
    surface const *s;
    bs3_surface bs;  // the approximation of a spline surface, or null
    double Lu, Lv;
    par_pos uv;
    position S;
    vector Su, Sv, Suu, Suv, Svv;
    double eu, ev;

    // n levels at uv, from the approximation when asked and there is one.
    void evaluate(par_pos const &at, int n, bool approx, position const &P) {
        uv = at;
        vector d1[2], d2[3];
        vector *slots[2] = {d1, d2};
        d1[0] = d1[1] = d2[0] = d2[1] = d2[2] = null_vector;
        if (approx && bs != nullptr)
            bs3_surface_evaluate(uv, bs, S, slots, n, 0, 0);
        else
            s->evaluate(uv, S, slots, n, evaluate_surface_unknown);
        Su = d1[0];
        Sv = d1[1];
        Suu = d2[0];
        Suv = d2[1];
        Svv = d2[2];
        vector D = P - S;
        // eu and ev are the lengths of P − S along the unit tangents, so tol is a distance
        // whatever the parametrization. A vanishing tangent gives 0 instead of a division by zero.
        // With D = (3, 4, 5), Su = (2, 0, 0) and Sv = (0, 1, 0), eu is 3, ev is 4 and error() is
        // 5.
        double lu = Su.len(), lv = Sv.len();
        eu = lu > 0.0 ? (D % Su) / lu : 0.0;
        ev = lv > 0.0 ? (D % Sv) / lv : 0.0;
    }
    double error() const { return sqrt(eu * eu + ev * ev); }
};

// The Newton step (or the first-order one when that matrix is singular); false when neither.
bool newton_step(perp_state const &st, position const &P, double &du, double &dv) {
    // Solves J·(du, dv) = −(D·Su, D·Sv) by Cramer's rule, J being the derivative matrix of the two
    // dot products; the D·Suu, D·Suv and D·Svv terms bring in the curvature.
    vector D = P - st.S;
    double a = D % st.Su, b = D % st.Sv;
    double J11 = (D % st.Suu) - (st.Su % st.Su);
    double J12 = (D % st.Suv) - (st.Su % st.Sv);
    double J22 = (D % st.Svv) - (st.Sv % st.Sv);
    double det = J11 * J22 - J12 * J12;
    if (fabs(det) >= loaded_resnor) {
        du = -(J22 * a - J12 * b) / det;
        dv = -(J11 * b - J12 * a) / det;
        return true;
    }
    if (tracing(15))
        trace("Newton step failed due to singular matrix\n\t...trying a secant step\n");
    // Without the second-derivative terms the matrix is the Gram matrix of the tangents, so it can
    // still give a step where the full one is singular, unless the tangents are nearly parallel or
    // very short.
    double f = st.Su % st.Su, g = st.Su % st.Sv, h = st.Sv % st.Sv;
    double l = f * h - g * g;
    if (fabs(l) >= loaded_resnor) {
        du = (h * a - g * b) / l;
        dv = (f * b - g * a) / l;
        return true;
    }
    if (tracing(15))
        trace("secant step failed\n");
    return false;
}

// Keeps a step within half of each finite range. Both parts shrink by the same factor, so the
// direction in the parameter plane stays: with Lu = 10 a step (8, 2) becomes (5, 1.25).
void limit_step(perp_state const &st, double &du, double &dv) {
    if (st.Lu > 0.0 && fabs(du) > 0.5 * st.Lu) {
        double f = 0.5 * st.Lu / fabs(du);
        du *= f;
        dv *= f;
    }
    if (st.Lv > 0.0 && fabs(dv) > 0.5 * st.Lv) {
        double f = 0.5 * st.Lv / fabs(dv);
        du *= f;
        dv *= f;
    }
}

double clamp_to(interval const &r, double x) {
    if (r.bounded_below() && x < r.start_pt())
        return r.start_pt();
    if (r.bounded_above() && x > r.end_pt())
        return r.end_pt();
    return x;
}

// The nearest point of a grid over [u0, u0 + n du] x [v0, v0 + n dv] on the approximation.
par_pos grid_search(perp_state &st, position const &P, double u0, double v0, double du, double dv, int n,
                    par_pos fallback) {
    double best = 1e33;
    par_pos at = fallback;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            par_pos uv(u0 + i * du, v0 + j * dv);
            position Q = st.bs ? bs3_surface_position(uv, st.bs) : st.s->eval_position(uv);
            double d = (Q - P).len_sq();
            if (d < best) {
                best = d;
                at = uv;
            }
        }
    return at;
}

int perp_work(surface const &s, position const &P, par_pos const &guess, double tol, par_pos &param,
              position &foot, vector *first, vector *second, int bounded) {
    interval lim_u = unbounded_interval(), lim_v = unbounded_interval();
    interval ru = s.param_range_u(), rv = s.param_range_v();
    if (bounded) {
        if (!ru.empty() && !s.periodic_u())
            lim_u = ru;
        if (!rv.empty() && !s.periodic_v())
            lim_v = rv;
    }
    perp_state st{&s, s.type() == 10 ? static_cast<spline const &>(s).sur() : nullptr,
                  ru.finite() ? ru.length() : 0.0, rv.finite() ? rv.length() : 0.0, par_pos(0.0, 0.0),
                  position(0.0, 0.0, 0.0), null_vector, null_vector, null_vector, null_vector, null_vector,
                  0.0, 0.0};
    bool have_guess = !is_null_ref(guess);
    bool guess_ok = false;
    int limit = 35;
    if (have_guess) {
        par_pos g(clamp_to(lim_u, guess.u), clamp_to(lim_v, guess.v));
        st.evaluate(g, 2, true, P);
        double du = 0.0, dv = 0.0;
        // The guess is accepted if its first step is under a quarter of each range and lowers the
        // error. The trial point itself is dropped: the loop starts at the clamped guess, with 20
        // iterations instead of 35, since a failure still has the run without a guess to follow.
        if (newton_step(st, P, du, dv) && fabs(du) < 0.25 * st.Lu && fabs(dv) < 0.25 * st.Lv) {
            perp_state trial = st;
            trial.evaluate(par_pos(g.u + du, g.v + dv), 2, true, P);
            if (trial.error() < st.error()) {
                guess_ok = true;
                limit = 20;
            }
        }
    }
    if (!guess_ok) {
        if (tracing(15))
            trace("initial guess resulted in bad first step\n\t...compute a better intial guess\n");
        double us = ru.finite() ? ru.start_pt() : 0.0, vs = rv.finite() ? rv.start_pt() : 0.0;
        par_pos mid(ru.finite() ? ru.mid_pt() : 0.0, rv.finite() ? rv.mid_pt() : 0.0);
        // The first grid has 7 by 7 points, a sixth of the range apart. The second, 4 by 4,
        // reaches one such spacing to either side of the best point: for Lu = 18 and b.u = 6 it
        // tries u = 3, 5, 7 and 9.
        par_pos b = grid_search(st, P, us, vs, st.Lu / 6.0, st.Lv / 6.0, 6, mid);
        b = grid_search(st, P, b.u - st.Lu / 6.0, b.v - st.Lv / 6.0, st.Lu / 9.0, st.Lv / 9.0, 3, b);
        b = par_pos(clamp_to(lim_u, b.u), clamp_to(lim_v, b.v));
        st.evaluate(b, 2, true, P);
    }
    int ok = 0, iterations = 0;
    for (; iterations < limit; ++iterations) {
        if (st.error() < tol) {
            ok = 1;
            break;
        }
        double du = 0.0, dv = 0.0;
        if (!newton_step(st, P, du, dv))
            break;
        limit_step(st, du, dv);
        perp_state trial = st;
        trial.evaluate(par_pos(st.uv.u + du, st.uv.v + dv), 2, false, P);
        // A step is poor if either error is not at least halved. Each parameter step is then
        // rescaled by its own secant rule: an error going from 4 to −4 gives 4 / 8, half the step,
        // while 4 to 3 gives four times the step, which is why limit_step runs again. If the error
        // hardly changed, a third of the step is taken.
        bool poor = fabs(trial.eu) > 0.5 * fabs(st.eu) || fabs(trial.ev) > 0.5 * fabs(st.ev);
        par_pos prev = st.uv;
        if (poor) {
            double deu = st.eu - trial.eu, dev = st.ev - trial.ev;
            du *= fabs(deu) > loaded_resnor * fabs(st.eu) ? st.eu / deu : 1.0 / 3.0;
            dv *= fabs(dev) > loaded_resnor * fabs(st.ev) ? st.ev / dev : 1.0 / 3.0;
            limit_step(st, du, dv);
            st.evaluate(par_pos(st.uv.u + du, st.uv.v + dv), 2, false, P);
        } else {
            st = trial;
        }
        if (bounded) {
            par_pos uv = st.uv;
            bool u_lim = false, v_lim = false;
            if (lim_u.finite() && (uv.u < lim_u.start_pt() || uv.u > lim_u.end_pt())) {
                double end = uv.u < lim_u.start_pt() ? lim_u.start_pt() : lim_u.end_pt();
                uv.u = end;
                // The limit counts as active when the previous iterate already lay on this end; a
                // first step across it is just cut back to the end.
                u_lim = prev.u == end;
                if (u_lim && tracing(35))
                    trace(end == lim_u.start_pt() ? "\t\tbottom u limit\n" : "\t\ttop u limit\n");
            }
            if (lim_v.finite() && (uv.v < lim_v.start_pt() || uv.v > lim_v.end_pt())) {
                double end = uv.v < lim_v.start_pt() ? lim_v.start_pt() : lim_v.end_pt();
                uv.v = end;
                v_lim = prev.v == end;
                if (v_lim && tracing(35))
                    trace(end == lim_v.start_pt() ? "\t\tbottom v limit\n" : "\t\ttop v limit\n");
            }
            vector D = P - st.S;
            // Guards the divisor of the one-parameter step: a negative value becomes 1, the plain
            // first-order step, and a small one is raised to 0.1, so the step is at most ten times
            // that.
            auto factor = [](double k) {
                if (k < 0.0)
                    k = 1.0;
                if (fabs(k) <= 0.1)
                    k = k < 0.0 ? -0.1 : 0.1;
                return k;
            };
            if (u_lim && !v_lim) {
                double s2 = st.Sv % st.Sv;
                if (s2 > 0.0) {
                    // A Newton step in v alone, along the boundary. (Sv × Svv) × Sv over s2² is
                    // the curvature vector of the v line, and k is 1 minus its dot product with D.
                    double k = factor(1.0 - (D % ((st.Sv * st.Svv) * st.Sv)) / (s2 * s2));
                    uv.v = clamp_to(lim_v, uv.v + (D % st.Sv) / (k * s2));
                }
            } else if (v_lim && !u_lim) {
                double s2 = st.Su % st.Su;
                if (s2 > 0.0) {
                    double k = factor(1.0 - (D % ((st.Su * st.Suu) * st.Su)) / (s2 * s2));
                    uv.u = clamp_to(lim_u, uv.u + (D % st.Su) / (k * s2));
                }
            }
            if (tracing(35)) {
                trace("\t\terrors ");
                debug_real(st.eu, debug_file_ptr);
                trace(" ");
                debug_real(st.ev, debug_file_ptr);
                trace("\n");
            }
            st.evaluate(uv, 2, false, P);
            // On a boundary the error across it cannot vanish: only the free one counts.
            if (u_lim && v_lim) {
                ok = 1;
                break;
            }
            if (u_lim && fabs(st.ev) < tol) {
                ok = 1;
                break;
            }
            if (v_lim && fabs(st.eu) < tol) {
                ok = 1;
                break;
            }
        }
    }
    if (tracing(15))
        obri_fprintf(debug_file_ptr, "iterations = %d\n", iterations);
    if (!is_null_ref(param))
        param = st.uv;
    if (!is_null_ref(foot))
        foot = st.S;
    if (first) {
        first[0] = st.Su;
        first[1] = st.Sv;
    }
    if (second) {
        second[0] = st.Suu;
        second[1] = st.Suv;
        second[2] = st.Svv;
    }
    // The repeat passes no guess, so guess_ok stays false in it and the recursion ends after one
    // level. The outputs are replaced only if it succeeds.
    if (!ok && guess_ok) {
        if (tracing(15))
            trace("\npoint_perp failed using an initial guess\n\t...trying point_perp without a guess\n");
        par_pos p2;
        position f2;
        vector a[2], b[3];
        if (perp_work(s, P, NULL_REF, tol, p2, f2, a, b, bounded)) {
            if (!is_null_ref(param))
                param = p2;
            if (!is_null_ref(foot))
                foot = f2;
            if (first)
                first[0] = a[0], first[1] = a[1];
            if (second)
                second[0] = b[0], second[1] = b[1], second[2] = b[2];
            return 1;
        }
    }
    return ok;
}

}  // namespace

int surface_perp(surface const &s, position const &P, par_pos const &guess, double tol, par_pos &param,
                 position &foot, vector *first, vector *second, int bounded) {
    if (tracing(15))
        trace("\nentering surface_perp()\n");
    // On this path foot and param are filled in; first and second are not touched.
    if (!s.parametric()) {
        position f;
        par_pos uv;
        s.point_perp(P, f, guess, uv);
        if (!is_null_ref(foot))
            foot = f;
        if (!is_null_ref(param))
            param = uv;
        return 1;
    }
    return perp_work(s, P, guess, tol, param, foot, first, second, bounded);
}

// Nearest points on a B-spline surface: Newton on the squared distance from a guess, and a
// global search over the bispans in order of the distance to their control boxes.
#include <math.h>

#include <algorithm>
#include <vector>

#include "outside/nurbkit/bs3_surface.h"
#include "outside/nurbkit/bs_surf_def.h"
#include "outside/nurbkit/nk_geom.h"
#include "outside/nurbkit/nk_services.h"

using namespace nk;

namespace {

surf_rec *need(bs3_surface s) {
    if (s == nullptr)
        raise(NK_NULL_SURFACE);
    return s->rec;
}

double dist_sq(double const *a, double const *b) {
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

double dot(double const *a, double const *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Keeps (u, v) in the range, wrapping a periodic direction.
void keep(surf_rec const *s, double &u, double &v) {
    curve_rec cu = knot_view(s, 0), cv = knot_view(s, 1);
    if (s->form_u == form_periodic)
        u = wrap(&cu, u);
    else
        u = u < u_start(s) ? u_start(s) : u > u_end(s) ? u_end(s) : u;
    if (s->form_v == form_periodic)
        v = wrap(&cv, v);
    else
        v = v < v_start(s) ? v_start(s) : v > v_end(s) ? v_end(s) : v;
}

// Newton on f = |S - P|^2 / 2 from (u, v); returns the squared distance reached.
double newton(surf_rec const *s, double const *P, double &u, double &v) {
    double lu = 0.25 * (u_end(s) - u_start(s)), lv = 0.25 * (v_end(s) - v_start(s));
    double out[18];
    for (int it = 0; it < 60; ++it) {
        eval_surf(s, u, v, 0, 0, 2, out);
        double r[3] = {out[0] - P[0], out[1] - P[1], out[2] - P[2]};
        double const *Su = out + 3, *Sv = out + 6, *Suu = out + 9, *Suv = out + 12, *Svv = out + 15;
        double gu = dot(r, Su), gv = dot(r, Sv);
        double a = dot(Su, Su), b = dot(Su, Sv), c = dot(Sv, Sv);
        double ha = a + dot(r, Suu), hb = b + dot(r, Suv), hc = c + dot(r, Svv);
        double det = ha * hc - hb * hb;
        if (!(det > 0.0 && ha > 0.0)) {
            // Not convex here: the Gauss-Newton step.
            ha = a;
            hb = b;
            hc = c;
            det = ha * hc - hb * hb;
            if (!(det > 1e-300 * (1.0 + a * c)))
                break;
        }
        double du = -(hc * gu - hb * gv) / det, dv = -(ha * gv - hb * gu) / det;
        du = du > lu ? lu : du < -lu ? -lu : du;
        dv = dv > lv ? lv : dv < -lv ? -lv : dv;
        double nu = u + du, nv = v + dv;
        keep(s, nu, nv);
        double moved = fabs(nu - u) + fabs(nv - v);
        u = nu;
        v = nv;
        if (moved <= 1e-15 * (1.0 + fabs(u) + fabs(v)))
            break;
    }
    eval_surf(s, u, v, 0, 0, 0, out);
    return dist_sq(out, P);
}

// True when (u, v) is a foot: the residual normal to the surface, or on the boundary.
bool is_foot(surf_rec const *s, double const *P, double u, double v) {
    double out[9];
    eval_surf(s, u, v, 0, 0, 1, out);
    double r[3] = {out[0] - P[0], out[1] - P[1], out[2] - P[2]};
    double d = sqrt(dot(r, r));
    double su = sqrt(dot(out + 3, out + 3)), sv = sqrt(dot(out + 6, out + 6));
    bool at_u = s->form_u != form_periodic && (u == u_start(s) || u == u_end(s));
    bool at_v = s->form_v != form_periodic && (v == v_start(s) || v == v_end(s));
    bool ok_u = at_u || fabs(dot(r, out + 3)) <= 1e-9 * (1.0 + d) * (1.0 + su);
    bool ok_v = at_v || fabs(dot(r, out + 6)) <= 1e-9 * (1.0 + d) * (1.0 + sv);
    return ok_u && ok_v;
}

par_pos global(surf_rec const *s, double const *P, bool refine) {
    struct bound {
        int ku, kv;
        double lb;
    };
    std::vector<bound> spans;
    int p = s->pu, q = s->pv;
    for (int ku = p; ku < s->nu; ++ku) {
        if (!(s->ku[ku + 1] > s->ku[ku]))
            continue;
        for (int kv = q; kv < s->nv; ++kv) {
            if (!(s->kv[kv + 1] > s->kv[kv]))
                continue;
            double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
            for (int i = ku - p; i <= ku; ++i)
                for (int j = kv - q; j <= kv; ++j) {
                    double const *X = s->cp + (size_t)(i * s->nv + j) * 3;
                    for (int d = 0; d < 3; ++d) {
                        lo[d] = X[d] < lo[d] ? X[d] : lo[d];
                        hi[d] = X[d] > hi[d] ? X[d] : hi[d];
                    }
                }
            double lb = 0.0;
            for (int d = 0; d < 3; ++d) {
                double e = P[d] < lo[d] ? lo[d] - P[d] : P[d] > hi[d] ? P[d] - hi[d] : 0.0;
                lb += e * e;
            }
            spans.push_back({ku, kv, lb});
        }
    }
    std::sort(spans.begin(), spans.end(), [](bound const &a, bound const &b) { return a.lb < b.lb; });
    // Samples of each bispan whose bound is below the best sample so far; then Newton from
    // the best sample of the three nearest bispans.
    struct start {
        double d, u, v;
    };
    std::vector<start> starts;
    double best_sample = 1e300;
    int const n = 4;
    for (bound const &b : spans) {
        if (b.lb > best_sample)
            break;
        double u0 = s->ku[b.ku], u1 = s->ku[b.ku + 1], v0 = s->kv[b.kv], v1 = s->kv[b.kv + 1];
        start st = {1e300, u0, v0};
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                double u = u0 + (u1 - u0) * i / n, v = v0 + (v1 - v0) * j / n;
                double out[3];
                eval_surf(s, u, v, 0, 0, 0, out);
                double d = dist_sq(out, P);
                if (d < st.d)
                    st = {d, u, v};
            }
        best_sample = st.d < best_sample ? st.d : best_sample;
        starts.push_back(st);
    }
    std::sort(starts.begin(), starts.end(), [](start const &a, start const &b) { return a.d < b.d; });
    double best_d = 1e300, bu = u_start(s), bv = v_start(s);
    for (size_t k = 0; k < starts.size() && k < (refine ? 3u : 1u); ++k) {
        double u = starts[k].u, v = starts[k].v;
        double d = refine ? newton(s, P, u, v) : starts[k].d;
        if (d < best_d) {
            best_d = d;
            bu = u;
            bv = v;
        }
    }
    return par_pos(bu, bv);
}

}  // namespace

par_pos bs3_surface_invert(position const &X, bs3_surface s, par_pos const &guess) {
    surf_rec const *r = need(s);
    double P[3] = {X.x(), X.y(), X.z()};
    if (!omitted(guess)) {
        double u = guess.u, v = guess.v;
        keep(r, u, v);
        newton(r, P, u, v);
        if (is_foot(r, P, u, v))
            return par_pos(u, v);
    }
    return global(r, P, true);
}

void bs3_surface_perp(position const &X, bs3_surface s, position &foot, unit_vector &normal, par_pos const &guess,
                      par_pos &uv) {
    par_pos p = bs3_surface_invert(X, s, guess);
    double out[9];
    eval_surf(s->rec, p.u, p.v, 0, 0, 1, out);
    if (!omitted(foot))
        foot = position(out[0], out[1], out[2]);
    if (!omitted(normal))
        normal = unit_of(vector(out[3], out[4], out[5]) * vector(out[6], out[7], out[8]));
    if (!omitted(uv))
        uv = p;
}

int bs3_surface_testpt(position const &X, double tol, bs3_surface s, par_pos const &guess, par_pos &uv) {
    if (s == nullptr)
        return 0;
    par_pos p = bs3_surface_invert(X, s, guess);
    position F = bs3_surface_position(p, s);
    if (!((F - X).len_sq() <= tol * tol))
        return 0;
    if (!omitted(uv))
        uv = p;
    return 1;
}

par_pos bs3_surface_estimate_param(position const &X, bs3_surface s) {
    double P[3] = {X.x(), X.y(), X.z()};
    return global(need(s), P, false);
}

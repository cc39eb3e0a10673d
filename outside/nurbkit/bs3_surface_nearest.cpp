// Nearest points on a B-spline surface: Newton on the squared distance from a guess, and a
// global search over the bispans in order of the distance to their control boxes.
#include <math.h>

#include <algorithm>
#include <vector>

#include "outside/nurbkit/bs3_surface.h"
#include "outside/nurbkit/bs_surf_def.h"
#include "outside/nurbkit/nk_geom.h"
#include "outside/nurbkit/nk_services.h"
#include "outside/nurbkit/span_boxes.h"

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

// A parameter box for Newton: the range, or one patch.
struct uv_box {
    double u0, u1, v0, v1;
    bool pu, pv;  // wrapping (no bound) in u, in v
};

// Keeps (u, v) in the box, wrapping where it wraps.
void keep_in(surf_rec const *s, uv_box const &bx, double &u, double &v) {
    curve_rec cu = knot_view(s, 0), cv = knot_view(s, 1);
    u = bx.pu ? wrap(&cu, u) : u < bx.u0 ? bx.u0 : u > bx.u1 ? bx.u1 : u;
    v = bx.pv ? wrap(&cv, v) : v < bx.v0 ? bx.v0 : v > bx.v1 ? bx.v1 : v;
}

// Newton on f = |S - P|^2 / 2 from (u, v) inside bx; returns the squared distance reached.
// Where the step leaves the box in a direction that does not wrap, that bound is made active
// and the step solved again in the other direction alone (so the search moves along the
// boundary and into a corner rather than stopping where one coordinate was cut short).
double newton_in(surf_rec const *s, double const *P, double &u, double &v, uv_box const &bx) {
    double const u0 = bx.u0, u1 = bx.u1, v0 = bx.v0, v1 = bx.v1;
    bool const pu = bx.pu, pv = bx.pv;
    double lu = 0.25 * (u1 - u0), lv = 0.25 * (v1 - v0);
    auto lim = [](double d, double l) { return d > l ? l : d < -l ? -l : d; };
    double out[18];
    // The last point and step: a step that makes the distance larger is halved back.
    double pu_ = u, pv_ = v, pd = 1e300, su_ = 0.0, sv_ = 0.0;
    int halvings = 0;
    for (int it = 0; it < 100; ++it) {
        eval_surf(s, u, v, 0, 0, 2, out);
        double r[3] = {out[0] - P[0], out[1] - P[1], out[2] - P[2]};
        double d2 = dot(r, r);
        if (d2 > pd * (1.0 + 1e-13)) {
            if (++halvings > 40) {
                u = pu_;
                v = pv_;
                break;
            }
            su_ *= 0.5;
            sv_ *= 0.5;
            u = pu_ + su_;
            v = pv_ + sv_;
            keep_in(s, bx, u, v);
            if (fabs(su_) + fabs(sv_) <= 1e-15 * (1.0 + fabs(u) + fabs(v))) {
                u = pu_;
                v = pv_;
                break;
            }
            continue;
        }
        halvings = 0;
        pu_ = u;
        pv_ = v;
        pd = d2;
        double const *Su = out + 3, *Sv = out + 6, *Suu = out + 9, *Suv = out + 12, *Svv = out + 15;
        double gu = dot(r, Su), gv = dot(r, Sv);
        double a = dot(Su, Su), b = dot(Su, Sv), c = dot(Sv, Sv);
        double ha = a + dot(r, Suu), hb = b + dot(r, Suv), hc = c + dot(r, Svv);
        double det = ha * hc - hb * hb;
        // Along an active bound only one diagonal term counts: the true one where it is positive.
        double hu = ha > 0.0 ? ha : a, hv = hc > 0.0 ? hc : c;
        if (!(det > 0.0 && ha > 0.0)) {
            // Not convex here: the Gauss-Newton step.
            ha = a;
            hb = b;
            hc = c;
            det = ha * hc - hb * hb;
        }
        double du = 0.0, dv = 0.0;
        if (det > 1e-300 * (1.0 + a * c)) {
            du = lim(-(hc * gu - hb * gv) / det, lu);
            dv = lim(-(ha * gv - hb * gu) / det, lv);
        } else if (!(a > 0.0) && !(c > 0.0)) {
            break;
        }
        // One-direction steps, for a bound made active (or a singular full system).
        // The step in one direction with the other's step fixed at d (for an active bound).
        auto step_u = [&](double d) { return hu > 0.0 ? lim(-(gu + hb * d) / hu, lu) : 0.0; };
        auto step_v = [&](double d) { return hv > 0.0 ? lim(-(gv + hb * d) / hv, lv) : 0.0; };
        if (!(det > 1e-300 * (1.0 + a * c))) {
            du = step_u(0.0);
            dv = step_v(0.0);
        }
        auto clamp_u = [&](double x) { return pu ? x : x < u0 ? u0 : x > u1 ? u1 : x; };
        auto clamp_v = [&](double x) { return pv ? x : x < v0 ? v0 : x > v1 ? v1 : x; };
        double nu = u + du, nv = v + dv;
        bool out_u = !pu && (nu < u0 || nu > u1), out_v = !pv && (nv < v0 || nv > v1);
        if (out_u || out_v) {
            // Each bound that the step crosses made active in turn, the other coordinate solved
            // along it; the better by the quadratic model.
            auto model = [&](double x, double y) {
                return gu * x + gv * y + 0.5 * (ha * x * x + 2.0 * hb * x * y + hc * y * y);
            };
            double best_m = 1e300;
            if (out_u) {
                double au = clamp_u(nu), av = clamp_v(v + step_v(au - u));
                double m = model(au - u, av - v);
                if (m < best_m) {
                    best_m = m;
                    nu = au;
                    nv = av;
                }
            }
            if (out_v) {
                double bv = clamp_v(v + dv), bu = clamp_u(u + step_u(bv - v));
                double m = model(bu - u, bv - v);
                if (m < best_m || !out_u) {
                    best_m = m;
                    nu = bu;
                    nv = bv;
                }
            }
        }
        keep_in(s, bx, nu, nv);
        su_ = nu - u;
        sv_ = nv - v;
        double moved = fabs(nu - u) + fabs(nv - v);
        u = nu;
        v = nv;
        if (moved <= 1e-15 * (1.0 + fabs(u) + fabs(v)))
            break;
    }
    eval_surf(s, u, v, 0, 0, 0, out);
    return dist_sq(out, P);
}

// Newton over the whole range, wrapping a periodic direction.
double newton(surf_rec const *s, double const *P, double &u, double &v) {
    uv_box bx = {u_start(s), u_end(s), v_start(s), v_end(s), s->form_u == form_periodic, s->form_v == form_periodic};
    return newton_in(s, P, u, v, bx);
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

struct patch_bound {
    int ku, kv;
    double lb;
};

// Patches in order of the squared distance from P to the box of their control points (a lower
// bound, as a positive-weight patch lies in the hull of its points); the boxes are kept.
class patches_by_bound {
public:
    patches_by_bound(surf_rec const *s, double const *P) : queue_(surface_patch_boxes(s), P, 3) {}
    bool next(patch_bound &b) { return queue_.next(b.ku, b.kv, b.lb); }

private:
    box_queue queue_;
};

// The nearest of the 5 x 5 samples of patch b where nearer than best (squared). The loops over
// samples live apart from the callers that own a queue of patches: a loop in a function with
// something to free on a fault is compiled with every instruction that may fault ending a block.
__attribute__((noinline)) void estimate_patch(surf_rec const *s, double const *P, patch_bound const &b,
                                              double &best, double &bu, double &bv) {
    int const n = 4;
    double u0 = s->ku[b.ku], u1 = s->ku[b.ku + 1], v0 = s->kv[b.kv], v1 = s->kv[b.kv + 1];
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            double u = u0 + (u1 - u0) * i / n, v = v0 + (v1 - v0) * j / n;
            double out[3];
            eval_surf(s, u, v, 0, 0, 0, out);
            double d = dist_sq(out, P);
            if (d < best) {
                best = d;
                bu = u;
                bv = v;
            }
        }
}

// The estimate: the nearest sample of the patches nearer than the best sample so far.
par_pos estimate(surf_rec const *s, double const *P) {
    patches_by_bound spans(s, P);
    double best = 1e300, bu = u_start(s), bv = v_start(s);
    for (patch_bound b; spans.next(b);) {
        if (b.lb > best)
            break;
        estimate_patch(s, P, b, best, bu, bv);
    }
    return par_pos(bu, bv);
}

// The nearest point of the boundary edge of a patch: u fixed (along v) when along_v, else v
// fixed. Samples with the derivative g of the squared distance along the edge; each change of g
// from negative to positive is refined by bisection and Newton kept in its bracket.
void edge_search(surf_rec const *s, double const *P, bool along_v, double fixed, double t0, double t1, int m,
                 double &best_d, double &bu, double &bv) {
    auto eval_g = [&](double t, double &d2, double &g, double &h) {
        double out[18];
        double u = along_v ? fixed : t, v = along_v ? t : fixed;
        eval_surf(s, u, v, 0, 0, 2, out);
        double r[3] = {out[0] - P[0], out[1] - P[1], out[2] - P[2]};
        double const *D = along_v ? out + 6 : out + 3, *DD = along_v ? out + 15 : out + 9;
        d2 = dot(r, r);
        g = dot(r, D);
        h = dot(D, D) + dot(r, DD);
    };
    double tp = t0, gp = 0.0;
    for (int i = 0; i <= m; ++i) {
        double t = i == m ? t1 : t0 + (t1 - t0) * i / m, d2, g, h;
        eval_g(t, d2, g, h);
        if (d2 < best_d) {
            best_d = d2;
            bu = along_v ? fixed : t;
            bv = along_v ? t : fixed;
        }
        if (i > 0 && gp < 0.0 && g > 0.0) {
            double lo = tp, hi = t, x = 0.5 * (lo + hi);
            for (int it = 0; it < 100 && hi - lo > 1e-15 * (1.0 + fabs(x)); ++it) {
                double dx, gx, hx;
                eval_g(x, dx, gx, hx);
                if (gx == 0.0)
                    break;
                if (gx < 0.0)
                    lo = x;
                else
                    hi = x;
                double xn = hx > 0.0 ? x - gx / hx : 0.5 * (lo + hi);
                if (!(xn > lo && xn < hi))
                    xn = 0.5 * (lo + hi);
                if (fabs(xn - x) <= 1e-16 * (1.0 + fabs(x))) {
                    x = xn;
                    break;
                }
                x = xn;
            }
            double dx, gx, hx;
            eval_g(x, dx, gx, hx);
            if (dx < best_d) {
                best_d = dx;
                bu = along_v ? fixed : x;
                bv = along_v ? x : fixed;
            }
        }
        tp = t;
        gp = g;
    }
}

// Patch b of the nearest-point search (apart from the caller, as estimate_patch is).
__attribute__((noinline)) void global_patch(surf_rec const *s, double const *P, patch_bound const &b, int n,
                                            double &best_d, double &bu, double &bv) {
    double us[9], vs[9], ds[9][9];
    double u0 = s->ku[b.ku], u1 = s->ku[b.ku + 1], v0 = s->kv[b.kv], v1 = s->kv[b.kv + 1];
    uv_box const patch = {u0, u1, v0, v1, false, false};
    // Edges on the boundary of the surface: searched as curves.
    bool const open_u = s->form_u != form_periodic, open_v = s->form_v != form_periodic;
    if (open_u && u0 == u_start(s))
        edge_search(s, P, true, u0, v0, v1, 2 * n, best_d, bu, bv);
    if (open_u && u1 == u_end(s))
        edge_search(s, P, true, u1, v0, v1, 2 * n, best_d, bu, bv);
    if (open_v && v0 == v_start(s))
        edge_search(s, P, false, v0, u0, u1, 2 * n, best_d, bu, bv);
    if (open_v && v1 == v_end(s))
        edge_search(s, P, false, v1, u0, u1, 2 * n, best_d, bu, bv);
    for (int i = 0; i <= n; ++i) {
        us[i] = i == n ? u1 : u0 + (u1 - u0) * i / n;
        vs[i] = i == n ? v1 : v0 + (v1 - v0) * i / n;
    }
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            double out[3];
            eval_surf(s, us[i], vs[j], i == n ? -1 : 0, j == n ? -1 : 0, 0, out);
            ds[i][j] = dist_sq(out, P);
            if (ds[i][j] < best_d) {
                best_d = ds[i][j];
                bu = us[i];
                bv = vs[j];
            }
        }
    // Besides the sampled minima, the nearest sample inside the patch: where the patch
    // folds, the sampled minima may all be on its edges while the nearest point is inside.
    int bi = 1, bj = 1;
    for (int i = 1; i < n; ++i)
        for (int j = 1; j < n; ++j)
            if (ds[i][j] < ds[bi][bj]) {
                bi = i;
                bj = j;
            }
    auto sampled_minimum = [&](int i, int j) {
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj) {
                int x = i + di, y = j + dj;
                if (x >= 0 && x <= n && y >= 0 && y <= n && ds[x][y] < ds[i][j])
                    return false;
            }
        return true;
    };
    // The inside start is needed only when every sampled minimum is on the patch's edges, and
    // only when that sample is not much farther than the best found (within twice its
    // distance): a fold that brings the patch nearer shows in its samples.
    bool inner_minimum = !(ds[bi][bj] < 4.0 * best_d);
    for (int i = 1; i < n && !inner_minimum; ++i)
        for (int j = 1; j < n && !inner_minimum; ++j)
            inner_minimum = sampled_minimum(i, j);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            bool start = (i == bi && j == bj) ? !inner_minimum || sampled_minimum(i, j) : sampled_minimum(i, j);
            if (!start)
                continue;
            // Inside the patch, where the surface is smooth: a minimum on a crease or on the
            // boundary is found with the patch's edge as the active bound.
            double u = us[i], v = vs[j];
            double d = newton_in(s, P, u, v, patch);
            if (d < best_d) {
                best_d = d;
                bu = u;
                bv = v;
            }
        }
}

// The nearest point: the patches nearer than the best distance found, each sampled on a grid
// (its corners and edges, so the surface's corners and boundary, among the samples); Newton,
// bounded by the range, from every sample nearer than its neighbours in the patch.
par_pos global(surf_rec const *s, double const *P) {
    patches_by_bound spans(s, P);
    int const p = s->pu > s->pv ? s->pu : s->pv;
    int const n = p < 4 ? 4 : p + 1 > 8 ? 8 : p + 1;
    double best_d = 1e300, bu = u_start(s), bv = v_start(s);
    for (patch_bound b; spans.next(b);) {
        if (b.lb > best_d)
            break;
        global_patch(s, P, b, n, best_d, bu, bv);
    }
    keep(s, bu, bv);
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
    return global(r, P);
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
    return estimate(need(s), P);
}

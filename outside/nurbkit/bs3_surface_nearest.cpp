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

// A step from (u, v) (squared distance d2) along a descent direction kept whole: the Newton
// step where the distance is convex there, else the Gauss-Newton one, else the scaled
// gradient; each without the parts that leave the box at a bound it lies on, shortened as one
// to the step limits and halved until the distance falls. True with the point moved when it
// falls; (u, v) and d2 untouched otherwise.
bool descend(surf_rec const *s, double const *P, double &u, double &v, double &d2, uv_box const &bx) {
    double out[18];
    eval_surf(s, u, v, 0, 0, 2, out);
    double r[3] = {out[0] - P[0], out[1] - P[1], out[2] - P[2]};
    double const *Su = out + 3, *Sv = out + 6;
    double gu = dot(r, Su), gv = dot(r, Sv);
    double a = dot(Su, Su), b = dot(Su, Sv), c = dot(Sv, Sv);
    double ha = a + dot(r, out + 9), hb = b + dot(r, out + 12), hc = c + dot(r, out + 15);
    double dirs[3][2] = {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};
    int nd = 0;
    auto solve = [&](double xa, double xb, double xc) {
        double det = xa * xc - xb * xb;
        if (xa > 0.0 && det > 1e-300 * (1.0 + a * c)) {
            dirs[nd][0] = -(xc * gu - xb * gv) / det;
            dirs[nd][1] = -(xa * gv - xb * gu) / det;
            ++nd;
        }
    };
    solve(ha, hb, hc);
    solve(a, b, c);
    if (a > 0.0 && c > 0.0) {
        dirs[nd][0] = -gu / a;
        dirs[nd][1] = -gv / c;
        ++nd;
    }
    double const lu = 0.25 * (bx.u1 - bx.u0), lv = 0.25 * (bx.v1 - bx.v0);
    for (int k = 0; k < nd; ++k) {
        double du = dirs[k][0], dv = dirs[k][1];
        if (!bx.pu && ((u <= bx.u0 && du < 0.0) || (u >= bx.u1 && du > 0.0)))
            du = 0.0;
        if (!bx.pv && ((v <= bx.v0 && dv < 0.0) || (v >= bx.v1 && dv > 0.0)))
            dv = 0.0;
        // Descent only: the projection on the bounds may have turned it.
        if (!(du * gu + dv * gv < 0.0))
            continue;
        double f = 1.0;
        if (fabs(du) > lu)
            f = lu / fabs(du);
        if (fabs(dv) * f > lv)
            f = lv / fabs(dv);
        for (int h = 0; h < 60; ++h, f *= 0.5) {
            double nu = u + f * du, nv = v + f * dv;
            keep_in(s, bx, nu, nv);
            if (nu == u && nv == v)
                break;
            double q[3];
            eval_surf(s, nu, nv, 0, 0, 0, q);
            double dq = dist_sq(q, P);
            if (dq < d2) {
                u = nu;
                v = nv;
                d2 = dq;
                return true;
            }
        }
    }
    return false;
}

// Newton on f = |S - P|^2 / 2 from (u, v) inside bx; returns the squared distance reached.
// Where the step leaves the box in a direction that does not wrap, that bound is made active
// and the step solved again in the other direction alone (so the search moves along the
// boundary and into a corner rather than stopping where one coordinate was cut short).
// With rescue, a step that cannot be halved to a smaller distance is replaced by one along a
// descent direction kept whole (descend): cutting each coordinate to its step limit apart can
// turn a step off the descent, which stopped the search short of the foot. Without, the search
// stops there, and *gave_out (when given) says so.
// foot, when given, receives the evaluation with first derivatives at the point reached.
double newton_in(surf_rec const *s, double const *P, double &u, double &v, uv_box const &bx, bool rescue = false,
                 bool *gave_out = nullptr, double *foot = nullptr) {
    double const u0 = bx.u0, u1 = bx.u1, v0 = bx.v0, v1 = bx.v1;
    bool const pu = bx.pu, pv = bx.pv;
    double lu = 0.25 * (u1 - u0), lv = 0.25 * (v1 - v0);
    auto lim = [](double d, double l) { return d > l ? l : d < -l ? -l : d; };
    double out[18];
    // The last point and step: a step that makes the distance larger is halved back.
    double pu_ = u, pv_ = v, pd = 1e300, su_ = 0.0, sv_ = 0.0;
    int halvings = 0, rescues = 0, limit = 100;
    if (gave_out != nullptr)
        *gave_out = false;
    // Where the halving gave out: a step along a descent direction from the last point, when
    // rescuing; false to stop there.
    auto rescued = [&]() {
        if (gave_out != nullptr)
            *gave_out = true;
        if (!rescue || rescues >= 16 || !descend(s, P, pu_, pv_, pd, bx))
            return false;
        ++rescues;
        limit += 50;
        halvings = 0;
        u = pu_;
        v = pv_;
        return true;
    };
    for (int it = 0; it < limit; ++it) {
        eval_surf(s, u, v, 0, 0, 2, out);
        double r[3] = {out[0] - P[0], out[1] - P[1], out[2] - P[2]};
        double d2 = dot(r, r);
        if (d2 > pd * (1.0 + 1e-13)) {
            if (++halvings > 40) {
                if (rescued())
                    continue;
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
                if (rescued())
                    continue;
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
    // The position is the same with or without the derivatives.
    eval_surf(s, u, v, 0, 0, foot != nullptr ? 1 : 0, foot != nullptr ? foot : out);
    return dist_sq(foot != nullptr ? foot : out, P);
}

// Newton over the whole range, wrapping a periodic direction; foot as for newton_in.
double newton(surf_rec const *s, double const *P, double &u, double &v, double *foot) {
    uv_box bx = {u_start(s), u_end(s), v_start(s), v_end(s), s->form_u == form_periodic, s->form_v == form_periodic};
    return newton_in(s, P, u, v, bx, false, nullptr, foot);
}

// True when (u, v) is a foot: the residual normal to the surface, or on the boundary.
// out: the evaluation at (u, v) with first derivatives.
bool is_foot(surf_rec const *s, double const *P, double u, double v, double const *out) {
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

// A second answer, from the searches that follow the first: taken at the end only when nearer
// than the first past rounding, so that a foot the first search found keeps its digits.
struct second_foot {
    double d = 1e300, u = 0.0, v = 0.0;
    void offer(double dn, double un, double vn) {
        if (dn < d) {
            d = dn;
            u = un;
            v = vn;
        }
    }
};

// A patch of degree 1 in one direction (along_u: in u) is ruled by straight segments, one at
// each parameter t of the other direction, between the patch's two edges. Its nearest point is
// the nearest point of the nearest segment: a search in t alone (samples, then golden sections
// about each sampled minimum), the foot's place on its segment turned back into a parameter,
// then Newton inside the patch. Where the patch twists, its 5 x 5 samples can all lie far from
// an inner minimum that the segments still find.
void ruled_patch(surf_rec const *s, double const *P, patch_bound const &b, bool along_u, second_foot &second) {
    double const u0 = s->ku[b.ku], u1 = s->ku[b.ku + 1], v0 = s->kv[b.kv], v1 = s->kv[b.kv + 1];
    double const a0 = along_u ? u0 : v0, a1 = along_u ? u1 : v1, t0 = along_u ? v0 : u0, t1 = along_u ? v1 : u1;
    auto at = [&](double a, double t, double *X) {
        if (along_u)
            eval_surf(s, a, t, 0, 0, 0, X);
        else
            eval_surf(s, t, a, 0, 0, 0, X);
    };
    // The squared distance to the segment at t; lam its foot's place, E0 and e the segment.
    auto seg = [&](double t, double &lam, double *E0, double *e) {
        double E1[3];
        at(a0, t, E0);
        at(a1, t, E1);
        double r[3];
        for (int d = 0; d < 3; ++d) {
            e[d] = E1[d] - E0[d];
            r[d] = P[d] - E0[d];
        }
        double ee = dot(e, e);
        lam = ee > 0.0 ? dot(r, e) / ee : 0.0;
        lam = lam < 0.0 ? 0.0 : lam > 1.0 ? 1.0 : lam;
        for (int d = 0; d < 3; ++d)
            r[d] -= lam * e[d];
        return dot(r, r);
    };
    int const m = 24;
    double ts[m + 1], gs[m + 1];
    for (int i = 0; i <= m; ++i) {
        double lam, E0[3], e[3];
        ts[i] = i == m ? t1 : t0 + (t1 - t0) * i / m;
        gs[i] = seg(ts[i], lam, E0, e);
    }
    for (int i = 0; i <= m; ++i) {
        if ((i > 0 && gs[i - 1] < gs[i]) || (i < m && gs[i + 1] < gs[i]))
            continue;
        // Golden sections over the samples beside the minimum.
        double lo = ts[i > 0 ? i - 1 : 0], hi = ts[i < m ? i + 1 : m];
        double const g = 0.6180339887498949;
        double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo), lam, E0[3], e[3];
        double f1 = seg(x1, lam, E0, e), f2 = seg(x2, lam, E0, e);
        for (int it = 0; it < 60 && hi - lo > 1e-15 * (1.0 + fabs(lo) + fabs(hi)); ++it) {
            if (f1 <= f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - g * (hi - lo);
                f1 = seg(x1, lam, E0, e);
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + g * (hi - lo);
                f2 = seg(x2, lam, E0, e);
            }
        }
        double t = f1 <= f2 ? x1 : x2;
        seg(t, lam, E0, e);
        // The segment's point at the middle parameter gives the ratio of the end weights,
        // which turns the place on the segment into a parameter (1 where not rational).
        double Em[3];
        at(0.5 * (a0 + a1), t, Em);
        double ee = dot(e, e), alpha = lam;
        if (ee > 0.0) {
            double lm = ((Em[0] - E0[0]) * e[0] + (Em[1] - E0[1]) * e[1] + (Em[2] - E0[2]) * e[2]) / ee;
            if (lm > 0.0 && lm < 1.0) {
                double rho = lm / (1.0 - lm), den = lam + (1.0 - lam) * rho;
                alpha = den > 0.0 ? lam / den : lam;
            }
        }
        double a = a0 + alpha * (a1 - a0);
        double u = along_u ? a : t, v = along_u ? t : a;
        uv_box const patch = {u0, u1, v0, v1, false, false};
        double d = newton_in(s, P, u, v, patch, true);
        second.offer(d, u, v);
    }
}

// The largest first derivatives in u and in v over patch b, from the control net: the
// derivative's points bound it (the weights left out on a rational patch, where it is a guide).
void patch_slopes(surf_rec const *s, patch_bound const &b, double &lu, double &lv) {
    int const p = s->pu, q = s->pv;
    lu = 0.0;
    lv = 0.0;
    for (int i = b.ku - p; i <= b.ku; ++i)
        for (int j = b.kv - q; j <= b.kv; ++j) {
            double const *A = s->cp + (size_t)(i * s->nv + j) * 3;
            if (i < b.ku) {
                double const *B = A + (size_t)s->nv * 3, h = s->ku[i + p + 1] - s->ku[i + 1];
                if (h > 0.0)
                    lu = std::max(lu, p * sqrt(dist_sq(A, B)) / h);
            }
            if (j < b.kv) {
                double const *B = A + 3, h = s->kv[j + q + 1] - s->kv[j + 1];
                if (h > 0.0)
                    lv = std::max(lv, q * sqrt(dist_sq(A, B)) / h);
            }
        }
}

// Patch b searched by halving: a cell of the parameter box lies wholly within
// slope_u·(half width) + slope_v·(half height) of its centre's point, so a cell whose centre is
// farther than that beyond the nearest distance found holds nothing nearer and is dropped. The
// nearest cell by that bound is halved first, across its longer side by the bound; one small
// beside the distance found starts Newton (with rescue) from its centre. A foot nearer than the
// distance found is so reached however the patch folds between its coarse samples.
__attribute__((noinline)) void halved_patch(surf_rec const *s, double const *P, patch_bound const &b, double best_d,
                                            second_foot &second) {
    double const u0 = s->ku[b.ku], u1 = s->ku[b.ku + 1], v0 = s->kv[b.kv], v1 = s->kv[b.kv + 1];
    uv_box const patch = {u0, u1, v0, v1, false, false};
    double lu, lv;
    patch_slopes(s, b, lu, lv);
    double const floor_d = 1e-12 * (1.0 + fabs(P[0]) + fabs(P[1]) + fabs(P[2]));
    double cur = sqrt(std::min(best_d, second.d));
    struct cell {
        double lb, a0, a1, b0, b1;
        bool operator<(cell const &o) const { return lb > o.lb; }
    };
    std::vector<cell> heap;
    auto push = [&](double a0, double a1, double b0, double b1) {
        double out[3];
        eval_surf(s, 0.5 * (a0 + a1), 0.5 * (b0 + b1), 0, 0, 0, out);
        double const lb = sqrt(dist_sq(out, P)) - 0.5 * (lu * (a1 - a0) + lv * (b1 - b0));
        if (lb < cur - floor_d) {
            heap.push_back({lb, a0, a1, b0, b1});
            std::push_heap(heap.begin(), heap.end());
        }
    };
    push(u0, u1, v0, v1);
    int cells = 0, starts = 0;
    while (!heap.empty() && cells < 4000 && starts < 40) {
        std::pop_heap(heap.begin(), heap.end());
        cell const c = heap.back();
        heap.pop_back();
        if (!(c.lb < cur - floor_d))
            break;
        double const eu = 0.5 * lu * (c.a1 - c.a0), ev = 0.5 * lv * (c.b1 - c.b0);
        if (eu + ev <= std::max(0.25 * cur, floor_d)) {
            double u = 0.5 * (c.a0 + c.a1), v = 0.5 * (c.b0 + c.b1);
            double const d = newton_in(s, P, u, v, patch, true);
            ++starts;
            second.offer(d, u, v);
            cur = std::min(cur, sqrt(d));
            continue;
        }
        cells += 2;
        if (eu >= ev) {
            double const m = 0.5 * (c.a0 + c.a1);
            push(c.a0, m, c.b0, c.b1);
            push(m, c.a1, c.b0, c.b1);
        } else {
            double const m = 0.5 * (c.b0 + c.b1);
            push(c.a0, c.a1, c.b0, m);
            push(c.a0, c.a1, m, c.b1);
        }
    }
}

// Patch b of the nearest-point search (apart from the caller, as estimate_patch is).
__attribute__((noinline)) void global_patch(surf_rec const *s, double const *P, patch_bound const &b, int n,
                                            double &best_d, double &bu, double &bv, second_foot &second) {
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
    // distance). Farther, the samples are too sparse to show whether the patch folds back
    // nearer between them (a long span, a crease beside the foot): the patch is searched by
    // halving too.
    bool const sparse = !(ds[bi][bj] < 4.0 * best_d);
    bool inner_minimum = sparse;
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
            bool gave_out;
            double d = newton_in(s, P, u, v, patch, false, &gave_out);
            if (d < best_d) {
                best_d = d;
                bu = u;
                bv = v;
            }
            // Where Newton gave out short of a foot, on along a descent direction.
            double ru = u, rv = v, rd = d;
            if (gave_out && descend(s, P, ru, rv, rd, patch)) {
                rd = newton_in(s, P, ru, rv, patch, true);
                second.offer(rd, ru, rv);
            }
        }
    if (sparse)
        halved_patch(s, P, b, best_d, second);
    if (s->pu == 1 || s->pv == 1)
        ruled_patch(s, P, b, s->pu == 1, second);
}

// The nearest point: the patches nearer than the best distance found, each sampled on a grid
// (its corners and edges, so the surface's corners and boundary, among the samples); Newton,
// bounded by the range, from every sample nearer than its neighbours in the patch.
par_pos global(surf_rec const *s, double const *P) {
    patches_by_bound spans(s, P);
    int const p = s->pu > s->pv ? s->pu : s->pv;
    int const n = p < 4 ? 4 : p + 1 > 8 ? 8 : p + 1;
    double best_d = 1e300, bu = u_start(s), bv = v_start(s);
    second_foot second;
    for (patch_bound b; spans.next(b);) {
        if (b.lb > best_d)
            break;
        global_patch(s, P, b, n, best_d, bu, bv, second);
    }
    if (nearer_past_rounding(second.d, best_d, P, 3)) {
        bu = second.u;
        bv = second.v;
    }
    keep(s, bu, bv);
    return par_pos(bu, bv);
}

// The nearest point: Newton from the guess where it ends on a foot, else the global search;
// out holds the evaluation there with first derivatives when *evaluated says so.
par_pos invert(surf_rec const *r, position const &X, par_pos const &guess, double *out, bool *evaluated) {
    double P[3] = {X.x(), X.y(), X.z()};
    *evaluated = false;
    if (!omitted(guess)) {
        double u = guess.u, v = guess.v;
        keep(r, u, v);
        newton(r, P, u, v, out);
        if (is_foot(r, P, u, v, out)) {
            *evaluated = true;
            return par_pos(u, v);
        }
    }
    return global(r, P);
}

}  // namespace

par_pos bs3_surface_invert(position const &X, bs3_surface s, par_pos const &guess) {
    double out[9];
    bool evaluated = false;
    return invert(need(s), X, guess, out, &evaluated);
}

void bs3_surface_perp(position const &X, bs3_surface s, position &foot, unit_vector &normal, par_pos const &guess,
                      par_pos &uv) {
    double out[9];
    bool evaluated = false;
    par_pos p = invert(need(s), X, guess, out, &evaluated);
    if (!evaluated)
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

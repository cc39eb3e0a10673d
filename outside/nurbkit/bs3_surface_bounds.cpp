// Containing shapes of a B-spline surface: box, normal cone, hull planes, boundary turning and
// distance bounds. Each rests on the convex hull of positive-weight control points, so each
// contains.
#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_curve_check.h"
#include "outside/nurbkit/bs3_surface.h"
#include "outside/nurbkit/bs_curve_def.h"
#include "outside/nurbkit/bs_surf_def.h"
#include "outside/nurbkit/nk_geom.h"
#include "outside/nurbkit/nk_services.h"

using namespace nk;

namespace {

double const pi = 3.14159265358979323846;

surf_rec *need(bs3_surface s) {
    if (s == nullptr)
        raise(NK_NULL_SURFACE);
    return s->rec;
}

vector pt(surf_rec const *s, int i, int j) {
    double const *P = s->cp + (size_t)(i * s->nv + j) * 3;
    return vector(P[0], P[1], P[2]);
}

double clamped_acos(double x) { return acos(x > 1.0 ? 1.0 : x < -1.0 ? -1.0 : x); }

// The sum of the unit generators, or false when there is no convex cone about it.
bool axis_of(std::vector<vector> const &g, unit_vector &axis) {
    vector sum(0.0, 0.0, 0.0);
    for (vector const &d : g)
        sum += d;
    if (g.empty() || !(sum.len() > 1e-12 * (double)g.size())) {
        axis = unit_of(0.0, 0.0, 1.0);
        return false;
    }
    axis = unit_of(sum);
    return true;
}

// The round cone about the sum of the unit generators holding them all, or the whole sphere
// when that cone would not be convex.
void cone_of(std::vector<vector> const &g, unit_vector &axis, double &angle) {
    if (!axis_of(g, axis)) {
        angle = pi;
        return;
    }
    // acos falls as its argument rises, so only the generators at the least dot product can
    // give the widest angle; the margin is far beyond acos's rounding, so the angle found is
    // the one taken over every generator.
    double least = 2.0;
    for (vector const &d : g) {
        double const c = d % axis;
        if (c < least)
            least = c;
    }
    double worst = 0.0;
    for (vector const &d : g) {
        double const c = d % axis;
        if (c > least + 1e-9)
            continue;
        double a = clamped_acos(c);
        if (a > worst)
            worst = a;
    }
    angle = worst > 0.5 * pi ? pi : worst + 1e-12;
}

void push_unit(std::vector<vector> &g, vector const &d) {
    double L = d.len();
    if (L > 0.0)
        g.push_back(d / L);
}

// Tangent generators of bispan (ku, kv) in u: every Su there is a non-negative combination.
void u_generators(surf_rec const *s, int ku, int kv, std::vector<vector> &A) {
    int p = s->pu, q = s->pv;
    if (s->w == nullptr) {
        for (int i = ku - p; i < ku; ++i)
            for (int j = kv - q; j <= kv; ++j)
                A.push_back(pt(s, i + 1, j) - pt(s, i, j));
    } else {
        // Rational: later row minus earlier row, every pair of columns.
        for (int i = ku - p; i < ku; ++i)
            for (int k = i + 1; k <= ku; ++k)
                for (int j = kv - q; j <= kv; ++j)
                    for (int l = kv - q; l <= kv; ++l)
                        A.push_back(pt(s, k, l) - pt(s, i, j));
    }
}

void v_generators(surf_rec const *s, int ku, int kv, std::vector<vector> &B) {
    int p = s->pu, q = s->pv;
    if (s->w == nullptr) {
        for (int i = ku - p; i <= ku; ++i)
            for (int j = kv - q; j < kv; ++j)
                B.push_back(pt(s, i, j + 1) - pt(s, i, j));
    } else {
        for (int j = kv - q; j < kv; ++j)
            for (int l = j + 1; l <= kv; ++l)
                for (int i = ku - p; i <= ku; ++i)
                    for (int k = ku - p; k <= ku; ++k)
                        B.push_back(pt(s, k, l) - pt(s, i, j));
    }
}

vector normal_at(surf_rec const *s, double u, double v) {
    double out[9];
    eval_surf(s, u, v, 0, 0, 1, out);
    return vector(out[3], out[4], out[5]) * vector(out[6], out[7], out[8]);
}

double angle_between(vector const &a, vector const &b) {
    if (!(a.len() > 0.0) || !(b.len() > 0.0))
        return 0.0;
    return atan2((a * b).len(), a % b);
}


double binom(int n, int k) {
    double c = 1.0;
    for (int i = 1; i <= k; ++i)
        c = c * (double)(n - k + i) / (double)i;
    return c;
}

// With H = (X, W) the homogeneous surface, Su x Sv = n / W^3 where
// n = W (Xu x Xv) + Wu (Xv x X) + Wv (X x Xu), a polynomial of degree (3p - 1, 3q - 1). Its
// Bezier coefficients on a bispan hold every normal there among their non-negative
// combinations (weights are positive), and they close in on the normals as the bispan shrinks.
void rational_normal_generators(bs3_surface s, int si, int sj, std::vector<vector> &g) {
    int p = 0, q = 0;
    std::unique_ptr<double[]> net(bs3_surface_bispan_bezier(si, sj, s, p, q));
    if (!net || p < 1 || q < 1) {
        // A line of points has no normal; leave the whole sphere.
        g.push_back(vector(0, 0, 1));
        g.push_back(vector(0, 0, -1));
        return;
    }
    auto H = [&](int a, int b, int k) { return net[(size_t)(a * (q + 1) + b) * 4 + k]; };
    // Derivative nets (constant positive factors dropped): Hu is (p - 1, q), Hv is (p, q - 1).
    std::vector<double> Hu((size_t)p * (q + 1) * 4), Hv((size_t)(p + 1) * q * 4);
    for (int a = 0; a < p; ++a)
        for (int b = 0; b <= q; ++b)
            for (int k = 0; k < 4; ++k)
                Hu[(size_t)(a * (q + 1) + b) * 4 + k] = H(a + 1, b, k) - H(a, b, k);
    for (int a = 0; a <= p; ++a)
        for (int b = 0; b < q; ++b)
            for (int k = 0; k < 4; ++k)
                Hv[(size_t)(a * q + b) * 4 + k] = H(a, b + 1, k) - H(a, b, k);
    int const mu = 3 * p - 1, mv = 3 * q - 1;
    std::vector<vector> N((size_t)(mu + 1) * (mv + 1), vector(0, 0, 0));
    for (int a1 = 0; a1 <= p; ++a1)
        for (int a2 = 0; a2 <= q; ++a2) {
            double const *h = &net[(size_t)(a1 * (q + 1) + a2) * 4];
            vector X(h[0], h[1], h[2]);
            double W = h[3];
            for (int b1 = 0; b1 < p; ++b1)
                for (int b2 = 0; b2 <= q; ++b2) {
                    double const *hu = &Hu[(size_t)(b1 * (q + 1) + b2) * 4];
                    vector Xu(hu[0], hu[1], hu[2]);
                    double Wu = hu[3];
                    for (int c1 = 0; c1 <= p; ++c1)
                        for (int c2 = 0; c2 < q; ++c2) {
                            double const *hv = &Hv[(size_t)(c1 * q + c2) * 4];
                            vector Xv(hv[0], hv[1], hv[2]);
                            double Wv = hv[3];
                            int k = a1 + b1 + c1, l = a2 + b2 + c2;
                            double f = binom(p, a1) * binom(p - 1, b1) * binom(p, c1) / binom(mu, k) *
                                       (binom(q, a2) * binom(q, b2) * binom(q - 1, c2) / binom(mv, l));
                            N[(size_t)(k * (mv + 1) + l)] += f * (W * (Xu * Xv) + Wu * (Xv * X) + Wv * (X * Xu));
                        }
                }
        }
    double big = 0.0;
    for (vector const &n : N)
        big = n.len() > big ? n.len() : big;
    for (vector const &n : N)
        if (n.len() > 1e-14 * big)
            g.push_back(n / n.len());
}
}  // namespace

box bs3_surface_box(bs3_surface s) {
    surf_rec const *r = need(s);
    double lo[3], hi[3];
    for (int d = 0; d < 3; ++d)
        lo[d] = hi[d] = r->cp[d];
    for (int i = 1; i < r->nu * r->nv; ++i)
        for (int d = 0; d < 3; ++d) {
            double x = r->cp[(size_t)i * 3 + d];
            lo[d] = x < lo[d] ? x : lo[d];
            hi[d] = x > hi[d] ? x : hi[d];
        }
    return box(position(lo[0], lo[1], lo[2]), position(hi[0], hi[1], hi[2]));
}

namespace {
// The unit generators of the surface's normals, bispan by bispan, in scratch storage that the
// next call reuses: a bicubic patch of a few dozen bispans has thousands of them.
std::vector<vector> const &normal_generators(bs3_surface s) {
    surf_rec const *r = need(s);
    thread_local std::vector<vector> g, A, B;
    g.clear();
    if (r->w != nullptr) {
        // Rational: the homogeneous normal's Bezier coefficients, bispan by bispan.
        int const nsu = bs3_surface_nspans_u(s), nsv = bs3_surface_nspans_v(s);
        for (int i = 0; i < nsu; ++i)
            for (int j = 0; j < nsv; ++j)
                rational_normal_generators(s, i, j, g);
    } else {
        // Su x Sv is a non-negative combination of the cross products of the generators.
        for (int ku = r->pu; ku < r->nu; ++ku) {
            if (!(r->ku[ku + 1] > r->ku[ku]))
                continue;
            for (int kv = r->pv; kv < r->nv; ++kv) {
                if (!(r->kv[kv + 1] > r->kv[kv]))
                    continue;
                A.clear();
                B.clear();
                u_generators(r, ku, kv, A);
                v_generators(r, ku, kv, B);
                for (vector const &a : A)
                    for (vector const &b : B)
                        push_unit(g, a * b);
            }
        }
    }
    return g;
}
}  // namespace

bs3_surface_normcone bs3_surface_normal_cone(bs3_surface s, int) {
    surf_rec const *r = need(s);
    std::vector<vector> const &g = normal_generators(s);
    bs3_surface_normcone c;
    cone_of(g, c.axis, c.angle);
    c.split = 0;
    if (c.angle > 1e-9) {
        // Split where the normal turns more: across u or across v through the middle.
        double u0 = u_start(r), u1 = u_end(r), v0 = v_start(r), v1 = v_end(r);
        double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
        double tu = angle_between(normal_at(r, u0, vm), normal_at(r, u1, vm));
        double tv = angle_between(normal_at(r, um, v0), normal_at(r, um, v1));
        c.split = tu >= tv ? 1 : 2;
    }
    return c;
}

int bs3_surface_hull_planes(bs3_surface s, position P[6], unit_vector N[6]) {
    surf_rec const *r = need(s);
    // Only the cone's axis: its angle and split are not needed here.
    unit_vector axis;
    axis_of(normal_generators(s), axis);
    vector n = axis;
    // A tangent direction at the middle, made normal to the axis.
    double out[9];
    eval_surf(r, 0.5 * (u_start(r) + u_end(r)), 0.5 * (v_start(r) + v_end(r)), 0, 0, 1, out);
    vector t(out[3], out[4], out[5]);
    t = t - n * (t % n);
    if (!(t.len() > 1e-12)) {
        t = fabs(n.x()) < 0.9 ? vector(1, 0, 0) : vector(0, 1, 0);
        t = t - n * (t % n);
    }
    unit_vector e1 = unit_of(t);
    unit_vector e2 = unit_of(n * e1);
    vector dirs[6] = {n, -n, e1, -e1, e2, -e2};
    for (int k = 0; k < 6; ++k) {
        unit_vector d = unit_of(dirs[k]);
        int best = 0;
        double bv = 0.0;
        for (int i = 0; i < r->nu * r->nv; ++i) {
            double const *Q = r->cp + (size_t)i * 3;
            double x = Q[0] * d.x() + Q[1] * d.y() + Q[2] * d.z();
            if (i == 0 || x > bv) {
                bv = x;
                best = i;
            }
        }
        double const *Q = r->cp + (size_t)best * 3;
        P[k] = position(Q[0], Q[1], Q[2]);
        N[k] = d;
    }
    return 1;
}

void bs3_surface_boundary_angle(bs3_surface s, double &u_angle, double &v_angle) {
    surf_rec const *r = need(s);
    // Any two tangents of a curve lie within twice the half angle of its tangent cone.
    auto turning = [&](bs3_curve c) {
        double a = 0.0;
        if (c != nullptr) {
            bs3_curve_tancone k = bs3_curve_tangent_cone(c, 0);
            a = 2.0 * k.angle;
        }
        return a;
    };
    double a = 0.0, b = 0.0;
    for (double v : {v_start(r), v_end(r)}) {
        bs3_curve c = bs3_curve_u_param_line(s, v);
        double t = turning(c);
        a = t > a ? t : a;
        bs3_curve_delete(c);
    }
    for (double u : {u_start(r), u_end(r)}) {
        bs3_curve c = bs3_curve_v_param_line(s, u);
        double t = turning(c);
        b = t > b ? t : b;
        bs3_curve_delete(c);
    }
    if (!omitted(u_angle))
        u_angle = a;
    if (!omitted(v_angle))
        v_angle = b;
}

double bs3_surface_max_size_to_param_line(bs3_surface s, position const &singular, double p, int, int direction) {
    need(s);
    bs3_curve c = direction == 0 ? bs3_curve_v_param_line(s, p) : bs3_curve_u_param_line(s, p);
    double d = bs3_curve_max_dist_to_point_bound(singular, c);
    bs3_curve_delete(c);
    return d;
}

double *bs3_surface_bispan_bezier(int i, int j, bs3_surface s, int &deg_u, int &deg_v) {
    surf_rec const *r = need(s);
    interval su = bs3_surface_span_range_u(i, s), sv = bs3_surface_span_range_v(j, s);
    if (su.empty() || sv.empty())
        return nullptr;
    double got = 0.0;
    bs3_surface piece = bs3_surface_subset(
        s, par_box(interval(su.start_pt(), su.end_pt()), interval(sv.start_pt(), sv.end_pt())), 0.0, got);
    if (piece == nullptr)
        return nullptr;
    surf_rec const *b = piece->rec;
    deg_u = r->pu;
    deg_v = r->pv;
    double *net = new double[(size_t)b->nu * b->nv * 4];
    for (int a = 0; a < b->nu; ++a)
        for (int c = 0; c < b->nv; ++c) {
            double w = sweight(b, a, c);
            double const *P = b->cp + (size_t)(a * b->nv + c) * 3;
            double *Q = net + (size_t)(a * b->nv + c) * 4;
            Q[0] = P[0] * w;
            Q[1] = P[1] * w;
            Q[2] = P[2] * w;
            Q[3] = w;
        }
    bs3_surface_delete(piece);
    return net;
}

// ---- checks

namespace {

double const angle_tol = 1e-6;
double const rel_tol = 1e-6;

struct sided {
    vector P, Su, Sv, Suu;
};

sided at(surf_rec const *s, double u, double v, int side) {
    double out[18];
    eval_surf(s, u, v, side, 0, 2, out);
    return {vector(out[0], out[1], out[2]), vector(out[3], out[4], out[5]), vector(out[6], out[7], out[8]),
            vector(out[9], out[10], out[11])};
}

// The checks of the u direction (dir names it in messages); v by the transposed record.
void check_dir(surf_rec const *r, char dir, bool found[11], bool say) {
    double tol = abs_tol();
    char line[160];
    // v samples: five in every v span.
    std::vector<double> vs;
    for (int kv = r->pv; kv < r->nv; ++kv)
        if (r->kv[kv + 1] > r->kv[kv])
            for (int m = 0; m < 5; ++m)
                vs.push_back(r->kv[kv] + (r->kv[kv + 1] - r->kv[kv]) * m / 4.0);
    if (r->form_u != form_open) {
        surf_rec open = *r;
        open.form_u = form_open;
        double gap = 0.0, turn = 0.0;
        for (double v : vs) {
            sided a = at(&open, u_start(r), v, 1), b = at(&open, u_end(r), v, -1);
            double g = (a.P - b.P).len();
            gap = g > gap ? g : gap;
            if (r->form_u == form_periodic) {
                double t = angle_between(a.Su, b.Su);
                turn = t > turn ? t : turn;
            }
        }
        if (gap > tol || turn > angle_tol) {
            found[bs3_check_closure] = true;
            if (say) {
                snprintf(line, sizeof line, "closure wrong in %c: boundaries %g apart\n", dir, gap);
                print(line);
            }
        }
    }
    // Coincident neighbours in u where the column does not collapse as a whole.
    for (int j = 0; j < r->nv && !found[bs3_check_coincident]; ++j) {
        double spread = 0.0;
        int hit = -1;
        for (int i = 1; i < r->nu; ++i) {
            double d = (pt(r, i, j) - pt(r, i - 1, j)).len();
            spread = d > spread ? d : spread;
            if (d <= tol && hit < 0)
                hit = i;
        }
        if (hit >= 0 && spread > tol) {
            found[bs3_check_coincident] = true;
            if (say) {
                snprintf(line, sizeof line, "control points coincide in %c at %d, %d\n", dir, hit - 1, j);
                print(line);
            }
        }
    }
    // Interior knot lines of continuity below 2.
    for (int i = r->pu + 1; i < r->nu;) {
        double t = r->ku[i];
        int m = 1;
        while (i + m < r->nu && r->ku[i + m] == t)
            ++m;
        i += m;
        int cont = r->pu - m;
        if (cont >= 2)
            continue;
        int code = 0;
        for (double v : vs) {
            sided a = at(r, t, v, -1), b = at(r, t, v, 1);
            int c = 0;
            vector na = a.Su * a.Sv, nb = b.Su * b.Sv;
            if ((a.P - b.P).len() > tol) {
                c = bs3_check_not_g0;
            } else if (na.len() > tol * tol && nb.len() > tol * tol && angle_between(na, nb) > angle_tol) {
                c = bs3_check_not_g1;
            } else if (na.len() > tol * tol && nb.len() > tol * tol && a.Su.len() > tol && b.Su.len() > tol) {
                // Normal curvature across the line from either side.
                unit_vector n = unit_of(na);
                double ka = (a.Suu % n) / (a.Su % a.Su), kb = (b.Suu % n) / (b.Su % b.Su);
                double big = fabs(ka) > fabs(kb) ? fabs(ka) : fabs(kb);
                if (fabs(ka - kb) > rel_tol * (1.0 + big))
                    c = (ka > 0.0) != (kb > 0.0) ? bs3_check_not_g2 : bs3_check_not_g2_size;
            }
            if (c != 0 && (code == 0 || c < code))
                code = c;
        }
        if (code != 0) {
            found[code] = true;
            if (say) {
                static char const *what[11] = {"", "", "", "", "", "", "", "not G0", "not G1", "not G2", "not G2"};
                snprintf(line, sizeof line, "%s along %c = %g\n", what[code], dir, t);
                print(line);
            }
        }
    }
}

}  // namespace

int bs3_surface_check_codes(bs3_surface s, int *codes, int max) {
    bool found[11] = {};
    bool say = check_output() != 0;
    if (s == nullptr) {
        found[bs3_check_no_curve] = true;
        if (say)
            print("no underlying bs3_surface\n");
    } else {
        check_dir(s->rec, 'u', found, say);
        surf_rec *t = transpose(s->rec);
        check_dir(t, 'v', found, say);
        free_surf(t);
    }
    int n = 0;
    for (int k = 2; k <= 10; ++k)
        if (found[k]) {
            if (codes != nullptr && n < max)
                codes[n] = k;
            ++n;
        }
    return n;
}

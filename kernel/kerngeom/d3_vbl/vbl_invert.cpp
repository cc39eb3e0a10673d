// The parameter polygon of a vertex blend and the inversion of the surface: which (u, v) a
// point has, first guessed from the approximation or a net of triangles over the polygon, then
// relaxed on the bounded surface.

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

double dot(par_vec const &a, par_vec const &b) { return a.u * b.u + a.v * b.v; }

par_vec pv(par_pos const &p) { return par_vec(p.u, p.v); }

par_pos lerp(par_pos const &a, par_pos const &b, double t) { return a + t * (b - a); }

// The nearest point of P on the triangle T0 T1 T2 and the parameters there from p0 p1 p2.
double triangle_foot(position const &P, position const &T0, position const &T1, position const &T2,
                     par_pos const &p0, par_pos const &p1, par_pos const &p2, int *at_corner, par_pos &uv) {
    vector const e1 = T1 - T0, e2 = T2 - T0, w = P - T0;
    vector const nrm = normalise(e1 * e2);
    vector const wp = w - (w % nrm) * nrm;
    double const a = e1 % e2, b = e1 % e1, c = e2 % e2;
    double const det = a * a - b * c;
    if (fabs(det) > resnor) {
        double s = ((wp % e2) * a - (wp % e1) * c) / det;
        double t = ((wp % e1) * a - (wp % e2) * b) / det;
        if (at_corner != nullptr && *at_corner == 0) {
            auto near = [](double x, double y) { return fabs(x) < resnor && fabs(y) < resnor; };
            if (near(s, t) || near(s, t - 1.0) || near(s - 1.0, t))
                *at_corner = 1;
        }
        if (s < 0.0) {
            t = t + s;
            s = 0.0;
        }
        if (t < 0.0) {
            s = s + t;
            t = 0.0;
        }
        if (s + t > 1.0) {
            double const f = s + t;
            s /= f;
            t /= f;
        }
        if (s + t < 0.0)
            s = t = 0.0;
        uv = p0 + s * (p1 - p0) + t * (p2 - p0);
        return (w - s * e1 - t * e2).len();
    }
    double const d0 = (P - T0).len(), d1 = (P - T1).len(), d2 = (P - T2).len();
    if (d0 <= d1 && d0 <= d2) {
        uv = p0;
        return d0;
    }
    if (d1 <= d2) {
        uv = p1;
        return d1;
    }
    uv = p2;
    return d2;
}

// The distance from P to the surface at q.
double dist_to(VBL_SURF const &S, position const &P, par_pos const &q) {
    position Q;
    S.eval(q, Q);
    return (P - Q).len();
}

// q itself when it lies in the polygon, else the nearest point of the polygon's sides. The
// test is strict: a descent given the slack of on_surface would leave by that much wherever
// the distance falls outwards.
par_pos into_polygon(VBL_SURF const &S, par_pos const &q) {
    bool inside = true;
    for (int i = 0; i < S.n() && inside; ++i) {
        par_pos const A = S.vertex(i - 1), B = S.vertex(i);
        par_vec const e = B - A;
        inside = e.u * (q.v - A.v) - e.v * (q.u - A.u) >= 0.0;
    }
    if (inside)
        return q;
    par_pos best = q;
    double best_d = HUGE_VAL;
    for (int i = 0; i < S.n(); ++i) {
        par_pos const A = S.vertex(i - 1), B = S.vertex(i);
        par_vec const e = B - A;
        double t = dot(q - A, e) / dot(e, e);
        t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
        par_pos const f = lerp(A, B, t);
        double const d = (q - f).len();
        if (d < best_d) {
            best_d = d;
            best = f;
        }
    }
    return best;
}

// The side whose line q lies on or next to, -1 for none.
int side_of(VBL_SURF const &S, par_pos const &q) {
    for (int i = 0; i < S.n(); ++i) {
        par_pos const A = S.vertex(i - 1), B = S.vertex(i);
        par_vec const e = B - A;
        double const c = (e.u * (q.v - A.v) - e.v * (q.u - A.u)) / e.len();
        if (fabs(c) < 1e-7)
            return i;
    }
    return -1;
}

// The nearest point of the surface to P along side k from the fraction t: Newton's steps on
// the squared distance along the side, held between its ends and halved until the distance
// falls; dist comes in as the distance at t and goes out as the distance at the fraction
// answered.
double along_side(VBL_SURF const &S, position const &P, int k, double t, double &dist) {
    par_pos const A = S.vertex(k - 1), B = S.vertex(k);
    par_vec const e = B - A;
    for (int it = 0; it < 100; ++it) {
        position Q;
        vector d1[2], d2[3];
        S.eval(lerp(A, B, t), Q, d1, d2);
        vector const w = Q - P, St = e.u * d1[0] + e.v * d1[1];
        vector const Stt = (e.u * e.u) * d2[0] + (2.0 * e.u * e.v) * d2[1] + (e.v * e.v) * d2[2];
        double const g = w % St, h = St % St + w % Stt;
        if (g == 0.0)
            break;
        double step = h > 0.0 ? -g / h : (g > 0.0 ? -0.1 : 0.1);
        step = step > 0.1 ? 0.1 : step < -0.1 ? -0.1 : step;
        bool moved = false;
        for (int j = 0; j < 40 && !moved; ++j, step *= 0.5) {
            double const next = t + step < 0.0 ? 0.0 : t + step > 1.0 ? 1.0 : t + step;
            if (next == t)
                break;
            double const d = dist_to(S, P, lerp(A, B, next));
            if (d <= dist) {
                moved = fabs(next - t) > 1e-15;
                t = next;
                dist = d;
            }
        }
        if (!moved)
            break;
    }
    return t;
}

// A descent of the distance from P over the polygon, from q at distance dist: Newton's step on
// the squared distance where its Hessian is positive, else down the gradient, cut back into
// the polygon and halved until the distance falls. Answers the foot, dist its distance; never
// farther than q.
par_pos descend_free(VBL_SURF const &S, position const &P, par_pos q, double &dist, double reach) {
    for (int it = 0; it < 100; ++it) {
        position Q;
        vector d1[2], d2[3];
        S.eval(q, Q, d1, d2);
        vector const w = Q - P;
        double const gu = w % d1[0], gv = w % d1[1];
        double const huu = d1[0] % d1[0] + w % d2[0], huv = d1[0] % d1[1] + w % d2[1],
                     hvv = d1[1] % d1[1] + w % d2[2];
        double const det = huu * hvv - huv * huv;
        par_vec step;
        if (huu > 0.0 && det > 0.0) {
            step = par_vec(-(hvv * gu - huv * gv) / det, -(huu * gv - huv * gu) / det);
        } else {
            double const g2 = gu * gu + gv * gv;
            if (!(g2 > 0.0))
                break;
            double const c = gu * gu * huu + 2.0 * gu * gv * huv + gv * gv * hvv;
            double const a = c > 0.0 ? g2 / c : 0.1 / sqrt(g2);
            step = par_vec(-a * gu, -a * gv);
        }
        double const L = step.len();
        if (L > reach)
            step = (reach / L) * step;
        bool moved = false;
        for (int h = 0; h < 40 && !moved; ++h, step = 0.5 * step) {
            par_pos const next = into_polygon(S, q + step);
            if ((next - q).len() < 1e-15)
                break;
            double const e = dist_to(S, P, next);
            if (e <= dist) {
                moved = (next - q).len() > 1e-13;
                q = next;
                dist = e;
                if (!moved)
                    break;
            }
        }
        if (!moved)
            break;
    }
    return q;
}

// The descent, and where it ends on a side, the nearest point along that side (and along its
// neighbour when that is an end), then the descent again, until neither gains.
par_pos descend(VBL_SURF const &S, position const &P, par_pos q, double &dist, double reach) {
    for (int round = 0; round < 8; ++round) {
        q = descend_free(S, P, q, dist, reach);
        int const k = side_of(S, q);
        if (k < 0)
            break;
        double const before = dist;
        par_pos const A = S.vertex(k - 1), B = S.vertex(k);
        par_vec const e = B - A;
        double t = dot(q - A, e) / dot(e, e);
        t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
        double on = dist_to(S, P, lerp(A, B, t));
        t = along_side(S, P, k, t, on);
        int const next = t == 0.0 ? k - 1 : t == 1.0 ? k + 1 : -1;
        par_pos f = lerp(A, B, t);
        if (next != -1) {
            double const u = along_side(S, P, next, t == 0.0 ? 1.0 : 0.0, on);
            f = lerp(S.vertex(next - 1), S.vertex(next), u);
        }
        if (!(on <= before))
            break;
        bool const same = (f - q).len() < 1e-15;
        q = f;
        dist = on;
        if (same)
            break;
    }
    return q;
}
}  // namespace

// ---- the polygon

interval VBL_SURF::vbl_param_range_u() const {
    if (n_ <= 0)
        return interval();
    return interval(vertex(n_ / 2).u, 1.0);
}

interval VBL_SURF::vbl_param_range_v() const {
    if (n_ <= 0)
        return interval();
    double const v = vertex(n_ / 4).v;
    return interval(-v, v);
}

par_box VBL_SURF::vbl_param_range() const {
    if (n_ <= 0)
        return par_box();
    return par_box(vbl_param_range_u(), vbl_param_range_v());
}

int VBL_SURF::on_surface(par_pos const &uv) const {
    double const r2 = uv.u * uv.u + uv.v * uv.v;
    if (1.0 + 2.0 * resnor > r2)
        return 1;
    if (1.0 / (cos_angle_ * cos_angle_) + 2.0 * resnor < r2)
        return 0;
    interval const I = v_range_for_u(uv.u);
    if (I.empty())
        return 0;
    return uv.v < I.end_pt() + resnor && uv.v > I.start_pt() - resnor ? 1 : 0;
}

int VBL_SURF::v_for_u_on_i(int i, double u, double &v, double &t) const {
    par_pos const A = vertex(i - 1), B = vertex(i);
    double const d = u - A.u, e = B.u - A.u;
    if (fabs(e) <= resnor) {
        if (fabs(d) > resnor)
            return 0;
        v = null;
        return 1;
    }
    double f = d / e;
    if (f < -resnor || f > 1.0 + resnor)
        return 0;
    f = f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f;
    v = A.v + f * (B.v - A.v);
    if (!is_null_ref(t))
        t = f;
    return 1;
}

int VBL_SURF::u_for_v_on_i(int i, double v, double &u, double &t) const {
    par_pos const A = vertex(i - 1), B = vertex(i);
    double const d = v - A.v, e = B.v - A.v;
    if (fabs(e) <= resnor) {
        if (fabs(d) > resnor)
            return 0;
        u = null;
        return 1;
    }
    double f = d / e;
    if (f < -resnor || f > 1.0 + resnor)
        return 0;
    f = f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f;
    u = A.u + f * (B.u - A.u);
    if (!is_null_ref(t))
        t = f;
    return 1;
}

interval VBL_SURF::v_range_for_u(double u) const {
    for (int i = 0; i < n_; ++i) {
        double v = 0.0;
        if (!v_for_u_on_i(i, u, v, NULL_REF))
            continue;
        if (v == null)
            v = sin_angle / cos_angle_;
        return interval(-v, v);
    }
    return interval();
}

interval VBL_SURF::u_range_for_v(double v) const {
    double held = null;
    for (int i = 0; i < n_; ++i) {
        double u = 0.0, t = 0.0;
        if (!u_for_v_on_i(i, v, u, t))
            continue;
        if (u == null) {
            double const h = sin_angle / cos_angle_;
            return interval(-h, h);
        }
        if (held == null) {
            held = u;
            if (t > 1.0 - resnor) {
                // Through corner i without turning: side i + 1 would give the same point.
                double const d1 = vertex(i).v - vertex(i - 1).v, d2 = vertex(i + 1).v - vertex(i).v;
                if (d1 * d2 > 0.0)
                    ++i;
            }
            continue;
        }
        return interval(held, u);
    }
    return interval();
}

int VBL_SURF::vbl_sector(par_pos const &uv) const {
    double const r2 = uv.u * uv.u + uv.v * uv.v;
    if (fabs(r2) < resnor)
        return 0;
    double const f = (uv.u / sqrt(r2)) / cos_angle_;
    int const n = n_;
    if (uv.v > 0.0) {
        if (f >= vertex(0).u)
            return 0;
        if (f <= vertex(n / 2 - 1).u)
            return n / 2;
        for (int i = 1; i <= n / 2 - 1; ++i)
            if (vertex(i - 1).u >= f && f > vertex(i).u)
                return i;
        return -1;
    }
    int const m = (n + 1) / 2;
    if (f <= vertex(m).u)
        return m;
    if (f >= vertex(n - 1).u)
        return 0;
    for (int i = m; i <= n - 2; ++i)
        if (vertex(i).u <= f && f < vertex(i + 1).u)
            return i + 1;
    return -1;
}

double VBL_SURF::vbl_side_fraction(par_pos const &uv, int k) const {
    par_pos const A = vertex(k - 1), B = vertex(k);
    par_vec const q(A.v, -A.u);
    return dot(pv(uv), q) / dot(pv(B), q);
}

// ---- the first guess

par_pos VBL_SURF::param_guess(position const &P, int &at_corner) const {
    _ensure_bounds();
    int *const flag = is_null_ref(at_corner) ? nullptr : &at_corner;
    int const n = n_;
    if (sur_data != nullptr) {
        bool net = false;
        for (int i = 0; i < n && !net; ++i) {
            double const d2 = (P - B(i).C1()).len_sq();
            if (d2 < 100.0 * resnor * resnor) {
                if (flag)
                    *flag = 1;
                return vertex(i);
            }
            // Near a collapsed side the approximation cannot tell its points apart.
            if (B(i).degenerate() && fitol_data * fitol_data > d2)
                net = true;
        }
        if (!net) {
            par_pos uv = bs3_surface_estimate_param(P, sur_data);
            if (!on_surface(uv)) {
                int const k = vbl_sector(uv);
                if (k >= 0) {
                    double const x = vbl_side_fraction(uv, k);
                    uv = lerp(vertex(k - 1), vertex(k), x);
                }
            }
            return uv;
        }
    }
    if (!_got_centre()) {
        position c;
        _eval_no_offset(par_pos(0.0, 0.0), c, nullptr, nullptr);
        _centre() = c;
        for (int j = 0; j < n; ++j) {
            par_pos const h = vertex(j);
            position hp;
            _eval_no_offset(par_pos(0.5 * h.u, 0.5 * h.v), hp, nullptr, nullptr);
            B(j).half_C1() = hp;
        }
        _got_centre() = 1;
    }
    double best = d3_large_value;
    par_pos result(0.0, 0.0);
    auto attempt = [&](position const &T0, position const &T1, position const &T2, par_pos const &p0,
                       par_pos const &p1, par_pos const &p2, bool tie) {
        par_pos uv;
        double const d = triangle_foot(P, T0, T1, T2, p0, p1, p2, flag, uv);
        if (best - resnor > d || (tie && d - resnor < best)) {
            best = d;
            result = uv;
            return true;
        }
        return false;
    };
    par_pos const O(0.0, 0.0);
    position const centre = _centre();
    for (int s = 0; s < n; ++s) {
        par_pos const A = vertex(s - 1), Bc = vertex(s);
        par_pos const M = lerp(A, Bc, 0.5), MA(0.5 * A.u, 0.5 * A.v), MB(0.5 * Bc.u, 0.5 * Bc.v);
        BDY_GEOM &side = B(s);
        position const hA = B(s - 1).half_C1(), hB = side.half_C1();
        attempt(centre, hB, hA, O, MB, MA, false);
        if (!side.degenerate()) {
            attempt(hB, side.C1(), side.C_mid(), MB, Bc, M, false);
            attempt(hB, side.C_mid(), hA, MB, M, MA, false);
            attempt(hA, side.C_mid(), side.C0(), MA, M, A, false);
        } else if (attempt(hB, side.C_mid(), hA, MB, M, MA, true)) {
            // The whole side is one point: stretch the strip's triangle over the trapezoid
            // MA, A, B, MB.
            par_pos const D = lerp(MA, MB, 0.5);
            par_vec const w = MB - MA, e = M - D;
            double const x = dot(result - D, w), k = dot(result - D, e);
            double const r = (MA - D).len(), h = (A - M).len(), g = (1.0 - k) * r;
            if (fabs(g) > resnor)
                result = D + (k / dot(e, e)) * e + (((g + k * h) / g) * x / dot(w, w)) * w;
            else
                result = M;
        }
    }
    return result;
}

// ---- relaxation across the sides

int VBL_SURF::bdy_relax(position const &P, double &t, int &side) const {
    _ensure_bounds();
    int const n = n_;
    int const start_side = side;
    double const start_t = t;
    bool const start_deg = B(start_side).degenerate() != 0;
    bool went_back = false, went_forward = false, accepted = false;
    for (int pass = 0; pass < n && !accepted; ++pass) {
        t = B(side).param(P, t);
        if (t < -resnor) {
            if (went_forward) {
                accepted = true;
                break;
            }
            bool const left_deg = B(side).degenerate() != 0;
            int k = 0;
            do
                side = (side + n - 1) % n;
            while (B(side).degenerate() && ++k < n);
            t = 1.0;
            if (!left_deg)
                went_back = true;
            went_forward = false;
        } else if (t > 1.0 + resnor) {
            if (went_back) {
                accepted = true;
                break;
            }
            bool const left_deg = B(side).degenerate() != 0;
            int k = 0;
            do
                side = (side + 1) % n;
            while (B(side).degenerate() && ++k < n);
            t = 0.0;
            went_back = false;
            if (!left_deg)
                went_forward = true;
        } else {
            accepted = true;
        }
    }
    if (!accepted)
        return 0;
    t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    if (start_deg) {
        // The collapsed side's point is reported on its own side.
        if ((t == 0.0 && side == (start_side + 1) % n) || (t == 1.0 && side == (start_side + n - 1) % n)) {
            side = start_side;
            t = start_t;
        }
    }
    return 1;
}

// ---- inversion

par_pos VBL_SURF::vbl_invert(position const &P, par_pos const &guess, int exact) const {
    int at_corner = 0;
    par_pos uv = param_guess(P, at_corner);
    bool const have_guess = !is_null_ref(guess);
    if (at_corner && have_guess && (singular_u(guess.u) || singular_v(guess.v)) && (uv - guess).len() >= resabs) {
        position G;
        eval(guess, G);
        if (same_point(G, P, resabs))
            uv = guess;
    }
    if (at_corner)
        return uv;
    if (have_guess)
        uv = guess;

    // The relaxation works on a spline over this definition. A spline takes a use of what it
    // holds and frees it at its last: a definition that nobody holds yet lends a copy.
    par_pos volatile out_u(uv);
    EXCEPTION_BEGIN
        spline *volatile sp = nullptr;
        BOUNDED_SURFACE *volatile bsf = nullptr;
        SVEC *volatile sv = nullptr;
    EXCEPTION_TRY
        VBL_SURF *def = use_count() > 0 ? const_cast<VBL_SURF *>(inv_surf) : static_cast<VBL_SURF *>(inv_surf->copy());
        {
            std::unique_ptr<VBL_SURF> hold(use_count() > 0 ? nullptr : def);
            sp = new spline(def);
            hold.release();
        }
        bsf = BSF_make_bounded_surface(sp, vbl_param_range());
        sv = new SVEC(bsf, uv, 99, 99);
        SVEC &s = *sv;
        s.relax(P, 1);
        par_pos r = s.uv();
        if (!on_surface(r)) {
            int k = vbl_sector(r);
            if (k >= 0) {
                double t = vbl_side_fraction(r, k);
                bdy_relax(P, t, k);
                r = lerp(vertex(k - 1), vertex(k), t);
                s.overwrite(r, 99, 99);
                s.relax(P, 1);
                if (on_surface(s.uv()))
                    r = s.uv();
            }
        }
        if (!have_guess) {
            // The relaxation from the first guess finds a stationary point of the distance, not
            // always the nearest: it may stop on a side, or at an interior minimum that is not
            // the least. A grid over the polygon (its sides included) leads to every basin it
            // can tell apart: a descent held inside the polygon starts from each sample nearer
            // than its neighbours, and the nearest foot is kept.
            double best = on_surface(r) ? dist_to(*this, P, r) : HUGE_VAL;
            int const m = 16;
            par_box const whole = vbl_param_range();
            // A step of the descent stays within about a cell, so that it keeps to the basin
            // it starts in.
            double const reach = 1.5 * whole.u_range().length() / m;
            auto start_from = [&](par_pos const &q, double e) {
                par_pos const f = descend(*this, P, q, e, reach);
                if (e < best - resabs * resabs) {
                    best = e;
                    r = f;
                }
            };
            std::vector<double> d((size_t)(m + 1) * (m + 1), HUGE_VAL);
            std::vector<par_pos> at(d.size(), par_pos(0.0, 0.0));
            for (int i = 0; i <= m; ++i) {
                double const u = whole.u_range().interpolate(i / (double)m);
                interval const vr = v_range_for_u(u);
                if (vr.empty())
                    continue;
                for (int j = 0; j <= m; ++j) {
                    // Each column's samples spread over the polygon's own range there, so that
                    // its ends lie on the sides.
                    size_t const k = (size_t)i * (m + 1) + j;
                    at[k] = par_pos(u, vr.interpolate(j / (double)m));
                    d[k] = dist_to(*this, P, at[k]);
                }
            }
            for (int i = 0; i <= m; ++i)
                for (int j = 0; j <= m; ++j) {
                    size_t const k = (size_t)i * (m + 1) + j;
                    if (!(d[k] < HUGE_VAL))
                        continue;
                    bool least = true;
                    for (int a = -1; a <= 1 && least; ++a)
                        for (int b = -1; b <= 1 && least; ++b) {
                            int const ii = i + a, jj = j + b;
                            if ((a == 0 && b == 0) || ii < 0 || ii > m || jj < 0 || jj > m)
                                continue;
                            size_t const kk = (size_t)ii * (m + 1) + jj;
                            // Ties go to the first of the two, so that a flat run gives one start.
                            if (d[kk] < d[k] || (d[kk] == d[k] && kk < k))
                                least = false;
                        }
                    if (!least)
                        continue;
                    start_from(at[k], d[k]);
                }
            // A basin can be narrower than a cell where a side meets a collapsed one: each side
            // is sampled more finely on its own, ends included, and its nearest samples start
            // descents too.
            int const ms = 2 * m;
            std::vector<double> ds((size_t)ms + 1);
            // Samples along the segment from A to B; each nearer than both its neighbours
            // starts a descent.
            auto start_along = [&](par_pos const &A, par_pos const &Bc) {
                for (int j = 0; j <= ms; ++j)
                    ds[(size_t)j] = dist_to(*this, P, lerp(A, Bc, j / (double)ms));
                for (int j = 0; j <= ms; ++j) {
                    size_t const k = (size_t)j;
                    if ((j > 0 && !(ds[k] < ds[k - 1])) || (j < ms && ds[k + 1] < ds[k]))
                        continue;
                    start_from(lerp(A, Bc, j / (double)ms), ds[k]);
                }
            };
            for (int i = 0; i < n_; ++i) {
                if (B(i).degenerate())
                    continue;
                par_pos const A = vertex(i - 1), Bc = vertex(i);
                start_along(A, Bc);
            }
            // Next to a collapsed side the surface is pressed together along it: rows parallel
            // to that side, close to it, start descents from their nearest samples as well.
            for (int i = 0; i < n_; ++i) {
                if (!B(i).degenerate())
                    continue;
                par_pos const A = vertex(i - 1), Bc = vertex(i);
                for (double depth : {0.002, 0.01, 0.03}) {
                    double const f = 1.0 - depth;
                    start_along(par_pos(f * A.u, f * A.v), par_pos(f * Bc.u, f * Bc.v));
                }
            }
            s.overwrite(r, 99, 99);
        }
        if (exact && (P - s.P()).len_sq() > resabs * resabs) {
            s.overwrite(null, null, 99, 99);
            s.parametrise(P);
            if (!s.uv_unset() && (P - s.P()).len_sq() < resabs * resabs)
                r = s.uv();
        }
        out_u.u = r.u;
        out_u.v = r.v;
    EXCEPTION_CATCH(true)
        delete sv;
        delete bsf;
        delete sp;
    EXCEPTION_END
    return par_pos(out_u.u, out_u.v);
}

par_pos VBL_SURF::param(position const &P, par_pos const &guess) const {
    _ensure_bounds();
    return vbl_invert(P, guess, 1);
}

void VBL_SURF::point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                          par_pos const &guess, par_pos &param_out) const {
    _ensure_bounds();
    par_pos const uv = vbl_invert(P, guess, 0);
    if (!is_null_ref(param_out))
        param_out = uv;
    bool const want_normal = !is_null_ref(normal);
    position F;
    vector d1[2];
    eval(uv, F, want_normal ? d1 : nullptr, nullptr);
    if (!is_null_ref(foot))
        foot = F;
    if (want_normal)
        normal = normalise(d1[0] * d1[1]);
    if (!is_null_ref(curv))
        eval_prin_curv(uv, curv.dir1, curv.cur1, curv.dir2, curv.cur2);
}

int VBL_SURF::test_point_tol(position const &P, double tol, par_pos const &guess, par_pos &param_out) const {
    position foot;
    point_perp(P, foot, NULL_REF, NULL_REF, guess, param_out);
    double const t = tol > resabs ? tol : resabs;
    return (P - foot).len() < t ? 1 : 0;
}

unit_vector VBL_SURF::point_outdir(position const &P, par_pos const &guess) const {
    par_pos const first = param(P, guess);
    par_pos uv = first;
    unit_vector n = eval_normal(uv);
    // Towards the centre until a normal exists, a bounded number of times.
    int steps = 0;
    for (; n.len_sq() < resnor && steps < 200; ++steps) {
        uv = par_pos(0.95 * uv.u, 0.95 * uv.v);
        n = eval_normal(uv);
    }
    if (n.len_sq() < resnor && sur_data != nullptr)
    {
        position Q;
        vector d[2];
        bs3_surface_eval(first, sur_data, Q, d, nullptr);
        return normalise(d[0] * d[1]);
    }
    return n;
}

par_vec VBL_SURF::param_unitvec(unit_vector const &d, par_pos const &uv) const {
    vector d1[2];
    eval(uv, NULL_REF, d1, nullptr);
    vector const &Pu = d1[0], &Pv = d1[1];
    vector const N = Pu * Pv;
    double const N2 = N.len_sq();
    if (N2 > resnor * resnor)
        return par_vec(((d * Pv) % N) / N2, ((Pu * d) % N) / N2);
    // A collapsed point: along the radial derivative.
    vector const W = uv.u * Pu + uv.v * Pv;
    double const Wd = W % d;
    if ((W * d).len() == 0.0 || Wd == 0.0)
        return par_vec(0.0, 0.0);
    return par_vec(uv.u / Wd, uv.v / Wd);
}

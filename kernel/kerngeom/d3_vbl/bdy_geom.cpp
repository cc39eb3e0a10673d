/*
 * Holds the shared machinery for one side of a vertex blend: its corner data, its cached
 * evaluations and the inversion of a point to a side parameter. The blend first runs set_bounds
 * and set_fullness, which fix the corner directions and normals; then set_s and set_t choose the
 * two places and prepare fills the caches through the kind's virtual evaluators. Ds, Dt and their
 * field forms combine those caches with the neighbouring side's cross field, so that neighbour
 * must be up to date as well. Evaluation and inversion both move the single current l that P, Pl
 * and N answer for.
 */
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"

#include <math.h>

#include "kernel/kernutil/vector/constants.h"

namespace {

vector const zero_vec(0.0, 0.0, 0.0);

vector unit_of(vector const &v) { return normalise(v); }

}  // namespace

// ---- construction

void BDY_GEOM::_initialize(int cross_curve, double fullness, int smooth0, int smooth1, unit_vector const &magic) {
    cross_curve_ = cross_curve;
    fullness_ = fullness;
    smooth0_ = smooth0;
    smooth1_ = smooth1;
    // A missing magic is kept as the zero vector, which set_bounds recognises by its length and
    // replaces on a cross-curve side.
    if (is_null_ref(magic))
        magic_ = unit_vector(0.0, 0.0, 0.0);
    else
        magic_ = magic;
    l_ = 0.0;
    prepared_level = -1;
    s_cache = nullptr;
    t_cache = nullptr;
    sine_ = cosine_ = sine_1_ = cosine_1_ = 0.0;
    vertex_ = par_pos(0.0, 0.0);
    C0_ = C1_ = C_mid_ = position(0.0, 0.0, 0.0);
    D0_ = D1_ = DD0_ = DD1_ = zero_vec;
    D0_quad = D1_quad = zero_vec;
    N0 = N1 = zero_vec;
    concave0_ = concave1_ = 0;
    fullness0 = fullness1 = 0.0;
    cross0 = cross0_s = cross0_ss = zero_vec;
    cross1 = cross1_t = cross1_tt = zero_vec;
    half_C1_ = position(0.0, 0.0, 0.0);
    l1_ = l2_ = par_dir();
    uvp_ = par_pos(0.0, 0.0);
    corner_twist_differs = 0;
    zero_twist0 = zero_twist1 = 0;
    b_ = bu_ = bv_ = buu_ = buv_ = bvv_ = 0.0;
    Q_ = Qs_ = Qt_ = Qss_ = Qst_ = Qtt_ = zero_vec;
}

BDY_GEOM::BDY_GEOM(int cross_curve, double fullness, int smooth0, int smooth1, unit_vector const &magic) {
    _initialize(cross_curve, fullness, smooth0, smooth1, magic);
}

BDY_GEOM::BDY_GEOM(BDY_GEOM const &other) {
    _initialize(other.cross_curve_, other.fullness_, other.smooth0_, other.smooth1_, other.magic_);
}

BDY_GEOM::~BDY_GEOM() {
    if (t_cache != s_cache)
        delete t_cache;
    delete s_cache;
}

void BDY_GEOM::replace(BDY_GEOM *&slot) const {
    // Copying before deleting lets the slot hold this very side.
    BDY_GEOM *made = copy();
    delete slot;
    slot = made;
}

int BDY_GEOM::continuity() const { return corner_twist_differs ? 1 : 2; }

vector BDY_GEOM::Nll() { return zero_vec; }

unit_vector BDY_GEOM::_compute_magic() { return normalise(N0 * N1); }

BDY_GEOM &BDY_GEOM::operator*=(transf const &t) {
    magic_ *= t;
    return *this;
}

// ---- evaluation

void BDY_GEOM::set_l(double l) {
    l_ = l;
    _set_l();
}

void BDY_GEOM::set_s(double s) {
    if (s_cache == nullptr) {
        s_cache = new BDY_CACHE;
        // Until set_t is called both ends share one object, so setting s also moves t: s = 0.3
        // reads back as t = 0.7.
        if (t_cache == nullptr)
            t_cache = s_cache;
    }
    s_cache->l = s;
    prepared_level = -1;
}

void BDY_GEOM::set_t(double t) {
    // Split from the shared cache first, or storing t would overwrite s. The test also holds when
    // both pointers are null, so set_t may come before set_s.
    if (t_cache == s_cache)
        t_cache = new BDY_CACHE;
    t_cache->l = 1.0 - t;
    prepared_level = -1;
}

void BDY_GEOM::_transfer(int n, BDY_CACHE &c, int normals) {
    c.P = P();
    if (normals)
        c.N = N();
    if (n >= 1) {
        c.Pl = Pl();
        if (normals)
            c.Nl = Nl();
    }
    if (n >= 2) {
        c.Pll = Pll();
        if (normals)
            c.Nll = Nll();
    }
}

void BDY_GEOM::prepare(int n) {
    if (prepared_level >= n)
        return;
    set_l(s_cache->l);
    // One shared evaluation serves both ends and needs normals if either is smooth; separate
    // caches follow their own end's flag.
    int normals = t_cache == s_cache ? (smooth0_ || smooth1_) : smooth0_;
    _prepare_l(n, normals);
    _transfer(n, *s_cache, normals);
    if (t_cache != s_cache) {
        set_l(t_cache->l);
        _prepare_l(n, smooth1_);
        _transfer(n, *t_cache, smooth1_);
    }
    prepared_level = n;
    _get_boundary_data(n);
}

void BDY_GEOM::_end_field(double f, vector const &K, vector const &Nv, vector const &Np, vector const &Npp, int n,
                          vector &F, vector &F1, vector &F2) {
    // K stays fixed along the side, so X is differentiated through N alone: Y and Z are its first
    // and second derivatives, k and q those of its length L, and W / (L * L) is the derivative of
    // X / L. For example K = (0,0,1), N = (1,0,0) and f = 3 give X = (0,1,0) and F = (0,3,0).
    vector const X = K * Nv;
    double const L = X.len();
    if (L >= resnor) {
        F = (f / L) * X;
        if (n >= 1) {
            vector const Y = K * Np;
            double const k = (Y % X) / L;
            vector const W = L * Y - k * X;
            F1 = (f / (L * L)) * W;
            if (n >= 2) {
                vector const Z = K * Npp;
                double const q = ((Y % Y + Z % X) * L - k * (Y % X)) / (L * L);
                F2 = (f / (L * L * L)) * ((L * Z - q * X) * L - 2.0 * k * W);
            }
        }
        return;
    }
    // N is parallel to the corner normal: the direction comes from the first derivative, and
    // where that vanishes too there is no direction and the field is zero.
    F = zero_vec;
    if (n >= 1) {
        vector const Y = K * Np;
        double const M = Y.len();
        F1 = zero_vec;
        if (M >= resnor)
            F = (f / M) * Y;
        if (n >= 2) {
            F2 = zero_vec;
            if (M >= resnor) {
                vector const Z = K * Npp;
                F1 = (f / (M * M * M)) * (M * M * Z - (Z % Y) * Y);
            }
        }
    }
}

void BDY_GEOM::_get_boundary_data(int n) {
    if (!cross_curve_ || magic_const())
        return;
    if (smooth0_)
        _end_field(fullness0, N0, s_cache->N, s_cache->Nl, s_cache->Nll, n, cross0, cross0_s, cross0_ss);
    // t runs against l, so the first derivative changes sign and the second does not.
    if (smooth1_)
        _end_field(fullness1, N1, t_cache->N, -t_cache->Nl, t_cache->Nll, n, cross1, cross1_t, cross1_tt);
}

// ---- set-up

void BDY_GEOM::set_bounds(int i, double alpha, double cos_alpha, vector const &prev_tangent,
                          vector const &next_tangent) {
    double const a = 2.0 * i * alpha, a1 = a - alpha;
    sine_ = sin(a);
    cosine_ = cos(a);
    sine_1_ = sin(a1);
    cosine_1_ = cos(a1);
    // The corner belongs to a regular polygon whose sides touch the unit circle. For n = 4 alpha
    // is 45 degrees, so side 0 has a1 = -45 degrees and vertex (1, -1), and side 1 has (1, 1).
    // Components within rounding of zero are then made exactly zero.
    double vu = cosine_1_ / cos_alpha, vv = sine_1_ / cos_alpha;
    if (!(fabs(vu) > resnor))
        vu = 0.0;
    if (!(fabs(vv) > resnor))
        vv = 0.0;
    vertex_ = par_pos(vu, vv);

    set_l(0.5);
    C_mid_ = P();

    set_l(0.0);
    _prepare_l(2, 1);
    C0_ = P();
    // Side i - 1 arrives at this corner, so its tangent is reversed to lead away from it; side i +
    // 1 already leaves the second corner and keeps its sign.
    D0_ = -prev_tangent;
    DD0_ = smooth0_ ? _Xderiv(D0_) : zero_vec;
    D0_quad = DD0_;
    if (smooth0_ || smooth1_)
        N0 = N();
    concave0_ = unit_of(Pll()) % unit_of(D0_) > resnor ? 1 : 0;

    set_l(1.0);
    _prepare_l(2, 1);
    C1_ = P();
    D1_ = next_tangent;
    DD1_ = smooth1_ ? -_Xderiv(D1_) : zero_vec;
    D1_quad = DD1_;
    if (smooth0_ || smooth1_)
        N1 = N();
    concave1_ = unit_of(Pll()) % unit_of(D1_) > resnor ? 1 : 0;

    if (!cross_curve_) {
        // With this term the DD0_ parts cancel at s = 1 and the vector A in Ds_field ends at D0_ -
        // (C1_ - C0_); a cross-curve side ends at D0_ itself.
        D0_quad += C1_ - C0_;
        D1_quad -= C1_ - C0_;
    } else {
        if (magic_ % magic_ < 0.5)
            magic_ = _compute_magic();
        if (magic_ % D0_ < 0.0)
            magic_ = -magic_;
    }
}

void BDY_GEOM::set_fullness(double f0, double f1) {
    if (magic_const() || (!smooth0_ && !smooth1_)) {
        cross0 = f0 * magic_;
        cross1 = f1 * magic_;
        return;
    }
    // The first end's field follows N0 x N and the second's N1 x N, which point opposite ways
    // across the side, so one magnitude must be negated. With N0 = (1,0,0), N1 = (0,1,0) and magic
    // (0,0,1), m is 1 and fullness1 = -f1 turns N1 x N0 = (0,0,-1) back onto magic. A negative m
    // swaps which end is negated.
    double const m = normalise(N0 * N1) % magic_;
    if (m < -resnor) {
        fullness0 = -f0;
        fullness1 = f1;
    } else {
        fullness0 = f0;
        fullness1 = -f1;
    }
    if (!smooth0_)
        cross0 = f0 * magic_;
    if (!smooth1_)
        cross1 = f1 * magic_;
}

// ---- cross-boundary derivatives

namespace {

// B, its first derivatives (along this side's own parameter and across) and its second
// derivatives (own-own, across-own, across-across), with the component along n removed when the
// end is smooth.
void project_field(int smooth, vector const &n, vector const &n1, vector const &n2, vector const &B,
                   vector const &B_s, vector const &B_t, vector const &B_ss, vector const &B_ts, vector const &B_tt,
                   vector &D, vector *Dd, vector *Ddd) {
    if (!smooth) {
        D = B;
        if (Dd) {
            Dd[0] = B_s;
            Dd[1] = B_t;
            if (Ddd) {
                Ddd[0] = B_ss;
                Ddd[1] = B_ts;
                Ddd[2] = B_tt;
            }
        }
        return;
    }
    // n is taken to be of unit length. It varies along the side's own parameter but not across, so
    // only the own and mixed derivatives carry n1 or n2 terms. B = (1,2,3) with n = (0,0,1) gives
    // beta 3 and D = (1,2,0).
    double const beta = B % n;
    D = B - beta * n;
    if (Dd) {
        double const beta_s = B_s % n + B % n1;
        Dd[0] = B_s - beta_s * n - beta * n1;
        Dd[1] = B_t - (B_t % n) * n;
        if (Ddd) {
            double const beta_ss = B_ss % n + 2.0 * (B_s % n1) + B % n2;
            Ddd[0] = B_ss - beta_ss * n - 2.0 * beta_s * n1 - beta * n2;
            Ddd[1] = B_ts - (B_ts % n + B_t % n1) * n - (B_t % n) * n1;
            Ddd[2] = B_tt - (B_tt % n) * n;
        }
    }
}

}  // namespace

void BDY_GEOM::Ds_field(BDY_GEOM &prev, vector &D, vector *Dd, vector *Ddd) {
    double const s = s_cache->l;
    vector const A = D0_ + s * DD0_ - (s * s) * D0_quad;
    vector const A_s = DD0_ - (2.0 * s) * D0_quad;
    vector const A_ss = -2.0 * D0_quad;
    // prev's t is this side's across parameter, so s * G differentiated across gives s * G_t, and
    // the mixed derivative is G_t.
    vector const &G = prev.cross1, &G_t = prev.cross1_t, &G_tt = prev.cross1_tt;
    project_field(smooth0_, s_cache->N, s_cache->Nl, s_cache->Nll, A + s * G, A_s + G, s * G_t, A_ss, G_t, s * G_tt,
                  D, Dd, Ddd);
}

void BDY_GEOM::Ds(BDY_GEOM &prev, vector &D, vector &Dd, vector &Ddd) {
    bool const want_d = !is_null_ref(Dd), want_dd = want_d && !is_null_ref(Ddd);
    if (zero_twist0 && cross_curve_ && !prev.cross_curve_) {
        D = D0_;
        if (want_d)
            Dd = zero_vec;
        if (want_dd)
            Ddd = zero_vec;
        return;
    }
    double const s = s_cache->l;
    vector const &G = prev.cross1;
    vector const B = D0_ + s * DD0_ - (s * s) * D0_quad + s * G;
    vector const B_s = DD0_ - (2.0 * s) * D0_quad + G;
    vector const B_ss = -2.0 * D0_quad;
    vector d[2], dd[3];
    project_field(smooth0_, s_cache->N, s_cache->Nl, s_cache->Nll, B, B_s, zero_vec, B_ss, zero_vec, zero_vec, D,
                  want_d ? d : nullptr, want_dd ? dd : nullptr);
    if (want_d)
        Dd = d[0];
    if (want_dd)
        Ddd = dd[0];
}

void BDY_GEOM::Dt_field(BDY_GEOM &next, vector &D, vector *Dd, vector *Ddd) {
    double const t = 1.0 - t_cache->l;
    vector const A = D1_ + t * DD1_ - (t * t) * D1_quad;
    vector const A_t = DD1_ - (2.0 * t) * D1_quad;
    vector const A_tt = -2.0 * D1_quad;
    vector const &G = next.cross0, &G_s = next.cross0_s, &G_ss = next.cross0_ss;
    project_field(smooth1_, t_cache->N, -t_cache->Nl, t_cache->Nll, A + t * G, A_t + G, t * G_s, A_tt, G_s, t * G_ss,
                  D, Dd, Ddd);
}

void BDY_GEOM::Dt(BDY_GEOM &next, vector &D, vector &Dd, vector &Ddd) {
    bool const want_d = !is_null_ref(Dd), want_dd = want_d && !is_null_ref(Ddd);
    if (zero_twist1 && cross_curve_ && !next.cross_curve_) {
        D = D1_;
        if (want_d)
            Dd = zero_vec;
        if (want_dd)
            Ddd = zero_vec;
        return;
    }
    double const t = 1.0 - t_cache->l;
    vector const &G = next.cross0;
    vector const B = D1_ + t * DD1_ - (t * t) * D1_quad + t * G;
    vector const B_t = DD1_ - (2.0 * t) * D1_quad + G;
    vector const B_tt = -2.0 * D1_quad;
    vector d[2], dd[3];
    project_field(smooth1_, t_cache->N, -t_cache->Nl, t_cache->Nll, B, B_t, zero_vec, B_tt, zero_vec, zero_vec, D,
                  want_d ? d : nullptr, want_dd ? dd : nullptr);
    if (want_d)
        Dd = d[0];
    if (want_dd)
        Ddd = dd[0];
}

// ---- inversion

int BDY_GEOM::_param(position const &X, double guess) {
    double lam = guess < 0.0 ? 0.0 : guess > 1.0 ? 1.0 : guess;
    int outside = guess < 0.0 || guess > 1.0;
    double best = 1e37, step = 1.0, delta = 0.0, lam_best = lam;
    int cuts = 0, counted = 0;
    for (;;) {
        set_l(lam);
        _prepare_l(2, 0);
        vector const R = X - P();
        vector const T = Pl();
        vector const T2 = Pll();
        double const L = T.len();
        // A stationary point of the side gives no direction to follow.
        if (L < resnor)
            return 0;
        vector const U = T / L;
        // e is the offset of X along the tangent, zero at a perpendicular foot; d is minus its
        // derivative in l, so e / d is the Newton step. On P = (2l,0,0) with X = (1,5,0) and guess
        // 0, e = 1 and d = 2 give l = 0.5, where e is 0.
        double const e = R % U;
        if (e * e < best) {
            lam_best = lam;
            best = e * e;
            if (e * e < resabs * resabs)
                return 1;
            vector const Ud = (L * L * T2 - (T % T2) * T) / (L * L * L);
            double const d = U % T - Ud % R;
            if (fabs(d) <= resnor)
                return 0;
            delta = e / d;
            step = 1.0;
            cuts = 0;
            ++counted;
        } else {
            if (cuts > 3)
                return 0;
            ++cuts;
            // An overshoot retries from lam_best with a shorter step: best = 1 and e * e = 3 cut
            // it to a quarter. The fifth rejection in a row gives up.
            step = step * best / (best + e * e);
        }
        if (counted >= 10)
            return 0;
        lam = lam_best + step * delta;
        if (lam < 0.0 || lam > 1.0) {
            // The first step off the side is pulled back to its end; a second in a row fails, and
            // a guess outside [0, 1] counts as the first.
            if (outside)
                return 0;
            lam = lam < 0.0 ? 0.0 : 1.0;
            outside = 1;
        } else {
            outside = 0;
        }
    }
}

double BDY_GEOM::param(position const &X, double guess) {
    if (!_param(X, guess))
        return l_;
    // A perpendicular foot can also be a farthest point, so it counts only when nearer than both
    // corners. After a failed search the last l tried is returned without this test.
    double const d0 = (X - C0_).len_sq(), d1 = (X - C1_).len_sq(), d = (X - P()).len_sq();
    if (d < d0 && d < d1)
        return l_;
    return d0 < d1 ? -1.0 : 2.0;
}

// Evaluation of a vertex blend: the set-up of the sides, the side coordinates of a parameter
// position, the choice between the exact surface and its approximation, the weighted sum, and
// third and fourth derivatives by differences.

#include <math.h>

#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

vector const zero_vec(0.0, 0.0, 0.0);

par_dir unit2(par_vec const &d) { return par_dir(d.u, d.v); }

// The magnitudes of the cross field beside a cross curve: from the side whose start most nearly
// lies along m from P1 (its distance L and how far m leans from the plane of that start and the
// chord).
void vbl_fullness_scales(BDY_GEOM *const *bdy, int n, position const &P1, unit_vector const &m, position const &P2,
                         double &a8, double &a, double &c) {
    // best compares h * h / xl, the distance times the squared cosine of its angle to m, so a
    // start far away but well aligned wins. Starts at P1 itself or behind it are passed over; if
    // none is left, L stays 0 and the three magnitudes are 0.
    vector const e = P2 - P1;
    double best = -1.0, L = 0.0, q = 1.0;
    for (int j = 0; j < n; ++j) {
        vector const x = bdy[j]->C0() - P1;
        if (VEC_zero(x, resabs))
            continue;
        double const h = x % m;
        double const xl = x.len();
        if (h > 0.0 && h * h / xl > best) {
            best = h * h / xl;
            L = xl;
            // k is the normal of the plane of the start and the chord, so q is the length of m's
            // part in that plane: 1 when m lies in it.
            vector const k = normalise(x * e);
            q = (m - (m % k) * k).len();
        }
    }
    // Keeps the divisions below from blowing up when m is nearly normal to that plane.
    if (q < 0.1)
        q = 0.1;
    // For L = 10 and q = 1 this gives a = 7, a8 = 0.875 and c = 10.
    a = 0.7 * L / q;
    a8 = a / 8.0;
    c = L / (q * q);
}

}  // namespace

// ---- set-up

void VBL_SURF::_ensure_bounds() const {
    // Done once and kept in the cache; evaluation and the boundary queries come through here
    // first.
    if (cache->bounds_done)
        return;
    int const n = n_;
    // Corner data, side by side.
    for (int i = 0; i < n; ++i) {
        BDY_GEOM &prev = B(i - 1), &next = B(i + 1);
        prev.set_l(1.0);
        next.set_l(0.0);
        vector const T1 = next.Pl();
        // Set again before it is read, as with two sides prev and next would be the same object,
        // just moved to 0.
        prev.set_l(1.0);
        vector const T0 = prev.Pl();
        B(i).set_bounds(i, angle, cos_angle_, T0, T1);
    }
    // Corner flags.
    for (int i = 0; i < n; ++i) {
        // A pass of its own: each corner reads two sides, and by now both have had their
        // set_bounds.
        BDY_GEOM &side = B(i), &next = B(i + 1);
        if (VEC_zero(side.DD1() - next.DD0(), resabs)) {
            next.corner_twist_differs = 0;
            // The two agree here within resabs, so testing one for zero settles the flag on both
            // sides of the corner.
            int const z = VEC_zero(side.DD1(), resabs) ? 1 : 0;
            next.zero_twist0 = z;
            side.zero_twist1 = z;
        } else {
            next.corner_twist_differs = 1;
            next.zero_twist0 = 0;
            side.zero_twist1 = 0;
        }
    }
    // Magnitudes of the cross fields.
    for (int i = 0; i < n; ++i) {
        BDY_GEOM &side = B(i), &prev = B(i - 1), &next = B(i + 1);
        if (!side.cross_curve())
            continue;
        double f = side.fullness();
        // The fullness is held to 0 to 2 and then mapped in two straight pieces: 0 gives a8, 1
        // gives a and 2 gives c. With the magnitudes 0.875, 7 and 10, a fullness of 0.5 gives
        // 3.9375.
        f = f < 0.0 ? 0.0 : f > 2.0 ? 2.0 : f;
        unit_vector const &m = side.magic();
        double f0 = 0.0, f1 = 0.0;
        // A neighbour that is concave at both ends leaves the magnitude at 0.
        if (!(prev.concave0() && prev.concave1())) {
            double a8, a, c;
            vbl_fullness_scales(bdy, n, side.C1(), m, side.C0(), a8, a, c);
            f0 = f < 1.0 ? a8 + f * (a - a8) : a + (f - 1.0) * (c - a);
            // g is the cosine between m and the chord of the neighbour. When m leans away from it
            // the magnitude shrinks, down to nothing for opposite directions: g = -0.25 leaves
            // three quarters.
            double const g = m % normalise(prev.C0() - side.C0());
            if (g < 0.0)
                f0 = (1.0 + g) * f0;
            // Halved when the neighbour is a cross curve as well.
            if (prev.cross_curve())
                f0 = f0 / 2.0;
        }
        if (!(next.concave0() && next.concave1())) {
            double a8, a, c;
            vbl_fullness_scales(bdy, n, side.C0(), m, side.C1(), a8, a, c);
            f1 = f < 1.0 ? a8 + f * (a - a8) : a + (f - 1.0) * (c - a);
            double const g = m % normalise(next.C1() - side.C1());
            if (g < 0.0)
                f1 = (1.0 + g) * f1;
            if (next.cross_curve())
                f1 = f1 / 2.0;
        }
        // Replaces the fullness read above by the two magnitudes, so this loop must not run twice
        // on the same sides.
        side.set_fullness(f0, f1);
    }
    cache->bounds_done = 1;
    // With three sides _uses keeps the terms of zero weight; otherwise it drops them.
    cache->skip_zero_b = n != 3;
    // Directions in the domain, kept with the corner.
    for (int k = 0; k < n; ++k) {
        if (n == 3) {
            // The side's direction turned a quarter to the left, which points into the polygon, as
            // its corners run counter-clockwise.
            par_vec const d = _vertex(k) - _vertex(k - 1);
            _l1(k) = unit2(par_vec(-d.v, d.u));
            continue;
        }
        // The directions of the sides on either hand, running away from corner k: from k - 1 back
        // to k - 2, and from k + 1 on to k + 2.
        _l1(k) = unit2(_vertex(k - 2) - _vertex(k - 1));
        _l2(k) = unit2(_vertex(k + 2) - _vertex(k + 1));
        // The point where those two side lines meet, found by projecting on r, the normal of the
        // second. In a hexagon they are opposite sides and parallel, so along would divide by
        // zero.
        if (n != 6) {
            par_dir const &l1 = _l1(k), &l2 = _l2(k);
            par_vec const r(-l2.v, l2.u);
            double const along = ((_vertex(k + 1) - _vertex(k - 1)) % r) / (par_vec(l1) % r);
            _uvp(k) = _vertex(k - 1) + par_vec(l1) * along;
        }
    }
}

// ---- coordinates

void VBL_SURF::_ensure_coords(par_pos const &p, int level) const {
    // Fills s for the sides at p, with first derivatives from level 1 and second ones from level
    // 2. Later steps read them from the cache, so this has to run again for every new position.
    int const n = n_;
    double const u = p.u, v = p.v;
    if (n == 3) {
        for (int i = 0; i < n; ++i) {
            int const k = i - 1;
            par_dir const &l1 = _l1(k);
            // On a triangle the coordinate is a third of the signed distance from side k, and it
            // serves as s of one side and t of the one before. It is linear in u and v, hence the
            // zero second derivatives.
            double const s = ((p - _vertex(k)) % l1) / 3.0;
            _set_s(i, s);
            _set_t(k, s);
            if (level > 0) {
                double const su = l1.u / 3.0, sv = l1.v / 3.0;
                _su(i) = su;
                _sv(i) = sv;
                _tu_r(k) = -su;
                _tv_r(k) = -sv;
                _suu(i) = _suv(i) = _svv(i) = 0.0;
                _tuu_r(k) = _tuv_r(k) = _tvv_r(k) = 0.0;
            }
        }
        return;
    }
    double const c1 = _cosine(1);
    for (int i = 0; i < n; ++i) {
        int const k = i - 1;
        double const ck = _cosine(k), sk = _sine(k), ci = _cosine(i), si = _sine(i);
        // N is the signed distance from the line of side i - 1, and D is that distance plus the
        // one from side i + 1. So s = N / D runs from 0 on the one side to 1 on the other; at the
        // centre N = 1 and D = 2 give 0.5.
        double const N = 1.0 - (u * ck + v * sk);
        double const D = 2.0 - 2.0 * c1 * (u * ci + v * si);
        if (fabs(D) <= resnor) {
            // No coordinate where the two neighbouring lines meet: s and its derivatives are 0.
            _set_s(i, 0.0);
            _su(i) = _sv(i) = _suu(i) = _suv(i) = _svv(i) = 0.0;
            continue;
        }
        _set_s(i, N / D);
        if (level > 0) {
            double const Nu = -ck, Nv = -sk, Du = -2.0 * c1 * ci, Dv = -2.0 * c1 * si;
            double const su = (Nu * D - Du * N) / (D * D), sv = (Nv * D - Dv * N) / (D * D);
            _su(i) = su;
            _sv(i) = sv;
            if (level > 1) {
                // N and D are linear, so their second derivatives drop out of the quotient rule,
                // which leaves these short forms.
                _suu(i) = -2.0 * Du * su / D;
                _svv(i) = -2.0 * Dv * sv / D;
                _suv(i) = (2.0 * Du * Dv * N - (Du * Nv + Dv * Nu) * D) / (D * D * D);
            }
        }
    }
}

// ---- coordinate type and the weight of the approximation

blend_coord_type VBL_SURF::_decide_coord_type() const {
    // Four sides, or no approximation to turn to, mean the exact surface everywhere. Otherwise the
    // answer depends on how far the position lies outside the polygon, so _ensure_coords must have
    // run for it.
    if (n_ == 4 || sur_data == nullptr)
        return coords_exact;
    // Forget the sides of the previous position; _ensure_blend_fn reads these two after a blended
    // answer.
    cache->outside0 = cache->outside1 = -1;
    blend_coord_type result = coords_exact;
    double a = 0.0;
    for (int i = 0; i < n_; ++i) {
        // s of side i + 1 has the distance from side i in its numerator, so a negative value means
        // beyond side i.
        double const sj = _s(i + 1);
        if (!(sj < -resnor))
            continue;
        // Without a band of its own the approximation alone answers outside.
        if (!(coord_tol > 0.0))
            return coords_approx;
        double const e = (sj * _t(i)) * (sj * _t(i));
        // The squares of up to two crossed sides are added up. With a band of 0.01, 0.004 and
        // 0.005 still blend, while 0.004 and 0.007 go to the approximation, and so does a third
        // crossed side.
        if (a + e > coord_tol)
            return coords_approx;
        if (cache->outside0 == -1) {
            cache->outside0 = i;
            result = coords_blended;
            a = e;
        } else if (cache->outside1 == -1) {
            cache->outside1 = i;
        } else {
            return coords_approx;
        }
    }
    return result;
}

// Adds the share of one crossed side to F and its derivatives, so the caller starts them at zero.
// It is the same square that _decide_coord_type tested, which keeps F within coord_tol.
void VBL_SURF::_compute_blend_param(int i, int level, double &F, double *Fd, double *Fdd) const {
    int const c = i + 1, m = i - 1;
    double const sigma = _s(c), tau = _t(i), pi = sigma * tau;
    F += pi * pi;
    if (level > 0) {
        // The product rule for sigma * tau, with the derivative of t of side i written as minus
        // that of s of side i - 1.
        double const pu = tau * _su(c) - sigma * _su(m), pv = tau * _sv(c) - sigma * _sv(m);
        Fd[0] += 2.0 * pi * pu;
        Fd[1] += 2.0 * pi * pv;
        if (level > 1) {
            Fdd[0] += 2.0 * (pi * (tau * _suu(c) - 2.0 * _su(c) * _su(m) - sigma * _suu(m)) + pu * pu);
            Fdd[1] += 2.0 * (pi * (tau * _suv(c) - _su(c) * _sv(m) - _sv(c) * _su(m) - sigma * _suv(m)) + pu * pv);
            Fdd[2] += 2.0 * (pi * (tau * _svv(c) - 2.0 * _sv(c) * _sv(m) - sigma * _svv(m)) + pv * pv);
        }
    }
}

// The weight of the exact surface, (1 - F / eps) cubed: 1 on the polygon's edge, 0.125 halfway
// through the band in F and 0 at its end. The cube makes its first and second derivatives vanish
// there too, so the mix runs smoothly into the approximation. coord_tol is positive here, as
// otherwise no blended answer is given.
void VBL_SURF::_ensure_blend_fn(int level) const {
    double F = 0.0, Fd[2] = {0.0, 0.0}, Fdd[3] = {0.0, 0.0, 0.0};
    _compute_blend_param(cache->outside0, level, F, Fd, Fdd);
    if (cache->outside1 != -1)
        _compute_blend_param(cache->outside1, level, F, Fd, Fdd);
    double const eps = coord_tol, e3 = eps * eps * eps, d = eps - F;
    cache->w = d * d * d / e3;
    cache->wu = cache->wv = cache->wuu = cache->wuv = cache->wvv = 0.0;
    if (level > 0) {
        cache->wu = -3.0 * d * d * Fd[0] / e3;
        cache->wv = -3.0 * d * d * Fd[1] / e3;
        if (level > 1) {
            cache->wuu = 6.0 * d * Fd[0] * Fd[0] / e3 - 3.0 * d * d * Fdd[0] / e3;
            cache->wuv = 6.0 * d * Fd[0] * Fd[1] / e3 - 3.0 * d * d * Fdd[1] / e3;
            cache->wvv = 6.0 * d * Fd[1] * Fd[1] / e3 - 3.0 * d * d * Fdd[2] / e3;
        }
    }
}

// ---- the weighted sum

bool VBL_SURF::_uses(int i) const {
    // Brings negative indices into range as well. When a lone corner is set, just the side after
    // it counts, whatever the weights.
    int const m = ((i % n_) + n_) % n_;
    if (cache->lone_corner >= 0)
        return ((cache->lone_corner + 1) % n_) == m;
    return !cache->skip_zero_b || _b(i) != 0.0;
}

// The sum of b * Q over the sides, divided by the sum S of the weights, with derivatives by the
// quotient rule for b / S and the chain rule through s and t. S must not be zero, which _setup
// sees to by way of the lone corner.
void VBL_SURF::_eval_internal(position &P, vector *dP, vector *ddP) const {
    vector Ps(0, 0, 0);
    bool const first = dP != nullptr || ddP != nullptr;
    vector d[2] = {zero_vec, zero_vec}, dd[3] = {zero_vec, zero_vec, zero_vec};
    double S = _S_b(), Su = _S_bu(), Sv = _S_bv(), Suu = _S_buu(), Suv = _S_buv(), Svv = _S_bvv();
    bool const lone = cache->lone_corner >= 0;
    // One term of weight 1 with no derivatives of the weight: the result is that side's Q itself.
    if (lone) {
        S = 1.0;
        Su = Sv = Suu = Suv = Svv = 0.0;
    }
    for (int i = 0; i < n_; ++i) {
        if (!_uses(i))
            continue;
        double const b = lone ? 1.0 : _b(i);
        double const bu = lone ? 0.0 : _bu(i), bv = lone ? 0.0 : _bv(i);
        double const buu = lone ? 0.0 : _buu(i), buv = lone ? 0.0 : _buv(i), bvv = lone ? 0.0 : _bvv(i);
        vector const &Q = _Q(i);
        double const beta = b / S;
        Ps += beta * Q;
        if (!first)
            continue;
        double const su = _su(i), sv = _sv(i), tu = _tu(i), tv = _tv(i);
        // First derivatives of the normalised weight b / S; the second ones below reuse the same
        // numerators.
        double const bu_ = (bu * S - b * Su) / (S * S), bv_ = (bv * S - b * Sv) / (S * S);
        vector const &Qs = _Qs(i), &Qt = _Qt(i);
        vector const Qu = Qs * su + Qt * tu, Qv = Qs * sv + Qt * tv;
        d[0] += beta * Qu + bu_ * Q;
        d[1] += beta * Qv + bv_ * Q;
        if (ddP) {
            double const S3 = S * S * S;
            double const buu_ = ((buu * S - b * Suu) * S - 2.0 * Su * (bu * S - b * Su)) / S3;
            double const buv_ = ((bu * Sv + buv * S - bv * Su - b * Suv) * S - 2.0 * Sv * (bu * S - b * Su)) / S3;
            double const bvv_ = ((bvv * S - b * Svv) * S - 2.0 * Sv * (bv * S - b * Sv)) / S3;
            double const suu = _suu(i), suv = _suv(i), svv = _svv(i), tuu = _tuu(i), tuv = _tuv(i), tvv = _tvv(i);
            vector const &Qss = _Qss(i), &Qts = _Qst(i), &Qtt = _Qtt(i);
            // Q depends on u and v through s and t, so second derivatives of the coordinates enter
            // as well as products of first ones.
            vector const Quu = Qs * suu + Qss * (su * su) + Qt * tuu + Qtt * (tu * tu) + Qts * (2.0 * su * tu);
            vector const Quv = Qs * suv + Qss * (su * sv) + Qt * tuv + Qtt * (tu * tv) + Qts * (su * tv + sv * tu);
            vector const Qvv = Qs * svv + Qss * (sv * sv) + Qt * tvv + Qtt * (tv * tv) + Qts * (2.0 * sv * tv);
            dd[0] += buu_ * Q + (2.0 * bu_) * Qu + beta * Quu;
            dd[1] += buv_ * Q + bv_ * Qu + bu_ * Qv + beta * Quv;
            dd[2] += bvv_ * Q + (2.0 * bv_) * Qv + beta * Qvv;
        }
    }
    P = position(0, 0, 0) + Ps;
    if (dP) {
        dP[0] = d[0];
        dP[1] = d[1];
    }
    if (ddP) {
        ddP[0] = dd[0];
        ddP[1] = dd[1];
        ddP[2] = dd[2];
    }
}

// Prepares the cache for one position in a fixed order: bounds, coordinates, the type, the
// weights, then points and their derivatives. When the approximation alone answers, the later
// steps are skipped and their values must not be read.
blend_coord_type VBL_SURF::_setup(par_pos const &p, int level) const {
    _ensure_bounds();
    _ensure_coords(p, level);
    blend_coord_type type = _decide_coord_type();
    // Cleared before the weights are used, as a corner kept from an earlier position would make
    // _uses drop the other sides.
    cache->lone_corner = -1;
    if (type == coords_approx)
        return type;
    _ensure_bs(p, level);
    if (_S_b() == 0.0) {
        // Every weight vanishes (only outside the polygon): the approximation answers, or else
        // the interpolant of the nearest corner alone.
        if (sur_data != nullptr)
            return coords_approx;
        int best = 0;
        double dbest = (p - _vertex(0)).len_sq();
        for (int k = 1; k < n_; ++k) {
            double const d = (p - _vertex(k)).len_sq();
            if (d < dbest) {
                dbest = d;
                best = k;
            }
        }
        // Used by _uses and _eval_internal until the next set-up.
        cache->lone_corner = best;
    }
    _ensure_points(level);
    _ensure_Qs(level);
    if (type == coords_blended)
        _ensure_blend_fn(level);
    return type;
}

blend_coord_type VBL_SURF::_eval_no_offset(par_pos const &p, position &P, vector *dP, vector *ddP) const {
    // Derivatives are prepared just up to the order asked for. For coords_approx P and the arrays
    // are left untouched, and eval fills in the approximation.
    int const level = ddP ? 2 : dP ? 1 : 0;
    blend_coord_type const type = _setup(p, level);
    if (type != coords_approx)
        _eval_internal(P, dP, ddP);
    return type;
}

blend_coord_type VBL_SURF::_eval_with_offset(par_pos const &p, position &P, vector *dP, vector *ddP) const {
    return _eval_no_offset(p, P, dP, ddP);
}

void VBL_SURF::eval(par_pos const &uv, position &P, vector *first, vector *second) const {
    // The block that mixes second derivatives sits inside the one for first ones, so when just
    // second ones are wanted the first go to a local array.
    vector local_first[2];
    vector *dP = first;
    if (second != nullptr && first == nullptr)
        dP = local_first;
    // Worked in locals and written at the end, as P may be a null reference.
    position Pe;
    vector e1[2], e2[3];
    blend_coord_type const type = _eval_with_offset(uv, Pe, dP ? e1 : nullptr, second ? e2 : nullptr);
    position Pout = Pe;
    if (type == coords_exact) {
        if (dP) {
            dP[0] = e1[0];
            dP[1] = e1[1];
        }
        if (second)
            for (int k = 0; k < 3; ++k)
                second[k] = e2[k];
    } else {
        position Pb;
        vector b1[2], b2[3];
        bs3_surface_eval(uv, sur_data, Pb, dP ? b1 : nullptr, second ? b2 : nullptr);
        if (type == coords_approx) {
            Pout = Pb;
            if (dP) {
                dP[0] = b1[0];
                dP[1] = b1[1];
            }
            if (second)
                for (int k = 0; k < 3; ++k)
                    second[k] = b2[k];
        } else {
            double const w = cache->w, wu = cache->wu, wv = cache->wv;
            // The result is Pb + w * (Pe - Pb): w = 1 gives the exact surface and w = 0 the
            // approximation. The derivatives follow by the product rule, so those of w multiply
            // the gap between the two.
            vector const D = Pe - Pb;
            Pout = Pb + w * D;
            if (dP) {
                vector const Du = e1[0] - b1[0], Dv = e1[1] - b1[1];
                dP[0] = b1[0] + wu * D + w * Du;
                dP[1] = b1[1] + wv * D + w * Dv;
                if (second) {
                    vector const Duu = e2[0] - b2[0], Duv = e2[1] - b2[1], Dvv = e2[2] - b2[2];
                    second[0] = b2[0] + cache->wuu * D + (2.0 * wu) * Du + w * Duu;
                    second[1] = b2[1] + cache->wuv * D + wv * Du + wu * Dv + w * Duv;
                    second[2] = b2[2] + cache->wvv * D + (2.0 * wv) * Dv + w * Dvv;
                }
            }
        }
    }
    if (!is_null_ref(P))
        P = Pout;
}

// ---- higher derivatives by differences

void VBL_SURF::vbl_fd_steps(par_pos const &p, par_vec &a, par_vec &b) const {
    // The steps start from the nearest corner's point of view, so that they lead into the polygon
    // even at the corner itself.
    int m = 0;
    double best = (p - _vertex(0)).len_sq();
    for (int k = 1; k < n_; ++k) {
        double const d = (p - _vertex(k)).len_sq();
        if (d < best) {
            best = d;
            m = k;
        }
    }
    par_dir const ea = unit2(_vertex(m - 1) - _vertex(m));
    a = par_vec(1e-6 * ea.u, 1e-6 * ea.v);
    if (n_ >= 4) {
        // A quarter turn to the right of the way back along the side points inwards. It stays
        // within a corner of 90 degrees or more; the 60 degrees of a triangle need the direction
        // of the other side instead.
        b = par_vec(a.v, -a.u);
    } else {
        par_dir const eb = unit2(_vertex(m + 1) - _vertex(m));
        b = par_vec(1e-6 * eb.u, 1e-6 * eb.v);
    }
}

// Raises the order from L to k, one at a time, by differencing the derivatives of order L at p, p
// + a and p + b. The arrays up to order L must hold the values at p on entry.
void VBL_SURF::vbl_fd_derivs(par_pos const &p, vector **derivs, int k, int L, par_vec const &a,
                             par_vec const &b) const {
    // Levels without an array of the caller's are worked in local arrays (no heap).
    vector local[5][6];
    vector *level[5];
    for (int j = 0; j < 5; ++j)
        level[j] = (derivs && j < k && derivs[j]) ? derivs[j] : local[j];
    // The area spanned by the two steps; they must not be parallel.
    double const det = a * b;
    for (; L < k; ++L) {
        vector A[6], Bv[6];
        vector *arrA[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
        vector *arrB[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
        arrA[L - 1] = A;
        arrB[L - 1] = Bv;
        // Asks for orders up to L; for L = 3 this comes back here through evaluate, one level
        // lower.
        evaluate(p + a, NULL_REF, arrA, L, evaluate_surface_unknown);
        evaluate(p + b, NULL_REF, arrB, L, evaluate_surface_unknown);
        vector const *G = level[L - 1];
        vector X[6], Y[6];
        for (int j = 0; j <= L; ++j) {
            vector const dA = A[j] - G[j], dB = Bv[j] - G[j];
            // dA and dB are the changes along a and b; solving the two equations gives the
            // derivatives by u in X and by v in Y.
            X[j] = (b.v * dA - a.v * dB) / det;
            Y[j] = (a.u * dB - b.u * dA) / det;
        }
        vector *E = level[L];
        // Order L + 1 has L + 2 entries. The first and last can be had one way; the ones between
        // come by u and by v, and the mean is taken: for L = 2, E[1] is the mean of the u
        // derivative of uv and the v derivative of uu.
        E[0] = X[0];
        E[L + 1] = Y[L];
        for (int j = 1; j <= L; ++j)
            E[j] = (X[j] + Y[j - 1]) / 2.0;
    }
}

// Up to order 2 the answer is that of eval and nd is returned. Beyond that the result is -k, k
// being the number of orders worked out, and the orders after k are set to zero. On a side with nd
// = 4, k is 3, the five fourth derivatives are zero and -3 is returned.
int VBL_SURF::evaluate(par_pos const &uv, position &P, vector **derivs, int nd, evaluate_surface_quadrant) const {
    if (nd <= 0) {
        eval(uv, P, nullptr, nullptr);
        return 0;
    }
    vector *d1 = derivs ? derivs[0] : nullptr;
    if (nd == 1) {
        eval(uv, P, d1, nullptr);
        return 1;
    }
    vector *d2 = derivs ? derivs[1] : nullptr;
    if (nd == 2) {
        eval(uv, P, d1, d2);
        return 2;
    }
    _ensure_bounds();
    int k = nd < 4 ? nd : 4;
    bool outside = false, on_side = false;
    for (int i = 0; i < n_; ++i) {
        par_dir const e = unit2(_vertex(i) - _vertex(i - 1));
        // The signed distance from the line of side i, positive inside.
        double const h = (_vertex(i) - uv) * par_vec(e);
        if (h < -resnor)
            outside = true;
        else if (h < resabs)
            on_side = true;
    }
    // Outside counts before on a side: the differences are then not used at all.
    if (outside)
        k = 2;
    else if (on_side)
        k = 3;
    if (k == 2) {
        eval(uv, P, d1, d2);
    } else {
        // The differences start from the second derivatives, so these need a place even when the
        // caller wants none.
        vector local2[3];
        vector *arr[5] = {d1, d2 ? d2 : local2, nullptr, nullptr, nullptr};
        for (int j = 2; derivs && j < nd && j < 5; ++j)
            arr[j] = derivs[j];
        par_vec a, b;
        vbl_fd_steps(uv, a, b);
        // Before the differences, which take these values as their base.
        eval(uv, P, d1, arr[1]);
        vbl_fd_derivs(uv, arr, k, 2, a, b);
    }
    for (int j = k; j < nd; ++j)
        if (derivs && derivs[j])
            for (int c = 0; c < j + 2; ++c)
                derivs[j][c] = zero_vec;
    return -k;
}

// ---- cached answers

int VBL_SURF::accurate_derivs(par_box const &) const {
    // Worked out once, a negative value meaning not yet: 2 when every side is accurate, otherwise
    // 1.
    if (cache->accurate_level < 0) {
        int all = 1;
        for (int i = 0; i < n_; ++i)
            if (!bdy[i]->accurate())
                all = 0;
        cache->accurate_level = all ? 2 : 1;
    }
    return cache->accurate_level;
}

int VBL_SURF::get_continuity() const {
    // -2 means not yet worked out. The answer is the least continuity among the sides, held to 0
    // to 2, so a side reporting -1 gives 0 and the mark cannot come up as a result.
    if (cache->continuity == -2) {
        _ensure_bounds();
        int c = 2;
        for (int i = 0; i < n_; ++i) {
            int const ci = bdy[i]->continuity();
            if (ci < c)
                c = ci;
        }
        cache->continuity = c < 0 ? 0 : c;
    }
    return cache->continuity;
}

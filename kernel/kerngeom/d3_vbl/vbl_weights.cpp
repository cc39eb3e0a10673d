// The corner weights of a vertex blend and its corner interpolants: for one parameter position,
// the weight b_i of every corner with its u, v derivatives and their sum, the evaluation of the
// sides the interpolants read, and the interpolant Q_i of every corner that takes part, with its
// derivatives in its own coordinates s and t.

#include <math.h>

#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kernutil/vector/constants.h"

namespace {

vector const zero_vec(0.0, 0.0, 0.0);

}  // namespace

// Fills out with a twist term and its derivatives in the order value, s, t, ss, st, tt; entries
// above level stay zero. Equal corner twists give the bilinear s t W0. Differing ones give s t (s
// W1 + t W0) / (s + t), whose mixed derivative is W1 along t = 0 and W0 along s = 0. For s = 0.5,
// t = 0.25 that is 0.0833 W1 + 0.0417 W0, which for W0 = W1 is again 0.125 W0 = s t W0.
void VBL_SURF::vbl_twist_term(double s, double t, int differs, vector const &W0, vector const &W1, int level,
                              vector out[6]) {
    for (int k = 0; k < 6; ++k)
        out[k] = zero_vec;
    if (!differs) {
        out[0] = (s * t) * W0;
        if (level > 0) {
            out[1] = t * W0;
            out[2] = s * W0;
            if (level > 1)
                out[4] = W0;
        }
        return;
    }
    // Past either side by resnor or more the rational term is left at zero, with its derivatives.
    // The test also ensures that a sum s + t near zero below means both are near zero, not large
    // and of opposite sign.
    if (s <= -resnor || t <= -resnor)
        return;
    double const sg = s + t;
    if (fabs(sg) > resnor) {
        out[0] = (s * s * t * W1 + s * t * t * W0) / sg;
        if (level > 0) {
            double const s2 = sg * sg;
            out[1] = ((s * s * t + 2.0 * s * t * t) * W1 + (t * t * t) * W0) / s2;
            out[2] = ((s * s * s) * W1 + (2.0 * s * s * t + s * t * t) * W0) / s2;
            if (level > 1) {
                double const s3 = s2 * sg;
                out[3] = (2.0 * t * t * t) * (W1 - W0) / s3;
                out[4] = ((s * s * s + 3.0 * s * s * t) * W1 + (3.0 * s * t * t + t * t * t) * W0) / s3;
                out[5] = (2.0 * s * s * s) * (W0 - W1) / s3;
            }
        }
        return;
    }
    // At the corner itself: the limits of the rational twist.
    if (level > 1) {
        // The value and first derivatives shrink to zero here and stay as cleared, but the second
        // ones depend on the direction of approach. For the mixed one the mean is taken, which is
        // what the formula above gives on s = t: (4 W1 + 4 W0) / 8.
        out[3] = W1 - W0;
        out[4] = (W1 + W0) / 2.0;
        out[5] = W0 - W1;
    }
}

// ---- weights

void VBL_SURF::_ensure_bs(par_pos const &p, int level) const {
    int const n = n_;
    // The weights are stored raw, not divided by their sum. Derivatives above level are stored as
    // zero, so a caller that reads them must have asked for that level.
    double S = 0.0, Su = 0.0, Sv = 0.0, Suu = 0.0, Suv = 0.0, Svv = 0.0;
    for (int i = 0; i < n; ++i) {
        double b = 0.0, bu = 0.0, bv = 0.0, buu = 0.0, buv = 0.0, bvv = 0.0;
        if (n == 3) {
            int const c = i + 2;
            double const sg = _s(c);
            // With three sides the weight is 3 sg^4 - 5 sg^3 + 6 sg^2 in the single parameter sg.
            // It vanishes with its slope at sg = 0, is 0.25 * 4.25 = 1.0625 at sg = 0.5 and 4 at
            // sg = 1. This branch does not read p, so _s and its derivatives must already belong
            // to this position.
            b = sg * sg * (3.0 * sg * sg - 5.0 * sg + 6.0);
            if (level > 0) {
                double const b1 = sg * (12.0 * sg * sg - 15.0 * sg + 12.0);
                double const b2 = 36.0 * sg * sg - 30.0 * sg + 12.0;
                double const gu = _su(c), gv = _sv(c);
                bu = b1 * gu;
                bv = b1 * gv;
                if (level > 1) {
                    buu = b1 * _suu(c) + b2 * gu * gu;
                    buv = b1 * _suv(c) + b2 * gu * gv;
                    bvv = b1 * _svv(c) + b2 * gv * gv;
                }
            }
        } else {
            int const k = i - 1;
            par_dir const &l1 = _l1(k), &l2 = _l2(k);
            // g1 is l1 turned by -90 degrees and g2 is l2 turned by +90, so d1 and d2 are linear
            // in p with g1 and g2 as constant gradients. That is why no second derivatives of d1
            // or d2 appear below.
            double const g1u = l1.v, g1v = -l1.u, g2u = -l2.v, g2v = l2.u;
            double const d1 = (p - _vertex(i - 2)) % par_vec(g1u, g1v);
            double const d2 = (p - _vertex(i)) % par_vec(g2u, g2v);
            // A corner with d1 or d2 below resnor gets no weight, which also keeps the later
            // divisions by d1, d2 and their sum away from zero.
            bool zero = d1 < resnor || d2 < resnor;
            // The ray from the corner's point through p, and how far it runs to the unit circle.
            double wu_ = 0.0, wv_ = 0.0, wl = 0.0;
            if (!zero) {
                if (n == 6) {
                    // With six sides the ray has the fixed direction l1. Setting wl to 1 relies on
                    // l1 having unit length, as the distances to the circle are measured along a
                    // unit vector.
                    wu_ = l1.u;
                    wv_ = l1.v;
                    wl = 1.0;
                } else {
                    par_pos const &U = _uvp(k);
                    wu_ = p.u - U.u;
                    wv_ = p.v - U.v;
                    wl = sqrt(wu_ * wu_ + wv_ * wv_);
                    // p at the corner's point gives no ray and no weight.
                    if (!(wl > 0.0))
                        zero = true;
                }
            }
            if (!zero) {
                double const hu = wu_ / wl, hv = wv_ / wl;
                double const f = hu * p.u + hv * p.v;
                // This is 1 minus the squared distance of the ray's line from the origin, and its
                // root g is half the chord cut from the unit circle. Rounding, or a line that
                // misses the circle, can take it below zero, hence the clamp.
                double disc = f * f - (p.u * p.u + p.v * p.v) + 1.0;
                if (!(disc > 0.0))
                    disc = 0.0;
                double const g = sqrt(disc);
                double const sign = n < 6 ? 1.0 : -1.0;
                // From p the circle lies g - f ahead along the ray and g + f behind. Below six
                // sides r is the distance behind, otherwise the one ahead. For p = (0.5, 0) and h
                // = (1, 0), f = 0.5 and g = 1, so r is 1.5 back to (-1, 0) or 0.5 on to (1, 0).
                double const r = g + sign * f;
                if (!(r > 0.0))
                    zero = true;
                if (!zero) {
                    // Equal to r (3 - r): zero at the circle and largest, 2.25, at r = 1.5.
                    double const q = 2.25 - (1.5 - r) * (1.5 - r);
                    double const sd = d1 + d2;
                    // Scaling d1 and d2 together leaves E unchanged. It peaks at 1/64 where they
                    // are equal and falls to zero with the cube of either one. With r = 1.5 and d1
                    // = d2 the weight is 11.39 / 64, about 0.178.
                    double const E = pow(d1 * d2, 3) / pow(sd, 6);
                    b = q * q * q * E;
                    if (level > 0) {
                        double fu, fv, fuu = 0.0, fuv = 0.0, fvv = 0.0;
                        if (n == 6) {
                            fu = hu;
                            fv = hv;
                        } else {
                            // The direction turns with p here, so f is A / rho with A = w . p and
                            // rho = |w|. As w moves with p, A has gradient p + w and second
                            // derivatives 2, 0, 2, hence the 2.0 / rho in fuu and fvv and none in
                            // fuv.
                            double const A = wu_ * p.u + wv_ * p.v;
                            double const Au = p.u + wu_, Av = p.v + wv_;
                            double const rho = wl, rho2 = rho * rho, rho3 = rho2 * rho;
                            double const ru = wu_ / rho, rv = wv_ / rho;
                            fu = (Au * rho2 - A * wu_) / rho3;
                            fv = (Av * rho2 - A * wv_) / rho3;
                            if (level > 1) {
                                double const ruu = 1.0 / rho - wu_ * wu_ / rho3;
                                double const ruv = -wu_ * wv_ / rho3;
                                double const rvv = 1.0 / rho - wv_ * wv_ / rho3;
                                fuu = 2.0 / rho - 2.0 * Au * ru / rho2 - A * ruu / rho2 + 2.0 * A * ru * ru / rho3;
                                fuv = -Au * rv / rho2 - Av * ru / rho2 - A * ruv / rho2 + 2.0 * A * ru * rv / rho3;
                                fvv = 2.0 / rho - 2.0 * Av * rv / rho2 - A * rvv / rho2 + 2.0 * A * rv * rv / rho3;
                            }
                        }
                        // Where the ray only touches the circle (g = 0) its g terms are taken as 0.
                        double gu = 0.0, gv = 0.0, guu = 0.0, guv = 0.0, gvv = 0.0;
                        if (g > 0.0) {
                            // Found by differentiating g^2 = f^2 - |p|^2 + 1, once here and once
                            // more below, where gu and gv are needed first.
                            gu = (f * fu - p.u) / g;
                            gv = (f * fv - p.v) / g;
                            if (level > 1) {
                                guu = (fu * fu + f * fuu - 1.0 - gu * gu) / g;
                                guv = (fu * fv + f * fuv - gu * gv) / g;
                                gvv = (fv * fv + f * fvv - 1.0 - gv * gv) / g;
                            }
                        }
                        double const r_u = gu + sign * fu, r_v = gv + sign * fv;
                        double const qu = 2.0 * (1.5 - r) * r_u, qv = 2.0 * (1.5 - r) * r_v;
                        // The derivatives of E in d1 and d2, written as E times those of its
                        // logarithm; E11, E12 and E22 repeat the step.
                        double const E1 = E * (3.0 / d1 - 6.0 / sd), E2 = E * (3.0 / d2 - 6.0 / sd);
                        double const Eu = E1 * g1u + E2 * g2u, Ev = E1 * g1v + E2 * g2v;
                        double const q2 = q * q, q3 = q2 * q;
                        bu = 3.0 * q2 * qu * E + q3 * Eu;
                        bv = 3.0 * q2 * qv * E + q3 * Ev;
                        if (level > 1) {
                            double const r_uu = guu + sign * fuu, r_uv = guv + sign * fuv, r_vv = gvv + sign * fvv;
                            double const quu = 2.0 * ((1.5 - r) * r_uu - r_u * r_u);
                            double const quv = 2.0 * ((1.5 - r) * r_uv - r_u * r_v);
                            double const qvv = 2.0 * ((1.5 - r) * r_vv - r_v * r_v);
                            double const E11 = E1 * (3.0 / d1 - 6.0 / sd) + E * (-3.0 / (d1 * d1) + 6.0 / (sd * sd));
                            double const E12 = E2 * (3.0 / d1 - 6.0 / sd) + E * (6.0 / (sd * sd));
                            double const E22 = E2 * (3.0 / d2 - 6.0 / sd) + E * (-3.0 / (d2 * d2) + 6.0 / (sd * sd));
                            double const Euu = E11 * g1u * g1u + 2.0 * E12 * g1u * g2u + E22 * g2u * g2u;
                            double const Euv = E11 * g1u * g1v + E12 * (g1u * g2v + g2u * g1v) + E22 * g2u * g2v;
                            double const Evv = E11 * g1v * g1v + 2.0 * E12 * g1v * g2v + E22 * g2v * g2v;
                            buu = 6.0 * q * qu * qu * E + 3.0 * q2 * (quu * E + 2.0 * qu * Eu) + q3 * Euu;
                            buv = 6.0 * q * qu * qv * E + 3.0 * q2 * (quv * E + qu * Ev + qv * Eu) + q3 * Euv;
                            bvv = 6.0 * q * qv * qv * E + 3.0 * q2 * (qvv * E + 2.0 * qv * Ev) + q3 * Evv;
                        }
                    }
                }
            }
            if (zero)
                b = bu = bv = buu = buv = bvv = 0.0;
        }
        _b(i) = b;
        _bu(i) = bu;
        _bv(i) = bv;
        _buu(i) = buu;
        _buv(i) = buv;
        _bvv(i) = bvv;
        S += b;
        Su += bu;
        Sv += bv;
        Suu += buu;
        Suv += buv;
        Svv += bvv;
    }
    _S_b() = S;
    _S_bu() = Su;
    _S_bv() = Sv;
    _S_buu() = Suu;
    _S_buv() = Suv;
    _S_bvv() = Svv;
}

// ---- sides and interpolants

void VBL_SURF::_ensure_points(int level) const {
    // Corner i reads sides i and i - 1, so side i is needed when corner i or corner i + 1 takes
    // part.
    for (int i = 0; i < n_; ++i)
        if (_uses(i) || _uses(i + 1))
            B(i).prepare(level);
}

void VBL_SURF::_ensure_Qs(int level) const {
    for (int i = 0; i < n_; ++i) {
        if (!_uses(i))
            continue;
        BDY_GEOM &Bs = B(i), &As = B(i - 1);
        double const s = Bs.s(), t = As.t();
        vector T[6];
        vector Q, Qs(0, 0, 0), Qt(0, 0, 0), Qss(0, 0, 0), Qts(0, 0, 0), Qtt(0, 0, 0);
        // One side whose cross derivative varies with both s and t is enough to send the corner
        // through the field branch, where X and Y each carry derivatives in both coordinates.
        bool const field = (!Bs.magic_const() && Bs.cross_curve()) || (!As.magic_const() && As.cross_curve());
        if (field) {
            vbl_twist_term(s, t, Bs.corner_twist_differs, Bs.DD0(), As.DD1(), level, T);
            vector X, Xd[2], Xdd[3], Y, Yd[2], Ydd[3];
            Bs.Ds_field(As, X, level > 0 ? Xd : nullptr, level > 1 ? Xdd : nullptr);
            As.Dt_field(Bs, Y, level > 0 ? Yd : nullptr, level > 1 ? Ydd : nullptr);
            vector const K = X - Bs.D0(), M = Y - As.D1();
            // Two side strips are added and what they share is taken off. Each strip is the side's
            // curve plus the distance from it times the change of its cross derivative since the
            // corner; the shared part is the corner point C0 and the twist T. Subtracting the
            // origin only turns P_t into a vector, as Q is kept as one.
            Q = (Bs.P_s() - Bs.C0()) + t * K + (As.P_t() - position(0, 0, 0)) + s * M - T[0];
            if (level > 0) {
                // Index 0 is the derivative along a field's own side and index 1 the one across
                // it, so for X they mean s and t but for Y they mean t and s. The term s * Yd[1]
                // comes from the product rule on s * M.
                Qs = M + s * Yd[1] + Bs.Ps_s() + t * Xd[0] - T[1];
                Qt = K + t * Xd[1] + As.Pt_t() + s * Yd[0] - T[2];
                if (level > 1) {
                    Qss = 2.0 * Yd[1] + s * Ydd[2] + Bs.Pss_s() + t * Xdd[0] - T[3];
                    Qts = Xd[0] + Yd[0] + t * Xdd[1] + s * Ydd[1] - T[4];
                    Qtt = 2.0 * Xd[1] + t * Xdd[2] + As.Ptt_t() + s * Ydd[0] - T[5];
                }
            }
        } else {
            // In this branch X depends on s alone and Y on t alone, so the across terms drop out
            // of the derivatives. The flag on side i decides for the whole corner whether a twist
            // is subtracted.
            bool const twist = !Bs.zero_twist0;
            if (twist)
                vbl_twist_term(s, t, Bs.corner_twist_differs, Bs.DD0(), As.DD1(), level, T);
            else
                for (int k = 0; k < 6; ++k)
                    T[k] = zero_vec;
            vector X, Xs, Xss, Y, Yt, Ytt;
            if (level > 1) {
                Bs.Ds(As, X, Xs, Xss);
                As.Dt(Bs, Y, Yt, Ytt);
            } else if (level > 0) {
                Bs.Ds(As, X, Xs);
                As.Dt(Bs, Y, Yt);
            } else {
                Bs.Ds(As, X);
                As.Dt(Bs, Y);
            }
            vector const K = X - Bs.D0(), M = Y - As.D1();
            Q = (Bs.P_s() - Bs.C0()) + t * K + (As.P_t() - position(0, 0, 0)) + s * M - T[0];
            if (level > 0) {
                Qs = M + Bs.Ps_s() + t * Xs - T[1];
                Qt = K + As.Pt_t() + s * Yt - T[2];
                if (level > 1) {
                    Qss = Bs.Pss_s() + t * Xss - T[3];
                    Qts = Xs + Yt - T[4];
                    Qtt = As.Ptt_t() + s * Ytt - T[5];
                }
            }
        }
        // Corners that take no part keep whatever was stored before, while for the others
        // derivatives above level are overwritten with zero.
        _Q(i) = Q;
        _Qs(i) = Qs;
        _Qt(i) = Qt;
        _Qss(i) = Qss;
        _Qst(i) = Qts;
        _Qtt(i) = Qtt;
    }
}

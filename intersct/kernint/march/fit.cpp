/*
 * Fits a cubic Hermite segment to a stretch of curve given by its end points, unit tangents and
 * curvatures, and measures how far the two lie apart. overwrite takes the end data, and initialise
 * derives the chord, a side direction and first tangent magnitudes equal to the chord length.
 * interpolate_curvature then picks magnitudes from the end curvatures, and jiggle alters them in
 * small steps against the measured error. The curve itself is sampled through curve_point, by way
 * of ERRVAL. The error is cached in max_error, so a change of magnitudes must go through
 * set_magnitudes, which clears it.
 */
#include "intersct/kernint/march/fit.h"

#include <math.h>

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/function.h"

double jiggle_factor = sqrt(32.0);
// These three are shared by all FIT objects: jiggle restarts the first, calculate_error the
// second, and the ratio changes only when interpolate_curvature runs its Newton branch.
int FIT_jiggle_iterations = 0;
int FIT_error_depth_reached = 0;
double FIT_newton_ratio = 0;

int exceeds_resnor(double x) { return fabs(x) > resnor; }
// Written as a product, so b = 0 needs no special case: any nonzero a then exceeds it and a = 0
// does not.
int exceeds_relative_resnor(double a, double b) { return fabs(a) > fabs(b) * resnor; }

// Drops the component of smallest size and turns the other two by a right angle, so the result
// vanishes only for a zero v. For (1, 2, 3) it gives (0, -3, 2), whose product with v is -6 + 6 =
// 0. The result is not of unit length.
vector perpendicular_vector(vector const &v) {
    double x = v.x(), y = v.y(), z = v.z();
    if (fabs(x) >= fabs(y))
        return fabs(y) >= fabs(z) ? vector(-y, x, 0) : vector(z, 0, -x);
    return fabs(x) >= fabs(z) ? vector(-y, x, 0) : vector(0, -z, y);
}

namespace {
unit_vector as_unit(vector const &v) { return unit_vector(v.x(), v.y(), v.z()); }
}  // namespace

// The derivatives rest on curve_point returning the curve point for which the error is
// perpendicular to the cubic's tangent at t. Differentiating error % Ht = 0 once gives b, the
// speed along the curve per unit of t, and differentiating again gives its rate bd.
ERRVAL::ERRVAL(FIT &fit, double t) : param(t) {
    position p;
    unit_vector T;
    vector K;
    fit.curve_point(p, T, K, t);
    error = p - fit.H(t);
    vector g1 = fit.Ht(t), g2 = fit.Htt(t);
    double s = T % g1;
    // Both quotients below divide by s. This also catches a negative s, where the curve runs
    // against the cubic, and leaves the derivatives zero.
    if (s < resnor * resnor) {
        error_d1 = vector(0, 0, 0);
        error_d2 = vector(0, 0, 0);
        return;
    }
    double b = (g1 % g1 - error % g2) / s;
    error_d1 = b * T - g1;
    double bd = (2 * (g2 % g1) - error_d1 % g2 - error % fit.Httt(t) - (T % g2 + (g1 % K) * b) * b) / s;
    error_d2 = bd * T + b * b * K - g2;
}

// Leaves the end data unset; overwrite has to run before anything is evaluated.
FIT::FIT()
    : tangents_parallel(0), max_error(null), large_step_limit(0), tolerance(0), equal_magnitudes(0) {}

FIT::FIT(position const &P0, unit_vector const &T0, vector const &K0, position const &P1, unit_vector const &T1,
         vector const &K1, double tol, int equal)
    : FIT() {
    overwrite(P0, T0, K0, P1, T1, K1, tol, equal);
}

FIT::~FIT() = default;

void FIT::overwrite(position const &P0, unit_vector const &T0, vector const &K0, position const &P1,
                    unit_vector const &T1, vector const &K1, double tol, int equal) {
    start = P0;
    start_tangent = T0;
    start_curvature = K0;
    end = P1;
    end_tangent = T1;
    end_curvature = K1;
    tolerance = tol;
    equal_magnitudes = equal;
    initialise();
}

// Reads the end data and the tolerance, so overwrite calls it last. It also discards magnitudes
// and errors found for an earlier curve.
void FIT::initialise() {
    chord = end - start;
    vector S = start_tangent - end_tangent;
    // Equal tangents cancel in the difference, so their sum is used to keep a direction.
    if (VEC_zero(S, resabs))
        S = start_tangent + end_tangent;
    // This is the part of S perpendicular to the chord, scaled by the chord length squared. For a
    // chord (1, 0, 0) with a start tangent rising and an end tangent falling by 45 degrees it
    // points along +y, the side to which the curve bulges. It vanishes when S lies along the
    // chord, as for a straight line, and then any perpendicular will do.
    vector n = (chord % chord) * S - (chord % S) * chord;
    bend_normal = as_unit(n);
    if (VEC_zero(bend_normal, resabs))
        bend_normal = as_unit(perpendicular_vector(chord));
    tangents_parallel = VEC_parallel(start_tangent, end_tangent, resnor) ? 1 : 0;
    double d = chord.len();
    start_derivative = d * start_tangent;
    end_derivative = d * end_tangent;
    max_error = null;
    // With a tolerance of 0.001 and a chord of 100 the limit is 0.1 in the parameter; a chord of
    // zero length would divide by zero.
    large_step_limit = d > 0 ? 10000 * tolerance / d : d3_large_value;
    for (vector &e : error_vectors)
        e = vector(0, 0, 0);
}

// The cached error belongs to the old magnitudes. error_vectors keep their old values until
// error() is called again.
void FIT::set_magnitudes(double l0, double l1) {
    start_derivative = l0 * start_tangent;
    end_derivative = l1 * end_tangent;
    max_error = null;
}

// The weight of the start point is 1 - h01, which is why the chord appears in place of the end
// point: t = 0 gives start and t = 1 gives start + chord.
position FIT::H(double t) const {
    double t2 = t * t, t3 = t2 * t;
    double h01 = 3 * t2 - 2 * t3, h10 = t3 - 2 * t2 + t, h11 = t3 - t2;
    return start + h01 * chord + h10 * start_derivative + h11 * end_derivative;
}

vector FIT::Ht(double t) const {
    return 6 * t * (1 - t) * chord + (3 * t * t - 4 * t + 1) * start_derivative + (3 * t * t - 2 * t) * end_derivative;
}

vector FIT::Htt(double t) const {
    return (6 - 12 * t) * chord + (6 * t - 4) * start_derivative + (6 * t - 2) * end_derivative;
}

// The third derivative of a cubic is constant, so the parameter is ignored.
vector FIT::Httt(double) const { return 6 * (start_derivative + end_derivative) - 12 * chord; }

double FIT::error() {
    if (max_error == null)
        calculate_error();
    return max_error;
}

// Treats the error between a and b as a quintic matching value and two derivatives at both ends,
// and takes its Bezier control points as candidates. That quintic stays within their hull, so the
// longest one bounds it. neg and pos receive the longest candidate on each side of bend_normal.
// The result is 2 for both sides, 1 for positive only, -1 for negative only and 0 for neither.
int FIT::error_maxima(vector &neg, vector &pos, ERRVAL const &a, ERRVAL const &b, int depth) {
    if (depth > FIT_error_depth_reached)
        FIT_error_depth_reached = depth;
    double const h = b.param - a.param;
    double const c1 = 0.2 * h, c2 = 0.05 * h * h;
    vector const N = bend_normal;

    vector const a1 = a.error + c1 * a.error_d1;
    // At parameters 0 and 1 the error and its first derivative are zero, so only the second
    // derivative term remains, and the control points known to be zero are left out.
    vector const a2 = a.param != 0 ? c2 * a.error_d2 + 2 * a1 - a.error : c2 * a.error_d2;
    vector const b1 = b.error - c1 * b.error_d1;
    vector const b2 = b.param != 1 ? c2 * b.error_d2 + 2 * b1 - b.error : c2 * b.error_d2;
    vector cand[6];
    int n = 0;
    if (a.param != 0) {
        cand[n++] = a.error;
        cand[n++] = a1;
    }
    cand[n++] = a2;
    if (b.param != 1) {
        cand[n++] = b1;
        cand[n++] = b2;
        cand[n++] = b.error;
    } else {
        cand[n++] = b2;
    }

    double largest = 0, P = pos.len(), Q = neg.len();
    bool any_pos = false, any_neg = false;
    for (int i = 0; i < n; ++i) {
        double l = cand[i].len();
        // The negated test also passes over a length that is not a number.
        if (!(l > resnor))
            continue;
        if (l > largest)
            largest = l;
        double c = cand[i] % N;
        if (c > 0) {
            any_pos = true;
            if (l > P) {
                P = l;
                pos = cand[i];
            }
        } else if (c < 0) {
            any_neg = true;
            if (l > Q) {
                Q = l;
                neg = cand[i];
            }
        }
    }
    int code = any_pos && any_neg ? 2 : any_pos ? 1 : any_neg ? -1 : 0;

    double const tol = tolerance;
    bool split = false;
    // The hull exceeds the tolerance although both sampled ends are within it, so the bound may be
    // too pessimistic. Only an interval touching 0 or 1 is split for this, when it is longer than
    // 0.1 and its inner end shows less than half the bound, or when both sides occur. With P =
    // 0.002 and be = 0.0002 on the positive side it splits, as 0.0002 < 0.001.
    if (largest > tol && a.error.len() < tol && b.error.len() < tol) {
        double be = b.error % N, ae = a.error % N;
        if (a.param == 0 && b.param > 0.1 &&
            (code == 2 || (code == 1 && be < 0.5 * P) || (code == -1 && be > -0.5 * Q)))
            split = true;
        if (b.param == 1 && a.param < 0.9 &&
            (code == 2 || (code == 1 && ae < 0.5 * P) || (code == -1 && ae > -0.5 * Q)))
            split = true;
    }
    if (!split && large_step(h) && largest > 0.1 * tol)
        split = true;
    // Oscillating errors would split for ever: past the depth bound keep what was found.
    if (!split || depth >= FIT_max_error_depth)
        return code;

    double ts;
    if (large_step(h)) {
        ts = 0.5 * (a.param + b.param);
    } else if (a.param != 0) {
        // The split point is the mean of the control point positions 0, 0.2, 0.4 and 0.6 weighted
        // by their lengths, so it moves towards the larger error. Mapping w onto a.param to 1 is
        // right because a split that gets here with a.param nonzero has b.param = 1. Four equal
        // lengths give w = 0.3, and from a.param = 0.5 that is ts = 0.65.
        double d = a.error.len(), c = a1.len(), p = a2.len(), f = b2.len();
        double den = f + p + c + d;
        double w = den > 0 ? (0.2 * c + 0.4 * p + 0.6 * f) / den : 0.5;
        ts = w + (1 - w) * a.param;
    } else {
        double p = a2.len(), f = b2.len(), g = b1.len(), k = b.error.len();
        double den = k + g + p + f;
        ts = den > 0 ? (0.4 * p + 0.6 * f + 0.8 * g + k) * b.param / den : 0.5 * b.param;
    }
    // Keeps both halves shorter than the whole, also when the weights gave no usable number.
    if (!(ts > a.param && ts < b.param))
        ts = 0.5 * (a.param + b.param);

    ERRVAL E(*this, ts);
    // The estimates for the whole interval are dropped, since those of the halves are tighter;
    // keeping them would hold the error too high.
    neg = vector(0, 0, 0);
    pos = vector(0, 0, 0);
    int r1 = error_maxima(neg, pos, a, E, depth + 1);
    vector u(0, 0, 0), v(0, 0, 0);
    int r2 = error_maxima(u, v, E, b, depth + 1);
    if ((r2 == -1 || r2 == 2) && u.len() > neg.len())
        neg = u;
    if (r2 > 0 && v.len() > pos.len())
        pos = v;
    // Differing nonzero codes mean that both sides occur: 1 with -1 gives 2, and so does 1 with 2.
    if (r1 != 0)
        return (r2 != 0 && r2 != r1) ? 2 : r1;
    return r2;
}

// Samples the middle and then searches each half. If the middle alone is over the tolerance it
// stops there, so max_error is then only the middle error and the outer two vectors stay zero.
void FIT::calculate_error() {
    FIT_error_depth_reached = 0;
    error_vectors[0] = error_vectors[2] = vector(0, 0, 0);
    ERRVAL Em(*this, 0.5);
    error_vectors[1] = Em.error;
    max_error = Em.error.len();
    if (max_error > tolerance)
        return;
    vector const &M0 = start_derivative, &M1 = end_derivative;
    // A2 and B2 are the second derivatives of the cubic at 0 and 1, as Htt would give. The end
    // values are built from the stored end data without calling curve_point.
    vector const A2 = 3 * (2 * chord - M0 - M1) + (M1 - M0);
    vector const B2 = (M1 - M0) - 3 * (2 * chord - M0 - M1);
    ERRVAL E0, E1;
    E0.param = 0;
    E0.error = E0.error_d1 = vector(0, 0, 0);
    E0.error_d2 = (A2 % start_tangent) * start_tangent + (M0 % M0) * start_curvature - A2;
    E1.param = 1;
    E1.error = E1.error_d1 = vector(0, 0, 0);
    E1.error_d2 = (B2 % end_tangent) * end_tangent + (M1 % M1) * end_curvature - B2;
    auto raise = [this](vector const &e) {
        double l = e.len();
        if (l > max_error)
            max_error = l;
    };
    vector const N = bend_normal;
    // For a nonzero sign, error_vectors[1] holds the largest error on the side of the middle one,
    // while [0] and [2] hold the largest on the opposite side in the first and second half. jiggle
    // relies on this layout to recognise an alternating error.
    double const sign = Em.error % N;
    vector neg(0, 0, 0), pos(0, 0, 0);
    int r = error_maxima(neg, pos, E0, Em);
    if (r == -1 || r == 2) {
        error_vectors[sign >= 0 ? 0 : 1] = neg;
        raise(neg);
    }
    if (r > 0) {
        error_vectors[sign >= 0 ? 1 : 0] = pos;
        raise(pos);
    }
    neg = pos = vector(0, 0, 0);
    r = error_maxima(neg, pos, Em, E1);
    if (r == -1 || r == 2) {
        if (sign > 0) {
            error_vectors[2] = neg;
            raise(neg);
        } else if (neg % N < error_vectors[1] % N) {
            error_vectors[1] = neg;
            raise(neg);
        }
    }
    if (r > 0) {
        if (sign >= 0) {
            if (pos % N > error_vectors[1] % N) {
                error_vectors[1] = pos;
                raise(pos);
            }
        } else {
            error_vectors[2] = pos;
            raise(pos);
        }
    }
}

// Matching the cubic's curvature to K0 and K1 at the ends gives a0 l0² + b0 l1 + c0 = 0 and a1 l1²
// + b1 l0 + c1 = 0 for the magnitudes l0 and l1. Straight ends and parallel tangents have direct
// solutions; otherwise a common magnitude is tried first and refined by Newton steps. The chord
// length d is the fallback throughout.
void FIT::interpolate_curvature() {
    vector const &D = chord, &K0 = start_curvature, &K1 = end_curvature;
    unit_vector const &T0 = start_tangent, &T1 = end_tangent;
    double const a0 = K0 % K0, b0 = 2 * (T1 % K0), c0 = -6 * (D % K0);
    double const a1 = K1 % K1, b1 = -2 * (T0 % K1), c1 = 6 * (D % K1);
    double const d = D.len();
    double l0 = null, l1 = null;

    // The equal-magnitude equation; true when a root was chosen.
    auto equal_root = [&](double &L) {
        // The sum of both conditions with l0 = l1 = L. For a quarter circle of radius 1 each
        // condition has coefficients 1, 2 and -6, so 2L² + 4L - 12 = 0 and L = sqrt(7) - 1, about
        // 1.646, against a chord of 1.414.
        double A = a0 + a1, B = b0 + b1, C = c0 + c1;
        double disc = B * B - 4 * A * C;
        if (disc < 0 || A == 0)
            return false;
        double sq = sqrt(disc);
        double rm = (-B - sq) / (2 * A), rp = (-B + sq) / (2 * A);
        if (!(rm > resabs) && !(rp > resabs))
            return false;
        L = fabs(rp - d) < fabs(rm - d) ? rp : rm;
        return true;
    };

    if (equal_magnitudes) {
        double L = d;
        double A = a0 + a1, B = b0 + b1, C = c0 + c1;
        if (B * B - 4 * A * C >= 0 && fabs(A) > resmch) {
            double r;
            if (equal_root(r))
                L = r;
        }
        set_magnitudes(L, L);
        return;
    }
    // The last test is the squared sine of the angle between the tangents. The flag stays set, so
    // jiggle also takes its parallel path afterwards.
    if (!tangents_parallel && a0 < resnor && a1 < resnor && 1 - (T0 % T1) * (T0 % T1) < resnor)
        tangents_parallel = 1;

    if (tangents_parallel) {
        // With parallel tangents b0 and b1 vanish and each condition stands alone. For a half
        // circle of radius 1, a0 = 1 and c0 = -12 give l0 = 3.46.
        l0 = a0 > resnor && c0 < 0 ? sqrt(-c0 / a0) : d;
        l1 = a1 > resnor && c1 < 0 ? sqrt(-c1 / a1) : d;
    } else if (a0 < resnor * resnor) {
        // With no curvature at the start, the second derivative there must lie along T0, which
        // fixes l1 alone; the end condition then gives l0. The next branch is the mirror image.
        double c = T0 % T1;
        double den1 = (T1 - c * T0).len();
        if (den1 > 0) {
            l1 = 3 * (D - (D % T0) * T0).len() / den1;
            if (l1 < 0.3 * d) {
                l0 = l1 = d;
            } else {
                double den0 = (T0 - c * T1).len();
                l0 = den0 > 0 ? (3 * (D - (D % T1) * T1) + (l1 * l1 / 2) * K1).len() / den0 : d;
            }
        }
    } else if (a1 < resnor * resnor) {
        double c = T0 % T1;
        double den0 = (T0 - c * T1).len();
        if (den0 > 0) {
            l0 = 3 * (D - (D % T1) * T1).len() / den0;
            if (l0 < 0.3 * d) {
                l0 = l1 = d;
            } else {
                double den1 = (T1 - c * T0).len();
                l1 = den1 > 0 ? (3 * (D - (D % T0) * T0) - (l0 * l0 / 2) * K0).len() / den1 : d;
            }
        }
    }

    if (l0 != null && l1 != null) {
        if (l0 > 3 * d)
            l0 = 3 * d;
        if (l1 > 3 * d)
            l1 = 3 * d;
        // Keeps the two magnitudes within a factor of ten: with d = 1, l0 = 0.2 and l1 = 3 the
        // smaller becomes 1.
        if (0.1 * l1 > l0)
            l0 = l1 / 3;
        if (0.1 * l0 > l1)
            l1 = l0 / 3;
    } else {
        double L;
        bool from_equal = equal_root(L);
        if (from_equal)
            l0 = l1 = L;
        if (l0 == null || l1 == null) {
            // Nc is perpendicular to both tangents. A planar curve has no curvature along it, so s
            // stays -1 and the chord length is used.
            vector Nc = T0 * T1;
            auto one = [&](vector const &K, unit_vector const &T) {
                double q = K % Nc;
                double s = -1;
                if (!zero_within_resabs(q))
                    s = (6 * (D - (D % T) * T)) % Nc / q;
                double l = null;
                if (s > 0)
                    l = sqrt(s);
                if (s < 0.1 * d || s > 5 * d)
                    l = d;
                return l;
            };
            if (l0 == null)
                l0 = one(K0, T0);
            if (l1 == null)
                l1 = one(K1, T1);
        } else if (exceeds_relative_resnor(a1 - a0, a0) || exceeds_relative_resnor(b1 - b0, b0) ||
                   exceeds_relative_resnor(c1 - c0, c0)) {
            // Newton on the two conditions from the equal root.
            double const h = 0.2 * d;
            auto F0 = [&](double x0, double x1) { return a0 * x0 * x0 + b0 * x1 + c0; };
            auto F1 = [&](double x0, double x1) { return a1 * x1 * x1 + b1 * x0 + c1; };
            auto clamp3 = [d](double x) { return x > 3 * d ? 3 * d : x; };
            // One round of substitution improves the starting point: each condition is solved for
            // its squared unknown, and this ratio decides which goes first. A radicand that is not
            // positive has no root, so h is used instead.
            bool ratio_a1 = a1 != 0 && a0 != 0 && fabs(b1 / a1) > fabs(b0 / a0);
            if (ratio_a1) {
                double rad = a0 != 0 ? -(b0 * l1 + c0) / a0 : -1;
                if (rad <= 0) {
                    l0 = h;
                } else {
                    l0 = clamp3(sqrt(rad));
                    double rad1 = a1 != 0 ? -(b1 * l0 + c1) / a1 : -1;
                    l1 = rad1 <= 0 ? h : clamp3(sqrt(rad1));
                }
            } else {
                double rad = a1 != 0 ? -(b1 * l0 + c1) / a1 : -1;
                if (rad <= 0) {
                    l1 = h;
                } else {
                    l1 = clamp3(sqrt(rad));
                    double rad0 = a0 != 0 ? -(b0 * l1 + c0) / a0 : -1;
                    l0 = rad0 <= 0 ? h : clamp3(sqrt(rad0));
                }
            }
            double prev = d3_large_value;
            double x0 = l0, x1 = l1, p0 = l0, p1 = l1, i0 = 0, i1 = 0;
            for (int it = 0; it < 10; ++it) {
                double f0 = F0(x0, x1), f1 = F1(x0, x1);
                double S = f0 * f0 + f1 * f1;
                if (S < resabs)
                    break;
                // The last step made the residual worse, so it is shortened by prev / (S + prev),
                // a factor of 0.25 when S is three times prev. After ten failures the previous
                // point is restored.
                if (it > 0 && S > prev) {
                    double w = prev;
                    for (int k = 0; k < 10 && S > prev; ++k) {
                        double sc = w / (S + w);
                        i0 *= sc;
                        i1 *= sc;
                        x0 = p0 + i0;
                        x1 = p1 + i1;
                        f0 = F0(x0, x1);
                        f1 = F1(x0, x1);
                        S = f0 * f0 + f1 * f1;
                    }
                    if (S > prev) {
                        x0 = p0;
                        x1 = p1;
                        break;
                    }
                }
                prev = S;
                double J00 = 2 * a0 * x0, J01 = b0, J10 = b1, J11 = 2 * a1 * x1;
                double det = J00 * J11 - J01 * J10;
                if (det == 0)
                    break;
                double n0 = -(f0 * J11 - J01 * f1), n1 = -(J00 * f1 - J10 * f0);
                // The numerators are compared with det * h before dividing, so a small determinant
                // cannot produce a huge step. A step too long in either component is cut to length
                // h with its direction kept.
                if (!(fabs(n0) < fabs(det) * h) || !(fabs(n1) < fabs(det) * h)) {
                    double l = sqrt(n0 * n0 + n1 * n1);
                    i0 = n0 / l * h * (det > 0 ? 1 : -1);
                    i1 = n1 / l * h * (det > 0 ? 1 : -1);
                } else {
                    i0 = n0 / det;
                    i1 = n1 / det;
                }
                p0 = x0;
                p1 = x1;
                x0 += i0;
                x1 += i1;
                if (x0 < 0)
                    x0 = 0;
                if (x1 < 0)
                    x1 = 0;
            }
            l0 = x0;
            l1 = x1;
            // Replacing vanishing magnitudes also protects the ratio below from division by zero.
            if (l0 < resnor)
                l0 = d;
            if (l1 < resnor)
                l1 = d;
            FIT_newton_ratio = l0 > l1 ? l0 / l1 : l1 / l0;
            if (l0 > 50 * l1 || l1 > 50 * l0)
                l0 = l1 = d;
        }
    }
    if (l0 == null)
        l0 = d;
    if (l1 == null)
        l1 = d;
    set_magnitudes(l0, l1);
}

// Changes the magnitudes up to ten times to cancel the error near the middle and returns the error
// reached. Changes dl0 and dl1 move the cubic at t = 0.5 by (dl0 T0 - dl1 T1) / 8. X0 is
// perpendicular to T0 and X1 to T1, so a product with either isolates one unknown. The fallbacks
// apply when a curvature is unset or has no component along the other tangent.
double FIT::jiggle() {
    vector const &D = chord;
    unit_vector const &T0 = start_tangent, &T1 = end_tangent;
    vector X0 = start_curvature;
    if (X0.x() == null || !exceeds_resnor(T1 % X0)) {
        X0 = D - (T0 % D) * T0;
        if (!exceeds_resnor(T1 % X0))
            X0 = bend_normal;
    }
    double const c0 = T1 % X0;
    vector X1 = end_curvature;
    if (X1.x() == null || !exceeds_resnor(T0 % X1)) {
        X1 = D - (T1 % D) * T1;
        if (!exceeds_resnor(T0 % X1))
            X1 = bend_normal;
    }
    double const c1 = T0 % X1;
    double const d = D.len();
    double err = error();
    double prev_err = err, pl0 = lambda0(), pl1 = lambda1();
    FIT_jiggle_iterations = 0;
    for (int it = 0; it < 10; ++it) {
        // Beyond 50 times the tolerance no adjustment is attempted; the caller gets the error as
        // it stands.
        if (err < tolerance || err > 50 * tolerance)
            return err;
        if (it > 0 && err > prev_err) {
            // Undoes a step that made things worse. max_error is restored after set_magnitudes,
            // which clears it, and this saves a new measurement.
            set_magnitudes(pl0, pl1);
            max_error = prev_err;
            return prev_err;
        }
        double l0 = lambda0(), l1 = lambda1();
        if (l0 > 3 * d || l1 > 3 * d)
            return err;
        vector const N = bend_normal;
        double m0 = error_vectors[0] % N, m1 = error_vectors[1] % N, m2 = error_vectors[2] % N;
        // With errors alternating in sign and all over the tolerance, moving the middle to reduce
        // one lobe would enlarge its neighbours.
        if (m1 * m0 < 0 && m1 * m2 < 0 && error_vectors[0].len() > tolerance && error_vectors[1].len() > tolerance &&
            error_vectors[2].len() > tolerance)
            return err;
        ++FIT_jiggle_iterations;
        vector target = error_vectors[1];
        // The middle is already good but an outer error is not, so the aim is shifted by 0.95 of
        // the tolerance towards the side of the largest error. With tolerance 0.001, m1 = 0.0002
        // and m2 = -0.003 the shift is -0.00095 along N.
        if (fabs(m1) < tolerance) {
            double s = m1;
            if (fabs(m0) > fabs(s))
                s = m0;
            if (fabs(m2) > fabs(s))
                s = m2;
            target = target + ((s < 0 ? -1.0 : 1.0) * 0.95 * tolerance) * N;
        }
        double dl0 = 0, dl1 = 0;
        if (equal_magnitudes) {
            // Equal changes dl move the middle by dl (T0 - T1) / 8. For tangents at right angles
            // that has length dl * sqrt(2) / 8, so sqrt(32) times the error length is exactly the
            // change needed.
            dl0 = dl1 = target.len() * jiggle_factor;
        } else {
            if (!tangents_parallel) {
                // With T0 = (1, 0, 0), T1 = (0, 1, 0), X1 = (1, 0, 0) and a target of (0.01, 0,
                // 0), c1 is 1 and dl0 becomes 0.08.
                if (c1 != 0)
                    dl0 = 8 * (target % X1) / c1;
                if (c0 != 0)
                    dl1 = -8 * (target % X0) / c0;
                if (dl0 < -0.5 * l0)
                    dl0 = 0;
                if (dl1 < -0.5 * l1)
                    dl1 = 0;
            }
            // Parallel tangents can move the middle only along themselves, so the part of the
            // target along them is shared equally between the two ends.
            if (dl0 == 0 && dl1 == 0) {
                dl0 = 4 * (target % T0);
                dl1 = -4 * (target % T1);
            }
        }
        // The formulas hold for the middle only, so one step changes a magnitude by at most a
        // fifth.
        if (fabs(dl0) > 0.2 * l0)
            dl0 = dl0 < 0 ? -0.2 * l0 : 0.2 * l0;
        if (fabs(dl1) > 0.2 * l1)
            dl1 = dl1 < 0 ? -0.2 * l1 : 0.2 * l1;
        prev_err = err;
        pl0 = l0;
        pl1 = l1;
        set_magnitudes(l0 + dl0, l1 + dl1);
        err = error();
    }
    return err;
}

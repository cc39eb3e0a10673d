#include "outside/nurbkit/bs3_curve_check.h"

#include <math.h>
#include <stdio.h>

#include <cmath>
#include <vector>

#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs_curve_def.h"
#include "outside/nurbkit/nk_services.h"

using namespace nk;

namespace {

vector cpv(curve_rec const *c, int i) { return vector(c->cp[i * 3], c->cp[i * 3 + 1], c->cp[i * 3 + 2]); }

struct sided {
    vector P, D1, D2;
};

sided at(curve_rec const *c, double t, int side) {
    double out[9];
    eval(c, t, side, 2, out);
    return {vector(out[0], out[1], out[2]), vector(out[3], out[4], out[5]), vector(out[6], out[7], out[8])};
}

// The angle between two vectors, 0 when either is null.
double angle(vector const &a, vector const &b) {
    if (!(a.len() > 0.0) || !(b.len() > 0.0))
        return 0.0;
    return atan2((a * b).len(), a % b);
}

// The curvature vector (D1 x D2) x D1 / |D1|^4; null where D1 vanishes.
vector curvature(vector const &D1, vector const &D2) {
    double s2 = D1 % D1;
    if (!(s2 > 0.0))
        return vector(0.0, 0.0, 0.0);
    return ((D1 * D2) * D1) / (s2 * s2);
}

// Interior knots: distinct values with their multiplicities.
void inner_knots(curve_rec const *c, std::vector<double> &t, std::vector<int> &m) {
    for (int i = c->degree + 1; i < c->ncp; ++i) {
        if (!t.empty() && t.back() == c->knots[i]) {
            ++m.back();
        } else {
            t.push_back(c->knots[i]);
            m.push_back(1);
        }
    }
}

// The signs of C'(t).d for one curve and direction, each exactly the sign of the evaluator's
// value (eval, side 0, its first derivative dotted with d in x, y, z order), found cheaply where
// that sign is certain. Over a span where the numerator N = X'W - XW' of C'.d (X the weighted
// points, W the weight) is a polynomial of degree at most 2 (rational up to degree 2, polynomial
// up to degree 3), N is interpolated at the span's ends and middle; where the interpolant is
// further from 0 than its own error bound plus the evaluator's (both bounded from the span's
// control data, many times over), the evaluator's value has the interpolant's sign. Elsewhere
// (near a root, on other spans, at the end of the range) the evaluator itself decides.
// A span's data for the signs of its slope numerator N = X'.d W - X.d W' (X the weighted
// points, W the weight) along d: the weighted points (x, y, z, w) and those of the first
// derivative, their projections on d, and the sizes before cancellation that bound rounding.
template <int p>
struct span_data {
    double H[4][4], D[3][4];
    double q0[4], w0[4], q1[3], w1[3];
    double wmin, wmax, pabs, xabs, a1abs, aabs[4], pmax[3], xmax[3];

    // False where the span's numbers are unfit for the bounds (weights far apart, huge
    // coordinates, a span too short).
    bool gather(curve_rec const *r, int k, vector const &d) {
        if (!points(r, k))
            return false;
        along(d);
        return true;
    }

    // What does not depend on the direction.
    bool points(curve_rec const *r, int k) {
        bool const rational = r->w != nullptr;
        double const *U = r->knots;
        int const r1 = k - p;
        wmin = 1e300;
        wmax = 0.0;
        for (int e = 0; e < 3; ++e)
            pmax[e] = xmax[e] = 0.0;
        for (int j = 0; j <= p; ++j) {
            double const *P = r->cp + (size_t)(r1 + j) * 3;
            double const w = rational ? r->w[r1 + j] : 1.0;
            if (!(w >= 1e-15 && w <= 1e15))
                return false;
            wmin = w < wmin ? w : wmin;
            wmax = w > wmax ? w : wmax;
            for (int e = 0; e < 3; ++e) {
                if (!(fabs(P[e]) <= 1e30))
                    return false;
                H[j][e] = P[e] * w;
                pmax[e] = fabs(P[e]) > pmax[e] ? fabs(P[e]) : pmax[e];
                xmax[e] = fabs(H[j][e]) > xmax[e] ? fabs(H[j][e]) : xmax[e];
            }
            H[j][3] = w;
        }
        if (!(wmax <= 1e6 * wmin))
            return false;
        for (int e = 0; e < 4; ++e)
            aabs[e] = 0.0;
        for (int i = 0; i < p; ++i) {
            double const g = p / (U[r1 + i + p + 1] - U[r1 + i + 1]);
            if (!(g <= 1e30))
                return false;
            for (int e = 0; e < 4; ++e) {
                D[i][e] = (H[i + 1][e] - H[i][e]) * g;
                double const a = g * (fabs(H[i + 1][e]) + fabs(H[i][e]));
                aabs[e] = a > aabs[e] ? a : aabs[e];
            }
        }
        return true;
    }

    // The projections on d and the sizes along it.
    void along(vector const &d) {
        double const dd[3] = {d.x(), d.y(), d.z()};
        double const ad[3] = {fabs(dd[0]), fabs(dd[1]), fabs(dd[2])};
        pabs = 0.0;
        xabs = 0.0;
        a1abs = 0.0;
        for (int e = 0; e < 3; ++e) {
            a1abs += ad[e] * aabs[e];
            xabs += ad[e] * xmax[e];
            pabs += ad[e] * pmax[e];
        }
        for (int j = 0; j <= p; ++j) {
            q0[j] = dd[0] * H[j][0] + dd[1] * H[j][1] + dd[2] * H[j][2];
            w0[j] = H[j][3];
        }
        for (int i = 0; i < p; ++i) {
            q1[i] = dd[0] * D[i][0] + dd[1] * D[i][1] + dd[2] * D[i][2];
            w1[i] = D[i][3];
        }
    }

    // The evaluator's error in C'.d, times W^2, is below about 100 units of rounding of
    // scale_o; a value of N further than this from 0 than the error it was computed with has the
    // evaluator's sign. It is 1024 units of scale_n + scale_o, scale_n bounding N's terms.
    double margin() const {
        double const ratio = wmax / wmin;
        double const scale_n = a1abs * wmax + xabs * aabs[3];
        double const scale_o = wmax * ratio * ratio * (a1abs + aabs[3] * pabs);
        return 1024.0 * 0x1p-53 * (scale_n + scale_o);
    }
};

class slope_signs {
public:
    // The fits of a curve of few spans (the common case) live in the object itself.
    slope_signs(curve_rec const *r, vector const &d)
        : r_(r), d_(d), fits_(r->ncp <= few ? nullptr : new span_fit[(size_t)r->ncp]()) {
        if (!fits_)
            for (int k = 0; k < r->ncp; ++k)
                near_[k].state = 0;
    }
    ~slope_signs() { delete[] fits_; }
    slope_signs(slope_signs const &) = delete;
    slope_signs &operator=(slope_signs const &) = delete;

    // Plain data, so that the few kept in the object need no clearing but of their states.
    struct span_fit {
        int state;  // 0 not made, 1 usable, 2 not usable
        double ta, tb, tm, na, d1, d2, tau;
        // The sign where certain (ta <= t < tb), else 2.
        int at(double t) const {
            double const n = na + (t - ta) * (d1 + (t - tm) * d2);
            return n > tau ? 1 : n < -tau ? -1 : 2;
        }
    };

    // The fit of span k when usable, else null.
    span_fit const *fit(int k) {
        span_fit &F = fits_ ? fits_[k] : near_[k];
        if (F.state == 0)
            build(k, F);
        return F.state == 1 ? &F : nullptr;
    }

    // The span k or the next that holds t, or -1; with at_end the last span also holds the
    // range's end.
    int span_at(double t, int k, bool at_end) const {
        double const *U = r_->knots;
        if (U[k] <= t && t < U[k + 1])
            return k;
        if (k + 1 < r_->ncp && U[k + 1] <= t && t < U[k + 2])
            return k + 1;
        if (at_end && t == U[k + 1] && t == U[r_->ncp])
            return k;
        return -1;
    }

    // -1, 0 or 1; k is the span the caller scans.
    int sign(double t, int k) {
        int const span = span_at(t, k, false);
        if (span >= 0) {
            if (span_fit const *F = fit(span)) {
                int const s = F->at(t);
                if (s != 2)
                    return s;
            }
        }
        return evaluated(t);
    }

    // sign(t, k) where the span's fit is certain of it or the span has no usable fit; 2 where
    // the fit is uncertain, without asking the evaluator. At the end of the range the evaluator
    // takes the last span, whose fit holds up to its end.
    int known(double t, int k) {
        int const span = span_at(t, k, true);
        if (span >= 0) {
            if (span_fit const *F = fit(span))
                return F->at(t);
        }
        return evaluated(t);
    }

    // The sign of the evaluator's value itself.
    int evaluated(double t) const {
        double out[6];
        eval(r_, t, 0, 1, out);
        double const v = out[3] * d_.x() + out[4] * d_.y() + out[5] * d_.z();
        return v < 0.0 ? -1 : v > 0.0 ? 1 : 0;
    }

private:

    void build(int k, span_fit &F) const {
        F.state = 2;
        int const p = r_->degree;
        bool const rational = r_->w != nullptr;
        if (p < 1 || p > (rational ? 2 : 3))
            return;
        // The same steps for each degree, their loops of fixed length.
        if (p == 1)
            build_fixed<1>(k, F);
        else if (p == 2)
            build_fixed<2>(k, F);
        else
            build_fixed<3>(k, F);
    }

    template <int p>
    void build_fixed(int k, span_fit &F) const {
        span_data<p> S;
        if (!S.gather(r_, k, d_))
            return;
        double const *U = r_->knots;
        double const(&q0)[4] = S.q0, (&w0)[4] = S.w0, (&q1)[3] = S.q1, (&w1)[3] = S.w1;
        double const ta = U[k], tb = U[k + 1], tm = 0.5 * (ta + tb);
        if (!(ta < tm && tm < tb && tb - ta >= 1e-30))
            return;
        // N at a node from the basis functions of degrees p and p - 1 on the span (their
        // denominators are knot differences, whatever t is).
        auto numerator = [&](double t) {
            double b[4][4];
            b[0][0] = 1.0;
            for (int j = 1; j <= p; ++j) {
                double saved = 0.0;
                for (int q = 0; q < j; ++q) {
                    double const temp = b[q][j - 1] / (U[k + q + 1] - U[k + 1 - j + q]);
                    b[q][j] = saved + (U[k + q + 1] - t) * temp;
                    saved = (t - U[k + 1 - j + q]) * temp;
                }
                b[j][j] = saved;
            }
            double g0 = 0.0, W = 0.0, g1 = 0.0, W1 = 0.0;
            for (int j = 0; j <= p; ++j) {
                g0 += b[j][p] * q0[j];
                W += b[j][p] * w0[j];
            }
            for (int i = 0; i < p; ++i) {
                g1 += b[i][p - 1] * q1[i];
                W1 += b[i][p - 1] * w1[i];
            }
            return g1 * W - g0 * W1;
        };
        double const na = numerator(ta), nm = numerator(tm), nb = numerator(tb);
        double const d1 = (nm - na) / (tm - ta);
        double const d2 = ((nb - nm) / (tb - tm) - d1) / (tb - ta);
        // The interpolant's error (node values, coefficients, its evaluation) is below about
        // 150 units of rounding of scale_n.
        double const tau = S.margin();
        if (!std::isfinite(tau) || !std::isfinite(d1) || !std::isfinite(d2) || !std::isfinite(na))
            return;
        F.ta = ta;
        F.tb = tb;
        F.tm = tm;
        F.na = na;
        F.d1 = d1;
        F.d2 = d2;
        F.tau = tau;
        F.state = 1;
    }

    static constexpr int few = 8;
    curve_rec const *r_;
    vector d_;
    span_fit *fits_;
    span_fit near_[few];
};

// The cells of the extremes' search grid (4 degree + 4 cells a span of positive length) across
// which the slope's sign changes, in increasing parameter: cell(k, a, b, fa) for the cell [a, b]
// of span k, fa the sign at a from sign(t, k) (-1, 0, 1, or 2 for a sign not known, which puts
// both cells beside it in). A cell answering false ends the walk.
template <class Sign, class Cell>
void sign_changes(curve_rec const *r, Sign &&sign, Cell &&cell) {
    int per = 4 * r->degree + 4;
    for (int k = r->degree; k < r->ncp; ++k) {
        double u0 = r->knots[k], u1 = r->knots[k + 1];
        if (!(u1 > u0))
            continue;
        double a = u0;
        int fa = sign(a, k);
        for (int i = 1; i <= per; ++i) {
            double b = u0 + (u1 - u0) * i / per;
            int fb = sign(b, k);
            if ((fa < 0 && fb >= 0) || (fa > 0 && fb <= 0) || fa == 2 || fb == 2) {
                if (!cell(k, a, b, fa))
                    return;
            }
            a = b;
            fa = fb;
        }
    }
}

// Joins to [lo, hi] the box of the homogeneous points X[0..p] (weight last), each widened by
// margin; false when a weight is not positive or a coordinate is out of range.
template <int N>
bool join_hull(double const (&X)[N][4], int p, double margin, double lo[3], double hi[3]) {
    bool fit = true;
    double iw[N];
    for (int i = 0; i <= p; ++i) {
        fit = fit && X[i][3] > 0.0;
        iw[i] = 1.0 / (X[i][3] > 0.0 ? X[i][3] : 1.0);
    }
    if (!fit)
        return false;
    for (int e = 0; e < 3; ++e) {
        double l = lo[e], h = hi[e];
        for (int i = 0; i <= p; ++i) {
            double const v = X[i][e] * iw[i];
            fit = fit && fabs(v) <= 1e300;
            l = v - margin < l ? v - margin : l;
            h = v + margin > h ? v + margin : h;
        }
        lo[e] = l;
        hi[e] = h;
    }
    return fit;
}

// The box of span k's piece over [a, b] (U[k] <= a <= b <= U[k+1]) joined into lo, hi: the
// hull of the piece's Bezier points (the blossoms of a and b, each a combination of the span's
// weighted points with coefficients of one sign, so the hull holds the piece when the weights
// are positive), widened by far more than the rounding of those combinations and of the
// evaluator (both below 200 units of rounding of the largest coordinate for any degree).
// False when the span's weights or coordinates are unfit. P is the degree, 0 for any.
template <int P>
bool piece_hull(curve_rec const *r, int k, double a, double b, double lo[3], double hi[3]) {
    constexpr int M = P > 0 ? P : max_degree;
    int const p = P > 0 ? P : r->degree;
    double const *U = r->knots;
    int const r1 = k - p;
    double H[M + 1][4];
    double big = 0.0;
    for (int j = 0; j <= p; ++j) {
        double const *Q = r->cp + (size_t)(r1 + j) * 3;
        double const w = weight(r, r1 + j);
        if (!(w >= 1e-100 && w <= 1e100))
            return false;
        for (int e = 0; e < 3; ++e) {
            if (!(fabs(Q[e]) <= 1e100))
                return false;
            big = fabs(Q[e]) > big ? fabs(Q[e]) : big;
            H[j][e] = Q[e] * w;
        }
        H[j][3] = w;
    }
    double const margin = 1e-11 * big;
    // The weights of a and b at each step of de Boor's scheme, (u1 - x) / g and (x - u0) / g:
    // of one sign, their rounding a few units (taken up by the margin).
    double wa[M + 1][M + 1][2], wb[M + 1][M + 1][2];
    for (int q = 1; q <= p; ++q)
        for (int j = p; j >= q; --j) {
            double const u0 = U[r1 + j], u1 = U[r1 + j + p + 1 - q];
            double const g = u1 - u0;
            if (!(g > 0.0))
                return false;
            double const ig = 1.0 / g;
            wa[q][j][0] = (u1 - a) * ig;
            wa[q][j][1] = (a - u0) * ig;
            wb[q][j][0] = (u1 - b) * ig;
            wb[q][j][1] = (b - u0) * ig;
        }
    // The Bezier points in homogeneous form first, then projected, so that their divisions
    // overlap.
    double X[M + 1][4];
    for (int i = 0; i <= p; ++i) {
        // The scheme with its p arguments a (p - i of them) and b (i of them).
        double d[M + 1][4];
        for (int j = 0; j <= p; ++j)
            for (int e = 0; e < 4; ++e)
                d[j][e] = H[j][e];
        for (int q = 1; q <= p; ++q)
            for (int j = p; j >= q; --j) {
                double const *c = q <= p - i ? wa[q][j] : wb[q][j];
                for (int e = 0; e < 4; ++e)
                    d[j][e] = c[0] * d[j - 1][e] + c[1] * d[j][e];
            }
        for (int e = 0; e < 4; ++e)
            X[i][e] = d[p][e];
    }
    return join_hull(X, p, margin, lo, hi);
}

bool piece_hull(curve_rec const *r, int k, double a, double b, double lo[3], double hi[3]) {
    switch (r->degree) {
    case 1:
        return piece_hull<1>(r, k, a, b, lo, hi);
    case 2:
        return piece_hull<2>(r, k, a, b, lo, hi);
    case 3:
        return piece_hull<3>(r, k, a, b, lo, hi);
    default:
        return piece_hull<0>(r, k, a, b, lo, hi);
    }
}

// The span next to span k below (dir -1) or above (dir 1) of positive length, or -1.
int neighbour_span(curve_rec const *r, int k, int dir) {
    for (int s = k + dir; s >= r->degree && s < r->ncp; s += dir)
        if (r->knots[s + 1] > r->knots[s])
            return s;
    return -1;
}

double const angle_tol = 1e-6;  // radians: below this a turn is smooth
double const rel_tol = 1e-6;    // relative: below this a jump in size is smooth

}  // namespace

int bs3_curve_check_codes(bs3_curve c, int *codes, int max) {
    bool found[11] = {};
    double tol = abs_tol();
    char line[160];
    bool say = check_output() != 0;
    if (c == nullptr) {
        found[bs3_check_no_curve] = true;
        if (say)
            print("no underlying bs3_curve\n");
    } else {
        curve_rec const *r = c->rec;
        double t0 = t_start(r), t1 = t_end(r);
        // The ends as made, not wrapped by a periodic mark.
        curve_rec as_open = *r;
        as_open.form = form_open;
        sided s = at(&as_open, t0, 1), e = at(&as_open, t1, -1);
        if (r->form != form_open) {
            double gap = (s.P - e.P).len();
            bool bad = gap > tol;
            if (r->form == form_periodic && !bad)
                bad = angle(s.D1, e.D1) > angle_tol;
            if (bad) {
                found[bs3_check_closure] = true;
                if (say) {
                    snprintf(line, sizeof line, "closure wrong: ends %g apart\n", gap);
                    print(line);
                }
            }
        }
        double spread = 0.0;
        for (int i = 1; i < r->ncp; ++i) {
            double d = (cpv(r, i) - cpv(r, i - 1)).len();
            if (d > spread)
                spread = d;
            if (d <= tol) {
                found[bs3_check_coincident] = true;
                if (say) {
                    snprintf(line, sizeof line, "control points %d and %d coincide\n", i - 1, i);
                    print(line);
                }
            }
        }
        if (spread <= tol) {
            found[bs3_check_degenerate] = true;
            if (say)
                print("curve degenerates to a point\n");
        }
        std::vector<double> kt;
        std::vector<int> km;
        inner_knots(r, kt, km);
        for (size_t k = 0; k < kt.size(); ++k) {
            sided a = at(r, kt[k], -1), b = at(r, kt[k], 1);
            int cont = r->degree - km[k];  // parametric continuity at the knot
            int code = 0;
            if ((a.P - b.P).len() > tol)
                code = bs3_check_not_g0;
            else if (!(a.D1.len() > tol) || !(b.D1.len() > tol))
                code = bs3_check_singular;
            else if (cont < 1 && angle(a.D1, b.D1) > angle_tol)
                code = bs3_check_not_g1;
            else if (cont < 2) {
                vector ka = curvature(a.D1, a.D2), kb = curvature(b.D1, b.D2);
                double big = ka.len() > kb.len() ? ka.len() : kb.len();
                if ((ka - kb).len() > rel_tol * (1.0 + big))
                    code = angle(ka, kb) > angle_tol ? bs3_check_not_g2 : bs3_check_not_g2_size;
            }
            if (code != 0) {
                found[code] = true;
                if (say) {
                    static char const *what[11] = {"", "", "", "", "", "", "singular point", "not G0", "not G1",
                                                   "not G2", "not G2"};
                    snprintf(line, sizeof line, "%s at %g\n", what[code], kt[k]);
                    print(line);
                }
            }
        }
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

void bs3_curve_check_smoothness(bs3_curve c, bs3_curve_irregularity *&list, int &count, int level) {
    list = nullptr;
    count = 0;
    if (c == nullptr)
        return;
    curve_rec const *r = c->rec;
    std::vector<double> kt;
    std::vector<int> km;
    inner_knots(r, kt, km);
    bs3_curve_irregularity *tail = nullptr;
    for (size_t k = 0; k < kt.size(); ++k) {
        int cont = r->degree - km[k];
        if (cont >= 2 || (cont >= 1 && level < 2))
            continue;
        sided a = at(r, kt[k], -1), b = at(r, kt[k], 1);
        int kind = -1;
        double big1 = a.D1.len() > b.D1.len() ? a.D1.len() : b.D1.len();
        if (!(a.D1.len() > 0.0) || !(b.D1.len() > 0.0))
            kind = 4;
        else if (cont < 1 && angle(a.D1, b.D1) > angle_tol)
            kind = 0;
        else if (cont < 1 && (a.D1 - b.D1).len() > rel_tol * big1)
            kind = 1;
        else if (level >= 2) {
            vector ka = curvature(a.D1, a.D2), kb = curvature(b.D1, b.D2);
            double big = ka.len() > kb.len() ? ka.len() : kb.len();
            double big2 = a.D2.len() > b.D2.len() ? a.D2.len() : b.D2.len();
            if ((ka - kb).len() > rel_tol * (1.0 + big))
                kind = 2;
            else if ((a.D2 - b.D2).len() > rel_tol * (1.0 + big2))
                kind = 3;
        }
        if (kind < 0)
            continue;
        bs3_curve_irregularity *rec = new bs3_curve_irregularity{kt[k], kind, nullptr};
        if (tail == nullptr)
            list = rec;
        else
            tail->next = rec;
        tail = rec;
        ++count;
    }
}

curve_extremum *bs3_curve_extrema(bs3_curve c, unit_vector const &dir) {
    if (c == nullptr || omitted(dir))
        return nullptr;
    curve_rec const *r = c->rec;
    vector d(dir.x(), dir.y(), dir.z());
    // f(t) = C'(t).d: sign changes inside each span, refined by bisection. Only the signs of f
    // decide, so they come from slope_signs, which gives the evaluator's own signs.
    slope_signs f(r, d);
    std::vector<double> roots;
    std::vector<int> kinds;
    double t0 = t_start(r), t1 = t_end(r);
    auto sign = [&](double t, int k) { return f.sign(t, k); };
    sign_changes(r, sign, [&](int k, double a, double b, int fa) {
        double lo = a, hi = b;
        // The low end's sign stays that of fa: lo moves only to points of its sign.
        bool const lo_neg = fa < 0;
        slope_signs::span_fit const *F = f.fit(k);
        for (int it = 0; it < 200 && hi - lo > 1e-15 * (1.0 + fabs(hi)); ++it) {
            double m = 0.5 * (lo + hi);
            int s = F && F->ta <= m && m < F->tb ? F->at(m) : 2;
            if (s == 2)
                s = f.sign(m, k);
            if (lo_neg == (s < 0))
                lo = m;
            else
                hi = m;
        }
        double t = 0.5 * (lo + hi);
        if (t > t0 && t < t1 && (roots.empty() || t - roots.back() > knot_tol)) {
            roots.push_back(t);
            kinds.push_back(fa > 0 ? extremum_maximum : extremum_minimum);
        }
        return true;
    });
    curve_extremum *head = nullptr;
    for (size_t i = roots.size(); i-- > 0;)
        head = new curve_extremum(head, roots[i], (extremum_type)kinds[i]);
    return head;
}

namespace {

// For a curve of one Bezier span on which N has degree at most 2 (rational up to degree 2,
// polynomial up to 3): the cells of the search's grid across which the evaluator's sign of C'.d
// may change, joined into [ta, tb] (found false when there are none). N's Bernstein coefficients
// on the span are each below scale_n in size; N at a node of the grid, made from them (its node
// a rounding away from the search's), is within 40 units of scale_n of the true value, so beyond
// the margin (1024 units of scale_n + scale_o) it has the evaluator's sign; a cell is taken where
// the signs at its ends differ or either is unsure. False where the span's numbers are unfit.
template <int p>
bool bezier_cells(curve_rec const *r, span_data<p> const &S, bool &found, double &ta, double &tb) {
    bool const rational = r->w != nullptr;
    double const u0 = r->knots[p], u1 = r->knots[p + 1];
    double const g = p / (u1 - u0);
    // N = c0 (1 - s)^2 + c1 2 s (1 - s) + c2 s^2 (degree 2), c0 (1 - s) + c1 s, or c0.
    double c[3] = {0.0, 0.0, 0.0};
    int m;
    if (!rational) {
        m = p - 1;
        for (int i = 0; i < p; ++i)
            c[i] = S.q1[i];
    } else if (p == 1) {
        m = 0;
        c[0] = g * (S.w0[0] * S.q0[1] - S.w0[1] * S.q0[0]);
    } else {
        m = 2;
        double const *q = S.q0, *w = S.w0;
        c[0] = g * (w[0] * q[1] - w[1] * q[0]);
        c[1] = g * (0.5 * (w[0] * q[2] - w[2] * q[0]));
        c[2] = g * (w[1] * q[2] - w[2] * q[1]);
    }
    double const tau = S.margin();
    if (!std::isfinite(tau) || !std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]))
        return false;
    int const per = 4 * p + 4;
    double const step = 1.0 / per;
    int first = -1, last = -1;
    // The walk with N's form fixed outside it.
    auto walk = [&](auto value) {
        auto sign_at = [&](int i) {
            double const t = i * step, u = 1.0 - t;
            double const n = value(t, u);
            return n > tau ? 1 : n < -tau ? -1 : 2;
        };
        int fa = sign_at(0);
        for (int i = 1; i <= per; ++i) {
            int const fb = sign_at(i);
            if (fa != fb || fa == 2) {
                if (first < 0)
                    first = i - 1;
                last = i;
            }
            fa = fb;
        }
    };
    if (m == 2)
        walk([&](double t, double u) { return u * (c[0] * u + 2.0 * c[1] * t) + c[2] * (t * t); });
    else if (m == 1)
        walk([&](double t, double u) { return c[0] * u + c[1] * t; });
    else
        walk([&](double, double) { return c[0]; });
    found = first >= 0;
    if (found) {
        // The cells' ends as the search makes them.
        ta = u0 + (u1 - u0) * first / per;
        tb = u0 + (u1 - u0) * last / per;
    }
    return true;
}

// piece_hull for a curve of one Bezier span of degree p: de Casteljau's steps at the pieces'
// ends in the span's own parameter (widened by far more than their rounding), the same bound.
// The span's weighted points and sizes are S's (its points() having found them fit); the steps
// at a, which the Bezier points share as they start, are taken once.
template <int p>
bool bezier_hull(curve_rec const *r, span_data<p> const &S, double a, double b, double lo[3], double hi[3]) {
    double const u0 = r->knots[p], u1 = r->knots[p + 1];
    double sa = (a - u0) / (u1 - u0) - 1e-15, sb = (b - u0) / (u1 - u0) + 1e-15;
    sa = sa < 0.0 ? 0.0 : sa;
    sb = sb > 1.0 ? 1.0 : sb;
    if (!(sa <= sb))
        return false;
    double big = S.pmax[0];
    for (int e = 1; e < 3; ++e)
        big = S.pmax[e] > big ? S.pmax[e] : big;
    double const margin = 1e-11 * big;
    // Level q of the steps at sa: points 0 to p - q.
    double A[p + 1][p + 1][4];
    for (int j = 0; j <= p; ++j)
        for (int e = 0; e < 4; ++e)
            A[0][j][e] = S.H[j][e];
    double const ya = 1.0 - sa, yb = 1.0 - sb;
    for (int q = 1; q <= p; ++q)
        for (int j = 0; j <= p - q; ++j)
            for (int e = 0; e < 4; ++e)
                A[q][j][e] = ya * A[q - 1][j][e] + sa * A[q - 1][j + 1][e];
    double X[p + 1][4];
    for (int i = 0; i <= p; ++i) {
        // p - i steps at sa, then i at sb: the blossom of the piece's Bezier point i.
        double d[p + 1][4];
        for (int j = 0; j <= i; ++j)
            for (int e = 0; e < 4; ++e)
                d[j][e] = A[p - i][j][e];
        for (int q = p - i + 1; q <= p; ++q)
            for (int j = 0; j <= p - q; ++j)
                for (int e = 0; e < 4; ++e)
                    d[j][e] = yb * d[j][e] + sb * d[j + 1][e];
        for (int e = 0; e < 4; ++e)
            X[i][e] = d[0][e];
    }
    return join_hull(X, p, margin, lo, hi);
}

}  // namespace

namespace {

// The bounds along n directions for a curve of one Bezier span of degree p: the span's data made
// once, a piece's hull once for the directions whose cells it spans. False where unfit.
template <int p>
bool bezier_bounds(curve_rec const *r, int n, unit_vector const dirs[], int cells[], double lo[][3], double hi[][3]) {
    span_data<p> S;
    if (!S.points(r, p))
        return false;
    double pa[3], pb[3];
    for (int i = 0; i < n; ++i) {
        S.along(vector(dirs[i].x(), dirs[i].y(), dirs[i].z()));
        bool found = false;
        if (!bezier_cells<p>(r, S, found, pa[i], pb[i]))
            return false;
        double L[3] = {1e300, 1e300, 1e300}, H[3] = {-1e300, -1e300, -1e300};
        int same = -1;
        for (int j = 0; j < i && found; ++j)
            if (cells[j] == 1 && pa[j] == pa[i] && pb[j] == pb[i])
                same = j;
        if (same >= 0) {
            for (int e = 0; e < 3; ++e) {
                L[e] = lo[same][e];
                H[e] = hi[same][e];
            }
        } else if (found && !bezier_hull<p>(r, S, pa[i], pb[i], L, H)) {
            return false;
        }
        cells[i] = found ? 1 : 0;
        for (int e = 0; e < 3; ++e) {
            lo[i][e] = L[e];
            hi[i][e] = H[e];
        }
    }
    return true;
}

}  // namespace

void bs3_curve_extrema_bounds(bs3_curve c, int n, unit_vector const dirs[], int cells[], double lo[][3],
                              double hi[][3]) {
    if (c != nullptr && c->rec->dim == 3 && n <= 3) {
        curve_rec const *r = c->rec;
        int const p = r->degree;
        bool omit = false;
        for (int i = 0; i < n; ++i)
            omit = omit || omitted(dirs[i]);
        // One Bezier span: the cells where the slope may turn, from N's coefficients.
        if (!omit && r->ncp == p + 1 && p >= 1 && p <= (r->w ? 2 : 3)) {
            bool const made = p == 1   ? bezier_bounds<1>(r, n, dirs, cells, lo, hi)
                              : p == 2 ? bezier_bounds<2>(r, n, dirs, cells, lo, hi)
                                       : bezier_bounds<3>(r, n, dirs, cells, lo, hi);
            if (made)
                return;
        }
    }
    for (int i = 0; i < n; ++i)
        cells[i] = bs3_curve_extrema_bound(c, dirs[i], lo[i], hi[i]);
}

int bs3_curve_extrema_bound(bs3_curve c, unit_vector const &dir, double lo[3], double hi[3]) {
    if (c == nullptr || omitted(dir) || c->rec->dim != 3)
        return -1;
    curve_rec const *r = c->rec;
    vector d(dir.x(), dir.y(), dir.z());
    int const p = r->degree;
    if (r->ncp == p + 1 && p >= 1 && p <= (r->w ? 2 : 3)) {
        int cells = 0;
        double L[1][3], H[1][3];
        bool const made = p == 1   ? bezier_bounds<1>(r, 1, &dir, &cells, L, H)
                          : p == 2 ? bezier_bounds<2>(r, 1, &dir, &cells, L, H)
                                   : bezier_bounds<3>(r, 1, &dir, &cells, L, H);
        if (made) {
            for (int e = 0; e < 3; ++e) {
                lo[e] = L[0][e];
                hi[e] = H[0][e];
            }
            return cells;
        }
    }
    slope_signs f(r, d);
    double L[3] = {1e300, 1e300, 1e300}, H[3] = {-1e300, -1e300, -1e300};
    int pieces = 0;
    // Each root the search refines lies in its cell [a, b], a point of span k unless it falls on
    // a knot, where the span beside it is evaluated from one side. Where the fit is uncertain of
    // a sign both cells beside it are taken, so the evaluator is seldom asked. Cells that follow
    // each other in a span make one piece.
    int pk = -1;
    double pa = 0.0, pb = 0.0;
    auto flush = [&]() {
        if (pk < 0)
            return true;
        int const below = pa == r->knots[pk] ? neighbour_span(r, pk, -1) : -1;
        int const above = pb == r->knots[pk + 1] ? neighbour_span(r, pk, 1) : -1;
        return piece_hull(r, pk, pa, pb, L, H) && (below < 0 || piece_hull(r, below, pa, pa, L, H)) &&
               (above < 0 || piece_hull(r, above, pb, pb, L, H));
    };
    bool sound = true;
    auto known = [&](double t, int k) { return f.known(t, k); };
    sign_changes(r, known, [&](int k, double a, double b, int) {
        ++pieces;
        if (k == pk && a == pb) {
            pb = b;
            return true;
        }
        sound = flush();
        pk = k;
        pa = a;
        pb = b;
        return sound;
    });
    if (sound)
        sound = flush();
    if (!sound)
        return -1;
    for (int e = 0; e < 3; ++e) {
        lo[e] = L[e];
        hi[e] = H[e];
    }
    return pieces;
}

/*
 * Builds, cuts, joins, extends, compares and stores curve records, with control points held as
 * flat arrays of dim doubles each. The builders return null for input they reject and free
 * whatever they had begun. interp picks parameters and end derivatives and hands them to
 * interp_knots, which fills one row per condition through basis_row and solves for the control
 * points with solve_banded. split_at and extend take the record by reference and may free and
 * replace it, so other pointers to it go stale. Several steps read a curve's ends from its first
 * and last control points, which holds for clamped knots.
 */
#include "outside/nurbkit/bs_ops.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "outside/nurbkit/nk_services.h"

namespace nk {

namespace {

// Lets rec_ptr release records through free_rec, so an early return in a builder needs no cleanup
// of its own.
struct rec_free {
    void operator()(curve_rec *c) const { free_rec(c); }
};
using rec_ptr = std::unique_ptr<curve_rec, rec_free>;

double dist(double const *a, double const *b, int dim) {
    double s = 0.0;
    for (int d = 0; d < dim; ++d)
        s += (a[d] - b[d]) * (a[d] - b[d]);
    return sqrt(s);
}

// Solves the banded system A x = rhs (bw below and above; no pivoting: collocation matrices
// of B-splines need none). A is n rows of 2 bw + 1; rhs n rows of m. False when singular.
bool solve_banded(int n, int bw, std::vector<double> &A, std::vector<double> &rhs, int m) {
    int W = 2 * bw + 1;
    // Row i keeps only columns i - bw to i + bw, with the diagonal at offset bw. For bw = 3 a row
    // is 7 wide and A(4, 6) sits at offset 5. An index outside the band would land in a
    // neighbouring row.
    auto at = [&](int i, int j) -> double & { return A[(size_t)i * W + (size_t)(j - i + bw)]; };
    for (int k = 0; k < n; ++k) {
        double piv = at(k, k);
        // The negated comparison rejects a NaN pivot as well as a vanishing one.
        if (!(fabs(piv) > 1e-300))
            return false;
        // Rows below k + bw have nothing in column k, so elimination stops there. As no rows are
        // swapped, the fill stays inside the band.
        int last = k + bw < n - 1 ? k + bw : n - 1;
        for (int i = k + 1; i <= last; ++i) {
            if (i - k > bw)
                break;
            double f = at(i, k) / piv;
            if (f == 0.0)
                continue;
            int jl = k + bw < n - 1 ? k + bw : n - 1;
            for (int j = k; j <= jl; ++j)
                if (j - i <= bw)
                    at(i, j) -= f * at(k, j);
            for (int d = 0; d < m; ++d)
                rhs[(size_t)i * m + d] -= f * rhs[(size_t)k * m + d];
        }
    }
    // Back substitution from the last row up. Each solution overwrites its row of rhs, which is
    // where the rows above read it and where the caller finds the result.
    for (int k = n - 1; k >= 0; --k) {
        int jl = k + bw < n - 1 ? k + bw : n - 1;
        for (int d = 0; d < m; ++d) {
            double s = rhs[(size_t)k * m + d];
            for (int j = k + 1; j <= jl; ++j)
                s -= at(k, j) * rhs[(size_t)j * m + d];
            rhs[(size_t)k * m + d] = s / at(k, k);
        }
    }
    return true;
}

// Basis values (and first derivatives) of the cubic record at t: fills the p + 1 nonzero
// entries starting at index first. pts holds c->ncp zeros, and holds them again after: the
// rows of one system share it rather than each clearing its own.
void basis_row(curve_rec const *c, double t, int level, int side, double *vals, int &first,
               std::vector<double> &pts) {
    // Evaluate the basis by evaluating unit control data: cheaper to do directly.
    int p = c->degree;
    int k = find_span(c, t, side);
    // Only p + 1 basis functions are nonzero on span k, namely those of control points k - p to k.
    first = k - p;
    // Each basis function is the curve of one unit coefficient.
    curve_rec probe = *c;
    probe.dim = 1;
    probe.cp = pts.data();
    probe.w = nullptr;
    probe.form = form_open;
    for (int j = 0; j <= p; ++j) {
        // With one coefficient at 1 and the rest at 0, the curve's value is that basis function
        // itself, and out[level] is its derivative of that order. The entry goes back to 0 before
        // the next one is set.
        pts[(size_t)(first + j)] = 1.0;
        double out[max_deriv + 1];
        eval(&probe, t, side, level, out);
        vals[j] = out[level];
        pts[(size_t)(first + j)] = 0.0;
    }
}

}  // namespace

curve_rec *from_ctrlpts(int dim, int degree, int rational, int closed, int periodic, int n,
                        double const *pts, double const *w, int num_knots, double const *knots) {
    if (degree < 1 || degree > max_degree || n < degree + 1 || pts == nullptr || knots == nullptr)
        return nullptr;
    if (rational && w == nullptr)
        return nullptr;
    std::vector<double> K;
    // Two knot conventions are accepted: the full n + degree + 1, or two fewer with the outermost
    // knots left out. A cubic on 4 points may bring 0 0 0 1 1 1, which is padded to 0 0 0 0 1 1 1
    // 1.
    if (num_knots == n + degree + 1) {
        K.assign(knots, knots + num_knots);
    } else if (num_knots == n + degree - 1) {
        K.push_back(knots[0]);
        K.insert(K.end(), knots, knots + num_knots);
        K.push_back(knots[num_knots - 1]);
    } else {
        return nullptr;
    }
    for (double k : K)
        if (!isfinite(k))
            return nullptr;
    for (size_t i = 0; i + 1 < K.size(); ++i)
        if (K[i + 1] < K[i])
            return nullptr;
    // The curve lives on K[degree] to K[n]; that range must be longer than knot_tol even when the
    // outer knots spread further.
    if (!(K[(size_t)n] - K[(size_t)degree] > knot_tol))
        return nullptr;
    if (rational)
        for (int i = 0; i < n; ++i)
            if (!isfinite(w[i]) || !(w[i] > 0.0))
                return nullptr;
    rec_ptr c(make_rec(dim, degree, n, rational != 0));
    memcpy(c->knots, K.data(), sizeof(double) * K.size());
    memcpy(c->cp, pts, sizeof(double) * (size_t)n * (size_t)dim);
    if (rational)
        memcpy(c->w, w, sizeof(double) * (size_t)n);
    // Clamped means that the first degree + 1 knots are equal and so are the last degree + 1. The
    // comparison is exact, so ends that are only nearly equal go through clamp.
    bool clamped = true;
    for (int i = 0; i < degree; ++i)
        if (K[(size_t)i] != K[(size_t)degree] || K[K.size() - 1 - (size_t)i] != K[(size_t)n])
            clamped = false;
    // Ownership leaves rec_ptr here because clamp hands back the pointer to use from then on; a
    // failure below therefore frees r by hand.
    curve_rec *r = c.release();
    if (!clamped)
        r = clamp(r);
    // The form is set after clamping, and periodic wins when both flags are given.
    r->form = periodic ? form_periodic : closed ? form_closed : form_open;
    if (validate(r) != nullptr) {
        free_rec(r);
        return nullptr;
    }
    tidy_weights(r);
    return r;
}

// Cuts c at t, returns the part below and leaves the part above in c. A null return means nothing
// lies below t; a null c means nothing lies above it. P and D, when given, fix the point and the
// derivative at the cut in both parts.
curve_rec *split_at(curve_rec *&c, double t, double const *P, double const *D) {
    double t0 = t_start(c), t1 = t_end(c);
    if (c->form == form_periodic) {
        // A periodic curve accepts a t outside its base range, so t is brought into that range
        // before it is compared with the ends.
        t = wrap(c, t);
        if (fabs(t - t0) <= knot_tol || fabs(t - t1) <= knot_tol) {
            // At the seam: nothing below; the curve opens there.
            c->form = form_closed;
            return nullptr;
        }
    }
    if (t <= t0 + knot_tol)
        return nullptr;
    // Within knot_tol of the end there is no upper part worth cutting, so the record itself is
    // returned and c gives it up.
    if (t >= t1 - knot_tol) {
        curve_rec *whole = c;
        c = nullptr;
        return whole;
    }
    curve_rec *lo = nullptr, *hi = nullptr;
    split(c, t, lo, hi);
    int dim = c->dim, p = c->degree;
    if (P != nullptr) {
        // The last control point of lo and the first of hi are the curve's points at the cut;
        // writing P to both makes the parts meet exactly there.
        memcpy(lo->cp + (size_t)(lo->ncp - 1) * dim, P, sizeof(double) * dim);
        memcpy(hi->cp, P, sizeof(double) * dim);
    }
    if (D != nullptr) {
        int n = lo->ncp;
        // At a clamped end the derivative is p / h times the last control leg, times the ratio of
        // the inner weight to the end weight. Solving for the inner point gives this factor: for a
        // cubic with equal weights and h = 0.6, f is 0.2. It is measured from the end point, so P
        // has to be in place first.
        double h = t_end(lo) - lo->knots[n - 1];
        double f = h * weight(lo, n - 1) / (p * weight(lo, n - 2));
        for (int d = 0; d < dim; ++d)
            lo->cp[(size_t)(n - 2) * dim + d] = lo->cp[(size_t)(n - 1) * dim + d] - D[d] * f;
        // The same relation at the start of hi, with the sign turned because the inner point now
        // lies ahead of the cut.
        double g = (hi->knots[p + 1] - t_start(hi)) * weight(hi, 0) / (p * weight(hi, 1));
        for (int d = 0; d < dim; ++d)
            hi->cp[(size_t)dim + d] = hi->cp[d] + D[d] * g;
    }
    // Both parts are complete by now, so the old record can go and c can take the upper one.
    free_rec(c);
    c = hi;
    return lo;
}

// Joins two curves where an end of one meets the start of the other, trying a then b first. Start
// to start and end to end are not tried, and null is returned when no pair lies within abs_tol.
// Neither input is changed.
curve_rec *connect(curve_rec const *a, curve_rec const *b) {
    double tol = abs_tol();
    int dim = a->dim;
    if (dim != b->dim)
        return nullptr;
    double const *as = a->cp, *ae = a->cp + (size_t)(a->ncp - 1) * dim;
    double const *bs = b->cp, *be = b->cp + (size_t)(b->ncp - 1) * dim;
    if (dist(ae, bs, dim) <= tol)
        return join(a, b, tol);
    if (dist(be, as, dim) <= tol) {
        // b comes first; a keeps its parameters.
        rec_ptr bb(copy_rec(b));
        // The copy of b is moved to finish where a begins: with a on [0, 1] and b on [5, 7] the
        // shift is -7 and b runs over [-2, 0].
        shift(bb.get(), t_start(a) - t_end(bb.get()));
        return join(bb.get(), a, tol);
    }
    return nullptr;
}

bool same(curve_rec const *a, curve_rec const *b, double tol) {
    if (a == nullptr || b == nullptr)
        return a == b;
    if (a->dim != b->dim)
        return false;
    // Tolerance 0 asks for identical records. Degree and point count are compared first, so the
    // arrays have equal lengths when memcmp runs; being bytewise, it tells 0.0 from -0.0.
    if (tol == 0.0) {
        if (a->degree != b->degree || a->ncp != b->ncp || a->rational != b->rational || a->form != b->form)
            return false;
        if ((a->w == nullptr) != (b->w == nullptr))
            return false;
        if (memcmp(a->knots, b->knots, sizeof(double) * (size_t)nknots(a)) != 0)
            return false;
        if (memcmp(a->cp, b->cp, sizeof(double) * (size_t)a->ncp * (size_t)a->dim) != 0)
            return false;
        return a->w == nullptr || memcmp(a->w, b->w, sizeof(double) * (size_t)a->ncp) == 0;
    }
    double ta = t_start(a), tb = t_end(a);
    // Points are compared at equal parameters, so the same shape over a different range counts as
    // different.
    if (fabs(ta - t_start(b)) > knot_tol + tol || fabs(tb - t_end(b)) > knot_tol + tol)
        return false;
    int dim = a->dim;
    // Samples: every knot of both and eight points in every span of each.
    for (curve_rec const *c : {a, b})
        for (int k = c->degree; k < c->ncp; ++k) {
            double u0 = c->knots[k], u1 = c->knots[k + 1];
            if (!(u1 > u0))
                continue;
            for (int i = 0; i <= 8; ++i) {
                double t = u0 + (u1 - u0) * i / 8.0;
                // Spans of b may reach past a's range by the tolerance allowed above, so samples
                // are pulled back into it.
                if (t < ta)
                    t = ta;
                if (t > tb)
                    t = tb;
                double pa[3], pb[3];
                eval(a, t, 0, 0, pa);
                eval(b, t, 0, 0, pb);
                if (dist(pa, pb, dim) > tol)
                    return false;
            }
        }
    return true;
}

namespace {

// The last span's polynomial continued to hi, as a piece over [t_end, hi]; null when its
// weights would not stay positive.
curve_rec *end_piece(curve_rec const *c, double hi) {
    rec_ptr b(bezier_pieces(c));
    int p = b->degree, dim = b->dim, st = dim + 1;
    // The last p + 1 control points are the final Bezier piece, over [a, t1]. s is the place of hi
    // on that piece's own 0 to 1 scale: for a piece on [2, 3] and hi = 4 it is 2.
    double a = b->knots[b->ncp - 1], t1 = t_end(b.get());
    double s = (hi - a) / (t1 - a);
    std::vector<double> H((size_t)(p + 1) * st);
    for (int j = 0; j <= p; ++j) {
        int i = b->ncp - 1 - p + j;
        double w = weight(b.get(), i);
        // Points are multiplied by their weights so that the same linear steps serve rational and
        // polynomial curves; the division comes after the subdivision.
        for (int d = 0; d < dim; ++d)
            H[(size_t)j * st + d] = b->cp[(size_t)i * dim + d] * w;
        H[(size_t)j * st + dim] = w;
    }
    // de Casteljau at s (beyond 1): the left part is the segment over [a, hi].
    std::vector<double> L((size_t)(p + 1) * st);
    // After r rounds the first entry of H is control point r of the segment over [a, hi], so it is
    // saved before the next round overwrites it.
    for (int r = 0; r <= p; ++r) {
        for (int d = 0; d < st; ++d)
            L[(size_t)r * st + d] = H[(size_t)d];
        for (int j = 0; j < p - r; ++j)
            for (int d = 0; d < st; ++d)
                H[(size_t)j * st + d] = (1.0 - s) * H[(size_t)j * st + d] + s * H[(size_t)(j + 1) * st + d];
    }
    // With s above 1 the factor 1 - s is negative, so positive weights can combine to zero or
    // less. The test precedes the division by them further down.
    for (int j = 0; j <= p; ++j)
        if (!(L[(size_t)j * st + dim] > 0.0))
            return nullptr;
    rec_ptr seg(make_rec(dim, p, p + 1, b->w != nullptr));
    for (int j = 0; j <= p; ++j) {
        double w = L[(size_t)j * st + dim];
        for (int d = 0; d < dim; ++d)
            seg->cp[(size_t)j * dim + d] = L[(size_t)j * st + d] / w;
        if (seg->w != nullptr)
            seg->w[j] = w;
        seg->knots[j] = a;
        seg->knots[p + 1 + j] = hi;
    }
    // seg also covers the original last span, so only the part past t1 is returned, ready to be
    // joined to the curve.
    return subset(seg.get(), t1, hi);
}

}  // namespace

void extend(curve_rec *&c, double lo, double hi) {
    // A periodic curve has no ends to extend.
    if (c->form == form_periodic)
        return;
    if (hi > t_end(c) + knot_tol) {
        rec_ptr piece(end_piece(c, hi));
        if (piece) {
            // The piece begins where the curve ends, so the huge tolerance only keeps a rounding
            // gap from mattering.
            curve_rec *j = join(c, piece.get(), 1e30);
            if (j != nullptr) {
                // The lengthened curve is marked open, whatever form it had before.
                j->form = form_open;
                free_rec(c);
                c = j;
            }
        }
    }
    if (lo < t_start(c) - knot_tol) {
        // The low end is handled by turning the curve round and extending its high end. A curve on
        // [2, 5] taken to lo = 1 grows to [2, 6] while reversed, and after turning back a shift of
        // -1 puts it on [1, 5]. The inner call gets the current start as its lo, so it does not
        // recurse again.
        double a = t_start(c), b = t_end(c);
        reverse(c);
        extend(c, a, a + b - lo);
        reverse(c);
        // Reversal maps through the range's ends: move the new start to lo.
        shift(c, lo - t_start(c));
    }
}

// The box of the control points. With positive weights the curve lies within their convex hull, so
// the box contains it but may be larger than needed.
void bound(curve_rec const *c, double *lo, double *hi) {
    for (int d = 0; d < c->dim; ++d) {
        lo[d] = hi[d] = c->cp[d];
    }
    for (int i = 1; i < c->ncp; ++i)
        for (int d = 0; d < c->dim; ++d) {
            double v = c->cp[(size_t)i * c->dim + d];
            if (v < lo[d])
                lo[d] = v;
            if (v > hi[d])
                hi[d] = v;
        }
}

// Counts knot intervals of nonzero length; repeated knots add nothing. A cubic with knots 0 0 0 0
// 1 1 2 2 2 2 has 2 spans.
int nspans(curve_rec const *c) {
    int n = 0;
    for (int k = c->degree; k < c->ncp; ++k)
        if (c->knots[k + 1] > c->knots[k])
            ++n;
    return n;
}

// Finds span i, counted from 0 in the same way as nspans. When i is out of range it returns false
// and leaves a and b untouched.
bool span(curve_rec const *c, int i, double &a, double &b) {
    int n = 0;
    for (int k = c->degree; k < c->ncp; ++k)
        if (c->knots[k + 1] > c->knots[k]) {
            if (n == i) {
                a = c->knots[k];
                b = c->knots[k + 1];
                return true;
            }
            ++n;
        }
    return false;
}

// Cubic through n points with the given end derivatives. knots holds n + 4 values without the
// outermost pair, and point i is met at knots[2 + i]. The n points and two derivatives make n + 2
// conditions, one for each control point.
curve_rec *interp_knots(int dim, int n, double const *pts, double const *knots, double const *d0,
                        double const *d1) {
    if (n < 2 || pts == nullptr || knots == nullptr || d0 == nullptr || d1 == nullptr)
        return nullptr;
    int ncp = n + 2, p = 3;
    for (int i = 0; i + 1 < n + 4; ++i)
        if (!(knots[i + 1] >= knots[i]) || !isfinite(knots[i]))
            return nullptr;
    std::vector<double> u((size_t)n);
    for (int i = 0; i < n; ++i)
        u[(size_t)i] = knots[2 + i];
    // Two points at one parameter would give two equal rows, so the parameters must strictly
    // increase even though knots may repeat.
    for (int i = 0; i + 1 < n; ++i)
        if (!(u[(size_t)i + 1] > u[(size_t)i]))
            return nullptr;
    rec_ptr c(make_rec(dim, p, ncp, false));
    c->knots[0] = knots[0];
    memcpy(c->knots + 1, knots, sizeof(double) * (size_t)(n + 4));
    c->knots[n + 5] = knots[n + 3];
    // The control points are not filled yet, so a complaint of "value" is let pass here; the full
    // check is repeated after the solve.
    if (validate(c.get()) != nullptr && strcmp(validate(c.get()), "value") != 0)
        return nullptr;
    int bw = 3;
    int W = 2 * bw + 1;
    std::vector<double> A((size_t)ncp * W, 0.0), R((size_t)ncp * dim, 0.0);
    std::vector<double> unit((size_t)ncp, 0.0);
    auto put = [&](int row, double t, int level, int side, double const *rhs) {
        double vals[max_degree + 1];
        int first;
        basis_row(c.get(), t, level, side, vals, first, unit);
        for (int j = 0; j <= p; ++j) {
            int col = first + j;
            if (col - row >= -bw && col - row <= bw)
                A[(size_t)row * W + (size_t)(col - row + bw)] = vals[j];
        }
        for (int d = 0; d < dim; ++d)
            R[(size_t)row * dim + d] = rhs[d];
    };
    // The derivative rows sit second and second to last to keep the nonzeros close to the
    // diagonal. The row of interior point i is i + 1 and its columns are i to i + 3, while the
    // last row reaches 3 to the left, so bw = 3 is enough.
    put(0, u[0], 0, 1, pts);
    put(1, u[0], 1, 1, d0);
    for (int i = 1; i + 1 < n; ++i)
        put(i + 1, u[(size_t)i], 0, 1, pts + (size_t)i * dim);
    // Side -1 takes the last span from within, as side 1 does at the start.
    put(n, u[(size_t)n - 1], 1, -1, d1);
    put(n + 1, u[(size_t)n - 1], 0, -1, pts + (size_t)(n - 1) * dim);
    if (!solve_banded(ncp, bw, A, R, dim))
        return nullptr;
    memcpy(c->cp, R.data(), sizeof(double) * R.size());
    if (validate(c.get()) != nullptr)
        return nullptr;
    return c.release();
}

// Picks chord-length parameters, fills in the end derivatives not supplied and leaves the solving
// to interp_knots. Coincident neighbouring points are refused because their parameters would be
// equal.
curve_rec *interp(int dim, int n, double const *pts, double const *d0, double const *d1) {
    if (n < 2 || pts == nullptr)
        return nullptr;
    std::vector<double> u((size_t)n, 0.0);
    for (int i = 1; i < n; ++i) {
        double h = dist(pts + (size_t)(i - 1) * dim, pts + (size_t)i * dim, dim);
        if (!(h > 0.0))
            return nullptr;
        u[(size_t)i] = u[(size_t)i - 1] + h;
    }
    // End derivatives: the unit directions given (chord-length parameters run at about unit
    // speed), else the tangent of the parabola through the three end points.
    double D0[3], D1[3];
    auto end_tangent = [&](int i0, int i1, int i2, double *D) {
        double const *P0 = pts + (size_t)i0 * dim, *P1 = pts + (size_t)i1 * dim, *P2 = pts + (size_t)i2 * dim;
        double a = u[(size_t)i1] - u[(size_t)i0], b = u[(size_t)i2] - u[(size_t)i1];
        // Derivative at u[i0] of the parabola through the three (a, b signed).
        for (int d = 0; d < dim; ++d) {
            // s1 and s2 are the slopes of the two chords, and the end slope follows by linear
            // extrapolation. With a = b = 1, s1 = 0.6 and s2 = 0.2 the result is 0.8.
            double s1 = (P1[d] - P0[d]) / a, s2 = (P2[d] - P1[d]) / b;
            D[d] = s1 - (s2 - s1) * a / (a + b);
        }
    };
    if (d0 != nullptr) {
        // The given vector is used at its own length, without being normalised.
        memcpy(D0, d0, sizeof(double) * dim);
    } else if (n >= 3) {
        end_tangent(0, 1, 2, D0);
    } else {
        // With two points the tangent is the chord over its length: (0, 0) and (3, 4) give u[1] =
        // 5 and (0.6, 0.8).
        for (int d = 0; d < dim; ++d)
            D0[d] = (pts[dim + d] - pts[d]) / u[1];
    }
    if (d1 != nullptr) {
        memcpy(D1, d1, sizeof(double) * dim);
    } else if (n >= 3) {
        // The same rule from the far end, parameters mirrored.
        double const *P0 = pts + (size_t)(n - 1) * dim, *P1 = pts + (size_t)(n - 2) * dim,
                     *P2 = pts + (size_t)(n - 3) * dim;
        double a = u[(size_t)n - 1] - u[(size_t)n - 2], b = u[(size_t)n - 2] - u[(size_t)n - 3];
        for (int d = 0; d < dim; ++d) {
            double s1 = (P1[d] - P0[d]) / a, s2 = (P2[d] - P1[d]) / b;
            // The slopes were taken walking backwards from the last point, so the sign is turned
            // to follow the curve's direction.
            D1[d] = -(s1 - (s2 - s1) * a / (a + b));
        }
    } else {
        for (int d = 0; d < dim; ++d)
            D1[d] = (pts[dim + d] - pts[d]) / u[1];
    }
    (void)end_tangent;
    std::vector<double> K;
    // Each end parameter appears three times in all, which makes the n + 4 knots that interp_knots
    // expects.
    K.push_back(u[0]);
    K.push_back(u[0]);
    for (double x : u)
        K.push_back(x);
    K.push_back(u[(size_t)n - 1]);
    K.push_back(u[(size_t)n - 1]);
    return interp_knots(dim, n, pts, K.data(), D0, D1);
}

// Cubic through n points with a derivative at each, on 2n control points. The derivatives are with
// respect to params, so their lengths matter as well as their directions.
curve_rec *hermite(int dim, int n, double const *pts, double const *derivs, double const *params) {
    if (n < 2 || pts == nullptr || derivs == nullptr || params == nullptr)
        return nullptr;
    for (int i = 0; i + 1 < n; ++i)
        if (!(params[i + 1] > params[i]))
            return nullptr;
    rec_ptr c(make_rec(dim, 3, 2 * n, false));
    int k = 0;
    for (int q = 0; q < 4; ++q)
        c->knots[k++] = params[0];
    // Double interior knots leave a cubic continuous in its first derivative, and bring the count
    // to the 2n + 4 that 2n control points need.
    for (int i = 1; i + 1 < n; ++i) {
        c->knots[k++] = params[i];
        c->knots[k++] = params[i];
    }
    for (int q = 0; q < 4; ++q)
        c->knots[k++] = params[n - 1];
    double *Q = c->cp;
    for (int d = 0; d < dim; ++d) {
        Q[d] = pts[d];
        Q[(size_t)(2 * n - 1) * dim + d] = pts[(size_t)(n - 1) * dim + d];
    }
    for (int i = 0; i + 1 < n; ++i) {
        // Each interval places its two inner control points a third of h along the end
        // derivatives. Values 0 and 3 over h = 6 with derivative 0.5 at both ends give 1 and 2
        // between them.
        double h = params[i + 1] - params[i];
        for (int d = 0; d < dim; ++d) {
            Q[(size_t)(2 * i + 1) * dim + d] = pts[(size_t)i * dim + d] + derivs[(size_t)i * dim + d] * h / 3.0;
            Q[(size_t)(2 * i + 2) * dim + d] =
                pts[(size_t)(i + 1) * dim + d] - derivs[(size_t)(i + 1) * dim + d] * h / 3.0;
        }
    }
    if (validate(c.get()) != nullptr)
        return nullptr;
    return c.release();
}

// Builds a piecewise cubic directly from control points, where k is the multiplicity of each
// interior knot. k = 2 keeps the first derivative continuous and takes 2n points; k = 3 guarantees
// only that the pieces meet and takes 3n - 2. ctrl must hold that many.
curve_rec *construct(int dim, int n, double const *ctrl, double const *params, int k) {
    if (n < 2 || ctrl == nullptr || params == nullptr || (k != 2 && k != 3))
        return nullptr;
    for (int i = 0; i + 1 < n; ++i)
        if (!(params[i + 1] > params[i]))
            return nullptr;
    int ncp = k == 2 ? 2 * n : 3 * n - 2;
    rec_ptr c(make_rec(dim, 3, ncp, false));
    int m = 0;
    for (int q = 0; q < 4; ++q)
        c->knots[m++] = params[0];
    for (int i = 1; i + 1 < n; ++i)
        for (int q = 0; q < k; ++q)
            c->knots[m++] = params[i];
    for (int q = 0; q < 4; ++q)
        c->knots[m++] = params[n - 1];
    memcpy(c->cp, ctrl, sizeof(double) * (size_t)ncp * (size_t)dim);
    if (validate(c.get()) != nullptr)
        return nullptr;
    return c.release();
}

// ---- save and restore

namespace {
// Keeps the count arithmetic in restore well within the range of int.
int const max_saved_points = 10000000;
}

void read_reals(std::vector<double> &into, size_t n) {
    for (size_t i = 0; i < n; ++i)
        into.push_back(read_real());
}

// The order of writing is the format that restore reads back, so the two must change together. dim
// must equal the record's own dim: it is what restore uses to count the coordinates.
void save(curve_rec const *c, int dim) {
    // Kind: 0 none, else the dimension; then degree, rational, form, points, knots, the knot
    // values, the points (dim reals each) and the weights of a rational curve.
    if (c == nullptr) {
        write_int(0);
        return;
    }
    write_int(dim);
    write_int(c->degree);
    write_int(c->w != nullptr ? 1 : 0);
    write_int(c->form);
    write_int(c->ncp);
    write_int(nknots(c));
    for (int i = 0; i < nknots(c); ++i)
        write_real(c->knots[i]);
    for (int i = 0; i < c->ncp * c->dim; ++i)
        write_real(c->cp[i]);
    if (c->w != nullptr)
        for (int i = 0; i < c->ncp; ++i)
            write_real(c->w[i]);
}

// Returns null only for a saved null curve; bad data raises instead. Each count is checked before
// a later one relies on it.
curve_rec *restore(int dim) {
    int kind = read_int();
    if (kind == 0)
        return nullptr;
    if (kind != dim)
        raise(NK_BAD_RECORD);
    int degree = read_int();
    if (degree < 1 || degree > max_degree)
        raise(NK_BAD_DEGREE);
    int rational = read_int();
    if (rational != 0 && rational != 1)
        raise(NK_BAD_RECORD);
    int form = read_int();
    if (form < form_open || form > form_periodic)
        raise(NK_BAD_RECORD);
    int ncp = read_int();
    if (ncp < degree + 1 || ncp > max_saved_points)
        raise(NK_BAD_COUNT);
    // The knot count follows from the other two numbers, so it serves as a cross-check: degree 3
    // with 4 points must say 8.
    int nk = read_int();
    if (nk != ncp + degree + 1)
        raise(NK_BAD_COUNT);
    // The counts size nothing: values are gathered as they arrive, so a record claiming more
    // than its file holds ends at the end of the file, not in an allocation.
    std::vector<double> K, P, W;
    read_reals(K, (size_t)nk);
    read_reals(P, (size_t)ncp * (size_t)dim);
    if (rational)
        read_reals(W, (size_t)ncp);
    for (double x : K)
        if (!isfinite(x))
            raise(NK_BAD_VALUE);
    for (double x : P)
        if (!isfinite(x))
            raise(NK_BAD_VALUE);
    for (double x : W)
        if (!isfinite(x))
            raise(NK_BAD_VALUE);
    for (double x : W)
        if (!(x > 0.0))
            raise(NK_BAD_WEIGHT);
    rec_ptr c(make_rec(dim, degree, ncp, rational != 0));
    memcpy(c->knots, K.data(), sizeof(double) * K.size());
    memcpy(c->cp, P.data(), sizeof(double) * P.size());
    if (rational)
        memcpy(c->w, W.data(), sizeof(double) * W.size());
    c->form = form;
    // Finiteness and weights were checked above, so what validate still rejects is reported as a
    // knot error.
    if (validate(c.get()) != nullptr)
        raise(NK_BAD_KNOTS);
    return c.release();
}

void debug(curve_rec const *c, char const *family, char const *leader, FILE *fp) {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    if (c == nullptr) {
        fprintf(fp, "%s%s: none\n", leader, family);
        return;
    }
    // Indexed by c->form, so the names must keep the order of the form constants.
    static char const *forms[] = {"open", "closed", "periodic"};
    fprintf(fp, "%s%s: degree %d, %s, %s, %d points, %d knots\n", leader, family, c->degree,
            c->w != nullptr ? "rational" : "polynomial", forms[c->form], c->ncp, nknots(c));
    fprintf(fp, "%s  knots:", leader);
    // Fifteen digits are meant for reading; they do not always reproduce a double exactly.
    for (int i = 0; i < nknots(c); ++i)
        fprintf(fp, " %.15g", c->knots[i]);
    fprintf(fp, "\n");
    for (int i = 0; i < c->ncp; ++i) {
        fprintf(fp, "%s  %d:", leader, i);
        for (int d = 0; d < c->dim; ++d)
            fprintf(fp, " %.15g", c->cp[(size_t)i * c->dim + d]);
        if (c->w != nullptr)
            fprintf(fp, "  w %.15g", c->w[i]);
        fprintf(fp, "\n");
    }
}

}  // namespace nk

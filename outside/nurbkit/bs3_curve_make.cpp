// The makers of space curves that approximate or reproduce a shape: fitting to an evaluator,
// lines, ellipses and rho-conics.
#include <math.h>

#include <vector>

#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs_curve_def.h"
#include "outside/nurbkit/bs_ops.h"
#include "outside/nurbkit/nk_services.h"

using namespace nk;

namespace {

struct sample {
    double t;
    position P;
    vector D;
};

sample take(bs3_curve_evaluator const &src, double t) {
    sample s;
    s.t = t;
    src.eval(t, s.P, s.D, nullptr);
    return s;
}

// Largest distance between the source and the Hermite cubic of a and b, over 15 inner points;
// the first one past stop once one is (the span is split then, the rest not needed). The
// points are taken from the middle out, where the cubic strays most.
double span_error(bs3_curve_evaluator const &src, sample const &a, sample const &b, double stop) {
    static int const order[15] = {8, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15};
    double h = b.t - a.t, worst = 0.0;
    for (int i : order) {
        double s = i / 16.0, s2 = s * s, s3 = s2 * s;
        double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
        sample c = take(src, a.t + s * h);
        double e2 = 0.0;
        for (int d = 0; d < 3; ++d) {
            double x = h00 * a.P.coordinate(d) + h10 * h * a.D.component(d) + h01 * b.P.coordinate(d) +
                       h11 * h * b.D.component(d);
            e2 += (x - c.P.coordinate(d)) * (x - c.P.coordinate(d));
        }
        double e = sqrt(e2);
        if (e > worst)
            worst = e;
        if (worst > stop)
            break;
    }
    return worst;
}

// The spans of a polynomial source of degree 3 or less, C1 at its inner knots, on which the
// Hermite cubic of the ends is the source itself: its error there is rounding, far below the
// target, so measuring it decides nothing. Null source: none known.
class exact_spans {
    curve_rec const *c_ = nullptr;
    // Per span k (from the degree's): the largest control point coordinate of the span.
    std::vector<double> big_;

public:
    exact_spans() = default;
    explicit exact_spans(curve_rec const *c) {
        if (c == nullptr || c->w != nullptr || c->degree > 3 || c->dim != 3 || c->form == form_periodic)
            return;
        int const p = c->degree, n = c->ncp;
        for (int k = p + 1; k < n; ++k) {
            int m = 1;
            while (k + m < n && c->knots[k + m] == c->knots[k])
                ++m;
            if (m > p - 1)
                return;
            k += m - 1;
        }
        big_.assign((size_t)n, 0.0);
        for (int k = p; k < n; ++k) {
            double b = 0.0;
            for (int i = (k - p) * 3; i < (k + 1) * 3; ++i) {
                // A record's numbers are finite (validated when made).
                double const x = fabs(c->cp[(size_t)i]);
                if (x > b)
                    b = x;
            }
            big_[(size_t)k] = b;
        }
        c_ = c;
    }
    // [a, b] inside one span, with a bound on the rounding of both cubics and of the end
    // derivatives (taken on the neighbouring spans at inner knots) well below the target.
    bool holds(double a, double b, double target) const {
        if (c_ == nullptr || !(b > a) || !(target > 0.0))
            return false;
        int const p = c_->degree, n = c_->ncp;
        double const *U = c_->knots;
        int const k = find_span(c_, a, 1);
        if (k < p || k >= n || !(U[k] <= a) || !(b <= U[k + 1]))
            return false;
        // The spans the end samples may be taken on: this one and its neighbours.
        int lo = k, hi = k;
        if (a == U[k] && k > p) {
            lo = k - 1;
            while (lo > p && U[lo] == U[lo + 1])
                --lo;
        }
        if (b == U[k + 1] && k + 1 < n) {
            hi = k + 1;
            while (hi + 1 < n && U[hi] == U[hi + 1])
                ++hi;
        }
        double shortest = HUGE_VAL, big = 0.0;
        for (int s = lo; s <= hi; ++s) {
            double const len = U[s + 1] - U[s];
            if (len > 0.0) {
                shortest = fmin(shortest, len);
                big = fmax(big, big_[(size_t)s]);
            }
        }
        if (!(shortest < HUGE_VAL) || !isfinite(big))
            return false;
        double const bound = 1e-13 * big * (1.0 + (fabs(a) + fabs(b) + (b - a)) / shortest);
        return bound < 1e-2 * target;
    }
};

// exact: spans known to be the source's own cubic; bounded: the source's bound on a span's error
// may stand for its measure (the error is not reported); most: no span is split once the fit
// has that many samples.
void refine(bs3_curve_evaluator const &src, exact_spans const &exact, bool bounded, sample const &a,
            sample const &b, double target, int depth, size_t most, std::vector<sample> &out, double &worst) {
    bool const may_split = depth > 0 && out.size() <= most;
    if (exact.holds(a.t, b.t, target) || (bounded && src.hermite_bound(a.t, b.t) <= target)) {
        out.push_back(b);
        return;
    }
    double e = span_error(src, a, b, may_split ? target : HUGE_VAL);
    if (e <= target || !may_split) {
        if (e > worst)
            worst = e;
        out.push_back(b);
        return;
    }
    sample m = take(src, 0.5 * (a.t + b.t));
    refine(src, exact, bounded, a, m, target, depth - 1, most, out, worst);
    refine(src, exact, bounded, m, b, target, depth - 1, most, out, worst);
}

// An evaluator over an existing B-spline.
class bs3_source : public bs3_curve_evaluator {
    bs3_curve c_;

public:
    explicit bs3_source(bs3_curve c) : c_(c) {}
    void eval(double t, position &P, vector &D1, vector *D2) const override {
        double out[9];
        nk::eval(c_->rec, t, 0, 2, out);
        P = position(out[0], out[1], out[2]);
        D1 = vector(out[3], out[4], out[5]);
        if (D2 != nullptr)
            *D2 = vector(out[6], out[7], out[8]);
    }
};

}  // namespace

namespace {

// The fit of the source over [t0, t1]; the spans known exact are taken as they are and left out
// of the measured error.
bs3_curve make_cur(bs3_curve_evaluator const &source, exact_spans const &exact, double t0, double t1, double tol,
                   double &achieved) {
    if (!(t1 > t0))
        return nullptr;
    double want = tol > 0.0 ? tol : abs_tol();
    // Fit to half the tolerance and report the measured error with a margin for the points
    // between the samples.
    double target = 0.5 * want;
    std::vector<sample> pts;
    int const start = 4;
    sample prev = take(source, t0);
    pts.push_back(prev);
    double worst = 0.0;
    size_t const own = 200000, asked = source.max_points();
    size_t const most = asked > 0 && asked < own ? asked : own;
    for (int i = 1; i <= start; ++i) {
        sample next = take(source, i == start ? t1 : t0 + (t1 - t0) * i / start);
        refine(source, exact, omitted(achieved), prev, next, target, 30, most, pts, worst);
        prev = next;
    }
    int n = (int)pts.size();
    std::vector<position> P((size_t)n);
    std::vector<vector> D((size_t)n);
    std::vector<double> T((size_t)n);
    for (int i = 0; i < n; ++i) {
        P[(size_t)i] = pts[(size_t)i].P;
        D[(size_t)i] = pts[(size_t)i].D;
        T[(size_t)i] = pts[(size_t)i].t;
    }
    // Measured before the curve is made: on damaged samples the measure itself can raise.
    bool const closes = (P.front() - P.back()).len() <= abs_tol();
    bs3_curve c = bs3_curve_hermite_interp(n, P.data(), D.data(), T.data());
    if (c != nullptr && closes)
        c->rec->form = form_closed;
    if (!omitted(achieved))
        achieved = worst * 1.25;
    return c;
}

}  // namespace

bs3_curve bs3_curve_make_cur(bs3_curve_evaluator const &source, double t0, double t1, double tol,
                             double &achieved) {
    return make_cur(source, exact_spans(), t0, t1, tol, achieved);
}

bs3_curve bs3_curve_make_line(position const &P0, position const &P1, double t0, double t1) {
    if (!(t1 > t0))
        return nullptr;
    curve_rec *r = make_rec(3, 1, 2, false);
    r->knots[0] = r->knots[1] = t0;
    r->knots[2] = r->knots[3] = t1;
    for (int d = 0; d < 3; ++d) {
        r->cp[d] = P0.coordinate(d);
        r->cp[3 + d] = P1.coordinate(d);
    }
    return wrap3(r);
}

bs3_curve bs3_curve_make_ellipse(position const &centre, vector const &normal, vector const &major,
                                 double ratio, double a0, double a1) {
    double full = 2.0 * 3.14159265358979323846;
    if (!(a1 > a0) || a1 - a0 > full + 1e-9)
        return nullptr;
    double nl = normal.len();
    if (!(nl > 0.0) || !(major.len() > 0.0) || !(ratio > 0.0))
        return nullptr;
    vector minor = (normal * major) * (ratio / nl);
    int m = (int)ceil((a1 - a0) / (0.5 * 3.14159265358979323846) - 1e-9);
    if (m < 1)
        m = 1;
    double delta = (a1 - a0) / m;
    double wm = cos(0.5 * delta);
    int ncp = 2 * m + 1;
    curve_rec *r = make_rec(3, 2, ncp, true);
    auto put = [&](int i, double ang, double scale) {
        double x = cos(ang) * scale, y = sin(ang) * scale;
        for (int d = 0; d < 3; ++d)
            r->cp[(size_t)i * 3 + d] = centre.coordinate(d) + major.component(d) * x + minor.component(d) * y;
    };
    int k = 0;
    for (int q = 0; q < 3; ++q)
        r->knots[k++] = a0;
    for (int s = 0; s < m; ++s) {
        double b0 = a0 + s * delta;
        put(2 * s, b0, 1.0);
        put(2 * s + 1, b0 + 0.5 * delta, 1.0 / wm);
        r->w[2 * s] = 1.0;
        r->w[2 * s + 1] = wm;
        if (s > 0) {
            r->knots[k++] = b0;
            r->knots[k++] = b0;
        }
    }
    put(ncp - 1, a1, 1.0);
    r->w[ncp - 1] = 1.0;
    for (int q = 0; q < 3; ++q)
        r->knots[k++] = a1;
    if (a1 - a0 >= full - 1e-9) {
        // The seam point exactly once.
        for (int d = 0; d < 3; ++d)
            r->cp[(size_t)(ncp - 1) * 3 + d] = r->cp[d];
        r->form = form_periodic;
    }
    return wrap3(r);
}

bs3_curve bs3_curve_make_rho_conic(position const &P0, position const &Xc, position const &P1, double rho,
                                   double, double &achieved) {
    if (!(rho > 0.0 && rho < 1.0))
        return nullptr;
    // The midpoint of the arc is (M + w Xc) / (1 + w), M the chord midpoint: fraction rho of
    // the way from M to Xc when w = rho / (1 - rho).
    double w = rho / (1.0 - rho);
    curve_rec *r = make_rec(3, 2, 3, true);
    for (int q = 0; q < 3; ++q) {
        r->knots[q] = 0.0;
        r->knots[3 + q] = 1.0;
    }
    for (int d = 0; d < 3; ++d) {
        r->cp[d] = P0.coordinate(d);
        r->cp[3 + d] = Xc.coordinate(d);
        r->cp[6 + d] = P1.coordinate(d);
    }
    r->w[0] = 1.0;
    r->w[1] = w;
    r->w[2] = 1.0;
    tidy_weights(r);
    if (!omitted(achieved))
        achieved = 0.0;
    return wrap3(r);
}

bs3_curve bs3_curve_cub_fit_to_conic(bs3_curve c, double tol) {
    if (c == nullptr)
        return nullptr;
    bs3_source src(c);
    double got = 0.0;
    // The refit's spans that fall inside one span of a cubic c reproduce it.
    bs3_curve r = make_cur(src, exact_spans(c->rec), t_start(c->rec), t_end(c->rec), tol, got);
    if (r != nullptr)
        r->rec->form = c->rec->form;
    return r;
}

double bs3_curve_set_fitol(int n, position const *pts) {
    // A small fraction of the spread of the points, never below resabs nor above 1e-3.
    double tol = abs_tol();
    if (n < 2 || pts == nullptr)
        return tol;
    double lo[3], hi[3];
    for (int d = 0; d < 3; ++d)
        lo[d] = hi[d] = pts[0].coordinate(d);
    for (int i = 1; i < n; ++i)
        for (int d = 0; d < 3; ++d) {
            double v = pts[i].coordinate(d);
            if (v < lo[d])
                lo[d] = v;
            if (v > hi[d])
                hi[d] = v;
        }
    double s = 0.0;
    for (int d = 0; d < 3; ++d)
        s += (hi[d] - lo[d]) * (hi[d] - lo[d]);
    double f = 1e-5 * sqrt(s);
    if (f > tol)
        tol = f;
    if (tol > 1e-3)
        tol = 1e-3;
    return tol;
}

#include "kernel/numeric/two_param/turning_step.h"

#include <math.h>

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/solvers.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/func_2v.h"

namespace {

par_vec unset_step() { return par_vec(null, null); }

bool sig(double x, double y) { return is_nonzero_relative(x, y); }

// Quotients never overflow: a result beyond 1e100 is held there (it is far outside any
// parameter step and can still be squared).
double quot(double n, double d) {
    double const big = 1e100;
    if (d == 0.0)
        return n == 0.0 ? 0.0 : (n > 0.0 ? big : -big);
    if (fabs(n) >= fabs(d) * big)
        return ((n > 0.0) == (d > 0.0)) ? big : -big;
    return n / d;
}

// a t² + 2β t + c = 0.
struct quadratic {
    double a, beta, c;
    double D() const { return beta * beta - a * c; }
    double s() const { return beta > 0.0 ? 1.0 : -1.0; }
    // The root of smaller magnitude.
    double small_root() const {
        double d = D();
        if (d > 0.0)
            return quot(-c, beta + s() * sqrt(d));
        return quot(-beta, a);
    }
    // Both roots (r1 the larger in magnitude); false with one value in r2 when there are not
    // two. Without a square term the one root is the linear one.
    bool roots(double &r1, double &r2) const {
        double d = D();
        if (d > 0.0) {
            double w = beta + s() * sqrt(d);
            if (a == 0.0 || fabs(a) * 1e100 <= fabs(w)) {
                r2 = quot(-c, w);
                return false;
            }
            r1 = -w / a;
            r2 = quot(c, a * r1);
            return true;
        }
        r2 = quot(-beta, a);
        return false;
    }
};

// p t² + q t + r = 0.
quadratic poly2(double p, double q, double r) { return quadratic{p, q / 2.0, r}; }

// A quadratic equation c0 + cu δu + cv δv + cuu δu² + cuv δu δv + cvv δv² = 0 of the model.
struct model_eq {
    double c0, cu, cv, cuu, cuv, cvv;
};

model_eq combine(double s, model_eq const &p, double t, model_eq const &q) {
    return model_eq{s * p.c0 - t * q.c0, s * p.cu - t * q.cu, s * p.cv - t * q.cv, s * p.cuu - t * q.cuu,
                    s * p.cuv - t * q.cuv, s * p.cvv - t * q.cvv};
}

// E1 coefficients in the variables (x, y): swapped means x = δv.
void as_e1(model_eq const &e, bool swapped, double a[6]) {
    if (!swapped) {
        double t[6] = {e.c0, e.cu, e.cv, e.cuu, e.cuv, e.cvv};
        for (int i = 0; i < 6; ++i)
            a[i] = t[i];
    } else {
        double t[6] = {e.c0, e.cv, e.cu, e.cvv, e.cuv, e.cuu};
        for (int i = 0; i < 6; ++i)
            a[i] = t[i];
    }
}

// E2 coefficients; the square of x is left out (it is 0 or dropped by the case).
void as_e2(model_eq const &e, bool swapped, double b[5]) {
    if (!swapped) {
        double t[5] = {e.c0, e.cu, e.cv, e.cuv, e.cvv};
        for (int i = 0; i < 5; ++i)
            b[i] = t[i];
    } else {
        double t[5] = {e.c0, e.cv, e.cu, e.cuv, e.cuu};
        for (int i = 0; i < 5; ++i)
            b[i] = t[i];
    }
}

// The step when one pure third derivative is the only one that counts, fxxx: the model's pair
// then reduces to one quadratic. x is δu (fuuu alone), or δv with the names swapped (fvvv
// alone): fx, fy first, fxx, fxy, fyy second derivatives, fxxx third.
par_vec reduced_step(double fx, double fy, double fxx, double fxy, double fyy, double fxxx, double eps) {
    if (fabs(fyy) >= eps) {
        quadratic q = poly2(0.5 * fyy * fxxx, fyy * fxx - fxy * fxy, fyy * fx - fxy * fy);
        double r1 = 0, r2 = 0;
        if (q.roots(r1, r2)) {
            double y1 = quot(-(fy + fxy * r1), fyy), y2 = quot(-(fy + fxy * r2), fyy);
            if (r1 * r1 + y1 * y1 < r2 * r2 + y2 * y2)
                return par_vec(r1, y1);
            return par_vec(r2, y2);
        }
        return par_vec(r2, quot(-(fy + fxy * r2), fyy));
    }
    if (fabs(fxy) >= eps) {
        double x = quot(-fy, fxy);
        return par_vec(x, quot(-(fx + fxx * x + 0.5 * fxxx * x * x), fxy));
    }
    return par_vec(poly2(0.5 * fxxx, fxx, fx).small_root(), 0.0);
}

}  // namespace

par_vec FN2_solve_quadratic_pair(double const a[6], double const b[5]) {
    double const a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4], a5 = a[5];
    double const b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3], b4 = b[4];
    // E2 reduced to a non-zero constant has no solution.
    if (b0 != 0.0 && b1 == 0.0 && b2 == 0.0 && b3 == 0.0 && b4 == 0.0)
        return unset_step();
    double m = fabs(b2);
    if (fabs(b3) > m)
        m = fabs(b3);
    if (fabs(b4) > m)
        m = fabs(b4);

    auto x_from_e1 = [&](double y) { return poly2(a3, a1 + a4 * y, a0 + a2 * y + a5 * y * y).small_root(); };
    auto y_from_e2 = [&](double x) { return poly2(b4, b2 + b3 * x, b0 + b1 * x).small_root(); };

    // 1. E1 is nearly a3 x² + a1 x + a0.
    if (!sig(a0, a3) && !sig(a2, a3) && !sig(a5, a3)) {
        double x0 = poly2(a3, a1, a0).small_root();
        double y;
        if (sig(b4, b3))
            y = y_from_e2(x0);
        else if (sig(b2 + b3 * x0, b3))
            y = quot(-(b0 + b1 * x0), b2 + b3 * x0);
        else
            y = 0.0;
        return par_vec(x_from_e1(y), y);
    }
    // 2. E2 has no constant or x term to speak of.
    if (!sig(b0, m) && !sig(b1, m)) {
        double y0 = sig(b4, m) ? poly2(b4, b2, b0).small_root() : sig(b2, m) ? quot(-b0, b2) : 0.0;
        double x = x_from_e1(y0);
        double y;
        if (sig(b4, m))
            y = y_from_e2(x);
        else if (sig(b2 + b3 * x, m))
            y = quot(-(b0 + b1 * x), b2 + b3 * x);
        else
            y = 0.0;
        if (!sig(b4, m) && !sig(b2, m)) {
            double res = a0 + a1 * x + a2 * y + a3 * x * x + a4 * x * y + a5 * y * y;
            if (fabs(res) > resnor) {
                x = 0.0;
                y = sig(a5, a3) ? poly2(a5, a2, a0).small_root() : sig(a2, a3) ? quot(-a0, a2) : 0.0;
            }
        }
        return par_vec(x, y);
    }
    // 3. Both constants small: start from the solution of the linear parts.
    double d = a2 * b1 - a1 * b2;
    if (!sig(a0, a1) && !sig(a0, a2) && !sig(b0, b1) && !sig(b0, b2) && sig(d, a3)) {
        double yL = (a1 * b0 - a0 * b1) / d;
        double q = b1 + b3 * yL;
        double x, y;
        if (sig(q, 10000.0 * b3)) {
            x = quot(-(b0 + b2 * yL + b4 * yL * yL), q);
            if (sig(a5, a3)) {
                y = poly2(a5, a2 + a4 * x, a0 + a1 * x + a3 * x * x).small_root();
            } else {
                double div = a2 + a4 * x;
                y = div == 0.0 ? 0.0 : quot(-(a0 + a1 * x + a3 * x * x), div);
            }
        } else {
            x = x_from_e1(yL);
            if (sig(b4, m)) {
                y = y_from_e2(x);
            } else {
                double div = b2 + b3 * x;
                y = div == 0.0 ? 0.0 : quot(-(b0 + b1 * x), div);
            }
        }
        return par_vec(x, y);
    }
    // 4. E2 holds y alone.
    if (!sig(b1, m) && !sig(b3, m)) {
        if (sig(b4, m)) {
            double r1 = 0, r2 = 0;
            if (poly2(b4, b2, b0).roots(r1, r2)) {
                double x1 = x_from_e1(r1), x2 = x_from_e1(r2);
                if (x1 * x1 + r1 * r1 < x2 * x2 + r2 * r2)
                    return par_vec(x1, r1);
                return par_vec(x2, r2);
            }
            return par_vec(x_from_e1(r2), r2);
        }
        double y = quot(-b0, b2);
        return par_vec(x_from_e1(y), y);
    }
    // 5. Eliminate x: x = -P/Q from E2, into E1, a quartic in y.
    double c[5];
    c[4] = a3 * b4 * b4 - a4 * b3 * b4 + a5 * b3 * b3;
    c[3] = 2.0 * (a3 * b2 * b4 + a5 * b1 * b3) - a4 * (b2 * b3 + b1 * b4) - a1 * b3 * b4 + a2 * b3 * b3;
    c[2] = 2.0 * (a3 * b0 * b4 + a2 * b1 * b3) + a3 * b2 * b2 + a0 * b3 * b3 - a4 * (b0 * b3 + b1 * b2) + a5 * b1 * b1 -
           a1 * (b2 * b3 + b1 * b4);
    c[1] = 2.0 * (a3 * b0 * b2 + a0 * b1 * b3) - a4 * b0 * b1 - a1 * (b0 * b3 + b1 * b2) + a2 * b1 * b1;
    c[0] = a3 * b0 * b0 - a1 * b0 * b1 + a0 * b1 * b1;
    double cmax = 0.0;
    for (double ci : c)
        if (fabs(ci) > cmax)
            cmax = fabs(ci);
    if (cmax == 0.0)
        return unset_step();
    double sigma = resnor * cmax;
    int degree = 4;
    while (degree > 0 && fabs(c[degree]) < sigma)
        --degree;
    double roots[4];
    int n = 0;
    if (degree == 4) {
        n = D3_solve_quartic(roots, c[3] / c[4], c[2] / c[4], c[1] / c[4], c[0] / c[4], 1e-9);
    } else if (degree == 3) {
        n = D3_solve_cubic(roots, c[2] / c[3], c[1] / c[3], c[0] / c[3]);
    } else if (degree == 2) {
        double r1 = 0, r2 = 0;
        quadratic q = poly2(c[2], c[1], c[0]);
        if (q.roots(r1, r2)) {
            roots[0] = r1;
            roots[1] = r2;
            n = 2;
        } else {
            roots[0] = quot(-c[1], 2.0 * c[2]);
            n = 1;
        }
    } else if (degree == 1) {
        if (c[1] != 0.0) {
            roots[0] = -c[0] / c[1];
            n = 1;
        }
    }
    bool found = false;
    double bx = 0.0, by = 0.0, best = 2.0;
    for (int i = 0; i < n; ++i) {
        double y = roots[i];
        if (!(y >= -1.0 && y <= 1.0))
            continue;
        double q = b1 + b3 * y;
        double x;
        if (fabs(q) > 1e-4 * m) {
            x = quot(-(b0 + b2 * y + b4 * y * y), q);
        } else if (fabs(q) >= 1e-8 * m) {
            x = x_from_e1(y);
            if (sig(b4, m))
                y = y_from_e2(x);
        } else if (sig(d, a3)) {
            x = (a0 * b2 - a2 * b0) / d;
            y = (a1 * b0 - a0 * b1) / d;
        } else {
            if (b3 != 0.0)
                y = -b1 / b3;
            x = x_from_e1(y);
        }
        double len = x * x + y * y;
        if (len < best) {
            best = len;
            bx = x;
            by = y;
            found = true;
        }
    }
    return found ? par_vec(bx, by) : unset_step();
}

par_vec FN2_turning_step(double const d1[2], double const d2[3], double const d3[4]) {
    double const fu = d1[0], fv = d1[1];
    double const fuu = d2[0], fuv = d2[1], fvv = d2[2];
    double const fuuu = d3[0], fuuv = d3[1], fuvv = d3[2], fvvv = d3[3];
    double const g = fabs(fuuu), h = fabs(fuuv), t = fabs(fuvv), o = fabs(fvvv);
    double T = g;
    if (h > T)
        T = h;
    if (t > T)
        T = t;
    if (o > T)
        T = o;
    if (T < resnor)
        return unset_step();
    double const eps = T * resnor;

    model_eq const U{fu, fuu, fuv, 0.5 * fuuu, fuuv, 0.5 * fuvv};
    model_eq const V{fv, fuv, fvv, 0.5 * fuuv, fuvv, 0.5 * fvvv};
    model_eq e1, e2;
    bool swapped;  // the variables are (δv, δu)
    if (h < g * resnor && g > eps) {
        if (!(t >= eps || o >= eps))
            return reduced_step(fu, fv, fuu, fuv, fvv, fuuu, eps);
        e1 = U;
        e2 = V;
        e2.cuu = 0.0;
        swapped = false;
    } else if (g < h * resnor && h > eps) {
        e1 = V;
        e2 = U;
        e2.cuu = 0.0;
        swapped = false;
    } else if (t < o * resnor && o > eps) {
        if (!(h >= eps || g >= eps)) {
            par_vec r = reduced_step(fv, fu, fvv, fuv, fuu, fvvv, eps);
            return par_vec(r.v, r.u);
        }
        e1 = V;
        e2 = U;
        e2.cvv = 0.0;
        swapped = true;
    } else if (o < t * resnor && t > eps) {
        e1 = U;
        e2 = V;
        e2.cvv = 0.0;
        swapped = true;
    } else if (t + o >= g + h) {
        e1 = o < t ? U : V;
        e2 = combine(fuvv, V, fvvv, U);
        e2.cvv = 0.0;
        swapped = true;
    } else {
        e1 = g < h ? V : U;
        e2 = combine(fuuv, U, fuuu, V);
        e2.cuu = 0.0;
        swapped = false;
    }
    double a[6], b[5];
    as_e1(e1, swapped, a);
    as_e2(e2, swapped, b);
    par_vec r = FN2_solve_quadratic_pair(a, b);
    if (r.u == null)
        return r;
    return swapped ? par_vec(r.v, r.u) : r;
}

par_vec FN2_turning_step(FVAL_2V &v) {
    FUNC_2V *fn = v.fn();
    double d3[4] = {0, 0, 0, 0};
    if (fn == nullptr || !fn->evaluate_third(v, d3[0], d3[1], d3[2], d3[3]))
        return unset_step();
    double d1[2] = {v.fu(), v.fv()};
    double d2[3] = {v.fuu(), v.fuv(), v.fvv()};
    return FN2_turning_step(d1, d2, d3);
}

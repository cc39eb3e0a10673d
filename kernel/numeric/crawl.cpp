// The crawls along a stretch where f stays within its band, and the outward step search.

#include <math.h>

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/function.h"

namespace {

// num / den for a crawl step bounded by S: a quotient beyond 2S (or a zero divisor) keeps its
// sign at magnitude 2S, which the clamp to S treats the same, so no division overflows.
double capped(double num, double den, double S) {
    if (num == 0)
        return 0;
    double const cap = 2 * S;
    if (den == 0 || fabs(num) >= fabs(den) * cap)
        return ((num > 0) == (den >= 0)) ? cap : -cap;
    return num / den;
}

// The next crawl step from a value (f, f', f'') with band e, local step size d and the
// maximum S: where the quadratic model of f leaves the band.
double crawl_step(double f, double f1, double f2, double e, double &d, double S) {
    double s;
    if (f2 != null && f1 != null && fabs(f2) > resnor) {
        double const A = 2 * (f + e), B = 2 * (f - e);
        double const D1 = f1 * f1 - A * f2;  // the model reaches -e
        double const D2 = f1 * f1 - B * f2;  // the model reaches +e
        if (D1 < 0 && D2 < 0) {
            s = S;
        } else if (D1 < 0) {
            double const r = sqrt(D2);
            if (f1 > 0) {
                s = capped(-B, f1 + r, S);
            } else {
                s = capped(r - f1, f2, S);
                if (fabs(f1) > fabs(f2) * resnor) {
                    double const lin = capped(-(f + e), f1, S);
                    if (fabs(lin) < fabs(s))
                        s = lin;
                }
            }
        } else if (D2 < 0) {
            double const r = sqrt(D1);
            if (f1 < 0) {
                s = capped(A, r - f1, S);
            } else {
                s = capped(-(r + f1), f2, S);
                if (fabs(f1) > fabs(f2) * resnor) {
                    double const lin = capped(e - f, f1, S);
                    if (fabs(lin) < fabs(s))
                        s = lin;
                }
            }
        } else {
            s = f1 > 0 ? capped(-B, sqrt(D2) + f1, S) : capped(-A, f1 - sqrt(D1), S);
        }
    } else if (f1 != null && fabs(f1) > resnor) {
        s = f1 > 0 ? capped(e - f, f1, S) : capped(-e - f, f1, S);
    } else if (f2 == null && d != null) {
        s = d;
        d *= 2;
    } else {
        s = S;
    }
    s *= 1.1;
    if (s > S)
        s = S;
    if (s < resnor)
        s = resnor;
    return s;
}

}  // namespace

// After an abort with code 2: up to four halvings back towards the last good parameter.
FVAL &FUNCTION::retry_back(double &t, double &h, bool &ok) {
    ok = false;
    FVAL *v = nullptr;
    for (int i = 0; i < 4; ++i) {
        reset_abort();
        h *= 0.5;
        t -= h;
        v = &fval(t, 'U');
        if (!aborted()) {
            ok = true;
            return *v;
        }
        if (abort_code_ == FUN_ABORT_STOP)
            break;
    }
    return v ? *v : null_ref_object<FVAL>();
}

FUN_CRAWL_CODE FUNCTION::crawl(FVAL &a, FVAL &b, FVAL *&out) {
    if (fvals_equal(a, b)) {
        out = &b;
        return FUN_CRAWL_REACHED;
    }
    // The maximum step belongs to this crawl alone.
    double S = (b.t() - a.t()) * 0.5;
    double d = crawl_default_step_;
    prepare_interval(a, b, 0);
    int const approx = approximate_derivatives_;
    unset_approximate_derivatives();

    out = &a;
    double const e = epsilon_;
    double h = crawl_step(a.value(), a.derivative(), a.second_derivative(), e, d, S);
    double t = a.t(), g = a.t();
    int backoffs = 0;
    FUN_CRAWL_CODE result = FUN_CRAWL_GAVE_UP;
    for (int i = 0; i < 1000; ++i) {
        t += h;
        if (b.t() - t < 0.01 * h) {
            h += b.t() - t;
            t = b.t();
            out = &b;
        } else {
            out = &fval(t, 'U');
            if (aborted()) {
                bool ok = false;
                if (abort_code_ == FUN_ABORT_RETRY) {
                    FVAL &r = retry_back(t, h, ok);
                    if (ok)
                        out = &r;
                }
                if (!ok) {
                    out = &fval(g, 'U');
                    result = FUN_CRAWL_ABORTED;
                    break;
                }
            }
        }
        if (zero(*out)) {
            if (out == &b) {
                result = FUN_CRAWL_REACHED;
                break;
            }
            g = t;
            h = crawl_step(out->value(), out->derivative(), out->second_derivative(), e, d, S);
        } else {
            double const fv = fabs(out->value());
            if (fv <= 2 * e) {
                result = FUN_CRAWL_LEFT;
                break;
            }
            // The next trial at g + cbrt(e / |f|) (t - g).
            h = (cbrt(e / fv) - 1) * (t - g);
            ++backoffs;
            if (backoffs > 10 && (t - g) + h < resnor) {
                out = &fval(g, 'U');
                result = FUN_CRAWL_GAVE_UP;
                break;
            }
            S *= 0.5;
        }
    }
    if (approx)
        set_approximate_derivatives();
    return result;
}

FUN_CRAWL_CODE FUNCTION::crawl(FVAL &a, double t_end, FVAL *&out) {
    bool const forward = a.t() < t_end;
    if (forward ? fvals_equal(a, t_end) : fvals_equal(t_end, a)) {
        out = &a;
        return FUN_CRAWL_REACHED;
    }
    double S = fabs(t_end - a.t()) * 0.2;
    double d = crawl_default_step_;
    int const approx = approximate_derivatives_;
    unset_approximate_derivatives();

    double const sign = forward ? 1.0 : -1.0;
    out = &a;
    double const e = epsilon_;
    double h = sign * crawl_step(a.value(), a.derivative() == null ? null : sign * a.derivative(),
                                 a.second_derivative(), e, d, S);
    double t = a.t(), g = a.t();
    int backoffs = 0;
    FUN_CRAWL_CODE result = FUN_CRAWL_GAVE_UP;
    for (int i = 0; i < 1000; ++i) {
        t += h;
        bool landed = forward ? 0.01 * h > t_end - t : 0.01 * h < t_end - t;
        if (landed) {
            h += t_end - t;
            t = t_end;
        }
        out = &fval(t, 'U');
        if (aborted()) {
            bool ok = false;
            if (abort_code_ == FUN_ABORT_RETRY) {
                FVAL &r = retry_back(t, h, ok);
                if (ok) {
                    out = &r;
                    landed = false;
                }
            }
            if (!ok) {
                out = &fval(g, 'U');
                result = FUN_CRAWL_ABORTED;
                break;
            }
        }
        if (zero(*out)) {
            if (landed) {
                result = FUN_CRAWL_REACHED;
                break;
            }
            g = t;
            double const d1 = out->derivative();
            h = sign * crawl_step(out->value(), d1 == null ? null : sign * d1, out->second_derivative(), e,
                                  d, S);
        } else {
            double const fv = fabs(out->value());
            if (fv <= 2 * e) {
                result = FUN_CRAWL_LEFT;
                break;
            }
            h = (cbrt(e / fv) - 1) * (t - g);
            ++backoffs;
            if (backoffs > 10 && fabs((t - g) + h) > resnor) {
                out = &fval(g, 'U');
                result = FUN_CRAWL_GAVE_UP;
                break;
            }
            S *= 0.5;
        }
    }
    if (approx)
        set_approximate_derivatives();
    return result;
}

FVAL *FUNCTION::step_from_fval(FVAL &a, FVAL &b, double fmax, double fstop) {
    if (fstop == null)
        fstop = fmax;
    double base = b.t(), f = b.value();
    double k = b.t() - a.t(), s = k;
    bool moved = false, failed = false;
    int failures = 0;
    FVAL *last = nullptr;
    for (int i = 0; i < 20 && fabs(f) < fmax; ++i) {
        FVAL &v = fval(base + s, 'U');
        if (aborted()) {
            reset_abort();
            ++failures;
            if (fabs(f) > fstop || failures > 5) {
                failed = true;
                break;
            }
            if (failed)
                k *= 0.5;
            failed = true;
            last = nullptr;
            s = k;
            continue;
        }
        failed = false;
        last = &v;
        if (v.value() * f > 0 && fabs(v.value()) > fabs(f)) {
            base = v.t();
            f = v.value();
            moved = true;
            s *= 2;
        } else {
            break;
        }
    }
    if (failed) {
        if (!moved)
            return nullptr;
        FVAL &r = fval(base, 'U');
        if (aborted()) {
            reset_abort();
            return nullptr;
        }
        return &r;
    }
    return last;
}

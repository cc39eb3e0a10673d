/*
 * Computes the gamma function and its relatives from one base, gamma_ln, which works in logarithms
 * to keep large values in range. The incomplete gamma function has two expansions, and gammap
 * picks one by comparing x with a; erff is a special case of it. Factorials are kept in a table
 * shared by all calls, while the Bernoulli numbers are worked out afresh each time.
 */
#include "kernel/kernutil/law/special_functions.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/constants.h"

namespace {

double const gamma_ln_coefficients[6] = {76.18009172947146,     -86.50532032941677,
                                         24.01409824083091,     -1.231739572450155,
                                         0.1208650973866179e-2, -0.5395239384953e-5};

// 0! to 32!, filled on demand.
double factorials[33];
int factorials_filled = 0;

int const series_terms = 99;
int const fraction_steps = 100;
double const gamma_eps = 3e-7;
double const fpmin = 1e-30;

}  // namespace

double gamma_ln(double x) {
    double t = x + 5.5;
    t -= (x + 0.5) * log(t);
    double s = 1.000000000190015;
    for (int j = 0; j < 6; ++j)
        s += gamma_ln_coefficients[j] / (x + j + 1.0);
    // The sum approximates Gamma(x + 1); dividing by x brings it back to Gamma(x).
    return log(2.5066282746310005 * s / x) - t;
}

double gamma_int(int n) {
    if (n < 0) {
        obri_printf("Error in gamma_int\n");
        return 0.0;
    }
    if (n > 32)
        return exp(gamma_ln(n + 1.0));
    factorials[0] = 1.0;
    if (factorials_filled < 1)
        factorials_filled = 1;
    // Entries below factorials_filled are already valid, so only the gap up to n is computed:
    // after gamma_int(5), a call with 7 adds just 6! and 7!.
    while (factorials_filled <= n) {
        factorials[factorials_filled] = factorials_filled * factorials[factorials_filled - 1];
        ++factorials_filled;
    }
    return factorials[n];
}

// Subtracting logarithms avoids overflow: for a = 200 and x = 1 the answer is about 200, though
// Gamma(200) itself does not fit in a double.
double pochhammer(double a, double x) { return exp(gamma_ln(a + x) - gamma_ln(a)); }

double pochhammer_int(int a, int n) {
    double r = 1.0;
    for (int i = 0; i < n; ++i)
        r *= a;
    return r;
}

void gser(double *result, double a, double x, double *gln) {
    *gln = gamma_ln(a);
    if (x <= 0.0) {
        if (x < 0.0)
            obri_printf("Error in gamma_P\n");
        *result = 0.0;
        return;
    }
    double ap = a, del = 1.0 / a, sum = del;
    // Each term is the previous one times x / (a + n). With a = 0.5 and x = 0.25 the sum starts at
    // 2 and the next term is 2 * 0.25 / 1.5 = 0.333. If the terms run out, the partial sum is
    // still stored after the message.
    for (int n = 0; n < series_terms; ++n) {
        ap += 1.0;
        del *= x / ap;
        sum += del;
        if (fabs(del) < fabs(sum) * gamma_eps) {
            *result = sum * exp(-x + a * log(x) - *gln);
            return;
        }
    }
    obri_printf("a too large in gamma_P\n");
    *result = sum * exp(-x + a * log(x) - *gln);
}

void gcf(double *result, double a, double x, double *gln) {
    *gln = gamma_ln(a);
    double b = x + 1.0 - a, c = 1.0 / fpmin, d = 1.0 / b, h = d;
    bool converged = false;
    for (int i = 1; i <= fraction_steps && !converged; ++i) {
        double const an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        // Here and for c below, fpmin stands in for a vanishing value, since both are divided by
        // later.
        if (fabs(d) < fpmin)
            d = fpmin;
        c = b + an / c;
        if (fabs(c) < fpmin)
            c = fpmin;
        d = 1.0 / d;
        double const del = d * c;
        h *= del;
        converged = fabs(del - 1.0) < gamma_eps;
    }
    if (!converged)
        obri_printf("a too large in gamma_Q\n");
    *result = exp(-x + a * log(x) - *gln) * h;
}

double gammap(double a, double x) {
    if (x < 0.0 || a <= 0.0)
        obri_printf("Error in gammap\n");
    double r = 0.0, gln = 0.0;
    // The series converges quickly for x below about a + 1 and the fraction above it, so erff(1)
    // (x = 1, a = 0.5) uses the series and erff(2) (x = 4) the fraction.
    if (x < a + 1.0) {
        gser(&r, a, x, &gln);
        return r;
    }
    gcf(&r, a, x, &gln);
    return 1.0 - r;
}

double erff(double x) { return x >= 0.0 ? gammap(0.5, x * x) : -gammap(0.5, x * x); }

double *bernoulli(int n) {
    double *b = new double[n > 0 ? n : 1];
    // Fewer than three entries hold only the first n of the fixed numbers.
    double const fixed[3] = {1.0, -0.5, 1.0 / 6.0};
    for (int i = 0; i < n && i < 3; ++i)
        b[i] = fixed[i];
    // The double nearest to 2 pi (four times the full-precision half turn, exactly).
    double const two_pi = 4.0 * HALF_PI_FULL;
    // This is 2 * 2! / (2 pi)^2, the factor for B_2. Each pass multiplies by -(p - 1) p / (2
    // pi)^2, so p = 4 gives -2 * 4! / (2 pi)^4, and times zeta(4) that is B_4 = -1/30.
    double f = (2.0 / two_pi) * (2.0 / two_pi);
    for (int p = 4; p <= n; p += 2) {
        f = -f * (p - 1) * p / (two_pi * two_pi);
        double zeta = 1.0;
        for (int i = 2; i <= 10000; ++i) {
            double const term = pow(1.0 / i, p);
            zeta += term;
            if (term < 1e-15)
                break;
        }
        // Odd-numbered entries from B_3 on are zero. The loop runs to p = n so that an even n
        // still gets its last entry, b[n - 1]; b[n] would lie outside the array.
        b[p - 1] = 0.0;
        if (p < n)
            b[p] = f * zeta;
    }
    return b;
}

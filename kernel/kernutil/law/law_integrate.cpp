#include "kernel/kernutil/law/law_integrate.h"

#include <math.h>

#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/law.h"

namespace {

// The first row that may stop for the tolerance is the one before this limit.
int const row_limit = 10;

// f along one input: a law of one input, or one input of several written into point.
struct sampler {
    law *f;
    int index;
    double *point;
    double operator()(double x) const {
        if (!point)
            return f->eval(x);
        point[index] = x;
        return f->evaluateS(point);
    }
};

int romberg(sampler const &f, double a, double b, double *answer, double tolerance, int min_rows) {
    if (min_rows > law_romberg_max_rows - 1)
        min_rows = law_romberg_max_rows - 1;
    // Two rows, indexed from 1; rows never exceed the limit, so no heap is needed.
    double prev[law_romberg_max_rows + 2];
    double row[law_romberg_max_rows + 2];
    double h = b - a;
    prev[1] = (f(a) + f(b)) * h / 2.0;
    row[1] = prev[1];
    int n = 1;
    int level = 2;
    for (;;) {
        ++n;
        long const g = 1L << (n - 2);
        double sum = 0.0;
        for (long j = 1; j <= g; ++j)
            sum += f(a + (j - 0.5) * h);
        row[1] = (prev[1] + h * sum) * 0.5;
        double four = 4.0;
        for (int k = 2; k <= n; ++k) {
            row[k] = (four * row[k - 1] - prev[k - 1]) / (four - 1.0);
            four *= 4.0;
        }
        h /= 2.0;
        level = n + 1;
        bool const again = (fabs(prev[n - 1] - row[n]) > tolerance && level < row_limit) || level <= min_rows;
        if (!again)
            break;
        for (int k = 1; k <= n; ++k)
            prev[k] = row[k];
    }
    *answer = row[n];
    return level == row_limit ? 0 : level;
}

}  // namespace

int Nintegrate(law *f, double a, double b, double *answer, double tolerance, int min_rows) {
    return romberg(sampler{f, 0, nullptr}, a, b, answer, tolerance, min_rows);
}

int Nintegrate_wrt(law *f, double a, double b, int index, double *point, double *answer, double tolerance,
                   int min_rows) {
    return romberg(sampler{f, index, point}, a, b, answer, tolerance, min_rows);
}

int Nintegrate_wrt_and_split(law *f, double a, double b, int index, double *point, double *answer,
                             int split_count, double *splits, double tolerance, int min_rows) {
    *answer = 0.0;
    int level = 0;
    for (int i = 0; i <= split_count; ++i) {
        double const lo = (i == 0 ? a : splits[i - 1]) + 1e-14;
        double const hi = (i == split_count ? b : splits[i]) - 1e-14;
        double piece = 0.0;
        int const got = Nintegrate_wrt(f, lo, hi, index, point, &piece, tolerance, min_rows);
        *answer += piece;
        if (got > level)
            level = got;
    }
    return level;
}

namespace {

// A power g^n whose exponent is a constant: its base and exponent value.
bool constant_power(law *l, law **g, double *n) {
    if (!l->isa(exponent_law::id()))
        return false;
    binary_law *p = static_cast<binary_law *>(l);
    if (!p->fleft() || !p->fright() || !p->fright()->isa(constant_law::id()))
        return false;
    *g = p->fleft();
    *n = static_cast<constant_law *>(p->fright())->value();
    return isfinite(*n);
}

// c * g^(n+1) with c = 1 / ((n + 1) q), or null when that has no finite constant (n = -1
// asks for a logarithm, which this integrator does not give).
law *raised(law *g, double n, double q) {
    double const d = (n + 1.0) * q;
    if (!isfinite(d) || d == 0.0 || !isfinite(1.0 / d))
        return nullptr;
    return law_times(law_constant(1.0 / d), law_power(law_share(g), law_constant(n + 1.0)));
}

// g^n * h (either order) with g' / h constant: the antiderivative, or null.
law *chain_rule_form(law *power, law *other) {
    law *g = nullptr;
    double n = 0.0;
    if (!constant_power(power, &g, &n))
        return nullptr;
    law_use gd(g->derivative(0));
    law_use gs(gd->simplify(0, 0));
    law_use hs(other->simplify(0, 0));
    law_use quotient(new division_law(gs.get(), hs.get()));
    if (!quotient->constant())
        return nullptr;
    // The value of the simplified quotient: its folding already declined what is not finite.
    law_use qs(quotient->simplify(0, 0));
    if (!qs->isa(constant_law::id()))
        return nullptr;
    return raised(g, n, static_cast<constant_law *>(qs.get())->value());
}

}  // namespace

law *law_integrate(law *f) {
    law_use L(f->simplify(0, 0));
    law *l = L.get();
    law *result = nullptr;
    if (l->isa(times_law::id())) {
        binary_law *t = static_cast<binary_law *>(l);
        law_use left(chain_rule_form(t->fleft(), t->fright()));
        law_use right(chain_rule_form(t->fright(), t->fleft()));
        result = right.get() ? right.release() : left.release();
    } else {
        law *g = nullptr;
        double n = 0.0;
        if (constant_power(l, &g, &n)) {
            law_use gd(g->derivative(0));
            law_use gs(gd->simplify(0, 0));
            if (gs->isa(constant_law::id()))
                result = raised(g, n, static_cast<constant_law *>(gs.get())->value());
        }
    }
    return result ? result : L.release();
}

/*
 * Answers questions about laws of one input by turning them into a search for roots with Nroot.
 * Nsolve takes the roots of A - B. The extremes compare the values of f at the ends of the
 * interval and at the roots of its derivative, where a smooth function has its extremes. Temporary
 * laws and arrays are released in the EXCEPTION_CATCH(true) blocks, which run with or without an
 * error.
 */
#include "kernel/kernutil/law/law_extremes.h"

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/nroot.h"

double *Nsolve(law *A, law *B, double a, double b, int *count) {
    double *volatile roots = nullptr;
    int volatile found = 0;
    EXCEPTION_BEGIN
        law *volatile difference = nullptr;
    EXCEPTION_TRY
        difference = new minus_law(A, B);
        int n = 0;
        roots = Nroot(difference, a < b ? a : b, a < b ? b : a, &n);
        found = n;
    EXCEPTION_CATCH(true)
        if (difference)
            difference->remove();
    EXCEPTION_END
    *count = found;
    return roots;
}

namespace {

double extreme(law *f, double a, double b, bool largest) {
    if (a > b) {
        double const t = a;
        a = b;
        b = t;
    }
    double volatile best = a;
    EXCEPTION_BEGIN
        law *volatile d = nullptr;
        // Null before the try block starts, so the cleanup can release just what had been made
        // when an error came; volatile, so that it reads the values last stored.
        double *volatile roots = nullptr;
        double *volatile where = nullptr;
        int *volatile kind = nullptr;
    EXCEPTION_TRY
        {
            law_use raw(f->derivative(0));
            d = raw->simplify(0, 0);
        }
        int n = 0;
        roots = Nroot(d, a, b, &n);
        law *gone = d;
        // Cleared before the use is given back, so the cleanup cannot release the same law again.
        d = nullptr;
        gone->remove();
        double value = f->eval(a);
        double at = a;
        auto better = [&](double x) {
            double const v = f->eval(x);
            // The comparison is strict, so a tie changes nothing. For x*x on [-1, 1] the largest
            // stays at -1 although 1 gives the same value, and the root 0 wins for the smallest.
            if (largest ? v > value : v < value) {
                at = x;
                value = v;
            }
        };
        better(b);
        for (int i = 0; i < n; ++i)
            better(roots[i]);
        if (largest) {
            double *w = nullptr;
            int *k = nullptr;
            // A law can peak at a corner or a jump, where its derivative has no root to find.
            int const singular = f->singularities(&w, &k);
            where = w;
            kind = k;
            for (int i = 0; i < singular; ++i)
                if (a <= w[i] && w[i] <= b)
                    better(w[i]);
        }
        best = at;
    EXCEPTION_CATCH(true)
        if (d)
            d->remove();
        delete[] roots;
        delete[] where;
        delete[] kind;
    EXCEPTION_END
    return best;
}

}  // namespace

double Nmin(law *f, double a, double b) { return extreme(f, a, b, false); }
double Nmax(law *f, double a, double b) { return extreme(f, a, b, true); }

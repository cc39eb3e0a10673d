#include "lofter/take_off.h"

#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/vector/tolerance.h"

int reaches_zero(law *L) {
    double lo = 0.0, hi = 1.0, best = 1.0, best_t = 0.0;
    for (int pass = 0;; ++pass) {
        double const w = (hi - lo) / 20.0;
        for (int j = 0; j < 20; ++j) {
            double const t = lo + j * w;
            double const value = L->eval(t);
            if (value < resabs)
                return 1;
            if (value < best) {
                best = value;
                best_t = t;
            }
        }
        if (!(w >= resabs) || pass > 5)
            break;
        lo = best_t - w;
        hi = best_t + w;
    }
    return best < resabs;
}

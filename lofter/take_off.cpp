/*
 * Tests whether loft sections leave a take-off surface along its normal. bad_take_off picks the
 * section pairs and surfaces, bad_pair builds and releases a law for one such choice, and
 * reaches_zero samples that law for a value near zero. The first hit ends the whole check.
 */
#include "lofter/take_off.h"

#include <math.h>

#include "kernel/geomhusk/bounded_curves.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/errorsys/errorsys.h"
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
        // The next window is one step either side of the smallest sample, so the step shrinks
        // tenfold: a smallest sample at 0.4 with step 0.05 gives 0.35 to 0.45 in steps of 0.005.
        lo = best_t - w;
        hi = best_t + w;
    }
    return best < resabs;
}

namespace {

position at_ratio(curve const *c, double t) { return c->eval_position(c->param_range().interpolate(t)); }

// limit - |N(t) . D(t)| for the pair (a, b), N the normal of s at the foot of section `on`'s
// point, D the unit direction from a's point to b's.
class take_off_law : public law {
    curve const *a_, *b_, *on_;
    surface const *s_;
    double limit_;

protected:
    ~take_off_law() override = default;

public:
    take_off_law(curve const *a, curve const *b, curve const *on, surface const *s, double limit)
        : a_(a), b_(b), on_(on), s_(s), limit_(limit) {}
    void evaluate(double *in, double *out) override {
        double const t = in[0];
        vector const d = at_ratio(b_, t) - at_ratio(a_, t);
        if (d.len() < resabs) {
            out[0] = 1.0;
            return;
        }
        unit_vector const normal = s_->point_normal(at_ratio(on_, t));
        // The absolute value treats both directions of the normal alike. Under 0.1 degree the
        // product exceeds about 0.9999985 and the result turns negative.
        out[0] = limit_ - fabs(normal % normalise(d));
    }
};

int bad_pair(curve const *a, curve const *b, curve const *on, surface const *s, double limit) {
    auto *L = new take_off_law(a, b, on, s, limit);
    int bad = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        bad = reaches_zero(L);
    // Runs on success and failure alike; the protected destructor leaves remove() as the way to
    // release the law.
    EXCEPTION_CATCH(true)
        L->remove();
    EXCEPTION_END
    return bad;
}

}  // namespace

int bad_take_off(int n, curve **curves, surface **surfaces) {
    double const limit = cos(degrees_to_radians(0.1));
    // Each pair is tried against both its surfaces, so a middle section's surface is tested
    // towards either neighbour.
    for (int i = 0; i + 1 < n; ++i)
        for (int k = i; k <= i + 1; ++k)
            if (surfaces && surfaces[k] && bad_pair(curves[i], curves[i + 1], curves[k], surfaces[k], limit))
                return 1;
    return 0;
}

/*
 * Computes each Taylor coefficient of a reciprocal, root, cosine, sine or unit vector from the
 * lower ones already found. The loops in inv, root and cos_sin stop at the shared jet_order, which
 * order_scope narrows, while from_derivs fills whatever it is given up to order 6.
 */
#include "kernel/kerngeom/splsur/blend_jet.h"

#include <math.h>

namespace blend_jets {

int jet_order = jet_size - 1;

double factorial(int k) {
    static double const f[jet_size] = {1, 1, 2, 6, 24, 120, 720};
    return k >= 0 && k < jet_size ? f[k] : 1.0;
}

// A zero constant term yields the zero series, so unit() of a zero vector is zero as well.
jet inv(jet const &a) {
    jet r;
    double const a0 = a.c[0];
    if (a0 == 0.0)
        return r;
    r.c[0] = 1.0 / a0;
    for (int k = 1; k <= jet_order; ++k) {
        double s = 0.0;
        for (int i = 1; i <= k; ++i)
            s += a.c[i] * r.c[k - i];
        // Order k of a * r = 1, solved for r. For 2 + t this gives 0.5, -0.25, 0.125.
        r.c[k] = -s / a0;
    }
    return r;
}

jet root(jet const &a) {
    jet r;
    if (!(a.c[0] > 0.0))
        return r;
    r.c[0] = sqrt(a.c[0]);
    for (int k = 1; k <= jet_order; ++k) {
        double s = 0.0;
        for (int i = 1; i < k; ++i)
            s += r.c[i] * r.c[k - i];
        // s holds the products of known coefficients; 4 + 4t gives 2, 1, -0.25.
        r.c[k] = (a.c[k] - s) / (2.0 * r.c[0]);
    }
    return r;
}

void cos_sin(jet const &a, jet &c, jet &s) {
    // c' = -s a', s' = c a', coefficient by coefficient.
    c = jet();
    s = jet();
    c.c[0] = cos(a.c[0]);
    s.c[0] = sin(a.c[0]);
    for (int k = 1; k <= jet_order; ++k) {
        double sc = 0.0, ss = 0.0;
        for (int i = 1; i <= k; ++i) {
            sc += i * a.c[i] * s.c[k - i];
            ss += i * a.c[i] * c.c[k - i];
        }
        c.c[k] = -sc / k;
        s.c[k] = ss / k;
    }
}

vjet from_derivs(vector const &p, vector const *d, int n) {
    vjet r(p);
    for (int k = 1; k <= n && k < jet_size; ++k)
        r.set(k, d[k - 1] / factorial(k));
    return r;
}
vjet from_derivs(position const &p, vector const *d, int n) { return from_derivs(vector(p.x(), p.y(), p.z()), d, n); }
jet from_derivs(double p, double const *d, int n) {
    jet r(p);
    for (int k = 1; k <= n && k < jet_size; ++k)
        r.c[k] = d[k - 1] / factorial(k);
    return r;
}

vjet unit(vjet const &a) { return inv(root(dot(a, a))) * a; }

}  // namespace blend_jets

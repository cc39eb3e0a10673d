#include "kernel/kernutil/spline/bs3_surface_bispan_poly.h"

#include <memory>
#include <vector>

namespace {

// B[j] of degree p in power form: row k of the matrix holds the coefficient of s^k,
// C(p, j) C(p - j, k - j) (-1)^(k - j) for k >= j.
std::vector<double> bernstein_to_power(int p) {
    std::vector<double> m((size_t)(p + 1) * (size_t)(p + 1), 0.0);
    double cj = 1.0;  // C(p, j)
    for (int j = 0; j <= p; ++j) {
        double c2 = 1.0;  // C(p - j, k - j)
        for (int k = j; k <= p; ++k) {
            m[(size_t)k * (size_t)(p + 1) + (size_t)j] = cj * c2 * ((k - j) % 2 ? -1.0 : 1.0);
            c2 = c2 * (p - k) / (k - j + 1);
        }
        cj = cj * (p - j) / (j + 1);
    }
    return m;
}

}  // namespace

rat_bipoly_vec bs3_surface_bispan_poly(int i, int j, bs3_surface s) {
    if (!s || i < 0 || j < 0 || i >= bs3_surface_nspans_u(s) || j >= bs3_surface_nspans_v(s))
        return rat_bipoly_vec(bipoly_vec(vector(0, 0, 0)));
    int pu = 0, pv = 0;
    std::unique_ptr<double[]> net(bs3_surface_bispan_bezier(i, j, s, pu, pv));
    if (!net || pu < 0 || pv < 0)
        return rat_bipoly_vec(bipoly_vec(vector(0, 0, 0)));
    size_t const nu = (size_t)pu + 1, nv = (size_t)pv + 1;
    std::vector<double> const mu = bernstein_to_power(pu), mv = bernstein_to_power(pv);
    // Power coefficients c[k][l] = sum over a, b of mu[k][a] mv[l][b] P[a][b], per component;
    // first along v, then along u.
    std::vector<double> along_v(nu * nv * 4, 0.0), c(nu * nv * 4, 0.0);
    for (size_t a = 0; a < nu; ++a)
        for (size_t l = 0; l < nv; ++l)
            for (size_t b = 0; b <= l; ++b) {
                double const f = mv[l * nv + b];
                for (size_t q = 0; q < 4; ++q)
                    along_v[(a * nv + l) * 4 + q] += f * net[(a * nv + b) * 4 + q];
            }
    for (size_t k = 0; k < nu; ++k)
        for (size_t a = 0; a <= k; ++a) {
            double const f = mu[k * nu + a];
            for (size_t l = 0; l < nv; ++l)
                for (size_t q = 0; q < 4; ++q)
                    c[(k * nv + l) * 4 + q] += f * along_v[(a * nv + l) * 4 + q];
        }
    std::vector<double> comp[4];
    for (size_t q = 0; q < 4; ++q) {
        comp[q].resize(nu * nv);
        for (size_t n = 0; n < nu * nv; ++n)
            comp[q][n] = c[n * 4 + q];
    }
    int const ru = (int)nu, rv = (int)nv;
    bipoly_vec const num(bipolynomial(ru, rv, comp[0].data()), bipolynomial(ru, rv, comp[1].data()),
                         bipolynomial(ru, rv, comp[2].data()));
    return rat_bipoly_vec(num, bipolynomial(ru, rv, comp[3].data()));
}

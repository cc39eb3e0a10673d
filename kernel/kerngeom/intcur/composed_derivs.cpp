#include "kernel/kerngeom/intcur/composed_derivs.h"

namespace {
double const factorial[5] = {1, 1, 2, 6, 24};
}  // namespace

// By Taylor coefficients: with du(t) = sum u^(j) t^j / j!, S(u0 + du, v0 + dv) is
// sum S_ab du^a dv^b / (a! b!), whose coefficient of t^k times k! is the k-th derivative.
vector composed_derivative_part(vector const *const *S, double const *du, double const *dv, int k) {
    double cu[5] = {0, 0, 0, 0, 0}, cv[5] = {0, 0, 0, 0, 0};
    for (int j = 1; j < k; ++j) {
        cu[j] = du[j] / factorial[j];
        cv[j] = dv[j] / factorial[j];
    }
    double pu[5][5] = {}, pv[5][5] = {};
    pu[0][0] = pv[0][0] = 1.0;
    for (int a = 1; a <= k; ++a)
        for (int i = 0; i <= k; ++i)
            for (int j = 1; i + j <= k; ++j) {
                pu[a][i + j] += pu[a - 1][i] * cu[j];
                pv[a][i + j] += pv[a - 1][i] * cv[j];
            }
    vector sum(0.0, 0.0, 0.0);
    for (int a = 0; a <= k; ++a)
        for (int b = 0; a + b <= k; ++b) {
            if (a + b == 0)
                continue;
            double c = 0.0;
            for (int i = 0; i <= k; ++i)
                c += pu[a][i] * pv[b][k - i];
            if (c != 0.0)
                sum = sum + (c / (factorial[a] * factorial[b])) * S[a + b - 1][b];
        }
    return factorial[k] * sum;
}

vector composed_derivative(vector const *const *S, double const *du, double const *dv, int k) {
    return composed_derivative_part(S, du, dv, k) + du[k] * S[0][0] + dv[k] * S[0][1];
}

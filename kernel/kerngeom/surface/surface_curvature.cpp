// Principal curvatures from the first and second derivatives of a surface.

#include <math.h>

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

void no_curvature(unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2) {
    dir1 = null_unitvec;
    dir2 = null_unitvec;
    cur1 = 0.0;
    cur2 = 0.0;
}

double zeroed(double x) { return fabs(x) < resnor ? 0.0 : x; }

}  // namespace

void surf_deriv_to_curv(vector const *first, vector const *second, unit_vector &dir1, double &cur1,
                        unit_vector &dir2, double &cur2) {
    vector const &Pu = first[0];
    vector const &Pv = first[1];
    double E = Pu % Pu;
    double F = Pu % Pv;
    double G = Pv % Pv;
    if (E == 0.0 || G == 0.0) {
        no_curvature(dir1, cur1, dir2, cur2);
        return;
    }
    // E G may underflow for tiny derivatives: never divide by a zero scale.
    double S = sqrt(E * G);
    if (S == 0.0) {
        no_curvature(dir1, cur1, dir2, cur2);
        return;
    }
    E /= S;
    F /= S;
    G /= S;

    vector N = Pu * Pv;
    if (N.len() < resabs) {
        no_curvature(dir1, cur1, dir2, cur2);
        return;
    }
    unit_vector n = normalise(N);
    double L = (n % second[0]) / S;
    double M = (n % second[1]) / S;
    double K = (n % second[2]) / S;

    double a = zeroed(F * K - G * M);
    double b = zeroed(E * K - G * L);
    double c = zeroed(E * M - F * L);

    double D = b * b - 4.0 * a * c;
    double s = sqrt(fabs(D));
    if (s < resnor) {
        D = 0.0;
        s = 0.0;
    }

    if (D == 0.0) {
        // An umbilic: every direction is principal.
        dir1 = normalise(Pu);
        cur1 = -L / E;
        dir2 = normalise(n * dir1);
        cur2 = cur1;
        return;
    }
    if (D < 0.0) {
        sys_error(SINGULAR_PARAM);
        return;
    }

    // The two roots of c λ² + b λμ + a μ² = 0, each in the form that avoids cancellation.
    double l1, m1, l2, m2;
    if (fabs(b - s) <= fabs(b + s)) {
        l1 = -2.0 * a;
        m1 = b + s;
        l2 = b + s;
        m2 = -2.0 * c;
    } else {
        l1 = b - s;
        m1 = -2.0 * c;
        l2 = -2.0 * a;
        m2 = b - s;
    }
    // dir1 × dir2 along n.
    if (l1 * m2 - l2 * m1 < 0.0) {
        l2 = -l2;
        m2 = -m2;
    }

    double lam[2] = {l1, l2};
    double mu[2] = {m1, m2};
    unit_vector *dirs[2] = {&dir1, &dir2};
    double *curs[2] = {&cur1, &cur2};
    for (int i = 0; i < 2; ++i) {
        double l = lam[i], m = mu[i];
        *dirs[i] = normalise(l * Pu + m * Pv);
        double num = l * l * L + 2.0 * l * m * M + m * m * K;
        double den = l * l * E + 2.0 * l * m * F + m * m * G;
        if (den == 0.0)
            *curs[i] = num < 0.0 ? HUGE_VAL : -HUGE_VAL;
        else
            *curs[i] = -num / den;
    }
}

/*
 * Solves small linear systems and monic cubics and quartics, leaving the answers in the caller's
 * arrays. The two square systems share one elimination template; the 3 by 2 system goes through
 * its normal equations. The quartic has the cubic solve its resolvent in the same roots array,
 * picks a usable root there, then splits into two quadratics whose roots overwrite it.
 */
#include "kernel/kernutil/vector/solvers.h"

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/vector.h"

namespace {

// cos(2π/3) and sin(2π/3).
constexpr double cos_third = -0.5;
constexpr double sin_third = 0.8660254037844386;

// Elimination with partial pivoting on an n by n row-major A; the right-hand side is reduced
// stage by stage with the multipliers, which are kept below the diagonal.
template <int n>
int solve_linear(double *A, double *b) {
    auto at = [A](int i, int j) -> double & { return A[i * n + j]; };
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int k = c + 1; k < n; ++k)
            if (fabs(at(k, c)) > fabs(at(pivot, c)))
                pivot = k;
        if (pivot != c) {
            // Whole rows are exchanged, from column 0, so that the multipliers already stored on
            // the left travel with their equation.
            for (int j = 0; j < n; ++j) {
                double t = at(c, j);
                at(c, j) = at(pivot, j);
                at(pivot, j) = t;
            }
            double t = b[c];
            b[c] = b[pivot];
            b[pivot] = t;
        }
        // After the exchange this is the largest entry left in the column, so no other row could
        // serve. The test is absolute: the scale of A counts.
        if (!is_nonzero_nor(at(c, c)))
            return 0;
        for (int k = c + 1; k < n; ++k) {
            double m = at(k, c) / at(c, c);
            at(k, c) = m;
            for (int j = c + 1; j < n; ++j)
                at(k, j) -= m * at(c, j);
            b[k] -= m * b[c];
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int j = i + 1; j < n; ++j)
            s -= at(i, j) * b[j];
        b[i] = s / at(i, i);
    }
    return 1;
}

// The roots of x² + A x + B appended at roots[n]; the new count.
int quadratic_factor(double *roots, int n, double A, double B, double tol) {
    double D = A * A - 4.0 * B;
    if (D > 0.0) {
        // r1 takes the sign under which -A and the square root add without cancelling; r2 follows
        // from the product B. For x² - 5 x + 6, D = 1, r1 = 3 and r2 = 6 / 3 = 2.
        double r1 = A > 0.0 ? (-A - sqrt(D)) / 2.0 : (-A + sqrt(D)) / 2.0;
        double r2 = r1 == 0.0 ? 0.0 : B / r1;
        roots[n++] = r1;
        roots[n++] = r2;
    } else if (D > -tol) {
        roots[n++] = -A / 2.0;
    }
    return n;
}

}  // namespace

int LNS_3x3(double *A, double *b) { return solve_linear<3>(A, b); }

int LNS_4x4(double *A, double *b) { return solve_linear<4>(A, b); }

int LNS_3x2(double *A, double *b) {
    vector c0(A[0], A[2], A[4]);
    vector c1(A[1], A[3], A[5]);
    vector r(b[0], b[1], b[2]);
    double P = c0 % c0, M = c0 % c1, Q = c1 % c1;
    double det = P * Q - M * M;
    if (!is_nonzero_nor(det) && !is_nonzero_relative(det, D3_max(fabs(P), fabs(M), fabs(Q))))
        return 0;
    double s0 = c0 % r, s1 = c1 % r;
    b[0] = (Q * s0 - M * s1) / det;
    b[1] = (P * s1 - M * s0) / det;
    return 1;
}

int D3_solve_cubic(double *roots, double a, double b, double c) {
    double Q = (a * a - 3.0 * b) / 9.0;
    double R = (2.0 * a * (a * a) - 9.0 * a * b + 27.0 * c) / 54.0;
    double shift = a / 3.0;
    double R2 = R * R, Q3 = Q * Q * Q;
    if (R2 > Q3) {
        // The cube root is taken of a positive sum, as log requires, and the sign is put on
        // afterwards. x³ + 3 x - 4 has Q = -1 and R = -2, so A = 1.618, B = -0.618 and the root is
        // 1.
        double A = exp(log(fabs(R) + sqrt(R2 - Q3)) / 3.0);
        if (R > 0.0)
            A = -A;
        double B = A == 0.0 ? 0.0 : Q / A;
        roots[0] = A + B - shift;
        return 1;
    }
    // R² <= Q³ makes Q >= 0, and Q √Q > 0 unless R² = Q³.
    double sqrtQ = sqrt(Q);
    // R² = Q³ is kept apart because Q may be 0 there and the quotient 0 / 0. x³ - 3 x + 2 gives
    // theta = 0 and the roots -2, 1, 1.
    double theta;
    if (R2 != Q3)
        theta = D3_acos(R / (Q * sqrtQ)) / 3.0;
    else
        theta = R > 0.0 ? 0.0 : PI;
    double k = -2.0 * sqrtQ;
    double co = cos(theta), si = sin(theta);
    roots[0] = k * co - shift;
    roots[1] = k * (cos_third * co - sin_third * si) - shift;
    roots[2] = k * (cos_third * co + sin_third * si) - shift;
    return 3;
}

int D3_solve_quartic(double *roots, double a, double b, double c, double d, double tol) {
    int n = D3_solve_cubic(roots, -b, a * c - 4.0 * d, 4.0 * b * d - c * c - a * a * d);
    double o = a * a / 4.0 - b;
    double y = 0.0, t = 0.0, r = 0.0;
    bool found = false;
    for (int i = 0; i < n && !found; ++i) {
        y = roots[i];
        t = o + y;
        r = y * y / 4.0 - d;
        if (t < 0.0 && !is_nonzero_relative(t, o))
            t = 0.0;
        found = t >= 0.0 && r >= 0.0;
    }
    if (!found) {
        double floor = -a * a * resnor;
        for (int i = 0; i < n && !found; ++i) {
            y = roots[i];
            t = o + y;
            r = y * y / 4.0 - d;
            if (t < 0.0 && !is_nonzero_relative(t, o))
                t = 0.0;
            found = t > floor && r > floor;
        }
        if (!found)
            return 0;
        if (t < 0.0)
            t = 0.0;
        if (r < 0.0)
            r = 0.0;
    }
    double p = sqrt(t);
    double q = sqrt(r);
    // The factors multiply back to the quartic's x term when p q = (a y - 2 c) / 4; p is not
    // negative, so q carries the sign.
    if (a * y - 2.0 * c < 0.0)
        q = -q;
    int m = quadratic_factor(roots, 0, a / 2.0 + p, y / 2.0 + q, tol);
    return quadratic_factor(roots, m, a / 2.0 - p, y / 2.0 - q, tol);
}

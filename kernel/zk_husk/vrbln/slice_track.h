#pragma once
// Quantities of a slice as functions of the spine parameter v, each held with its first three
// v-derivatives (a jet), and what follows a contact along its track: the point, the
// unnormalised normal P_u x P_w and the unit normal of a surface at (u(v), w(v)), the point and
// tangent of a curve at t(v). The calculators of the curve kinds differentiate their slices'
// conditions with these: a level k sets the k-th rates it solves for to 0, reads the residual
// of each condition's k-th derivative and solves the level-1 system for the rates.

#include <math.h>

#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/vector.h"

namespace slice_track {

struct vjet {
    vector d[4];
};

struct sjet {
    double d[4];
};

inline double binom(int k, int j) {
    static double const C[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
    return C[k][j];
}

// The k-th derivatives of products, by Leibniz's rule.
inline double dot(vjet const &a, vjet const &b, int k) {
    double s = 0.0;
    for (int j = 0; j <= k; ++j)
        s += binom(k, j) * (a.d[j] % b.d[k - j]);
    return s;
}

inline vector scaled(sjet const &a, vjet const &b, int k) {
    vector s(0, 0, 0);
    for (int j = 0; j <= k; ++j)
        s += (binom(k, j) * a.d[j]) * b.d[k - j];
    return s;
}

inline double product(sjet const &a, sjet const &b, int k) {
    double s = 0.0;
    for (int j = 0; j <= k; ++j)
        s += binom(k, j) * a.d[j] * b.d[k - j];
    return s;
}

// P with i u-derivatives and j w-derivatives (1 <= i + j <= 4).
inline vector const &partial(SVEC &S, int i, int j) { return S.derivative(i + j, j + 1); }

// The partial of P_u x P_w with a u- and b w-derivatives (a + b <= 3), by Leibniz's rule.
inline vector normal_partial(SVEC &S, int a, int b) {
    vector sum(0, 0, 0);
    for (int i = 0; i <= a; ++i)
        for (int j = 0; j <= b; ++j)
            sum += (binom(a, i) * binom(b, j)) * (partial(S, i + 1, j) * partial(S, a - i, b - j + 1));
    return sum;
}

// The k-th v-derivative (1..3) of f(u(v), w(v)) from f's partials f(i, j) and the rates.
template <class F>
vector along(F const &f, sjet const &u, sjet const &w, int k) {
    double const u1 = u.d[1], w1 = w.d[1];
    if (k == 1)
        return u1 * f(1, 0) + w1 * f(0, 1);
    double const u2 = u.d[2], w2 = w.d[2];
    if (k == 2)
        return u1 * u1 * f(2, 0) + 2.0 * u1 * w1 * f(1, 1) + w1 * w1 * f(0, 2) + u2 * f(1, 0) + w2 * f(0, 1);
    double const u3 = u.d[3], w3 = w.d[3];
    return u1 * u1 * u1 * f(3, 0) + 3.0 * u1 * u1 * w1 * f(2, 1) + 3.0 * u1 * w1 * w1 * f(1, 2) +
           w1 * w1 * w1 * f(0, 3) + 3.0 * (u1 * u2 * f(2, 0) + (u1 * w2 + u2 * w1) * f(1, 1) + w1 * w2 * f(0, 2)) +
           u3 * f(1, 0) + w3 * f(0, 1);
}

// A surface contact along its track to order k: the point, P_u x P_w and the unit normal.
// len is |P_u x P_w| at the contact, already tested; 0 follows the point only.
struct surface_track {
    vjet S, N0, n;
    void fill(SVEC &sv, sjet const &u, sjet const &w, double len, int k) {
        S.d[0] = sv.P() - position(0, 0, 0);
        auto P = [&sv](int i, int j) { return partial(sv, i, j); };
        for (int j = 1; j <= k; ++j)
            S.d[j] = along(P, u, w, j);
        if (len == 0.0)
            return;
        N0.d[0] = sv.Pu() * sv.Pv();
        n.d[0] = N0.d[0] / len;
        auto N = [&sv](int i, int j) { return normal_partial(sv, i, j); };
        for (int j = 1; j <= k; ++j)
            N0.d[j] = along(N, u, w, j);
        // |N0| = l with l^2 = N0.N0, then n l = N0, differentiated.
        double l[4] = {len, 0, 0, 0}, q[4];
        for (int j = 1; j <= k; ++j)
            q[j] = dot(N0, N0, j);
        if (k >= 1)
            l[1] = q[1] / (2.0 * len);
        if (k >= 2)
            l[2] = (q[2] - 2.0 * l[1] * l[1]) / (2.0 * len);
        if (k >= 3)
            l[3] = (q[3] - 6.0 * l[1] * l[2]) / (2.0 * len);
        for (int j = 1; j <= k; ++j) {
            vector s = N0.d[j];
            for (int i = 1; i <= j; ++i)
                s -= (binom(j, i) * l[i]) * n.d[j - i];
            n.d[j] = s / len;
        }
    }
};

// The first partials of the unit normal n = N0/|N0| in u and w.
inline void unit_normal_partials(SVEC &sv, vector const &n, double len, vector *Nu, vector *Nw, vector *nu,
                                 vector *nw) {
    *Nu = normal_partial(sv, 1, 0);
    *Nw = normal_partial(sv, 0, 1);
    *nu = (*Nu - (n % *Nu) * n) / len;
    *nw = (*Nw - (n % *Nw) * n) / len;
}

// A curve contact along its track to order k: the point and the tangent dX/dt.
struct curve_track {
    vjet X, T;
    void fill(CVEC &cv, sjet const &t, int k) {
        vector const D[5] = {cv.P() - position(0, 0, 0), cv.Pt(), k >= 1 ? cv.Ptt() : vector(0, 0, 0),
                             k >= 2 ? cv.Pttt() : vector(0, 0, 0), k >= 3 ? cv.Ptttt() : vector(0, 0, 0)};
        double const t1 = t.d[1], t2 = t.d[2], t3 = t.d[3];
        for (int m = 0; m < 2; ++m) {
            vjet &J = m == 0 ? X : T;
            J.d[0] = D[m];
            if (k >= 1)
                J.d[1] = t1 * D[m + 1];
            if (k >= 2)
                J.d[2] = t1 * t1 * D[m + 2] + t2 * D[m + 1];
            if (k >= 3)
                J.d[3] = t1 * t1 * t1 * D[m + 3] + 3.0 * t1 * t2 * D[m + 2] + t3 * D[m + 1];
        }
    }
};

}  // namespace slice_track

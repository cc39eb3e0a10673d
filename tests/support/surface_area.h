#pragma once
// The area of a surface over its whole parameter box by a product Gauss-Legendre rule of the
// tests' own: a second method beside the mass properties' integrals round a face's loops.

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

namespace obri_test {

// Over cells x cells cells of the box, points x points Gauss points in each (points 4 or 5).
inline double parameter_box_area(surface const &s, int cells, int points) {
    static double const x4[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
    static double const w4[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
    static double const x5[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                 0.9061798459386640};
    static double const w5[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                 0.2369268850561891};
    double const *x = points == 5 ? x5 : x4, *w = points == 5 ? w5 : w4;
    int const m = points == 5 ? 5 : 4;
    interval const U = s.param_range_u(), V = s.param_range_v();
    int const n = cells;
    double sum = 0.0;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < m; ++j) {
                    position X;
                    vector d[2];
                    s.eval(par_pos(U.interpolate((a + 0.5 + 0.5 * x[i]) / n), V.interpolate((b + 0.5 + 0.5 * x[j]) / n)),
                           X, d);
                    sum += w[i] * w[j] * (d[0] * d[1]).len();
                }
    return sum * 0.25 * U.length() * V.length() / (n * n);
}

}  // namespace obri_test

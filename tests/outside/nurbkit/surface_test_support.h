#pragma once
// Surfaces the surface tests work on, with their closed forms.

#include "tests/outside/nurbkit/nurbkit_test_support.h"

namespace nurbkit_test {

// The quarter cylinder x^2 + y^2 = R^2, x, y >= 0, z in [0, H]: u the rational quadratic arc
// over [0, 1], v linear over [0, 1].
inline bs3_surface quarter_cylinder(double R, double H) {
    double s = sqrt(0.5);
    position P[6] = {{R, 0, 0}, {R, 0, H}, {R, R, 0}, {R, R, H}, {0, R, 0}, {0, R, H}};
    double w[6] = {1, 1, s, s, 1, 1};
    double ku[6] = {0, 0, 0, 1, 1, 1}, kv[4] = {0, 0, 1, 1};
    return bs3_surface_from_ctrlpts(2, 1, 0, 0, 3, 1, 0, 0, 0, 2, P, w, 1e-6, 6, ku, 4, kv, 1e-10);
}

// The full cylinder of radius R, periodic in u over [0, 1], z = v over [0, H].
inline bs3_surface full_cylinder(double R, double H) {
    double s = sqrt(0.5);
    double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    double cw[9] = {1, s, 1, s, 1, s, 1, s, 1};
    std::vector<position> P;
    std::vector<double> w;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 2; ++j) {
            P.push_back(position(R * cx[i], R * cy[i], j * H));
            w.push_back(cw[i]);
        }
    double ku[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, kv[4] = {0, 0, H, H};
    return bs3_surface_from_ctrlpts(2, 1, 2, 0, 9, 1, 0, 0, 0, 2, P.data(), w.data(), 1e-6, 12, ku, 4, kv, 1e-10);
}

// A random surface (net in [-1, 1]^3 over a grid with a bump in z, uneven knots), rational when
// asked.
inline bs3_surface random_surface(std::mt19937 &gen, int pu, int pv, int nu, int nv, bool rational) {
    std::uniform_real_distribution<double> r(-1.0, 1.0), wd(0.3, 3.0), step(0.3, 1.0);
    std::vector<position> P;
    std::vector<double> w;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            P.push_back(position(i + 0.4 * r(gen), j + 0.4 * r(gen), r(gen)));
            w.push_back(wd(gen));
        }
    auto knots = [&](int p, int n) {
        std::vector<double> k;
        for (int i = 0; i <= p; ++i)
            k.push_back(0.0);
        double t = 0.0;
        for (int i = p + 1; i < n; ++i) {
            t += step(gen);
            k.push_back(t);
        }
        t += step(gen);
        for (int i = 0; i <= p; ++i)
            k.push_back(t);
        return k;
    };
    std::vector<double> ku = knots(pu, nu), kv = knots(pv, nv);
    return bs3_surface_from_ctrlpts(pu, rational, 0, 0, nu, pv, rational, 0, 0, nv, P.data(),
                                    rational ? w.data() : nullptr, 1e-6, (int)ku.size(), ku.data(), (int)kv.size(),
                                    kv.data(), 1e-10);
}

// Grid samples of the surface's range (ends included).
inline std::vector<par_pos> grid(bs3_surface s, int n) {
    interval U = bs3_surface_range_u(s), V = bs3_surface_range_v(s);
    std::vector<par_pos> g;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            g.push_back(par_pos(U.interpolate((double)i / n), V.interpolate((double)j / n)));
    return g;
}

}  // namespace nurbkit_test

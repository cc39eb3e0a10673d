#pragma once
// Section sets of the skin surface tests, each a closed form:
//   F2: (2u, 0, 0) and (2u, 3, 1), straight lines of unit speed limited to [0, 2];
//   F3: (2u, y, 0) for y = 0, 1, 3.

#include <memory>
#include <vector>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/support/test_helpers.h"

namespace skin_surface_test {

using namespace splsur_test;

// The distinct knot values of an approximation in u (dir 0) or v (dir 1).
inline int distinct_knots(bs3_surface s, int dir) {
    int du, ru, fu, pu, nu, dv, rv, fv, pv, nv, mu, mv;
    position *P = nullptr;
    double *w = nullptr, *ku = nullptr, *kv = nullptr;
    bs3_surface_to_array(s, du, ru, fu, pu, nu, dv, rv, fv, pv, nv, P, w, mu, ku, mv, kv);
    double const *k = dir == 0 ? ku : kv;
    int const m = dir == 0 ? mu : mv;
    int count = 0;
    for (int i = 0; i < m; ++i)
        if (i == 0 || k[i] != k[i - 1])
            ++count;
    delete[] P;
    delete[] w;
    delete[] ku;
    delete[] kv;
    return count;
}

inline int skin_error(char const *ident) { return obri_test::error_number("kernel/zk_husk/skin", ident); }

// The line root + t dir limited to [0, len].
inline curve *line(position const &root, vector const &dir, double len) {
    curve *c = new straight(root, normalise(dir), 1.0);
    c->limit(interval(0.0, len));
    return c;
}

// Owned section copies handed to the constructors as an array.
struct sections {
    std::vector<std::unique_ptr<curve>> held;
    std::vector<curve *> ptrs;
    void add(curve *c) {
        held.emplace_back(c);
        ptrs.push_back(c);
    }
    curve **data() { return ptrs.data(); }
    int count() const { return (int)ptrs.size(); }
};

inline sections f2() {
    sections s;
    s.add(line(position(0, 0, 0), vector(1, 0, 0), 2));
    s.add(line(position(0, 3, 1), vector(1, 0, 0), 2));
    return s;
}

inline sections f3() {
    sections s;
    for (double y : {0.0, 1.0, 3.0})
        s.add(line(position(0, y, 0), vector(1, 0, 0), 2));
    return s;
}

inline void expect_vec(vector const &got, vector const &want, double tol, char const *what = "") {
    EXPECT_NEAR(got.x(), want.x(), tol) << what;
    EXPECT_NEAR(got.y(), want.y(), tol) << what;
    EXPECT_NEAR(got.z(), want.z(), tol) << what;
}

// The surface's point and all partials at (u, v).
struct evaluated {
    position P;
    vector d1[2];
    vector d2[3];
};

inline evaluated eval_all(spl_sur const &s, double u, double v) {
    evaluated e;
    s.eval(par_pos(u, v), e.P, e.d1, e.d2);
    return e;
}

}  // namespace skin_surface_test

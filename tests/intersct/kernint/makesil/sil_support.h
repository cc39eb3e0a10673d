#pragma once
// Surfaces and checks shared by the silhouette tests: bicubic splines made from control nets,
// and the test that a curve is a silhouette (on the surface, its normal square to the view).

#include <math.h>

#include <vector>

#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/makesil/view_spec.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/option/option.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/intersct/crossings_fixture.h"

namespace sil_test {

// Uniform clamped knots of a cubic with n spans over [0, n].
inline std::vector<double> cubic_knots(int n) {
    std::vector<double> k(4, 0.0);
    for (int i = 1; i < n; ++i)
        k.push_back(i);
    k.insert(k.end(), 4, (double)n);
    return k;
}

// A bicubic surface with nu x nv spans over [0, nu] x [0, nv] whose control net is
// (i, j, z(i, j)) scaled in x and y; weights (when rational) from w(i, j).
template <class Z, class W>
bs3_surface cubic_net(int nu, int nv, Z z, W w, bool rational) {
    int const mu = nu + 3, mv = nv + 3;
    std::vector<position> P;
    std::vector<double> wt;
    for (int i = 0; i < mu; ++i)
        for (int j = 0; j < mv; ++j) {
            P.push_back(position(3.0 * i / (mu - 1), 2.0 * j / (mv - 1), z(i, j)));
            wt.push_back(w(i, j));
        }
    std::vector<double> ku = cubic_knots(nu), kv = cubic_knots(nv);
    return bs3_surface_from_ctrlpts(3, rational, 0, 0, mu, 3, rational, 0, 0, mv, P.data(),
                                    rational ? wt.data() : nullptr, 1e-12, (int)ku.size(), ku.data(), (int)kv.size(),
                                    kv.data(), 1e-12);
}

// A wavy sheet over [0, 3] x [0, 2] (z up to about 0.6).
inline bs3_surface wavy(int nu, int nv, bool rational = false) {
    return cubic_net(
        nu, nv, [](int i, int j) { return 0.6 * sin(1.3 * i + 0.4) * cos(0.9 * j - 0.2); },
        [](int i, int j) { return 1.0 + 0.3 * sin(0.7 * i + 1.1 * j); }, rational);
}

// The cylinder x^2 + y^2 = 1 (approximately: a cubic through points of the unit circle) along
// z, u round it over about 3/4 of a turn, v along the axis over [0, 1]: flat along v.
inline bs3_surface cylinder_sheet(int nu) {
    int const mu = nu + 3;
    std::vector<position> P;
    for (int i = 0; i < mu; ++i)
        for (int j = 0; j < 4; ++j) {
            double const a = 4.7 * i / (mu - 1);
            P.push_back(position(cos(a), sin(a), j / 3.0));
        }
    std::vector<double> ku = cubic_knots(nu), kv = cubic_knots(1);
    return bs3_surface_from_ctrlpts(3, 0, 0, 0, mu, 3, 0, 0, 0, 4, P.data(), nullptr, 1e-12, (int)ku.size(),
                                    ku.data(), (int)kv.size(), kv.data(), 1e-12);
}

inline int count(surf_surf_int const *l) {
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}

inline double off(surface const &s, position const &p) {
    position foot;
    s.point_perp(p, foot);
    return (p - foot).len();
}

// The largest distance from the surface and the largest |N . view| over samples of every
// curve of the list.
struct sil_error {
    double dist = 0.0, angle = 0.0;
};
// Points within 0.05 of an avoided point (an apex, where the normal is undefined) are not
// checked for their angle.
inline sil_error silhouette_error(surf_surf_int const *list, surface const &s, view_spec const &v,
                                  double sine = 0.0, std::vector<position> const &avoid = {}) {
    sil_error e;
    for (surf_surf_int const *r = list; r; r = r->next) {
        if (!r->int_curve)
            continue;
        interval const R = r->int_curve->param_range(NULL_REF);
        double a = R.bounded_below() ? R.start_pt() : -2.0, b = R.bounded_above() ? R.end_pt() : 2.0;
        if (r->start_term && r->end_term && r->int_curve->periodic()) {
            a = r->start_param;
            b = r->end_param;
        }
        for (int k = 0; k <= 16; ++k) {
            position const p = r->int_curve->eval_position(a + (b - a) * k / 16.0);
            position foot;
            unit_vector N;
            s.point_perp(p, foot, N);
            e.dist = fmax(e.dist, (p - foot).len());
            bool near = false;
            for (position const &q : avoid)
                near = near || (q - foot).len() < 0.05;
            if (near)
                continue;
            unit_vector const look = normalise(v.direction + v.weight * (v.pos - foot));
            e.angle = fmax(e.angle, fabs(N % look - sine));
        }
    }
    return e;
}

// Sets "new_sil" for the life of the object.
class new_sil_set {
    option_header *o_;

public:
    explicit new_sil_set(int on) : o_(find_option("new_sil")) { o_->push(on); }
    ~new_sil_set() { o_->pop(); }
    new_sil_set(new_sil_set const &) = delete;
    new_sil_set &operator=(new_sil_set const &) = delete;
};

}  // namespace sil_test

namespace sil_test {

// The points where N . view changes sign along n lines of constant u (or v) over the box,
// sampled: each should lie within tol of some curve of the list. Answers the number missed and
// writes the number sampled.
inline int missed_points(surf_surf_int const *list, surface const &s, view_spec const &v, par_box const &pb,
                         bool const_u, int n, double tol, int &sampled) {
    sampled = 0;
    int missed = 0;
    interval const U = pb.u_range(), V = pb.v_range();
    for (int i = 1; i < n; ++i) {
        double const a = const_u ? U.interpolate(i / (double)n) : V.interpolate(i / (double)n);
        interval const run = const_u ? V : U;
        double prev = 0;
        for (int k = 0; k <= 2000; ++k) {
            double const t = run.interpolate(k / 2000.0);
            par_pos const uv = const_u ? par_pos(a, t) : par_pos(t, a);
            position const P = s.eval_position(uv);
            double const f = s.eval_normal(uv) % normalise(v.direction + v.weight * (v.pos - P));
            if (k > 0 && (f > 0) != (prev > 0)) {
                ++sampled;
                double best = 1e300;
                for (surf_surf_int const *r = list; r; r = r->next) {
                    if (!r->int_curve)
                        continue;
                    position foot;
                    r->int_curve->point_perp(P, foot);
                    best = fmin(best, (foot - P).len());
                }
                if (best > tol)
                    ++missed;
            }
            prev = f;
        }
    }
    return missed;
}

}  // namespace sil_test

#pragma once
// Support for the blend tests: a helix in closed form with exact derivatives to the fifth
// order (its approximation fitted), a cursor on a curve, and the rolling ball of radius 2
// between the planes x = 0 and y = 0, whose centre runs along x = y = 2.

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/blend_spl_sur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

namespace blend_test {

using namespace splsur_test;

// (R cos s, R sin s, c s) and its derivatives of every order.
struct helix_shape {
    double R, c;
    position point(double s) const { return position(R * cos(s), R * sin(s), c * s); }
    vector deriv(double s, int k) const {
        double const a = s + k * HALF_PI;
        return vector(R * cos(a), R * sin(a), k == 1 ? c : 0.0);
    }
};

class helix_source : public bs3_curve_evaluator {
    helix_shape h_;

public:
    explicit helix_source(helix_shape h) : h_(h) {}
    void eval(double t, position &P, vector &D1, vector *D2) const override {
        P = h_.point(t);
        D1 = h_.deriv(t, 1);
        if (D2)
            *D2 = h_.deriv(t, 2);
    }
};

// A helix definition evaluated exactly to five derivatives.
class exact_helix_cur : public int_cur {
public:
    helix_shape h;
    exact_helix_cur(helix_shape hs, double t0, double t1) : h(hs) {
        double got = 0.0;
        cur_data = bs3_curve_make_cur(helix_source(h), t0, t1, 1e-6, got);
        fitol_data = got > 0.0 ? got : 1e-6;
    }
    exact_helix_cur(exact_helix_cur const &o) : int_cur(o), h(o.h) {}
    int type() const override { return 9002; }
    char const *type_name() const override { return "testexacthelix"; }
    subtrans_object *copy() const override { return new exact_helix_cur(*this); }
    void debug(char const *, int, FILE *) const override {}
    void split(double, position const &, int_cur **const) override {}
    void save_data() const override { int_cur::save_data(); }
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side = evaluate_curve_unknown) const override {
        if (!is_null_ref(P))
            P = h.point(t);
        int const n = nd < 0 ? 0 : nd > 5 ? 5 : nd;
        for (int k = 1; k <= n; ++k)
            if (derivs && derivs[k - 1])
                *derivs[k - 1] = h.deriv(t, k);
        return n;
    }
    int accurate_derivs(interval const & = NULL_REF) const override { return 5; }
};

inline intcurve *make_helix(double R, double c, double t0, double t1) {
    return new intcurve(new exact_helix_cur(helix_shape{R, c}, t0, t1));
}

// A straight line through root along dir, limited to [t0, t1].
inline straight *limited_line(position const &root, unit_vector const &dir, double t0, double t1) {
    straight *s = new straight(root, dir);
    s->limit(interval(t0, t1));
    return s;
}

// A point moving along a curve.
struct curve_cursor {
    BOUNDED_CURVE bc;
    CVEC cv;
    explicit curve_cursor(curve const &c) : bc(&c, c.param_range()), cv(&bc, null, 0) {}
    CVEC &at(double t, int side = 0) {
        cv.overwrite(t, side);
        return cv;
    }
};

// The rolling ball of radius 2 between x = 0 (left) and y = 0 (right); up: the centre runs
// towards +z, else towards -z; v over [0, 10].
class two_plane_ball : public rb_blend_spl_sur {
public:
    explicit two_plane_ball(bool up)
        : rb_blend_spl_sur(plane(position(0, 0, 0), unit_vector(1, 0, 0)), plane(position(0, 0, 0), unit_vector(0, 1, 0)),
                           nullptr, nullptr, *std::unique_ptr<straight>(limited_line(position(2, 2, 0), up ? z_axis : -z_axis, -5, 15)),
                           interval(0, 10), 2.0, 2.0, CLOSURE_OPEN, CLOSURE_OPEN) {}
    two_plane_ball(blend_support *l, blend_support *r, curve const &def, interval const &vr, double lo, double ro)
        : rb_blend_spl_sur(l, r, def, vr, lo, ro, CLOSURE_OPEN, CLOSURE_OPEN) {}
    using blend_spl_sur::section_cache;
};

// An approximation of the blend through its exact points (the blend approximation is later
// work): a bicubic interpolation over nu × nv nodes.
inline bs3_surface sampled_approximation(blend_spl_sur const &b, int nu, int nv) {
    interval const ur = b.u_range_of(), vr = b.v_range_of();
    std::vector<position> pts(nu * nv);
    std::vector<double> ku(nu + 4), kv(nv + 4);
    std::vector<double> uu(nu), vv(nv);
    for (int i = 0; i < nu; ++i)
        uu[i] = ur.start_pt() + ur.length() * i / (nu - 1);
    for (int j = 0; j < nv; ++j)
        vv[j] = vr.start_pt() + vr.length() * j / (nv - 1);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            pts[j * nu + i] = b.eval_position(par_pos(uu[i], vv[j]));
    // The nodes with the first and last three times.
    auto knots = [](std::vector<double> const &x, std::vector<double> &k) {
        k[0] = k[1] = x.front();
        for (size_t i = 0; i < x.size(); ++i)
            k[i + 2] = x[i];
        k[x.size() + 2] = k[x.size() + 3] = x.back();
    };
    knots(uu, ku);
    knots(vv, kv);
    std::vector<vector> du(2 * nv), dv(2 * nu);
    for (int j = 0; j < nv; ++j) {
        vector d[2];
        position P;
        b.eval(par_pos(uu.front(), vv[j]), P, d);
        du[j] = d[0];
        b.eval(par_pos(uu.back(), vv[j]), P, d);
        du[nv + j] = d[0];
    }
    for (int i = 0; i < nu; ++i) {
        vector d[2];
        position P;
        b.eval(par_pos(uu[i], vv.front()), P, d);
        dv[i] = d[1];
        b.eval(par_pos(uu[i], vv.back()), P, d);
        dv[nu + i] = d[1];
    }
    vector tw[4] = {vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0)};
    return bs3_surface_interp_knots(nu, nv, pts.data(), ku.data(), kv.data(), du.data(), dv.data(), tw);
}

}  // namespace blend_test

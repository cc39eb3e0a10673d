#pragma once
// Test functions of two parameters with analytic derivatives up to the third, and a fixture
// that runs each test inside error handling (the floating-point traps on, as in production).

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <vector>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/func_2v.h"

// f and its derivatives at (u, v): f, fu, fv, fuu, fuv, fvv, fuuu, fuuv, fuvv, fvvv.
struct derivs {
    double d[10];
};
using analytic = std::function<derivs(double u, double v)>;

class test_fn : public FUNC_2V {
public:
    analytic g;
    bool third = true;
    int evaluations = 0;
    std::vector<par_pos> log;
    // Evaluation fails where this answers true.
    std::function<bool(par_pos const &)> fails;
    // Moves a position before it is evaluated (a function whose values land elsewhere).
    std::function<par_pos(par_pos const &)> moves;

    explicit test_fn(analytic a, double eps = resabs, int completeness = 5) : FUNC_2V(eps, completeness), g(a) {}

    int evaluate(FVAL_2V &v) override {
        ++evaluations;
        par_pos p = v.uv();
        log.push_back(p);
        if (fails && fails(p))
            return 0;
        if (moves)
            p = moves(p);
        derivs r = g(p.u, p.v);
        v.set_values(r.d[0], r.d[1], r.d[2], r.d[3], r.d[4], r.d[5], p);
        return 1;
    }
    int evaluate_third(FVAL_2V &v, double &fuuu, double &fuuv, double &fuvv, double &fvvv) override {
        if (!third)
            return 0;
        derivs r = g(v.uv().u, v.uv().v);
        fuuu = r.d[6];
        fuuv = r.d[7];
        fuvv = r.d[8];
        fvvv = r.d[9];
        return 1;
    }
    // Exposes the protected lists to the tests.
    using FUNC_2V::help_point_list;
    using FUNC_2V::entry_point_list;
    using FUNC_2V::exit_point_list;
    using FUNC_2V::isolated_point_list;
    using FUNC_2V::turning_point_list;
    using FUNC_2V::terminator_list;
    using FUNC_2V::region_list;
    using FUNC_2V::merge_terminators;
    using FUNC_2V::replace_terminator;
    using FUNC_2V::flush_help_points;
    using FUNC_2V::check_termination;
    using FUNC_2V::tangent_explore;
};

// (u - 0.5)² + (v - 0.5)² - r².
inline analytic circle(double r) {
    return [r](double u, double v) {
        double x = u - 0.5, y = v - 0.5;
        return derivs{{x * x + y * y - r * r, 2 * x, 2 * y, 2, 0, 2, 0, 0, 0, 0}};
    };
}
// (u - 0.5)(v - 0.5): two zero lines crossing at the centre.
inline analytic saddle() {
    return [](double u, double v) {
        return derivs{{(u - 0.5) * (v - 0.5), v - 0.5, u - 0.5, 0, 1, 0, 0, 0, 0, 0}};
    };
}
// v - c.
inline analytic line(double c) {
    return [c](double, double v) { return derivs{{v - c, 0, 1, 0, 0, 0, 0, 0, 0, 0}}; };
}
// (v - 0.5)² + 10 (u - 0.5)⁴: zero only at the centre, where the conic is a double line.
inline analytic isolated_zero() {
    return [](double u, double v) {
        double x = u - 0.5, y = v - 0.5;
        return derivs{{y * y + 10 * x * x * x * x, 40 * x * x * x, 2 * y, 120 * x * x, 0, 2, 240 * x, 0, 0, 0}};
    };
}
class TwoParam : public ::testing::Test {
protected:
    void SetUp() override {
        saved_resabs_ = resabs;
        saved_resnor_ = resnor;
        error_begin();
    }
    void TearDown() override {
        error_end();
        resabs = saved_resabs_;
        resnor = saved_resnor_;
        EXPECT_EQ(error_nesting(), 0);
    }

private:
    double saved_resabs_ = 0;
    double saved_resnor_ = 0;
};

// A value of fn at p made without evaluating.
inline FVAL_2V *value_at(FUNC_2V *fn, analytic const &a, par_pos const &p) {
    derivs r = a(p.u, p.v);
    FVAL_2V *v = new FVAL_2V(fn, FVAL_2V_GENERAL);
    v->set_values(r.d[0], r.d[1], r.d[2], r.d[3], r.d[4], r.d[5], p);
    return v;
}

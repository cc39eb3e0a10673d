#pragma once
// Shared helpers of the nurbkit tests: a fixture that runs inside error handling (so the
// arithmetic traps are on, as in production), and the curves the tests work on.

#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <vector>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/nurbkit.h"
#include "tests/support/modeller_fixture.h"

namespace nurbkit_test {

double const pi = 3.14159265358979323846;

class NurbkitTest : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        ASSERT_TRUE(initialize_spline());
        error_begin();
    }
    void TearDown() override {
        error_end();
        terminate_spline();
        ModellerTest::TearDown();
    }
};

// Runs f inside a local trap; the error number that arrived (0 for none).
template <class F>
int trapped(F f) {
    volatile int got = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        f();
    EXCEPTION_CATCH(false)
        got = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    return got;
}

inline double dist(position const &a, position const &b) { return (a - b).len(); }

// The unit circle in z = 0 as nine rational quadratic points over [0, 1].
inline bs3_curve unit_circle(int periodic) {
    double s = sqrt(0.5);
    position P[9] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0},
                     {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 0, 0}};
    double w[9] = {1, s, 1, s, 1, s, 1, s, 1};
    double k[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    return bs3_curve_from_ctrlpts(2, 1, 1, periodic, 9, P, w, 1e-6, 12, k, 1e-10);
}

// A polynomial cubic of seven points with one double knot.
inline bs3_curve poly_cubic() {
    position P[7] = {{0, 0, 0}, {1, 2, 0.5}, {2, -1, 1}, {3, 0, 2}, {4, 2, 1}, {5, 1, -1}, {6, 0, 0}};
    double k[11] = {0, 0, 0, 0, 0.3, 0.5, 0.5, 1.0, 1, 1, 1};
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, 7, P, nullptr, 1e-6, 11, k, 1e-10);
}

// A rational cubic (uneven weights) over [2, 5].
inline bs3_curve rational_cubic() {
    position P[6] = {{0, 0, 0}, {1, 1, 1}, {2, 0, 3}, {3, -2, 1}, {4, 0, 0}, {5, 1, 2}};
    double w[6] = {1, 2, 0.5, 3, 1, 0.7};
    double k[10] = {2, 2, 2, 2, 3, 4, 5, 5, 5, 5};
    return bs3_curve_from_ctrlpts(3, 1, 0, 0, 6, P, w, 1e-6, 10, k, 1e-10);
}

// The helix (cos t, sin t, t / 4) as a source to fit, with its exact derivatives.
class helix : public bs3_curve_evaluator {
public:
    void eval(double t, position &P, vector &D1, vector *D2) const override {
        P = position(cos(t), sin(t), 0.25 * t);
        D1 = vector(-sin(t), cos(t), 0.25);
        if (D2 != nullptr)
            *D2 = vector(-cos(t), -sin(t), 0.0);
    }
};

// A random curve of the given degree (rational when asked), control points in [-1, 1]^3.
inline bs3_curve random_curve(std::mt19937 &gen, int degree, int ncp, bool rational) {
    std::uniform_real_distribution<double> u(-1.0, 1.0), wd(0.2, 3.0);
    std::vector<position> P((size_t)ncp);
    std::vector<double> w((size_t)ncp), k;
    for (auto &p : P)
        p = position(u(gen), u(gen), u(gen));
    for (auto &x : w)
        x = wd(gen);
    for (int i = 0; i <= degree; ++i)
        k.push_back(0.0);
    double t = 0.0;
    for (int i = degree + 1; i < ncp; ++i) {
        t += 0.2 + 0.8 * (u(gen) + 1.0) * 0.5;
        k.push_back(t);
    }
    t += 0.5;
    for (int i = 0; i <= degree; ++i)
        k.push_back(t);
    return bs3_curve_from_ctrlpts(degree, rational, 0, 0, ncp, P.data(), rational ? w.data() : nullptr, 1e-6,
                                  (int)k.size(), k.data(), 1e-10);
}

// Samples of the curve's range (ends included).
inline std::vector<double> samples(bs3_curve c, int n) {
    interval r = bs3_curve_range(c);
    std::vector<double> t;
    for (int i = 0; i <= n; ++i)
        t.push_back(r.start_pt() + (r.end_pt() - r.start_pt()) * i / n);
    return t;
}

}  // namespace nurbkit_test

// Speed of nurbkit: curve and surface evaluation and inversion on B-splines of many spans.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "outside/nurbkit/nurbkit.h"

namespace {

// A cubic curve of n spans (rational with uneven weights when asked), points on a wavy line.
bs3_curve make_curve(int spans, bool rational) {
    // A clamped cubic needs three more control points than spans: 100 spans take 103 points and 4
    // + 99 + 4 = 107 knots, which is n + 4.
    int n = spans + 3;
    // The fixed seed gives the same curve in each run, so timings can be compared.
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> r(-1.0, 1.0), wd(0.5, 2.0);
    std::vector<position> P;
    std::vector<double> w, k;
    for (int i = 0; i < n; ++i) {
        P.push_back(position(i, r(gen), r(gen)));
        // A weight is drawn even when it will not be used, so the rational and the plain curve get
        // the same control points from the generator.
        w.push_back(wd(gen));
    }
    // Four equal knots at each end make the curve start and end on its outer control points, with
    // parameters from 0 to spans.
    for (int i = 0; i < 4; ++i)
        k.push_back(0.0);
    for (int i = 1; i < spans; ++i)
        k.push_back(i);
    for (int i = 0; i < 4; ++i)
        k.push_back(spans);
    return bs3_curve_from_ctrlpts(3, rational, 0, 0, n, P.data(), rational ? w.data() : nullptr, 1e-6,
                                  (int)k.size(), k.data(), 1e-10);
}

// A bicubic surface of spans x spans (rational when asked), a bumpy sheet over the unit grid.
bs3_surface make_surface(int spans, bool rational) {
    int n = spans + 3;
    std::mt19937 gen(2);
    std::uniform_real_distribution<double> r(-0.3, 0.3), wd(0.5, 2.0);
    std::vector<position> P;
    std::vector<double> w, k;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // j runs fastest, so the points of one i lie together; 20 spans give 23 x 23 = 529
            // points.
            P.push_back(position(i, j, r(gen)));
            w.push_back(wd(gen));
        }
    for (int i = 0; i < 4; ++i)
        k.push_back(0.0);
    for (int i = 1; i < spans; ++i)
        k.push_back(i);
    for (int i = 0; i < 4; ++i)
        k.push_back(spans);
    // The net is square, so one knot vector serves both directions.
    return bs3_surface_from_ctrlpts(3, rational, 0, 0, n, 3, rational, 0, 0, n, P.data(),
                                    rational ? w.data() : nullptr, 1e-6, (int)k.size(), k.data(), (int)k.size(),
                                    k.data(), 1e-10);
}

// The seed is the same on each call, so two calls with the same hi return the same sequence, the
// longer one merely continuing further.
std::vector<double> params(int count, double hi) {
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(0.0, hi);
    std::vector<double> t((size_t)count);
    for (double &x : t)
        x = u(gen);
    return t;
}

void BM_CurveEvaluate(benchmark::State &state) {
    bs3_curve c = make_curve(100, state.range(0) != 0);
    std::vector<double> t = params(1024, 100.0);
    position P;
    vector d[2];
    // One slot for each order of derivative, first and then second; both point into d, so the
    // results land there.
    vector *slots[2] = {&d[0], &d[1]};
    size_t i = 0;
    for (auto _ : state) {
        bs3_curve_evaluate(t[i++ & 1023], c, P, slots, 2);
        benchmark::DoNotOptimize(P);
        benchmark::DoNotOptimize(d);
    }
    bs3_curve_delete(c);
}
BENCHMARK(BM_CurveEvaluate)->Arg(0)->Arg(1);

// The same curves in a surface's parameters (x, y of the points).
void BM_Curve2Evaluate(benchmark::State &state) {
    bs3_curve c3 = make_curve(100, state.range(0) != 0);
    int degree, rational, form, n, nk;
    position *P3;
    double *w, *k;
    // The arrays come back allocated for the caller, which frees them below once the
    // parameter-space curve has been built from them.
    bs3_curve_to_array(c3, degree, rational, form, n, P3, w, nk, k);
    bs2_curve c = bs2_curve_from_ctrlpts(degree, rational, 0, 0, n, P3, w, 1e-6, nk, k, 1e-10);
    delete[] P3;
    delete[] w;
    delete[] k;
    bs3_curve_delete(c3);
    std::vector<double> t = params(1024, 100.0);
    par_pos P;
    par_vec d[2];
    par_vec *slots[2] = {&d[0], &d[1]};
    size_t i = 0;
    for (auto _ : state) {
        bs2_curve_evaluate(t[i++ & 1023], c, P, slots, 2);
        benchmark::DoNotOptimize(P);
        benchmark::DoNotOptimize(d);
    }
    bs2_curve_delete(c);
}
BENCHMARK(BM_Curve2Evaluate)->Arg(0)->Arg(1);

void BM_CurveInvert(benchmark::State &state) {
    bs3_curve c = make_curve(100, false);
    std::vector<double> t = params(256, 100.0);
    // Each target is a curve point lifted by 0.05 in z, so the search has a real distance to deal
    // with instead of starting on the curve.
    std::vector<position> X;
    for (double x : t)
        X.push_back(bs3_curve_position(x, c) + vector(0.0, 0.0, 0.05));
    bool guess = state.range(0) != 0;
    size_t i = 0;
    for (auto _ : state) {
        size_t k = i++ & 255;
        // The start value is 0.01 from the parameter the target was made from, small against the
        // knot spacing of 1.
        double g = t[k] + 0.01;
        // The two rows time different functions: inversion from a start value, and an estimate
        // made from the point alone.
        double r = guess ? bs3_curve_invert(X[k], 0.0, c, g) : bs3_curve_estimate_param(c, X[k]);
        benchmark::DoNotOptimize(r);
    }
    bs3_curve_delete(c);
}
BENCHMARK(BM_CurveInvert)->Arg(1)->Arg(0);

void BM_SurfaceEvaluate(benchmark::State &state) {
    bs3_surface s = make_surface(20, state.range(0) != 0);
    // Both lists begin with the same 1024 numbers, since params reseeds. Reading v one place
    // further on keeps u and v from being equal, which would put each sample on the diagonal; the
    // list of 1025 leaves room for k + 1 = 1024.
    std::vector<double> u = params(1024, 20.0), v = params(1025, 20.0);
    position P;
    // Two first partials and three second ones (uu, uv, vv), one array for each order.
    vector d1[2], d2[3];
    vector *slots[2] = {d1, d2};
    size_t i = 0;
    for (auto _ : state) {
        size_t k = i++ & 1023;
        bs3_surface_evaluate(par_pos(u[k], v[k + 1]), s, P, slots, 2);
        benchmark::DoNotOptimize(P);
        benchmark::DoNotOptimize(d1);
        benchmark::DoNotOptimize(d2);
    }
    bs3_surface_delete(s);
}
BENCHMARK(BM_SurfaceEvaluate)->Arg(0)->Arg(1);

void BM_SurfacePerp(benchmark::State &state) {
    bs3_surface s = make_surface(20, false);
    std::vector<double> u = params(256, 20.0), v = params(257, 20.0);
    std::vector<position> X;
    for (int k = 0; k < 256; ++k) {
        position P;
        vector d[2];
        bs3_surface_eval(par_pos(u[(size_t)k], v[(size_t)k + 1]), s, P, d);
        // The product of the two first derivatives, normalised, is the unit normal; the target
        // stands 0.05 off the sheet along it, so the sampled parameters are those of a
        // perpendicular foot.
        X.push_back(P + normalise(d[0] * d[1]) * 0.05);
    }
    bool guess = state.range(0) != 0;
    size_t i = 0;
    for (auto _ : state) {
        size_t k = i++ & 255;
        position foot;
        unit_vector n;
        par_pos uv;
        // Built in both rows, so its small cost does not tell them apart.
        par_pos g(u[k] + 0.01, v[k + 1] - 0.01);
        if (guess)
            bs3_surface_perp(X[k], s, foot, n, g, uv);
        else
            bs3_surface_perp(X[k], s, foot, n, NULL_REF, uv);
        benchmark::DoNotOptimize(uv);
    }
    bs3_surface_delete(s);
}
BENCHMARK(BM_SurfacePerp)->Arg(1)->Arg(0);

void BM_SurfaceEstimateParam(benchmark::State &state) {
    bs3_surface s = make_surface(20, false);
    std::vector<double> u = params(256, 20.0), v = params(257, 20.0);
    // These targets are lifted along z rather than along the surface normal, so the sampled
    // parameters are only near those of the closest point.
    std::vector<position> X;
    for (int k = 0; k < 256; ++k)
        X.push_back(bs3_surface_position(par_pos(u[(size_t)k], v[(size_t)k + 1]), s) + vector(0, 0, 0.05));
    size_t i = 0;
    for (auto _ : state) {
        par_pos uv = bs3_surface_estimate_param(X[i++ & 255], s);
        benchmark::DoNotOptimize(uv);
    }
    bs3_surface_delete(s);
}
BENCHMARK(BM_SurfaceEstimateParam);

}  // namespace

BENCHMARK_MAIN();

// Polynomial expressions of the kind the analytic intersectors build: substitution of a
// rational curve into a quadric, products by the constant 1, sums in place, and zeros.

#include <benchmark/benchmark.h>

#include "kernel/numeric/poly_vec.h"
#include "kernel/numeric/poly_zero.h"
#include "kernel/numeric/polynomial.h"
#include "kernel/numeric/rat_poly.h"
#include "kernel/numeric/rat_poly_vec.h"

namespace {

// A conic arc as a rational quadratic and a sphere of radius 2 about (0.5, 0, 0).
double sphere_curve(double &checksum) {
    poly_vec const num(polynomial(1, -2, 1), polynomial(0, 2, 0) * polynomial(1.0), polynomial(0, 0, 1));
    polynomial const den(1, -1, 1);
    poly_vec const centre(position(0.5, 0, 0));
    poly_vec const rel = num - centre * den;
    polynomial const eq = rel % rel - den * den * polynomial(4.0);
    poly_zero *z = nullptr;
    int const n = eq.zeros(-10, 10, 1e-10, z);
    for (int i = 0; i < n; ++i)
        checksum += z[i].param;
    delete[] z;
    return checksum;
}

void BM_SphereCurveEquation(benchmark::State &state) {
    double checksum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sphere_curve(checksum));
}
BENCHMARK(BM_SphereCurveEquation);

// Multiplying by 1 and dividing by 1 share the operand's coefficients: no array is made.
void BM_UnitProductsShare(benchmark::State &state) {
    double c[8] = {1, -2, 3, -4, 5, -6, 7, -8};
    polynomial const p(8, c), one(1.0);
    for (auto _ : state) {
        polynomial q = p * one;
        q = one * q;
        q = q / 1.0;
        q *= one;
        q /= 1.0;
        benchmark::DoNotOptimize(q.coefficients());
    }
}
BENCHMARK(BM_UnitProductsShare);

void BM_ProductOfDegree(benchmark::State &state) {
    int const n = (int)state.range(0);
    double *c = new double[n + 1];
    for (int i = 0; i <= n; ++i)
        c[i] = 1.0 / (i + 1);
    polynomial const p(n + 1, c);
    delete[] c;
    for (auto _ : state) {
        polynomial q = p * p;
        benchmark::DoNotOptimize(q.coefficients());
    }
}
BENCHMARK(BM_ProductOfDegree)->Arg(2)->Arg(4)->Arg(8)->Arg(16);

void BM_SumInPlace(benchmark::State &state) {
    polynomial const step(1, 2, 3);
    for (auto _ : state) {
        polynomial acc;
        for (int i = 0; i < 16; ++i)
            acc += step;
        benchmark::DoNotOptimize(acc.coefficients());
    }
}
BENCHMARK(BM_SumInPlace);

void BM_ZerosQuartic(benchmark::State &state) {
    // (t - 0.1)(t - 0.3)(t - 0.6)(t - 0.9)
    polynomial const p = polynomial(-0.1, 1, 0) * polynomial(-0.3, 1, 0) * polynomial(-0.6, 1, 0) *
                         polynomial(-0.9, 1, 0);
    for (auto _ : state) {
        poly_zero *z = nullptr;
        benchmark::DoNotOptimize(p.zeros(0, 1, 1e-10, z));
        delete[] z;
    }
}
BENCHMARK(BM_ZerosQuartic);

void BM_RationalZeros(benchmark::State &state) {
    rat_poly const r(polynomial(-0.25, 0, 1) * polynomial(-0.7, 1, 0), polynomial(-0.5, 1, 0));
    for (auto _ : state) {
        poly_zero *z = nullptr;
        benchmark::DoNotOptimize(r.zeros(0, 1, 1e-10, z));
        delete[] z;
    }
}
BENCHMARK(BM_RationalZeros);

}  // namespace

BENCHMARK_MAIN();

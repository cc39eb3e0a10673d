#include "kernel/kernutil/vector/sin_cos.h"

#include <array>
#include <bit>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SIN_COS_TABLE 1
#include <immintrin.h>
#endif

namespace sin_cos_detail {

#if SIN_COS_TABLE

namespace {

// ---- the table, made by the compiler in double-double arithmetic

struct dd {
    double h, l;
};

constexpr dd two_sum(double a, double b) {
    double const s = a + b, v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

constexpr dd split(double a) {
    double const c = 134217729.0 * a;  // 2^27 + 1
    double const h = c - (c - a);
    return {h, a - h};
}

constexpr dd two_prod(double a, double b) {
    double const p = a * b;
    dd const x = split(a), y = split(b);
    return {p, ((x.h * y.h - p) + x.h * y.l + x.l * y.h) + x.l * y.l};
}

constexpr dd add(dd a, dd b) {
    dd s = two_sum(a.h, b.h);
    return two_sum(s.h, s.l + (a.l + b.l));
}

constexpr dd mul(dd a, dd b) {
    dd p = two_prod(a.h, b.h);
    return two_sum(p.h, p.l + (a.h * b.l + a.l * b.h));
}

constexpr dd div(dd a, double b) {
    double const q = a.h / b;
    dd const p = two_prod(q, b);
    return two_sum(q, (((a.h - p.h) - p.l) + a.l) / b);
}

constexpr dd neg(dd a) { return {-a.h, -a.l}; }

// Sine and cosine of j π / 128, 0 <= j <= 32, by their series.
constexpr void series(int j, dd &s, dd &c) {
    constexpr dd pi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
    dd const t = div(mul(pi, dd{double(j), 0.0}), 128.0);
    dd const t2 = mul(t, t);
    dd sterm = t, cterm = {1.0, 0.0};
    s = t;
    c = cterm;
    for (int n = 1; n < 16; ++n) {
        cterm = neg(div(mul(cterm, t2), double((2 * n - 1) * (2 * n))));
        c = add(c, cterm);
        sterm = neg(div(mul(sterm, t2), double((2 * n) * (2 * n + 1))));
        s = add(s, sterm);
    }
}

// Each point keeps its sine and cosine, high parts then low parts, in the order the lanes use.
struct alignas(32) entry {
    double hi[2], lo[2];
};

constexpr std::array<entry, 256> make_table() {
    std::array<entry, 256> t{};
    for (int k = 0; k < 256; ++k) {
        int const q = k / 64, j = k % 64;
        dd s, c;
        if (j <= 32) {
            series(j, s, c);
        } else {
            series(64 - j, c, s);
        }
        dd S = s, C = c;  // turned by q quarters
        if (q == 1) {
            S = c;
            C = neg(s);
        } else if (q == 2) {
            S = neg(s);
            C = neg(c);
        } else if (q == 3) {
            S = neg(c);
            C = s;
        }
        if (j == 0) {  // exact zeros and ones
            S = {q == 1 ? 1.0 : q == 3 ? -1.0 : 0.0, 0.0};
            C = {q == 0 ? 1.0 : q == 2 ? -1.0 : 0.0, 0.0};
        }
        t[(size_t)k] = entry{{S.h, C.h}, {S.l, C.l}};
    }
    return t;
}

constexpr std::array<entry, 256> table = make_table();

// π/128 in three parts, the first two of 33 significant bits, so that k times each is exact
// for every k below 2^20; 128/π; adding and taking away 1.5 2^52 rounds to an integer.
constexpr double step_1 = 0x1.921fb54400000p-6;
constexpr double step_2 = 0x1.0b4611a600000p-40;
constexpr double step_3 = 0x1.3198a2e037073p-75;
constexpr double inv_step = 0x1.45f306dc9c883p+5;
constexpr double round_shift = 0x1.8p52;
constexpr double limit = 4096.0;

// cos r - 1 and sin r - r on |r| <= π/256 by their series, far below 2^-62 of the results.
constexpr double c2 = -0.5, c4 = 1.0 / 24.0, c6 = -1.0 / 720.0;
constexpr double s3 = -1.0 / 6.0, s5 = 1.0 / 120.0, s7 = -1.0 / 5040.0;

// A lane is accepted when what is left after rounding is below 0.475 of an ulp. Below 2^-30
// the reduced angle's absolute error (its part of π, the third part's product) would count
// against a result that small: the library answers there.
constexpr double keep = 0.475 * 0x1p-52;
constexpr double smallest_reduced = 0x1p-30;

// Sine (lane 0) and cosine (lane 1) of x, |x| < 4096; `bad` marks lanes the library must give.
[[gnu::target("fma"), gnu::always_inline]] inline __m128d lanes(double x, __m128d &bad) {
    double const shifted = x * inv_step + round_shift;
    double const kd = shifted - round_shift;
    entry const &e = table[std::bit_cast<uint64_t>(shifted) & 255u];
    // r = rh + rl = x - k π/128: k times the first two parts is exact, and so is the first
    // difference; the second is summed exactly.
    double const t1 = __builtin_fma(-kd, step_1, x), t2 = kd * step_2;
    double const rh = __builtin_fma(-kd, step_2, t1), v = rh - t1;
    double const rl = ((t1 - (rh - v)) - (t2 + v)) - kd * step_3;
    double const r2 = rh * rh, r3 = rh * r2, r4 = r2 * r2;
    double const cm1 = __builtin_fma(r4, __builtin_fma(r2, c6, c4), r2 * c2);
    double const sm = __builtin_fma(r3 * r2, __builtin_fma(r2, s7, s5), r3 * s3);

    // sin(a + r) = S + C r + (S (cos r - 1) + C (sin r - r)), cos(a + r) likewise with
    // [C, -S] in place of [S, C]; the small terms summed first, the series' last.
    __m128d const sign = _mm_set_pd(-0.0, 0.0);
    __m128d const A = _mm_load_pd(e.hi), Al = _mm_load_pd(e.lo);
    __m128d const B = _mm_xor_pd(_mm_shuffle_pd(A, A, 1), sign);
    __m128d const Bl = _mm_xor_pd(_mm_shuffle_pd(Al, Al, 1), sign);
    __m128d const R = _mm_set1_pd(rh);
    __m128d const p = _mm_mul_pd(B, R), pe = _mm_fmsub_pd(B, R, p);
    __m128d const y = _mm_add_pd(A, p), ye = _mm_add_pd(_mm_sub_pd(A, y), p);  // |A| >= |p|
    __m128d const early = _mm_fmadd_pd(Bl, R, _mm_add_pd(_mm_add_pd(ye, pe), _mm_fmadd_pd(B, _mm_set1_pd(rl), Al)));
    __m128d const t = _mm_fmadd_pd(A, _mm_set1_pd(cm1), _mm_fmadd_pd(B, _mm_set1_pd(sm), early));
    __m128d const res = _mm_add_pd(y, t), left = _mm_add_pd(_mm_sub_pd(y, res), t);

    // The ulp is taken below |res|, so that a power of two gets the finer spacing under it.
    __m128d const magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    __m128d const exponent = _mm_castsi128_pd(_mm_set1_epi64x(0x7ff0000000000000LL));
    __m128d const under = _mm_mul_pd(_mm_and_pd(res, magnitude), _mm_set1_pd(1.0 - 0x1p-53));
    __m128d const allowed = _mm_mul_pd(_mm_and_pd(under, exponent), _mm_set1_pd(keep));
    __m128d const tiny = _mm_cmplt_pd(_mm_and_pd(R, magnitude), _mm_set1_pd(smallest_reduced));
    bad = _mm_or_pd(_mm_cmpnlt_pd(_mm_and_pd(left, magnitude), allowed), tiny);
    return res;
}

// The lanes the library must give are taken from it alone.
[[gnu::target("fma"), gnu::always_inline]] inline sin_cos_pair checked(double x, __m128d res, __m128d bad) {
    sin_cos_pair got = {_mm_cvtsd_f64(res), _mm_cvtsd_f64(_mm_unpackhi_pd(res, res))};
    int const m = _mm_movemask_pd(bad);
    if (__builtin_expect(m != 0, 0)) {
        if (m == 3)
            return {sin(x), cos(x)};
        if (m & 1)
            got.s = sin(x);
        else
            got.c = cos(x);
    }
    return got;
}

bool can_use_table() {
    __builtin_cpu_init();  // this runs among the load-time constructors, perhaps before the one that would
    return __builtin_cpu_supports("fma");
}

}  // namespace

bool use_table = can_use_table();

// Both bind inside this library, so that the evaluators here call them directly.
[[gnu::target("fma"), gnu::visibility("protected")]] sin_cos_pair table_sin_cos(double x) {
    if (!(fabs(x) < limit))
        return {sin(x), cos(x)};
    __m128d bad;
    __m128d const res = lanes(x, bad);
    return checked(x, res, bad);
}

[[gnu::target("fma"), gnu::visibility("protected")]] sin_cos_pairs table_sin_cos2(double x, double y) {
    if (!(fabs(x) < limit && fabs(y) < limit))
        return {table_sin_cos(x), table_sin_cos(y)};
    __m128d bx, by;
    __m128d const rx = lanes(x, bx), ry = lanes(y, by);
    return {checked(x, rx, bx), checked(y, ry, by)};
}

#else

bool use_table = false;

sin_cos_pair table_sin_cos(double x) { return {sin(x), cos(x)}; }

sin_cos_pairs table_sin_cos2(double x, double y) { return {{sin(x), cos(x)}, {sin(y), cos(y)}}; }

#endif

}  // namespace sin_cos_detail

#pragma once
// Sine and cosine of one angle together, inline: the analytic curves and surfaces evaluate
// both at every point, and the library call costs more than the rest of the evaluation.
// Within 1e5 of zero the angle is reduced by π/2 and both functions are taken from
// polynomials on [-π/4, π/4], within an ulp of the true values; beyond that, and for
// infinities and NaNs, the library answers. sin_cos2 does two angles at once (a torus's).
// Without FMA (the build keeps every product rounded) the time is the chain of dependent
// operations, so the series go by powers, the sine's and cosine's side by side in the two
// lanes of a vector register, and the quadrant is picked with logical operations in the
// same registers.

#include <bit>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sin_cos_detail {

// π/2 as a first part of 33 significant bits (a quadrant number below 2^20 times it is
// exact) and the rest as one double, or as two more parts, the second again of 33 bits, for
// angles whose reduction cancels nearly all.
constexpr double pio2_1 = 0x1.921fb54400000p+0;
constexpr double pio2_1t = 0x1.0b4611a626331p-34;
constexpr double pio2_2 = 0x1.0b4611a600000p-34;
constexpr double pio2_3 = 0x1.3198a2e037073p-69;
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
constexpr double round_shift = 0x1.8p52;  // adding and taking it away rounds to an integer
constexpr double reduce_limit = 1e5;
constexpr double cancelled = 1e-3;  // a reduced angle below this takes the three-part path

// Polynomials in z = r² fitted to (sin r / r - 1) / z and (cos r - 1 + z / 2) / z² on
// |r| ≤ π/4 (errors below a tenth of an ulp of the results), lowest degree first.
constexpr double sin_k[6] = {-0x1.5555555555555p-3,  0x1.1111111110babp-7, -0x1.a01a019e81f4bp-13,
                             0x1.71de379452125p-19, -0x1.ae6008b321baep-26, 0x1.5e0a44fa8765ap-33};
constexpr double cos_k[6] = {0x1.5555555555555p-5,   -0x1.6c16c16c16963p-10, 0x1.a01a019f4dd4cp-16,
                             -0x1.27e4fa16bdc76p-22, 0x1.1eeb67c12a0b4p-29,  -0x1.907cce35dd891p-37};

// (m1 (k0 + k1 z) + m2 (k2 + k3 z)) + m3 (k4 + k5 z): the coefficients in pairs and the pairs
// by powers of z, so that the chain of dependent operations stays short. T is double or a
// pair of doubles, K a coefficient or a pair of them; each lane does the same operations in
// the same order, so lanes give what single calls give, bit for bit.
template <class T, class K>
[[gnu::always_inline]] inline T by_pairs(T z, T m1, T m2, T m3, K k0, K k1, K k2, K k3, K k4, K k5) {
    return (m1 * (k0 + k1 * z) + m2 * (k2 + k3 * z)) + m3 * (k4 + k5 * z);
}

// The angle is r + tail, tail below an ulp of r.
template <class T>
[[gnu::always_inline]] inline T sin_series(T r, T tail, T z) {
    T const z2 = z * z, rz = r * z;
    T const rz2 = rz * z2, rz4 = rz2 * z2;
    T const p = by_pairs(z, rz, rz2, rz4, sin_k[0], sin_k[1], sin_k[2], sin_k[3], sin_k[4], sin_k[5]);
    return r + (p + tail * (1.0 - 0.5 * z));
}

template <class T>
[[gnu::always_inline]] inline T cos_series(T r, T tail, T z) {
    T const z2 = z * z;
    T const z4 = z2 * z2, z6 = z4 * z2;
    T const q = by_pairs(z, z2, z4, z6, cos_k[0], cos_k[1], cos_k[2], cos_k[3], cos_k[4], cos_k[5]);
    // 1 - z/2 rounded, with what the rounding lost added back with the small terms.
    T const hz = 0.5 * z, w = 1.0 - hz;
    return w + (q + (((1.0 - w) - hz) - r * tail));
}

#if defined(__SSE2__)
// Per quadrant (the low two bits of its number, negative numbers too): whether sine and
// cosine swap, in both lanes, then the signs of {sine, cosine}.
constexpr uint64_t sign_bit = 0x8000000000000000u;
alignas(16) constexpr uint64_t quadrant_masks[4][4] = {{0, 0, 0, 0},
                                                       {~0ull, ~0ull, 0, sign_bit},
                                                       {0, 0, sign_bit, sign_bit},
                                                       {~0ull, ~0ull, sign_bit, 0}};

// sin_series and cos_series of one angle as the two lanes of one pair {sin, cos}: the same
// operations as the two, in half the instructions (the powers of the sine's series are r z,
// r z³, r z⁵, those of the cosine's z², z⁴, z⁶, so {r, z} · z and then twice · z²).
[[gnu::always_inline]] inline __m128d sin_cos_series(double r, double tail, double z) {
    __m128d const zz = _mm_set1_pd(z);
    double const z2 = z * z;
    __m128d const zz2 = _mm_set1_pd(z2);
    __m128d const m1 = _mm_set_pd(z, r) * zz, m2 = m1 * zz2, m3 = m2 * zz2;
    __m128d const q = by_pairs(zz, m1, m2, m3, __m128d{sin_k[0], cos_k[0]}, __m128d{sin_k[1], cos_k[1]},
                               __m128d{sin_k[2], cos_k[2]}, __m128d{sin_k[3], cos_k[3]},
                               __m128d{sin_k[4], cos_k[4]}, __m128d{sin_k[5], cos_k[5]});
    double const hz = 0.5 * z, w = 1.0 - hz;
    __m128d const small = _mm_set_pd(((1.0 - w) - hz) - r * tail, tail * (1.0 - 0.5 * z));
    return _mm_set_pd(w, r) + (q + small);
}
#endif

}  // namespace sin_cos_detail

// Always inlined: as an out-of-line function of a shared library it is called through the
// procedure table and its callers spill around the call.
[[gnu::always_inline]] inline void sin_cos(double t, double &s, double &c) {
    using namespace sin_cos_detail;
    if (!(std::fabs(t) < reduce_limit)) {
        s = std::sin(t);
        c = std::cos(t);
        return;
    }
    double const fn = (t * two_over_pi + round_shift) - round_shift;
    int const n = (int)fn;
    double const r1 = t - fn * pio2_1, w = fn * pio2_1t;
    double r = r1 - w, tail = (r1 - r) - w;
    if (std::fabs(r) < cancelled) {
        if (t == 0.0) {  // keeps the sign of a zero, as the library does
            s = t;
            c = 1.0;
            return;
        }
        // The second part exact as well, its rounding carried on with the third.
        double const v = fn * pio2_2;
        double const r2 = r1 - v, back = r2 - r1;
        double const lost = (r1 - (r2 - back)) - (v + back);
        double const small = lost - fn * pio2_3;
        r = r2 + small;
        tail = small - (r - r2);
    }
    double const z = r * r;
    // The quadrant picks and signs on the bits, not by branch: angles in no order would
    // mispredict a branch every other call. The masks come from n long before the series
    // are done; kept in vector registers, the picking adds three logical operations to the
    // chain where a round trip through the integer registers would add a dozen cycles.
#if defined(__SSE2__)
    __m128d const sc = sin_cos_series(r, tail, z), cs = _mm_shuffle_pd(sc, sc, 1);
    __m128d const swap = _mm_load_pd((double const *)quadrant_masks[n & 3]);
    __m128d const sign = _mm_load_pd((double const *)quadrant_masks[n & 3] + 2);
    __m128d const picked = _mm_xor_pd(_mm_or_pd(_mm_andnot_pd(swap, sc), _mm_and_pd(swap, cs)), sign);
    s = _mm_cvtsd_f64(picked);
    c = _mm_cvtsd_f64(_mm_unpackhi_pd(picked, picked));
#else
    double const sr = sin_series(r, tail, z), cr = cos_series(r, tail, z);
    uint64_t const sb = std::bit_cast<uint64_t>(sr), cb = std::bit_cast<uint64_t>(cr);
    uint64_t const swap = 0 - (uint64_t)(n & 1);
    uint64_t const s_sign = (uint64_t)(n & 2) << 62, c_sign = (uint64_t)((n + 1) & 2) << 62;
    s = std::bit_cast<double>(((sb & ~swap) | (cb & swap)) ^ s_sign);
    c = std::bit_cast<double>(((cb & ~swap) | (sb & swap)) ^ c_sign);
#endif
}

// Sine and cosine of two angles at once, each lane of a pair of doubles doing what sin_cos
// does (the same operations in the same order, so the results are those of two sin_cos
// calls, bit for bit) for about the instructions of one. The rare paths (beyond the
// reduction, reductions that cancel nearly all) take the single calls.
[[gnu::always_inline]] inline void sin_cos2(double t0, double t1, double &s0, double &c0, double &s1, double &c1) {
#if defined(__SSE2__)
    using namespace sin_cos_detail;
    __m128d const t = _mm_set_pd(t1, t0);
    __m128d const magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    // Nothing reduces an angle beyond the reduction (an infinity would make an invalid result).
    if (_mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(t, magnitude), _mm_set1_pd(reduce_limit))) != 3) {
        sin_cos(t0, s0, c0);
        sin_cos(t1, s1, c1);
        return;
    }
    __m128d const fn = (t * two_over_pi + round_shift) - round_shift;
    __m128d const r1 = t - fn * pio2_1, w = fn * pio2_1t;
    __m128d const r = r1 - w, tail = (r1 - r) - w;
    if (_mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(r, magnitude), _mm_set1_pd(cancelled))) != 0) {
        sin_cos(t0, s0, c0);
        sin_cos(t1, s1, c1);
        return;
    }
    __m128d const z = r * r;
    __m128d const sr = sin_series(r, tail, z), cr = cos_series(r, tail, z);
    // The quadrants as in sin_cos, each 64-bit lane holding its own.
    __m128i const n32 = _mm_cvttpd_epi32(fn);
    __m128i const n = _mm_unpacklo_epi32(n32, n32), n1 = _mm_add_epi64(n, _mm_set1_epi64x(1));
    __m128d const swap = _mm_castsi128_pd(_mm_sub_epi64(_mm_setzero_si128(), _mm_and_si128(n, _mm_set1_epi64x(1))));
    __m128d const s_sign = _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(n, _mm_set1_epi64x(2)), 62));
    __m128d const c_sign = _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(n1, _mm_set1_epi64x(2)), 62));
    __m128d const s = _mm_xor_pd(_mm_or_pd(_mm_andnot_pd(swap, sr), _mm_and_pd(swap, cr)), s_sign);
    __m128d const c = _mm_xor_pd(_mm_or_pd(_mm_andnot_pd(swap, cr), _mm_and_pd(swap, sr)), c_sign);
    s0 = _mm_cvtsd_f64(s);
    c0 = _mm_cvtsd_f64(c);
    s1 = _mm_cvtsd_f64(_mm_unpackhi_pd(s, s));
    c1 = _mm_cvtsd_f64(_mm_unpackhi_pd(c, c));
#else
    sin_cos(t0, s0, c0);
    sin_cos(t1, s1, c1);
#endif
}

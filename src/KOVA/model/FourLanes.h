#pragma once
// Four lanes of the capital analysis's lane kernel: four 32-bit draws or four single-precision
// equities, with the few operations the kernel does on them. Sse2Lanes keeps each four in an SSE2
// register (x86-64 builds); PlainLanes keeps them in arrays, with fixed loops of four that
// compilers turn into vector code where the processor has it (NEON on aarch64). Both give the same
// bits: integer arithmetic that never overflows, and IEEE single and double precision rounded to
// nearest, as the one-run path rounds.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace capital {

// The subtractive generator's modulus: a difference below zero has it added.
inline constexpr int32_t kDrawModulus = 1000000000;

struct PlainLanes {
    struct Ints {
        int32_t v[4];
    };
    struct Floats {
        float v[4];
    };

    static Ints Load(const int32_t* p) {
        Ints r;
        std::memcpy(r.v, p, sizeof r.v);
        return r;
    }
    static void Store(int32_t* p, const Ints& a) { std::memcpy(p, a.v, sizeof a.v); }
    // a - b in each lane, plus the modulus where that is below zero (a and b in 0..modulus - 1, so
    // nothing overflows; the shift is arithmetic, as C++20 defines it).
    static Ints SubtractModulo(const Ints& a, const Ints& b) {
        Ints r;
        for (int l = 0; l < 4; ++l) {
            const int32_t d = a.v[l] - b.v[l];
            r.v[l] = d + ((d >> 31) & kDrawModulus);
        }
        return r;
    }

    static Floats Splat(float x) { return Floats{{x, x, x, x}}; }
    // Each lane's equity plus its value (v0 for lane 0, ...), added in double and rounded to single
    // precision. A float widens to double exactly and the sum narrows by the rounding mode (to
    // nearest, ties to even), as cvtps2pd and cvtpd2ps do; a sum beyond single precision becomes
    // an infinity either way.
    static Floats AddRounded(const Floats& e, double v0, double v1, double v2, double v3) {
        const double v[4] = {v0, v1, v2, v3};
        Floats r;
        for (int l = 0; l < 4; ++l)
            r.v[l] = static_cast<float>(static_cast<double>(e.v[l]) + v[l]);
        return r;
    }
    // Per lane e where e is below w, else w: minps's rule, so a NaN in either lane keeps w.
    static Floats Lower(const Floats& e, const Floats& w) {
        Floats r;
        for (int l = 0; l < 4; ++l)
            r.v[l] = e.v[l] < w.v[l] ? e.v[l] : w.v[l];
        return r;
    }
    static void Store(float* p, const Floats& a) { std::memcpy(p, a.v, sizeof a.v); }
};

#if defined(__SSE2__)
// The same operations, one SSE2 instruction (or a few) each.
struct Sse2Lanes {
    using Ints = __m128i;
    using Floats = __m128;

    static Ints Load(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(int32_t* p, Ints a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a); }
    static Ints SubtractModulo(Ints a, Ints b) {
        const __m128i d = _mm_sub_epi32(a, b);
        return _mm_add_epi32(d, _mm_and_si128(_mm_srai_epi32(d, 31), _mm_set1_epi32(kDrawModulus)));
    }

    static Floats Splat(float x) { return _mm_set1_ps(x); }
    static Floats AddRounded(Floats e, double v0, double v1, double v2, double v3) {
        const __m128d lo = _mm_add_pd(_mm_cvtps_pd(e), _mm_set_pd(v1, v0));
        const __m128d hi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(e, e)), _mm_set_pd(v3, v2));
        return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
    }
    // minps keeps its first operand only where that is lower.
    static Floats Lower(Floats e, Floats w) { return _mm_min_ps(e, w); }
    static void Store(float* p, Floats a) { _mm_storeu_ps(p, a); }
};
#endif

} // namespace capital

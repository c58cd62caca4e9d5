// The float division against the definition of a truncated quotient, q d <= n < (q + 1) d: for every
// numerator below the cap of every divisor a blur window of up to 128 words has, in the blur's own eight-lane
// arithmetic, and near the cap and around multiples for large divisors.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "imaging/FloatDivider.h"

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// The first numerator below the divider's cap whose lane quotient (convert, multiply, truncate) is not its
// quotient, or the cap when there is none. Eight numerators at a time, each checked by its remainder.
__attribute__((target("avx2"))) uint32_t FirstWrongQuotient(uint32_t d)
{
    const TFloatDivider divider(d);
    const __m256 inverse = _mm256_set1_ps(divider.Inverse);
    const __m256i divisor = _mm256_set1_epi32(static_cast<int>(d));
    const __m256i largestRemainder = _mm256_set1_epi32(static_cast<int>(d - 1));
    const __m256i eight = _mm256_set1_epi32(8);
    __m256i n = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i right = _mm256_set1_epi32(-1);
    uint32_t base = 0;
    for (; base + 8 <= divider.Cap; base += 8) {
        const __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), inverse));
        // A quotient one too large leaves a remainder that wraps to above d - 1 as well.
        const __m256i r = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, divisor));
        right = _mm256_and_si256(right,
                                 _mm256_cmpeq_epi32(_mm256_max_epu32(r, largestRemainder), largestRemainder));
        n = _mm256_add_epi32(n, eight);
    }
    if (_mm256_movemask_epi8(right) != -1) base = 0;  // find which one, word by word
    for (uint32_t m = base; m < divider.Cap; ++m)
        if (divider.Divide(m) != m / d) return m;
    return divider.Cap;
}

TEST(FloatDivider, ExactForEveryNumeratorBelowTheCap)
{
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "the blur divides in float only with AVX2";
    for (uint32_t d = 2; d <= 128; ++d) {
        const uint32_t cap = TFloatDivider(d).Cap;
        ASSERT_EQ(FirstWrongQuotient(d), cap) << "divisor " << d << ", cap " << cap;
    }
}
#endif

// The first numerator around the multiples of d near 0, half way to the cap and at the cap whose quotient is
// wrong, or -1.
int64_t FirstWrongNearMultiples(uint32_t d)
{
    const TFloatDivider divider(d);
    const int64_t cap = divider.Cap, top = (cap - 1) / d;
    for (const int64_t q : {int64_t{0}, int64_t{1}, int64_t{2}, top / 2, top - 1, top, top + 1}) {
        for (const int64_t n : {q * d - 1, q * d, q * d + 1, cap - 1}) {
            if (n < 0 || n >= cap) continue;
            if (divider.Divide(static_cast<uint32_t>(n)) != n / d) return n;
        }
    }
    return -1;
}

TEST(FloatDivider, ExactNearTheCapAndAroundMultiples)
{
    for (uint32_t d = 1; d <= 5000; ++d) ASSERT_EQ(FirstWrongNearMultiples(d), -1) << d;
    for (int l = 1; l <= 31; ++l) {
        const uint32_t power = uint32_t{1} << l;
        for (const uint32_t d : {power - 1, power, power + 1}) ASSERT_EQ(FirstWrongNearMultiples(d), -1) << d;
    }
    ASSERT_EQ(FirstWrongNearMultiples(UINT32_MAX), -1);
    std::mt19937 random(3);
    for (int i = 0; i < 20000; ++i) {
        const auto d = static_cast<uint32_t>(random() % (uint32_t{1} << 31)) + 1;
        ASSERT_EQ(FirstWrongNearMultiples(d), -1) << d;
    }
}

// The float division is worth taking only while it covers the windows blurs use on opaque 8.8 words.
TEST(FloatDivider, CoversOpaqueWindowsUpToSixtyFour)
{
    for (uint32_t d = 1; d <= 64; ++d) {
        const TFloatDivider divider(d);
        EXPECT_GT(divider.Cap, uint64_t{65280} * d) << d;
        EXPECT_LT(divider.Cap, TFloatDivider::kCapLimit) << d;
    }
}

}  // namespace

/*
 * Checks TExactDivider's Divide against plain 64-bit division: every numerator up to 65280 times
 * the divisor for divisors 1 to 64, then numerators around multiples and random pairs below 2^60
 * for larger divisors.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "imaging/ExactDivider.h"

namespace {

// Numerators just around multiples of the divisor are where a multiply-shift division goes wrong first.
void ExpectExactNearMultiples(uint32_t d, uint64_t limit)
{
    const TExactDivider divider(d);
    for (uint64_t q :
         {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{255}, uint64_t{65280}, limit / d - 1, limit / d}) {
        for (int delta = -1; delta <= 1; ++delta) {
            // The cast through int64_t makes delta -1 wrap, so that adding it subtracts one.
            const uint64_t n = q * d + static_cast<uint64_t>(static_cast<int64_t>(delta));
            if (q == 0 && delta < 0) continue;
            // For d = 1 the top quotient gives n = 2^60 + delta, and only delta -1 stays below the
            // limit.
            if (n >= limit) continue;
            ASSERT_EQ(divider.Divide(n), n / d) << n << " / " << d;
        }
    }
    ASSERT_EQ(divider.Divide(limit - 1), (limit - 1) / d) << d;
}

TEST(ExactDivider, ExactForEveryNumeratorOfSmallDivisors)
{
    // Every sum a pass over 8.8 alpha words can reach, for the window sizes blurs use most.
    for (uint32_t d = 1; d <= 64; ++d) {
        const TExactDivider divider(d);
        for (uint64_t n = 0; n <= uint64_t{65280} * d; n += 1)
            ASSERT_EQ(divider.Divide(n), n / d) << n << " / " << d;
    }
}

TEST(ExactDivider, ExactUpToTheLimitForAnyDivisor)
{
    const uint64_t limit = uint64_t{1} << 60;
    for (uint32_t d = 1; d <= 5000; ++d) ExpectExactNearMultiples(d, limit);
    for (int l = 1; l <= 31; ++l) {
        const uint32_t power = uint32_t{1} << l;
        // These are the neighbours of each power of two up to 2^31.
        for (uint32_t d : {power - 1, power, power + 1}) ExpectExactNearMultiples(d, limit);
    }
    ExpectExactNearMultiples(UINT32_MAX >> 1, limit);
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        // This keeps d in 1 to 2^31, and the shift by 4 keeps n below 2^60.
        const auto d = static_cast<uint32_t>(random() % (uint64_t{1} << 31)) + 1;
        const uint64_t n = random() >> 4;
        ASSERT_EQ(TExactDivider(d).Divide(n), n / d) << n << " / " << d;
    }
}

}  // namespace

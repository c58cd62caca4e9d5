#pragma once
// Rounding as the document model defines it: Round is half to even (banker's rounding), Trunc cuts toward
// zero. Every conversion from a real to a whole number goes through these, never std::round or qRound.
// Values that do not fit (NaN, infinities, beyond 64 bits) saturate instead of invoking undefined behaviour,
// because many of them come from files.

#include <cmath>
#include <cstdint>
#include <limits>

namespace rounding_detail {
inline int64_t Saturate(double whole)
{
    if (std::isnan(whole)) return 0;
    if (whole >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (whole <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(whole);
}
}  // namespace rounding_detail

inline int64_t RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even unless someone changed it.
    return rounding_detail::Saturate(std::nearbyint(value));
}

inline int RoundToInt(double value)
{
    const int64_t r = RoundHalfEven(value);
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

inline int64_t Trunc(double value)
{
    return rounding_detail::Saturate(std::trunc(value));
}

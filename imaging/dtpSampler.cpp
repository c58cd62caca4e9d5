#include "imaging/dtpSampler.h"

#include <algorithm>
#include <cmath>

#include "imaging/dtpUtil.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

namespace {

// Fixed-point positions beyond this are far outside any picture; clamping keeps the arithmetic defined for
// NaN, infinities and absurd zooms.
constexpr double kMaxFixed = 1e12;

int64_t ToFixed(double v)
{
    if (std::isnan(v)) return static_cast<int64_t>(-kMaxFixed);
    return RoundHalfEven(std::clamp(v * 256, -kMaxFixed, kMaxFixed));
}

int ClampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30));
}

uint8_t Lerp(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t wx, uint32_t wy, int shift)
{
    const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF, cc = (c >> shift) & 0xFF,
                   cd = (d >> shift) & 0xFF;
    const uint32_t top = ca * (256 - wx) + cb * wx;
    const uint32_t bottom = cc * (256 - wx) + cd * wx;
    return static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
}

}  // namespace

void TdtpSampler::SetTransform(const TdtpTransform* transform)
{
    FTransform = transform;
    FInverse.reset();
    if (!transform) return;
    FInverse = transform->Create();
    FInverse->Assign(*transform);
    FInverse->Invert();
}

TdtpMapSampler::TdtpMapSampler()
{
    SetOversampling(2);
}

void TdtpMapSampler::SetOversampling(int n)
{
    if (n * n == FOversampling * FOversampling) return;
    if (n < 1 || n > 6) throw Exception("Illegal oversampling value");
    FOversampling = n;
    FOffsets.clear();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            FOffsets.push_back(
                {static_cast<float>((i + 0.5) / n - 0.5), static_cast<float>((j + 0.5) / n - 0.5)});
}

TColor32 TdtpMapSampler::SampleFixed(int64_t x, int64_t y) const
{
    const TBitmap32& s = *FSource;
    if (x < 1 || y < 1 || x >= int64_t{s.Width() - 1} * 256 || y >= int64_t{s.Height() - 1} * 256)
        return s.OuterColor();
    const int px = static_cast<int>(x >> 8);
    const int py = static_cast<int>(y >> 8);
    const uint32_t wx = static_cast<uint32_t>(x & 255);
    const uint32_t wy = static_cast<uint32_t>(y & 255);
    const TColor32 p00 = s.Pixel(px, py), p10 = s.Pixel(px + 1, py);
    const TColor32 p01 = s.Pixel(px, py + 1), p11 = s.Pixel(px + 1, py + 1);
    TColor32 result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= TColor32{Lerp(p00, p10, p01, p11, wx, wy, shift)} << shift;
    return result;
}

void TdtpMapSampler::SampleSpan(int x, int y, int count, float ox, float oy, TColor32* out, int stride)
{
    const auto centre = [&](int i) {
        return TFloatPoint{static_cast<float>(x + 0.5 + i + ox), static_cast<float>(y + 0.5 + oy)};
    };
    if (FInverse->IsLinear() && count >= 2) {
        TFloatPoint p0;
        FInverse->Transform(centre(0), p0);
        const int64_t x0 = ToFixed(p0.X);
        const int64_t y0 = ToFixed(p0.Y);
        for (int i = 0; i < count; ++i)
            out[static_cast<size_t>(i) * stride] = SampleFixed(x0 + FStepsX[i], y0 + FStepsY[i]);
        return;
    }
    for (int i = 0; i < count; ++i) {
        TFloatPoint p;
        FInverse->Transform(centre(i), p);
        out[static_cast<size_t>(i) * stride] = SampleFixed(ToFixed(p.X), ToFixed(p.Y));
    }
}

const TColor32* TdtpMapSampler::GetSpan(int x, int y, int count)
{
    if (count <= 0 || !FSource || !FInverse) return nullptr;
    if (FSpan.size() < static_cast<size_t>(count)) FSpan.resize(static_cast<size_t>(count));

    // Through a linear inverse the steps from pixel to pixel are the same for every sub-sample offset: they
    // come once from the unshifted first and last centres.
    if (FInverse->IsLinear() && count >= 2) {
        if (FStepsX.size() < static_cast<size_t>(count)) {
            FStepsX.resize(static_cast<size_t>(count));
            FStepsY.resize(static_cast<size_t>(count));
        }
        TFloatPoint p0, p1;
        FInverse->Transform({static_cast<float>(x + 0.5), static_cast<float>(y + 0.5)}, p0);
        FInverse->Transform({static_cast<float>(x + 0.5 + count - 1), static_cast<float>(y + 0.5)}, p1);
        DistributeSteps(ClampToInt(ToFixed(static_cast<double>(p1.X) - p0.X)), count - 1, FStepsX);
        DistributeSteps(ClampToInt(ToFixed(static_cast<double>(p1.Y) - p0.Y)), count - 1, FStepsY);
    }

    if (FOversampling == 1) {
        SampleSpan(x, y, count, 0, 0, FSpan.data(), 1);
        return FSpan.data();
    }

    const int samples = FOversampling * FOversampling;
    const size_t needed = static_cast<size_t>(count) * samples;
    if (FSubSamples.size() < needed) FSubSamples.resize(needed);
    for (int s = 0; s < samples; ++s)
        SampleSpan(x, y, count, FOffsets[s].X, FOffsets[s].Y, FSubSamples.data() + s, samples);
    for (int i = 0; i < count; ++i) {
        const TColor32* slot = FSubSamples.data() + static_cast<size_t>(i) * samples;
        TColor32 result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            uint32_t sum = 0;
            for (int s = 0; s < samples; ++s) sum += (slot[s] >> shift) & 0xFF;
            result |= (sum / static_cast<uint32_t>(samples)) << shift;
        }
        FSpan[i] = result;
    }
    return FSpan.data();
}

void TdtpMapSampler::Render(const TIntRect& sourceRect)
{
    if (!FSource || !FDestination || !FTransform || FDestination->Empty()) return;
    const TFloatPoint corners[4] = {
        {static_cast<float>(sourceRect.Left), static_cast<float>(sourceRect.Top)},
        {static_cast<float>(sourceRect.Right), static_cast<float>(sourceRect.Top)},
        {static_cast<float>(sourceRect.Right), static_cast<float>(sourceRect.Bottom)},
        {static_cast<float>(sourceRect.Left), static_cast<float>(sourceRect.Bottom)},
    };
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const TFloatPoint& c : corners) {
        TFloatPoint p;
        FTransform->Transform(c, p);
        minX = std::min<double>(minX, p.X);
        maxX = std::max<double>(maxX, p.X);
        minY = std::min<double>(minY, p.Y);
        maxY = std::max<double>(maxY, p.Y);
    }
    if (!(std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY))) return;
    const double x0 = std::max(std::floor(minX), 0.0);
    const double x1 = std::min(std::ceil(maxX), FDestination->Width() - 1.0);
    const double y0 = std::max(std::floor(minY), 0.0);
    const double y1 = std::min(std::ceil(maxY), FDestination->Height() - 1.0);
    if (x1 < x0 || y1 < y0) return;

    const int left = static_cast<int>(x0);
    const int width = static_cast<int>(x1) - left + 1;
    const uint8_t master = FSource->MasterAlpha();
    for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y) {
        const TColor32* span = GetSpan(left, y, width);
        TColor32* row = FDestination->ScanLine(y) + left;
        for (int i = 0; i < width; ++i) row[i] = AlphaOver(span[i], row[i], master);
    }
}

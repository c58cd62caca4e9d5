#include "platform/StretchTransfer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/Blend.h"

namespace {

struct TKernel {
    double Width;  // half the support, in source pixels at scale 1
    double (*Weight)(double x);
};

double Sinc(double x)
{
    if (x == 0) return 1;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

TKernel KernelOf(TStretchFilter filter)
{
    switch (filter) {
        case TStretchFilter::sfDraft:
            return {0.5, [](double x) { return std::abs(x) <= 0.5 ? 1.0 : 0.0; }};
        case TStretchFilter::sfCosine:
            return {
                1, [](double x) { return std::abs(x) < 1 ? (std::cos(std::numbers::pi * x) + 1) / 2 : 0.0; }};
        case TStretchFilter::sfSpline:
            return {2, [](double x) {
                        x = std::abs(x);
                        if (x < 1) return 2.0 / 3 - x * x + x * x * x / 2;
                        if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
                        return 0.0;
                    }};
        case TStretchFilter::sfLanczos:
            return {3, [](double x) { return std::abs(x) < 3 ? Sinc(x) * Sinc(x / 3) : 0.0; }};
        case TStretchFilter::sfMitchell:
            return {2, [](double x) {
                        // B = C = 1/3
                        x = std::abs(x);
                        if (x < 1) return (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6;
                        if (x < 2) return (-7.0 / 3 * x * x * x + 12 * x * x - 20 * x + 32.0 / 3) / 6;
                        return 0.0;
                    }};
        default:
            return {1, [](double x) { return std::max(0.0, 1 - std::abs(x)); }};
    }
}

// The source pixels and weights that make up one destination column (or row).
struct TContributors {
    int First = 0;
    std::vector<float> Weights;
};

// Maps destination positions [clipFrom, clipTo) of a span dstFrom..dstFrom+dstLen onto source positions
// srcFrom..srcFrom+srcLen; samples are clamped to [lo, hi).
std::vector<TContributors> BuildContributors(int dstFrom, int dstLen, int clipFrom, int clipTo, int srcFrom,
                                             int srcLen, int lo, int hi, const TKernel& kernel)
{
    const double scale = static_cast<double>(dstLen) / srcLen;
    // Shrinking widens the kernel so that every source pixel contributes.
    const double stretch = scale < 1 ? 1 / scale : 1;
    const double width = kernel.Width * stretch;
    std::vector<TContributors> table;
    table.reserve(static_cast<size_t>(clipTo - clipFrom));
    for (int d = clipFrom; d < clipTo; ++d) {
        const double center = srcFrom + (d - dstFrom + 0.5) / scale;
        const int first = static_cast<int>(std::floor(center - width));
        const int last = static_cast<int>(std::ceil(center + width));
        TContributors c;
        const int from = std::clamp(first, lo, hi - 1);
        const int to = std::clamp(last, lo, hi - 1);
        std::vector<float> weights(static_cast<size_t>(to - from + 1), 0.0f);
        double total = 0;
        for (int s = first; s <= last; ++s) {
            const double w = kernel.Weight((s + 0.5 - center) / stretch);
            if (w == 0) continue;
            weights[static_cast<size_t>(std::clamp(s, lo, hi - 1) - from)] += static_cast<float>(w);
            total += w;
        }
        if (total == 0) {
            // A box narrower than the gap between samples: take the nearest source pixel.
            c.First = std::clamp(static_cast<int>(std::floor(center)), lo, hi - 1);
            c.Weights = {1.0f};
        } else {
            c.First = from;
            c.Weights = std::move(weights);
            for (float& w : c.Weights) w = static_cast<float>(w / total);
        }
        table.push_back(std::move(c));
    }
    return table;
}

uint32_t ToByte(float v)
{
    const float r = std::nearbyint(v);
    return r <= 0 ? 0u : r >= 255 ? 255u : static_cast<uint32_t>(r);
}

// Resamples into a buffer of the clipped destination size.
std::vector<TColor32> Resample(const TBitmap32& src, const TRect& s, const TRect& dstRect, const TRect& clip,
                               TStretchFilter filter)
{
    const int cw = clip.Width(), ch = clip.Height();
    std::vector<TColor32> out(static_cast<size_t>(cw) * ch);
    const int sw = s.Width(), sh = s.Height();
    const int dw = dstRect.Width(), dh = dstRect.Height();

    if (filter == TStretchFilter::sfNearest) {
        std::vector<int> columns(static_cast<size_t>(cw));
        for (int x = 0; x < cw; ++x) {
            const int64_t at = (int64_t{clip.Left + x - dstRect.Left} * 2 + 1) * sw / (int64_t{dw} * 2);
            columns[static_cast<size_t>(x)] = s.Left + static_cast<int>(std::clamp<int64_t>(at, 0, sw - 1));
        }
        for (int y = 0; y < ch; ++y) {
            const int64_t at = (int64_t{clip.Top + y - dstRect.Top} * 2 + 1) * sh / (int64_t{dh} * 2);
            const TColor32* row = src.ScanLine(s.Top + static_cast<int>(std::clamp<int64_t>(at, 0, sh - 1)));
            for (int x = 0; x < cw; ++x)
                out[static_cast<size_t>(y) * cw + x] = row[columns[static_cast<size_t>(x)]];
        }
        return out;
    }

    const TKernel kernel = KernelOf(filter);
    const auto columns =
        BuildContributors(dstRect.Left, dw, clip.Left, clip.Right, s.Left, sw, s.Left, s.Right, kernel);
    const auto rows =
        BuildContributors(dstRect.Top, dh, clip.Top, clip.Bottom, s.Top, sh, s.Top, s.Bottom, kernel);
    // Vertical first into a float row over the source columns the clip needs, then horizontal.
    int colFrom = s.Right, colTo = s.Left;
    for (const auto& c : columns) {
        colFrom = std::min(colFrom, c.First);
        colTo = std::max(colTo, c.First + static_cast<int>(c.Weights.size()));
    }
    const int span = colTo - colFrom;
    std::vector<float> line(static_cast<size_t>(span) * 4);
    for (int y = 0; y < ch; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        const TContributors& r = rows[static_cast<size_t>(y)];
        for (size_t k = 0; k < r.Weights.size(); ++k) {
            const float w = r.Weights[k];
            const TColor32* row = src.ScanLine(r.First + static_cast<int>(k)) + colFrom;
            for (int x = 0; x < span; ++x) {
                const TColor32 p = row[x];
                float* l = &line[static_cast<size_t>(x) * 4];
                l[0] += w * static_cast<float>(p & 255);
                l[1] += w * static_cast<float>((p >> 8) & 255);
                l[2] += w * static_cast<float>((p >> 16) & 255);
                l[3] += w * static_cast<float>(p >> 24);
            }
        }
        for (int x = 0; x < cw; ++x) {
            const TContributors& c = columns[static_cast<size_t>(x)];
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < c.Weights.size(); ++k) {
                const float* l = &line[(static_cast<size_t>(c.First - colFrom) + k) * 4];
                for (int ch4 = 0; ch4 < 4; ++ch4) acc[ch4] += c.Weights[k] * l[ch4];
            }
            out[static_cast<size_t>(y) * cw + x] =
                ToByte(acc[0]) | (ToByte(acc[1]) << 8) | (ToByte(acc[2]) << 16) | (ToByte(acc[3]) << 24);
        }
    }
    return out;
}

}  // namespace

void StretchTransfer(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                     const TRect& srcRect, TStretchFilter filter, TDrawMode drawMode,
                     const TPixelCombineEvent& combine)
{
    if (dstRect.IsEmpty() || srcRect.IsEmpty()) return;
    const TRect clip = IntersectRect(IntersectRect(dstClip, dst.BoundsRect()), dstRect);
    const TRect s = IntersectRect(srcRect, src.BoundsRect());
    if (clip.IsEmpty() || s.IsEmpty()) return;
    // A source rectangle reaching outside the source is cut to it, so only real pixels are sampled.
    const auto pixels = Resample(src, s, dstRect, clip, filter);
    const int cw = clip.Width();
    const uint32_t master = src.MasterAlpha();
    for (int y = 0; y < clip.Height(); ++y) {
        TColor32* to = dst.ScanLine(clip.Top + y) + clip.Left;
        const TColor32* from = pixels.data() + static_cast<size_t>(y) * cw;
        for (int x = 0; x < cw; ++x) {
            const TColor32 F = from[x];
            switch (drawMode) {
                case TDrawMode::dmOpaque:
                    to[x] = F;
                    break;
                case TDrawMode::dmBlend:
                    to[x] = CombineColor(src.CombineMode(), F, to[x], master);
                    break;
                case TDrawMode::dmCustom:
                    if (combine) combine(F, to[x], master);
                    break;
                case TDrawMode::dmTransparent:
                    if (F != src.OuterColor()) to[x] = F;
                    break;
            }
        }
    }
}

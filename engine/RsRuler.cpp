#include "engine/RsRuler.h"

#include <cmath>

#include "platform/Rounding.h"

namespace {

bool Usable(double value)
{
    return std::isfinite(value) && value > 0;
}

// No ruler is longer than this many pixels; the tick list stays bounded whatever the caller passes.
constexpr int kMaxRulerLength = 1 << 16;

}  // namespace

double RulerUnitsPerMm(TRulerUnit unit, double pixelsPerInch)
{
    switch (unit) {
        case ruCenti:
            return 0.1;
        case ruMilli:
            return 1;
        case ruInch:
            return 1 / 25.4;
        case ruPixel:
            return pixelsPerInch / 25.4;
        case ruNone:
            return 1;
    }
    return 1;
}

double RulerPixelsPerUnit(TRulerUnit unit, double screenDpm, double pixelsPerInch)
{
    switch (unit) {
        case ruCenti:
            return screenDpm * 10;
        case ruMilli:
            return screenDpm;
        case ruInch:
            return screenDpm * 25.4;
        case ruPixel:
            return screenDpm * 25.4 / pixelsPerInch;
        case ruNone:
            return 1;
    }
    return 0;
}

double ConvertRulerOffset(double offset, TRulerUnit from, TRulerUnit to, double pixelsPerInch)
{
    const double oldPerMm = RulerUnitsPerMm(from, pixelsPerInch);
    const double newPerMm = RulerUnitsPerMm(to, pixelsPerInch);
    if (!Usable(oldPerMm) || !std::isfinite(newPerMm)) return offset;
    return offset / oldPerMm * newPerMm;
}

TRulerScale ComputeRulerScale(TRulerUnit unit, double offset, double screenDpm, int length,
                              double pixelsPerInch)
{
    TRulerScale scale;
    const double p = RulerPixelsPerUnit(unit, screenDpm, pixelsPerInch);
    // A zoom of zero (a client too small to fit) or no pixels per inch would never end the decade search.
    if (!Usable(p) || !Usable(screenDpm) || !std::isfinite(offset) || length <= 0) return scale;
    if (length > kMaxRulerLength) length = kMaxRulerLength;
    double s = 40 / p;
    int64_t k = 1;
    while (s > 10 && k < (int64_t{1} << 60) / 10) {
        k *= 10;
        s /= 10;
    }
    // A scale so small that no whole number of units spans 40 pixels shows nothing worth a label.
    if (s > 10) return scale;
    int64_t m;
    int d;
    if (s < 1.2) {
        m = k, d = 5;
    } else if (s < 2.5) {
        m = 2 * k, d = 5;
    } else if (s < 6) {
        m = 5 * k, d = 2;
    } else {
        m = 10 * k, d = 5;
    }
    scale.PixelsPerUnit = p;
    scale.LabelStep = m;
    scale.LongPeriod = d;
    const double g = static_cast<double>(m) * p;  // label spacing, at least 33 pixels
    const double t = g / 10;                      // tick spacing
    const double o = offset * screenDpm;
    // Offsets so far out that the positions lose their pixels draw nothing rather than garbage.
    if (!std::isfinite(o) || std::fabs(o) > 1e12) return scale;

    // Labels are at least 33 pixels apart and ticks a tenth of that: a few per pixel at most.
    if (!(g >= 1) || std::fabs(o) / t > 1e15) return scale;
    const int64_t firstLabel = static_cast<int64_t>(std::floor(o / g));
    const int64_t lastLabel = static_cast<int64_t>(std::ceil((length + o) / g));
    for (int64_t j = firstLabel; j <= lastLabel; ++j)
        scale.Labels.push_back({RoundToInt(-o + static_cast<double>(j) * g + 1), m * j});
    const int64_t firstTick = static_cast<int64_t>(std::floor(o / t));
    const int64_t lastTick = static_cast<int64_t>(std::ceil((length + o) / t));
    for (int64_t j = firstTick; j <= lastTick; ++j)
        scale.Ticks.push_back({RoundToInt(-o + static_cast<double>(j) * t + 1), j % d == 0});
    return scale;
}

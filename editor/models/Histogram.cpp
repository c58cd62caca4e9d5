#include "editor/models/Histogram.h"

#include <algorithm>
#include <cmath>

#include "editor/frame/EditorServices.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/effects/dtpColorEffects.h"
#include "platform/Bitmap32.h"
#include "platform/Rounding.h"

namespace {

// The grey series' weights of the red, green and blue histograms, in 256ths.
constexpr int64_t kGrayRed = 61;
constexpr int64_t kGrayGreen = 174;
constexpr int64_t kGrayBlue = 21;

// Counting into several tables in turn keeps the increments of neighbouring pixels from waiting on each other
// when they hit the same bin, as a one-colour area does all the time.
constexpr int kLanes = 4;

// The largest size of the same proportions whose rendering, border included, holds at most the cap.
void FitPixelCap(double& width, double& height)
{
    const double b = 2.0 * kHistogramBorder;
    const auto cap = static_cast<double>(kHistogramMaxPixels);
    if ((width + b) * (height + b) <= cap) return;
    // (width f + b)(height f + b) = cap, solved for f.
    const double a = width * height;
    const double half = b * (width + height) / 2;
    const double f = (-half + std::sqrt(half * half - a * (b * b - cap))) / a;
    width = std::max(1.0, std::floor(width * f));
    height = std::max(1.0, std::floor(height * f));
    // A side raised to one pixel leaves the other to take what the cap still allows.
    if ((width + b) * (height + b) > cap) {
        if (width >= height)
            width = std::floor(cap / (height + b)) - b;
        else
            height = std::floor(cap / (width + b)) - b;
    }
}

}  // namespace

THistogramCounts CountHistogram(const TBitmap32& bitmap)
{
    std::array<std::array<int, 256>, kLanes> red{}, green{}, blue{};
    const TColor32* pixel = bitmap.Bits();
    const int64_t count = bitmap.PixelCount();
    int64_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        for (int lane = 0; lane < kLanes; ++lane) {
            const TColor32 c = pixel[i + lane];
            ++red[lane][(c >> 16) & 0xFF];
            ++green[lane][(c >> 8) & 0xFF];
            ++blue[lane][c & 0xFF];
        }
    for (; i < count; ++i) {
        const TColor32 c = pixel[i];
        ++red[0][(c >> 16) & 0xFF];
        ++green[0][(c >> 8) & 0xFF];
        ++blue[0][c & 0xFF];
    }

    THistogramCounts counts;
    for (int v = 0; v < 256; ++v) {
        for (int lane = 0; lane < kLanes; ++lane) {
            counts.Red[v] += red[lane][v];
            counts.Green[v] += green[lane][v];
            counts.Blue[v] += blue[lane][v];
        }
        // A large rendering's weighted sum passes 32 bits before the division brings it back.
        counts.Gray[v] = static_cast<int>(
            (kGrayRed * counts.Red[v] + kGrayGreen * counts.Green[v] + kGrayBlue * counts.Blue[v]) >> 8);
    }
    return counts;
}

std::unique_ptr<TBitmap32> RenderForHistogram(TdtpShape& shape)
{
    auto width = static_cast<double>(RoundHalfEven(shape.DocWidth()));
    auto height = static_cast<double>(RoundHalfEven(shape.DocHeight()));
    if (!(width >= 1 && height >= 1)) return nullptr;
    FitPixelCap(width, height);
    return shape.RenderToBitmap(static_cast<int>(width), static_cast<int>(height), dtScreen,
                                kHistogramBorder);
}

// ---- THistogram -------------------------------------------------------------------------------------------

void THistogram::showHistogram(TdtpShape& shape)
{
    FShape = &shape;
    FCounts = {};
    const std::unique_ptr<TBitmap32> bitmap = RenderForHistogram(shape);
    FHasCounts = bitmap != nullptr;
    if (bitmap) FCounts = CountHistogram(*bitmap);
}

bool THistogram::AutoLevelsAllowed() const
{
    return dynamic_cast<TdtpEffectShape*>(FShape) != nullptr;
}

void THistogram::setAutoLevels(bool on)
{
    auto* owner = dynamic_cast<TdtpEffectShape*>(FShape);
    if (on == FAutoLevelsOn || !owner) return;
    if (on) {
        // Set before it joins the shape, so that adding it is the one undo step of the tick.
        auto effect = std::make_unique<TdtpBrightContrEffect>();
        float brightness = 0, contrast = 1;
        TdtpBrightContrEffect::CalcAutoLevels(FCounts.Gray, brightness, contrast);
        effect->SetBrightness(brightness);
        effect->SetContrast(contrast);
        TdtpBrightContrEffect* added = effect.get();
        // At the end of the list, behind the fixed stack; inserting there is recorded for undo, adding is
        // not.
        owner->InsertEffect(owner->EffectCount(), std::move(effect));
        FEffect = added;
    } else {
        owner->RemoveEffect(FEffect);
        FEffect = nullptr;
    }
    FAutoLevelsOn = on;
    if (TdtpDocument* document = owner->Document()) document->SetModified(true);
    showHistogram(*owner);
}

// ---- The command ------------------------------------------------------------------------------------------

void mnuHistogramClick(TEditorContext& ctx)
{
    if (TdtpShape* shape = ctx.FDocument.GetFocusedShape()) ctx.Services.RunHistogram(*shape);
}

namespace {

constexpr TMainActionSpec kHistogramActions[] = {
    {cmd::mnuHistogram, "Histogram", "", TActionPlace::Shortcut, true, "", mnuHistogramClick},
};

}  // namespace

TActionSpecs HistogramActionSpecs()
{
    return kHistogramActions;
}

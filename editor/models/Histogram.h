#pragma once
// A shape's histogram: its red, green and blue channels counted on a rendering at one pixel per millimetre,
// and a "grey" series mixed from those three channel histograms (61 x red[v] + 174 x green[v] + 21 x blue[v],
// divided by 256), which is a weighted sum of histograms, not a histogram of grey levels. "Auto-Levels" puts
// a brightness and contrast effect behind the shape's effects whose values come from that grey series. The
// Histogram window shows what this unit counts; nothing here needs a display.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "editor/frame/ActionRows.h"
#include "editor/frame/EditorContext.h"

class TBitmap32;
class TdtpBrightContrEffect;
class TdtpShape;

namespace cmd {
inline constexpr std::string_view mnuHistogram = "mnuHistogram";
}  // namespace cmd

// A rendering larger than this many pixels (its border included) is made smaller to fit.
inline constexpr int64_t kHistogramMaxPixels = 24'000'000;
// The transparent margin around the shape's rendering; it counts as value 0 in every channel.
inline constexpr int kHistogramBorder = 2;

struct THistogramCounts {
    std::array<int, 256> Red{};
    std::array<int, 256> Green{};
    std::array<int, 256> Blue{};
    std::array<int, 256> Gray{};
};

// Counts every pixel's red, green and blue (alpha ignored) and mixes the grey series from them.
THistogramCounts CountHistogram(const TBitmap32& bitmap);

// The shape at Round(DocWidth) x Round(DocHeight) pixels on the screen device with the border; nothing for a
// shape under half a millimetre either way.
std::unique_ptr<TBitmap32> RenderForHistogram(TdtpShape& shape);

// What the Histogram window knows of its shape: the counts of its latest rendering and the Auto-Levels effect
// it put on the shape.
class THistogram {
public:
    // Renders and counts the shape; without a rendering the counts are cleared and HasCounts is false.
    void showHistogram(TdtpShape& shape);
    // Adds or removes the Auto-Levels effect (each recorded for undo), then counts the shape again. The
    // effect's brightness and contrast are CalcAutoLevels of the grey series taken before it was added.
    void setAutoLevels(bool on);

    TdtpShape* Shape() const { return FShape; }
    bool HasCounts() const { return FHasCounts; }
    const THistogramCounts& Counts() const { return FCounts; }
    // Only a shape that carries effects can take the Auto-Levels effect.
    bool AutoLevelsAllowed() const;
    bool AutoLevelsOn() const { return FAutoLevelsOn; }
    TdtpBrightContrEffect* AutoLevelsEffect() const { return FEffect; }

private:
    TdtpShape* FShape = nullptr;
    THistogramCounts FCounts;
    bool FHasCounts = false;
    bool FAutoLevelsOn = false;
    TdtpBrightContrEffect* FEffect = nullptr;
};

TActionSpecs HistogramActionSpecs();

// Opens the Histogram window for the focused shape; without one nothing happens.
void mnuHistogramClick(TEditorContext& ctx);

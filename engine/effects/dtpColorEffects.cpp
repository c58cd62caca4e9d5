#include "engine/effects/dtpColorEffects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Rounding.h"
#include "platform/ThreadPool.h"
#include "platform/XmlHelper.h"

namespace {

// Every lookup-table effect starts from it; built at compile time so that no effect, however early it is
// made, can see it unfilled.
constexpr TdtpColorLUTEffect::TTable identityTable = [] {
    TdtpColorLUTEffect::TTable table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i);
    return table;
}();

// A single parameter as the effects store them: missing, unreadable or beyond the range of a single reads 0,
// so no value from a file can make a table, a loop or a conversion misbehave.
float ReadSingle(pugi::xml_node node, std::string_view name)
{
    const double value = xml::ReadFloat(node, name, 0);
    if (!(std::abs(value) <= std::numeric_limits<float>::max())) return 0;
    return static_cast<float>(value);
}

constexpr uint8_t AlphaOf(TColor32 c)
{
    return static_cast<uint8_t>(c >> 24);
}

// Pixels per parallel chunk: large enough that scheduling costs nothing next to the pixel work.
constexpr size_t kChunkPixels = size_t{1} << 16;

size_t ChunksFor(size_t pixels)
{
    return std::max<size_t>(1, pixels / kChunkPixels);
}

}  // namespace

// ---- Lookup tables ---------------------------------------------------------------------------------------

TdtpColorLUTEffect::TdtpColorLUTEffect() : FRed(identityTable), FGreen(identityTable), FBlue(identityTable) {}

void TdtpColorLUTEffect::Apply(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    TColor32* bits = bitmap.Bits();
    const auto body = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const TColor32 c = bits[i];
            if (AlphaOf(c) == 0) continue;
            bits[i] = (c & 0xFF000000u) | (TColor32{FRed[RedComponent(c)]} << 16) |
                      (TColor32{FGreen[GreenComponent(c)]} << 8) | FBlue[BlueComponent(c)];
        }
    };
    const auto n = static_cast<size_t>(bitmap.PixelCount());
    SharedThreadPool().ParallelFor(n, body, ChunksFor(n));
}

// ---- Brightness and contrast -----------------------------------------------------------------------------

void TdtpBrightContrEffect::SetBrightness(float value)
{
    SetParameter(FBrightness, value);
}

void TdtpBrightContrEffect::SetContrast(float value)
{
    SetParameter(FContrast, value);
}

void TdtpBrightContrEffect::UpdateCache()
{
    for (int i = 0; i < 256; ++i) {
        const double v = (i - 127) * double{FContrast} + 127 + double{FBrightness};
        FRed[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp<int64_t>(RoundHalfEven(v), 0, 255));
    }
    FGreen = FRed;
    FBlue = FRed;
}

void TdtpBrightContrEffect::CalcAutoLevels(std::span<const int, 256> histogram, float& brightness,
                                           float& contrast)
{
    int64_t total = 0;
    for (const int bin : histogram) total += bin;
    const double lowTarget = static_cast<double>(total) * 0.02;
    const double highTarget = static_cast<double>(total) * 0.98;
    double low = 0.0;
    double high = 255.0;
    int64_t sum = 0;
    int64_t prevSum = 0;
    int prevIndex = 0;
    for (int i = 0; i < 256; ++i) {
        sum += histogram[static_cast<size_t>(i)];
        // Where the running sum crosses a target, interpolate between the last non-empty bin and this one.
        const auto crossing = [&](double target) {
            return static_cast<double>(prevIndex) + (target - static_cast<double>(prevSum)) *
                                                        (i - prevIndex) / static_cast<double>(sum - prevSum);
        };
        if (sum != prevSum) {
            if (static_cast<double>(sum) >= lowTarget && static_cast<double>(prevSum) <= lowTarget)
                low = crossing(lowTarget);
            if (static_cast<double>(sum) >= highTarget && static_cast<double>(prevSum) <= highTarget)
                high = crossing(highTarget);
        }
        if (sum > prevSum) {
            prevSum = sum;
            prevIndex = i;
        }
    }
    // All pixels in one place (or none at all): there is no spread to stretch.
    if (!(high > low)) {
        contrast = 1;
        brightness = 0;
        return;
    }
    const double outLow = 0.02 + 0.15 * (low / 255 - 0.02);
    const double outHigh = 0.98 + 0.15 * (high / 255 - 0.98);
    const double c = (outHigh - outLow) * 255 / (high - low);
    contrast = static_cast<float>(c);
    brightness = static_cast<float>(outHigh * 255 - ((high - 127) * c + 127));
}

void TdtpBrightContrEffect::LoadFromXml(pugi::xml_node node)
{
    TdtpColorLUTEffect::LoadFromXml(node);
    FBrightness = ReadSingle(node, "Brightness");
    FContrast = ReadSingle(node, "Contrast");
    // Assign copies through XML without a cache update; the tables must follow the values on every path.
    UpdateCache();
}

void TdtpBrightContrEffect::SaveToXml(pugi::xml_node node) const
{
    TdtpColorLUTEffect::SaveToXml(node);
    xml::WriteFloat(node, "Brightness", FBrightness, 0);
    xml::WriteFloat(node, "Contrast", FContrast, 0);
}

// ---- Per-pixel colour functions --------------------------------------------------------------------------

void TdtpColorFunctionEffect::Apply(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    TColor32* bits = bitmap.Bits();
    const auto body = [&](size_t begin, size_t end) {
        // Logo art is mostly flat colour: remembering the last conversion saves most of them, exactly.
        TColor32 lastIn = 0;
        TColor32 lastOut = 0;
        bool remembered = false;
        for (size_t i = begin; i < end; ++i) {
            const TColor32 c = bits[i];
            if (AlphaOf(c) == 0) continue;
            if (!remembered || c != lastIn) {
                lastIn = c;
                lastOut = c;
                ApplyToPixel(lastOut);
                remembered = true;
            }
            bits[i] = lastOut;
        }
    };
    const auto n = static_cast<size_t>(bitmap.PixelCount());
    SharedThreadPool().ParallelFor(n, body, ChunksFor(n));
}

// ---- Hue, saturation and lightness -----------------------------------------------------------------------

void TdtpHSLAdjustEffect::SetHue(float value)
{
    SetParameter(FHue, value);
}

void TdtpHSLAdjustEffect::SetLightness(float value)
{
    SetParameter(FLightness, value);
}

void TdtpHSLAdjustEffect::SetSaturation(float value)
{
    SetParameter(FSaturation, value);
}

void TdtpHSLAdjustEffect::ApplyToPixel(TColor32& pixel) const
{
    float h, s, l;
    RGBtoHSL(pixel, h, s, l);
    h += FHue;
    // Whole turns drop out at once, however large the offset; a hue of exactly 1 is the same colour as 0.
    if (h > 1 || h < 0) h -= std::floor(h);
    s = std::clamp(s + FSaturation, 0.0f, 1.0f);
    l = std::clamp(l + FLightness, 0.0f, 1.0f);
    pixel = HSLtoRGB(h, s, l, AlphaOf(pixel));
}

void TdtpHSLAdjustEffect::LoadFromXml(pugi::xml_node node)
{
    TdtpColorFunctionEffect::LoadFromXml(node);
    FHue = ReadSingle(node, "Hue");
    FSaturation = ReadSingle(node, "Saturation");
    FLightness = ReadSingle(node, "Lightness");
}

void TdtpHSLAdjustEffect::SaveToXml(pugi::xml_node node) const
{
    TdtpColorFunctionEffect::SaveToXml(node);
    xml::WriteFloat(node, "Hue", FHue, 0);
    xml::WriteFloat(node, "Saturation", FSaturation, 0);
    xml::WriteFloat(node, "Lightness", FLightness, 0);
}

// ---- Sepia -----------------------------------------------------------------------------------------------

void TdtpSepiaEffect::SetDepth(int value)
{
    SetParameter(FDepth, value);
}

void TdtpSepiaEffect::ApplyToPixel(TColor32& pixel) const
{
    const int64_t y = (61 * int64_t{RedComponent(pixel)} + 174 * int64_t{GreenComponent(pixel)} +
                       21 * int64_t{BlueComponent(pixel)}) >>
                      8;
    const auto channel = [](int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); };
    pixel = Color32(channel(y + 2 * int64_t{FDepth}), channel(y + FDepth), channel(y), AlphaOf(pixel));
}

void TdtpSepiaEffect::LoadFromXml(pugi::xml_node node)
{
    TdtpColorFunctionEffect::LoadFromXml(node);
    FDepth = xml::ReadInteger(node, "Depth", 0);
}

void TdtpSepiaEffect::SaveToXml(pugi::xml_node node) const
{
    TdtpColorFunctionEffect::SaveToXml(node);
    xml::WriteInteger(node, "Depth", FDepth, 0);
}

// ---- Registration ----------------------------------------------------------------------------------------

void RegisterColorEffects()
{
    RegisterEffectClass<TdtpBrightContrEffect>(1);
    RegisterEffectClass<TdtpHSLAdjustEffect>(1);
    RegisterEffectClass<TdtpSepiaEffect>(1);
}

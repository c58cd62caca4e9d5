/*
 * Fills a shape's pixels with a gradient whose weight comes from a chosen channel of the shape's
 * own picture, and separately remaps pixels between two colours by their alpha. The gradient
 * effect first takes a 256-entry palette from Palette(), which BuildPalette makes from two
 * colours, a spectrum or a custom table and reorders by the fill method. The result is cached
 * until FPaletteValid is cleared, as LoadFromXml does. Apply spreads the palette over a line of
 * colours sized for the direction and builds one row of colours per scan line. ReplaceRow then
 * blends that row into the bitmap, weighted by the source picture of the same size. Directions,
 * fill methods and presets are stored in XML by their names in the tables below; the replace and
 * palette methods are stored as integers.
 */
#include "engine/effects/dtpGradientEffects.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "imaging/dtpStretch.h"
#include "imaging/dtpUtil.h"
#include "platform/Blend.h"
#include "platform/Rounding.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

namespace {

// The position of a name in each table is the enum value it stands for, both when LoadFromXml
// casts an index and when SaveToXml looks up a name.
constexpr std::array<std::string_view, 9> kDirectionNames = {
    "Horizontal",   "Vertical",       "DiagonalUp",      "DiagonalDown", "FromLeftTop",
    "FromRightTop", "FromLeftBottom", "FromRightBottom", "FromCenter"};
constexpr std::array<std::string_view, 4> kFillMethodNames = {"Col1 to Col2", "Col2 to Col1",
                                                              "Col1-Col2-Col1", "Col2-Col1-Col2"};
constexpr std::array<std::string_view, 24> kPresetNames = {
    "EarlySunset", "LateSunset", "Nightfall", "Daybreak", "Horizon", "Desert",    "Ocean",    "CalmWater",
    "Fire",        "Fog",        "Moss",      "Peacock",  "Wheat",   "Parchment", "Mahogany", "Rainbow",
    "RainbowII",   "Gold",       "Gold2",     "Brass",    "Chrome",  "ChromeII",  "Silver",   "Sapphire"};

// The position of the name in the list (exact match), or -1.
template <size_t N>
int IndexOfName(const std::array<std::string_view, N>& names, std::string_view name)
{
    // A linear scan is enough for tables of at most 24 names; the callers decide what -1 means,
    // keeping their value or falling back to 0.
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// An index past the table's end gives the first name, so an out-of-range value is saved as entry 0
// rather than reading beyond the array.
template <size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, size_t index)
{
    return index < N ? names[index] : names[0];
}

// A missing or unreadable colour falls back to MakeTColor(0) before ColorValue turns it into a
// 32-bit colour.
TColor32 ReadColor32(pugi::xml_node node, std::string_view name)
{
    return ColorValue(xml::ReadColor(node, name, MakeTColor(0)));
}

// A value of 0 is not written at all, so reading it back takes the reader's default instead.
void WriteColor32(pugi::xml_node node, std::string_view name, TColor32 value)
{
    if (value != 0) xml::AddString(node, name, Color32ToText(value));
}

// Shift 0 gives blue, 8 green, 16 red and 24 alpha, as AmountOf below uses them.
constexpr uint8_t Channel(TColor32 c, int shift)
{
    return static_cast<uint8_t>(c >> shift);
}

// The amount and weight of a source pixel for one replace mode.
template <TdtpReplaceMode Mode>
inline void AmountOf(TColor32 p, uint32_t& w, uint32_t& m)
{
    // w is how much of the colour's alpha survives; m is how far the colour covers what is already
    // there. For rmAny both are 255 as soon as the pixel has any alpha, so the colour replaces it
    // fully.
    const uint32_t a = p >> 24;
    if constexpr (Mode == rmRed) {
        w = a, m = Channel(p, 16);
    } else if constexpr (Mode == rmGreen) {
        w = a, m = Channel(p, 8);
    } else if constexpr (Mode == rmBlue) {
        w = a, m = Channel(p, 0);
    } else if constexpr (Mode == rmAlpha) {
        w = a, m = a > 0 ? 255 : 0;
    } else {
        w = m = a > 0 ? 255 : 0;
    }
}

// The bits of a source pixel that, all set, replace it entirely: weight and amount 255.
template <TdtpReplaceMode Mode>
constexpr TColor32 kWholeReplace = Mode == rmRed     ? 0xFFFF0000u
                                   : Mode == rmGreen ? 0xFF00FF00u
                                   : Mode == rmBlue  ? 0xFF0000FFu
                                                     : 0xFF000000u;

// Per pixel, with weight 0 or amount 0 it is left alone. Otherwise the colour's alpha is scaled by
// w, and the colour is placed over dst by m. Example: colour alpha 255, w 128, m 255 gives the
// colour itself with alpha 255 × 128 / 255 = 128.
template <TdtpReplaceMode Mode>
void ReplaceRowIn(TColor32* dst, const TColor32* source, const TColor32* colors, size_t count)
{
    const auto replace = [&](size_t i) {
        uint32_t w, m;
        AmountOf<Mode>(source[i], w, m);
        if (w == 0 || m == 0) return;
        const TColor32 c = colors[i];
        const auto alpha = static_cast<uint8_t>(((c >> 24) * w) / 255);
        dst[i] = SetAlpha(m == 255 ? c : AlphaOver(c, dst[i], static_cast<uint8_t>(m)), alpha);
    };
    size_t i = 0;
#ifdef __SSE2__
    // A shape's picture is mostly clear margin (weight 0: left alone) and solid inside (weight and amount
    // 255: the colour itself); four such pixels are dealt with at once, the edges pixel by pixel.
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // For each mode, a source pixel with all of these bits set has weight and amount 255. The
    // scalar path then gives SetAlpha(c, alpha of c), which is c itself, so copying the colours
    // matches it exactly.
    const __m128i whole = _mm_set1_epi32(static_cast<int>(kWholeReplace<Mode>));
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        // All four alpha bytes are zero, so every weight is 0 and the scalar path would return for
        // each pixel.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, alphas), _mm_setzero_si128())) == 0xFFFF)
            continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, whole), whole)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(colors + i)));
            continue;
        }
        // A group mixing clear, solid and partial pixels falls back to the exact per-pixel rule.
        for (size_t k = i; k < i + 4; ++k) replace(k);
    }
#endif
    // Finishes the last one to three pixels, or the whole row when SSE2 is not available.
    for (; i < count; ++i) replace(i);
}

}  // namespace

// Writes a '$' and then all eight hex digits, most significant first. For example, 0xFF102030
// becomes "$FF102030", alpha included.
std::string Color32ToText(TColor32 color)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "$";
    for (int shift = 28; shift >= 0; shift -= 4) text += kHex[(color >> shift) & 0xF];
    return text;
}

// Blends all four channels, alpha too, and rounds half to even. Example: channels 0 and 255 at t =
// 0.5 give 127.5, which rounds to 128.
TColor32 LerpColor32(TColor32 c1, TColor32 c2, double t)
{
    TColor32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double v = (1 - t) * Channel(c1, shift) + t * Channel(c2, shift);
        result |= static_cast<TColor32>(std::clamp<int64_t>(RoundHalfEven(v), 0, 255)) << shift;
    }
    return result;
}

void WavelengthToColor(double lambda, uint8_t& r, uint8_t& g, uint8_t& b)
{
    // The band is chosen by the truncated wavelength, while the ramps inside it use the exact
    // value. Below 380 or above 780 every base stays 0, so the colour is black.
    const int64_t w = Trunc(lambda);
    double base[3] = {0, 0, 0};
    if (w >= 380 && w <= 439)
        base[0] = -(lambda - 440) / 60, base[2] = 1;
    else if (w >= 440 && w <= 489)
        base[1] = (lambda - 440) / 50, base[2] = 1;
    else if (w >= 490 && w <= 509)
        base[1] = 1, base[2] = -(lambda - 510) / 20;
    else if (w >= 510 && w <= 579)
        base[0] = (lambda - 510) / 70, base[1] = 1;
    else if (w >= 580 && w <= 644)
        base[0] = 1, base[1] = -(lambda - 645) / 65;
    else if (w >= 645 && w <= 780)
        base[0] = 1;
    // The factor dims the two ends of the range. It rises from 0.3 at 380 to 1 by 420 and falls
    // from 1 after 700 to 0.3 at 780.
    double factor = 0;
    if (w >= 380 && w <= 419)
        factor = 0.3 + 0.7 * (lambda - 380) / 40;
    else if (w >= 420 && w <= 700)
        factor = 1;
    else if (w >= 701 && w <= 780)
        factor = 0.3 + 0.7 * (780 - lambda) / 80;
    // Each channel goes through the same curve, 255 × (base × factor)^0.8, rounded and clamped. A
    // base of 0 stays exactly 0. Example: 550 gives red base 40 / 70 ≈ 0.571 and so red 163, green
    // 255, blue 0.
    uint8_t* out[3] = {&r, &g, &b};
    for (int k = 0; k < 3; ++k)
        *out[k] = base[k] == 0 ? 0
                               : static_cast<uint8_t>(std::clamp<int64_t>(
                                     RoundHalfEven(255 * std::pow(base[k] * factor, 0.8)), 0, 255));
}

// ---- Replacement ---------------------------------------------------------------------------------------

void TdtpReplacementEffect::SetReplace(TdtpReplaceMode value)
{
    SetParameter(FReplace, value);
}

// Uses the same AmountOf templates as the row replacement, so a single-pixel query agrees with
// what ReplaceRow draws. A mode outside the five cases leaves both at 0.
void TdtpReplacementEffect::GetAmount(TColor32 pixel, uint8_t& alphaWeight, uint8_t& amount) const
{
    uint32_t w = 0, m = 0;
    switch (FReplace) {
        case rmRed:
            AmountOf<rmRed>(pixel, w, m);
            break;
        case rmGreen:
            AmountOf<rmGreen>(pixel, w, m);
            break;
        case rmBlue:
            AmountOf<rmBlue>(pixel, w, m);
            break;
        case rmAlpha:
            AmountOf<rmAlpha>(pixel, w, m);
            break;
        case rmAny:
            AmountOf<rmAny>(pixel, w, m);
            break;
    }
    alphaWeight = static_cast<uint8_t>(w);
    amount = static_cast<uint8_t>(m);
}

// The mode is chosen once per row, so the inner loop of ReplaceRowIn has no per-pixel mode test. A
// mode outside the five cases leaves the row unchanged.
void TdtpReplacementEffect::ReplaceRow(TColor32* dst, const TColor32* source, const TColor32* colors,
                                       size_t count) const
{
    switch (FReplace) {
        case rmRed:
            ReplaceRowIn<rmRed>(dst, source, colors, count);
            break;
        case rmGreen:
            ReplaceRowIn<rmGreen>(dst, source, colors, count);
            break;
        case rmBlue:
            ReplaceRowIn<rmBlue>(dst, source, colors, count);
            break;
        case rmAlpha:
            ReplaceRowIn<rmAlpha>(dst, source, colors, count);
            break;
        case rmAny:
            ReplaceRowIn<rmAny>(dst, source, colors, count);
            break;
    }
}

void TdtpReplacementEffect::LoadFromXml(pugi::xml_node node)
{
    TdtpEffect::LoadFromXml(node);
    // A mode outside the list reads as a missing one would.
    const int replace = xml::ReadInteger(node, "Replace", 0);
    // The check assumes the modes from rmRed to rmAny are contiguous integers. Anything outside
    // them becomes rmRed.
    FReplace = replace >= rmRed && replace <= rmAny ? static_cast<TdtpReplaceMode>(replace) : rmRed;
}

void TdtpReplacementEffect::SaveToXml(pugi::xml_node node) const
{
    TdtpEffect::SaveToXml(node);
    xml::WriteInteger(node, "Replace", FReplace, 0);
}

// ---- Gradient ------------------------------------------------------------------------------------------

TdtpGradientEffect::TdtpGradientEffect()
{
    // A custom palette starts as the two-colour ramp, so switching to it shows the gradient it came from.
    for (size_t i = 0; i < FCustomPalette.size(); ++i)
        FCustomPalette[i] = LerpColor32(FColor1, FColor2, static_cast<double>(i) / 255);
}

// Each setter ignores a value equal to the current one, so no undo entry and no Changed notice is
// made. Otherwise the undo is recorded before the field changes and Changed follows.
#define SC_GRADIENT_SETTER(Name, Type)             \
    void TdtpGradientEffect::Set##Name(Type value) \
    {                                              \
        if (value == F##Name) return;              \
        RecordUndo();                              \
        F##Name = value;                           \
        Changed();                                 \
    }
SC_GRADIENT_SETTER(Color1, TColor32)
SC_GRADIENT_SETTER(Color2, TColor32)
SC_GRADIENT_SETTER(Direction, TdtpGradientDirection)
SC_GRADIENT_SETTER(FillMethod, TdtpGradientFillMethod)
SC_GRADIENT_SETTER(PaletteMethod, TdtpPaletteMethod)
SC_GRADIENT_SETTER(Preset, TdtpGradientPreset)
SC_GRADIENT_SETTER(CustomPalette, const TdtpPalette&)
#undef SC_GRADIENT_SETTER

const TdtpPalette& TdtpGradientEffect::Palette()
{
    // The palette is built only when first asked for after the cache was cleared, and the same
    // array is returned afterwards.
    if (!FPaletteValid) BuildPalette();
    return FPalette;
}

void TdtpGradientEffect::BuildPalette()
{
    TdtpPalette p{};
    // Any preset but the rainbow falls through to the two-colour ramp. The rainbow samples 256
    // wavelengths evenly from 380 to 780.
    if (FPaletteMethod == pmCustom) {
        p = FCustomPalette;
    } else if (FPaletteMethod == pmPreset && FPreset == gpRainbow) {
        for (size_t i = 0; i < p.size(); ++i) {
            uint8_t r, g, b;
            WavelengthToColor(380 + static_cast<double>(i) * 400 / 255, r, g, b);
            p[i] = Color32(r, g, b);
        }
    } else {
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = LerpColor32(FColor1, FColor2, static_cast<double>(i) / 255);
    }
    // The fill method remaps each slot to a base entry. With Col1-Col2-Col1, slots 0, 128 and 255
    // take entries 0, 254 and 0, a mirrored ramp. With Col2-Col1-Col2, slots 0 and 255 both take
    // entry 255.
    for (int i = 0; i < 256; ++i) {
        int k = i;
        switch (FFillMethod) {
            case gfmCol1ToCol2:
                break;
            case gfmCol2ToCol1:
                k = 255 - i;
                break;
            case gfmCol1Col2Col1:
                k = 255 - std::abs(255 - 2 * i);
                break;
            case gfmCol2Col1Col2:
                k = std::abs(255 - 2 * i);
                break;
        }
        FPalette[static_cast<size_t>(i)] = p[static_cast<size_t>(k)];
    }
    FPaletteValid = true;
}

namespace {

// count entries spread over the whole palette; a line of one entry takes entry 0.
std::vector<TColor32> ColorLine(const TdtpPalette& palette, int64_t count)
{
    // Entry k takes palette index Round(k / (count - 1) × 255), so the ends are always palette
    // entries 0 and 255. Example: count 3 gives indexes 0, 128 and 255. A count of 0 or 1 gives a
    // single entry, palette[0].
    std::vector<TColor32> line(static_cast<size_t>(std::max<int64_t>(count, 1)), palette[0]);
    for (int64_t k = 0; k < count && count > 1; ++k)
        line[static_cast<size_t>(k)] = palette[static_cast<size_t>(
            RoundHalfEven(static_cast<double>(k) / static_cast<double>(count - 1) * 255))];
    return line;
}

// Only the starts of the count runs that DistributeRuns splits total into are kept; the lengths
// are thrown away.
std::vector<int> RunStarts(int total, int count)
{
    std::vector<int> starts(static_cast<size_t>(count)), lengths(static_cast<size_t>(count));
    DistributeRuns(total, count, starts, lengths);
    return starts;
}

}  // namespace

void TdtpGradientEffect::Apply(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    const TdtpPalette& palette = Palette();
    const TBitmap32* source = GetSourceBitmap(bitmap);
    // The replacement needs a source picture of exactly the bitmap's size, since it reads the same
    // row and column of both.
    if (!source || bitmap.Empty() || source->Width() != bitmap.Width() || source->Height() != bitmap.Height())
        return;
    const int w = bitmap.Width(), h = bitmap.Height();
    // Diagonal, corner and centre gradients are laid out on a square of the larger side, so they
    // keep their shape on a wide or tall bitmap.
    const int m = std::max(w, h);
    std::vector<TColor32> row(static_cast<size_t>(w));
    std::vector<TColor32> line;
    std::vector<int> xs, ys;
    const bool corner = FDirection >= gdFromLeftTop && FDirection <= gdFromRightBottom;
    switch (FDirection) {
        case gdHorizontal:
            line = ColorLine(palette, w);
            break;
        case gdVertical:
            line = ColorLine(palette, h);
            break;
        case gdDiagonalUp:
        case gdDiagonalDown:
            line = ColorLine(palette, int64_t{2} * m);
            break;
        case gdFromCenter:
            line = ColorLine(palette, m / 2);
            break;
        default:
            // Corner directions get one entry per position along the larger side. A direction
            // outside the list gets a single entry.
            line = ColorLine(palette, corner ? m : 1);
            break;
    }
    if (FDirection >= gdDiagonalUp && FDirection <= gdFromCenter) {
        // xs and ys map each column and row to its start on the larger side. The 2-D directions
        // index the line through these maps.
        xs = RunStarts(m, w);
        ys = RunStarts(m, h);
    }
    // With one entry every direction gives entry 0; so does a direction outside the list give Color1.
    const bool single = line.size() == 1;
    if (FDirection > gdFromCenter) std::fill(row.begin(), row.end(), FColor1);
    const auto last = static_cast<int>(line.size()) - 1;
    for (int y = 0; y < h; ++y) {
        const TColor32* colors = row.data();
        if (FDirection > gdFromCenter) {
        } else if (single) {
            if (y == 0) std::fill(row.begin(), row.end(), line[0]);
        } else if (FDirection == gdHorizontal) {
            // The horizontal line has exactly w entries, so it is passed on directly without
            // copying.
            colors = line.data();
        } else if (FDirection == gdVertical) {
            std::fill(row.begin(), row.end(), line[static_cast<size_t>(y)]);
        } else if (FDirection == gdDiagonalUp || FDirection == gdDiagonalDown) {
            // The row's offset ys[y] and the column's xs[x] add up. Mirroring the column turns the
            // up diagonal into the down one.
            const TColor32* shifted = line.data() + ys[static_cast<size_t>(y)];
            for (int x = 0; x < w; ++x)
                row[static_cast<size_t>(x)] =
                    shifted[xs[static_cast<size_t>(FDirection == gdDiagonalUp ? x : w - 1 - x)]];
        } else if (corner) {
            const bool right = FDirection == gdFromRightTop || FDirection == gdFromRightBottom;
            const bool bottom = FDirection == gdFromLeftBottom || FDirection == gdFromRightBottom;
            const int ly = ys[static_cast<size_t>(bottom ? h - 1 - y : y)];
            for (int x = 0; x < w; ++x)
                row[static_cast<size_t>(x)] =
                    line[static_cast<size_t>(std::max(xs[static_cast<size_t>(right ? w - 1 - x : x)], ly))];
        } else {  // from the centre
            const int ly = ys[static_cast<size_t>(std::abs(y - h / 2))];
            for (int x = 0; x < w; ++x) {
                const int k = std::max(xs[static_cast<size_t>(std::abs(x - w / 2))], ly);
                // The distance from the centre can run past the half-side line, so the index is
                // held at its last entry.
                row[static_cast<size_t>(x)] = line[static_cast<size_t>(std::min(k, last))];
            }
        }
        // Each finished row of colours is blended into the bitmap through the source's row, as the
        // replace mode says.
        ReplaceRow(bitmap.ScanLine(y), source->ScanLine(y), colors, static_cast<size_t>(w));
    }
}

void TdtpGradientEffect::SavePaletteToXml(pugi::xml_node node) const
{
    pugi::xml_node palette = node.append_child("Palette");
    // Writes one C element per entry, in palette order, each as Color32ToText text.
    for (const TColor32 c : FCustomPalette) xml::AddString(palette, "C", Color32ToText(c));
}

void TdtpGradientEffect::LoadPaletteFromXml(pugi::xml_node node)
{
    // Clearing first means a list with fewer entries leaves the rest at 0. Entries beyond the
    // palette's size are ignored.
    FCustomPalette.fill(0);
    size_t i = 0;
    for (const pugi::xml_node entry : xml::FindChildren(node, "C")) {
        if (i == FCustomPalette.size()) break;
        FCustomPalette[i++] = ColorValue(TextToColor(xml::NodeText(entry), MakeTColor(0)));
    }
}

void TdtpGradientEffect::LoadFromXml(pugi::xml_node node)
{
    TdtpReplacementEffect::LoadFromXml(node);
    FColor1 = ReadColor32(node, "Color1");
    FColor2 = ReadColor32(node, "Color2");
    // A missing or unknown direction or fill method leaves the current one as it is.
    if (const int d = IndexOfName(kDirectionNames, xml::ReadString(node, "Direction", "")); d >= 0)
        FDirection = static_cast<TdtpGradientDirection>(d);
    if (const int f = IndexOfName(kFillMethodNames, xml::ReadString(node, "FillMethod", "")); f >= 0)
        FFillMethod = static_cast<TdtpGradientFillMethod>(f);
    // A method outside the list reads as a missing one would.
    const int method = xml::ReadInteger(node, "PaletteMethod", 0);
    FPaletteMethod =
        method >= pmTwoColors && method <= pmCustom ? static_cast<TdtpPaletteMethod>(method) : pmTwoColors;
    // An unknown preset name becomes the first preset. With a custom method but no Palette
    // element, the current custom palette is kept.
    if (FPaletteMethod == pmPreset)
        FPreset = static_cast<TdtpGradientPreset>(
            std::max(0, IndexOfName(kPresetNames, xml::ReadString(node, "Preset", ""))));
    if (FPaletteMethod == pmCustom)
        if (const pugi::xml_node palette = xml::FindChild(node, "Palette")) LoadPaletteFromXml(palette);
    // The loaded settings can change every entry, so the cached palette is rebuilt the next time
    // it is asked for.
    FPaletteValid = false;
}

void TdtpGradientEffect::SaveToXml(pugi::xml_node node) const
{
    TdtpReplacementEffect::SaveToXml(node);
    WriteColor32(node, "Color1", FColor1);
    WriteColor32(node, "Color2", FColor2);
    // A reader keeps its current direction and fill method where they are missing, so a copy made through
    // XML would keep its own: both are always written.
    xml::AddString(node, "Direction", NameOf(kDirectionNames, FDirection));
    xml::AddString(node, "FillMethod", NameOf(kFillMethodNames, FFillMethod));
    xml::WriteInteger(node, "PaletteMethod", FPaletteMethod, 0);
    // The preset and the custom palette are written only when the palette method uses them.
    // LoadFromXml reads them under the same conditions.
    if (FPaletteMethod == pmPreset)
        xml::WriteString(node, "Preset", NameOf(kPresetNames, FPreset), kPresetNames[0]);
    if (FPaletteMethod == pmCustom) SavePaletteToXml(node);
}

// ---- Alpha to colour -----------------------------------------------------------------------------------

void TdtpAlphaToColorEffect::SetColor1(TColor32 value)
{
    // The colour changes only when the value is new, and then the change is announced through
    // Changed.
    if (value == FColor1) return;
    FColor1 = value;
    Changed();
}

void TdtpAlphaToColorEffect::SetColor2(TColor32 value)
{
    if (value == FColor2) return;
    FColor2 = value;
    Changed();
}

void TdtpAlphaToColorEffect::Apply(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    // The blend weighs Color1 by its own alpha times the master alpha; with an opaque stand-in for Color1 the
    // weight is the pixel's alpha itself, and the alpha channel is blended the same way on its own.
    std::array<TColor32, 256> byAlpha{};
    // The remapping is built as a table of 256 entries, one per alpha value. Each pixel's colour
    // channels are then discarded and only its alpha picks the entry.
    const TColor32 opaque1 = SetAlpha(FColor1, 255);
    for (uint32_t a = 0; a < 256; ++a) {
        const TColor32 rgb = BlendColor(opaque1, FColor2, a);
        // The alphas are blended by placing each in the blue byte of an opaque colour and taking
        // the blue byte back out. This keeps them apart from the colour blend.
        const TColor32 alpha =
            BlendColor(0xFF000000u | (FColor1 >> 24), 0xFF000000u | (FColor2 >> 24), a) & 0xFF;
        byAlpha[a] = (rgb & 0x00FFFFFFu) | (alpha << 24);
    }
    // Every pixel is remapped, fully transparent ones included; they take entry 0.
    for (TColor32& p : bitmap.Pixels()) p = byAlpha[p >> 24];
}

void RegisterGradientEffects()
{
    // Both effect classes are made known through the same registration template.
    RegisterEffectClass<TdtpGradientEffect>(1);
    RegisterEffectClass<TdtpAlphaToColorEffect>(1);
}

#pragma once
// Fill effects: shapes render in a neutral scheme and are then coloured by fills. A fill replaces the colour
// of each pixel by a fill colour, with a strength taken from one channel of a source bitmap; the gradient
// takes its fill colours from a 256-entry palette laid out over the bitmap in one of nine directions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/dtpEffectShape.h"

// How a source pixel gives the fill's alpha weight and amount.
enum TdtpReplaceMode : uint8_t { rmRed, rmGreen, rmBlue, rmAlpha, rmAny };

enum TdtpGradientDirection : uint8_t {
    gdHorizontal,
    gdVertical,
    gdDiagonalUp,
    gdDiagonalDown,
    gdFromLeftTop,
    gdFromRightTop,
    gdFromLeftBottom,
    gdFromRightBottom,
    gdFromCenter
};

enum TdtpGradientFillMethod : uint8_t { gfmCol1ToCol2, gfmCol2ToCol1, gfmCol1Col2Col1, gfmCol2Col1Col2 };

enum TdtpPaletteMethod : uint8_t { pmTwoColors, pmPreset, pmCustom };

enum TdtpGradientPreset : uint8_t {
    gpEarlySunset,
    gpLateSunset,
    gpNightfall,
    gpDaybreak,
    gpHorizon,
    gpDesert,
    gpOcean,
    gpCalmWater,
    gpFire,
    gpFog,
    gpMoss,
    gpPeacock,
    gpWheat,
    gpParchment,
    gpMahogany,
    gpRainbow,
    gpRainbowII,
    gpGold,
    gpGold2,
    gpBrass,
    gpChrome,
    gpChromeII,
    gpSilver,
    gpSapphire
};

using TdtpPalette = std::array<TColor32, 256>;

// The shared base of the fills: the replacement combination of a fill colour with the pixels.
class TdtpReplacementEffect : public TdtpEffect {
public:
    static const char* StaticClassName() { return "TdtpReplacementEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    TdtpReplaceMode Replace() const { return FReplace; }
    void SetReplace(TdtpReplaceMode value);

    // The source pixel's alpha weight and amount by Replace.
    void GetAmount(TColor32 pixel, uint8_t& alphaWeight, uint8_t& amount) const;

    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

protected:
    // dst[i] combined with colors[i] by the amount source[i] gives: unchanged where weight or amount is 0,
    // the colour where the amount is full, the colour over the pixel where it is partial; the alpha is the
    // colour's scaled by the weight.
    void ReplaceRow(TColor32* dst, const TColor32* source, const TColor32* colors, size_t count) const;

private:
    TdtpReplaceMode FReplace = rmBlue;
};

class TdtpGradientEffect : public TdtpReplacementEffect {
public:
    TdtpGradientEffect();
    static const char* StaticClassName() { return "TdtpGradientEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    TColor32 Color1() const { return FColor1; }
    void SetColor1(TColor32 value);
    TColor32 Color2() const { return FColor2; }
    void SetColor2(TColor32 value);
    TdtpGradientDirection Direction() const { return FDirection; }
    void SetDirection(TdtpGradientDirection value);
    TdtpGradientFillMethod FillMethod() const { return FFillMethod; }
    void SetFillMethod(TdtpGradientFillMethod value);
    TdtpPaletteMethod PaletteMethod() const { return FPaletteMethod; }
    void SetPaletteMethod(TdtpPaletteMethod value);
    TdtpGradientPreset Preset() const { return FPreset; }
    void SetPreset(TdtpGradientPreset value);
    // The palette a custom gradient was read with; the fill method is applied to it on each rebuild.
    const TdtpPalette& CustomPalette() const { return FCustomPalette; }
    void SetCustomPalette(const TdtpPalette& value);

    // The palette the gradient is drawn with, rebuilt first when a parameter changed.
    const TdtpPalette& Palette();
    void BuildPalette();

    void Apply(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    void UpdateCache() override { FPaletteValid = false; }
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

private:
    void SavePaletteToXml(pugi::xml_node node) const;
    void LoadPaletteFromXml(pugi::xml_node node);

    TColor32 FColor1 = 0xFFFFFFFF;
    TColor32 FColor2 = 0xFF000000;
    TdtpGradientDirection FDirection = gdHorizontal;
    TdtpGradientFillMethod FFillMethod = gfmCol1ToCol2;
    bool FPaletteValid = false;
    TdtpPalette FPalette{};
    TdtpPalette FCustomPalette{};
    TdtpPaletteMethod FPaletteMethod = pmTwoColors;
    TdtpGradientPreset FPreset = gpEarlySunset;
};

// Opaque pixels become Color1, transparent ones Color2, the rest a blend of the two by their alpha. The
// colours are not part of its XML, so its setters record nothing for undo: a record could not bring them
// back.
class TdtpAlphaToColorEffect : public TdtpEffect {
public:
    static const char* StaticClassName() { return "TdtpAlphaToColorEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    TColor32 Color1() const { return FColor1; }
    void SetColor1(TColor32 value);
    TColor32 Color2() const { return FColor2; }
    void SetColor2(TColor32 value);

    void Apply(TBitmap32& bitmap, const TdtpRenderInfo& info) override;

private:
    TColor32 FColor1 = 0xFF000000;
    TColor32 FColor2 = 0xFFFFFFFF;
};

// Per channel (alpha, red, green, blue) Round((1 - t) x c1 + t x c2), half to even.
TColor32 LerpColor32(TColor32 c1, TColor32 c2, double t);
// The colour of light of the wavelength in nanometres (380..780), dimmed towards both ends of the range.
void WavelengthToColor(double lambda, uint8_t& r, uint8_t& g, uint8_t& b);

// "$" and eight upper-case hexadecimal digits of the pixel value.
std::string Color32ToText(TColor32 color);

void RegisterGradientEffects();

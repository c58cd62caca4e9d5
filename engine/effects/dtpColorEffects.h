#pragma once
// Colour adjustments that keep a shape's coverage: brightness and contrast through lookup tables, a hue,
// saturation and lightness shift, and sepia toning. Only pixels with some alpha change, and alpha is kept.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/dtpEffectShape.h"

// Maps each colour channel through a table of its own; all three tables start as the identity.
class TdtpColorLUTEffect : public TdtpEffect {
public:
    using TTable = std::array<uint8_t, 256>;

    TdtpColorLUTEffect();
    static const char* StaticClassName() { return "TdtpColorLUTEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    void Apply(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    bool RunsOnAWindow() const override { return true; }  // pixel by pixel

    const TTable& RedTable() const { return FRed; }
    const TTable& GreenTable() const { return FGreen; }
    const TTable& BlueTable() const { return FBlue; }

protected:
    TTable FRed;
    TTable FGreen;
    TTable FBlue;
};

class TdtpBrightContrEffect : public TdtpColorLUTEffect {
public:
    static const char* StaticClassName() { return "TdtpBrightContrEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    float Brightness() const { return FBrightness; }
    void SetBrightness(float value);
    float Contrast() const { return FContrast; }
    void SetContrast(float value);

    // The brightness and contrast that move the 2 % and 98 % points of the histogram 85 % of the way
    // towards 2 % and 98 % of the full range. A histogram without spread gives the identity (1, 0).
    static void CalcAutoLevels(std::span<const int, 256> histogram, float& brightness, float& contrast);

    // Every table := min(255, max(0, Round((i - 127) x Contrast + 127 + Brightness))).
    void UpdateCache() override;
    std::string GetDisplayName() const override { return "Brightness/Contrast"; }
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

private:
    float FBrightness = 0;
    float FContrast = 1;
};

// Runs ApplyToPixel over every pixel that has some alpha.
class TdtpColorFunctionEffect : public TdtpEffect {
public:
    static const char* StaticClassName() { return "TdtpColorFunctionEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    void Apply(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    bool RunsOnAWindow() const override { return true; }  // pixel by pixel
    // Called from several threads at once, so it may not change the effect.
    virtual void ApplyToPixel(TColor32& pixel) const {}
};

// Offsets hue, saturation and lightness, each on its 0..1 scale; the hue wraps round, the other two clamp.
class TdtpHSLAdjustEffect : public TdtpColorFunctionEffect {
public:
    static const char* StaticClassName() { return "TdtpHSLAdjustEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    float Hue() const { return FHue; }
    void SetHue(float value);
    float Lightness() const { return FLightness; }
    void SetLightness(float value);
    float Saturation() const { return FSaturation; }
    void SetSaturation(float value);

    std::string GetDisplayName() const override { return "HSL Adjustment"; }
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;
    void ApplyToPixel(TColor32& pixel) const override;

private:
    float FHue = 0;
    float FLightness = 0;
    float FSaturation = 0;
};

// Grey from the channels' luminance, then red raised by twice Depth and green by Depth.
class TdtpSepiaEffect : public TdtpColorFunctionEffect {
public:
    static const char* StaticClassName() { return "TdtpSepiaEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    int Depth() const { return FDepth; }
    void SetDepth(int value);

    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;
    void ApplyToPixel(TColor32& pixel) const override;

private:
    int FDepth = 35;
};

void RegisterColorEffects();

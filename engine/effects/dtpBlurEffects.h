#pragma once
// The blur or glow: the shape replaced by a soft silhouette of itself in one colour.

#include "engine/dtpEffectShape.h"
#include "platform/Colors.h"

class TdtpBlurEffect : public TdtpEffect {
public:
    TdtpBlurEffect() = default;

    static const char* StaticClassName() { return "TdtpBlurEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    // Factor on the shape's alpha.
    float OIntensity() const { return FOIntensity; }
    // Blur radius in mm.
    float OBlur() const { return FOBlur; }
    void SetOBlur(float value);
    TColor OColor() const { return FOColor; }
    void SetOColor(TColor value);

    // Kept and stored with the effect, but they take no part in its drawing or its margins; they change only
    // through XML.
    float DeltaX() const { return FDeltaX; }
    float DeltaY() const { return FDeltaY; }
    float Intensity() const { return FIntensity; }
    float Blur() const { return FBlur; }
    TColor Color() const { return FColor; }

    void Apply(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    bool RunsOnAWindow() const override { return true; }
    void AdjustMargins(float& left, float& top, float& right, float& bottom) const override;
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

private:
    float FDeltaX = 2.0f;
    float FDeltaY = 1.0f;
    float FIntensity = 0.7f;
    float FOIntensity = 0.7f;
    float FBlur = 1.5f;
    float FOBlur = 1.0f;
    TColor FColor = clBlack;
    TColor FOColor = clBlue;
};

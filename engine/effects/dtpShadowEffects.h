#pragma once
// The drop shadow: a soft copy of the shape's silhouette in one colour, offset and laid under the shape.

#include "engine/dtpEffectShape.h"
#include "platform/Colors.h"

class TdtpShadowEffect : public TdtpEffect {
public:
    TdtpShadowEffect() = default;

    static const char* StaticClassName() { return "TdtpShadowEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    // Offset of the shadow in mm, positive to the right and downwards.
    float DeltaX() const { return FDeltaX; }
    void SetDeltaX(float value);
    float DeltaY() const { return FDeltaY; }
    void SetDeltaY(float value);
    // Factor on the shape's alpha; above 1 the shadow turns opaque inside the silhouette sooner.
    float Intensity() const { return FIntensity; }
    void SetIntensity(float value);
    // Blur radius in mm.
    float Blur() const { return FBlur; }
    void SetBlur(float value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);

    void Apply(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    bool RunsOnAWindow() const override { return true; }
    void AdjustMargins(float& left, float& top, float& right, float& bottom) const override;
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

private:
    float FDeltaX = 2.0f;
    float FDeltaY = 1.0f;
    float FIntensity = 0.7f;
    float FBlur = 1.5f;
    TColor FColor = clBlack;
};

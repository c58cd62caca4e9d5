#pragma once
// A plate and a frame line behind the shape: a rectangle, square or with rounded corners, around the shape's
// box at a given spacing, filled with the plate colour and stroked with the frame colour.

#include "engine/dtpEffectShape.h"
#include "platform/Colors.h"

class TdtpFrameEffect : public TdtpEffect {
public:
    TdtpFrameEffect() = default;

    static const char* StaticClassName() { return "TdtpFrameEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    // Opacity of the plate (0 draws none) and its colour; they change only through XML.
    int FillAlpha() const { return FFillAlpha; }
    TColor FillColor() const { return FFillColor; }
    // Width of the frame line in mm: 0 draws a one-pixel hairline, a negative width no line.
    float FrameWidth() const { return FFrameWidth; }
    void SetFrameWidth(float value);
    // Corner radius in mm, at most half the box's smaller side; 0 or less gives square corners.
    float FrameRadius() const { return FFrameRadius; }
    void SetFrameRadius(float value);
    // Distance in mm from the shape's box to the frame's contour.
    float FrameSpacing() const { return FFrameSpacing; }
    void SetFrameSpacing(float value);
    TColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor value);

    void Apply(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    // The plate is placed through the owner's render transform, which knows where a clipped cache lies.
    bool RunsOnAWindow() const override { return true; }
    void AdjustMargins(float& left, float& top, float& right, float& bottom) const override;
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

private:
    int FFillAlpha = 255;
    TColor FFillColor = clWhite;
    float FFrameWidth = 1.0f;
    float FFrameRadius = 0;
    float FFrameSpacing = 2.0f;
    TColor FFrameColor = clBlack;
};

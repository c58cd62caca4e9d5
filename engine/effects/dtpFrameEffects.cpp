#include "engine/effects/dtpFrameEffects.h"

#include <algorithm>
#include <memory>

#include "engine/shapes/dtpPolygonShape.h"
#include "imaging/dtpUtil.h"
#include "platform/AALines.h"
#include "platform/OutlineFill.h"
#include "platform/Raster2D.h"
#include "platform/XmlHelper.h"

namespace {

// Lengths read from a file are held to twice what the effect's panel offers (width 10 mm, spacing 20 mm,
// radius 25 mm), so a hostile file cannot make the margins, and so the render cache, huge.
constexpr float kMaxWidth = 20;
constexpr float kMaxSpacing = 40;
constexpr float kMaxRadius = 50;

}  // namespace

void TdtpFrameEffect::SetFrameWidth(float value)
{
    SetParameter(FFrameWidth, value, TMarginChange::Moves);
}

void TdtpFrameEffect::SetFrameRadius(float value)
{
    SetParameter(FFrameRadius, value);
}

void TdtpFrameEffect::SetFrameSpacing(float value)
{
    SetParameter(FFrameSpacing, value, TMarginChange::Moves);
}

void TdtpFrameEffect::SetFrameColor(TColor value)
{
    SetParameter(FFrameColor, value);
}

void TdtpFrameEffect::Apply(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    // The frame surrounds the owner's box, which it finds through the transform the owner was just drawn
    // with.
    const TdtpEffectShape* shape = Shape();
    if (!shape || bitmap.Empty()) return;
    const TAffineMatrix& m = shape->Transform();
    const float w = shape->DocWidth(), h = shape->DocHeight(), s = FFrameSpacing;

    ArrayOfArrayOfFPoint contours(1);
    // The corners are rounded by at most half the box's smaller side, not the plate's.
    const float r = std::min(FFrameRadius, std::min(w, h) / 2);
    if (r > 0)
        AddRoundRectContour(contours, -s, -s, w + 2 * s, h + 2 * s, r, r, static_cast<float>(m.A));
    else
        AddRectContour(contours, -s, -s, w + 2 * s, h + 2 * s);
    std::unique_ptr<TPolygon32> fill, outline;
    BuildContourPolygons(contours, m, fill, outline, FFrameWidth > 0, true, FFrameWidth);

    TBitmap32 plate(bitmap.Width(), bitmap.Height());
    plate.SetCombineMode(TCombineMode::cmMerge);
    if (FFillAlpha > 0)
        FillPolyPolygon(plate, fill->Lines, SetAlpha(Color32(FFillColor), static_cast<uint8_t>(FFillAlpha)),
                        fill->FillMode);
    const TColor32 frameColor = Color32(FFrameColor);
    if (FFrameWidth == 0) {
        for (const TArrayOfDoublePoint& line : fill->Lines) DrawAAPolyline(plate, line, frameColor, true);
    } else if (FFrameWidth > 0 && outline) {
        // A negative width builds no band: the plate stays without a line.
        FillPolyPolygon(plate, outline->Lines, frameColor, outline->FillMode);
    }
    MergeUnder(bitmap, plate, 255);
}

void TdtpFrameEffect::AdjustMargins(float& left, float& top, float& right, float& bottom) const
{
    // The margins are raised to the frame's reach, not grown by it: a shadow placed earlier shares the room.
    const float m = std::max(0.0f, FFrameWidth + FFrameSpacing + 0.5f);
    left = std::max(left, m);
    top = std::max(top, m);
    right = std::max(right, m);
    bottom = std::max(bottom, m);
}

void TdtpFrameEffect::LoadFromXml(pugi::xml_node node)
{
    TdtpEffect::LoadFromXml(node);
    FFillAlpha = std::clamp(xml::ReadInteger(node, "FillAlpha", 0), 0, 255);
    FFillColor = xml::ReadColor(node, "FillColor", clBlack);
    FFrameWidth = ReadEffectLength(node, "FrameWidth", kMaxWidth);
    FFrameSpacing = ReadEffectLength(node, "FrameSpacing", kMaxSpacing);
    FFrameRadius = ReadEffectLength(node, "FrameRadius", kMaxRadius);
    FFrameColor = xml::ReadColor(node, "FrameColor", clBlack);
}

void TdtpFrameEffect::SaveToXml(pugi::xml_node node) const
{
    TdtpEffect::SaveToXml(node);
    // A missing element reads as 0, so only a 0 is left out.
    xml::WriteInteger(node, "FillAlpha", FFillAlpha, 0);
    xml::WriteColor(node, "FillColor", ColorToRGB(FFillColor), clBlack);
    xml::WriteFloat(node, "FrameWidth", FFrameWidth, 0);
    xml::WriteFloat(node, "FrameSpacing", FFrameSpacing, 0);
    xml::WriteFloat(node, "FrameRadius", FFrameRadius, 0);
    xml::WriteColor(node, "FrameColor", ColorToRGB(FFrameColor), clBlack);
}

#include "engine/effects/dtpBlurEffects.h"

#include <algorithm>

#include "engine/effects/PlanePasses.h"
#include "imaging/BoxBlur.h"
#include "imaging/dtpUtil.h"
#include "platform/XmlHelper.h"

namespace {

// Lengths read from a file are held to twice what the effect's panel offers (blur 15 mm; the stored-only
// offsets +-20 mm), so a hostile file cannot make the margins, and so the render cache, huge.
constexpr float kMaxOffset = 40;
constexpr float kMaxBlur = 30;
// From 255 on every alpha above 0 is already opaque in the silhouette, so a larger factor changes nothing.
constexpr double kMaxIntensity = 255;

float ReadIntensity(pugi::xml_node node, std::string_view name)
{
    return static_cast<float>(std::clamp(xml::ReadFloat(node, name, 0), -kMaxIntensity, kMaxIntensity));
}

}  // namespace

void TdtpBlurEffect::SetOBlur(float value)
{
    SetParameter(FOBlur, value, TMarginChange::Moves);
}

void TdtpBlurEffect::SetOColor(TColor value)
{
    SetParameter(FOColor, value);
}

void TdtpBlurEffect::Apply(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    // The silhouette replaces the shape's own pixels, so the bitmap itself serves as the plane.
    const float factor = FOIntensity > 0 ? FOIntensity : 0.0f;
    AlphaToPlaneInPlace(bitmap, factor);
    GaussBlurPlane(bitmap, static_cast<float>(FOBlur * static_cast<double>(info.Scale)),
                   LargestPlaneWord(factor));
    PlaneToColorInPlace(bitmap, Color32(FOColor));
}

void TdtpBlurEffect::AdjustMargins(float& left, float& top, float& right, float& bottom) const
{
    const float m = std::max(0.0f, 1.5f * FOBlur);
    left += m;
    top += m;
    right += m;
    bottom += m;
}

void TdtpBlurEffect::LoadFromXml(pugi::xml_node node)
{
    TdtpEffect::LoadFromXml(node);
    FDeltaX = ReadEffectLength(node, "DeltaX", kMaxOffset);
    FDeltaY = ReadEffectLength(node, "DeltaY", kMaxOffset);
    FIntensity = ReadIntensity(node, "Intensity");
    FBlur = ReadEffectLength(node, "Blur", kMaxBlur);
    FColor = xml::ReadColor(node, "Color", clBlack);
    FOIntensity = ReadIntensity(node, "OIntensity");
    FOBlur = ReadEffectLength(node, "OBlur", kMaxBlur);
    FOColor = xml::ReadColor(node, "OColor", clBlack);
}

void TdtpBlurEffect::SaveToXml(pugi::xml_node node) const
{
    TdtpEffect::SaveToXml(node);
    // A missing element reads as 0, so only a 0 is left out.
    xml::WriteFloat(node, "DeltaX", FDeltaX, 0);
    xml::WriteFloat(node, "DeltaY", FDeltaY, 0);
    xml::WriteFloat(node, "Intensity", FIntensity, 0);
    xml::WriteFloat(node, "Blur", FBlur, 0);
    xml::WriteColor(node, "Color", ColorToRGB(FColor), clBlack);
    xml::WriteFloat(node, "OIntensity", FOIntensity, 0);
    xml::WriteFloat(node, "OBlur", FOBlur, 0);
    xml::WriteColor(node, "OColor", ColorToRGB(FOColor), clBlack);
}

#include "engine/effects/dtpShadowEffects.h"

#include <algorithm>

#include "engine/effects/PlanePasses.h"
#include "imaging/BoxBlur.h"
#include "imaging/dtpUtil.h"
#include "platform/Rounding.h"
#include "platform/XmlHelper.h"

namespace {

// Lengths read from a file are held to twice what the effect's panel offers (offsets +-20 mm, blur 15 mm),
// which keeps the margins, and so the render cache, of a hostile file within reason.
constexpr float kMaxOffset = 40;
constexpr float kMaxBlur = 30;
// From 255 on every alpha above 0 already gives an opaque shadow, so a larger factor changes nothing.
constexpr double kMaxIntensity = 255;

}  // namespace

void TdtpShadowEffect::SetDeltaX(float value)
{
    SetParameter(FDeltaX, value, TMarginChange::Moves);
}

void TdtpShadowEffect::SetDeltaY(float value)
{
    SetParameter(FDeltaY, value, TMarginChange::Moves);
}

void TdtpShadowEffect::SetIntensity(float value)
{
    SetParameter(FIntensity, value);
}

void TdtpShadowEffect::SetBlur(float value)
{
    SetParameter(FBlur, value, TMarginChange::Moves);
}

void TdtpShadowEffect::SetColor(TColor value)
{
    SetParameter(FColor, value);
}

void TdtpShadowEffect::Apply(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    if (bitmap.Empty()) return;
    const double s = info.Scale;
    // The plane outlives the run: each slider step would otherwise map, fault in and copy a buffer the
    // size of the render cache.
    TScratchPlane scratch;
    TBitmap32& plane = scratch.Plane();
    // The margins keep every edge of the cache transparent, so what the shift carries across a row end is 0.
    const int64_t shift = int64_t{RoundToInt(FDeltaY * s)} * bitmap.Width() + RoundToInt(FDeltaX * s);
    const float factor = FIntensity > 0 ? FIntensity : 0.0f;
    AlphaToShiftedPlane(bitmap, plane, factor, shift);
    GaussBlurPlane(plane, static_cast<float>(FBlur * s), LargestPlaneWord(factor));
    MergePlaneUnder(bitmap, plane, Color32(FColor));
}

void TdtpShadowEffect::AdjustMargins(float& left, float& top, float& right, float& bottom) const
{
    const float b = 1.5f * FBlur;
    left += std::max(0.0f, b - FDeltaX);
    right += std::max(0.0f, b + FDeltaX);
    top += std::max(0.0f, b - FDeltaY);
    bottom += std::max(0.0f, b + FDeltaY);
}

void TdtpShadowEffect::LoadFromXml(pugi::xml_node node)
{
    TdtpEffect::LoadFromXml(node);
    FDeltaX = ReadEffectLength(node, "DeltaX", kMaxOffset);
    FDeltaY = ReadEffectLength(node, "DeltaY", kMaxOffset);
    FIntensity =
        static_cast<float>(std::clamp(xml::ReadFloat(node, "Intensity", 0), -kMaxIntensity, kMaxIntensity));
    FBlur = ReadEffectLength(node, "Blur", kMaxBlur);
    FColor = xml::ReadColor(node, "Color", clBlack);
}

void TdtpShadowEffect::SaveToXml(pugi::xml_node node) const
{
    TdtpEffect::SaveToXml(node);
    // A missing element reads as 0, so only a 0 is left out.
    xml::WriteFloat(node, "DeltaX", FDeltaX, 0);
    xml::WriteFloat(node, "DeltaY", FDeltaY, 0);
    xml::WriteFloat(node, "Intensity", FIntensity, 0);
    xml::WriteFloat(node, "Blur", FBlur, 0);
    xml::WriteColor(node, "Color", ColorToRGB(FColor), clBlack);
}

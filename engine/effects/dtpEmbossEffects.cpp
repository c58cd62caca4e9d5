#include "engine/effects/dtpEmbossEffects.h"

#include "platform/XmlHelper.h"

void TdtpEmbossEffect::SetEmboss(int value)
{
    if (value == FEmboss) return;
    BeforeChange();
    RecordUndo();
    FEmboss = value;
    Changed();
}

namespace {

inline TColor32 Relit(TColor32 c, TColor32 n)
{
    TColor32 result = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t cc = (c >> shift) & 0xFF;
        const uint32_t nc = (n >> shift) & 0xFF;
        result |= (((255 - nc) + cc) >> 1) << shift;
    }
    return result;
}

}  // namespace

void TdtpEmbossEffect::Apply(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    const int64_t w = bitmap.Width();
    const int64_t n = bitmap.PixelCount();
    const int64_t last = n - w;  // the last row stays as it is
    if (last <= 0) return;
    const int64_t d = w + FEmboss;
    TColor32* bits = bitmap.Bits();
    const auto relight = [&](int64_t i) {
        const TColor32 c = bits[i];
        if ((c >> 24) == 0) return;
        const int64_t j = i + d;
        bits[i] = Relit(c, j >= 0 && j < n ? bits[j] : 0);
    };
    // The neighbour of pixel i is pixel i + d. Walking away from the neighbours (forwards when they lie
    // ahead, backwards when behind) reads every one of them before it changes: the result is that of the
    // untouched picture without a copy of it.
    if (d >= 0) {
        for (int64_t i = 0; i < last; ++i) relight(i);
    } else {
        for (int64_t i = last - 1; i >= 0; --i) relight(i);
    }
}

void TdtpEmbossEffect::LoadFromXml(pugi::xml_node node)
{
    TdtpEffect::LoadFromXml(node);
    FEmboss = xml::ReadInteger(node, "Emboss", 0);
}

void TdtpEmbossEffect::SaveToXml(pugi::xml_node node) const
{
    TdtpEffect::SaveToXml(node);
    xml::WriteInteger(node, "Emboss", FEmboss, 0);
}

void RegisterEmbossEffect()
{
    RegisterEffectClass<TdtpEmbossEffect>(1);
}

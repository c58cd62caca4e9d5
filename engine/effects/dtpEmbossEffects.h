#pragma once
// Emboss: every pixel is relit from the pixel one row down and Emboss pixels to the right, so flat areas turn
// mid grey and edges light up or darken by their direction.

#include <string>

#include "engine/dtpEffectShape.h"

class TdtpEmbossEffect : public TdtpEffect {
public:
    static const char* StaticClassName() { return "TdtpEmbossEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    int Emboss() const { return FEmboss; }
    void SetEmboss(int value);

    // Each pixel with some alpha but those of the last row: channel c := ((255 - n) + c) shr 1 with n the
    // neighbour's channel, alpha 255. The buffer is one line, so the neighbour runs on into the next row; it
    // is read as the picture was before the effect, and as transparent black where it lies outside the
    // buffer.
    void Apply(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

private:
    int FEmboss = 2;
};

void RegisterEmbossEffect();

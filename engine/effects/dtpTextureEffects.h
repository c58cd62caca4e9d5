#pragma once
// The texture fill: a picture of the document, tiled at its own print size from the shape's box corner or
// stretched over the box, laid over the shape's pixels by the replacement combination of the fills.

#include <string>
#include <vector>

#include "engine/effects/dtpGradientEffects.h"
#include "engine/resources/dtpBitmapResource.h"

class TdtpTextureEffect : public TdtpReplacementEffect {
public:
    TdtpTextureEffect();
    ~TdtpTextureEffect() override;
    static const char* StaticClassName() { return "TdtpTextureEffect"; }
    const char* ClassName() const override { return StaticClassName(); }

    // Shift of the tile grid in mm; tiled mode only.
    float OffsetX() const { return FOffsetX; }
    void SetOffsetX(float value);
    float OffsetY() const { return FOffsetY; }
    void SetOffsetY(float value);
    // Dots per mm at which the picture counts as printed at its natural size.
    float RenderDpm() const { return FRenderDpm; }
    void SetRenderDpm(float value) { FRenderDpm = value; }
    bool Tiled() const { return FTiled; }
    void SetTiled(bool value);
    // The picture; setting its bitmap changes the effect.
    TdtpBitmapResource& Texture() { return *FTexture; }

    void SetShape(TdtpEffectShape* shape) override;
    void Apply(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    void CollectArchiveNames(std::vector<std::string>& list) const override;
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

private:
    // The picture belongs to the document of the owner shape, which a shape may join after its effects.
    void FollowDocument() const;

    float FOffsetX = 0;
    float FOffsetY = 0;
    float FRenderDpm = 5.905512f;
    TResourcePtr<TdtpBitmapResource> FTexture;
    bool FTiled = true;
};

void RegisterTextureEffect();

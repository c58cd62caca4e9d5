#pragma once
// Vector clip art: an EMF or placeable WMF picture played into the shape's box through the canvas path. The
// shape can recolour the picture by drawing every line with its own Pen and filling every area with its own
// Brush, whatever pens and brushes the file selects.

#include <memory>

#include "engine/dtpEffectShape.h"
#include "engine/resources/dtpResource.h"
#include "platform/Metafile.h"

// The decoded form of a metafile resource's bytes: nothing for bytes that are no readable metafile.
class TMetafileObject : public TResourceObject {
public:
    explicit TMetafileObject(std::unique_ptr<TMetafile> metafile) : Metafile(std::move(metafile)) {}
    std::unique_ptr<TMetafile> Metafile;
};

class TdtpExposedMetafile : public TdtpEffectShape {
public:
    TdtpExposedMetafile();
    ~TdtpExposedMetafile() override;

    static const char* StaticClassName() { return "TdtpExposedMetafile"; }
    const char* ClassName() const override { return StaticClassName(); }

    bool OverrideBrush() const { return FOverrideBrush; }
    void SetOverrideBrush(bool value);
    bool OverridePen() const { return FOverridePen; }
    void SetOverridePen(bool value);
    const TMetafileBrush& Brush() const { return FBrush; }
    void SetBrush(const TMetafileBrush& value);
    const TMetafilePen& Pen() const { return FPen; }
    void SetPen(const TMetafilePen& value);
    TdtpResource& Image() { return *FImage; }

    // Image's file-loaded notification: a shape without a size takes the picture's, at 150 dots per inch,
    // and keeps its proportions from then on.
    void MetafileLoaded();
    // Plays one record with the overrides in force.
    virtual void PlayRecord(TMetafileDC& dc, const TMetafileRecord& record);

    void CollectArchiveNames(std::vector<std::string>& list) const override;
    void SetDocument(TdtpDocument* document) override;
    bool NeedsCanvas() const override { return true; }
    void PaintOnCanvas(TCanvas& canvas, const TdtpRenderInfo& info) override;
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

private:
    // Pen or Brush changed.
    void StyleChanged();

    bool FOverrideBrush = false;
    bool FOverridePen = false;
    TMetafileBrush FBrush;
    TMetafilePen FPen;
    TResourcePtr<TdtpResource> FImage;
};

#pragma once
// Picture shapes. A bitmap shape shows one picture stretched into its box, under its effect chain like any
// other shape. A snap bitmap is a picture frame: empty, it shows a white frame with a caption; when a picture
// arrives it takes the picture's proportions, keeping its area and its centre.

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/dtpEffectShape.h"
#include "engine/resources/dtpBitmapResource.h"
#include "imaging/DrawPicture.h"

class TdtpBitmapShape : public TdtpEffectShape {
public:
    TdtpBitmapShape();
    ~TdtpBitmapShape() override;

    static const char* StaticClassName() { return "TdtpBitmapShape"; }
    const char* ClassName() const override { return StaticClassName(); }

    // The picture; its bytes live in the archive of the shape's document.
    TdtpBitmapResource& Image() const { return *FImage; }

    // Sizes the box to the picture at 150 dpi and locks its aspect; nothing without a picture.
    virtual void SizeToImage();
    // The picture changed: the shape renders anew.
    virtual void ImageChanged();

    void CollectArchiveNames(std::vector<std::string>& list) const override;
    int GetResourceStorage() const override;
    void SetResourceStorage(int storage) override;
    void SetDocument(TdtpDocument* document) override;
    void PaintContent(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    void LoadFromXml(pugi::xml_node node) override;
    void SaveToXml(pugi::xml_node node) const override;

private:
    TResourcePtr<TdtpBitmapResource> FImage;
    // Whether the decoded picture has no transparent pixel; found once per picture, since the picture only
    // changes through the resource's change notification.
    std::optional<bool> FOpaque;
};

class TdtpSnapBitmap : public TdtpBitmapShape {
public:
    TdtpSnapBitmap();

    static const char* StaticClassName() { return "TdtpSnapBitmap"; }
    const char* ClassName() const override { return StaticClassName(); }

    // The white frame and the caption shown while there is no picture (none when they were removed).
    TdtpShape* GetFrameShape() const;
    TdtpShape* GetCaptionShape() const;
    void SetFrameVisible(bool value);

    // Shows the frame only without a picture; with one, takes its proportions around the same centre and
    // keeps the area.
    void SizeToImage() override;
    // The frame and the caption are part of the picture frame: a click on them finds the snap bitmap.
    bool FindShapeAt(TPoint p, TdtpShape*& shape) override;
};

void RegisterBitmapShapes();

/*
 * Implements the two picture shapes on top of a bitmap resource that each shape creates for
 * itself. The resource reports back through two callbacks: a finished load sizes the shape to the
 * picture, and any change drops the cached opacity and asks for a new render. Painting locks the
 * decoded picture only for the draw and works out opacity on the first paint after each change.
 * Before the resource reads or writes anything, it is pointed at the shape's document. The snap
 * bitmap reshapes its box around the same centre and area, and shows its frame children only while
 * there is no picture.
 */
#include "engine/shapes/dtpBitmapShape.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/shapes/dtpPlaceHolder.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/XmlHelper.h"

// ---- TdtpBitmapShape ----

TdtpBitmapShape::TdtpBitmapShape() : FImage(MakeResource<TdtpBitmapResource>())
{
    FCursor = crDtpCrossImage;
    // Both callbacks capture this, so the destructor clears them before the shape goes away.
    FImage->OnLoaded = [this](TdtpResource*) { SizeToImage(); };
    FImage->OnChange = [this](TdtpResource*) { ImageChanged(); };
}

TdtpBitmapShape::~TdtpBitmapShape()
{
    FImage->OnLoaded = nullptr;
    FImage->OnChange = nullptr;
}

void TdtpBitmapShape::SizeToImage()
{
    int width = 0, height = 0;
    {
        const TLockedResource<TBitmap32> picture = FImage->Bitmap();
        if (!picture || picture->Empty()) return;
        width = picture->Width();
        height = picture->Height();
    }
    // At 150 dpi a picture 1500 pixels wide gives 1500 / 5.9055 = 254 mm.
    SetDocWidth(static_cast<float>(width / kPicturePixelsPerMm));
    SetDocHeight(static_cast<float>(height / kPicturePixelsPerMm));
    LockAspect();
    RecalculateTree();
}

void TdtpBitmapShape::ImageChanged()
{
    // An empty optional makes the next paint test the new picture for transparency again.
    FOpaque.reset();
    InvalidateRender();
}

void TdtpBitmapShape::CollectArchiveNames(std::vector<std::string>& list) const
{
    TdtpEffectShape::CollectArchiveNames(list);
    FImage->CollectArchiveNames(list);
}

int TdtpBitmapShape::GetResourceStorage() const
{
    return FImage->Storage();
}

void TdtpBitmapShape::SetResourceStorage(int storage)
{
    // Values outside rsNone..rsEmbedded are ignored instead of being cast into the enum.
    if (storage < rsNone || storage > rsEmbedded) return;
    FImage->SetStorage(static_cast<TdtpResourceStorage>(storage));
}

void TdtpBitmapShape::SetDocument(TdtpDocument* document)
{
    TdtpEffectShape::SetDocument(document);
    if (FImage->Owner() != document) FImage->SetOwner(document);
}

void TdtpBitmapShape::PaintContent(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    // The picture stays locked only while it is drawn: the purge may drop it again right after.
    const TLockedResource<TBitmap32> picture = FImage->Bitmap();
    if (!picture || picture->Empty()) return;
    // The opacity test runs once per picture; ImageChanged resets it.
    if (!FOpaque) FOpaque = IsOpaquePicture(*picture);
    DrawPicture(bitmap, {RenderLeft(), RenderTop(), RenderRight(), RenderBottom()}, bitmap.BoundsRect(),
                *picture, info.Quality, *FOpaque);
}

void TdtpBitmapShape::LoadFromXml(pugi::xml_node node)
{
    TdtpEffectShape::LoadFromXml(node);
    // The owner is set before the Image node is read, so the resource loads against this shape's
    // document.
    if (FImage->Owner() != Document()) FImage->SetOwner(Document());
    if (const pugi::xml_node image = xml::FindChild(node, "Image")) FImage->LoadFromXml(image);
    // Drops any opacity cached for the picture that was shown before loading.
    ImageChanged();
}

void TdtpBitmapShape::SaveToXml(pugi::xml_node node) const
{
    TdtpEffectShape::SaveToXml(node);
    FImage->SaveToXml(node.append_child("Image"));
}

// ---- TdtpSnapBitmap ----

TdtpSnapBitmap::TdtpSnapBitmap()
{
    // GetFrameShape and GetCaptionShape read the frame at child 0 and the caption at child 1.
    AddPictureFrame(*this, 120, 80);
    FitToChildren();
}

TdtpShape* TdtpSnapBitmap::GetFrameShape() const
{
    return ShapeCount() > 0 ? GetShape(0) : nullptr;
}

TdtpShape* TdtpSnapBitmap::GetCaptionShape() const
{
    return ShapeCount() > 1 ? GetShape(1) : nullptr;
}

void TdtpSnapBitmap::SetFrameVisible(bool value)
{
    if (TdtpShape* frame = GetFrameShape()) frame->SetVisible(value);
    if (TdtpShape* caption = GetCaptionShape()) caption->SetVisible(value);
}

void TdtpSnapBitmap::SizeToImage()
{
    int width = 0, height = 0;
    {
        const TLockedResource<TBitmap32> picture = Image().Bitmap();
        if (picture) {
            width = picture->Width();
            height = picture->Height();
        }
    }
    // Picture 400x200 in a 100x100 box: k = sqrt(80000 / 10000) = 2.83, giving 141.4x70.7 (area
    // still 10000), and the left edge moves by (100 - 141.4) / 2 = -20.7.
    SetFrameVisible(width == 0 || height == 0);
    const double pictureArea = double{1} * width * height;
    const double boxArea = double{DocWidth()} * DocHeight();
    // The negated test also rejects NaN; a missing picture or a zero-sized box leaves the bounds
    // alone once the frame visibility is set.
    if (!(pictureArea > 0 && boxArea > 0)) return;
    const double k = std::sqrt(pictureArea / boxArea);
    const double newWidth = width / k, newHeight = height / k;
    SetDocBounds(static_cast<float>(DocLeft() + (DocWidth() - newWidth) / 2),
                 static_cast<float>(DocTop() + (DocHeight() - newHeight) / 2), static_cast<float>(newWidth),
                 static_cast<float>(newHeight));
    LockAspect();
    RecalculateTree();
}

bool TdtpSnapBitmap::FindShapeAt(TPoint p, TdtpShape*& shape)
{
    const bool found = TdtpBitmapShape::FindShapeAt(p, shape);
    // Any hit on a child is reported as this snap bitmap; the found flag passes through unchanged.
    if (shape) shape = this;
    return found;
}

void RegisterBitmapShapes()
{
    RegisterShapeClass<TdtpBitmapShape>();
    RegisterShapeClass<TdtpSnapBitmap>();
}

/*
 * Implements a shape that plays a metafile resource and can swap the file's own pen and brush for
 * replacements. The resource gets a decode callback that turns its stored bytes into a metafile
 * object. When the first load finishes, a shape that has no size yet is sized at 150 dpi, and any
 * change to the resource triggers a new render. Painting locks the decoded object and plays it
 * record by record through PlayRecord, which installs the replacements. The XML form carries the
 * image, the two override flags and, only when a flag is set, the pen or the brush with its
 * pattern bitmap; values read back are checked against their ranges.
 */
#include "engine/shapes/dtpExposedMetafile.h"

#include <algorithm>
#include <vector>

#include "imaging/XmlBitmaps.h"
#include "platform/Canvas.h"
#include "platform/XmlHelper.h"

namespace {

// Pixels per millimetre at 150 dots per inch: the size a new shape takes from its picture.
constexpr double kPixelsPerMm = 5.905511811;
// Pen widths a file may give the replacement pen, in the picture's logical units.
constexpr int kMaxPenWidth = 10000;

std::unique_ptr<TResourceObject> DecodeMetafile(TStream& data)
{
    // The stream is rewound first, so decoding always starts at byte 0, wherever the stream was
    // left.
    data.SetPosition(0);
    const std::vector<uint8_t> bytes = data.ReadRemaining();
    try {
        // On EMetafileError the object is null, and MetafileOf then yields null for both sizing
        // and painting.
        return std::make_unique<TMetafileObject>(std::make_unique<TMetafile>(bytes));
    } catch (const EMetafileError&) {
        // A file that is no readable metafile draws nothing and sizes nothing.
        return nullptr;
    }
}

const TMetafile* MetafileOf(const TLockedResource<TResourceObject>& object)
{
    // The dynamic_cast yields null both for an empty lock and for an object that is not a
    // metafile.
    const auto* metafile = dynamic_cast<const TMetafileObject*>(object.get());
    return metafile ? metafile->Metafile.get() : nullptr;
}

}  // namespace

TdtpExposedMetafile::TdtpExposedMetafile() : FImage(MakeResource<TdtpResource>())
{
    // This callback captures nothing, so the destructor has no need to clear it, unlike the other
    // two.
    FImage->OnLoadObject = [](TdtpResource* sender, std::unique_ptr<TResourceObject>& object) {
        object = DecodeMetafile(sender->Data());
    };
    FImage->OnLoaded = [this](TdtpResource*) { MetafileLoaded(); };
    FImage->OnChange = [this](TdtpResource*) { InvalidateRender(); };
}

TdtpExposedMetafile::~TdtpExposedMetafile()
{
    FImage->OnLoaded = nullptr;
    FImage->OnChange = nullptr;
}

void TdtpExposedMetafile::SetOverrideBrush(bool value)
{
    // An unchanged value returns early, with no recalculation or change notice.
    if (value == FOverrideBrush) return;
    FOverrideBrush = value;
    RecalculateTree();
    Changed();
}

void TdtpExposedMetafile::SetOverridePen(bool value)
{
    if (value == FOverridePen) return;
    FOverridePen = value;
    RecalculateTree();
    Changed();
}

void TdtpExposedMetafile::SetBrush(const TMetafileBrush& value)
{
    // Unlike the flag setters, this does not compare with the old value; every call notifies.
    FBrush = value;
    StyleChanged();
}

void TdtpExposedMetafile::SetPen(const TMetafilePen& value)
{
    FPen = value;
    StyleChanged();
}

void TdtpExposedMetafile::StyleChanged()
{
    RecalculateTree();
    Changed();
}

void TdtpExposedMetafile::MetafileLoaded()
{
    // Only a shape whose width and height are both zero takes the metafile's size, so a shape
    // loaded with saved bounds keeps them.
    if (DocWidth() != 0 || DocHeight() != 0) return;
    double width = 0, height = 0;
    {
        const TLockedResource<TResourceObject> object = FImage->LockedObject();
        const TMetafile* metafile = MetafileOf(object);
        if (!metafile) return;
        width = metafile->Width();
        height = metafile->Height();
    }
    SetDocWidth(static_cast<float>(width / kPixelsPerMm));
    SetDocHeight(static_cast<float>(height / kPixelsPerMm));
    LockAspect();
}

void TdtpExposedMetafile::PlayRecord(TMetafileDC& dc, const TMetafileRecord& record)
{
    // The replacements stay selected over the whole record, so every drawing record uses them, also after
    // the file selected objects of its own.
    dc.SetPenOverride(FOverridePen ? &FPen : nullptr);
    dc.SetBrushOverride(FOverrideBrush ? &FBrush : nullptr);
    dc.PlayRecord(record);
}

void TdtpExposedMetafile::PaintOnCanvas(TCanvas& canvas, const TdtpRenderInfo&)
{
    const TRect target{RenderLeft(), RenderTop(), RenderRight(), RenderBottom()};
    // The try also covers LockedObject, where bytes that cannot be read raise EResourceError.
    try {
        const TLockedResource<TResourceObject> object = FImage->LockedObject();
        const TMetafile* metafile = MetafileOf(object);
        if (!metafile) return;
        PlayMetafile(*metafile, canvas.Bitmap(), target,
                     [this](TMetafileDC& dc, const TMetafileRecord& record) { PlayRecord(dc, record); });
    } catch (const EResourceError&) {
        // Bytes that cannot be read (a missing file or stream) draw nothing.
    }
}

void TdtpExposedMetafile::CollectArchiveNames(std::vector<std::string>& list) const
{
    TdtpEffectShape::CollectArchiveNames(list);
    FImage->CollectArchiveNames(list);
}

void TdtpExposedMetafile::SetDocument(TdtpDocument* document)
{
    TdtpEffectShape::SetDocument(document);
    if (FImage->Owner() != document) FImage->SetOwner(document);
}

void TdtpExposedMetafile::SaveToXml(pugi::xml_node node) const
{
    TdtpEffectShape::SaveToXml(node);
    if (FImage->Owner() != Document()) FImage->SetOwner(Document());
    FImage->SaveToXml(node.append_child("Image"));
    xml::AddBool(node, "OverridePen", FOverridePen);
    // The Pen node is written only with the flag on, matching LoadFromXml, which reads it only
    // then.
    if (FOverridePen) {
        pugi::xml_node pen = node.append_child("Pen");
        xml::AddColor(pen, "Color", FPen.Color);
        xml::AddInteger(pen, "Mode", static_cast<int>(FPen.Mode));
        xml::AddInteger(pen, "Style", static_cast<int>(FPen.Style));
        xml::AddInteger(pen, "Width", FPen.Width);
    }
    xml::AddBool(node, "OverrideBrush", FOverrideBrush);
    if (FOverrideBrush) {
        pugi::xml_node brush = node.append_child("Brush");
        xml::AddColor(brush, "Color", FBrush.Color);
        xml::AddInteger(brush, "Style", static_cast<int>(FBrush.Style));
        // The pattern goes on the shape's own node rather than under Brush, which is where
        // LoadFromXml reads it from.
        WriteBitmapToXml(node, "BrushBitmap", FBrush.Bitmap.get());
    }
}

void TdtpExposedMetafile::LoadFromXml(pugi::xml_node node)
{
    TdtpEffectShape::LoadFromXml(node);
    if (FImage->Owner() != Document()) FImage->SetOwner(Document());
    if (const pugi::xml_node image = xml::FindChild(node, "Image")) FImage->LoadFromXml(image);

    // The flag is set first because the branch below tests FOverridePen.
    SetOverridePen(xml::ReadBool(node, "OverridePen", false));
    if (FOverridePen) {
        // Values outside the class library's ranges read as its defaults.
        const pugi::xml_node pen = xml::FindChild(node, "Pen");
        TMetafilePen value;
        value.Color = xml::ReadColor(pen, "Color", MakeTColor(0));
        const int mode = xml::ReadInteger(pen, "Mode", 4);
        // A mode of 20 or -1 becomes 4, and a style outside 0..6 becomes 0.
        value.Mode = static_cast<TPenMode>(mode >= 0 && mode <= 15 ? mode : 4);
        const int style = xml::ReadInteger(pen, "Style", 0);
        value.Style = static_cast<TPenStyle>(style >= 0 && style <= 6 ? style : 0);
        // A width of -3 reads as 0, and 50000 reads as 10000.
        value.Width = std::clamp(xml::ReadInteger(pen, "Width", 1), 0, kMaxPenWidth);
        SetPen(value);
    }
    SetOverrideBrush(xml::ReadBool(node, "OverrideBrush", false));
    if (FOverrideBrush) {
        const pugi::xml_node brush = xml::FindChild(node, "Brush");
        TMetafileBrush value;
        value.Color = xml::ReadColor(brush, "Color", MakeTColor(0xFFFFFF));
        const int style = xml::ReadInteger(brush, "Style", 0);
        value.Style = static_cast<TBrushStyle>(style >= 0 && style <= 7 ? style : 0);
        auto pattern = std::make_shared<TBitmap32>();
        try {
            // A missing or empty pattern leaves value.Bitmap unset, so the brush stays plain.
            if (ReadBitmapFromXml(node, "BrushBitmap", *pattern) && !pattern->Empty()) value.Bitmap = pattern;
        } catch (const EFormatError&) {
            // A pattern that does not decode leaves the brush plain.
        }
        SetBrush(value);
    }
}

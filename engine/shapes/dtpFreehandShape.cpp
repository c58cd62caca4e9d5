#include "engine/shapes/dtpFreehandShape.h"

#include <string_view>
#include <vector>

#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/Exceptions.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

namespace {

// Points nearer than this (in mm, squared) to the last one add nothing to a stroke.
constexpr float kMinStepSquared = 0.25f;

// Ends the drawing's undo group, which BeginEdit opened and then let the document's updates go.
void CloseDrawingGroup(TdtpDocument& document)
{
    document.BeginUpdate();
    document.EndUndo();
}

}  // namespace

TdtpFreehandShape::TdtpFreehandShape()
{
    SetStorePoints(true);
    SetIsClosed(false);
    SetUseFill(false);
}

// ---- Points -----------------------------------------------------------------------------------------------

void TdtpFreehandShape::NewContour()
{
    // A contour of one point or none is no stroke yet: the next stroke takes its place.
    ArrayOfArrayOfFPoint& contours = Contours();
    if (!contours.empty() && contours.back().size() < 2)
        contours.back().clear();
    else
        TdtpPolygonShape::NewContour();
}

void TdtpFreehandShape::AddStrokePoint(TFloatPoint point)
{
    AddPoint(point);
    FitBoundsToPoints();
    if (NeedsBitmap()) {
        InvalidateRender();
    } else {
        // The points may reach beyond the box; the drawn area follows them.
        UpdateMargins();
        Repaint();
    }
}

void TdtpFreehandShape::FitBoundsToPoints()
{
    const TFloatRect r = GetPointBounds();
    if (!(r.Right > r.Left && r.Bottom > r.Top)) return;
    // The box's new corner in the parent, turned with the shape, so that a rotated drawing stays in place.
    const TFloatPoint corner = ShapeToDoc({r.Left, r.Top});
    OffsetPoints(-r.Left, -r.Top);
    FLastPoint = {FLastPoint.X - r.Left, FLastPoint.Y - r.Top};
    // The edit's one "Contours" record brings back box and points together; records of the box alone would
    // rescale the points when they are undone.
    DisableUndo();
    FKeepPoints = true;
    try {
        SetDocBounds(corner.X, corner.Y, r.Right - r.Left, r.Bottom - r.Top);
    } catch (...) {
        FKeepPoints = false;
        EnableUndo();
        throw;
    }
    FKeepPoints = false;
    EnableUndo();
}

void TdtpFreehandShape::SetDocSize(float width, float height)
{
    if (FKeepPoints)
        TdtpEffectShape::SetDocSize(width, height);
    else
        TdtpPolygonShape::SetDocSize(width, height);
}

void TdtpFreehandShape::DropShortContours()
{
    ArrayOfArrayOfFPoint& contours = Contours();
    while (!contours.empty() && contours.back().size() < 2) contours.pop_back();
    if (contours.empty()) {
        ClearPoints();
        return;
    }
    // A dropped point may have widened the box.
    FitBoundsToPoints();
}

// ---- In-place editing -------------------------------------------------------------------------------------

TFloatPoint TdtpFreehandShape::ClientToShape(TPoint p) const
{
    return ScreenToShape({static_cast<float>(p.X), static_cast<float>(p.Y)});
}

void TdtpFreehandShape::FinishEdit(bool accept)
{
    // The document ends its editing mode, which calls EndEdit; a shape edited on its own ends directly.
    if (TdtpDocument* document = Document(); document && document->EditedShape() == this)
        document->EndShapeEdit(accept);
    else
        EndEdit(accept);
}

void TdtpFreehandShape::BeginEdit()
{
    if (FEditOpen) return;
    FDrawing = false;
    FEditStart = ContoursText();
    FEditOpen = Document() != nullptr;
    // The whole drawing, from here to EndEdit, is one undo step. The group holds the document's updates
    // too; each stroke is shown as it is drawn, so they are let go until the group closes.
    BeginUndo();
    if (FEditOpen) Document()->EndUpdate();
}

void TdtpFreehandShape::EndEdit(bool accept)
{
    FDrawing = false;
    TdtpDocument* document = Document();
    const bool groupOpen = FEditOpen && document;
    FEditOpen = false;
    // Short contours are dropped before the emptiness test: a drawing of lone clicks leaves no shape behind.
    if (accept) DropShortContours();
    if (groupOpen && ContoursText() != FEditStart) RecordUndo(0, "Contours", FEditStart);
    if ((!accept || IsEmpty()) && document) {
        TdtpShape* parent = Parent();
        // The shape is gone after this; only the document is used below.
        if (parent == document->CurrentPage())
            document->RemoveShape(this);
        else if (parent)
            parent->DeleteShape(parent->IndexOfShape(this));
        if (groupOpen) CloseDrawingGroup(*document);
        return;
    }
    Repaint();
    if (groupOpen) CloseDrawingGroup(*document);
}

void TdtpFreehandShape::EditMouseDown(TMouseButton button, TShiftState, TPoint p)
{
    if (button == mbRight) {
        FinishEdit(true);
        return;
    }
    FDrawing = true;
    FLastPoint = ClientToShape(p);
    NewContour();
    AddStrokePoint(FLastPoint);
}

void TdtpFreehandShape::EditMouseMove(TShiftState, TPoint p)
{
    if (!FDrawing) return;
    const TFloatPoint point = ClientToShape(p);
    const float dx = point.X - FLastPoint.X, dy = point.Y - FLastPoint.Y;
    if (dx * dx + dy * dy < kMinStepSquared) return;
    FLastPoint = point;
    AddStrokePoint(point);
}

void TdtpFreehandShape::EditMouseUp(TMouseButton, TShiftState, TPoint p)
{
    if (!FDrawing) return;
    const TFloatPoint point = ClientToShape(p);
    if (!(point == FLastPoint)) {
        FLastPoint = point;
        AddStrokePoint(point);
    }
    FDrawing = false;
    if (!Document()) return;
    if (FAutoRestart)
        NewContour();
    else
        FinishEdit(true);
}

void TdtpFreehandShape::EditKeyDown(int key, TShiftState)
{
    switch (key) {
        case kKeySpace:
            SetIsClosed(true);
            FinishEdit(true);
            break;
        case kKeyTab:
        case kKeyReturn:
        case kKeyExecute:
        case kKeyF2:
            FinishEdit(true);
            break;
        case kKeyEscape:
        case kKeyCancel:
            FinishEdit(false);
            break;
        default:
            break;
    }
}

void TdtpFreehandShape::PaintHandles(TdtpOverlayCanvas& canvas)
{
    if (Document() && Document()->IsEditing(this)) return;
    TdtpPolygonShape::PaintHandles(canvas);
}

// ---- Undo -------------------------------------------------------------------------------------------------

std::string TdtpFreehandShape::ContoursText() const
{
    const TFloatPoint box[2] = {{DocLeft(), DocTop()}, {DocWidth(), DocHeight()}};
    std::string text = FloatPointsToText(box);
    for (const ArrayOfFPoint& contour : Contours()) {
        text += '|';
        text += FloatPointsToText(contour);
    }
    return text;
}

void TdtpFreehandShape::SetPropertyByName(const std::string& name, const std::string& value)
{
    TdtpPolygonShape::SetPropertyByName(name, value);
    if (!SameText(name, "Contours")) return;
    // Read whole before anything changes: a damaged record changes nothing.
    std::string_view rest = value;
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t bar = rest.find('|');
        parts.push_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    const std::vector<TFloatPoint> box = TextToFloatPoints(parts[0]);
    if (box.size() != 2) throw EConvertError("'" + value + "' is not a valid drawing");
    ArrayOfArrayOfFPoint contours;
    for (size_t i = 1; i < parts.size(); ++i) contours.push_back(TextToFloatPoints(parts[i]));
    if (contours.empty()) contours.emplace_back();

    RecordUndo(0, "Contours", ContoursText());
    DisableUndo();
    FKeepPoints = true;
    try {
        SetDocBounds(box[0].X, box[0].Y, box[1].X, box[1].Y);
    } catch (...) {
        FKeepPoints = false;
        EnableUndo();
        throw;
    }
    FKeepPoints = false;
    EnableUndo();
    Contours() = std::move(contours);
    InvalidateRender();
    Changed();
}

// ---- XML --------------------------------------------------------------------------------------------------

void TdtpFreehandShape::SaveToXml(pugi::xml_node node) const
{
    TdtpPolygonShape::SaveToXml(node);
    xml::WriteBool(node, "AutoRestart", FAutoRestart, false);
}

void TdtpFreehandShape::LoadFromXml(pugi::xml_node node)
{
    TdtpPolygonShape::LoadFromXml(node);
    FAutoRestart = xml::ReadBool(node, "AutoRestart", false);
}

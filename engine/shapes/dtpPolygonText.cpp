// Polygon text: glyph outlines laid out in one run, bent by each subclass, filled and outlined.

#include "engine/shapes/dtpPolygonText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/dtpCommand.h"
#include "engine/dtpDocument.h"
#include "platform/OutlineFill.h"
#include "platform/PolygonOutline.h"
#include "platform/Raster2D.h"
#include "platform/Rounding.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

namespace {

// Outline widths beyond a metre (as the stored tenth) come only from damaged or hostile files.
constexpr double kMaxStoredOutlineWidth = 1000.0;

int32_t Saturate32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t RoundFixed(double v)
{
    return Saturate32(RoundHalfEven(v));
}

// Glyph outlines are stored flattened for the largest sizes they are drawn at (a curve piece every 20 font
// units): at small sizes many points fall within a fraction of a pixel of each other, and each costs the
// rasteriser an edge. Points that lie within this many device pixels of the line the outline would take
// without them are dropped before drawing; cairo flattens its curves to the same tolerance.
constexpr double kDeviceTolerance = 0.1;
// The longest run of points one kept edge may stand for; it bounds the work of checking a run.
constexpr size_t kMaxDroppedRun = 8;

// Whether every point of run lies within the tolerance of the edge from a to b: near the line through them
// and between their ends (so that a spike running out and back along one line is not taken for a straight
// edge). The run is given as offsets from a. Every point is tested, without an early exit: runs are short,
// and a loop free of branches costs less than the mispredicted exits it would save.
bool RunNearEdge(const TDoublePoint* run, size_t count, TDoublePoint a, TDoublePoint b)
{
    constexpr double tolerance2 = kDeviceTolerance * kDeviceTolerance;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    bool fits = true;
    if (length2 == 0) {
        for (size_t i = 0; i < count; ++i) fits &= run[i].X * run[i].X + run[i].Y * run[i].Y <= tolerance2;
        return fits;
    }
    const double limit = tolerance2 * length2;
    for (size_t i = 0; i < count; ++i) {
        const double along = run[i].X * dx + run[i].Y * dy;
        const double across = run[i].X * dy - run[i].Y * dx;
        fits &= (along >= 0) & (along <= length2) & (across * across <= limit);
    }
    return fits;
}

// Drops, in place, every point of the closed contour whose run between two kept points stays within the
// tolerance of the edge joining them. The first and last points stay.
void DropPointsWithinTolerance(TArrayOfDoublePoint& points)
{
    const size_t n = points.size();
    if (n < 4) return;
    // The points after the anchor as offsets from it, made once per anchor rather than once per edge tried.
    TDoublePoint run[kMaxDroppedRun];
    size_t kept = 1;     // points[0, kept) are final; points[kept - 1] is the anchor
    size_t anchor = 0;   // its index among the original points
    size_t offsets = 0;  // run[0, offsets) hold points[anchor + 1, anchor + 1 + offsets)
    for (size_t j = 2; j < n; ++j) {
        const TDoublePoint a = points[kept - 1];
        // points[j - 1] (not yet overwritten: kept <= j - 1) joins the run the edge to points[j] stands for.
        if (j - anchor <= kMaxDroppedRun) {
            run[offsets++] = {points[j - 1].X - a.X, points[j - 1].Y - a.Y};
            if (RunNearEdge(run, offsets, a, points[j])) continue;
        }
        points[kept++] = points[j - 1];
        anchor = j - 1;
        offsets = 0;
    }
    points[kept++] = points[n - 1];
    points.resize(kept);
}

// Undo recording stays off for as long as a scope lives, however it ends.
class TUndoOff {
public:
    explicit TUndoOff(TdtpShape& shape) : FShape(shape) { FShape.DisableUndo(); }
    ~TUndoOff() { FShape.EnableUndo(); }
    TUndoOff(const TUndoOff&) = delete;
    TUndoOff& operator=(const TUndoOff&) = delete;

private:
    TdtpShape& FShape;
};

// A finite float element, or def when it is missing or no finite number.
float ReadFinite(pugi::xml_node node, std::string_view name, float def)
{
    const double v = xml::ReadFloat(node, name, def);
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v)
                                                                                 : def;
}

// The single-precision value as the shortest decimal that reads back as it: the stored tenth of an outline
// width of 2 is written "0.2", not the digits of the nearest float.
double ShortestDecimal(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    double decimal = value;
    std::from_chars(buffer, result.ptr, decimal);
    return decimal;
}

}  // namespace

// ---- Fixed-point transform ----

int32_t FixedMul(int32_t a, int32_t b)
{
    return Saturate32((static_cast<int64_t>(a) * b) >> 16);
}

void TFixedTransform::Clear()
{
    for (auto& row : M) row = {0, 0, 0};
    for (int i = 0; i < 3; ++i) M[i][i] = kFixedOne;
}

TFixedPoint TFixedTransform::Transform(TFixedPoint p) const
{
    const auto row = [&](int i) {
        return Saturate32(static_cast<int64_t>(FixedMul(M[i][0], p.X)) + FixedMul(M[i][1], p.Y) + M[i][2]);
    };
    return {row(0), row(1)};
}

void TFixedTransform::Premultiply(const TFixedTransform& a)
{
    TFixedTransform result;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            int64_t sum = 0;
            for (int k = 0; k < 3; ++k) sum += FixedMul(a.M[i][k], M[k][j]);
            result.M[i][j] = Saturate32(sum);
        }
    M = result.M;
}

void TFixedTransform::Translate(int32_t dx, int32_t dy)
{
    TFixedTransform t;
    t.M[0][2] = dx;
    t.M[1][2] = dy;
    Premultiply(t);
}

void TFixedTransform::Rotate(int32_t cx, int32_t cy, double angle)
{
    const bool moved = cx != 0 || cy != 0;
    if (moved) Translate(-cx, -cy);
    const int32_t c = RoundFixed(std::cos(angle) * kFixedOne);
    const int32_t s = RoundFixed(std::sin(angle) * kFixedOne);
    TFixedTransform r;
    r.M[0][0] = c;
    r.M[0][1] = s;
    r.M[1][0] = -s;
    r.M[1][1] = c;
    Premultiply(r);
    if (moved) Translate(cx, cy);
}

// ---- Polygon text ----

TdtpPolygonText::TdtpPolygonText() = default;

TdtpPolygonText::~TdtpPolygonText()
{
    // The document's manager is still alive here: a document frees its pages before its fonts, and a shape
    // taken out of a document has let go of its font already.
    if (Document()) ReleaseFont();
}

bool TdtpPolygonText::FontIsHeld() const
{
    if (!FFont || !FFontOwner) return false;
    for (int i = 0; i < FFontOwner->Count(); ++i)
        if (FFontOwner->Fonts(i) == FFont) return true;
    return false;
}

void TdtpPolygonText::ReleaseFont()
{
    if (FontIsHeld()) {
        FFont->SetRefCount(FFont->RefCount() - 1);
        FFontOwner->PurgeUnusedFonts();
    }
    FFont = nullptr;
    FFontOwner = nullptr;
}

void TdtpPolygonText::AcquireFont()
{
    TdtpDocument* document = Document();
    if (!document) {
        ReleaseFont();
        return;
    }
    TdtpFontManager& manager = document->FontManager();
    if (FFontOwner != &manager) ReleaseFont();
    TdtpFont* old = FontIsHeld() ? FFont : nullptr;
    FFont = nullptr;
    FFontOwner = nullptr;
    try {
        FFont = manager.AcquireFont(GetFontName(), GetFontStyle(), old);
        if (FFont) FFontOwner = &manager;
    } catch (const std::exception&) {
        // No face at all for this name: the text keeps its last outlines and draws nothing new.
        FFont = nullptr;
    }
}

void TdtpPolygonText::BuildGlyphPolygons()
{
    if (!FontIsHeld()) AcquireFont();
    if (!FFont) return;
    FGlyphsStale = false;
    FDeviceContours.reset();
    FGlyphPolygon.Clear();
    TdtpFontRenderer renderer(FFont);
    renderer.Size = GetFontHeight();
    renderer.LetterSpacing = CharacterSpacing();
    renderer.MaxSegment = FSubdivide ? 1.0 : 0.0;
    renderer.Placements = &FPlacements;
    renderer.UseKerning = UseKerning();
    renderer.WordSpacing = WordSpacing();
    const std::u16string& text = Text();
    double width = 0, height = 0;
    try {
        renderer.TextToPolygons(text, FGlyphPolygon, 0, renderer.GetAscent(), 1);
        renderer.MeasureText(text, width, height);
    } catch (const ETextTooLarge&) {
        if (Document()) Document()->NoteLeftOut("texts too large", kTextTooLargeMessage);
        FGlyphPolygon.Clear();
        FPlacements.clear();
        width = height = 0;
    } catch (const std::exception&) {
        // A stored font whose face cannot be opened for a missing glyph: no text rather than half of it.
        FGlyphPolygon.Clear();
        FPlacements.clear();
        width = height = 0;
    }
    // Line breaks stand in the run with their advance; a face that maps no glyph to them would show its
    // missing-glyph box, so whatever outline they got is dropped.
    const size_t count = std::min(text.size(), FPlacements.size());
    for (size_t i = 0; i < count; ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        const TdtpGlyphPlacement& p = FPlacements[i];
        for (int line = p.FirstLine; line < p.FirstLine + p.LineCount && line < FGlyphPolygon.LineCount();
             ++line)
            if (line >= 0) FGlyphPolygon.Lines[static_cast<size_t>(line)].clear();
    }
    FTextWidth = std::isfinite(width) ? width : 0;
    FTextHeight = std::isfinite(height) ? height : 0;
    TransformPolygons(RoundHalfEven(FTextWidth * kFixedOne), RoundHalfEven(FTextHeight * kFixedOne));

    if (FNormalize) {
        bool any = false;
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        for (const auto& line : FGlyphPolygon.Lines)
            for (const TFixedPoint p : line) {
                if (!any) {
                    left = right = p.X;
                    top = bottom = p.Y;
                    any = true;
                }
                left = std::min(left, p.X);
                right = std::max(right, p.X);
                top = std::min(top, p.Y);
                bottom = std::max(bottom, p.Y);
            }
        FTextWidth = (static_cast<double>(right) - left) / kFixedOne;
        FTextHeight = (static_cast<double>(bottom) - top) / kFixedOne;
        if (left != 0 || top != 0)
            for (auto& line : FGlyphPolygon.Lines)
                for (TFixedPoint& p : line)
                    p = {Saturate32(int64_t{p.X} - left), Saturate32(int64_t{p.Y} - top)};
    }
    InvalidateRender();
}

void TdtpPolygonText::MeasureText(int charPos, int count, float& width, float& height)
{
    width = static_cast<float>(FTextWidth);
    height = static_cast<float>(FTextHeight);
}

void TdtpPolygonText::UpdateLayout()
{
    AcquireFont();
    TdtpTextBaseShape::UpdateLayout();
}

void TdtpPolygonText::RebuildLayout()
{
    TUndoOff undoOff(*this);
    AcquireFont();
    LayoutText();
    RecalculateTree();
}

void TdtpPolygonText::Loaded()
{
    TdtpTextBaseShape::Loaded();
    RebuildLayout();
}

void TdtpPolygonText::Pasted()
{
    TdtpTextBaseShape::Pasted();
    RebuildLayout();
}

void TdtpPolygonText::SetDocument(TdtpDocument* document)
{
    // The old document's fonts are let go while that document is certainly alive.
    if (document != Document()) ReleaseFont();
    TdtpTextBaseShape::SetDocument(document);
    UpdateLayout();
}

void TdtpPolygonText::MeasureSpanChars(TdtpTextSpan& span, double dpm)
{
    std::vector<TFloatPoint>& positions = CharPositionsForUpdate();
    const auto left = [&](int index) {
        return index >= 0 && static_cast<size_t>(index) < FPlacements.size()
                   ? static_cast<float>(FPlacements[static_cast<size_t>(index)].Left / 65536.0)
                   : 0.0f;
    };
    for (int i = 0; i < span.CharCount; ++i) {
        const int index = span.CharPos + i - 1;
        if (index >= 0 && static_cast<size_t>(index) < positions.size())
            positions[static_cast<size_t>(index)].X = left(index);
    }
    const int last = span.CharPos + span.CharCount - 2;
    const int after = span.CharPos + span.CharCount - 1;
    if (span.CharCount > 0 && after >= 0 && static_cast<size_t>(after) < positions.size() && last >= 0 &&
        static_cast<size_t>(last) < FPlacements.size())
        positions[static_cast<size_t>(after)].X =
            static_cast<float>(FPlacements[static_cast<size_t>(last)].Right / 65536.0);
}

std::shared_ptr<const TdtpPolygonText::TDeviceContours> TdtpPolygonText::DeviceContours(
    const TAffineMatrix& m)
{
    const auto same = [](const TAffineMatrix& a, const TAffineMatrix& b) {
        return a.A == b.A && a.B == b.B && a.C == b.C && a.D == b.D && a.E == b.E && a.F == b.F;
    };
    if (FDeviceContours && same(FDeviceContours->Transform, m)) return FDeviceContours;
    // Millimetres to pixels in doubles: 16.16 pixel coordinates would wrap around for large text at a high
    // zoom.
    auto device = std::make_shared<TDeviceContours>();
    device->Transform = m;
    TArrayOfArrayOfDoublePoint& contours = device->Contours;
    size_t count = 0;
    for (const auto& line : FGlyphPolygon.Lines) count += line.size() >= 3;
    contours.resize(count);
    size_t next = 0;
    for (const auto& line : FGlyphPolygon.Lines) {
        if (line.size() < 3) continue;
        TArrayOfDoublePoint& out = contours[next++];
        out.resize(line.size());
        for (size_t i = 0; i < line.size(); ++i) {
            const double x = line[i].X / 65536.0, y = line[i].Y / 65536.0;
            out[i] = {m.A * x + m.C * y + m.E, m.B * x + m.D * y + m.F};
        }
        DropPointsWithinTolerance(out);
        out.shrink_to_fit();
    }
    device->Box = OutlineBox(contours);
    FDeviceContours = std::move(device);
    return FDeviceContours;
}

void TdtpPolygonText::PrepareToPaint()
{
    if (FGlyphsStale) BuildGlyphPolygons();
    TdtpShape::PrepareToPaint();
}

void TdtpPolygonText::PaintContent(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    if (FGlyphsStale) BuildGlyphPolygons();
    const TAffineMatrix& m = Transform();
    // Held for the whole paint: a paint inside this one may replace the shape's own.
    const std::shared_ptr<const TDeviceContours> device = DeviceContours(m);
    const TArrayOfArrayOfDoublePoint& contours = device->Contours;
    if (contours.empty()) return;
    // The glyphs are filled once, and their outline's band once more.
    const int64_t units = TdtpPaintWork::FillUnits(contours, bitmap.Height()) * (FUseOutline ? 2 : 1);
    if (info.Work && !info.Work->TryTake(units)) {
        if (Document()) Document()->NoteLeftOut("shapes cut", kPaintWorkCutMessage);
        return;
    }
    FillOutlines(bitmap, contours, device->Box, Color32(GetFontColor()));
    if (!FUseOutline) return;
    // The stroke runs half its width on each side of the outline: the band is the outline grown by that
    // half. The pixel size of a millimetre is the length of the transform's x axis.
    const double grow = FOutlineWidth * std::hypot(m.A, m.B) * 0.5;
    if (!(grow > 0) || !std::isfinite(grow)) return;
    PolyPolygonFS(bitmap, GrowPolygon(PolygonOutline(contours, true), grow, 0.5), Color32(FOutlineColor),
                  TPolyFillMode::pfWinding);
}

void TdtpPolygonText::AdjustMargins(float& left, float& top, float& right, float& bottom) const
{
    // Glyphs may reach beyond the box (overhangs of italics, descenders of straight text), and the stroke
    // reaches half its width beyond the glyphs.
    bool any = false;
    double l = 0, t = 0, r = 0, b = 0;
    for (const auto& line : FGlyphPolygon.Lines)
        for (const TFixedPoint p : line) {
            const double x = p.X / 65536.0, y = p.Y / 65536.0;
            if (!any) {
                l = r = x;
                t = b = y;
                any = true;
            }
            l = std::min(l, x);
            r = std::max(r, x);
            t = std::min(t, y);
            b = std::max(b, y);
        }
    if (any) {
        const double grow = FUseOutline ? std::max<double>(FOutlineWidth, 0) * 0.5 : 0;
        left = std::max(left, static_cast<float>(grow - l));
        top = std::max(top, static_cast<float>(grow - t));
        right = std::max(right, static_cast<float>(r + grow - DocWidth()));
        bottom = std::max(bottom, static_cast<float>(b + grow - DocHeight()));
    }
    TdtpTextBaseShape::AdjustMargins(left, top, right, bottom);
}

// ---- Properties ----

void TdtpPolygonText::SetOutlineColor(TColor value)
{
    if (value == FOutlineColor) return;
    RecordUndoInteger(ckProperty, "OutlineColor", static_cast<int>(FOutlineColor));
    FOutlineColor = value;
    InvalidateRender();
    Changed();
}

void TdtpPolygonText::SetUseOutline(bool value)
{
    if (value == FUseOutline) return;
    RecordUndoBoolean(ckProperty, "UseOutline", FUseOutline);
    Repaint();
    FUseOutline = value;
    UpdateMargins();
    InvalidateRender();
    Changed();
}

void TdtpPolygonText::SetOutlineWidth(float value)
{
    if (!std::isfinite(value)) return;
    SetUniformCurbs(std::max(value * 0.5f, 0.1f));
    if (value == FOutlineWidth * 10) return;
    RecordUndoFloat(ckProperty, "OutlineWidth", FOutlineWidth * 10);
    Repaint();
    FOutlineWidth = value / 10;
    SetUniformCurbs(std::max(FOutlineWidth * 0.5f, 0.1f));
    UpdateMargins();
    InvalidateRender();
    Changed();
}

void TdtpPolygonText::SetTransformMethod(int value)
{
    const auto stored = static_cast<uint8_t>(value);
    if (stored == FTransformMethod) return;
    RecordUndoInteger(ckProperty, "TransformMethod", FTransformMethod);
    FTransformMethod = stored;
    FSubdivide = stored == 0;
    UpdateLayout();
}

void TdtpPolygonText::SetPropertyByName(const std::string& name, const std::string& value)
{
    TdtpTextBaseShape::SetPropertyByName(name, value);
    if (SameText(name, "TransformMethod"))
        SetTransformMethod(TextToInteger(value));
    else if (SameText(name, "UseOutline"))
        SetUseOutline(TextToBool(value));
    else if (SameText(name, "OutlineWidth"))
        SetOutlineWidth(static_cast<float>(TextToFloat(value)));
    else if (SameText(name, "OutlineColor"))
        SetOutlineColor(MakeTColor(static_cast<uint32_t>(TextToInteger(value))));
}

void TdtpPolygonText::SaveToXml(pugi::xml_node node) const
{
    TdtpTextBaseShape::SaveToXml(node);
    xml::WriteInteger(node, "TransformMethod", FTransformMethod, 0);
    xml::WriteBool(node, "UseOutline", FUseOutline, false);
    xml::WriteFloat(node, "OutlineWidth", ShortestDecimal(FOutlineWidth), 0);
    xml::WriteColor(node, "OutlineColor", FOutlineColor, MakeTColor(0));
}

void TdtpPolygonText::LoadFromXml(pugi::xml_node node)
{
    TUndoOff undoOff(*this);
    TdtpTextBaseShape::LoadFromXml(node);
    const int method = xml::ReadInteger(node, "TransformMethod", 0);
    SetTransformMethod(method >= 0 && method <= 255 ? method : 0);
    FUseOutline = xml::ReadBool(node, "UseOutline", false);
    const float width = ReadFinite(node, "OutlineWidth", 0);
    FOutlineWidth = width >= 0 && width <= kMaxStoredOutlineWidth ? width : 0.0f;
    FOutlineColor = xml::ReadColor(node, "OutlineColor", MakeTColor(0));
    FGlyphsStale = true;
    UpdateMargins();
    InvalidateRender();
}

// ---- Curved text ----

TdtpCurvedText::TdtpCurvedText()
{
    StoreTransformMethod(1);
    SetSubdivide(true);
    SetNormalize(true);
}

void TdtpCurvedText::SetCurveAngle(float value)
{
    if (!std::isfinite(value) || value == FCurveAngle) return;
    RecordUndoFloat(ckProperty, "CurveAngle", FCurveAngle);
    FCurveAngle = value;
    UpdateLayout();
}

void TdtpCurvedText::TransformPolygons(int64_t w, int64_t h)
{
    if (FCurveAngle == 0 || w == 0 || h == 0) return;
    TFixedPolygon& polygon = GlyphPolygonForUpdate();
    const double width = static_cast<double>(w) / kFixedOne;
    const double pi = std::numbers::pi;
    const int64_t halfW = w / 2;

    if (TransformMethod() == 0) {
        // The whole text bent: an arc of 2 x CurveAngle degrees of this radius is exactly as long as the
        // text.
        const double radius = width * 180 / (2 * std::fabs(FCurveAngle) * pi);
        const bool arch = FCurveAngle > 0;
        for (auto& line : polygon.Lines)
            for (TFixedPoint& p : line) {
                // Arch: the text's bottom centre to the centre; bowl: its top centre.
                const double x = static_cast<double>(p.X - halfW);
                const double y = static_cast<double>(arch ? p.Y - h : p.Y);
                const double r = arch ? radius - y / kFixedOne : radius + y / kFixedOne;
                const double t = x / (kFixedOne * radius);
                p.X = RoundFixed(std::sin(t) * r * kFixedOne);
                p.Y =
                    arch ? -RoundFixed(std::cos(t) * r * kFixedOne) : RoundFixed(std::cos(t) * r * kFixedOne);
            }
        return;
    }

    // Rigid glyphs: each one turned around its anchor, which lands on the circle.
    const double radius = width * 180 / (2 * static_cast<double>(FCurveAngle) * pi);
    const int32_t cy = RoundFixed(static_cast<double>(h) * (FCurveAngle > 0 ? 0.7 : 0.3));
    for (const TdtpGlyphPlacement& placement : Placements()) {
        const int64_t cx64 = (int64_t{placement.Left} + placement.Right) / 2;
        const int32_t cx = Saturate32(cx64);
        const double t = -static_cast<double>(cx64 - halfW) / (kFixedOne * radius);
        const int32_t px = -RoundFixed(std::sin(t) * radius * kFixedOne);
        const int32_t py = -RoundFixed(std::cos(t) * radius * kFixedOne);
        TFixedTransform transform;
        transform.Rotate(cx, cy, t);
        transform.Translate(Saturate32(int64_t{px} - cx), Saturate32(int64_t{py} - cy));
        const int first = std::max(placement.FirstLine, 0);
        const int end = std::min(placement.FirstLine + placement.LineCount, polygon.LineCount());
        for (int i = first; i < end; ++i)
            for (TFixedPoint& p : polygon.Lines[static_cast<size_t>(i)]) p = transform.Transform(p);
    }
}

void TdtpCurvedText::SetPropertyByName(const std::string& name, const std::string& value)
{
    TdtpPolygonText::SetPropertyByName(name, value);
    if (SameText(name, "CurveAngle")) SetCurveAngle(static_cast<float>(TextToFloat(value)));
}

void TdtpCurvedText::SaveToXml(pugi::xml_node node) const
{
    TdtpPolygonText::SaveToXml(node);
    xml::WriteFloat(node, "CurveAngle", FCurveAngle, 0);
}

void TdtpCurvedText::LoadFromXml(pugi::xml_node node)
{
    TdtpPolygonText::LoadFromXml(node);
    FCurveAngle = ReadFinite(node, "CurveAngle", FCurveAngle);
}

// ---- Wavy text ----

void TWaveTransform::Store(float& field, float value, const char* valueName)
{
    if (!std::isfinite(value) || value == field) return;
    if (FOwner) FOwner->RecordUndoFloat(ckProperty, std::string(FName) + "." + valueName, field);
    field = value;
    if (FOwner) FOwner->UpdateLayout();
}

void TWaveTransform::SetWaveLength(float value)
{
    Store(FWaveLength, value, "WaveLength");
}

void TWaveTransform::SetWaveShift(float value)
{
    Store(FWaveShift, value, "WaveShift");
}

void TWaveTransform::SetAmplitude(float value)
{
    Store(FAmplitude, value, "Amplitude");
}

void TWaveTransform::SaveToXml(pugi::xml_node node) const
{
    xml::WriteFloat(node, "WaveLength", FWaveLength, 0);
    xml::WriteFloat(node, "WaveShift", FWaveShift, 0);
    xml::WriteFloat(node, "Amplitude", FAmplitude, 0);
}

void TWaveTransform::LoadFromXml(pugi::xml_node node)
{
    // Stored straight: the owner lays itself out once it has read everything.
    FWaveLength = ReadFinite(node, "WaveLength", 0);
    FWaveShift = ReadFinite(node, "WaveShift", 0);
    FAmplitude = ReadFinite(node, "Amplitude", 0);
}

TdtpWavyText::TdtpWavyText()
    : FWaveY(std::make_unique<TWaveTransform>(this, "WaveY")),
      FWaveX(std::make_unique<TWaveTransform>(this, "WaveX"))
{
    SetSubdivide(true);
    SetNormalize(true);
}

void TdtpWavyText::TransformPolygons(int64_t w, int64_t h)
{
    const bool waveX = FWaveX->Acts(), waveY = FWaveY->Acts();
    if (!waveX && !waveY) return;
    const double pi2 = 2 * std::numbers::pi;
    const double kx = pi2 / FWaveX->WaveLength(), ky = pi2 / FWaveY->WaveLength();
    for (auto& line : GlyphPolygonForUpdate().Lines)
        for (TFixedPoint& p : line) {
            const double x = p.X / 65536.0, y = p.Y / 65536.0;
            if (waveX)
                p.Y = Saturate32(int64_t{p.Y} - RoundFixed(std::sin(kx * (x + FWaveX->WaveShift())) *
                                                           FWaveX->Amplitude() * kFixedOne));
            if (waveY)
                p.X = Saturate32(int64_t{p.X} - RoundFixed(std::sin(ky * (y + FWaveY->WaveShift())) *
                                                           FWaveY->Amplitude() * kFixedOne));
        }
}

void TdtpWavyText::SetPropertyByName(const std::string& name, const std::string& value)
{
    TdtpPolygonText::SetPropertyByName(name, value);
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return;
    const std::string waveName = name.substr(0, dot), valueName = name.substr(dot + 1);
    TWaveTransform* wave = SameText(waveName, "WaveX")   ? FWaveX.get()
                           : SameText(waveName, "WaveY") ? FWaveY.get()
                                                         : nullptr;
    if (wave == nullptr) return;
    const auto number = static_cast<float>(TextToFloat(value));
    if (SameText(valueName, "WaveLength"))
        wave->SetWaveLength(number);
    else if (SameText(valueName, "WaveShift"))
        wave->SetWaveShift(number);
    else if (SameText(valueName, "Amplitude"))
        wave->SetAmplitude(number);
}

void TdtpWavyText::SaveToXml(pugi::xml_node node) const
{
    TdtpPolygonText::SaveToXml(node);
    FWaveX->SaveToXml(node.append_child("WaveX"));
    FWaveY->SaveToXml(node.append_child("WaveY"));
}

void TdtpWavyText::LoadFromXml(pugi::xml_node node)
{
    TdtpPolygonText::LoadFromXml(node);
    if (const pugi::xml_node wave = xml::FindChild(node, "WaveX")) FWaveX->LoadFromXml(wave);
    if (const pugi::xml_node wave = xml::FindChild(node, "WaveY")) FWaveY->LoadFromXml(wave);
}

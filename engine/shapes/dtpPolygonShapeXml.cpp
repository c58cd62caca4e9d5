// The XML of the polygon shape and its presets.

#include <algorithm>
#include <cmath>

#include "engine/shapes/dtpPolygonShape.h"
#include "platform/XmlHelper.h"

namespace {

// Lengths beyond 100 m come only from damaged or hostile files; they would make render caches explode.
constexpr double kMaxLength = 100000.0;

float ReadLength(pugi::xml_node node, std::string_view name, float def)
{
    // Magnitudes beyond the limit fall back to def rather than being clamped; NaN and infinities
    // fail the comparison too, so they also give def.
    const double v = xml::ReadFloat(node, name, def);
    return std::fabs(v) <= kMaxLength ? static_cast<float>(v) : def;
}

}  // namespace

// One Line is written per contour, empty ones included, so the contour count survives a round
// trip; a coordinate equal to 0 is left out and read back as 0.
void WriteContoursXml(pugi::xml_node node, const ArrayOfArrayOfFPoint& contours)
{
    pugi::xml_node polygon = node.append_child("Polygon");
    for (const ArrayOfFPoint& contour : contours) {
        pugi::xml_node line = polygon.append_child("Line");
        for (const TFloatPoint p : contour) {
            pugi::xml_node point = line.append_child("Point");
            xml::WriteFloat(point, "X", p.X, 0);
            xml::WriteFloat(point, "Y", p.Y, 0);
        }
    }
}

std::vector<std::vector<pugi::xml_node>> ReadContoursXml(pugi::xml_node node)
{
    std::vector<std::vector<pugi::xml_node>> contours;
    // Only the grouping is parsed here; the caller reads the coordinates, and each line keeps its
    // point nodes in document order.
    for (const pugi::xml_node line : xml::FindChildren(xml::FindChild(node, "Polygon"), "Line"))
        contours.push_back(xml::FindChildren(line, "Point"));
    return contours;
}

void TdtpPolygonShape::SaveToXml(pugi::xml_node node) const
{
    TdtpEffectShape::SaveToXml(node);
    SavePolygonElements(node);
}

void TdtpPolygonShape::SavePolygonElements(pugi::xml_node node) const
{
    xml::WriteFloat(node, "OutlineWidth", FOutlineWidth, 0);
    xml::WriteInteger(node, "FillAlpha", FFillAlpha, 0);
    xml::WriteColor(node, "FillColor", FFillColor, MakeTColor(0));
    xml::WriteColor(node, "OutlineColor", FOutlineColor, MakeTColor(0));
    xml::WriteBool(node, "UseFill", FUseFill, false);
    xml::WriteBool(node, "UseOutline", FUseOutline, false);
    xml::WriteBool(node, "UseStipple", FUseStipple, false);
    xml::WriteFloat(node, "StippleSize", FStippleSize, 2.0);
    xml::WriteBool(node, "IsClosed", FIsClosed, true);
    xml::WriteBool(node, "StorePoints", FStorePoints, false);
    // Without StorePoints set, the loader regenerates the contour with BuildPoints, so the points
    // need not be written.
    if (!FStorePoints) return;
    WriteContoursXml(node, FContours);
}

void TdtpPolygonShape::LoadFromXml(pugi::xml_node node)
{
    TdtpEffectShape::LoadFromXml(node);
    SetOutlineWidth(ReadLength(node, "OutlineWidth", 0));
    // An alpha outside 0 to 255 is clamped, not rejected.
    FFillAlpha = std::clamp(xml::ReadInteger(node, "FillAlpha", 0), 0, 255);
    FFillColor = xml::ReadColor(node, "FillColor", MakeTColor(0));
    FOutlineColor = xml::ReadColor(node, "OutlineColor", MakeTColor(0));
    FUseFill = xml::ReadBool(node, "UseFill", false);
    FUseOutline = xml::ReadBool(node, "UseOutline", false);
    FUseStipple = xml::ReadBool(node, "UseStipple", false);
    FStippleSize = ReadLength(node, "StippleSize", 2.0f);
    FIsClosed = xml::ReadBool(node, "IsClosed", true);
    // Keeps the fill polygon's closed flag in step with the loaded value when that polygon exists.
    if (FFillPolygon) FFillPolygon->Closed = FIsClosed;
    FStorePoints = xml::ReadBool(node, "StorePoints", false);
    FRebuild = true;
    if (!FStorePoints) {
        // Runs after the base class has loaded, regenerating the preset's points instead of
        // reading them.
        BuildPoints();
    } else {
        ClearPoints();
        // The first Line fills the contour that ClearPoints leaves; each later Line opens a new
        // contour, so three Lines give three contours.
        int i = 0;
        for (const std::vector<pugi::xml_node>& line : ReadContoursXml(node)) {
            if (i++ > 0) NewContour();
            for (const pugi::xml_node point : line)
                AddPointXY(ReadLength(point, "X", 0), ReadLength(point, "Y", 0));
        }
    }
    // The margins follow the outline and the points just read.
    InvalidateRender();
}

void TdtpRoundRectShape::SaveToXml(pugi::xml_node node) const
{
    TdtpPolygonShape::SaveToXml(node);
    xml::WriteFloat(node, "CornerWidth", FCornerWidth, 0);
    xml::WriteFloat(node, "CornerHeight", FCornerHeight, 0);
    xml::WriteBool(node, "CornerPropertiesArePercentage", FCornerPropertiesArePercentage, false);
}

void TdtpRoundRectShape::LoadFromXml(pugi::xml_node node)
{
    TdtpPolygonShape::LoadFromXml(node);
    // Corner values over 100000 in magnitude come back as 0.
    FCornerWidth = ReadLength(node, "CornerWidth", 0);
    FCornerHeight = ReadLength(node, "CornerHeight", 0);
    FCornerPropertiesArePercentage = xml::ReadBool(node, "CornerPropertiesArePercentage", false);
    InvalidateRender();
}

namespace {
// These are both the value left out on save and the fallback on load, so the two uses must stay
// equal.
constexpr int kStarCornerCount = 10;
constexpr float kStarCornerX = 1.0f;
constexpr float kStarCornerY = 0.384f;
}  // namespace

void TdtpStarShape::SaveToXml(pugi::xml_node node) const
{
    TdtpPolygonShape::SaveToXml(node);
    // Each value is left out only when a reader of a missing element gets it back: a zero radius factor
    // or corner count would otherwise come back as the reader's default.
    xml::WriteInteger(node, "CornerCount", FCornerCount, kStarCornerCount);
    xml::WriteFloat(node, "CornerX", FCornerX, kStarCornerX);
    xml::WriteFloat(node, "CornerY", FCornerY, kStarCornerY);
}

void TdtpStarShape::LoadFromXml(pugi::xml_node node)
{
    TdtpPolygonShape::LoadFromXml(node);
    const int count = xml::ReadInteger(node, "CornerCount", kStarCornerCount);
    // A stored count outside the allowed range gives 10, not the nearest bound.
    FCornerCount = count >= kMinCornerCount && count <= kMaxCornerCount ? count : kStarCornerCount;
    // Radius factors beyond 100000 in magnitude fall back to the star defaults above.
    FCornerX = ReadLength(node, "CornerX", kStarCornerX);
    FCornerY = ReadLength(node, "CornerY", kStarCornerY);
    InvalidateRender();
}

#pragma once
// Shapes made of contours of floating-point vertices in millimetres, filled, outlined and stippled with
// anti-aliasing, and the geometric presets built on them (ellipse, rectangle, rounded rectangle, triangle,
// pentagon, star, trapezoid, rhombus and hourglass). The free contour routines here are shared with the
// frame effect, the polygon mask and the arrow heads.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/dtpEffectShape.h"
#include "platform/Colors.h"
#include "platform/Raster2D.h"

using ArrayOfFPoint = std::vector<TFloatPoint>;
using ArrayOfArrayOfFPoint = std::vector<ArrayOfFPoint>;

// A polygon in pixels: one line per contour, how it is filled and whether its lines close. Always drawn with
// anti-aliasing.
struct TPolygon32 {
    TArrayOfArrayOfDoublePoint Lines;
    TPolyFillMode FillMode = TPolyFillMode::pfAlternate;
    bool Closed = true;
};

// The unit quarter circle from (1, 0) to (0, 1) in n + 1 points, n following the arc length of the radius
// (in pixels) so that the chords stay short but not needlessly many.
void BuildQuarterCircle(ArrayOfFPoint& points, int& n, float radius);
// The n of BuildQuarterCircle for radius: the points depend on nothing else.
int QuarterCircleSteps(float radius);
// Appends the corners (left, top), (right, top), (right, bottom), (left, bottom) to the last contour, which
// the caller has created.
void AddRectContour(ArrayOfArrayOfFPoint& contours, float left, float top, float width, float height);
// Appends a rectangle with elliptic corners of radii rx, ry to the last contour; scale (pixels per unit)
// sets how finely the corners are divided.
void AddRoundRectContour(ArrayOfArrayOfFPoint& contours, float left, float top, float width, float height,
                         float rx, float ry, float scale);
// The contours as XML: a "Polygon" element holding a "Line" per contour, each of "Point" elements with X and
// Y.
void WriteContoursXml(pugi::xml_node node, const ArrayOfArrayOfFPoint& contours);
// The "Point" elements of each "Line" of node's "Polygon", contour by contour, for the caller to read in the
// units its points are kept in.
std::vector<std::vector<pugi::xml_node>> ReadContoursXml(pugi::xml_node node);
// The contours through matrix as a pixel polygon (even-odd) and, with withOutline and a positive width, the
// band a stroke of outlineWidth (in contour units) covers (non-zero). Without an outline outlinePolygon is
// left as it was passed.
void BuildContourPolygons(const ArrayOfArrayOfFPoint& contours, const TAffineMatrix& matrix,
                          std::unique_ptr<TPolygon32>& fillPolygon,
                          std::unique_ptr<TPolygon32>& outlinePolygon, bool withOutline, bool closed,
                          float outlineWidth);

class TdtpPolygonShape : public TdtpEffectShape {
public:
    TdtpPolygonShape();
    ~TdtpPolygonShape() override;

    static const char* StaticClassName() { return "TdtpPolygonShape"; }
    const char* ClassName() const override { return StaticClassName(); }

    // ---- Points -------------------------------------------------------------------------------------------
    virtual TFloatRect GetPointBounds() const;
    // Moves and scales the vertices so that their bounds fill rect; vertices on one line are only moved.
    virtual void FitPointsToRect(const TFloatRect& rect);
    // Regenerates the contours of a preset from the box size; nothing for a shape whose points are data.
    virtual void BuildPoints() {}
    virtual void OffsetPoints(float dx, float dy);
    virtual void ScalePoints(float sx, float sy);
    // Rebuilds the pixel polygons from the contours under the render transform.
    virtual void BuildPolygons();
    virtual void AddPoint(TFloatPoint point);
    virtual void AddPointXY(float x, float y);
    // Leaves one empty contour.
    virtual void ClearPoints();
    virtual void NewContour();
    bool IsEmpty() const;
    void Clear() override;
    void Animate() override {}

    const ArrayOfArrayOfFPoint& Contours() const { return FContours; }
    // Freehand and line shapes edit the vertices directly; the polygons follow at the next SetTransform.
    ArrayOfArrayOfFPoint& Contours()
    {
        ++FPointsEdits;
        return FContours;
    }
    // Counts every change the vertices may have had: a preset that finds it unchanged since it built them
    // from the same box need not build them again.
    uint64_t PointsEdits() const { return FPointsEdits; }
    bool StorePoints() const { return FStorePoints; }
    void SetStorePoints(bool value) { FStorePoints = value; }
    float StippleSize() const { return FStippleSize; }
    void SetStippleSize(float value) { FStippleSize = value; }

    // ---- Properties (undo-recorded) -----------------------------------------------------------------------
    int FillAlpha() const { return FFillAlpha; }
    void SetFillAlpha(int value);
    TColor FillColor() const { return FFillColor; }
    void SetFillColor(TColor value);
    TColor OutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor value);
    bool IsClosed() const { return FIsClosed; }
    void SetIsClosed(bool value);
    float OutlineWidth() const { return FOutlineWidth; }
    void SetOutlineWidth(float value);
    bool UseFill() const { return FUseFill; }
    void SetUseFill(bool value);
    bool UseOutline() const { return FUseOutline; }
    void SetUseOutline(bool value);
    bool UseStipple() const { return FUseStipple; }
    void SetUseStipple(bool value);

    void SetPropertyByName(const std::string& name, const std::string& value) override;
    void SetDocSize(float width, float height) override;

    // ---- XML ----------------------------------------------------------------------------------------------
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(pugi::xml_node node) override;

    // ---- Rendering ----------------------------------------------------------------------------------------
    // Every rendering sets the transform first, so the pixel polygons follow zoom, position and size.
    void SetTransform(const TAffineMatrix& matrix) override;
    // Pixels per millimetre of the current render transform; chord lengths and dash spacing follow it.
    double RenderScale() const;
    void PaintContent(TBitmap32& bitmap, const TdtpRenderInfo& info) override;
    int64_t LeastPaintWork(double scale) const override;
    // The drawing reaches outside the box by the outline and by points outside the box.
    void AdjustMargins(float& left, float& top, float& right, float& bottom) const override;
    bool NeedsRebuild() const { return FRebuild; }
    const TPolygon32* FillPolygon() const { return FFillPolygon.get(); }
    const TPolygon32* OutlinePolygon() const { return FOutlinePolygon.get(); }

    // ---- Hit testing --------------------------------------------------------------------------------------
    // Every contour on screen, vertices rounded to whole pixels, by the fill rule.
    std::optional<TPolyRegion> CreateOutlineRegion() const override;
    // The rule the fill and the outline region use; even-odd unless a subclass chooses otherwise.
    TPolyFillMode FillRule() const { return FFillRule; }

protected:
    void SetFillRule(TPolyFillMode rule) { FFillRule = rule; }
    // This class's own elements, without those of the classes below it; for subclasses whose elements
    // come between.
    void SavePolygonElements(pugi::xml_node node) const;

private:
    TPolyFillMode FFillRule = TPolyFillMode::pfAlternate;
    std::unique_ptr<TPolygon32> FFillPolygon;
    std::unique_ptr<TPolygon32> FOutlinePolygon;
    bool FIsClosed = true;
    float FOutlineWidth = 0;
    bool FRebuild = true;
    int FFillAlpha = 255;
    TColor FFillColor = MakeTColor(0x00FF0000);
    TColor FOutlineColor = MakeTColor(0);
    float FStippleSize = 2.0f;
    bool FUseFill = true;
    bool FUseOutline = true;
    bool FUseStipple = false;
    ArrayOfArrayOfFPoint FContours;
    uint64_t FPointsEdits = 0;
    bool FStorePoints = false;
};

// ---- Presets
// ------------------------------------------------------------------------------------------------ Each one
// regenerates a single contour from the box size whenever the box changes, the XML is read or the polygons
// are rebuilt; their points are never stored.

class TdtpEllipseShape : public TdtpPolygonShape {
public:
    TdtpEllipseShape();
    static const char* StaticClassName() { return "TdtpEllipseShape"; }
    const char* ClassName() const override { return StaticClassName(); }
    void BuildPoints() override;
    int64_t LeastPaintWork(double scale) const override;

private:
    // What the points were last built from: the margins and every render ask for the points again, and a
    // huge ellipse has hundreds of thousands of them. The scale counts only through the number of steps it
    // gives the arcs, which stops growing at a size far below such an ellipse's, so the margins at load, the
    // view, its thumbnail and an export all share one set of points.
    struct TBuiltFrom {
        float Width = -1, Height = -1;
        int Steps = -1;
        uint64_t Edits = 0;
    } FBuiltFrom;
};

class TdtpRectangleShape : public TdtpPolygonShape {
public:
    TdtpRectangleShape();
    static const char* StaticClassName() { return "TdtpRectangleShape"; }
    const char* ClassName() const override { return StaticClassName(); }
    void BuildPoints() override;
};

class TdtpRoundRectShape : public TdtpPolygonShape {
public:
    TdtpRoundRectShape();
    static const char* StaticClassName() { return "TdtpRoundRectShape"; }
    const char* ClassName() const override { return StaticClassName(); }
    void BuildPoints() override;

    // Millimetres, or percentages of the box's width and height when CornerPropertiesArePercentage.
    float CornerWidth() const { return FCornerWidth; }
    void SetCornerWidth(float value);
    float CornerHeight() const { return FCornerHeight; }
    void SetCornerHeight(float value);
    bool CornerPropertiesArePercentage() const { return FCornerPropertiesArePercentage; }
    void SetCornerPropertiesArePercentage(bool value) { FCornerPropertiesArePercentage = value; }

    void SetPropertyByName(const std::string& name, const std::string& value) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(pugi::xml_node node) override;

private:
    float FCornerWidth = 0;
    float FCornerHeight = 0;
    bool FCornerPropertiesArePercentage = false;
};

class TdtpTriangleShape : public TdtpPolygonShape {
public:
    TdtpTriangleShape();
    static const char* StaticClassName() { return "TdtpTriangleShape"; }
    const char* ClassName() const override { return StaticClassName(); }
    void BuildPoints() override;
};

class TdtpPentagonShape : public TdtpPolygonShape {
public:
    TdtpPentagonShape();
    static const char* StaticClassName() { return "TdtpPentagonShape"; }
    const char* ClassName() const override { return StaticClassName(); }
    void BuildPoints() override;
};

class TdtpStarShape : public TdtpPolygonShape {
public:
    // Corner counts outside this range are refused: below 1 there is no angle step, above it the star only
    // costs memory.
    static constexpr int kMinCornerCount = 1;
    static constexpr int kMaxCornerCount = 1000;

    TdtpStarShape();
    static const char* StaticClassName() { return "TdtpStarShape"; }
    const char* ClassName() const override { return StaticClassName(); }
    void BuildPoints() override;

    // The number of vertices (10 gives five points); odd vertices lie at CornerX and even ones at CornerY
    // times the radius.
    int CornerCount() const { return FCornerCount; }
    void SetCornerCount(int value);
    float CornerX() const { return FCornerX; }
    void SetCornerX(float value);
    float CornerY() const { return FCornerY; }
    void SetCornerY(float value);

    void SetPropertyByName(const std::string& name, const std::string& value) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(pugi::xml_node node) override;

private:
    int FCornerCount = 10;
    float FCornerX = 1.0f;
    float FCornerY = 0.384f;
};

class TdtpTrapezoidShape : public TdtpPolygonShape {
public:
    TdtpTrapezoidShape();
    static const char* StaticClassName() { return "TdtpTrapezoidShape"; }
    const char* ClassName() const override { return StaticClassName(); }
    void BuildPoints() override;
};

class TdtpRhombusShape : public TdtpPolygonShape {
public:
    static const char* StaticClassName() { return "TdtpRhombusShape"; }
    const char* ClassName() const override { return StaticClassName(); }
    void BuildPoints() override;
};

// An hourglass: two triangles meeting at the centre of the box.
class TdtpSonyShape : public TdtpPolygonShape {
public:
    static const char* StaticClassName() { return "TdtpSonyShape"; }
    const char* ClassName() const override { return StaticClassName(); }
    void BuildPoints() override;
};

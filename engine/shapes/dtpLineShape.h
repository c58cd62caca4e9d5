#pragma once
// A straight line between two end points with an arrow head of its own style at each end, drawn as one
// filled polygon: the two end caps with the line's body between them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/shapes/dtpPolygonShape.h"

// Saved by name (ArrowStyleNames, in this order).
enum TdtpArrowStyle : uint8_t { asNoArrow, asArrow, asOpenArrow, asStealthArrow, asDiamond, asOval };
extern const char* const ArrowStyleNames[6];

class TdtpLineShape;

// One arrow head: its style, full width and length along the line (mm).
class TdtpArrow {
public:
    explicit TdtpArrow(TdtpLineShape* line);
    virtual ~TdtpArrow() = default;
    TdtpArrow(const TdtpArrow&) = delete;
    TdtpArrow& operator=(const TdtpArrow&) = delete;

    TdtpArrowStyle Style() const { return FStyle; }
    void SetStyle(TdtpArrowStyle value);
    // Lengths that are negative or no finite number are 0: a head of no size is a square end.
    float Width() const { return FWidth; }
    void SetWidth(float value);
    float Length() const { return FLength; }
    void SetLength(float value);
    TdtpLineShape* Line() const { return FLine; }

    // "Style" by name (a name that is none of the six leaves the style as it is), "Width", "Length".
    virtual void LoadFromXml(pugi::xml_node node);
    virtual void SaveToXml(pugi::xml_node node) const;

private:
    friend class TdtpLineShape;
    // The undo name of a value of this head ("Arrow0Width" ...).
    std::string PropertyName(const char* value) const;
    void Changing();
    void ChangedValue();

    TdtpLineShape* FLine = nullptr;
    TdtpArrowStyle FStyle = asNoArrow;
    float FWidth = 5.0f;
    float FLength = 7.0f;
};

class TdtpLineShape : public TdtpPolygonShape {
public:
    TdtpLineShape();
    ~TdtpLineShape() override;

    static const char* StaticClassName() { return "TdtpLineShape"; }
    const char* ClassName() const override { return StaticClassName(); }

    TdtpArrow* GetArrow(int index) const;
    TdtpArrow& Arrow0() const { return *FArrow0; }
    TdtpArrow& Arrow1() const { return *FArrow1; }
    virtual int GetLinePointCount() const { return static_cast<int>(FLinePoints.size()); }
    // An end point in the parent's coordinates; (0, 0) for an index outside the points.
    TFloatPoint GetLinePoint(int index) const;
    // Sets end point 0 or 1 (parent coordinates) and fits the box to the points; one undo step.
    void SetLinePoint(int index, TFloatPoint point);
    void AddLinePoint(TFloatPoint point);
    // The end points as fractions of the box.
    const std::vector<TFloatPoint>& LineFractions() const { return FLinePoints; }
    void UpdateBoundsFromLinePoints();

    float LineWidth() const { return FLineWidth; }
    void SetLineWidth(float value);

    // Turns the end points about the box's top-left corner; the line's own angle stays 0.
    void SetDocAngle(float angle) override;
    // Reversed corners make the line run from the first corner to the second.
    void SetDocRect(const TFloatRect& rect) override;
    void UpdateHandles() override;
    void ApplyDrag() override;
    void DrawDragFrame(TdtpOverlayCanvas& canvas, const TRect& clientRect) override;

    void BuildPoints() override;
    // Appends the cap at end a of the line from b to a (parent coordinates) to the last contour.
    void BuildArrowHead(const TdtpArrow& arrow, TFloatPoint a, TFloatPoint b);

    // "LinePoints" (the fractions), "LineWidth" and the heads' "Arrow0Style" ... "Arrow1Length".
    void SetPropertyByName(const std::string& name, const std::string& value) override;
    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(pugi::xml_node node) override;

private:
    // Stores the parent points as fractions of their bounds and makes those bounds the box.
    void FitBoxToPoints(const std::vector<TFloatPoint>& points);
    void RecordLinePoints();

    std::unique_ptr<TdtpArrow> FArrow0;
    std::unique_ptr<TdtpArrow> FArrow1;
    std::vector<TFloatPoint> FLinePoints;
    float FLineWidth = 1.0f;
};

#pragma once
// A pen drawing: while the shape is edited in place, every press, drag and release of the mouse adds one
// open contour of points, and the box follows the points as they come.

#include <string>

#include "engine/shapes/dtpPolygonShape.h"

class TdtpFreehandShape : public TdtpPolygonShape {
public:
    // Windows virtual-key codes, in which the document hands keys to a shape being edited.
    static constexpr int kKeyCancel = 3;
    static constexpr int kKeyTab = 9;
    static constexpr int kKeyReturn = 13;
    static constexpr int kKeyEscape = 27;
    static constexpr int kKeySpace = 32;
    static constexpr int kKeyExecute = 43;
    static constexpr int kKeyF2 = 113;

    TdtpFreehandShape();

    static const char* StaticClassName() { return "TdtpFreehandShape"; }
    const char* ClassName() const override { return StaticClassName(); }

    // After a stroke ends, stay in drawing mode for another one.
    bool AutoRestart() const { return FAutoRestart; }
    void SetAutoRestart(bool value) { FAutoRestart = value; }
    bool Drawing() const { return FDrawing; }

    void BuildPoints() override {}
    void NewContour() override;
    void AddStrokePoint(TFloatPoint point);
    void FitBoundsToPoints();
    // While the box follows the points, the points are not scaled with it.
    void SetDocSize(float width, float height) override;

    void BeginEdit() override;
    void EndEdit(bool accept) override;
    void EditMouseDown(TMouseButton button, TShiftState shift, TPoint p) override;
    void EditMouseMove(TShiftState shift, TPoint p) override;
    void EditMouseUp(TMouseButton button, TShiftState shift, TPoint p) override;
    void EditKeyDown(int key, TShiftState shift) override;
    void PaintHandles(TdtpOverlayCanvas& canvas) override;

    // "Contours" (the box and every contour, as ContoursText gives them) brings a drawing back exactly, as
    // undo and redo of a drawing need it: the box alone would rescale the points.
    void SetPropertyByName(const std::string& name, const std::string& value) override;
    std::string ContoursText() const;

    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(pugi::xml_node node) override;

private:
    TFloatPoint ClientToShape(TPoint p) const;
    void FinishEdit(bool accept);
    // Drops the trailing contours of fewer than two points; one contour always stays.
    void DropShortContours();

    bool FAutoRestart = true;
    TFloatPoint FLastPoint;
    bool FDrawing = false;
    bool FKeepPoints = false;
    // Between BeginEdit and EndEdit: the undo group is open and the state before the edit is kept.
    bool FEditOpen = false;
    std::string FEditStart;
};

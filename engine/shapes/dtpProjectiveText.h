#pragma once
// Polygon text mapped onto a free quadrilateral: the text's rectangle is stretched bilinearly onto four
// corners that the user drags. The box is always the bounding box of the corners, and the font height follows
// them: it is the average height of the quadrilateral's left and right edges.

#include <vector>

#include "engine/shapes/dtpPolygonText.h"

class TdtpProjectiveText : public TdtpPolygonText {
public:
    TdtpProjectiveText();
    ~TdtpProjectiveText() override;

    static const char* StaticClassName() { return "TdtpProjectiveText"; }
    const char* ClassName() const override { return StaticClassName(); }

    // Box-relative millimetres: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right (their roles in the
    // mapping; they may be dragged anywhere).
    const std::vector<TFloatPoint>& Corners() const { return FCorners; }
    void MoveCorner(int index, TFloatPoint point);
    // Makes the box the bounding box of the corners and the corners relative to it again.
    virtual void NormalizeCorners();

    float GetFontHeight() const override;
    void SetFontHeight(float value) override;
    void SetDocSize(float width, float height) override;
    void TransformPolygons(int64_t w, int64_t h) override;

    void UpdateHandles() override;
    void ApplyDrag() override;

    void SaveToXml(pugi::xml_node node) const override;
    void LoadFromXml(pugi::xml_node node) override;

private:
    std::vector<TFloatPoint> FCorners;
};

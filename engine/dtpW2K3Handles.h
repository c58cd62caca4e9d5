#pragma once
// The default selection handles: eight round handles on the box corners and edge centres and a green
// rotation handle 5 mm above the top centre, joined to it by a line.

#include "engine/dtpHandles.h"

class TdtpW2K3HandlePainter : public TdtpHandlePainter {
public:
    void LayoutHandles() override;
    void PaintHandle(TdtpOverlayCanvas& canvas, int index) override;
    void Paint(TdtpOverlayCanvas& canvas) override;

    // The rotation handle's distance above the top edge, in the shape's millimetres.
    static constexpr float kRotationDistance = 5.0f;
};

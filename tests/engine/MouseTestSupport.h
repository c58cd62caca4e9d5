#pragma once
// A document on an in-memory view at 4 pixels per millimetre with the page at the client's top-left, so
// that millimetre m of the page is client pixel 4 m; input goes in as the view would hand it over.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "tests/engine/DocumentViewTestSupport.h"

class TMouseHost : public TFakeDocumentHost {
public:
    void UpdateOverlays(const TRect& rect) override { Overlays.push_back(rect); }
    void SetFocus() override { ++Focused; }
    bool StartDrag(const std::string& mimeType, const std::vector<uint8_t>& data) override
    {
        DragMime = mimeType;
        DragData.assign(data.begin(), data.end());
        return true;
    }
    void RepaintNow() override { ++Repaints; }

    std::vector<TRect> Overlays;
    int Focused = 0;
    int Repaints = 0;
    std::string DragMime;
    std::string DragData;
};

class MouseTestBase : public ::testing::Test {
protected:
    static constexpr double kDpm = 4;

    static void SetUpTestSuite() { InitializeUnits(); }
    void SetUp() override
    {
        document.SetHost(&host);
        document.SetViewStyle(vsNormal);
        document.SetScreenDpm(kDpm);
    }
    void TearDown() override { document.SetHost(nullptr); }

    TdtpPage& Page() { return *document.CurrentPage(); }

    TdtpShape* AddBox(float left, float top, float width, float height, float angle = 0)
    {
        auto shape = std::make_unique<TdtpEffectShape>();
        TdtpShape* raw = shape.get();
        Page().AddShape(std::move(shape));
        raw->SetDocBoundsAngle(left, top, width, height, angle);
        return raw;
    }

    // Millimetres of the page to client pixels.
    static int Px(double mm) { return static_cast<int>(mm * kDpm + 0.5); }

    void Press(int x, int y, TShiftState shift = 0) { document.MouseDown(mbLeft, shift | ssLeft, x, y); }
    void Move(int x, int y, TShiftState shift = ssLeft) { document.MouseMove(shift, x, y); }
    void Release(int x, int y, TShiftState shift = 0) { document.MouseUp(mbLeft, shift, x, y); }
    // Press, move in steps of a few pixels, release: a drag as the mouse makes it.
    void Drag(int x0, int y0, int x1, int y1, TShiftState shift = 0)
    {
        Press(x0, y0, shift);
        for (int i = 1; i <= 4; ++i)
            Move(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, static_cast<TShiftState>(shift | ssLeft));
        Release(x1, y1, shift);
    }

    TMouseHost host;
    TdtpDocument document;
};

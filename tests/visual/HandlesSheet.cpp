// Draws the selection handles of both painters and a drag outline over a small page, twice: on a white
// page and on a black one, so a person can see the handles and the inverted outline on either:
// handles_sheet [output.png]

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpHandles.h"
#include "engine/dtpPage.h"
#include "engine/dtpW2K3Handles.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Bitmap32.h"
#include "tests/NullDocumentHost.h"
#include "tests/visual/SheetPng.h"

namespace {

// One panel: a plain-painter star, a W2K3 ellipse turned by 20 degrees, and a third shape dragged by its
// body so that its outline shows.
void Panel(TBitmap32& sheet, int top, TColor pageColor)
{
    TNullDocumentHost host(560, 300);
    TdtpDocument document;
    document.SetHost(&host);
    document.SetViewStyle(vsNormal);
    document.SetPageWidth(140);
    document.SetPageHeight(75);
    document.CurrentPage()->SetPageColor(pageColor);
    document.SetScreenDpm(4);
    document.SetHandlePainter(hpCustomHandle);
    int made = 0;
    document.OnCreateHandlePainter = [&](TdtpDocument*, TdtpShape*,
                                         std::unique_ptr<TdtpHandlePainter>& painter) {
        if (made++ % 2 == 0)
            painter = std::make_unique<TdtpHandlePainter>();
        else
            painter = std::make_unique<TdtpW2K3HandlePainter>();
    };
    TdtpPage& page = *document.CurrentPage();
    const auto add = [&](std::unique_ptr<TdtpPolygonShape> shape, float l, float t, float angle,
                         TColor color) {
        shape->SetFillColor(color);
        shape->SetUseFill(true);
        TdtpPolygonShape* raw = shape.get();
        page.AddShape(std::move(shape));
        raw->SetDocBoundsAngle(l, t, 30, 25, angle);
        raw->UpdateHandles();
        raw->SetSelected(true);
        return raw;
    };
    add(std::make_unique<TdtpStarShape>(), 10, 20, 0, RGB(70, 130, 220));
    add(std::make_unique<TdtpEllipseShape>(), 55, 20, 20, RGB(220, 120, 60));
    TdtpShape* dragged = add(std::make_unique<TdtpStarShape>(), 100, 15, 0, RGB(90, 180, 90));
    // Drag the third shape by its body: press on it alone, move 10 mm down and left.
    const TFloatPoint c = document.DocToClient(dragged->ShapeToRoot({15, 12.5f}));
    const int x = static_cast<int>(c.X), y = static_cast<int>(c.Y);
    document.MouseDown(mbLeft, ssLeft, x, y);
    document.MouseMove(ssLeft, x - 20, y + 20);
    document.MouseMove(ssLeft, x - 40, y + 40);
    // The other two show their handles though the press selected only the third.
    page.GetShape(0)->SetSelected(true);
    page.GetShape(1)->SetSelected(true);
    document.MouseMove(ssLeft, x - 40, y + 41);

    TBitmap32 view;
    const TRect rect{0, 0, host.ClientWidth(), host.ClientHeight()};
    document.Paint(view, rect, 1.0);
    sheet.Draw({0, top, view.Width(), top + view.Height()}, view.BoundsRect(), view);
    document.SetHost(nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    InitializeUnits();
    const std::string output = argc > 1 ? argv[1] : "handles_sheet.png";
    TBitmap32 sheet;
    sheet.SetSize(560, 600);
    sheet.Clear(0xFF808080);
    Panel(sheet, 0, RGB(255, 255, 255));
    Panel(sheet, 300, RGB(0, 0, 0));
    if (!WritePng(sheet, output.c_str())) {
        std::fprintf(stderr, "cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}

// Draws the selection handles of both painters and a drag outline over a small page, twice: on a white
// page and on a black one, so a person can see the handles and the inverted outline on either:
// handles_sheet [output.png]

#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpHandles.h"
#include "engine/dtpPage.h"
#include "engine/dtpPolygonShape.h"
#include "engine/dtpW2K3Handles.h"
#include "platform/Bitmap32.h"

namespace {

class TSheetHost : public TdtpDocumentHost {
public:
    bool HasWindow() const override { return true; }
    int ClientWidth() const override { return 560; }
    int ClientHeight() const override { return 300; }
    double DevicePixelRatio() const override { return 1; }
    double ScreenPixelsPerInch() const override { return 96; }
    void InvalidateRect(const TRect&) override {}
    void InvalidateAll() override {}
    void ScrollContents(int, int) override {}
    void SetScrollBars(const TdtpScrollBarInfo&, const TdtpScrollBarInfo&) override {}
    void SetCursor(int) override {}
    int StartTimer(int, bool, std::function<void()>) override { return 1; }
    void StopTimer(int) override {}
    int64_t NowMs() const override { return 0; }
    void ShowHint(TPoint, const std::string&) override {}
    void HideHint() override {}
    void UpdateRulers(const TdtpRulerState&) override {}
    std::string ClipboardText() const override { return {}; }
    void SetClipboardText(const std::string&) override {}
    std::vector<uint8_t> ClipboardData(const std::string&) const override { return {}; }
    void SetClipboardData(const std::string&, const std::vector<uint8_t>&) override {}
    void ShowMessage(const std::string&) override {}
};

bool WritePng(const TBitmap32& bitmap, const char* path)
{
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, bitmap.Width(), bitmap.Height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(bitmap.Width()) * 4);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TColor32* line = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            row[x * 4 + 0] = RedComponent(line[x]);
            row[x * 4 + 1] = GreenComponent(line[x]);
            row[x * 4 + 2] = BlueComponent(line[x]);
            row[x * 4 + 3] = AlphaComponent(line[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// One panel: a plain-painter star, a W2K3 ellipse turned by 20 degrees, and a third shape dragged by its
// body so that its outline shows.
void Panel(TBitmap32& sheet, int top, TColor pageColor)
{
    TSheetHost host;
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

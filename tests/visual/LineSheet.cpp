// Draws the six arrow heads at three line widths at 300 dpi, each style on a slanted and a level line, and
// writes the sheet as a PNG: line_sheet [output.png]

#include <cstdio>

#include "engine/Units.h"
#include "engine/shapes/dtpLineShape.h"
#include "platform/Bitmap32.h"
#include "tests/visual/SheetPng.h"

namespace {

// 300 dpi gives about 11.81 dots per mm.
constexpr double kDotsPerMm = 300 / 25.4;
constexpr double kCellWidthMm = 45;
constexpr double kCellHeightMm = 40;
// One width per row of the sheet.
constexpr float kLineWidths[3] = {0.5f, 1.0f, 2.0f};

void DrawLine(TBitmap32& sheet, TFloatPoint a, TFloatPoint b, float lineWidth, TdtpArrowStyle style)
{
    TdtpLineShape line;
    line.SetLinePoint(0, a);
    line.SetLinePoint(1, b);
    line.SetLineWidth(lineWidth);
    line.SetFillColor(RGB(20, 40, 120));
    line.Arrow0().SetStyle(style);
    line.Arrow1().SetStyle(style);
    // Scales millimetres to dots and moves the shape's local origin to its document left and top
    // in dots.
    line.SetTransform(
        {kDotsPerMm, 0, 0, kDotsPerMm, line.DocLeft() * kDotsPerMm, line.DocTop() * kDotsPerMm});
    line.PaintContent(sheet, TdtpRenderInfo{});
}

}  // namespace

int main(int argc, char** argv)
{
    InitializeUnits();
    // 45 mm by 40 mm gives cells of 531 by 472 pixels after truncation.
    const int cellWidth = static_cast<int>(kCellWidthMm * kDotsPerMm);
    const int cellHeight = static_cast<int>(kCellHeightMm * kDotsPerMm);
    TBitmap32 sheet(cellWidth * 6, cellHeight * 3);
    sheet.Clear(0xFFFFFFFFu);
    for (int row = 0; row < 3; ++row)
        for (int style = asNoArrow; style <= asOval; ++style) {
            const float left = static_cast<float>(style * kCellWidthMm),
                        top = static_cast<float>(row * kCellHeightMm);
            const auto s = static_cast<TdtpArrowStyle>(style);
            DrawLine(sheet, {left + 6, top + 8}, {left + 39, top + 8}, kLineWidths[row], s);
            // A slanted line falling 18 mm over 30 mm.
            DrawLine(sheet, {left + 6, top + 16}, {left + 36, top + 34}, kLineWidths[row], s);
        }
    const char* path = argc > 1 ? argv[1] : "line_sheet.png";
    if (!WritePng(sheet, path)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("%s: %d x %d\n", path, sheet.Width(), sheet.Height());
    return 0;
}

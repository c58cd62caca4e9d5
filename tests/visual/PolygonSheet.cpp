// Draws every polygon preset at 300 dpi in four looks (fill with outline, outline only, hairline, stipple)
// on one sheet and writes it as a PNG: polygon_sheet [output.png]

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Bitmap32.h"
#include "tests/visual/SheetPng.h"

namespace {

// 300 dpi gives about 11.81 dots per mm.
constexpr double kDotsPerMm = 300 / 25.4;
// A 50 mm square cell is 590 pixels after truncation.
constexpr double kCellMm = 50;

// The four looks, one per row of the sheet.
void Style(TdtpPolygonShape& shape, int look)
{
    // Every look starts from the same fill and outline colours; the switch then changes only what
    // that look needs.
    shape.SetFillColor(RGB(70, 130, 220));
    shape.SetOutlineColor(RGB(20, 20, 20));
    switch (look) {
        case 0:
            shape.SetOutlineWidth(1);
            break;
        case 1:
            shape.SetUseFill(false);
            // Look 1 turns the fill off, so only the 2 outline shows.
            shape.SetOutlineWidth(2);
            break;
        case 2:
            shape.SetFillAlpha(120);
            // Look 2 uses an outline width of 0, the hairline look, over a fill at alpha 120.
            shape.SetOutlineWidth(0);
            break;
        default:
            shape.SetUseOutline(false);
            shape.SetFillAlpha(60);
            // Look 3 has no outline and a stipple over a faint fill at alpha 60.
            shape.SetUseStipple(true);
            break;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    InitializeUnits();
    // Nine presets, one per column, so the sheet is nine cells wide.
    const std::vector<std::function<std::unique_ptr<TdtpPolygonShape>()>> presets = {[] { return std::make_unique<TdtpEllipseShape>(); },
                                                                                     [] { return std::make_unique<TdtpRectangleShape>(); },
                                                                                     [] { return std::make_unique<TdtpRoundRectShape>(); },
                                                                                     [] { return std::make_unique<TdtpTriangleShape>(); },
                                                                                     [] { return std::make_unique<TdtpPentagonShape>(); },
                                                                                     [] { return std::make_unique<TdtpStarShape>(); },
                                                                                     [] { return std::make_unique<TdtpTrapezoidShape>(); },
                                                                                     [] { return std::make_unique<TdtpRhombusShape>(); },
                                                                                     [] { return std::make_unique<TdtpSonyShape>(); }};
    constexpr int kLooks = 4;
    const int cell = static_cast<int>(kCellMm * kDotsPerMm);
    // 9 by 4 cells of 590 pixels gives a 5310 by 2360 sheet.
    TBitmap32 sheet(cell * static_cast<int>(presets.size()), cell * kLooks);
    sheet.Clear(0xFFFFFFFFu);
    for (int look = 0; look < kLooks; ++look)
        for (size_t i = 0; i < presets.size(); ++i) {
            // Each look gets a new shape, so settings from one look never carry into the next.
            std::unique_ptr<TdtpPolygonShape> shape = presets[i]();
            Style(*shape, look);
            // The cell's left edge in dots plus a 5 mm margin, also in dots.
            const double left = static_cast<double>(i) * cell + 5 * kDotsPerMm;
            // The row's top edge plus a 10 mm margin.
            const double top = look * cell + 10 * kDotsPerMm;
            // The transform both scales millimetres to dots and places the shape in its cell.
            shape->SetTransform({kDotsPerMm, 0, 0, kDotsPerMm, left, top});
            shape->PaintContent(sheet, TdtpRenderInfo{});
        }
    const char* path = argc > 1 ? argv[1] : "polygon_sheet.png";
    if (!WritePng(sheet, path)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("%s: %d x %d\n", path, sheet.Width(), sheet.Height());
    return 0;
}

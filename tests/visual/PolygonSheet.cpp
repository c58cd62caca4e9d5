// Draws every polygon preset at 300 dpi in four looks (fill with outline, outline only, hairline, stipple)
// on one sheet and writes it as a PNG: polygon_sheet [output.png]

#include <png.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpPolygonShape.h"
#include "platform/Bitmap32.h"

namespace {

constexpr double kDotsPerMm = 300 / 25.4;
constexpr double kCellMm = 50;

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

// The four looks, one per row of the sheet.
void Style(TdtpPolygonShape& shape, int look)
{
    shape.SetFillColor(RGB(70, 130, 220));
    shape.SetOutlineColor(RGB(20, 20, 20));
    switch (look) {
        case 0:
            shape.SetOutlineWidth(1);
            break;
        case 1:
            shape.SetUseFill(false);
            shape.SetOutlineWidth(2);
            break;
        case 2:
            shape.SetFillAlpha(120);
            shape.SetOutlineWidth(0);
            break;
        default:
            shape.SetUseOutline(false);
            shape.SetFillAlpha(60);
            shape.SetUseStipple(true);
            break;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    InitializeUnits();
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
    TBitmap32 sheet(cell * static_cast<int>(presets.size()), cell * kLooks);
    sheet.Clear(0xFFFFFFFFu);
    for (int look = 0; look < kLooks; ++look)
        for (size_t i = 0; i < presets.size(); ++i) {
            std::unique_ptr<TdtpPolygonShape> shape = presets[i]();
            Style(*shape, look);
            const double left = static_cast<double>(i) * cell + 5 * kDotsPerMm;
            const double top = look * cell + 10 * kDotsPerMm;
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

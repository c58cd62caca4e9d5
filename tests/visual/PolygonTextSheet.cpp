// Draws every kind of polygon text at 300 dpi on one sheet and writes it as a PNG: straight, outlined, curved
// as an arch and as a bowl (bent points and rigid glyphs), wavy along and across, projective with dragged
// corners. polygon_text_sheet [output.png]

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpProjectiveText.h"
#include "platform/Bitmap32.h"
#include "tests/visual/SheetPng.h"

namespace {

// 300 dpi gives about 11.81 dots per mm.
constexpr double kDotsPerMm = 300 / 25.4;
constexpr double kCellWidthMm = 90;
// A 90 by 60 mm cell is 1062 by 708 pixels after truncation.
constexpr double kCellHeightMm = 60;

// Make builds the text object, and Tune applies its own settings after the shared setup and after
// the text has been added to the document.
struct TSample {
    std::function<std::unique_ptr<TdtpPolygonText>()> Make;
    std::function<void(TdtpPolygonText&)> Tune;
};

}  // namespace

int main(int argc, char** argv)
{
    InitializeUnits();
    TdtpDocument document;
    // Builds a curved sample for a given angle and method; the four calls below pair angles of
    // opposite sign with methods 0 and 1.
    const auto curved = [](float angle, int method) {
        return TSample{[] { return std::make_unique<TdtpCurvedText>(); },
                       [angle, method](TdtpPolygonText& t) {
                           t.SetTransformMethod(method);
                           // The cast relies on Make having built a TdtpCurvedText.
                           static_cast<TdtpCurvedText&>(t).SetCurveAngle(angle);
                       }};
    };
    const std::vector<TSample> samples = {
        {[] { return std::make_unique<TdtpPolygonText>(); }, [](TdtpPolygonText&) {}},
        {[] { return std::make_unique<TdtpOutLineText>(); },
         [](TdtpPolygonText& t) {
             t.SetUseOutline(true);
             t.SetOutlineWidth(8);
             t.SetOutlineColor(RGB(230, 160, 20));
         }},
        curved(90, 0),
        curved(-90, 0),
        curved(70, 1),
        curved(-70, 1),
        {[] { return std::make_unique<TdtpWavyText>(); },
         [](TdtpPolygonText& t) {
             auto& wavy = static_cast<TdtpWavyText&>(t);
             wavy.WaveX().SetWaveLength(25);
             wavy.WaveX().SetAmplitude(3);
         }},
        {[] { return std::make_unique<TdtpWavyText>(); },
         [](TdtpPolygonText& t) {
             auto& wavy = static_cast<TdtpWavyText&>(t);
             wavy.WaveY().SetWaveLength(12);
             wavy.WaveY().SetAmplitude(1.5f);
             wavy.SetUseOutline(true);
             wavy.SetOutlineWidth(4);
         }},
        {[] { return std::make_unique<TdtpProjectiveText>(); },
         [](TdtpPolygonText& t) {
             auto& projective = static_cast<TdtpProjectiveText&>(t);
             // The projective samples take their size from SetDocSize here and not from a font
             // height.
             projective.SetDocSize(80, 30);
             // Moving corners 1 and 3 changes the right edge's height, so the text narrows toward
             // it.
             projective.MoveCorner(1, {80, 12});
             projective.MoveCorner(3, {80, 24});
         }},
        {[] { return std::make_unique<TdtpProjectiveText>(); },
         [](TdtpPolygonText& t) {
             auto& projective = static_cast<TdtpProjectiveText&>(t);
             projective.SetDocSize(70, 40);
             // Moving the two top corners inward makes the top narrower than the bottom.
             projective.MoveCorner(0, {20, 0});
             projective.MoveCorner(1, {50, 0});
             projective.SetUseOutline(true);
             projective.SetOutlineWidth(5);
         }},
    };
    constexpr int kColumns = 2;
    // Ten samples over two columns round up to five rows.
    const int rows = static_cast<int>(samples.size() + kColumns - 1) / kColumns;
    const int cellW = static_cast<int>(kCellWidthMm * kDotsPerMm),
              cellH = static_cast<int>(kCellHeightMm * kDotsPerMm);
    TBitmap32 sheet(cellW * kColumns, cellH * rows);
    sheet.Clear(0xFFFFFFFFu);
    for (size_t i = 0; i < samples.size(); ++i) {
        std::unique_ptr<TdtpPolygonText> owned = samples[i].Make();
        TdtpPolygonText* text = owned.get();
        text->SetFontName("Arial");
        // Projective text is left without a font height, so SetDocSize in Tune sets its size.
        if (!dynamic_cast<TdtpProjectiveText*>(text)) text->SetFontHeight(12);
        text->SetText(u"Sigilcraft");
        text->SetFontColor(RGB(40, 80, 200));
        // The document owns the text from here on; text stays valid as a raw pointer because the
        // document lives until main ends.
        document.AddShape(std::move(owned));
        // Tune runs before the centring below, so DocWidth and DocHeight reflect the tuned size.
        samples[i].Tune(*text);
        // Centred in its cell.
        const double left =
            static_cast<double>(i % kColumns) * cellW + (cellW - text->DocWidth() * kDotsPerMm) / 2;
        const double top =
            static_cast<double>(i / kColumns) * cellH + (cellH - text->DocHeight() * kDotsPerMm) / 2;
        text->SetTransform({kDotsPerMm, 0, 0, kDotsPerMm, left, top});
        text->PaintContent(sheet, TdtpRenderInfo{});
    }
    const char* path = argc > 1 ? argv[1] : "polygon_text_sheet.png";
    if (!WritePng(sheet, path)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("%s: %d x %d\n", path, sheet.Width(), sheet.Height());
    return 0;
}

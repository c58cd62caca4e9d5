/*
 * Builds the project the window benchmarks open and saves it to one file. Square pages are set to
 * 300 dpi, and each page is filled with shapes from MakeShape laid out on a kColumns by kRows
 * grid. MakeShape chooses the kind from (i + page) % 4, so the pattern of kinds moves one cell
 * along from each page to the next, and Shadow builds the shadow effect three of the four kinds
 * share.
 */
#include "bench/WindowProject.h"

#include <memory>

#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"

namespace {

constexpr int kColumns = 8;
constexpr int kRows = 5;

std::unique_ptr<TdtpShadowEffect> Shadow(float blur, float dx, float dy, TColor color)
{
    auto shadow = std::make_unique<TdtpShadowEffect>();
    shadow->SetBlur(blur);
    shadow->SetDeltaX(dx);
    shadow->SetDeltaY(dy);
    shadow->SetColor(color);
    return shadow;
}

// Fill colour, e.g. i = 3 on page 2: red 40 + 29 % 200 = 69, green 200 - 31 % 150 = 169, blue 60 +
// 12 = 72; over the 25 pages blue stays at most 204.
std::unique_ptr<TdtpShape> MakeShape(int page, int i)
{
    const TColor fill = RGB(40 + (5 * i + 7 * page) % 200, 200 - (3 * i + 11 * page) % 150, 60 + 6 * page);
    switch ((i + page) % 4) {
        case 0: {
            auto ellipse = std::make_unique<TdtpEllipseShape>();
            ellipse->SetFillColor(fill);
            ellipse->SetUseFill(true);
            ellipse->AddEffect(Shadow(1.0f, 1.0f, 1.0f, clBlack));
            auto frame = std::make_unique<TdtpFrameEffect>();
            frame->SetFrameWidth(0.4f);
            frame->SetFrameSpacing(0.8f);
            frame->SetFrameColor(RGB(20, 20, 120));
            ellipse->AddEffect(std::move(frame));
            return ellipse;
        }
        case 1: {
            auto star = std::make_unique<TdtpStarShape>();
            star->SetFillColor(fill);
            star->SetUseFill(true);
            auto gradient = std::make_unique<TdtpGradientEffect>();
            gradient->SetColor1(0xFFFFD040);
            gradient->SetColor2(0xFF2040C0);
            star->AddEffect(std::move(gradient));
            star->AddEffect(Shadow(1.5f, 1.5f, 1.0f, clBlack));
            return star;
        }
        case 2: {
            auto text = std::make_unique<TdtpTextShape>();
            text->SetText(u"Logo " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
            text->SetFontColor(fill);
            text->AddEffect(Shadow(0.8f, 0.8f, 0.8f, clGray));
            return text;
        }
        // The glowing kind: a shadow with no offset and a light colour, so it spreads evenly
        // around the ellipse.
        default: {
            auto ellipse = std::make_unique<TdtpEllipseShape>();
            ellipse->SetFillColor(fill);
            ellipse->SetUseFill(true);
            ellipse->AddEffect(Shadow(2.0f, 0, 0, RGB(255, 220, 80)));
            return ellipse;
        }
    }
}

}  // namespace

std::string WriteWindowProject(const std::string& folder)
{
    TdtpDocument document;
    document.NewDocument();
    document.SetDefaultPageWidth(kWindowProjectPageMm);
    document.SetDefaultPageHeight(kWindowProjectPageMm);
    document.SetRenderDPI(300);
    document.SetPageCount(kWindowProjectPages);
    // Each shape gets one of 8 x 5 = 40 cells, which matches kWindowProjectShapes: 127 / 8 =
    // 15.875 mm wide and 127 / 5 = 25.4 mm high.
    const float cellWidth = kWindowProjectPageMm / kColumns, cellHeight = kWindowProjectPageMm / kRows;
    for (int p = 0; p < kWindowProjectPages; ++p) {
        TdtpPage& page = *document.GetPage(p);
        for (int i = 0; i < kWindowProjectShapes; ++i) {
            std::unique_ptr<TdtpShape> shape = MakeShape(p, i);
            // Taken before the move, because shape is empty once it has been handed to the page.
            TdtpShape* raw = shape.get();
            page.AddShape(std::move(shape));
            const float left = 2 + (i % kColumns) * cellWidth, top = 3 + (i / kColumns) * cellHeight;
            // Shape 9 sits in column 1, row 1: left 2 + 15.875 = 17.875, top 3 + 25.4 = 28.4, size
            // 11.875 x 19.4, turned by 12 + 9 = 21 because 9 % 3 == 0.
            raw->SetDocBoundsAngle(left, top, cellWidth - 4, cellHeight - 6, i % 3 == 0 ? 12.0f + i : 0);
        }
    }
    // Makes the first page current before the save; the page-switch rows click onward from page 0.
    document.SetCurrentPageIndex(0);
    const std::string file = folder + "/pages25.mkw";
    document.SaveToFile(file);
    return file;
}

#pragma once
// A page of soft shadows and glows: texts (plain and polygon) with shadows, stars filled by gradients with
// shadows, and ellipses with wide shadows, in a grid, every third one turned. Its caches are independent
// shapes of the kind a page is made of, and its pixels are the shading a PNG writer must predict.

#include <memory>
#include <string>

#include "engine/RenderCacheBudget.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpTextShape.h"

namespace shadowpage {

inline std::unique_ptr<TdtpShadowEffect> Shadow(float blur)
{
    auto shadow = std::make_unique<TdtpShadowEffect>();
    shadow->SetBlur(blur);
    shadow->SetDeltaX(0.8f);
    shadow->SetDeltaY(0.8f);
    shadow->SetColor(clBlack);
    return shadow;
}

inline std::unique_ptr<TdtpShape> MakeShape(int i)
{
    const TColor color = RGB(40 + 13 * i % 200, 200 - 7 * i % 150, 90);
    switch (i % 4) {
        case 0: {
            auto text = std::make_unique<TdtpTextShape>();
            text->SetText(u"Qg" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
            text->SetFontColor(color);
            text->AddEffect(Shadow(0.6f));
            return text;
        }
        case 1: {
            auto text = std::make_unique<TdtpOutLineText>();
            text->SetText(u"W" + std::u16string(1, static_cast<char16_t>(u'A' + i)));
            text->SetFontColor(color);
            text->AddEffect(Shadow(0.5f));
            return text;
        }
        case 2: {
            auto star = std::make_unique<TdtpStarShape>();
            star->SetFillColor(color);
            star->SetUseFill(true);
            auto gradient = std::make_unique<TdtpGradientEffect>();
            gradient->SetColor1(0xFFFFD040);
            gradient->SetColor2(0xFF2040C0);
            star->AddEffect(std::move(gradient));
            star->AddEffect(Shadow(1.0f));
            return star;
        }
        default: {
            auto ellipse = std::make_unique<TdtpEllipseShape>();
            ellipse->SetFillColor(color);
            ellipse->SetUseFill(true);
            ellipse->AddEffect(Shadow(1.5f));
            return ellipse;
        }
    }
}

// Shapes 0 .. count - 1 in a grid of `columns`, each in a cell of `cell` mm.
inline void AddShapes(TdtpPage& page, int count, int columns, float cell)
{
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<TdtpShape> shape = MakeShape(i);
        TdtpShape* raw = shape.get();
        page.AddShape(std::move(shape));
        raw->SetDocBoundsAngle(0.1f * cell + (i % columns) * cell, 0.1f * cell + (i / columns) * cell, 0.8f * cell,
                               0.8f * cell, i % 3 == 0 ? 20.0f + i : 0);
    }
}

// A page of width x height mm in a document of its own (so its polygon texts start with an empty glyph
// cache), off-white, holding `count` shapes in cells of `cell` mm, `columns` to a row; rendered whole at
// `scale` pixels per mm. A budgetPixels above 0 bounds the document's render caches.
inline std::unique_ptr<TBitmap32> RenderPage(float width, float height, int count, int columns, float cell,
                                             float scale, int64_t budgetPixels = 0)
{
    TdtpDocument document;
    document.NewDocument();
    document.SetDefaultPageWidth(width);
    document.SetDefaultPageHeight(height);
    document.SetPageCount(1);
    if (budgetPixels > 0) document.CacheBudget()->SetLimit(budgetPixels);
    TdtpPage& page = *document.GetPage(0);
    page.SetPageColor(RGB(250, 248, 240));
    AddShapes(page, count, columns, cell);
    return page.RenderToBitmap(static_cast<int>(width * scale), static_cast<int>(height * scale), dtPrinter, 0);
}

}  // namespace shadowpage

/*
 * Builds a deterministic page for exports: a fresh document of the given size with up to
 * shapeCount shapes in a 5 by 4 grid. Shapes alternate ellipse and star, every third is rotated,
 * and the document is marked unmodified.
 */
#pragma once
// The export's test and benchmark page: a square page of 127 mm at 300 dpi with polygon shapes (ellipses and
// stars), each carrying a drop shadow and a frame, spread over the page.

#include <memory>

#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpShadowEffects.h"

inline void BuildExportScene(TdtpDocument& document, int shapeCount = 20, float pageWidth = 127,
                             float pageHeight = 127)
{
    document.NewDocument();
    document.SetDefaultPageWidth(pageWidth);
    document.SetDefaultPageHeight(pageHeight);
    document.SetRenderDPI(300);
    TdtpPage& page = *document.CurrentPage();
    page.SetPageColor(MakeTColor(0xFFFFFF));
    const float cellWidth = pageWidth / 5, cellHeight = pageHeight / 4;
    for (int i = 0; i < shapeCount; ++i) {
        std::unique_ptr<TdtpPolygonShape> shape;
        if (i % 2 == 0)
            shape = std::make_unique<TdtpEllipseShape>();
        else
            shape = std::make_unique<TdtpStarShape>();
        // Shape i=19 gets red 230 and green 48.
        shape->SetFillColor(RGB(40 + 10 * i, 200 - 8 * i, 90));
        shape->SetUseFill(true);
        auto shadow = std::make_unique<TdtpShadowEffect>();
        shadow->SetBlur(1.0f);
        shape->AddEffect(std::move(shadow));
        auto frame = std::make_unique<TdtpFrameEffect>();
        frame->SetFrameWidth(0.4f);
        frame->SetFrameSpacing(0.8f);
        frame->SetFrameColor(RGB(20, 20, 120));
        shape->AddEffect(std::move(frame));
        // The page takes ownership, so the pointer is kept to set bounds after the move.
        TdtpPolygonShape* raw = shape.get();
        page.AddShape(std::move(shape));
        // At 127 mm, cells are 25.4 by 31.75; shape 7 sits at 53.8, 35.75, is 17.4 by 22.75 and
        // unrotated. From shape 20 the grid wraps.
        const float left = 3 + (i % 5) * cellWidth, top = 4 + ((i / 5) % 4) * cellHeight;
        raw->SetDocBoundsAngle(left, top, cellWidth - 8, cellHeight - 9, i % 3 == 0 ? 15.0f + i : 0);
    }
    document.SetModified(false);
}

/*
 * Builds the shared grid scenes. AddShapeGrid turns a TShapeGrid into shapes on a page, and the
 * scene functions only fill in its fields. For each cell, OtherCell may claim the slot. Otherwise
 * a new ellipse or star gets the grid's fill and Dress, joins the page, and then gets its bounds
 * and turn.
 */
#include "tests/ShapeGridScene.h"

#include <memory>

#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpPolygonShape.h"

std::vector<TdtpPolygonShape*> AddShapeGrid(TdtpPage& page, const TShapeGrid& grid)
{
    std::vector<TdtpPolygonShape*> added;
    for (int i = 0; i < grid.Count; ++i) {
        // There are five columns per row. With Rows 4, shape 23 falls in row 4 % 4 = 0, column 3,
        // so shapes past the twentieth land on the cells of the first ones.
        const int row = grid.Rows > 0 ? (i / 5) % grid.Rows : i / 5;
        const float left = grid.Left + (i % 5) * grid.StepX, top = grid.Top + row * grid.StepY;
        // A claimed cell adds no shape, so the returned vector then no longer lines up with i.
        if (grid.OtherCell && grid.OtherCell(page, i, left, top)) continue;
        std::unique_ptr<TdtpPolygonShape> shape;
        if ((i + grid.Phase) % 2 == 0)
            shape = std::make_unique<TdtpEllipseShape>();
        else
            shape = std::make_unique<TdtpStarShape>();
        shape->SetFillColor(RGB(40 + 10 * i, 200 - 8 * i, grid.Blue));
        shape->SetUseFill(true);
        if (grid.Dress) grid.Dress(*shape, i);
        // The page takes ownership, so the raw pointer is kept to set bounds and to return. It
        // stays valid only while the page holds the shape.
        TdtpPolygonShape* raw = shape.get();
        page.AddShape(std::move(shape));
        raw->SetDocBoundsAngle(left, top, grid.Width, grid.Height, grid.Angle ? grid.Angle(i) : 0);
        added.push_back(raw);
    }
    return added;
}

std::vector<TdtpPolygonShape*> AddViewScene(TdtpPage& page)
{
    TShapeGrid grid;
    grid.Left = 15;
    grid.Top = 20;
    grid.StepX = 38;
    grid.StepY = 60;
    grid.Width = 34;
    grid.Height = 45;
    grid.Angle = [](int i) { return i % 3 == 0 ? 20.0f + i : 0; };
    std::vector<TdtpPolygonShape*> shapes = AddShapeGrid(page, grid);
    // With all 20 cells filled by shapes, indexes 3, 9 and 15 get alpha 160.
    for (size_t i = 3; i < shapes.size(); i += 6) shapes[i]->SetMasterAlpha(160);
    return shapes;
}

TShapeGrid PageCells(float pageWidth, float pageHeight, int count)
{
    TShapeGrid grid;
    grid.Count = count;
    // For a 127 mm page, StepX is 25.4 and StepY 31.75, giving shapes of 17.4 x 22.75 mm.
    grid.StepX = pageWidth / 5;
    grid.StepY = pageHeight / 4;
    grid.Left = 3;
    grid.Top = 4;
    grid.Width = grid.StepX - 8;
    grid.Height = grid.StepY - 9;
    grid.Rows = 4;
    return grid;
}

void AddSceneFrame(TdtpPolygonShape& shape)
{
    auto frame = std::make_unique<TdtpFrameEffect>();
    frame->SetFrameWidth(0.4f);
    frame->SetFrameSpacing(0.8f);
    frame->SetFrameColor(RGB(20, 20, 120));
    shape.AddEffect(std::move(frame));
}

void AddFramedScene(TdtpPage& page, float pageWidth, float pageHeight, int count, int variant)
{
    TShapeGrid grid = PageCells(pageWidth, pageHeight, count);
    grid.Phase = variant;
    // Variant 1 gives Phase 1, so even cells become stars, with blue 130.
    grid.Blue = 90 + 40 * variant;
    grid.Angle = [](int i) { return i % 3 == 0 ? 15.0f + i : 0; };
    grid.Dress = [](TdtpPolygonShape& shape, int) {
        auto shadow = std::make_unique<TdtpShadowEffect>();
        shadow->SetBlur(1.0f);
        shape.AddEffect(std::move(shadow));
        AddSceneFrame(shape);
    };
    AddShapeGrid(page, grid);
}

void BuildExportScene(TdtpDocument& document, int shapeCount, float pageWidth, float pageHeight)
{
    document.NewDocument();
    document.SetDefaultPageWidth(pageWidth);
    document.SetDefaultPageHeight(pageHeight);
    document.SetRenderDPI(300);
    TdtpPage& page = *document.CurrentPage();
    page.SetPageColor(MakeTColor(0xFFFFFF));
    AddFramedScene(page, pageWidth, pageHeight, shapeCount);
    // Cleared last, after the scene is built, so building it does not leave the document marked as
    // changed.
    document.SetModified(false);
}

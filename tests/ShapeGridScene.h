#pragma once
// The page of shapes that benches and tests measure and compare: ellipses and stars by turns, each filled in
// its own colour, laid out row by row in a grid of five columns. The scenes differ in where the grid lies,
// which shapes turn, and what the shapes carry (effects, alpha, text in some cells); those stay parameters,
// so that the common layout is written once and the scenes cannot drift apart where they are meant to agree.

#include <functional>
#include <vector>

class TdtpDocument;
class TdtpPage;
class TdtpPolygonShape;

struct TShapeGrid {
    int Count = 20;
    float Left = 0, Top = 0;          // the first cell's corner, in mm
    float StepX = 0, StepY = 0;       // from cell to cell
    float Width = 0, Height = 0;      // of each shape
    int Rows = 0;                     // rows before the grid starts again at the top; 0: it never does
    int Phase = 0;                    // shape i is an ellipse where i + Phase is even, else a star
    int Blue = 90;                    // the blue of the grid's own fill colours
    std::function<float(int)> Angle;  // the turn of shape i in degrees; empty: none turns
    // Dresses shape i (effects, another fill) before it joins the page; empty: the grid's own fill only.
    std::function<void(TdtpPolygonShape&, int)> Dress;
    // Fills cell i with something else, given the cell's corner; returns true where it did. Empty: never.
    std::function<bool(TdtpPage&, int, float, float)> OtherCell;
};

// A grid of 5 x 4 cells over a page of the given size, each shape a little smaller than its cell.
TShapeGrid PageCells(float pageWidth, float pageHeight, int count = 20);

// Gives the shape the scenes' frame: thin, dark blue, a little apart from the shape.
void AddSceneFrame(TdtpPolygonShape& shape);

// Adds the grid's shapes to the page and returns those it added, in order.
std::vector<TdtpPolygonShape*> AddShapeGrid(TdtpPage& page, const TShapeGrid& grid);

// The screen's page: 20 shapes of 34 x 45 mm on a 38 x 60 mm pitch, every third turned and every sixth from
// the fourth translucent, so that a third of them go through their render cache.
std::vector<TdtpPolygonShape*> AddViewScene(TdtpPage& page);

// The printed page: `count` shapes over a page of the given size in a grid of 5 x 4 cells, each with a drop
// shadow and a frame. `variant` shifts the turns of ellipse and star and the blue of the fill, so that the
// pages of one document differ.
void AddFramedScene(TdtpPage& page, float pageWidth, float pageHeight, int count, int variant = 0);

// The export's test and benchmark document: a new document of one white page of the given size (a square of
// 127 mm by default) rendered at 300 dpi, with the framed scene on it, unmodified.
void BuildExportScene(TdtpDocument& document, int shapeCount = 20, float pageWidth = 127,
                      float pageHeight = 127);

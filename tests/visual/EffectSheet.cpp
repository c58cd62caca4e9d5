// Draws shapes with shadow, blur and frame effects through the whole render path (cache, effect chain,
// sampler) at 200 dpi on a checkered ground that shows transparency, and writes the sheet as a PNG:
// effect_sheet [output.png]. The cells, row by row, are printed with the sheet's size.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/effects/dtpBlurEffects.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Bitmap32.h"
#include "platform/XmlHelper.h"
#include "tests/visual/SheetPng.h"

namespace {

// 200 dpi over 25.4 mm per inch gives about 7.874 dots per mm.
constexpr double kDotsPerMm = 200 / 25.4;
constexpr float kCellWidthMm = 70;
constexpr float kCellHeightMm = 55;
// Twelve cells at four per row make three rows.
constexpr int kColumns = 4;

// An effect read from XML, for the parameters that have no setter.
template <class T>
std::unique_ptr<T> FromXml(const std::vector<std::pair<const char*, std::string>>& children)
{
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("Effect");
    // Written first so the loaded effect has Enabled true. Parameters not listed in children are
    // absent from the node.
    xml::AddBool(node, "Enabled", true);
    for (const auto& [name, text] : children) xml::AddString(node, name, text);
    auto effect = std::make_unique<T>();
    // The effect takes its values only from the node, so this reaches parameters that have no
    // setter.
    effect->LoadFromXml(node);
    return effect;
}

// Each star gets the same dark 0.6 outline; only fill colour and fill alpha vary, and the default
// alpha 255 is opaque.
std::unique_ptr<TdtpPolygonShape> Star(TColor color, int alpha = 255)
{
    auto shape = std::make_unique<TdtpStarShape>();
    shape->SetFillColor(color);
    shape->SetFillAlpha(alpha);
    shape->SetOutlineColor(RGB(30, 30, 30));
    shape->SetOutlineWidth(0.6f);
    return shape;
}

// Make builds a fresh shape each time it is called; main calls it once per cell and prints Caption
// after painting.
struct TCell {
    const char* Caption;
    std::function<std::unique_ptr<TdtpShape>()> Make;
};

std::vector<TCell> Cells()
{
    // The lambdas below capture these by copy, because they run after Cells has returned.
    const TColor teal = RGB(20, 150, 140), orange = RGB(240, 140, 20);
    return {
        {"shadow: new (2, 1 mm, blur 1.5, 0.7, black)",
         [=] {
             auto s = Star(teal);
             s->AddEffect(std::make_unique<TdtpShadowEffect>());
             return s;
         }},
        {"shadow: hard, red, (1.5, 1.5 mm)",
         [=] {
             auto s = Star(teal);
             auto e = std::make_unique<TdtpShadowEffect>();
             e->SetBlur(0);
             e->SetDeltaX(1.5f);
             e->SetDeltaY(1.5f);
             e->SetColor(RGB(200, 30, 30));
             s->AddEffect(std::move(e));
             return s;
         }},
        {"shadow: intensity 2, blur 4 mm, (-3, 3 mm), blue",
         [=] {
             auto s = Star(orange);
             auto e = std::make_unique<TdtpShadowEffect>();
             e->SetIntensity(2);
             e->SetBlur(4);
             e->SetDeltaX(-3);
             e->SetDeltaY(3);
             e->SetColor(RGB(30, 60, 200));
             s->AddEffect(std::move(e));
             return s;
         }},
        {"shadow: under a half-transparent star",
         [=] {
             auto s = Star(teal, 110);
             s->AddEffect(std::make_unique<TdtpShadowEffect>());
             return s;
         }},
        {"blur: new (1 mm, 0.7, blue)",
         [=] {
             auto s = Star(teal);
             s->AddEffect(std::make_unique<TdtpBlurEffect>());
             return s;
         }},
        {"blur: no OBlur (flat silhouette), OColor orange",
         [=] {
             auto s = Star(teal);
             // OBlur is not given, so the node has no OBlur element.
             s->AddEffect(FromXml<TdtpBlurEffect>({{"OIntensity", "1"}, {"OColor", ColorToText(orange)}}));
             return s;
         }},
        {"blur: 5 mm, intensity 2, red",
         [=] {
             auto s = Star(teal);
             s->AddEffect(FromXml<TdtpBlurEffect>(
                 {{"OIntensity", "2"}, {"OBlur", "5"}, {"OColor", ColorToText(RGB(220, 20, 40))}}));
             return s;
         }},
        {"blur 2 mm then shadow",
         [=] {
             // Effects are added in this order, blur before shadow.
             auto s = Star(teal);
             auto b = std::make_unique<TdtpBlurEffect>();
             b->SetOBlur(2);
             s->AddEffect(std::move(b));
             s->AddEffect(std::make_unique<TdtpShadowEffect>());
             return s;
         }},
        {"frame: new (white plate, 1 mm black line, spacing 2)",
         [=] {
             auto s = Star(teal);
             s->AddEffect(std::make_unique<TdtpFrameEffect>());
             return s;
         }},
        {"frame: radius 6, line 2 mm, yellow plate at 160",
         [=] {
             auto s = Star(teal);
             s->AddEffect(FromXml<TdtpFrameEffect>({{"FillAlpha", "160"},
                                                    {"FillColor", ColorToText(RGB(250, 210, 40))},
                                                    {"FrameWidth", "2"},
                                                    {"FrameSpacing", "3"},
                                                    {"FrameRadius", "6"},
                                                    {"FrameColor", ColorToText(RGB(120, 40, 20))}}));
             return s;
         }},
        {"frame: hairline, no plate, radius 50 (held to 15)",
         [=] {
             auto s = Star(teal);
             s->AddEffect(FromXml<TdtpFrameEffect>({{"FrameSpacing", "2"}, {"FrameRadius", "50"}}));
             return s;
         }},
        {"shadow then frame; frame width -1 (plate only)",
         [=] {
             auto s = Star(teal);
             s->AddEffect(std::make_unique<TdtpShadowEffect>());
             auto f = std::make_unique<TdtpFrameEffect>();
             f->SetFrameRadius(4);
             // A negative frame width; the caption shows the plate drawn with no line.
             f->SetFrameWidth(-1);
             s->AddEffect(std::move(f));
             return s;
         }},
    };
}

// A light checkerboard of 2 mm squares, so that transparent parts of the effects show.
void Checker(TBitmap32& sheet)
{
    // 2 mm is about 15.7 dots, truncated to 15.
    const int square = static_cast<int>(2 * kDotsPerMm);
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
            sheet.Pixel(x, y) = ((x / square + y / square) % 2) ? 0xFFFFFFFFu : 0xFFDDDDDDu;
}

}  // namespace

int main(int argc, char** argv)
{
    InitializeUnits();
    const std::vector<TCell> cells = Cells();
    // Rounds up: 12 cells over 4 columns gives 3 rows, and 13 cells would give 4.
    const int rows = (static_cast<int>(cells.size()) + kColumns - 1) / kColumns;
    const float sheetWidth = kCellWidthMm * kColumns, sheetHeight = kCellHeightMm * rows;
    // 280 mm by 165 mm at 7.874 dots per mm, truncated to 2204 by 1299 pixels.
    TBitmap32 sheet(static_cast<int>(sheetWidth * kDotsPerMm), static_cast<int>(sheetHeight * kDotsPerMm));
    Checker(sheet);
    TdtpRenderInfo info;
    info.Device = dtPrinter;
    // The scale is in dots per millimetre, matching the sheet's resolution.
    info.Scale = static_cast<float>(kDotsPerMm);
    for (size_t i = 0; i < cells.size(); ++i) {
        // For example, i = 5 gives column 1 and row 1, which are printed as 2 and 2.
        const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        std::unique_ptr<TdtpShape> shape = cells[i].Make();
        // Placed 15 mm right and 12 mm down inside its 70 by 55 mm cell, 40 by 30 mm in size.
        shape->SetDocBounds(column * kCellWidthMm + 15, row * kCellHeightMm + 12, 40, 30);
        // The paint rectangle is the whole sheet in millimetres, so each shape is drawn at its own
        // document position.
        shape->Paint(sheet, {0, 0, sheetWidth, sheetHeight}, false, info);
        std::printf("row %d, column %d: %s\n", row + 1, column + 1, cells[i].Caption);
    }
    // With no argument the sheet goes to effect_sheet.png in the working directory.
    const char* path = argc > 1 ? argv[1] : "effect_sheet.png";
    if (!WritePng(sheet, path)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("%s: %d x %d\n", path, sheet.Width(), sheet.Height());
    return 0;
}

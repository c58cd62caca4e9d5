/*
 * Checks how a page paints itself across devices: the sheet colour, the screen-only helpers
 * (checkerboard, grid, dots, margins, print-layout frame), the paint hooks, very high zoom, banded
 * and transformed printing, and thumbnails. Each test starts from a 100 x 100 mm yellow page with
 * margins hidden. PaintPage renders a square millimetre window into a bitmap sized at two pixels
 * per millimetre. TBitmapPrintCanvas stands in for a printer: it assembles the bands handed to it
 * into one bitmap and records where each band went.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "imaging/dtpUtil.h"
#include "platform/Canvas.h"

namespace {

constexpr TColor32 kYellow = 0xFFFFFF00;
constexpr TColor32 kGrid = 0xFFC0FFFF;  // the default grid colour $FFFFC0 as a pixel
constexpr TColor32 kBlack = 0xFF000000;
constexpr TColor32 kRed = 0xFFFF0000;

// Collects printed bands into one bitmap, copying each 1:1 or stretched.
class TBitmapPrintCanvas : public TdtpPrintCanvas {
public:
    TBitmapPrintCanvas(int width, int height) : Bitmap(width, height) {}
    // Each band is drawn into its destination rectangle of the shared bitmap, stretched if the
    // sizes differ. The recorded rectangles let tests count the bands and check where they fall.
    void StretchBand(const TRect& dest, const TBitmap32& band) override
    {
        Bands.push_back(dest);
        Bitmap.Draw(dest, band.BoundsRect(), band);
    }
    // Both report 1, so the print looks like a single-page job.
    int PageNumber() const override { return 1; }
    int PageTotal() const override { return 1; }

    TBitmap32 Bitmap;
    std::vector<TRect> Bands;
};

// Compares every byte of each pixel, alpha included, and fails at the first one that is off by
// more than `tolerance`. At tolerance 2, 0xFF102030 and 0xFF102032 match; at 0 only identical
// bitmaps do.
bool SameWithin(const TBitmap32& a, const TBitmap32& b, int tolerance)
{
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (size_t i = 0; i < a.Pixels().size(); ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = static_cast<int>((a.Pixels()[i] >> shift) & 255) -
                          static_cast<int>((b.Pixels()[i] >> shift) & 255);
            if (d > tolerance || d < -tolerance) return false;
        }
    return true;
}

// Ignores alpha. Needs three equal channels strictly between 0x40 and 0xC0, which rules out pure
// black, pure white and the yellow sheet.
bool IsGrey(TColor32 c)
{
    const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    return r == g && g == b && r > 0x40 && r < 0xC0;
}

class PagePaintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    // Margins are switched off so their frame does not show up in tests that never ask for it.
    PagePaintTest()
    {
        document.SetDefaultPageWidth(100);
        document.SetDefaultPageHeight(100);
        document.SetDefaultPageColor(clYellow);
        document.SetViewStyle(vsNormal);
        document.SetShowMargins(false);
    }

    // The page's paint of (from, from)-(to, to) mm at `scale` pixels per mm.
    TBitmap32 PaintPage(float scale, TDeviceType device, float from = 0, float to = 100)
    {
        // The size is truncated: 0 to 100 mm gives 200 pixels, -5 to 100 gives 210, and 0 to 102
        // gives 204.
        const int size = static_cast<int>((to - from) * scale);
        TBitmap32 bitmap(size, size);
        TdtpRenderInfo info;
        info.Device = device;
        info.Scale = 2;
        page.Paint(bitmap, {from, from, to, to}, true, info);
        return bitmap;
    }

    TTestBoxShape& AddBox(float left, float top, float width, float height)
    {
        auto box = std::make_unique<TTestBoxShape>(kRed);
        box->SetDocBounds(left, top, width, height);
        // The reference is taken before the move, because the page owns the box once AddShape has
        // it.
        TTestBoxShape& added = *box;
        page.AddShape(std::move(box));
        return added;
    }

    TdtpDocument document;
    // Bound after `document` is built, since members initialise in declaration order; swapping the
    // two fields would read an unconstructed document.
    TdtpPage& page = *document.CurrentPage();
};

TEST_F(PagePaintTest, TheSheetTakesThePageColourUnlessTransparent)
{
    struct Case {
        TDeviceType device;
        TColor32 expected;
    };
    // A transparent device leaves the sheet at 0, not even opaque black.
    for (const Case c : {Case{dtScreen, kYellow}, Case{dtPrinter, kYellow}, Case{dtTransparent, 0}}) {
        const TBitmap32 bitmap = PaintPage(2, c.device);
        EXPECT_EQ(bitmap.Pixel(0, 0), c.expected) << "device " << int(c.device);
        EXPECT_EQ(bitmap.Pixel(199, 199), c.expected) << "device " << int(c.device);
    }
    page.SetPageColor(clBlue);
    // clBlue comes out with blue in the low byte and alpha at FF.
    EXPECT_EQ(PaintPage(2, dtPrinter).Pixel(100, 100), 0xFF0000FFu);
}

// A page rendered to a new bitmap fills only its sheet and clears the rest itself. Large buffers are kept
// and handed out again with the old pixels still in them: none of those may show, on any device, in the
// border around the sheet, on a transparent sheet, or around a shape rendered alone.
TEST_F(PagePaintTest, ARenderToANewBitmapShowsNothingOfTheBufferBefore)
{
    AddBox(20, 30, 40, 20);
    // 1100 pixels over 100 mm gives 11 pixels per millimetre.
    constexpr int kSide = 1100, kBorder = 7;
    constexpr TColor32 kOld = 0xFF123456;
    // The bitmap is freed at the end of the lambda, leaving a large buffer full of kOld for the
    // next render to be handed.
    const auto dirty = [&] {
        TBitmap32 old(kSide + 2 * kBorder, kSide + 2 * kBorder);
        old.Clear(kOld);
    };
    struct Case {
        TDeviceType Device;
        bool Pattern;
    };
    for (const Case c : {Case{dtPrinter, false}, Case{dtTransparent, false}, Case{dtScreen, true}}) {
        document.SetHelperMethod(c.Pattern ? hmPattern : hmNone);
        dirty();
        const std::unique_ptr<TBitmap32> bitmap = page.RenderToBitmap(kSide, kSide, c.Device, kBorder);
        ASSERT_NE(bitmap, nullptr);
        // 11 pixels a millimetre: the sheet is kSide pixels square from (kBorder, kBorder).
        int old = 0, outside = 0;
        for (int y = 0; y < bitmap->Height(); ++y)
            for (int x = 0; x < bitmap->Width(); ++x) {
                const TColor32 p = bitmap->Pixel(x, y);
                old += p == kOld;
                const bool sheet = x >= kBorder && x < kBorder + kSide && y >= kBorder && y < kBorder + kSide;
                // Any non-zero pixel outside the sheet counts, so the border must end up fully
                // transparent, not merely free of kOld.
                outside += !sheet && p != 0;
            }
        const std::string trace = "device " + std::to_string(int(c.Device)) + (c.Pattern ? " pattern" : "");
        EXPECT_EQ(old, 0) << trace;
        EXPECT_EQ(outside, 0) << trace;
        const TColor32 sheet = c.Device == dtTransparent ? 0 : c.Pattern ? 0xFFB0B0B0 : kYellow;
        EXPECT_EQ(bitmap->Pixel(kBorder + 5, kBorder + 5), sheet) << trace;
        // Pixel 440 is 40 mm, which lies inside the box (20 to 60 mm across, 30 to 50 mm down).
        EXPECT_EQ(bitmap->Pixel(kBorder + 440, kBorder + 440), kRed) << trace;
    }
    TTestBoxShape alone(kRed);
    alone.SetDocBounds(0, 0, 50, 60);
    dirty();
    const std::unique_ptr<TBitmap32> shape = alone.RenderToBitmap(kSide, kSide, dtPrinter, kBorder);
    ASSERT_NE(shape, nullptr);
    // The shape is rendered alone, with no sheet behind it, so the border corner stays 0.
    EXPECT_EQ(shape->Pixel(1, 1), 0u) << "a shape alone covers none of the border";
    EXPECT_EQ(shape->Pixel(kBorder + 500, kBorder + 600), kRed);
}

TEST_F(PagePaintTest, TransparentPagesShowACheckerboardOnScreenOnly)
{
    document.SetHelperMethod(hmPattern);
    // The view starts 5 mm before the page, so the board starts at pixel 10.
    const TBitmap32 bitmap = PaintPage(2, dtScreen, -5, 100);
    struct Case {
        int x, y;
        TColor32 expected;
    };
    // Cells are 8 pixels: 10 to 17 is grey, 18 starts white, and 26 is grey again. (18, 18) is
    // grey because diagonal cells match. Pixels at 9 lie before the sheet and stay 0.
    const Case cases[] = {
        {10, 10, 0xFFB0B0B0}, {17, 17, 0xFFB0B0B0}, {18, 10, 0xFFFFFFFF}, {10, 18, 0xFFFFFFFF},
        {18, 18, 0xFFB0B0B0}, {26, 10, 0xFFB0B0B0}, {9, 10, 0},           {10, 9, 0}};
    for (const Case& c : cases) EXPECT_EQ(bitmap.Pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(PaintPage(2, dtPrinter).Pixel(3, 3), kYellow) << "printed pages are never checkered";
}

TEST_F(PagePaintTest, GridLinesStopShortOfTheLastCellButDotsDoNot)
{
    // At 2 pixels per millimetre, 30 mm lines fall on pixels 60 and 120. A line at 90 mm would
    // open a last cell only 10 mm wide, so none is drawn at 180.
    document.SetDefaultGridSize(30);
    document.SetHelperMethod(hmGrid);
    TBitmap32 lines = PaintPage(2, dtScreen);
    for (const int x : {60, 120}) {
        EXPECT_EQ(lines.Pixel(x, 1), kGrid) << x;
        EXPECT_EQ(lines.Pixel(x, 198), kGrid) << x;
        EXPECT_EQ(lines.Pixel(x, 0), kYellow) << "one pixel below the top";
        EXPECT_EQ(lines.Pixel(x, 199), kYellow) << "two pixels above the bottom";
        EXPECT_EQ(lines.Pixel(100, x), kGrid) << x;
    }
    EXPECT_EQ(lines.Pixel(180, 100), kYellow) << "no line at 90 mm";
    EXPECT_EQ(PaintPage(2, dtPrinter).Pixel(60, 100), kYellow) << "printed pages have no grid";

    document.SetHelperMethod(hmDots);
    const TBitmap32 dots = PaintPage(2, dtScreen);
    // Dots sit where two multiples of 30 mm cross, 90 mm included. (60, 100) is 30 mm across but
    // 50 mm down, so it stays yellow.
    for (const int x : {60, 120, 180})
        for (const int y : {60, 120, 180}) EXPECT_EQ(dots.Pixel(x, y), kGrid) << x << "," << y;
    EXPECT_EQ(dots.Pixel(60, 100), kYellow);

    document.SetDefaultGridSize(0);
    EXPECT_EQ(PaintPage(2, dtScreen).Pixel(60, 60), kYellow) << "grid size 0 shows nothing";
}

TEST_F(PagePaintTest, AGridFinerThanAPixelCoversEveryPixelWithoutWalkingEveryLine)
{
    // Cells are 0.0002 pixels wide, so every column holds a line. The test only ends in reasonable
    // time if lines are not drawn one by one.
    document.SetDefaultGridSize(0.0001f);  // a million lines across the page
    document.SetHelperMethod(hmGrid);
    const TBitmap32 bitmap = PaintPage(2, dtScreen);
    for (const int x : {1, 50, 150, 198}) EXPECT_EQ(bitmap.Pixel(x, 100), kGrid) << x;
}

TEST_F(PagePaintTest, MarginsAreADottedFrameWhoseFarEdgesLieOutside)
{
    document.SetShowMargins(true);
    // The frame shows at pixels 20 and 180, i.e. 10 mm and 90 mm. Pixels 179 and 181 stay yellow,
    // so it is one pixel wide. Along the top it runs white, grey, black and is white again by 24.
    const TBitmap32 bitmap = PaintPage(2, dtScreen);
    EXPECT_EQ(bitmap.Pixel(20, 20), 0xFFFFFFFFu) << "the walk starts white";
    EXPECT_TRUE(IsGrey(bitmap.Pixel(21, 20))) << std::hex << bitmap.Pixel(21, 20);
    EXPECT_EQ(bitmap.Pixel(22, 20), kBlack);
    EXPECT_EQ(bitmap.Pixel(24, 20), 0xFFFFFFFFu);
    for (const auto& [x, y] : {std::pair{180, 100}, std::pair{100, 180}, std::pair{20, 100}})
        EXPECT_NE(bitmap.Pixel(x, y), kYellow) << "frame at " << x << "," << y;
    EXPECT_EQ(bitmap.Pixel(179, 100), kYellow);
    EXPECT_EQ(bitmap.Pixel(181, 100), kYellow);
    EXPECT_EQ(bitmap.Pixel(100, 100), kYellow);
    EXPECT_EQ(PaintPage(2, dtPrinter).Pixel(20, 20), kYellow) << "printed pages show no margins";
}

TEST_F(PagePaintTest, PrintLayoutFramesThePageAndCastsAShadow)
{
    document.SetViewStyle(vsPrintLayout);
    // The frame sits on pixels 0 and 199. The shadow covers 200 to 201 but starts 2 pixels down or
    // across, so (200, 1) and (1, 200) stay 0, as does everything from 202 on.
    const TBitmap32 bitmap = PaintPage(2, dtScreen, 0, 102);  // the shadow is 1 mm = 2 pixels wide
    struct Case {
        int x, y;
        TColor32 expected;
    };
    const Case cases[] = {
        {0, 0, kBlack},     {199, 100, kBlack}, {100, 199, kBlack}, {1, 1, kYellow}, {198, 198, kYellow},
        {200, 1, 0},        {200, 2, kBlack},   {201, 199, kBlack}, {1, 200, 0},     {2, 200, kBlack},
        {201, 201, kBlack}, {202, 100, 0},      {100, 202, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(bitmap.Pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(PagePaintTest, PaintHooksDrawUnderAndOverTheShapes)
{
    AddBox(10, 10, 20, 20);
    TRect background, foreground;
    // The hooks get the bitmap's pixel rectangle, 0, 0, 200, 200, and draw in pixels: the blue
    // fill covers 0 to 100, the box covers 20 to 60, and the lime square covers 50 to 70.
    document.OnPaintBackground = [&](TdtpDocument*, TCanvas& canvas, const TRect& rect) {
        background = rect;
        canvas.Brush.Color = clBlue;
        canvas.FillRect({0, 0, 100, 100});
    };
    document.OnPaintForeground = [&](TdtpDocument*, TCanvas& canvas, const TRect& rect) {
        foreground = rect;
        canvas.Brush.Color = clLime;
        canvas.FillRect({50, 50, 70, 70});
    };
    const TBitmap32 bitmap = PaintPage(2, dtTransparent);
    EXPECT_EQ(background, (TRect{0, 0, 200, 200}));
    EXPECT_EQ(foreground, background);
    EXPECT_EQ(bitmap.Pixel(90, 10), 0xFF0000FFu) << "the background hook's drawing is opaque";
    EXPECT_EQ(bitmap.Pixel(30, 30), kRed) << "shapes over the background";
    EXPECT_EQ(bitmap.Pixel(55, 55), 0xFF00FF00u) << "the foreground over the shapes";
    // The transparent device leaves unpainted parts of the sheet at 0.
    EXPECT_EQ(bitmap.Pixel(150, 150), 0u);
}

// At about 10^7 pixels per mm the sheet spans 10^9 pixels; the window at the margin corner still shows the
// frame through its centre and the page around it.
TEST_F(PagePaintTest, AHugeZoomShowsTheRightPartOfTheSheet)
{
    document.SetShowMargins(true);
    document.SetDefaultGridSize(3);
    document.SetHelperMethod(hmGrid);
    document.SetViewStyle(vsPrintLayout);
    TBitmap32 bitmap(100, 100);
    TdtpRenderInfo info;
    info.Scale = 2;
    // A window 1e-5 mm wide over 100 pixels is 10^7 pixels per millimetre, centred on the corner
    // at 10, 10 mm.
    const float half = 5e-6f;
    page.Paint(bitmap, {10 - half, 10 - half, 10 + half, 10 + half}, true, info);
    // One frame pixel across each edge, near the window's centre.
    int column = -1, row = -1, across = 0, down = 0;
    for (int i = 0; i < 100; ++i) {
        // Along row 80 and column 80, only the frame line may differ from the sheet. The last
        // pixel found gives its position.
        if (bitmap.Pixel(i, 80) != kYellow) ++across, column = i;
        if (bitmap.Pixel(80, i) != kYellow) ++down, row = i;
    }
    EXPECT_EQ(across, 1);
    EXPECT_EQ(down, 1);
    EXPECT_NEAR(column, 50, 1);
    EXPECT_NEAR(row, 50, 1);
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{80, 80}, std::pair{10, 80}, std::pair{80, 10}})
        EXPECT_EQ(bitmap.Pixel(x, y), kYellow) << x << "," << y;
}

TEST_F(PagePaintTest, BandedPrintingMatchesOneRender)
{
    // At 14 pixels per millimetre the box spans pixels 630 to 770 down, straddling the band edge
    // at 700.
    AddBox(10, 45, 30, 10);  // across the middle, where the page is cut into bands
    std::vector<float> progress;
    document.OnProgress = [&](TdtpDocument*, TdtpProgressType type, int page, int total, float percent) {
        EXPECT_EQ(type, ptPrint);
        progress.push_back(percent);
    };
    // 14 pixels per mm: 1400 x 1400 pixels, above the band limit.
    TBitmapPrintCanvas canvas(1400, 1400);
    page.PrintToCanvas(canvas, {0, 0, 1400, 1400}, false, false, 0, 0);
    ASSERT_EQ(canvas.Bands.size(), 2u);
    EXPECT_EQ(canvas.Bands[0], (TRect{0, 0, 1400, 700}));
    // Progress is reported once per band, as a fraction of the page.
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 1.0f}));

    TBitmap32 whole(1400, 1400);
    TdtpRenderInfo info;
    info.Device = dtPrinter;
    info.Scale = 14;
    page.Paint(whole, {0, 0, 100, 100}, true, info);
    // A tolerance of 2 absorbs small filtering differences where the two bands meet.
    EXPECT_TRUE(SameWithin(canvas.Bitmap, whole, 2));
    // Pixel 300 across is about 21 mm. Row 700 is the first row of the lower band and lies inside
    // the box.
    EXPECT_EQ(canvas.Bitmap.Pixel(300, 700), kRed);
    // Printing leaves no render cache behind on the shape.
    EXPECT_EQ(page.GetShape(0)->RenderCache(), nullptr);
}

TEST_F(PagePaintTest, OptimizedPrintingSkipsBandsOfPlainPaper)
{
    // The box spans 140 to 280 pixels down, so the lower band from 700 onward is blank paper.
    AddBox(10, 10, 30, 10);  // in the top band only
    document.SetOptimizedPrinting(true);
    TBitmapPrintCanvas canvas(1400, 1400);
    page.PrintToCanvas(canvas, {0, 0, 1400, 1400}, false, false, 0, 14);
    ASSERT_EQ(canvas.Bands.size(), 1u);
    EXPECT_EQ(canvas.Bands[0].Top, 0);
}

TEST_F(PagePaintTest, TurnedAndMirroredPrintsAreTheUprightPrintTurnedAndMirrored)
{
    // At 50 mm tall the upright print is 200 x 100 pixels.
    document.SetDefaultPageHeight(50);
    AddBox(10, 5, 20, 10);
    AddBox(70, 30, 5, 15);
    // Upright: 200 x 100 pixels at 2 pixels per mm, placed 5, 7 pixels into the target.
    const auto print = [&](int rotation, bool mirrorX, bool mirrorY) {
        const bool turned = rotation == 1 || rotation == 3;
        const int w = turned ? 100 : 200, h = turned ? 200 : 100;
        // The canvas is larger than the target so that the 5, 7 offset fits. The target area is
        // then copied out 1:1 for comparison.
        TBitmapPrintCanvas canvas(w + 10, h + 14);
        page.PrintToCanvas(canvas, {5, 7, 5 + w, 7 + h}, mirrorX, mirrorY, rotation, 0);
        TBitmap32 printed(w, h);
        printed.Draw(printed.BoundsRect(), {5, 7, 5 + w, 7 + h}, canvas.Bitmap);
        return printed;
    };
    const TBitmap32 upright = print(0, false, false);
    // (40, 20) is 20 mm, 10 mm, inside the first box.
    EXPECT_EQ(upright.Pixel(40, 20), kRed);

    struct Case {
        int rotation;
        bool mirrorX, mirrorY;
        void (*expect)(TBitmap32&);
    };
    // Rotation 1 must equal the upright print turned counter-clockwise and rotation 3 turned
    // clockwise. In the combined cases the turn is applied before the mirror.
    const Case cases[] = {
        {1, false, false, [](TBitmap32& b) { Rotate90CCW(b); }},
        {2, false, false, [](TBitmap32& b) { Rotate180(b); }},
        {3, false, false, [](TBitmap32& b) { Rotate90CW(b); }},
        {0, true, false, [](TBitmap32& b) { FlipHorizontal(b); }},
        {0, false, true, [](TBitmap32& b) { FlipVertical(b); }},
        {1, true, false,
         [](TBitmap32& b) {
             Rotate90CCW(b);
             FlipHorizontal(b);
         }},
        {3, false, true,
         [](TBitmap32& b) {
             Rotate90CW(b);
             FlipVertical(b);
         }},
    };
    for (const Case& c : cases) {
        TBitmap32 expected;
        // Assign copies, so each transform starts from the untouched upright print.
        expected.Assign(upright);
        c.expect(expected);
        EXPECT_TRUE(SameWithin(print(c.rotation, c.mirrorX, c.mirrorY), expected, 0))
            << "rotation " << c.rotation << " mirror " << c.mirrorX << c.mirrorY;
    }
}

TEST_F(PagePaintTest, ThumbnailsFollowTheirSizeNotTheZoom)
{
    AddBox(10, 10, 30, 30);
    // The thumbnail keeps its size whatever the screen zoom.
    document.SetScreenDpm(kDefaultDpm * 64);  // 6400 %: the page alone would be 37800 pixels wide
    const TBitmap32* thumbnail = page.GetThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->Width(), 80);
    EXPECT_EQ(thumbnail->Height(), 60);
    // The 100 x 100 mm page fits as 60 x 60 pixels, 10 pixels from the left, framed in black.
    EXPECT_EQ(thumbnail->Pixel(10, 0), kBlack);
    EXPECT_EQ(thumbnail->Pixel(69, 59), kBlack);
    EXPECT_EQ(thumbnail->Pixel(50, 50), kYellow);
    // The page maps at 0.6 pixels per millimetre from x = 10, so the box at 10 to 40 mm covers
    // about 16 to 34 across and 6 to 24 down.
    EXPECT_EQ(thumbnail->Pixel(20, 15), kRed);
    // The strip beside the page is opaque, whatever its colour.
    EXPECT_EQ(thumbnail->Pixel(5, 30) >> 24, 0xFFu);
    EXPECT_FALSE(page.ThumbnailDirty());

    EXPECT_EQ(page.GetThumbnail(), thumbnail) << "kept while clean";
    page.SetPageColor(clBlue);
    // After the page is marked modified, the next call repaints the thumbnail, so the new blue
    // shows at its centre.
    page.SetModified(true);
    EXPECT_EQ(page.GetThumbnail()->Pixel(50, 50), 0xFF0000FFu);
}

}  // namespace

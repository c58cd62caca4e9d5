/*
 * These tests check how a document lays out, scrolls, zooms and paints its current page inside a
 * fake host window. The fixture attaches a TFakeDocumentHost to a TdtpDocument, and each test
 * drives the document through its public calls. The tests then read back what the document
 * reported to the host: scroll bars, scrolled pixels, invalidated rectangles, ruler state, hints
 * and thumbnail flags. The painting tests render the same view whole and in small tiles and
 * compare the two bitmaps pixel by pixel. The timing tests advance the host's clock to run
 * thumbnail rebuilds and hint display.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "tests/engine/DocumentViewTestSupport.h"
#include "tests/engine/RenderTestSupport.h"

namespace {

// Gives each test a fresh document wired to a fresh fake host, plus helpers for adding shapes and
// finding the view centre.
class DocumentViewTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any test builds a document that relies on the unit
    // tables.
    static void SetUpTestSuite() { InitializeUnits(); }
    // The host is attached before any test body runs, so every layout and scroll call reports to
    // this fake.
    void SetUp() override { document.SetHost(&host); }
    // Detaches the host before the members are destroyed; the document is declared after the host
    // and so is destroyed first.
    void TearDown() override { document.SetHost(nullptr); }

    // Dereferences without a check; every test here relies on the document having a current page
    // from construction.
    TdtpPage& Page() { return *document.CurrentPage(); }

    // The default alpha of 255 leaves the shape's master alpha untouched; any other value is
    // applied after the bounds are set.
    TTestBoxShape* AddBox(float left, float top, float width, float height, TColor32 color, float angle = 0,
                          int alpha = 255)
    {
        auto shape = std::make_unique<TTestBoxShape>(color);
        // The page takes ownership of the shape, and the raw pointer stays valid only as long as
        // the page keeps it.
        TTestBoxShape* raw = shape.get();
        Page().AddShape(std::move(shape));
        // Bounds and angle are set only after the shape is on the page, so the change is seen by
        // the document and host.
        raw->SetDocBoundsAngle(left, top, width, height, angle);
        if (alpha != 255) raw->SetMasterAlpha(alpha);
        return raw;
    }

    // The client centre in root millimetres.
    TFloatPoint Centre() { return document.ClientToDoc({host.Width * 0.5f, host.Height * 0.5f}); }

    // Declared before the document, so the host outlives it.
    TFakeDocumentHost host;
    TdtpDocument document;
};

TEST_F(DocumentViewTest, FitToWidthFillsTheClientLessTheBorder)
{
    host.Width = 1000;
    document.ZoomToWidth();
    // The outer width: the page and its render margins (the shadow).
    const double outer = Page().GetOuterWidth();
    // The page's 210 mm width plus its render margin gives the outer width that the fit uses.
    EXPECT_NEAR(outer, 211, 1e-4);
    // The fitted scale divides the usable client pixels by the outer width in millimetres.
    EXPECT_NEAR(document.ScreenDpm(), 978.0 / outer, 1e-9);
    // Print layout: 10 pixels around the page, the page at (10, 10) pixels, the view at the top-left.
    EXPECT_NEAR(document.VirtualWidth(), 998, 1e-2);
    EXPECT_NEAR(Page().DocLeft() * document.ScreenDpm(), 10, 1e-4);
    EXPECT_EQ(document.ScrollX(), 0);
    EXPECT_FALSE(host.Horizontal.Enabled);  // the page width fits: the bar shows, disabled
    EXPECT_TRUE(host.Vertical.Enabled);

    // Normal view drops the border and shadow, so the page width alone fills the usable width and
    // the page sits at the origin.
    document.SetViewStyle(vsNormal);
    document.ZoomToWidth();
    EXPECT_NEAR(document.ScreenDpm(), 998.0 / 210, 1e-9);
    EXPECT_EQ(Page().DocLeft(), 0);
}

TEST_F(DocumentViewTest, LargeAreasScrollInCoarserBarUnits)
{
    // Here the virtual width is 60000 pixels, and the bar range is halved to 30000. The bar page
    // is then 500, half of the 1000-pixel client.
    document.SetVirtualRect(0, 0, 60000, 40000);
    EXPECT_FLOAT_EQ(document.Scale(), 0.5f);
    EXPECT_EQ(host.Horizontal.Max, 30000);
    EXPECT_EQ(host.Horizontal.Page, 500);
    // A bar position of 1000 is scaled back by the same factor, giving a scroll of 2000 pixels.
    document.HandleScroll(sbHorizontal, scPosition, 1000);
    EXPECT_FLOAT_EQ(document.ScrollX(), 2000);
    EXPECT_EQ(host.Horizontal.Position, 1000);
}

TEST_F(DocumentViewTest, ScrollingClampsAndReportsTheMovementMade)
{
    document.SetVirtualRect(0, 0, 1500, 900);
    host.Scrolled.clear();
    // Each case gives the requested step, the step ScrollBy writes back through its in/out
    // arguments, and the scroll position after it.
    const struct {
        int dx, dy;
        int movedX, movedY;
        float x, y;
    } cases[] = {
        {100, 50, 100, 50, 100, 50},
        {1000, 1000, 400, 150, 500, 200},  // the end is 1500 - 1000 by 900 - 700
        {0, 30, 0, 0, 500, 200},
        {-600, -10, -500, -10, 0, 190},
    };
    // The cases run in order, each starting from where the last one left the view.
    for (const auto& c : cases) {
        // ScrollBy overwrites these copies with the movement actually made, so the expected values
        // are kept in c.
        int dx = c.dx, dy = c.dy;
        host.Scrolled.clear();
        document.ScrollBy(dx, dy);
        EXPECT_EQ(dx, c.movedX) << c.dx << "," << c.dy;
        EXPECT_EQ(dy, c.movedY) << c.dx << "," << c.dy;
        EXPECT_EQ(document.ScrollX(), c.x);
        EXPECT_EQ(document.ScrollY(), c.y);
        // The window moves its pixels the other way; no movement, no scroll.
        if (c.movedX || c.movedY) {
            ASSERT_EQ(host.Scrolled.size(), 1u);
            EXPECT_EQ(host.Scrolled[0].X, -c.movedX);
            EXPECT_EQ(host.Scrolled[0].Y, -c.movedY);
        } else {
            EXPECT_TRUE(host.Scrolled.empty());
        }
    }
    // The last case ends at y = 200 - 10 = 190 pixels, and WindowTop gives that offset in
    // millimetres.
    EXPECT_NEAR(document.WindowTop(), 190 / document.ScreenDpm(), 1e-4);
}

TEST_F(DocumentViewTest, ScrollBarCodesMoveAsTheBarAsks)
{
    // With a 1000-pixel client, the furthest scroll is 3000 - 1000 = 2000.
    document.SetVirtualRect(0, 0, 3000, 2000);
    // The cases run in sequence. A line step is 9 pixels and a page step is the client width, so 9
    // + 1000 = 1009. Bottom and top clamp to 2000 and 0, and a page down at the bottom stays put.
    // Track and position jump to the given value, while end-scroll ignores its position.
    const struct {
        TdtpScrollCode code;
        int position;
        float expected;
    } cases[] = {
        {scLineDown, 0, 9}, {scLineDown, 0, 18}, {scLineUp, 0, 9},       {scPageDown, 0, 1009},
        {scPageUp, 0, 9},   {scBottom, 0, 2000}, {scPageDown, 0, 2000},  {scTop, 0, 0},
        {scLineUp, 0, 0},   {scTrack, 700, 700}, {scPosition, 123, 123}, {scEndScroll, 999, 123},
    };
    for (const auto& c : cases) {
        document.HandleScroll(sbHorizontal, c.code, c.position);
        EXPECT_EQ(document.ScrollX(), c.expected) << int(c.code);
    }
    // Without thumb tracking the view waits for the release.
    document.SetThumbTracking(false);
    // With tracking off, a drag is ignored and only the final position on release moves the view.
    document.HandleScroll(sbHorizontal, scTrack, 500);
    EXPECT_EQ(document.ScrollX(), 123);
    document.HandleScroll(sbHorizontal, scPosition, 500);
    EXPECT_EQ(document.ScrollX(), 500);
}

TEST_F(DocumentViewTest, ZoomInAndOutReturnToTheSameScaleAndCentre)
{
    document.ZoomToWidth();
    // Scrolling down first makes the test also check that the centre is kept away from the
    // top-left corner.
    int dx = 0, dy = 300;
    document.ScrollBy(dx, dy);
    const double dpm = document.ScreenDpm();
    const TFloatPoint centre = Centre();
    // One zoom step multiplies the scale by 1.1, and one step out divides it back.
    document.ZoomIn();
    EXPECT_NEAR(document.ZoomPercent(), 110, 1e-3);
    EXPECT_NEAR(document.ScreenDpm(), dpm * 1.1, 1e-9);
    document.ZoomOut();
    EXPECT_NEAR(document.ZoomPercent(), 100, 1e-3);
    EXPECT_NEAR(document.ScreenDpm(), dpm, 1e-9);
    const TFloatPoint back = Centre();
    // The centre before and after, in millimetres, may differ by at most one screen pixel.
    EXPECT_NEAR((back.X - centre.X) * dpm, 0, 1);
    EXPECT_NEAR((back.Y - centre.Y) * dpm, 0, 1);
}

TEST_F(DocumentViewTest, ScalingAtTheTopLeftKeepsTheTopLeft)
{
    document.ZoomToWidth();
    const float width = document.VirtualWidth();
    // ScaleView doubles the scale with the view at the origin, so the scroll stays at zero and the
    // virtual width doubles.
    document.ScaleView(2);
    EXPECT_EQ(document.ScrollX(), 0);
    EXPECT_EQ(document.ScrollY(), 0);
    EXPECT_NEAR(document.VirtualWidth(), 2 * width, 1e-2);
}

TEST_F(DocumentViewTest, AWiderClientRefitsAtOneHundredPercentOnly)
{
    document.ZoomToWidth();
    // The first Resize captures the current client before the width changes.
    document.Resize();
    host.Width = 1200;
    document.Resize();
    // At 100 % the fit follows the client, so a client 200 pixels wider gives 1178 usable pixels.
    EXPECT_NEAR(document.ScreenDpm(), 1178.0 / Page().GetOuterWidth(), 1e-9);

    // Zoom percent multiplies the width fit, so 150 % is 1.5 times the fitted scale. Once it is
    // off 100 %, a resize keeps the scale exactly.
    document.SetZoomPercent(150);
    const double dpm = document.ScreenDpm();
    EXPECT_NEAR(dpm, 1178.0 / Page().GetOuterWidth() * 1.5, 1e-6);
    host.Width = 1400;
    document.Resize();
    EXPECT_EQ(document.ScreenDpm(), dpm);
}

TEST_F(DocumentViewTest, ZoomToPageFitsBothExtentsAndKeepsTheFit)
{
    host.Width = 1000;
    host.Height = 600;
    document.ZoomToPage();
    // The field is set, not the property: the property would fit the width again.
    const double dpm = std::min(977.0 / 210, 577.0 / 297);
    EXPECT_NEAR(document.ScreenDpm(), dpm, 1e-9);
    // Zoom percent is the page scale as a share of the width-fit scale that the same client gives.
    EXPECT_NEAR(document.ZoomPercent(), 210 * dpm / 977 * 100, 1e-3);
}

TEST_F(DocumentViewTest, FitsSkipEmptyExtentsAndZoomStaysWithinBounds)
{
    document.ZoomToWidth();
    const double dpm = document.ScreenDpm();
    const struct {
        int width, height;
    } clients[] = {{0, 0}, {22, 23}, {-5, -5}};
    for (const auto& c : clients) {
        host.Width = c.width;
        host.Height = c.height;
        document.ZoomToWidth();
        document.ZoomToPage();
        EXPECT_EQ(document.ScreenDpm(), dpm) << c.width << "x" << c.height;
    }
    const struct {
        int width, height;
    } narrow[] = {{500, 23}, {23, 500}};
    for (const auto& c : narrow) {
        host.Width = c.width;
        host.Height = c.height;
        document.ZoomToPage();
        EXPECT_EQ(document.ScreenDpm(), dpm) << c.width << "x" << c.height;
    }
    host.Width = 1000;
    host.Height = 700;
    // A zero page width must still give a finite, positive scale; the width is restored afterwards
    // so the later zoom checks use the A4 fit.
    Page().SetPageWidth(0);
    document.ZoomToWidth();
    document.ZoomToPage();
    EXPECT_TRUE(std::isfinite(document.ScreenDpm()) && document.ScreenDpm() > 0);
    Page().SetPageWidth(210);

    document.ZoomToWidth();
    // Repeated zoom steps stop at 6400 %, which is 64 times the width fit, and repeated steps out
    // stop at 1 %.
    for (int i = 0; i < 100; ++i) document.ZoomIn();
    EXPECT_FLOAT_EQ(document.ZoomPercent(), 6400);
    EXPECT_NEAR(document.ScreenDpm(), 978.0 / Page().GetOuterWidth() * 64, 1e-3);
    for (int i = 0; i < 200; ++i) document.ZoomOut();
    EXPECT_FLOAT_EQ(document.ZoomPercent(), 1);
    // NaN falls back to the lower bound, and an oversized value clamps to the upper bound.
    document.SetZoomPercent(std::nanf(""));
    EXPECT_FLOAT_EQ(document.ZoomPercent(), 1);
    document.SetZoomPercent(1e9f);
    EXPECT_FLOAT_EQ(document.ZoomPercent(), 6400);
}

TEST_F(DocumentViewTest, RulersFollowScrollZoomAndUnits)
{
    document.ZoomToWidth();
    const double dpm = document.ScreenDpm();
    // The client's pixel 0 is 10 pixels left of the page.
    EXPECT_NEAR(host.Rulers.OffsetX, -10 / dpm, 1e-5);
    EXPECT_NEAR(host.Rulers.OffsetY, -10 / dpm, 1e-5);
    EXPECT_EQ(host.Rulers.ScreenDpm, dpm);
    int dx = 0, dy = 100;
    document.ScrollBy(dx, dy);
    // Scrolling 100 pixels moves the vertical origin by 100 pixels less the 10-pixel border, in
    // millimetres.
    EXPECT_NEAR(host.Rulers.OffsetY, (100 - 10) / dpm, 1e-5);
    const int updates = host.RulerUpdates;
    document.SetRulerUnits(ruInch);
    // A unit change sends the offset again, in millimetres.
    EXPECT_GT(host.RulerUpdates, updates);
    EXPECT_EQ(host.Rulers.Units, ruInch);
    EXPECT_NEAR(host.Rulers.OffsetY, (100 - 10) / dpm, 1e-5);
}

// A moved and rotated box must invalidate only bounded rectangles, never the whole client.
TEST_F(DocumentViewTest, ShapeChangesRepaintOnlyTheirRectangles)
{
    document.ZoomToWidth();
    TTestBoxShape* box = AddBox(20, 30, 40, 20, 0xFF0000FF);
    host.Invalidated.clear();
    host.InvalidatedAll = 0;
    box->MoveTo(25, 30);
    box->SetDocAngle(30);
    EXPECT_EQ(host.InvalidatedAll, 0);
    ASSERT_FALSE(host.Invalidated.empty());
    for (const TRect& r : host.Invalidated) {
        // At this zoom the box is a few hundred pixels at most, so a rectangle of 400 or more
        // would mean an overly broad repaint.
        EXPECT_LT(r.Width(), 400);
        EXPECT_LT(r.Height(), 400);
    }
    // The new place is among the repainted rectangles.
    const TRect now = box->GetScreenRect();
    // At least one invalidated rectangle must wholly contain the box's screen rectangle after the
    // changes.
    EXPECT_TRUE(std::any_of(host.Invalidated.begin(), host.Invalidated.end(), [&](const TRect& r) {
        return r.Left <= now.Left && r.Top <= now.Top && r.Right >= now.Right && r.Bottom >= now.Bottom;
    }));
}

// Summarises one whole-versus-tiled comparison.
struct TTileResult {
    int Worst = 0;       // largest channel difference
    int Mismatched = 0;  // pixels that differ by more than one level
    int Pixels = 0;
    int Colours = 0;  // distinct colours in the whole picture
};

// The page painted whole and in tiles of 37 x 23 device pixels, looking at (x, y) page mm.
TTileResult CompareTiles(TdtpDocument& document, TFakeDocumentHost& host, float zoom, double ratio, float x,
                         float y)
{
    // The ratio scales client pixels to device pixels, so the bitmaps are the client size times
    // the ratio, rounded up.
    host.Ratio = ratio;
    document.SetZoomPercent(zoom);
    TdtpPage& page = *document.CurrentPage();
    const TFloatPoint target = document.DocToClient({page.DocLeft() + x, page.DocTop() + y});
    // Scrolls so the target page point lands at the client centre.
    int dx = static_cast<int>(target.X) - host.Width / 2, dy = static_cast<int>(target.Y) - host.Height / 2;
    document.ScrollBy(dx, dy);
    const int w = static_cast<int>(std::ceil(host.Width * ratio));
    const int h = static_cast<int>(std::ceil(host.Height * ratio));
    TBitmap32 whole(w, h);
    document.PaintPage(whole, {0, 0, w, h}, ratio);
    TBitmap32 tiled(w, h);
    constexpr int kTileW = 37, kTileH = 23;
    for (int top = 0; top < h; top += kTileH)
        for (int left = 0; left < w; left += kTileW) {
            // Tiles at the right and bottom edges are clipped to the bitmap size.
            const TRect rect{left, top, std::min(w, left + kTileW), std::min(h, top + kTileH)};
            TBitmap32 tile(rect.Width(), rect.Height());
            // Each tile is painted into its own bitmap with its device rectangle, then copied into
            // place in the tiled picture.
            document.PaintPage(tile, rect, ratio);
            for (int v = 0; v < tile.Height(); ++v)
                for (int u = 0; u < tile.Width(); ++u) tiled.Pixel(left + u, top + v) = tile.Pixel(u, v);
        }
    TTileResult result;
    result.Pixels = w * h;
    std::vector<TColor32> seen;
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) {
            const TColor32 a = whole.Pixel(u, v), b = tiled.Pixel(u, v);
            // Only the whole picture's colours are counted, and counting stops at 64, so Colours
            // tells whether the boxes are visible rather than the full colour count.
            if (std::find(seen.begin(), seen.end(), a) == seen.end() && seen.size() < 64) seen.push_back(a);
            int worst = 0;
            // Compares the four 8-bit channels of the packed colour and keeps the largest
            // difference.
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            result.Worst = std::max(result.Worst, worst);
            // A difference of one level is tolerated; Mismatched counts only larger ones.
            result.Mismatched += worst > 1;
        }
    result.Colours = static_cast<int>(seen.size());
    return result;
}

// Covers each of the three zooms at both pixel ratios.
const struct {
    float zoom;
    double ratio;
} kTileCases[] = {{100, 1}, {100, 1.5}, {800, 1}, {800, 1.5}, {6400, 1}, {6400, 1.5}};

// The page painted in tiles equals the page painted whole: every tile's transform comes from its own pixel
// origin, at any zoom and pixel ratio.
TEST_F(DocumentViewTest, PaintingInTilesEqualsPaintingWhole)
{
    host.Width = 240;
    host.Height = 160;
    AddBox(12, 15, 30, 20, 0xFFE02020);
    AddBox(40, 22, 25, 25, 0xFF2020E0);
    AddBox(50.3f, 31.7f, 0.4f, 0.3f, 0xFF000000);  // smaller than a pixel at 100 %
    for (const auto& c : kTileCases) {
        // The view is centred on the sub-pixel box, so it stays in view at 6400 %.
        const TTileResult r = CompareTiles(document, host, c.zoom, c.ratio, 50.4f, 31.8f);
        EXPECT_LE(r.Worst, 1) << c.zoom << "% at " << c.ratio;
        EXPECT_GE(r.Colours, 2) << "the view shows the boxes at " << c.zoom << "%";
    }
}

// Shapes drawn through their caches (turned, translucent) land in the same place in every tile; the
// sampler's sub-pixel steps along a row depend on where the row starts, so a few edge pixels may differ.
TEST_F(DocumentViewTest, CachedShapesInTilesLandWhereTheyLandWhole)
{
    host.Width = 240;
    host.Height = 160;
    AddBox(30, 22, 25, 25, 0xFF2020E0, 25);
    AddBox(20, 40, 40, 10, 0xFF20A020, 0, 128);
    for (const auto& c : kTileCases) {
        const TTileResult r = CompareTiles(document, host, c.zoom, c.ratio, 45, 40);
        // At most 1 % of pixels may differ by more than one level.
        EXPECT_LE(r.Mismatched, r.Pixels / 100) << c.zoom << "% at " << c.ratio;
        EXPECT_GE(r.Colours, 2) << c.zoom << "%";
    }
}

TEST_F(DocumentViewTest, ThumbnailsRebuildOnePerTickAfterARest)
{
    // Pages are added and marked modified with the host detached, then reattached before any time
    // passes.
    document.SetHost(nullptr);
    // Thumbnails rebuild only after 2000 ms without changes.
    document.SetAutoPageUpdate(true);
    document.SetPageUpdateInterval(2000);
    document.AddPage();
    document.AddPage();
    for (int i = 0; i < document.PageCount(); ++i) document.GetPage(i)->SetModified(true);
    document.SetHost(&host);
    const auto dirty = [&] {
        int count = 0;
        for (int i = 0; i < document.PageCount(); ++i) count += document.GetPage(i)->ThumbnailDirty();
        return count;
    };
    // Three pages: the initial one and the two added.
    ASSERT_EQ(dirty(), 3);
    // Thirty-nine ticks of 50 ms reach 1950 ms, still short of the rest.
    for (int t = 50; t < 2000; t += 50) host.Tick(TdtpDocument::kAnimationInterval, 50);
    EXPECT_EQ(dirty(), 3) << "nothing before the rest";
    // The tick that reaches 2000 ms and each tick after it rebuild one thumbnail, so the dirty
    // count drops 2, 1, 0.
    for (int expected = 2; expected >= 0; --expected) {
        host.Tick(TdtpDocument::kAnimationInterval, 50);
        EXPECT_EQ(dirty(), expected);
    }
    // A change starts the rest anew.
    AddBox(10, 10, 5, 5, 0xFF000000);
    host.Tick(TdtpDocument::kAnimationInterval, 50);
    EXPECT_EQ(dirty(), 1);
    // After 50 and then 1000 ms the rest is still incomplete; the next 1000 ms completes it.
    host.Tick(TdtpDocument::kAnimationInterval, 1000);
    EXPECT_EQ(dirty(), 1);
    host.Tick(TdtpDocument::kAnimationInterval, 1000);
    EXPECT_EQ(dirty(), 0);
}

TEST_F(DocumentViewTest, HintsShowAfterTheDelayAndHideAfterThePause)
{
    TTestBoxShape* box = AddBox(10, 10, 5, 5, 0xFF000000);
    box->SetShowHint(true);
    box->SetHint("Box");
    // The hint is scheduled 500 ms ahead, so nothing shows at once.
    document.ScheduleShapeHint({40, 50}, box, 500);
    EXPECT_TRUE(host.Hint.empty());
    host.Tick(500, 500);
    EXPECT_EQ(host.Hint, "Box");
    EXPECT_EQ(host.HintPoint.X, 40);
    // The hint is placed below the requested point, 24 pixels lower here.
    EXPECT_EQ(host.HintPoint.Y, 74);
    // After the hide pause has passed, the hint is cleared.
    host.Tick(document.HintHidePause(), document.HintHidePause());
    EXPECT_TRUE(host.Hint.empty());
    // A shape that goes away takes its pending hint with it.
    document.ScheduleShapeHint({40, 50}, box, 500);
    // Removing the shape cancels the pending hint, so the later tick shows nothing.
    document.RemoveShape(box);
    host.Tick(500, 500);
    EXPECT_TRUE(host.Hint.empty());
}

}  // namespace

// Render caches of shapes far larger than their page: each cache holds only what can be seen, and all caches
// of a document share one budget. Clipping and the budget may change how much is kept, never the page's
// pixels.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/PaintWork.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Streams.h"
#include "tests/PeakMemory.h"

namespace {

using peak_memory::PeakResidentKiB;
using peak_memory::ResetPeak;

// The page painted whole, as the printer sees it, at s pixels per mm over the millimetre rectangle view.
TBitmap32 PaintPage(TdtpPage& page, float s, const TFloatRect& view)
{
    TBitmap32 bitmap(static_cast<int>((view.Right - view.Left) * s),
                     static_cast<int>((view.Bottom - view.Top) * s));
    TdtpRenderInfo info;
    info.Device = dtPrinter;
    info.Scale = s;
    page.Paint(bitmap, view, true, info);
    return bitmap;
}

struct TDifference {
    int Worst = 0;       // largest channel difference
    int Mismatched = 0;  // pixels that differ by more than one level
};

// a against the part of b that starts at (dx, dy).
TDifference Compare(const TBitmap32& a, const TBitmap32& b, int dx = 0, int dy = 0)
{
    TDifference d;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const TColor32 p = a.Pixel(x, y), q = b.Pixel(x + dx, y + dy);
            int worst = 0;
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            d.Worst = std::max(d.Worst, worst);
            d.Mismatched += worst > 1;
        }
    return d;
}

class HostileCachesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    void SetUp() override
    {
        TdtpPage& page = *document.CurrentPage();
        page.SetPageWidth(100);
        page.SetPageHeight(100);
    }

    // An ellipse turned by angle, with a shadow when shadowed.
    TdtpEllipseShape* AddEllipse(float left, float top, float width, float height, float angle, bool shadowed,
                                 int32_t color)
    {
        auto shape = std::make_unique<TdtpEllipseShape>();
        shape->SetDocBoundsAngle(left, top, width, height, angle);
        shape->SetFillColor(MakeTColor(color));
        if (shadowed) {
            auto shadow = std::make_unique<TdtpShadowEffect>();
            shadow->SetDeltaX(3);
            shadow->SetDeltaY(2);
            shadow->SetBlur(2);
            shape->AddEffect(std::move(shadow));
        }
        TdtpEllipseShape* added = shape.get();
        document.AddShape(std::move(shape));
        return added;
    }

    TTestBoxShape* AddTurnedBox(float left, float top, TColor32 color)
    {
        auto shape = std::make_unique<TTestBoxShape>(color);
        shape->SetDocBoundsAngle(left, top, 20, 20, 30);
        TTestBoxShape* added = shape.get();
        document.AddShape(std::move(shape));
        return added;
    }

    TdtpDocument document;
};

// One 100 m ellipse turned on a 100 mm page, and four with shadows whose edges cross it: saved, opened,
// painted at two zooms and exported at 500 x 500. A cache of each whole shape would take a gigabyte apiece.
TEST_F(HostileCachesTest, HundredMetreEllipsesOnAHundredMillimetrePageCostLittle)
{
    constexpr float kSide = 100000;
    AddEllipse(50 - kSide / 2, 50 - kSide / 2, kSide, kSide * 0.6f, 30, false, 0xC08040);
    AddEllipse(80 - kSide, 10, kSide, kSide, 10, true, 0x2020E0);          // right edge at x = 80
    AddEllipse(20, 15, kSide, kSide, 20, true, 0x20A020);                  // left edge near x = 20
    AddEllipse(-kSide / 2, 85 - kSide, kSide, kSide, 40, true, 0xE02020);  // bottom edge near y = 85
    AddEllipse(-kSide / 2, 10, kSide, kSide, 50, true, 0x808080);          // top edge near y = 10
    TMemoryStream saved;
    document.SaveToStream(saved);
    saved.SetPosition(0);

    const auto started = std::chrono::steady_clock::now();
    ResetPeak();
    const int64_t before = PeakResidentKiB();
    TdtpDocument opened;
    opened.LoadFromStream(saved);
    TdtpPage& page = *opened.CurrentPage();
    page.EnsureLoaded();
    ASSERT_EQ(page.ShapeCount(), 5);
    for (const float scale : {2.0f, 8.0f}) {
        const int size = static_cast<int>(100 * scale);
        TBitmap32 bitmap(size, size);
        TdtpRenderInfo info;
        info.Device = dtScreen;
        info.Scale = scale;
        page.Paint(bitmap, {0, 0, 100, 100}, true, info);
    }
    const std::unique_ptr<TBitmap32> exported = page.RenderToBitmap(500, 500, dtPrinter, 0);
    const int64_t grown = PeakResidentKiB() - before;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("five 100 m ellipses: peak grew by %lld KiB in %.2f s\n", static_cast<long long>(grown),
                seconds);
    EXPECT_LT(grown, 256 * 1024) << "the peak grew by " << grown << " KiB";

    ASSERT_TRUE(exported);
    // The ellipses cover the white page, and every cache holds about the page at 8 pixels per mm.
    EXPECT_NE(exported->Pixel(250, 250), 0xFFFFFFFFu);
    int cached = 0;
    for (int i = 0; i < page.ShapeCount(); ++i)
        if (const TBitmap32* cache = page.GetShape(i)->RenderCache()) {
            ++cached;
            EXPECT_LE(int64_t{cache->Width()} * cache->Height(), int64_t{1200} * 1200) << i;
        }
    EXPECT_GE(cached, 1);
}

// Shapes the paint has no work left to draw are left out before their caches are made: two shadowed 100 m
// ellipses, each of 400,000 points, in a paint with room for a small ellipse only. Neither is given a cache
// to fill with its shadow of nothing; the small one is drawn, and the loss is told once.
TEST_F(HostileCachesTest, AShapeThePaintHasNoWorkForGetsNoCache)
{
    constexpr float kSide = 100000;
    TdtpEllipseShape* huge[] = {AddEllipse(80 - kSide, 10, kSide, kSide, 10, true, 0x2020E0),
                                AddEllipse(20, 15, kSide, kSide, 20, true, 0x20A020)};
    TdtpEllipseShape* small = AddEllipse(40, 40, 20, 10, 30, true, 0xE02020);
    std::vector<std::string> told;
    document.OnShowMessage = [&told](TdtpDocument*, const std::string& text) { told.push_back(text); };
    TdtpPage& page = *document.CurrentPage();
    for (int paint = 0; paint < 2; ++paint) {
        TBitmap32 bitmap(400, 400);
        TdtpRenderInfo info;
        info.Device = dtScreen;
        info.Scale = 4;
        info.Work = std::make_shared<TdtpPaintWork>(2000);
        page.Paint(bitmap, {0, 0, 100, 100}, true, info);
        document.TellBrokenFiles();
        for (TdtpEllipseShape* shape : huge) EXPECT_EQ(shape->RenderCache(), nullptr) << paint;
        ASSERT_TRUE(small->RenderCache()) << paint;
        EXPECT_NE(bitmap.Pixel(200, 180), 0u) << "the small ellipse is drawn";
    }
    EXPECT_EQ(told, std::vector<std::string>{kPaintWorkCutMessage});
}

// A turned, shadowed shape hanging off the page: its cache holds the page's part only, and the page shows it
// as the whole cache did.
TEST_F(HostileCachesTest, ACacheClippedToThePagePaintsThePageAlike)
{
    TdtpEllipseShape* shape = AddEllipse(70, 30, 60, 40, 25, true, 0x2020E0);
    TdtpPage& page = *document.CurrentPage();
    // A view around the whole shape keeps its whole cache.
    const TBitmap32 wide = PaintPage(page, 4, {-50, -50, 150, 150});
    ASSERT_TRUE(shape->RenderCache());
    const int wholeWidth = shape->RenderCache()->Width();
    page.FreeRenderCaches();

    const TBitmap32 clipped = PaintPage(page, 4, {0, 0, 100, 100});
    ASSERT_TRUE(shape->RenderCache());
    EXPECT_LT(shape->RenderCache()->Width(), wholeWidth);
    const TDifference d = Compare(clipped, wide, 200, 200);
    EXPECT_LE(d.Worst, 2);
    EXPECT_LE(d.Mismatched, clipped.Width() * clipped.Height() / 1000);
    EXPECT_NE(clipped.Pixel(399, 200), clipped.Pixel(0, 0)) << "the shape reaches the page's right edge";
}

// Caches beyond the document's budget: the least recently used go first, and a cache larger than the whole
// budget is drawn and dropped at once. The page looks the same either way.
TEST_F(HostileCachesTest, CachesBeyondTheBudgetGoLeastRecentlyUsedFirst)
{
    TTestBoxShape* boxes[] = {AddTurnedBox(10, 10, 0xFFE02020), AddTurnedBox(40, 40, 0xFF20A020),
                              AddTurnedBox(70, 10, 0xFF2020E0)};
    TdtpPage& page = *document.CurrentPage();
    const TBitmap32 reference = PaintPage(page, 4, {0, 0, 100, 100});
    TdtpCacheBudget& budget = *document.CacheBudget();
    const int64_t one = int64_t{boxes[0]->RenderCache()->Width()} * boxes[0]->RenderCache()->Height();
    EXPECT_EQ(budget.Used(), 3 * one);
    page.FreeRenderCaches();
    EXPECT_EQ(budget.Used(), 0);

    budget.SetLimit(one * 5 / 2);
    const TBitmap32 twoKept = PaintPage(page, 4, {0, 0, 100, 100});
    EXPECT_EQ(Compare(twoKept, reference).Worst, 0);
    EXPECT_FALSE(boxes[0]->RenderCache()) << "the first painted went first";
    EXPECT_TRUE(boxes[1]->RenderCache());
    EXPECT_TRUE(boxes[2]->RenderCache());
    EXPECT_EQ(budget.Used(), 2 * one);
    // Drawing the second again makes the third the oldest.
    const int paints = boxes[1]->PaintCount;
    TBitmap32 part(40, 40);
    TdtpRenderInfo info;
    info.Device = dtPrinter;
    info.Scale = 4;
    page.Paint(part, {40, 40, 50, 50}, true, info);
    EXPECT_EQ(boxes[1]->PaintCount, paints) << "its cache served";
    page.Paint(part, {10, 10, 20, 20}, true, info);
    EXPECT_TRUE(boxes[0]->RenderCache());
    EXPECT_TRUE(boxes[1]->RenderCache());
    EXPECT_FALSE(boxes[2]->RenderCache());

    page.FreeRenderCaches();
    budget.SetLimit(one / 2);
    const TBitmap32 noneKept = PaintPage(page, 4, {0, 0, 100, 100});
    EXPECT_EQ(Compare(noneKept, reference).Worst, 0);
    for (TTestBoxShape* box : boxes) EXPECT_FALSE(box->RenderCache());
    EXPECT_EQ(budget.Used(), 0);
}

}  // namespace

// A slider step rebuilds a cache into the buffer of the one before, at its size or a few pixels smaller:
// nothing of the old picture may show through. Each step is compared with the same page painted from fresh
// caches.
TEST_F(HostileCachesTest, ACacheRebuiltInItsOldBufferShowsNothingOfTheOldPicture)
{
    TdtpEllipseShape* shape = AddEllipse(20, 25, 60, 40, 25, false, 0x2020E0);
    auto owned = std::make_unique<TdtpShadowEffect>();
    TdtpShadowEffect* shadow = owned.get();
    shadow->SetDeltaX(3);
    shadow->SetDeltaY(2);
    shadow->SetBlur(4);
    shape->AddEffect(std::move(owned));
    TdtpPage& page = *document.CurrentPage();
    const TFloatRect view{-10, -10, 110, 110};
    PaintPage(page, 4, view);
    ASSERT_TRUE(shape->RenderCache());

    struct TStep {
        const char* Name;
        std::function<void()> Change;
        bool Smaller;
    };
    const TStep steps[] = {
        {"another fill at the same size", [&] { shape->SetFillColor(MakeTColor(0x20E020)); }, false},
        {"another shadow colour", [&] { shadow->SetColor(MakeTColor(0x0000FF)); }, false},
        {"a slightly smaller blur", [&] { shadow->SetBlur(3.8f); }, true},
    };
    for (const TStep& step : steps) {
        const TBitmap32* old = shape->RenderCache();
        const int64_t oldPixels = old->PixelCount();
        step.Change();
        const TBitmap32 refilled = PaintPage(page, 4, view);
        ASSERT_TRUE(shape->RenderCache()) << step.Name;
        // The premise: the old buffer was refilled, not replaced.
        EXPECT_EQ(shape->RenderCache(), old) << step.Name;
        if (step.Smaller) {
            EXPECT_LT(shape->RenderCache()->PixelCount(), oldPixels) << step.Name;
        }
        page.FreeRenderCaches();
        const TBitmap32 fresh = PaintPage(page, 4, view);
        EXPECT_EQ(Compare(refilled, fresh).Worst, 0) << step.Name;
    }
}

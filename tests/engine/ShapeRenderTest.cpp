#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "RenderTestSupport.h"
#include "engine/Units.h"
#include "imaging/dtpSampler.h"
#include "platform/Canvas.h"

namespace {

TdtpRenderInfo InfoAt(float scale, TDeviceType device = dtPrinter)
{
    TdtpRenderInfo info;
    info.Device = device;
    info.Scale = scale;
    return info;
}

// A parent frame of 40 x 30 mm drawn at `zoom` pixels per mm.
struct TView {
    float Zoom;
    TBitmap32 Bitmap;
    explicit TView(float zoom) : Zoom(zoom), Bitmap(static_cast<int>(40 * zoom), static_cast<int>(30 * zoom))
    {
    }
    void Paint(TdtpShape& shape, float renderScale)
    {
        shape.Paint(Bitmap, {0, 0, 40, 30}, false, InfoAt(renderScale));
    }
};

class ShapeRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    ShapeRenderTest() { box.SetDocBounds(4, 6, 10, 5); }

    TTestBoxShape box;
};

TEST_F(ShapeRenderTest, OnlyTurnedTranslucentOrPostProcessedShapesUseACache)
{
    struct Case {
        const char* name;
        void (*setUp)(TdtpShape&);
        bool cached;
    };
    const Case cases[] = {
        {"plain", [](TdtpShape&) {}, false},
        {"translucent", [](TdtpShape& s) { s.SetMasterAlpha(128); }, true},
        {"rotated", [](TdtpShape& s) { s.SetDocAngle(30); }, true},
        {"forced", [](TdtpShape& s) { s.SetForceBitmap(true); }, true},
        {"mirrored", [](TdtpShape& s) { s.SetMirrored(true); }, true},
    };
    for (const Case& c : cases) {
        TTestBoxShape shape;
        shape.SetDocBounds(4, 6, 10, 5);
        c.setUp(shape);
        TView view(2);
        view.Paint(shape, 2);
        EXPECT_EQ(shape.RenderCache() != nullptr, c.cached) << c.name;
        EXPECT_EQ(shape.PaintCount, 1) << c.name;
    }
}

TEST_F(ShapeRenderTest, ACacheIsReusedUntilAFinerScaleOrAnInvalidationAsksForMore)
{
    box.SetMasterAlpha(200);
    TView view(2);
    struct Step {
        float scale;
        bool exact;
        int paints;
        float cacheScale;
    };
    const Step steps[] = {
        {6, false, 1, 6}, {2, false, 1, 6}, {6, false, 1, 6}, {8, false, 2, 8}, {2, true, 3, 2}};
    for (const Step& s : steps) {
        TdtpRenderInfo info = InfoAt(s.scale);
        info.ExactScale = s.exact;
        box.Paint(view.Bitmap, {0, 0, 40, 30}, false, info);
        EXPECT_EQ(box.PaintCount, s.paints) << "at " << s.scale;
        EXPECT_FLOAT_EQ(box.CacheScale(), s.cacheScale) << "at " << s.scale;
    }

    box.InvalidateRender();
    EXPECT_EQ(box.CacheScale(), 0) << "stale";
    ASSERT_NE(box.RenderCache(), nullptr) << "a stale cache keeps its bitmap";
    view.Paint(box, 2);
    EXPECT_EQ(box.PaintCount, 4);

    TdtpRenderInfo freeing = InfoAt(2);
    freeing.FreeCaches = true;
    box.InvalidateRender();
    box.Paint(view.Bitmap, {0, 0, 40, 30}, false, freeing);
    EXPECT_EQ(box.RenderCache(), nullptr);
    EXPECT_EQ(box.CacheScale(), 0);
}

TEST_F(ShapeRenderTest, AChildsChangeMakesItsGroupRenderAgain)
{
    auto group = std::make_unique<TdtpGroupShape>();
    group->SetDocBounds(0, 0, 30, 20);
    group->SetMasterAlpha(128);
    auto child = std::make_unique<TTestBoxShape>();
    child->SetDocBounds(1, 1, 5, 5);
    TTestBoxShape* inner = child.get();
    group->AddShape(std::move(child));
    TView view(2);
    view.Paint(*group, 2);
    view.Paint(*group, 2);
    EXPECT_EQ(inner->PaintCount, 1);

    inner->SetMasterAlpha(254);  // the child now renders through a cache of its own inside the group's
    EXPECT_EQ(group->CacheScale(), 0);
    view.Paint(*group, 2);
    EXPECT_EQ(inner->PaintCount, 2);
}

TEST_F(ShapeRenderTest, CacheSizeFollowsTheMarginsRoundedOutwards)
{
    box.SetForceBitmap(true);
    box.SetCurbs(1, 0.3f, 2, 0.7f);
    TView view(2);
    view.Paint(box, 3);
    ASSERT_NE(box.RenderCache(), nullptr);
    // ceil(1 x 3) + ceil(12 x 3) by ceil(0.3 x 3) + ceil(5.7 x 3)
    EXPECT_EQ(box.RenderCache()->Width(), 3 + 36);
    EXPECT_EQ(box.RenderCache()->Height(), 1 + 18);
    const TFloatPoint corner = box.LocalToCachePixel({0, 0});
    EXPECT_FLOAT_EQ(corner.X, 3);
    EXPECT_FLOAT_EQ(corner.Y, 1);

    box.SetCurbs(1, 0, 3, 0);
    EXPECT_EQ(box.CacheScale(), 0) << "new curbs make the cache stale";
    EXPECT_FLOAT_EQ(box.LocalToCachePixel({0, 0}).X, -1);
    box.SetMirrored(true);
    EXPECT_FLOAT_EQ(box.RenderMarginLeft(), 3);
    EXPECT_FLOAT_EQ(box.RenderMarginRight(), 3);
    EXPECT_FLOAT_EQ(box.RenderMarginTop(), 0);
}

TEST_F(ShapeRenderTest, AShapeOutsideTheViewLeavesItsCacheAlone)
{
    box.SetMasterAlpha(100);
    TView view(2);
    view.Paint(box, 2);
    box.Paint(view.Bitmap, {100, 100, 140, 130}, false, InfoAt(2));
    EXPECT_NE(box.RenderCache(), nullptr);
    EXPECT_EQ(box.PaintCount, 1);
}

// The box lands where its geometry puts it, straight or through the cache, turned or not, at two zooms.
// The map sampler reads a cache pixel's value at its top-left corner, so a cached picture sits half a cache
// pixel up and left (in the shape's axes), and it treats the outermost cache pixels as outside, so a shape
// without margins loses half a cache pixel along each edge.
TEST_F(ShapeRenderTest, AShapeLandsWhereItsGeometrySaysAtTwoZooms)
{
    struct Case {
        const char* name;
        float angle;
        int alpha;
        double centreX, centreY;  // mm in the parent frame
    };
    // Turned 90 degrees counter-clockwise about its top-left corner (4, 6), the 10 x 5 box covers
    // x 4..9 and y -4..6.
    const Case cases[] = {
        {"straight", 0, 255, 9, 8.5},
        {"cached", 0, 254, 9, 8.5},
        {"turned", 90, 255, 6.5, 1},
    };
    for (const float zoom : {2.0f, 5.0f}) {
        for (const Case& c : cases) {
            TTestBoxShape shape;
            shape.SetDocBounds(4, 6, 10, 5);
            shape.SetDocAngle(c.angle);
            shape.SetMasterAlpha(c.alpha);
            TBitmap32 bitmap(static_cast<int>(40 * zoom), static_cast<int>(30 * zoom));
            const float cacheScale = zoom;
            shape.Paint(bitmap, {0, -10, 40, 20}, false, InfoAt(cacheScale));

            const bool cached = shape.NeedsBitmap();
            const double shift = cached ? -0.5 / cacheScale : 0;  // mm along both shape axes
            const double a = c.angle * 3.14159265358979 / 180, cs = std::cos(a), sn = std::sin(a);
            const double expectX = (c.centreX + cs * shift + sn * shift) * zoom;
            const double expectY = (c.centreY + 10 - sn * shift + cs * shift) * zoom;
            const double lost = cached ? 1 : 0;
            const double weight = (10 * cacheScale - lost) * (5 * cacheScale - lost) * c.alpha / 255.0;

            const TCentroid centre = AlphaCentroid(bitmap);
            EXPECT_NEAR(centre.X, expectX, 0.1) << c.name << " at " << zoom;
            EXPECT_NEAR(centre.Y, expectY, 0.1) << c.name << " at " << zoom;
            EXPECT_NEAR(centre.Weight, weight, weight * 0.01) << c.name << " at " << zoom;
        }
    }
}

// A cache drawn at its own scale takes one bilinear sample per pixel: sub-samples would only soften it. The
// scales are 1500 pixels per 127 mm (an export's), which single precision rounds up a hair; the box sits on
// whole pixels, so every page pixel is the even blend of four cache pixels.
TEST_F(ShapeRenderTest, ACacheAtItsOwnScaleIsSampledOncePerPixel)
{
    const double zoom = 1500 / 127.0;
    ASSERT_GT(static_cast<float>(zoom), zoom) << "the case needs a scale that rounds up";
    TTestBoxShape shape;
    shape.SetForceBitmap(true);
    const float left = static_cast<float>(30 / zoom), top = static_cast<float>(20 / zoom);
    shape.SetDocBounds(left, top, static_cast<float>(40.3 / zoom), static_cast<float>(25.6 / zoom));
    TBitmap32 page(120, 80);
    shape.Paint(page, {0, 0, static_cast<float>(120 / zoom), static_cast<float>(80 / zoom)}, false,
                InfoAt(static_cast<float>(zoom)));
    ASSERT_NE(shape.RenderCache(), nullptr);
    const TBitmap32& cache = *shape.RenderCache();
    TdtpMapSampler sampler;
    sampler.SetSource(&cache);
    const int dx = static_cast<int>(std::lround(shape.DocLeft() * zoom));
    const int dy = static_cast<int>(std::lround(shape.DocTop() * zoom));
    int edges = 0;
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x) {
            const TColor32 want = sampler.SampleFixed((x - dx) * 256 + 128, (y - dy) * 256 + 128);
            ASSERT_EQ(page.Pixel(x, y), want) << "at " << x << "," << y;
            edges += (want >> 24) != 0 && (want >> 24) != 255;
        }
    EXPECT_GT(edges, 50) << "the edges are where sub-samples would differ";
}

TEST_F(ShapeRenderTest, RenderToBitmapFitsTheShape)
{
    TTestBoxShape shape;
    shape.SetDocBounds(0, 0, 20, 20);
    shape.SetMasterAlpha(200);
    const std::unique_ptr<TBitmap32> bitmap = shape.RenderToBitmap(100, 50, dtTransparent, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 100);
    EXPECT_EQ(bitmap->Height(), 50);
    EXPECT_FLOAT_EQ(shape.CacheScale(), 2.5f);

    const std::unique_ptr<TBitmap32> bordered = shape.RenderToBitmap(40, 40, dtTransparent, 5);
    ASSERT_NE(bordered, nullptr);
    EXPECT_EQ(bordered->Width(), 50);
    EXPECT_EQ(bordered->Pixel(2, 25) >> 24, 0u) << "the border stays transparent";
    EXPECT_GT(bordered->Pixel(25, 25) >> 24, 190u);

    EXPECT_EQ(shape.RenderToBitmap(0, 50, dtTransparent, 0), nullptr);
    EXPECT_EQ(shape.RenderToBitmap(10, 10, dtTransparent, -1), nullptr);
    TTestBoxShape empty;
    EXPECT_EQ(empty.RenderToBitmap(10, 10, dtTransparent, 0), nullptr);
}

// A 100 mm box seen through a 100-pixel window at about 10^7 pixels per mm spans 10^9 pixels: far beyond
// 16.16 fixed point and beyond int. The window shows what lies there, never a wrapped picture.
TEST_F(ShapeRenderTest, AHugeZoomDoesNotWrapAround)
{
    const float half = 5e-6f;
    const auto window = [&](float x, float y) { return TFloatRect{x - half, y - half, x + half, y + half}; };
    const auto alphaAt = [](const TBitmap32& b, int x, int y) {
        return static_cast<int>(b.Pixel(x, y) >> 24);
    };

    // Painted straight: the window centred on the box's bottom-right corner shows the corner.
    TTestBoxShape straight;
    straight.SetDocBounds(0, 0, 100, 100);
    TBitmap32 corner(100, 100);
    straight.Paint(corner, window(100, 100), false, InfoAt(2));
    EXPECT_EQ(alphaAt(corner, 10, 10), 255) << "inside the box";
    EXPECT_EQ(alphaAt(corner, 90, 10), 0) << "right of the box";
    EXPECT_EQ(alphaAt(corner, 10, 90), 0) << "below the box";
    EXPECT_EQ(alphaAt(corner, 90, 90), 0) << "beyond the corner";

    // Through a cache of 2 pixels per mm the window magnifies one cache pixel: inside the box it is
    // covered, in the margin beyond the corner it is empty.
    TTestBoxShape cached;
    cached.SetDocBounds(0, 0, 100, 100);
    cached.SetUniformCurbs(1);
    cached.SetMasterAlpha(254);
    for (const auto& [x, expected] : {std::pair{50.0f, 254}, std::pair{100.7f, 0}}) {
        TBitmap32 bitmap(100, 100);
        cached.Paint(bitmap, window(x, x), false, InfoAt(2));
        for (const auto& [px, py] : {std::pair{0, 0}, std::pair{99, 0}, std::pair{50, 50}, std::pair{0, 99}})
            EXPECT_NEAR(alphaAt(bitmap, px, py), expected, 1)
                << "window at " << x << ", pixel " << px << "," << py;
    }
}

// A shape drawing with the canvas: its drawing comes out opaque over the content, the pixels it leaves keep
// their alpha, and its children still paint over it.
TEST_F(ShapeRenderTest, CanvasDrawingLandsBetweenTheContentAndTheChildren)
{
    class TCanvasShape : public TdtpShape {
    public:
        bool NeedsCanvas() const override { return true; }
        void PaintOnCanvas(TCanvas& canvas, const TdtpRenderInfo&) override
        {
            canvas.Brush.Color = clBlue;
            canvas.FillRect({0, 0, 10, 20});
        }
    };
    TCanvasShape shape;
    shape.SetDocBounds(0, 0, 20, 20);
    auto child = std::make_unique<TTestBoxShape>();
    child->SetDocBounds(0, 15, 20, 5);
    shape.AddShape(std::move(child));
    TBitmap32 bitmap(20, 20);
    bitmap.Clear(0x40336699);
    shape.Paint(bitmap, {0, 0, 20, 20}, true, InfoAt(1));
    EXPECT_EQ(bitmap.Pixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(bitmap.Pixel(15, 5), 0x40336699u);
    EXPECT_EQ(bitmap.Pixel(5, 17), 0xFFFF0000u);
}

TEST(ReplaceOpaquePixels, CoveredPixelsTakeTheColourAndTheRestBecomesOpaque)
{
    TBitmap32 bitmap(3, 1);
    bitmap.Pixel(0, 0) = 0x00123456;
    bitmap.Pixel(1, 0) = 0x01ABCDEF;
    bitmap.Pixel(2, 0) = 0xFF000000;
    TdtpShape::ReplaceOpaquePixels(bitmap, 0x80FF0000);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF123456u);
    EXPECT_EQ(bitmap.Pixel(1, 0), 0x80FF0000u);
    EXPECT_EQ(bitmap.Pixel(2, 0), 0x80FF0000u);
}

}  // namespace

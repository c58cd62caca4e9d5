#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/resources/dtpBitmapResource.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "imaging/XmlBitmaps.h"
#include "imaging/dtpRasterFormats.h"
#include "platform/StretchTransfer.h"

namespace {

constexpr TColor32 kUnpainted = 0x00123456;

TBitmap32 Picture(int width, int height)
{
    TBitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Pixel(x, y) =
                0xFF000000 | (uint32_t(x * 4) << 16) | (uint32_t(y * 8 % 256) << 8) | uint32_t((x ^ y) & 255);
    return picture;
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Pixels().begin(), a.Pixels().end(), b.Bits());
}

class PageBackgroundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    PageBackgroundTest()
    {
        document.SetViewStyle(vsNormal);
        document.SetShowMargins(false);
    }

    // The page's paint at `scale` pixels per mm into a bitmap of width x height pixels.
    static TBitmap32 Render(TdtpPage& page, double scale, int width, int height)
    {
        TBitmap32 bitmap(width, height);
        bitmap.Clear(kUnpainted);
        TdtpRenderInfo info;
        info.Device = dtPrinter;
        info.Scale = static_cast<float>(scale);
        info.Quality = TStretchFilter::sfLinear;
        page.PaintView(bitmap, {0, 0, scale, scale}, true, info);
        return bitmap;
    }

    TdtpDocument document;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sc_pagebackground_" + std::to_string(::getpid()));
};

// A default page shows the document's default background, stretched over the sheet.
TEST_F(PageBackgroundTest, AStretchedBackgroundCoversTheSheet)
{
    TdtpPage& page = *document.CurrentPage();
    page.SetDocSize(100, 80);
    const TBitmap32 picture = Picture(40, 30);
    document.DefaultBackground().SetBitmap(&picture);
    ASSERT_TRUE(page.GetIsDefaultPage());

    const TBitmap32 painted = Render(page, 2, 220, 170);
    TBitmap32 expected(220, 170);
    expected.Clear(kUnpainted);
    StretchTransfer(expected, {0, 0, 200, 160}, expected.BoundsRect(), picture, picture.BoundsRect(),
                    TStretchFilter::sfLinear, TDrawMode::dmOpaque, nullptr);
    EXPECT_TRUE(SamePixels(painted, expected));
}

// Tiles are the picture at 150 dpi, laid from the sheet's top-left corner; the last row and column are cut
// at the sheet's edge, not squeezed.
TEST_F(PageBackgroundTest, ATiledBackgroundLaysThePictureAt150DpiAndCutsTheLastTiles)
{
    TdtpPage& page = *document.CurrentPage();
    page.SetDocSize(50, 40);
    const TBitmap32 picture = Picture(59, 30);
    // Tiling takes the page off the defaults; from then on it shows its own picture.
    page.SetBackgroundTiled(true);
    EXPECT_FALSE(page.GetIsDefaultPage());
    page.BackgroundImage().SetBitmap(&picture);

    // At 150 dpi a tile is the picture pixel for pixel; the sheet ends at 295 x 236 pixels.
    const TBitmap32 painted = Render(page, kPicturePixelsPerMm, 320, 260);
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 320; ++x) {
            const TColor32 expected = x < 295 && y < 236 ? picture.Pixel(x % 59, y % 30) : kUnpainted;
            ASSERT_EQ(painted.Pixel(x, y), expected) << x << ", " << y;
        }

    // At a quarter of that, tiles of about 15 x 7.5 pixels still start at the corner.
    const TBitmap32 small = Render(page, kPicturePixelsPerMm / 4, 80, 70);
    const auto near = [](TColor32 a, TColor32 b) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2) return false;
        return true;
    };
    EXPECT_TRUE(near(small.Pixel(0, 0), picture.Pixel(1, 1)));
    EXPECT_TRUE(near(small.Pixel(15, 0), small.Pixel(0, 0)));
    EXPECT_TRUE(near(small.Pixel(30, 0), small.Pixel(0, 0)));
    EXPECT_EQ(small.Pixel(74, 59), kUnpainted);
}

TEST_F(PageBackgroundTest, BothBackgroundsSurviveSaveAndReload)
{
    const TBitmap32 wide = Picture(64, 20), square = Picture(25, 25);
    document.DefaultBackground().SetBitmap(&square);
    document.SetDefaultBackgroundTiled(false);
    TdtpPage& own = *document.CurrentPage();
    own.SetDocSize(60, 50);
    own.SetBackgroundTiled(true);
    own.BackgroundImage().SetBitmap(&wide);
    document.InsertPage(1);
    TdtpPage& byDefault = *document.GetPage(1);
    ASSERT_TRUE(byDefault.GetIsDefaultPage());

    const TBitmap32 ownBefore = Render(own, 3, 200, 160);
    const TBitmap32 defaultBefore = Render(byDefault, 0.5, 120, 160);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "backgrounds.mkw").string();
    document.SaveToFile(path);

    TdtpDocument reloaded;
    reloaded.SetViewStyle(vsNormal);
    reloaded.SetShowMargins(false);
    reloaded.LoadFromFile(path);
    ASSERT_EQ(reloaded.PageCount(), 2);
    TdtpPage& ownAfter = *reloaded.GetPage(0);
    TdtpPage& defaultAfter = *reloaded.GetPage(1);
    ownAfter.EnsureLoaded();
    defaultAfter.EnsureLoaded();
    EXPECT_FALSE(ownAfter.GetIsDefaultPage());
    EXPECT_TRUE(ownAfter.BackgroundTiled());
    EXPECT_TRUE(defaultAfter.GetIsDefaultPage());
    EXPECT_TRUE(SamePixels(Render(ownAfter, 3, 200, 160), ownBefore));
    EXPECT_TRUE(SamePixels(Render(defaultAfter, 0.5, 120, 160), defaultBefore));
    std::filesystem::remove_all(dir);
}

// The older files keep the picture itself inside the element, marked by its "SourceSize".
TEST_F(PageBackgroundTest, AnElementWithSourceSizeIsAPictureKeptInTheXml)
{
    const TBitmap32 picture = Picture(12, 9);
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Page");
    WriteBitmapToXml(node, "BackgroundImage", &picture);
    ASSERT_TRUE(node.child("BackgroundImage").child("SourceSize"));
    TdtpBitmapResource resource;
    ReadBackgroundImage(node, "BackgroundImage", resource);
    {
        const auto loaded = resource.Bitmap();
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(SamePixels(*loaded, picture));
    }

    // The resource's own element reads back through the resource.
    pugi::xml_document second;
    pugi::xml_node page = second.append_child("Page");
    resource.SaveToXml(page.append_child("BackgroundImage"));
    ASSERT_FALSE(page.child("BackgroundImage").child("SourceSize"));
    TdtpBitmapResource again;
    ReadBackgroundImage(page, "BackgroundImage", again);
    const auto loaded = again.Bitmap();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(SamePixels(*loaded, picture));
}

// A picture loaded into a default page's own background takes the page off the defaults, and the page keeps
// that picture rather than a copy of the default one.
TEST_F(PageBackgroundTest, LoadingAPictureIntoADefaultPageKeepsIt)
{
    const TBitmap32 fallback = Picture(5, 5), loaded = Picture(33, 17);
    document.DefaultBackground().SetBitmap(&fallback);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "own.bmp").string();
    {
        TBitmap32 copy = loaded;
        TdtpImageFiler filer;
        filer.SetFileName(file);
        filer.Save(&copy);
    }
    TdtpPage& page = *document.CurrentPage();
    page.BackgroundImage().LoadFromFile(file);
    EXPECT_FALSE(page.GetIsDefaultPage());
    const auto picture = page.BackgroundPicture().Bitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(SamePixels(*picture, loaded));
    std::filesystem::remove_all(dir);
}

}  // namespace

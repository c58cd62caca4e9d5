/*
 * Checks the bitmap shape and its snap-bitmap variant: how a loaded picture sizes the shape, how a
 * click on an empty snap bitmap's children resolves, how painting compares with ImageMagick and
 * with a stretch of the whole picture, how decoded pictures are purged and decoded again, how
 * ungrouping and undo leave a page's pixels, and how each resource storage round-trips through a
 * saved document. Test pictures come from Picture, are written by SaveBmp into a folder the
 * fixture owns, and are painted through PaintView. The suite set-up runs once before any shape is
 * built: it initialises units and points caption fonts at the fixture fonts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpStretch.h"
#include "platform/Blend.h"
#include "platform/GlyphOutlines.h"
#include "platform/StretchTransfer.h"

namespace {

// A picture whose every pixel differs from its neighbours, with no symmetry a mirror could hide.
TBitmap32 Picture(int width, int height, bool transparent = false)
{
    TBitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red runs over the full 0..255 range along x: in a 590-wide picture, x = 589 gives
            // 589 * 255 / 589 = 255. The max(1, ...) keeps a picture one pixel wide or high from
            // dividing by zero.
            const uint32_t r = static_cast<uint32_t>(x * 255 / std::max(1, width - 1));
            const uint32_t g = static_cast<uint32_t>(y * 255 / std::max(1, height - 1));
            // The unequal weights make blue differ between a pixel and its transpose: (1, 2) gives
            // 7 + 26 = 33, while (2, 1) gives 14 + 13 = 27.
            const uint32_t b = static_cast<uint32_t>((x * 7 + y * 13) % 256);
            // Alpha varies only for a transparent picture; otherwise 255 keeps every pixel opaque.
            const uint32_t a = transparent ? static_cast<uint32_t>((x * 3 + y) % 256) : 255;
            // Packed with alpha in the high byte, then red, green and blue.
            picture.Pixel(x, y) = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return picture;
}

int MaxChannelDifference(TColor32 a, TColor32 b)
{
    // Compares all four bytes, alpha included, and returns the largest absolute difference:
    // 0xFF102030 against 0xFF112035 gives 5, from the low byte.
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(
            most, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
    return most;
}

class TempDir {
public:
    // The folder is named by process id, so concurrent test processes keep apart. The constructor
    // creates it and the destructor removes it with everything in it, so files written during one
    // test don't outlast its fixture.
    TempDir()
        : Path(std::filesystem::temp_directory_path() / ("sc_bitmapshape_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(Path);
    }
    ~TempDir() { std::filesystem::remove_all(Path); }
    std::string File(const std::string& name) const { return (Path / name).string(); }
    std::filesystem::path Path;
};

std::string SaveBmp(const TempDir& dir, const std::string& name, TBitmap32 picture)
{
    // Returns the full path, which the tests hand straight to LoadFromFile.
    const std::string path = dir.File(name);
    TdtpImageFiler filer;
    filer.SetFileName(path);
    filer.Save(&picture);
    return path;
}

class BitmapShapeTest : public ::testing::Test {
protected:
    // Captions are memos: their font comes from the fixture fonts, never from the system's configuration.
    static void SetUpTestSuite()
    {
        // Units are initialised once for the suite, before any shape is built.
        InitializeUnits();
        SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf");
    }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }

    // The shape's paint of (left, top)-(right, bottom) mm at `scale` pixels per mm over `background`.
    static TBitmap32 PaintView(TdtpShape& shape, float scale, TFloatRect view, TStretchFilter quality,
                               TColor32 background = 0)
    {
        // The bitmap takes the view's extent in millimetres times the scale, rounded: a view of
        // 25..65 by 15..45 mm at scale 1 gives 40 by 30 pixels.
        TBitmap32 bitmap(static_cast<int>(std::lround((view.Right - view.Left) * scale)),
                         static_cast<int>(std::lround((view.Bottom - view.Top) * scale)));
        // Clearing to the background first lets transparent picture pixels show what lies beneath
        // them.
        bitmap.Clear(background);
        TdtpRenderInfo info;
        info.Scale = scale;
        info.Quality = quality;
        shape.Paint(bitmap, view, true, info);
        return bitmap;
    }

    TempDir dir;
};

// ---- Size and frame -------------------------------------------------------------------------------------

TEST_F(BitmapShapeTest, ALoadedPictureSizesTheShapeAt150DpiWithItsAspectLocked)
{
    TdtpBitmapShape shape;
    // An empty shape has nothing to size to, so its width stays 0 and its aspect stays unlocked.
    shape.SizeToImage();
    EXPECT_EQ(shape.DocWidth(), 0);
    EXPECT_FALSE(shape.PreserveAspect());

    shape.Image().LoadFromFile(SaveBmp(dir, "wide.bmp", Picture(590, 295)));
    // 590 pixels at 150 dpi: 590 / 150 * 25.4 = 99.907 mm. The 295-pixel height gives half that,
    // so the ratio is 2.
    EXPECT_NEAR(shape.DocWidth(), 99.907, 0.005);
    EXPECT_NEAR(shape.DocHeight(), 49.953, 0.005);
    EXPECT_TRUE(shape.PreserveAspect());
    EXPECT_NEAR(shape.AspectRatio(), 2, 1e-5);
    EXPECT_EQ(shape.Cursor(), crDtpCrossImage);
}

TEST_F(BitmapShapeTest, ASnapBitmapTakesThePicturesProportionsAroundItsCentreKeepingItsArea)
{
    TdtpSnapBitmap snap;
    // The frame's width reads back as 120, so the last two arguments are the width and height.
    snap.SetDocBounds(10, 20, 120, 80);
    ASSERT_NE(snap.GetFrameShape(), nullptr);
    EXPECT_TRUE(snap.GetFrameShape()->Visible());
    EXPECT_FLOAT_EQ(snap.GetFrameShape()->DocWidth(), 120);

    snap.Image().LoadFromFile(SaveBmp(dir, "square.bmp", Picture(1000, 1000)));
    // The square picture keeps the box's 120 * 80 = 9600 mm² of area, so each side is sqrt(9600) =
    // 97.98 mm, centred where the box was: (10 + 60, 20 + 40) = (70, 60).
    EXPECT_NEAR(snap.DocWidth(), 97.98, 0.005);
    EXPECT_NEAR(snap.DocHeight(), 97.98, 0.005);
    EXPECT_NEAR(snap.DocLeft() + snap.DocWidth() / 2, 70, 1e-3);
    EXPECT_NEAR(snap.DocTop() + snap.DocHeight() / 2, 60, 1e-3);
    EXPECT_TRUE(snap.PreserveAspect());
    EXPECT_FALSE(snap.GetFrameShape()->Visible());
    ASSERT_NE(snap.GetCaptionShape(), nullptr);
    EXPECT_FALSE(snap.GetCaptionShape()->Visible());
    // The frame follows the box it fills.
    EXPECT_NEAR(snap.GetFrameShape()->DocWidth(), 97.98, 0.005);

    // Clearing the picture is a change, not a load: the box stays, and so does the hidden frame.
    snap.Image().SetBitmap(nullptr);
    EXPECT_NEAR(snap.DocWidth(), 97.98, 0.005);
    EXPECT_FALSE(snap.GetFrameShape()->Visible());
    // With no picture, SizeToImage shows the frame again but doesn't resize the box.
    snap.SizeToImage();
    EXPECT_NEAR(snap.DocWidth(), 97.98, 0.005);
    EXPECT_TRUE(snap.GetFrameShape()->Visible());
}

TEST_F(BitmapShapeTest, AClickOnAnEmptySnapBitmapsCaptionOrFrameFindsTheSnapBitmap)
{
    TdtpSnapBitmap snap;
    snap.SetDocBounds(10, 20, 120, 80);
    for (TdtpShape* child : {snap.GetCaptionShape(), snap.GetFrameShape()}) {
        ASSERT_NE(child, nullptr);
        // Near the child's top-left corner: on the frame, that is outside the caption.
        const TFloatPoint at = snap.ShapeToRoot(child->ShapeToDoc({1.2f, 1.2f}));
        TdtpShape* found = nullptr;
        snap.FindShapeAt({static_cast<int>(at.X), static_cast<int>(at.Y)}, found);
        // The hit resolves to the snap bitmap itself, never to the child under the point.
        EXPECT_EQ(found, &snap);
    }
    TdtpShape* found = nullptr;
    // (5, 5) lies left of and above the box at (10, 20), so nothing is found and the out-parameter
    // stays null.
    EXPECT_FALSE(snap.FindShapeAt({5, 5}, found));
    EXPECT_EQ(found, nullptr);
}

// ---- Painting ---------------------------------------------------------------------------------------------

// A 3:1 shrink of an opaque picture is the box average; ImageMagick's -scale is one too (it rounds where
// ours truncates).
TEST_F(BitmapShapeTest, AnOpaquePictureShrunkThreeToOneMatchesImageMagickScale)
{
    // The test shells out to ImageMagick's convert and skips when it can't run.
    if (std::system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh installs imagemagick)";
    const TBitmap32 picture = Picture(300, 210);
    {
        std::ofstream raw(dir.File("in.rgb"), std::ios::binary);
        for (const TColor32 p : picture.Pixels()) {
            // Three bytes per pixel, red, green and blue, with alpha dropped; the picture is
            // opaque, so nothing is lost.
            const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
            raw.write(rgb, 3);
        }
    }
    std::ostringstream command;
    // 300 x 210 to 100 x 70 is exactly 3:1 on both axes. The "!" makes convert take that size as
    // given.
    command << "convert -size 300x210 -depth 8 rgb:" << dir.File("in.rgb")
            << " -scale 100x70! -depth 8 rgb:" << dir.File("out.rgb");
    ASSERT_EQ(std::system(command.str().c_str()), 0);
    std::ifstream file(dir.File("out.rgb"), std::ios::binary);
    const std::vector<char> theirs{std::istreambuf_iterator<char>(file), {}};
    ASSERT_EQ(theirs.size(), 100u * 70u * 3u);

    TdtpBitmapShape shape;
    shape.Image().SetBitmap(&picture);
    // A 100 by 70 mm box painted at one pixel per millimetre gives the same 100 by 70 pixels as
    // convert's output.
    shape.SetDocBounds(0, 0, 100, 70);
    for (const TStretchFilter filter : {TStretchFilter::sfLinear, TStretchFilter::sfDraft}) {
        SCOPED_TRACE(static_cast<int>(filter));
        // The opaque picture covers the whole view, so none of the green background should remain.
        const TBitmap32 ours = PaintView(shape, 1, {0, 0, 100, 70}, filter, 0xFF00FF00);
        int worst = 0;
        for (int i = 0; i < 100 * 70; ++i) {
            const TColor32 p = ours.Bits()[i];
            // The reference pixel is rebuilt as opaque from convert's three bytes. A tolerance of
            // 1 covers its rounding against our truncation.
            const TColor32 expected = 0xFF000000 | (uint32_t{static_cast<uint8_t>(theirs[3 * i])} << 16) |
                                      (uint32_t{static_cast<uint8_t>(theirs[3 * i + 1])} << 8) |
                                      static_cast<uint8_t>(theirs[3 * i + 2]);
            worst = std::max(worst, MaxChannelDifference(p, expected));
        }
        EXPECT_LE(worst, 1);
    }
}

// Whatever part of the shape a view shows, its pixels are those of the whole stretch, and a picture with
// transparency is merged over what lies beneath.
TEST_F(BitmapShapeTest, APartOfTheViewShowsThePixelsOfTheWholeStretchMergedOverTheBackground)
{
    struct Case {
        const char* Name;
        int Width, Height;
        bool Transparent;
        TStretchFilter Filter;
    };
    const Case cases[] = {
        {"opaque shrink, linear", 240, 180, false, TStretchFilter::sfLinear},
        {"opaque enlargement, Lanczos", 30, 20, false, TStretchFilter::sfLanczos},
        {"transparent shrink, linear", 240, 180, true, TStretchFilter::sfLinear},
        {"transparent shrink, Mitchell", 240, 180, true, TStretchFilter::sfMitchell},
        {"transparent enlargement, nearest", 30, 20, true, TStretchFilter::sfNearest},
    };
    constexpr TColor32 kBackground = 0xFF2040C0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBitmap32 picture = Picture(c.Width, c.Height, c.Transparent);
        TdtpBitmapShape shape;
        shape.Image().SetBitmap(&picture);
        shape.SetDocBounds(0, 0, 80, 60);

        // The reference: the whole stretch, each pixel merged over the background.
        TBitmap32 stretched(80, 60);
        // The reference stretches the whole picture into 80 by 60 pixels, one per millimetre of
        // the box, as PaintView's scale 1 paints it.
        StretchTransfer(stretched, stretched.BoundsRect(), stretched.BoundsRect(), picture,
                        picture.BoundsRect(), c.Filter, TDrawMode::dmOpaque, nullptr);
        // For a linear shrink (a picture at least 80 wide), the reference becomes the box average
        // instead. Delete and SetSize give a fresh 80 by 60 target for it.
        if (c.Filter == TStretchFilter::sfLinear && c.Width >= 80) {
            stretched.Delete();
            stretched.SetSize(80, 60);
            BoxDownsample(stretched, stretched.BoundsRect(), picture, picture.BoundsRect());
        }
        // The view 25..65 by 15..45 mm yields 40 by 30 pixels, so part pixel (x, y) corresponds to
        // whole pixel (x + 25, y + 15).
        const TBitmap32 part = PaintView(shape, 1, {25, 15, 65, 45}, c.Filter, kBackground);
        int worst = 0;
        for (int y = 0; y < part.Height(); ++y)
            for (int x = 0; x < part.Width(); ++x)
                worst = std::max(
                    worst, MaxChannelDifference(part.Pixel(x, y), MergeColor(stretched.Pixel(x + 25, y + 15),
                                                                             kBackground, 255)));
        // A tolerance of zero: painting a part must give exactly the bytes of the whole.
        EXPECT_LE(worst, 0);
    }
}

TEST_F(BitmapShapeTest, PaintingLeavesThePictureUnlockedAndAPurgedPictureDecodesTheSamePixels)
{
    TdtpResourceThread list;
    // While the scope lives, `list` is in effect, so its rules and Purge govern the shape's image.
    TResourceListScope scope{list};
    TdtpBitmapShape shape;
    shape.Image().LoadFromFile(SaveBmp(dir, "purged.bmp", Picture(64, 48)));
    shape.SetDocBounds(0, 0, 40, 30);
    const TBitmap32 first = PaintView(shape, 2, {0, 0, 40, 30}, TStretchFilter::sfLinear);
    // Painting holds no lock past its end, and it leaves the image at level 2.
    EXPECT_EQ(shape.Image().LockCount(), 0);
    EXPECT_EQ(shape.Image().GetLevel(), 2);

    // MaxKept 0 lets Purge drop the decoded picture, which brings the level down to 1.
    list.SetRules({.MaxKept = 0});
    list.Purge();
    EXPECT_EQ(shape.Image().GetLevel(), 1);
    // Painting again decodes the file anew, back to level 2 and byte for byte the same.
    const TBitmap32 second = PaintView(shape, 2, {0, 0, 40, 30}, TStretchFilter::sfLinear);
    EXPECT_EQ(shape.Image().GetLevel(), 2);
    ASSERT_EQ(first.Width(), second.Width());
    EXPECT_TRUE(std::equal(first.Pixels().begin(), first.Pixels().end(), second.Bits()));
    // This guards against both paints being equally blank.
    EXPECT_NE(first.Pixel(10, 10), 0u);
}

TEST_F(BitmapShapeTest, PicturesPaintedInTurnKeepTheirDecodedFormOnlyWhereThePurgeRulesSay)
{
    // One decoded 32 by 24 picture takes 32 * 24 * 4 = 3072 bytes.
    const int64_t pictureBytes = 32 * 24 * 4;
    struct Case {
        const char* Name;
        int MaxKept;
        int64_t MaxKeptBytes;
        int Kept;  // the most recently painted this many keep their decoded picture
    };
    // In the byte case the budget is 2.5 pictures, 7680 bytes: the third most recent picture
    // crosses it and is still kept, so 3 stay. The case with a count of 2 and a huge byte budget
    // shows the count applies by itself.
    const Case cases[] = {
        {"by count", 3, int64_t{1} << 40, 3},
        {"by bytes: the one crossing the budget is the last kept", 10, pictureBytes * 5 / 2, 3},
        {"count before bytes", 2, int64_t{1} << 40, 2},
        {"nothing kept", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TdtpResourceThread list;
        TResourceListScope scope{list};
        std::vector<std::unique_ptr<TdtpBitmapShape>> shapes;
        for (int i = 0; i < 12; ++i) {
            const TBitmap32 picture = Picture(32, 24);
            shapes.push_back(std::make_unique<TdtpBitmapShape>());
            shapes.back()->Image().SetBitmap(&picture);
            shapes.back()->SetDocBounds(0, 0, 16, 12);
        }
        // Painting in index order makes shape 11 the most recently painted.
        for (const auto& shape : shapes) PaintView(*shape, 1, {0, 0, 16, 12}, TStretchFilter::sfLinear);
        list.SetRules({.MaxKept = c.MaxKept, .MaxKeptBytes = c.MaxKeptBytes});
        list.Purge();
        for (int i = 0; i < 12; ++i) {
            // Shapes 12 - Kept through 11 stay at level 2: with Kept 3, those are 9, 10 and 11. No
            // shape is left locked.
            EXPECT_EQ(shapes[static_cast<size_t>(i)]->Image().GetLevel(), i >= 12 - c.Kept ? 2 : 1) << i;
            EXPECT_EQ(shapes[static_cast<size_t>(i)]->Image().LockCount(), 0);
        }
    }
}

// ---- Ungrouping ------------------------------------------------------------------------------------------

// A rotated, mirrored and flipped group of pictures looks the same before and after it is ungrouped.
TEST_F(BitmapShapeTest, UngroupingAMirroredRotatedGroupKeepsThePageAsItWas)
{
    struct Case {
        const char* Name;
        bool Mirrored, Flipped;
    };
    for (const Case& c :
         {Case{"mirrored", true, false}, Case{"flipped", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.Name);
        TdtpDocument document;
        document.SetDefaultPageWidth(100);
        document.SetDefaultPageHeight(100);
        document.SetViewStyle(vsNormal);
        // Hiding the margins leaves only the pictures to compare between renders.
        document.SetShowMargins(false);
        TdtpPage& page = *document.CurrentPage();
        page.SetDocSize(100, 100);
        const TBitmap32 wide = Picture(90, 40), tall = Picture(30, 60);
        // Each picture gets a box (left, top, width, height) and an angle, and is selected so that
        // GroupSelection takes both.
        const auto add = [&](const TBitmap32& picture, TFloatRect box, float angle) {
            auto shape = std::make_unique<TdtpBitmapShape>();
            shape->Image().SetBitmap(&picture);
            shape->SetDocBounds(box.Left, box.Top, box.Right, box.Bottom);
            shape->SetDocAngle(angle);
            shape->SetSelected(true);
            document.AddShape(std::move(shape));
        };
        add(wide, {20, 25, 36, 16}, 0);
        add(tall, {55, 35, 12, 24}, 20);
        document.GroupSelection();
        // After grouping, the page holds one shape, the group, at index 0.
        TdtpShape* group = document.GetShape(0);
        group->SetMirrored(c.Mirrored);
        group->SetFlipped(c.Flipped);
        // The group is rotated after being mirrored or flipped, so ungrouping must carry all three
        // transforms into each child.
        group->RotateAroundCenter(30);

        const auto render = [&] {
            // Every render uses the same bitmap, device and scale, so any difference comes from
            // ungrouping alone.
            TBitmap32 bitmap(200, 200);
            TdtpRenderInfo info;
            info.Device = dtPrinter;
            info.Scale = 4;
            page.Paint(bitmap, {0, 0, 100, 100}, true, info);
            return bitmap;
        };
        const TBitmap32 before = render();
        document.UngroupSelection();
        ASSERT_EQ(document.ShapeCount(), 2);
        const TBitmap32 after = render();

        // Edges may move by a fraction of a pixel; the pictures themselves must agree.
        int64_t total = 0, far = 0;
        for (size_t i = 0; i < before.Pixels().size(); ++i) {
            const int d = MaxChannelDifference(before.Bits()[i], after.Bits()[i]);
            total += d;
            if (d > 64) ++far;
        }
        // Across all pixels the average largest-channel difference must stay under 2, and fewer
        // than 400 pixels may differ by more than 64.
        EXPECT_LT(static_cast<double>(total) / before.Pixels().size(), 2.0);
        EXPECT_LT(far, 400);

        // One Undo brings the group back as it was.
        document.Undo();
        ASSERT_EQ(document.ShapeCount(), 1);
        const TBitmap32 undone = render();
        int64_t undoneTotal = 0;
        for (size_t i = 0; i < before.Pixels().size(); ++i)
            undoneTotal += MaxChannelDifference(before.Bits()[i], undone.Bits()[i]);
        // Undo restores the group itself, so the bound is tighter than after ungrouping.
        EXPECT_LT(static_cast<double>(undoneTotal) / before.Pixels().size(), 0.5);
    }
}

// ---- Storage ---------------------------------------------------------------------------------------------

TEST_F(BitmapShapeTest, TheImageRoundTripsThroughAFileInEveryStorage)
{
    const TBitmap32 picture = Picture(40, 30);
    // The picture file is written once and loaded in every case.
    const std::string external = SaveBmp(dir, "outside.bmp", picture);
    struct Case {
        TdtpResourceStorage Storage;
        bool Kept;
    };
    // Only rsNone is expected to lose the picture on reload.
    for (const Case c :
         {Case{rsNone, false}, Case{rsExternal, true}, Case{rsArchive, true}, Case{rsEmbedded, true}}) {
        SCOPED_TRACE(ResourceStorageName(c.Storage));
        const std::string path = dir.File(std::string("doc_") + ResourceStorageName(c.Storage) + ".mkw");
        {
            // The inner scope destroys the first document before the file is read back.
            TdtpDocument document;
            auto shape = std::make_unique<TdtpSnapBitmap>();
            TdtpSnapBitmap* added = shape.get();
            document.AddShape(std::move(shape));
            added->SetResourceStorage(c.Storage);
            added->Image().LoadFromFile(external);
            EXPECT_EQ(added->GetResourceStorage(), c.Storage);
            document.SaveToFile(path);
        }
        TdtpDocument document;
        document.LoadFromFile(path);
        ASSERT_EQ(document.ShapeCount(), 1);
        // dynamic_cast checks that the snap bitmap's class survives the round trip.
        auto* shape = dynamic_cast<TdtpSnapBitmap*>(document.GetShape(0));
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetResourceStorage(), c.Storage);
        // The frame and the caption read back into the snap bitmap's own pair.
        EXPECT_EQ(shape->ShapeCount(), 2);
        const auto loaded = shape->Image().Bitmap();
        if (!c.Kept) {
            // With rsNone the image is absent or empty after reading.
            EXPECT_TRUE(!loaded || loaded->Empty());
            continue;
        }
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->Width(), 40);
        // Each pixel must match exactly.
        for (int i = 0; i < 40 * 30; ++i) EXPECT_EQ(loaded->Bits()[i], picture.Bits()[i]) << i;
        // The box the picture gave the frame: 120 x 80 mm of area in the picture's 4:3.
        EXPECT_NEAR(shape->DocWidth(), 113.137, 0.005);
        EXPECT_NEAR(shape->DocHeight(), 84.853, 0.005);
    }
}

}  // namespace

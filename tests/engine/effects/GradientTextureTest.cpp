/*
 * Checks the gradient, alpha-to-colour and texture effects against hand-worked pixel values and,
 * where ImageMagick's convert is installed, against its output. Gradient tests build a 256-entry
 * palette whose blue channel is the entry index and apply it to bitmaps whose amount channel is
 * full, so every pixel shows which entry it took. Texture tests go through TTextureFixture, which
 * owns a shape holding one texture effect and sets the shape's transform the way a render would
 * before calling Apply. XML tests save through SavedXml, compare exact strings and read back
 * through Loaded, which can build the effect from its ClassName via the registry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpTextureEffects.h"
#include "imaging/dtpUtil.h"
#include "platform/XmlHelper.h"

namespace {

class GradientTextureTest : public ::testing::Test {
protected:
    // Units are set up once for the whole suite.
    static void SetUpTestSuite() { InitializeUnits(); }
};

// Opaque pixels whose blue channel is full: with the default rmBlue every pixel takes the fill colour.
TBitmap32 FullAmount(int w, int h)
{
    TBitmap32 bitmap(w, h);
    bitmap.Clear(0xFF0000FF);
    return bitmap;
}

// A palette whose entry i has blue i, so a rendered pixel names the entry it took.
TdtpPalette IndexPalette()
{
    TdtpPalette palette;
    // Alpha stays full and blue is i, so p & 0xFF gives back the entry a pixel took.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i;
    return palette;
}

// Uses the custom palette method, so Palette() is the index table. The fill method stays at its
// default Col1ToCol2, which keeps the entries in order.
std::unique_ptr<TdtpGradientEffect> IndexGradient(TdtpGradientDirection direction)
{
    auto effect = std::make_unique<TdtpGradientEffect>();
    effect->SetPaletteMethod(pmCustom);
    effect->SetCustomPalette(IndexPalette());
    effect->SetDirection(direction);
    return effect;
}

TEST_F(GradientTextureTest, PaletteTable)
{
    TdtpGradientEffect gradient;
    // Entry i of a two-colour ramp is the blend i / 255 of the way from Color1 to Color2, so entry
    // 51 is 0.2 of the way.
    gradient.SetColor1(0xFF102030);
    gradient.SetColor2(0x80F0E0D0);
    const TdtpPalette two = gradient.Palette();
    EXPECT_EQ(two[0], 0xFF102030u);
    EXPECT_EQ(two[255], 0x80F0E0D0u);
    EXPECT_EQ(two[51], LerpColor32(0xFF102030, 0x80F0E0D0, 0.2));

    // Col1Col2Col1 folds the ramp: both ends are Color1, and the middle entries 127 and 128 both
    // equal entry 254 of the plain ramp. Col2Col1Col2 folds it the other way, with entry 128
    // matching entry 1.
    gradient.SetFillMethod(gfmCol1Col2Col1);
    EXPECT_EQ(gradient.Palette()[0], 0xFF102030u);
    EXPECT_EQ(gradient.Palette()[255], 0xFF102030u);
    EXPECT_EQ(gradient.Palette()[127], two[254]);
    EXPECT_EQ(gradient.Palette()[128], two[254]);
    gradient.SetFillMethod(gfmCol2ToCol1);
    EXPECT_EQ(gradient.Palette()[0], 0x80F0E0D0u);
    gradient.SetFillMethod(gfmCol2Col1Col2);
    EXPECT_EQ(gradient.Palette()[0], 0x80F0E0D0u);
    EXPECT_EQ(gradient.Palette()[128], two[1]);

    gradient.SetFillMethod(gfmCol1ToCol2);
    gradient.SetPaletteMethod(pmPreset);
    // With the preset method, Ocean yields the same table as the two colours above, and Rainbow's
    // first and last entries are checked by value.
    gradient.SetPreset(gpOcean);
    EXPECT_EQ(gradient.Palette(), two);
    gradient.SetPreset(gpRainbow);
    EXPECT_EQ(gradient.Palette()[0], Color32(97, 0, 97));
    EXPECT_EQ(gradient.Palette()[255], Color32(97, 0, 0));

    // Channels round half to even.
    EXPECT_EQ(LerpColor32(0, 0x03030301, 0.5), 0x02020200u);
}

TEST_F(GradientTextureTest, ThreePixelRampTakesEntries0And128And255)
{
    auto effect = IndexGradient(gdHorizontal);
    TBitmap32 bitmap = FullAmount(3, 1);
    // Positions 0, 1 and 2 of two steps give 0, 127.5 and 255 of the way; 127.5 rounds to the even
    // 128.
    effect->Apply(bitmap, {});
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(bitmap.Pixel(1, 0), 0xFF000080u);
    EXPECT_EQ(bitmap.Pixel(2, 0), 0xFF0000FFu);
}

struct TDirectionCase {
    TdtpGradientDirection Direction;
    int W, H;
    std::vector<int> Entries;  // row by row
};

TEST_F(GradientTextureTest, EntriesOfEveryDirection)
{
    // Horizontal and vertical spread 0..255 over width - 1 or height - 1 steps (4 wide: 0, 85,
    // 170, 255), so a side one pixel long stays at 0. The corner directions take the larger of the
    // two distances to their corner over the longer side: (1, 2) from the left top of 4 x 3 is 2
    // of 3 steps, giving 170. The diagonals grow by equal steps in x + y and stop short of 255.
    // FromCenter gives entry 0 only to the centre pixel at these sizes.
    const std::vector<TDirectionCase> cases = {
        {gdHorizontal, 4, 3, {0, 85, 170, 255, 0, 85, 170, 255, 0, 85, 170, 255}},
        {gdVertical, 4, 3, {0, 0, 0, 0, 128, 128, 128, 128, 255, 255, 255, 255}},
        {gdDiagonalUp, 4, 3, {0, 36, 73, 109, 36, 73, 109, 146, 73, 109, 146, 182}},
        {gdDiagonalDown, 4, 3, {109, 73, 36, 0, 146, 109, 73, 36, 182, 146, 109, 73}},
        {gdFromLeftTop, 4, 3, {0, 85, 170, 255, 85, 85, 170, 255, 170, 170, 170, 255}},
        {gdFromRightTop, 4, 3, {255, 170, 85, 0, 255, 170, 85, 85, 255, 170, 170, 170}},
        {gdFromLeftBottom, 4, 3, {170, 170, 170, 255, 85, 85, 170, 255, 0, 85, 170, 255}},
        {gdFromRightBottom, 4, 3, {255, 170, 170, 170, 255, 170, 85, 85, 255, 170, 85, 0}},
        {gdFromCenter, 4, 3, {255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 255, 255}},
        {gdHorizontal, 1, 5, {0, 0, 0, 0, 0}},
        {gdVertical, 1, 5, {0, 64, 128, 191, 255}},
        {gdDiagonalUp, 1, 5, {0, 28, 57, 85, 113}},
        {gdDiagonalDown, 1, 5, {0, 28, 57, 85, 113}},
        {gdFromLeftTop, 1, 5, {0, 64, 128, 191, 255}},
        {gdFromLeftBottom, 1, 5, {255, 191, 128, 64, 0}},
        {gdFromCenter, 1, 5, {255, 255, 0, 255, 255}},
        {gdHorizontal, 5, 1, {0, 64, 128, 191, 255}},
        {gdVertical, 5, 1, {0, 0, 0, 0, 0}},
        {gdDiagonalDown, 5, 1, {113, 85, 57, 28, 0}},
        {gdFromRightTop, 5, 1, {255, 191, 128, 64, 0}},
        {gdFromCenter, 5, 1, {255, 255, 0, 255, 255}},
    };
    for (const TDirectionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.Direction} << " on " << c.W << "x" << c.H);
        auto effect = IndexGradient(c.Direction);
        TBitmap32 bitmap = FullAmount(c.W, c.H);
        effect->Apply(bitmap, {});
        std::vector<int> entries;
        // The blue byte is the palette entry, by IndexPalette's construction.
        for (const TColor32 p : bitmap.Pixels()) entries.push_back(static_cast<int>(p & 0xFF));
        EXPECT_EQ(entries, c.Entries);
    }
    // One pixel: every direction takes entry 0 (FromCenter has no entries at all there).
    for (int d = gdHorizontal; d <= gdFromCenter; ++d) {
        auto effect = IndexGradient(static_cast<TdtpGradientDirection>(d));
        TBitmap32 bitmap = FullAmount(1, 1);
        effect->Apply(bitmap, {});
        EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF000000u) << d;
    }
}

TEST_F(GradientTextureTest, EmptyOrMismatchedBitmapsAreLeftAlone)
{
    auto effect = IndexGradient(gdFromCenter);
    // A default bitmap and one of zero width: Apply has to return without error, and only the
    // empty one is checked afterwards.
    TBitmap32 empty;
    effect->Apply(empty, {});
    EXPECT_TRUE(empty.Empty());
    TBitmap32 tall(0, 7);
    effect->Apply(tall, {});
}

// A horizontal ramp against ImageMagick's gradient, turned from top-to-bottom to left-to-right.
TEST_F(GradientTextureTest, RampAgreesWithImageMagick)
{
    // convert is run through the shell; a nonzero status means it could not run, and the test is
    // skipped rather than failed.
    if (std::system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh installs imagemagick)";
    // The process id in the name keeps concurrent runs from sharing the file.
    const auto out =
        std::filesystem::temp_directory_path() / ("sc_ramp_" + std::to_string(::getpid()) + ".rgb");
    // Builds a 1 x 256 column from the first colour to the second, rotated a quarter turn to run
    // left to right, and written as raw 8-bit RGB at 3 bytes a pixel.
    const std::string command =
        "convert -size 1x256 gradient:'rgb(10,200,30)-rgb(250,20,141)' -rotate -90 "
        "-depth 8 rgb:" +
        out.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream file(out, std::ios::binary);
    const std::vector<char> theirs{std::istreambuf_iterator<char>(file), {}};
    std::filesystem::remove(out);
    ASSERT_EQ(theirs.size(), 256u * 3);

    TdtpGradientEffect gradient;
    gradient.SetColor1(Color32(10, 200, 30));
    gradient.SetColor2(Color32(250, 20, 141));
    TBitmap32 bitmap = FullAmount(256, 1);
    gradient.Apply(bitmap, {});
    for (int x = 0; x < 256; ++x) {
        const TColor32 p = bitmap.Pixel(x, 0);
        // A difference of 1 per channel is accepted, so the ramp's course is checked but not its
        // exact rounding.
        EXPECT_NEAR(RedComponent(p), static_cast<uint8_t>(theirs[x * 3]), 1) << x;
        EXPECT_NEAR(GreenComponent(p), static_cast<uint8_t>(theirs[x * 3 + 1]), 1) << x;
        EXPECT_NEAR(BlueComponent(p), static_cast<uint8_t>(theirs[x * 3 + 2]), 1) << x;
    }
}

struct TCombineCase {
    const char* Name;
    TdtpReplaceMode Mode;
    TColor32 Pixel;  // also the source of the amount
    TColor32 Fill;
    TColor32 Want;
};

TEST_F(GradientTextureTest, ReplacementCombination)
{
    // Fill alpha 0xC8 is 200, and the pixel's alpha weighs the fill: alpha 0x80 gives 200 x 128 /
    // 255 = 100.4, so the result alpha is 0x64. The mode picks which channel gives the amount. In
    // rmAlpha any nonzero alpha is a full amount, and in rmAny an alpha of 1 still gives the whole
    // fill.
    const TColor32 fill = 0xC8336699;
    const std::vector<TCombineCase> cases = {
        {"weight 0 keeps the pixel", rmBlue, 0x00FFFFFF, fill, 0x00FFFFFF},
        {"amount 0 keeps the pixel", rmBlue, 0xFF123400, fill, 0xFF123400},
        {"full amount takes the fill at the weight", rmBlue, 0x800000FF, fill, 0x64336699},
        {"partial amount blends over the pixel", rmBlue, 0xFF000080, fill,
         SetAlpha(AlphaOver(fill, 0xFF000080, 0x80), 0xC8)},
        {"red", rmRed, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00},
        {"green", rmGreen, 0xFF00FF00, 0xFFFF0000, 0xFFFF0000},
        {"green reads no blue", rmGreen, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF},
        {"alpha: any alpha is a full amount", rmAlpha, 0x40000000, 0xFF0000FF, 0x400000FF},
        {"alpha 0", rmAlpha, 0x00ABCDEF, 0xFF0000FF, 0x00ABCDEF},
        {"any: full weight", rmAny, 0x01000000, fill, fill},
        {"any: alpha 0", rmAny, 0x00ABCDEF, fill, 0x00ABCDEF},
    };
    for (const TCombineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TdtpGradientEffect gradient;
        // Both colours are equal, so every palette entry, and thus each pixel, gets the same fill
        // whatever the direction.
        gradient.SetReplace(c.Mode);
        gradient.SetColor1(c.Fill);
        gradient.SetColor2(c.Fill);
        TBitmap32 bitmap(1, 1);
        bitmap.Pixel(0, 0) = c.Pixel;
        gradient.Apply(bitmap, {});
        EXPECT_EQ(bitmap.Pixel(0, 0), c.Want);
    }
}

TEST_F(GradientTextureTest, AlphaToColourBlendsByAlpha)
{
    // Alpha 0 gives Color2 and alpha 255 gives Color1. Each channel is (Color1 x a + Color2 x (255
    // - a) + 127) div 255, so blue at 128 is (0 x 128 + 255 x 127 + 127) div 255 = 127.
    TdtpAlphaToColorEffect effect;
    effect.SetColor1(Color32(200, 100, 0));
    effect.SetColor2(Color32(0, 50, 255));
    TBitmap32 bitmap(3, 1);
    bitmap.Pixel(0, 0) = 0x00FFFFFF;
    bitmap.Pixel(1, 0) = 0xFF000000;
    bitmap.Pixel(2, 0) = 0x80000000;
    effect.Apply(bitmap, {});
    EXPECT_EQ(bitmap.Pixel(0, 0), Color32(0, 50, 255));
    EXPECT_EQ(bitmap.Pixel(1, 0), Color32(200, 100, 0));
    // 128 of 255 of the way: (200 x 128 + 127) div 255 and so on.
    EXPECT_EQ(bitmap.Pixel(2, 0), Color32(100, 75, 127));
}

// ---- Texture --------------------------------------------------------------------------------------------

struct TTextureFixture {
    // The shape owns the effect; Effect points into it and stays valid while Shape lives.
    TdtpEffectShape Shape;
    TdtpTextureEffect* Effect = nullptr;

    TTextureFixture(const TBitmap32& picture, float docWidth = 100, float docHeight = 100)
    {
        Shape.SetDocBounds(0, 0, docWidth, docHeight);
        auto effect = std::make_unique<TdtpTextureEffect>();
        Effect = effect.get();
        Shape.AddEffect(std::move(effect));
        Effect->Texture().SetBitmap(&picture);
    }
    TBitmap32 Render(int w, int h, float scale, TStretchFilter quality = TStretchFilter::sfLinear)
    {
        // The amount is full everywhere, so wherever the texture is drawn it replaces the pixel,
        // and untouched pixels stay 0xFF0000FF.
        TBitmap32 bitmap = FullAmount(w, h);
        TdtpRenderInfo info;
        info.Scale = scale;
        info.Quality = quality;
        // Where a render of the shape puts its box in the bitmap: past the curbs.
        Shape.SetTransform(
            {scale, 0, 0, scale, Shape.CurbLeft() * double{scale}, Shape.CurbTop() * double{scale}});
        Effect->Apply(bitmap, info);
        return bitmap;
    }
};

TBitmap32 Pattern(int w, int h)
{
    // The channels vary with x and y by different steps and wrap in 8 bits, so a copy shifted by a
    // few pixels seldom matches.
    TBitmap32 picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.Pixel(x, y) =
                Color32(static_cast<uint8_t>(x * 37 + y), static_cast<uint8_t>(y * 11 + x / 3),
                        static_cast<uint8_t>((x ^ y) * 5));
    return picture;
}

TEST_F(GradientTextureTest, PrintSizedTileRepeatsEvery600PixelsAt300Dpi)
{
    // A scale of 11.811 dots per mm is 300 dpi. The 300-pixel picture comes out 600 pixels across,
    // so each pixel matches the one 600 to its right. More than 250 of the first 300 pixels differ
    // from the pixel 300 further on, which rules out the shorter period.
    TTextureFixture fixture(Pattern(300, 300));
    const TBitmap32 bitmap = fixture.Render(1400, 2, 11.811f);
    for (int x = 0; x + 600 < 1400; ++x) ASSERT_EQ(bitmap.Pixel(x, 1), bitmap.Pixel(x + 600, 1)) << x;
    int differ = 0;
    for (int x = 0; x + 300 < 600; ++x) differ += bitmap.Pixel(x, 1) != bitmap.Pixel(x + 300, 1);
    EXPECT_GT(differ, 250);
}

// Tiling without resampling (scale = RenderDpm) against ImageMagick's tile: with a tile offset, bit for bit.
TEST_F(GradientTextureTest, TilingAgreesWithImageMagick)
{
    if (std::system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh installs imagemagick)";
    const TBitmap32 picture = Pattern(7, 5);
    const auto dir = std::filesystem::temp_directory_path() / ("sc_tile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The picture is written as raw RGB, then turned into a PNG for ImageMagick's tile:
        // source.
        std::ofstream raw(dir / "tex.rgb", std::ios::binary);
        for (const TColor32 p : picture.Pixels()) {
            const char rgb[3] = {static_cast<char>(RedComponent(p)), static_cast<char>(GreenComponent(p)),
                                 static_cast<char>(BlueComponent(p))};
            raw.write(rgb, 3);
        }
    }
    ASSERT_EQ(std::system(("convert -size 7x5 -depth 8 rgb:" + (dir / "tex.rgb").string() + " " +
                           (dir / "tex.png").string())
                              .c_str()),
              0);
    const float dpm = 4;
    struct TCase {
        float OffsetX, OffsetY, CurbLeft, CurbTop;
    };
    for (const TCase& c : {TCase{0, 0, 0, 0}, TCase{0.75f, 0.5f, 0, 0}, TCase{-2, 1.25f, 0.5f, 0},
                           TCase{250, -1000, 0, 0.25f}}) {
        SCOPED_TRACE(testing::Message() << c.OffsetX << " " << c.OffsetY);
        TTextureFixture fixture(picture);
        fixture.Shape.SetCurbs(c.CurbLeft, c.CurbTop, 0, 0);
        // RenderDpm equal to the render scale maps one picture pixel to one bitmap pixel, so even
        // the Mitchell filter has to leave the colours exact.
        fixture.Effect->SetRenderDpm(dpm);
        fixture.Effect->SetOffsetX(c.OffsetX);
        fixture.Effect->SetOffsetY(c.OffsetY);
        const int w = 23, h = 17;
        const TBitmap32 ours = fixture.Render(w, h, dpm, TStretchFilter::sfMitchell);
        // The grid starts (curb + offset) x scale pixels in; ImageMagick's tile offset moves it the other
        // way.
        const auto imageMagickOffset = [&](float mm, int side) {
            const int px = static_cast<int>(std::lround(mm * dpm));
            return ((-px) % side + side) % side;
        };
        // Example: curb 0.5 mm plus offset -2 mm at 4 dots per mm is -6 pixels, so ImageMagick
        // gets ((6 % 7) + 7) % 7 = 6. An offset of 0.75 mm gives 3 pixels and a tile offset of 4.
        const int sx = imageMagickOffset(c.CurbLeft + c.OffsetX, 7);
        const int sy = imageMagickOffset(c.CurbTop + c.OffsetY, 5);
        const std::string command = "convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                                    " -tile-offset +" + std::to_string(sx) + "+" + std::to_string(sy) +
                                    " tile:" + (dir / "tex.png").string() +
                                    " -depth 8 rgb:" + (dir / "out.rgb").string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream file(dir / "out.rgb", std::ios::binary);
        const std::vector<char> theirs{std::istreambuf_iterator<char>(file), {}};
        ASSERT_EQ(theirs.size(), static_cast<size_t>(w * h * 3));
        for (int i = 0; i < w * h; ++i) {
            const TColor32 want =
                Color32(static_cast<uint8_t>(theirs[i * 3]), static_cast<uint8_t>(theirs[i * 3 + 1]),
                        static_cast<uint8_t>(theirs[i * 3 + 2]));
            // Bits() runs row by row, so i % w and i / w give the pixel's column and row.
            ASSERT_EQ(ours.Bits()[i], want) << i % w << "," << i / w;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST_F(GradientTextureTest, StretchedPictureCoversExactlyTheBox)
{
    // Four colours, one per quadrant, show where each picture pixel lands.
    TBitmap32 picture(2, 2);
    picture.Pixel(0, 0) = Color32(255, 0, 0);
    picture.Pixel(1, 0) = Color32(0, 255, 0);
    picture.Pixel(0, 1) = Color32(0, 0, 255);
    picture.Pixel(1, 1) = Color32(9, 9, 9);
    TTextureFixture fixture(picture, 10, 5);
    fixture.Shape.SetCurbs(2, 1, 2, 1);
    fixture.Effect->SetTiled(false);
    fixture.Effect->SetRenderDpm(1);
    fixture.Effect->SetOffsetX(3.3f);  // not used when stretched
    // At 4 dots per mm the box is 40 x 20 pixels, its corner 8 pixels right of and 4 below the bitmap's.
    const TBitmap32 bitmap = fixture.Render(56, 28, 4, TStretchFilter::sfNearest);
    // Each picture pixel covers 20 x 10 bitmap pixels: columns 8..27 and 28..47, rows 4..13 and
    // 14..23.
    EXPECT_EQ(bitmap.Pixel(8, 4), picture.Pixel(0, 0));
    EXPECT_EQ(bitmap.Pixel(27, 4), picture.Pixel(0, 0));
    EXPECT_EQ(bitmap.Pixel(28, 4), picture.Pixel(1, 0));
    EXPECT_EQ(bitmap.Pixel(47, 23), picture.Pixel(1, 1));
    EXPECT_EQ(bitmap.Pixel(8, 23), picture.Pixel(0, 1));
    EXPECT_EQ(bitmap.Pixel(47, 13), picture.Pixel(1, 0));
    EXPECT_EQ(bitmap.Pixel(47, 14), picture.Pixel(1, 1));
    // Beyond the box the picture repeats.
    EXPECT_EQ(bitmap.Pixel(7, 4), picture.Pixel(1, 0));
    EXPECT_EQ(bitmap.Pixel(48, 24), picture.Pixel(0, 0));
}

TEST_F(GradientTextureTest, UnusableRenderDpmDrawsNoFill)
{
    TTextureFixture fixture(Pattern(30, 30));
    // Zero, negative, tiny, NaN and infinite densities each leave every pixel as FullAmount made
    // it.
    for (const float dpm : {0.0f, -1.0f, 1e-30f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
        fixture.Effect->SetRenderDpm(dpm);
        const TBitmap32 bitmap = fixture.Render(40, 30, 11.811f);
        for (const TColor32 p : bitmap.Pixels()) ASSERT_EQ(p, 0xFF0000FFu) << dpm;
    }
    // A tile side beyond a billion pixels is no usable size either.
    fixture.Effect->SetRenderDpm(30 * 11.811f / 2e9f);
    // At this density the 30-pixel picture would be 30 x 11.811 / dpm = 2e9 pixels wide.
    const TBitmap32 unfilled = fixture.Render(40, 30, 11.811f);
    for (const TColor32 p : unfilled.Pixels()) ASSERT_EQ(p, 0xFF0000FFu);
    // A huge tile is made only where the bitmap shows it, also where the grid wraps inside the bitmap.
    for (const float dpm : {1e-6f, 30 * 11.811f / 1e9f}) {
        fixture.Effect->SetRenderDpm(dpm);
        // 30 / dpm mm is one tile width, so this offset puts a tile edge 1 mm, about 12 pixels,
        // inside the bitmap; both corners must still be filled.
        fixture.Effect->SetOffsetX(-30 / dpm + 1);
        fixture.Effect->SetOffsetY(1e30f);
        const TBitmap32 bitmap = fixture.Render(40, 30, 11.811f);
        EXPECT_NE(bitmap.Pixel(0, 0), 0xFF0000FFu);
        EXPECT_NE(bitmap.Pixel(39, 29), 0xFF0000FFu);
    }
}

// ---- Files ----------------------------------------------------------------------------------------------

std::string SavedXml(const TdtpEffect& effect)
{
    // Raw format without a declaration, so the result can be compared as one exact string.
    pugi::xml_document document;
    effect.SaveToXml(document.append_child("Effect"));
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

// With no target, the effect is built from its ClassName through the registry and returned; with a
// target, it loads into that and null is returned. UpdateCache runs after loading in both cases.
std::unique_ptr<TdtpEffect> Loaded(const std::string& text, TdtpEffect* into = nullptr)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text.c_str()));
    const pugi::xml_node root = document.child("Effect");
    std::unique_ptr<TdtpEffect> effect;
    if (!into) {
        effect = FindEffectClass(xml::ReadString(root, "ClassName", "")).Create();
        into = effect.get();
    }
    into->LoadFromXml(root);
    into->UpdateCache();
    return effect;
}

TEST_F(GradientTextureTest, GradientXml)
{
    TdtpGradientEffect gradient;
    gradient.SetColor1(0);
    gradient.SetDirection(gdFromCenter);
    // Color1, set to 0, is not written; Direction and FillMethod are written by name, and Replace
    // as a number.
    EXPECT_EQ(
        SavedXml(gradient),
        "<Effect><ClassName>TdtpGradientEffect</ClassName><Enabled>True</Enabled><Replace>2</Replace>"
        "<Color2>$FF000000</Color2><Direction>FromCenter</Direction><FillMethod>Col1 to Col2</FillMethod>"
        "</Effect>");

    // A copy keeps nothing of its own: a Horizontal source turns a Vertical copy Horizontal.
    TdtpGradientEffect source, copy;
    copy.SetDirection(gdVertical);
    copy.SetFillMethod(gfmCol2Col1Col2);
    copy.Assign(source);
    EXPECT_EQ(copy.Direction(), gdHorizontal);
    EXPECT_EQ(copy.FillMethod(), gfmCol1ToCol2);

    // Missing colours read 0; an unknown direction keeps the current one.
    TdtpGradientEffect read;
    read.SetDirection(gdDiagonalUp);
    // A missing Replace reads rmRed, not the rmBlue that a new effect starts with.
    Loaded(
        "<Effect><ClassName>TdtpGradientEffect</ClassName><Direction>Sideways</Direction>"
        "<PaletteMethod>1</PaletteMethod><Preset>Rainbow</Preset></Effect>",
        &read);
    EXPECT_EQ(read.Color1(), 0u);
    EXPECT_EQ(read.Direction(), gdDiagonalUp);
    EXPECT_EQ(read.Preset(), gpRainbow);
    EXPECT_EQ(read.Replace(), rmRed);

    // A custom palette is kept as read and saved as read, the fill method applied on every rebuild.
    std::string xml =
        "<Effect><ClassName>TdtpGradientEffect</ClassName><Enabled>True</Enabled>"
        "<Direction>Vertical</Direction><FillMethod>Col2 to Col1</FillMethod>"
        "<PaletteMethod>2</PaletteMethod><Palette>";
    // A grey ramp of 256 entries from black to white.
    for (int i = 0; i < 256; ++i)
        xml += "<C>" + Color32ToText(0xFF000000u | static_cast<TColor32>(i * 0x010101)) + "</C>";
    xml += "</Palette></Effect>";
    auto custom = Loaded(xml);
    auto* g = static_cast<TdtpGradientEffect*>(custom.get());
    // CustomPalette keeps the table as read, while Palette applies Col2 to Col1 and so starts at
    // white. Saving gives back the input unchanged.
    EXPECT_EQ(g->Palette()[0], 0xFFFFFFFFu);
    EXPECT_EQ(g->CustomPalette()[0], 0xFF000000u);
    EXPECT_EQ(SavedXml(*g), xml);
    g->SetFillMethod(gfmCol1ToCol2);
    EXPECT_EQ(g->Palette()[0], 0xFF000000u);

    // Preset is written only with the preset method.
    TdtpGradientEffect preset;
    preset.SetPaletteMethod(pmPreset);
    preset.SetPreset(gpGold);
    const std::string presetXml = SavedXml(preset);
    EXPECT_NE(presetXml.find("<PaletteMethod>1</PaletteMethod><Preset>Gold</Preset>"), std::string::npos);
    auto reread = Loaded(presetXml);
    EXPECT_EQ(SavedXml(*reread), presetXml);
}

TEST_F(GradientTextureTest, AlphaToColourWritesNoParameters)
{
    TdtpAlphaToColorEffect effect;
    EXPECT_EQ(SavedXml(effect),
              "<Effect><ClassName>TdtpAlphaToColorEffect</ClassName><Enabled>True</Enabled></Effect>");
    EXPECT_EQ(FindEffectClass("TdtpAlphaToColorEffect").Flag, 1);
    // TdtpReplacementEffect is not registered, so its lookup returns the base entry.
    EXPECT_EQ(FindEffectClass("TdtpReplacementEffect").ClassName, "TdtpEffect");
}

TEST_F(GradientTextureTest, TextureXmlRoundTrip)
{
    // A 9 x 6 picture on a 20 x 10 shape; the saved element carries the picture as well as the
    // numbers.
    TTextureFixture fixture(Pattern(9, 6), 20, 10);
    fixture.Effect->SetOffsetX(1.5f);
    fixture.Effect->SetOffsetY(-0.25f);
    fixture.Effect->SetRenderDpm(3);
    fixture.Effect->SetReplace(rmAny);
    const std::string xml = SavedXml(*fixture.Effect);
    SCOPED_TRACE(xml);
    EXPECT_NE(
        xml.find("<Replace>4</Replace><OffsetX>1.5</OffsetX><OffsetY>-0.25</OffsetY><RenderDpm>3</RenderDpm>"
                 "<Tiled>True</Tiled><Texture>"),
        std::string::npos);

    TTextureFixture copy(TBitmap32(1, 1), 20, 10);
    Loaded(xml, copy.Effect);
    EXPECT_EQ(copy.Effect->OffsetX(), 1.5f);
    EXPECT_EQ(copy.Effect->Replace(), rmAny);
    // The copy started from a 1 x 1 picture, so equal pixels at scale 5 show that the picture
    // itself came back from the XML.
    const TBitmap32 a = fixture.Render(30, 20, 5), b = copy.Render(30, 20, 5);
    EXPECT_TRUE(std::equal(a.Pixels().begin(), a.Pixels().end(), b.Bits()));

    // Missing values read 0 and False: no RenderDpm means no fill.
    TTextureFixture bare(Pattern(4, 4));
    Loaded("<Effect><ClassName>TdtpTextureEffect</ClassName></Effect>", bare.Effect);
    EXPECT_EQ(bare.Effect->RenderDpm(), 0.0f);
    EXPECT_FALSE(bare.Effect->Tiled());
    // With no Texture element, the bitmap given to the fixture stays in place, 4 pixels wide.
    EXPECT_EQ(bare.Effect->Texture().Bitmap()->Width(), 4);
}

}  // namespace

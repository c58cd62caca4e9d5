// The shadow, blur and frame effects: their edge cases as one table, their XML, the bounds on values read
// from files and the undo of their setters.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ShadowBlurFrameSupport.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/effects/PlanePasses.h"
#include "engine/effects/dtpBlurEffects.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "imaging/BoxBlur.h"
#include "imaging/dtpUtil.h"
#include "platform/XmlHelper.h"
#include "tests/engine/RenderTestSupport.h"

namespace {

// Opaque ink for the test blocks: its top byte, the alpha, is FF, so every block pixel gives the
// shadow and glow planes a full word of 255 x 256 x intensity.
constexpr TColor32 kInk = 0xFF2060C0;

// The four render margins an effect asks for; all start at zero so that MarginsOf with no start
// shows only what the effect alone needs.
struct TMargins {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Hands the four fields of a copy of start to AdjustMargins, which changes them in place, and
// returns the copy; a start with larger values shows whether an effect keeps them, as the frame's
// test does with {5, 0.25, 4.25, 3.5}.
TMargins MarginsOf(const TdtpEffect& effect, TMargins start = {})
{
    effect.AdjustMargins(start.Left, start.Top, start.Right, start.Bottom);
    return start;
}

// EXPECT_FLOAT_EQ allows four units in the last place, so margins built as sums such as 2.25 + 2
// still match the literal 4.25.
void ExpectMargins(const TMargins& m, float left, float top, float right, float bottom)
{
    EXPECT_FLOAT_EQ(m.Left, left);
    EXPECT_FLOAT_EQ(m.Top, top);
    EXPECT_FLOAT_EQ(m.Right, right);
    EXPECT_FLOAT_EQ(m.Bottom, bottom);
}

// A w x h transparent bitmap with an opaque block of kInk.
TBitmap32 BlockBitmap(int w, int h, int left, int top, int size)
{
    TBitmap32 bitmap(w, h);
    // The loops do not clip, so each call passes a block that fits the bitmap, for example 40 + 12
    // <= 140 and 35 + 12 <= 110 in the default-shadow case.
    for (int y = top; y < top + size; ++y)
        for (int x = left; x < left + size; ++x) bitmap.Pixel(x, y) = kInk;
    return bitmap;
}

// An effect of class T read from an "Effect" element holding the given children (name, text).
template <class T>
std::unique_ptr<T> FromXml(const std::vector<std::pair<std::string, std::string>>& children)
{
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("Effect");
    // ClassName and Enabled come first, as in a saved effect, so the effect is read the way it
    // would be from a file.
    xml::AddString(node, "ClassName", T::StaticClassName());
    xml::AddBool(node, "Enabled", true);
    // Each value goes in as text, so the bounds test can hand the reader "NAN", "abc" or "1E300"
    // just as a file could.
    for (const auto& [name, text] : children) xml::AddString(node, name, text);
    auto effect = std::make_unique<T>();
    effect->LoadFromXml(node);
    return effect;
}

// The names of the elements an effect writes after the base ones, in order.
std::vector<std::string> SavedNames(const TdtpEffect& effect)
{
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("Effect");
    effect.SaveToXml(node);
    std::vector<std::string> names;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const std::string name = child.name();
        // The base elements are dropped so that only the effect's own elements are compared; an
        // element left out because its value is zero shows as a missing name.
        if (name != "ClassName" && name != "Enabled" && name != "Source") names.push_back(name);
    }
    return names;
}

template <class T>
T* AddEffect(TdtpEffectShape& shape, std::unique_ptr<T> effect)
{
    // The raw pointer is taken before the move, since effect is empty afterwards; callers use it
    // to change the effect while the shape holds it.
    T* added = effect.get();
    shape.AddEffect(std::move(effect));
    return added;
}

// ---- the shadow written out as plain two-dimensional loops ----

using TPlane = std::vector<int64_t>;

// One box pass of an odd window centred on each word, words outside the plane counting as 0.
TPlane BoxPass(const TPlane& src, int w, int h, int window, bool alongRows)
{
    TPlane dst(src.size());
    // For an odd window, half = window / 2 gives exactly window words from -half to half: window
    // 15 gives half 7 and 15 words.
    const int half = window / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int64_t sum = 0;
            for (int d = -half; d <= half; ++d) {
                const int xx = alongRows ? x + d : x, yy = alongRows ? y : y + d;
                // Words outside the plane are skipped, which counts them as 0 but still divides by
                // the full window, so edges fade.
                if (xx >= 0 && xx < w && yy >= 0 && yy < h) sum += src[static_cast<size_t>(yy) * w + xx];
            }
            // The words are never negative here, so the integer division is a floor: a sum of 100
            // over a window of 3 gives 33.
            dst[static_cast<size_t>(y) * w + x] = sum / window;
        }
    return dst;
}

// The shape's alpha x 256 x intensity moved by (dx, dy) pixels, blurred by four boxes of an odd window per
// axis, capped, coloured and drawn under the shape.
TBitmap32 ReferenceShadow(const TBitmap32& shape, float intensity, int dx, int dy, int window, TColor32 color)
{
    const int w = shape.Width(), h = shape.Height();
    TPlane plane(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each target reads from (x - dx, y - dy), so content moves by (+dx, +dy): with the
            // default 20 and 10, the block's corner at (40, 35) lands at (60, 45).
            const int sx = x - dx, sy = y - dy;
            if (sx < 0 || sx >= w || sy < 0 || sy >= h) continue;
            // nearbyint rounds to nearest, halves to even under the default mode; alpha 255 at
            // 0.7f gives 65280 x 0.69999998... = 45695.9992, which rounds to 45696.
            plane[static_cast<size_t>(y) * w + x] = static_cast<int64_t>(
                std::nearbyint((shape.Pixel(sx, sy) >> 24) * 256.0 * static_cast<double>(intensity)));
        }
    // Passes 0 to 3 run along rows and 4 to 7 along columns, four boxes per axis, each flooring
    // its sums as the effect's integer passes do.
    for (int pass = 0; pass < 8; ++pass) plane = BoxPass(plane, w, h, window, pass < 4);
    TBitmap32 result(shape);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int64_t word = plane[static_cast<size_t>(y) * w + x];
            // Words above 255 become the colour with alpha word >> 8, capped at 65280 so the alpha
            // is at most 255 (45696 gives 178); words up to 255 are kept as the raw word, whose
            // alpha byte is 0.
            const TColor32 under =
                word > 255 ? SetAlpha(color, static_cast<uint8_t>(std::min<int64_t>(word, 65280) >> 8))
                           : static_cast<TColor32>(word);
            // The shape is drawn over its shadow, so an opaque pixel of the shape hides whatever
            // shadow lies beneath it.
            result.Pixel(x, y) = AlphaOver(shape.Pixel(x, y), under, 255);
        }
    return result;
}

// ---- the edge cases ----

struct TEdgeCase {
    const char* Name;
    std::function<void()> Check;
};

void ShapeCoversItsOwnShadow()
{
    // Opaque pixels of several colours and fully transparent ones.
    TBitmap32 bitmap(40, 30);
    // The pattern (x * 7 + y * 3) % 5 leaves about one pixel in five transparent inside the opaque
    // area, and the product gives the others varied colours.
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 35; ++x)
            if ((x * 7 + y * 3) % 5)
                bitmap.Pixel(x, y) = 0xFF000000u | static_cast<TColor32>(x * 4099 + y * 131);
    // The copy is taken before Apply, which changes bitmap in place.
    const TBitmap32 before(bitmap);
    TdtpShadowEffect shadow;
    shadow.SetDeltaX(0);
    shadow.SetDeltaY(0);
    // With no offset and no blur each shadow word lies exactly under the pixel it came from: under
    // an opaque pixel it is hidden, under a transparent one it is zero, so nothing may change.
    shadow.SetBlur(0);
    shadow.Apply(bitmap, TdtpRenderInfo{.Scale = 10});
    for (int64_t i = 0; i < bitmap.PixelCount(); ++i)
        ASSERT_EQ(bitmap.Bits()[i], before.Bits()[i]) << "pixel " << i;
}

void DefaultShadowMargins()
{
    // Each side is 1.5 x the default Blur of 1.5 = 2.25 mm, plus the offset on the side it points
    // to and minus it on the other: right 2.25 + 2, left 2.25 - 2, bottom 2.25 + 1, top 2.25 - 1.
    ExpectMargins(MarginsOf(TdtpShadowEffect()), 0.25f, 1.25f, 4.25f, 3.25f);
}

void DefaultShadowIsMoved20By10AndBlurredWithWindow15()
{
    // The block and every pixel the blur reaches stay clear of the edges, so the shift and the passes that
    // run through the buffer as one line carry only transparent words across row ends.
    TBitmap32 bitmap = BlockBitmap(140, 110, 40, 35, 12);
    // Pixel (52, 40) is just right of the block's columns 40 to 51, so a half-transparent pixel is
    // tested both in the shadow's rounding and in the merge of the shape over its shadow.
    bitmap.Pixel(52, 40) = SetAlpha(kInk, 100);
    // The defaults at scale 10 are an offset of 2 by 1 mm, 20 by 10 pixels, intensity 0.7 and blur
    // 1.5 mm, a window of 15 pixels; black is 0xFF000000.
    const TBitmap32 expected = ReferenceShadow(bitmap, 0.7f, 20, 10, 15, 0xFF000000u);
    TdtpShadowEffect().Apply(bitmap, TdtpRenderInfo{.Scale = 10});
    // Every word must match exactly, not only within a tolerance.
    for (int64_t i = 0; i < bitmap.PixelCount(); ++i)
        ASSERT_EQ(bitmap.Bits()[i], expected.Bits()[i]) << "pixel " << i % 140 << ", " << i / 140;
}

void OffsetRoundsTheExactProductHalfToEven()
{
    // 0.35f x 10 is 3.4999999 exactly but 3.5 once rounded to single precision.
    const struct {
        float DeltaX;
        int Shift;
    } cases[] = {{0.25f, 2}, {0.35f, 3}, {0.15f, 2}, {-0.25f, -2}, {-0.35f, -3}, {0.45f, 4}};
    for (const auto& c : cases) {
        TBitmap32 bitmap(30, 3);
        bitmap.Pixel(15, 1) = kInk;
        TdtpShadowEffect shadow;
        shadow.SetDeltaX(c.DeltaX);
        shadow.SetDeltaY(0);
        shadow.SetBlur(0);
        shadow.SetIntensity(1);
        shadow.Apply(bitmap, TdtpRenderInfo{.Scale = 10});
        // Intensity 1 without blur copies the single opaque pixel as opaque black; the original
        // pixel at 15 keeps kInk.
        EXPECT_EQ(bitmap.Pixel(15 + c.Shift, 1), 0xFF000000u) << "DeltaX " << c.DeltaX;
    }
}

void LargeDeltaAddsNothingOnItsOtherSide()
{
    TdtpShadowEffect shadow;
    shadow.SetDeltaX(5);
    shadow.SetDeltaY(-4);
    // With DeltaX 5 and DeltaY -4 the blur's 2.25 mm reach is outrun on the left and bottom, which
    // stay 0 instead of going negative; right is 2.25 + 5 and top 2.25 + 4.
    ExpectMargins(MarginsOf(shadow), 0, 6.25f, 7.25f, 0);
}

void IntensityTwoWithoutBlurSaturatesFromAlpha128()
{
    // Alpha 128 doubled is 65536, above the cap; 127 doubled is 65024, which reads as 254.
    TBitmap32 bitmap(40, 10);
    bitmap.Pixel(5, 4) = SetAlpha(kInk, 128);
    bitmap.Pixel(6, 4) = SetAlpha(kInk, 127);
    bitmap.Pixel(7, 4) = SetAlpha(kInk, 255);
    TdtpShadowEffect shadow;
    shadow.SetIntensity(2);
    shadow.SetBlur(0);
    shadow.SetDeltaY(0);
    shadow.SetColor(clRed);
    shadow.Apply(bitmap, TdtpRenderInfo{.Scale = 10});
    // The default DeltaX of 2 mm moves each pixel 20 pixels right at scale 10; alpha 255 doubled,
    // 130560, is capped to 65280 and reads as 255, coloured red.
    EXPECT_EQ(bitmap.Pixel(25, 4), 0xFFFF0000u);
    EXPECT_EQ(bitmap.Pixel(26, 4), 0xFEFF0000u);
    EXPECT_EQ(bitmap.Pixel(27, 4), 0xFFFF0000u);
}

void IntensityAboveOneIsCappedOnlyAfterTheBlur()
{
    // At the edge of a wide block half the window lies inside: doubled words average to the cap there, where
    // a plane capped before blurring would give half opacity.
    TBitmap32 bitmap = BlockBitmap(200, 100, 20, 20, 60);
    TdtpShadowEffect shadow;
    shadow.SetIntensity(2);
    // Window 9 is the blur of 0.9 mm at 10 pixels per mm.
    shadow.SetBlur(0.9f);  // window 9
    // The block spans x = 20 to 79, so a 70-pixel shift puts its shadow at 90 to 149.
    shadow.SetDeltaX(7);   // the shadow covers x = 90 to 149, clear of the block
    shadow.SetDeltaY(0);
    shadow.Apply(bitmap, TdtpRenderInfo{.Scale = 10});
    EXPECT_EQ(bitmap.Pixel(90, 50) >> 24, 255u);
    EXPECT_EQ(bitmap.Pixel(149, 50) >> 24, 255u);
    // Just past the shadow's last column the blurred words fall below the cap but, at intensity 2,
    // stay above half opacity.
    EXPECT_LT(bitmap.Pixel(150, 50) >> 24, 255u);
    EXPECT_GT(bitmap.Pixel(150, 50) >> 24, 128u);
}

void NegativeIntensityActsAsZero()
{
    TBitmap32 bitmap = BlockBitmap(60, 40, 10, 10, 10);
    const TBitmap32 before(bitmap);
    TdtpShadowEffect shadow;
    shadow.SetIntensity(-1);
    shadow.Apply(bitmap, TdtpRenderInfo{.Scale = 10});
    // A negative intensity gives zero words, so no shadow shows and the shape is left as it was.
    EXPECT_TRUE(std::equal(bitmap.Pixels().begin(), bitmap.Pixels().end(), before.Pixels().begin()));
    auto negative = FromXml<TdtpBlurEffect>({{"OIntensity", "-1"}, {"OBlur", "1"}, {"OColor", "$FF"}});
    negative->Apply(bitmap, TdtpRenderInfo{.Scale = 10});
    // The glow replaces the pixels with its coloured plane, without the shape on top, so zero
    // words clear the whole bitmap.
    EXPECT_TRUE(IsUniformColor(&bitmap, 0));
}

void BlurOfATransparentBitmapIsAllZeroWords()
{
    TBitmap32 bitmap(37, 23);
    // An all-transparent input must not change the bitmap's size, and every blurred word stays 0.
    TdtpBlurEffect().Apply(bitmap, TdtpRenderInfo{.Scale = 10});
    EXPECT_EQ(bitmap.Width(), 37);
    EXPECT_EQ(bitmap.Height(), 23);
    EXPECT_TRUE(IsUniformColor(&bitmap, 0));
}

// Caches as large as a view's are split among the pool's threads, and the shadow keeps its plane between
// runs: one run after another of other sizes, each cut through the block, must still give the reference.
void LargeCachesOfChangingSizesGiveTheReferenceShadow()
{
    const struct {
        int W, H, Left, Top, Size;
    } cases[] = {{700, 420, 150, 60, 300}, {140, 110, 40, 35, 12}, {520, 400, 100, 90, 240}};
    for (const auto& c : cases) {
        TBitmap32 bitmap = BlockBitmap(c.W, c.H, c.Left, c.Top, c.Size);
        // The half-transparent pixel sits on the block's bottom row, where its shadow is not
        // hidden by the block.
        bitmap.Pixel(c.Left + 5, c.Top + c.Size - 1) = SetAlpha(kInk, 100);
        const TBitmap32 expected = ReferenceShadow(bitmap, 0.7f, 20, 10, 15, 0xFF000000u);
        TdtpShadowEffect().Apply(bitmap, TdtpRenderInfo{.Scale = 10});
        for (int64_t i = 0; i < bitmap.PixelCount(); ++i)
            ASSERT_EQ(bitmap.Bits()[i], expected.Bits()[i])
                << c.W << " x " << c.H << ": pixel " << i % c.W << ", " << i / c.W;
    }
}

// The glow over a cache split among threads equals the whole-buffer passes of the imaging library.
void LargeGlowEqualsTheWholeBufferPasses()
{
    TBitmap32 bitmap = BlockBitmap(640, 400, 120, 80, 260);
    bitmap.Pixel(130, 90) = SetAlpha(kInk, 77);
    TBitmap32 expected(bitmap);
    // The expected glow is built from the library's passes: alpha times the default OIntensity
    // 0.7, a blur with the window of 10 pixels, then colouring in the default blue.
    AlphaToPlane(&expected, 0.7f);
    GaussBlurPlane(expected, 10);
    PlaneToColor(&expected, 0xFF0000FFu);
    TdtpBlurEffect().Apply(bitmap, TdtpRenderInfo{.Scale = 10});
    for (int64_t i = 0; i < bitmap.PixelCount(); ++i)
        ASSERT_EQ(bitmap.Bits()[i], expected.Bits()[i]) << "pixel " << i % 640 << ", " << i / 640;
}

// The colouring of plane words four at a time equals the imaging library's, at every edge of its ranges
// and in the words left over at the end.
void PlaneWordsColourAsTheWholeBufferPass()
{
    // The words sit around the edges of the colouring: 255 and 256, the cap at 65280, values above
    // 65535 and the largest words; there are 21, so after five groups of four one word is left
    // over.
    const TColor32 edges[] = {0,         1,          255,         256,         257,         65279,
                              65280,     65281,      65535,       65536,       0x7FFFFF,    0xFFFFFF,
                              0x1000000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu, 12345,
                              200,       40000,      99999};
    TBitmap32 ours(static_cast<int>(std::size(edges)), 1);
    std::copy(std::begin(edges), std::end(edges), ours.Bits());
    TBitmap32 theirs(ours);
    // The in-place colouring and the library's colouring get identical copies of the same words.
    PlaneToColorInPlace(ours, 0xFF123456u);
    PlaneToColor(&theirs, 0xFF123456u);
    for (int i = 0; i < ours.Width(); ++i)
        EXPECT_EQ(ours.Pixel(i, 0), theirs.Pixel(i, 0)) << "word " << edges[i];
}

void BlurDefaultsGiveABlueGlowWithMargins()
{
    TdtpBlurEffect glow;
    // Every side is 1.5 x the default OBlur of 1 mm, since the glow has no offset.
    ExpectMargins(MarginsOf(glow), 1.5f, 1.5f, 1.5f, 1.5f);
    TBitmap32 bitmap = BlockBitmap(120, 120, 30, 30, 60);
    glow.Apply(bitmap, TdtpRenderInfo{.Scale = 10});
    // Alpha x 0.7 where the window of 10 lies inside, softer towards the edges; always blue.
    EXPECT_EQ(bitmap.Pixel(60, 60), 0xB20000FFu);
    // Column 29 lies one pixel left of the block, where only part of the blur's window holds ink.
    EXPECT_EQ(bitmap.Pixel(29, 60) & 0x00FFFFFFu, 0x0000FFu);
    EXPECT_GT(bitmap.Pixel(29, 60) >> 24, 0u);
    EXPECT_LT(bitmap.Pixel(29, 60) >> 24, 0xB2u);
}

void BlurWithoutOColorIsBlackAndWithoutOBlurIsFlat()
{
    TBitmap32 bitmap = BlockBitmap(80, 80, 30, 30, 20);
    // Without OColor the glow reads black, 0; OBlur 1 spreads it past the block's edge at x = 30.
    FromXml<TdtpBlurEffect>({{"OIntensity", "1"}, {"OBlur", "1"}})
        ->Apply(bitmap, TdtpRenderInfo{.Scale = 10});
    EXPECT_EQ(bitmap.Pixel(40, 40) & 0x00FFFFFFu, 0u);
    EXPECT_GT(bitmap.Pixel(40, 40) >> 24, 0x80u);
    EXPECT_GT(bitmap.Pixel(28, 40) >> 24, 0u) << "blurred past the block";

    bitmap = BlockBitmap(80, 80, 30, 30, 20);
    // Without OBlur the blur reads 0, so the glow keeps the block's exact outline; intensity 1
    // gives 65280, full alpha.
    FromXml<TdtpBlurEffect>({{"OIntensity", "1"}, {"OColor", "$00FF00"}})
        ->Apply(bitmap, TdtpRenderInfo{.Scale = 10});
    EXPECT_EQ(bitmap.Pixel(30, 30), 0xFF00FF00u) << "TColor $00FF00 is green";
    EXPECT_EQ(bitmap.Pixel(29, 30), 0u) << "no blur: the silhouette keeps its hard edge";
}

void NewFramePlateAndLine()
{
    TFramedBox box;
    AddEffect(box, std::make_unique<TdtpFrameEffect>());
    // The new frame's defaults are spacing 2 mm and width 1 mm, which give a margin of 3.5 mm on
    // each side.
    EXPECT_FLOAT_EQ(box.RenderMarginLeft(), 3.5f);
    EXPECT_FLOAT_EQ(box.RenderMarginTop(), 3.5f);
    EXPECT_FLOAT_EQ(box.RenderMarginRight(), 3.5f);
    EXPECT_FLOAT_EQ(box.RenderMarginBottom(), 3.5f);
    const float s = 10;
    box.Render(s);
    // The plate reaches from -2 to 42 by -2 to 32 mm; the line covers 0.5 mm on either side of its edge.
    EXPECT_EQ(box.At(20, 15, s), 0xFFFFFFFFu);
    EXPECT_EQ(box.At(-1.35f, 15, s), 0xFFFFFFFFu);
    EXPECT_EQ(box.At(-1.65f, 15, s), 0xFF000000u);
    EXPECT_EQ(box.At(-2.35f, 15, s), 0xFF000000u);
    EXPECT_EQ(box.At(-2.65f, 15, s), 0u);
    EXPECT_EQ(box.At(42.35f, 31, s), 0xFF000000u);
    EXPECT_EQ(box.At(42.65f, 31, s), 0u);
    EXPECT_EQ(box.At(20, 32.35f, s), 0xFF000000u);
    EXPECT_EQ(box.At(20, 32.65f, s), 0u);
    EXPECT_EQ(box.At(-2, -2, s), 0xFF000000u) << "square corners";
}

void RadiusIsHalfTheBoxsSmallerSide()
{
    // The cache is copied because the box, a local of the lambda, is gone once the lambda returns.
    const auto render = [](float radius) {
        TFramedBox box;
        AddEffect(box, std::make_unique<TdtpFrameEffect>())->SetFrameRadius(radius);
        return TBitmap32(box.Render(5));
    };
    // The box is 30 mm high, so any radius of 15 or more must draw the same corners, and 14 must
    // not.
    const TBitmap32 clamped = render(50), fifteen = render(15), fourteen = render(14);
    EXPECT_TRUE(std::equal(clamped.Pixels().begin(), clamped.Pixels().end(), fifteen.Pixels().begin()));
    EXPECT_FALSE(std::equal(clamped.Pixels().begin(), clamped.Pixels().end(), fourteen.Pixels().begin()));
}

void RadiusOfZeroOrLessGivesSquareCorners()
{
    const auto render = [](float radius) {
        TFramedBox box;
        AddEffect(box, std::make_unique<TdtpFrameEffect>())->SetFrameRadius(radius);
        return TBitmap32(box.Render(5));
    };
    const TBitmap32 zero = render(0), negative = render(-3);
    EXPECT_TRUE(std::equal(zero.Pixels().begin(), zero.Pixels().end(), negative.Pixels().begin()));
}

void HairlineIsOnePixelAtAnyScale()
{
    for (const float s : {10.0f, 300 / 25.4f, 600 / 25.4f}) {
        TFramedBox box;
        // No plate, so the line's own alpha shows.
        AddEffect(box, FromXml<TdtpFrameEffect>({{"FrameSpacing", "2"}, {"FrameColor", "$FF"}}));
        const TBitmap32& cache = box.Render(s);
        // The row through the middle of the box's height, scanned from the cache's left edge to
        // the box's left edge at 0 mm, crosses only the line's left side at -2 mm.
        const int y = box.PixelAt(0, 15, s).Y;
        int inked = 0, alpha = 0;
        for (int x = 0; x < box.PixelAt(0, 15, s).X; ++x)
            if (const TColor32 p = cache.Pixel(x, y); p >> 24) {
                ++inked;
                alpha += static_cast<int>(p >> 24);
                // The mask keeps the green and blue bytes, which must be 0 for red.
                EXPECT_EQ(p & 0x00FFFFu, 0u) << "TColor $FF is red";
                EXPECT_GT(RedComponent(p), 0xC0);
            }
        // The anti-aliased points of the line overlap and merge, so a row holds a little under one pixel of
        // ink.
        EXPECT_LE(inked, 2) << "scale " << s;
        // One pixel's worth of ink is 255 in alpha; the bounds allow for the overlapping
        // anti-aliased points.
        EXPECT_GE(alpha, 180) << "scale " << s;
        EXPECT_LE(alpha, 270) << "scale " << s;
    }
}

void FrameWithoutFillAlphaHasNoPlate()
{
    TFramedBox box;
    AddEffect(box, FromXml<TdtpFrameEffect>(
                       {{"FillColor", "$FFFFFF"}, {"FrameWidth", "1"}, {"FrameSpacing", "2"}}));
    box.Render(10);
    // FillAlpha is missing and reads 0, so the white FillColor draws no plate inside the line.
    EXPECT_EQ(box.At(20, 15, 10), 0u);
    EXPECT_EQ(box.At(-2, 15, 10), 0xFF000000u);
}

void NegativeFrameWidthKeepsThePlateWithoutALine()
{
    TFramedBox box;
    TdtpFrameEffect* frame = AddEffect(box, std::make_unique<TdtpFrameEffect>());
    frame->SetFrameWidth(-0.25f);
    // A negative width draws no line, and the margins come down to 2.25 mm from the default 3.5.
    ExpectMargins(MarginsOf(*frame), 2.25f, 2.25f, 2.25f, 2.25f);
    box.Render(10);
    // With a margin of 2.25 mm the box starts 23 pixels into the cache, so -1.95 mm falls in pixel
    // 3, spanning -2.0 to -1.9 mm inside the plate, and -2.05 mm in pixel 2, just outside.
    EXPECT_EQ(box.At(-1.5f, 15, 10), 0xFFFFFFFFu);
    EXPECT_EQ(box.At(-1.95f, 15, 10), 0xFFFFFFFFu);
    EXPECT_EQ(box.At(-2.05f, 15, 10), 0u);
}

void FrameRaisesMarginsButKeepsLargerOnes()
{
    // The frame's 3.5 mm raises top from 0.25 but leaves left at 5 and right at 4.25, which are
    // already larger.
    ExpectMargins(MarginsOf(TdtpFrameEffect(), {5, 0.25f, 4.25f, 3.5f}), 5, 3.5f, 4.25f, 3.5f);
    // After the default shadow, in list order.
    TdtpEffectShape shape;
    shape.AddEffect(std::make_unique<TdtpShadowEffect>());
    shape.AddEffect(std::make_unique<TdtpFrameEffect>());
    shape.UpdateMargins();
    // The shadow's 0.25 on the left is raised by the frame to 3.5, while its 4.25 on the right
    // stays above the frame's 3.5.
    EXPECT_FLOAT_EQ(shape.RenderMarginLeft(), 3.5f);
    EXPECT_FLOAT_EQ(shape.RenderMarginRight(), 4.25f);
}

void FrameMergesUnderTheShape()
{
    // Half-transparent red ink, so both the shape and the plate under it show in the merged pixel.
    TTestBoxShape box(0x80FF0000);
    box.SetDocBounds(0, 0, 40, 30);
    AddEffect(box, std::make_unique<TdtpFrameEffect>());
    // dest only receives the painting; the checks read the box's render cache.
    TBitmap32 dest(4, 4);
    box.Paint(dest, box.GetOuterRect(), true, TdtpRenderInfo{.Device = dtPrinter, .Scale = 4});
    const TColor32 centre =
        box.RenderCache()->Pixel(box.RenderCache()->Width() / 2, box.RenderCache()->Height() / 2);
    // The centre of the cache lies inside the box, and so inside the plate that extends 2 mm
    // beyond it.
    EXPECT_EQ(centre, AlphaOver(0x80FF0000, 0xFFFFFFFF, 255)) << "half red over the white plate";
}

// Each Name becomes a test name through the generator below, so names must be unique and hold only
// letters, digits and underscores.
const TEdgeCase kEdgeCases[] = {
    {"ShapeCoversItsOwnShadow", ShapeCoversItsOwnShadow},
    {"DefaultShadowMargins", DefaultShadowMargins},
    {"DefaultShadowIsMoved20By10AndBlurredWithWindow15", DefaultShadowIsMoved20By10AndBlurredWithWindow15},
    {"OffsetRoundsTheExactProductHalfToEven", OffsetRoundsTheExactProductHalfToEven},
    {"LargeDeltaAddsNothingOnItsOtherSide", LargeDeltaAddsNothingOnItsOtherSide},
    {"IntensityTwoWithoutBlurSaturatesFromAlpha128", IntensityTwoWithoutBlurSaturatesFromAlpha128},
    {"IntensityAboveOneIsCappedOnlyAfterTheBlur", IntensityAboveOneIsCappedOnlyAfterTheBlur},
    {"NegativeIntensityActsAsZero", NegativeIntensityActsAsZero},
    {"BlurOfATransparentBitmapIsAllZeroWords", BlurOfATransparentBitmapIsAllZeroWords},
    {"LargeCachesOfChangingSizesGiveTheReferenceShadow", LargeCachesOfChangingSizesGiveTheReferenceShadow},
    {"BlurDefaultsGiveABlueGlowWithMargins", BlurDefaultsGiveABlueGlowWithMargins},
    {"LargeGlowEqualsTheWholeBufferPasses", LargeGlowEqualsTheWholeBufferPasses},
    {"PlaneWordsColourAsTheWholeBufferPass", PlaneWordsColourAsTheWholeBufferPass},
    {"BlurWithoutOColorIsBlackAndWithoutOBlurIsFlat", BlurWithoutOColorIsBlackAndWithoutOBlurIsFlat},
    {"NewFramePlateAndLine", NewFramePlateAndLine},
    {"RadiusIsHalfTheBoxsSmallerSide", RadiusIsHalfTheBoxsSmallerSide},
    {"RadiusOfZeroOrLessGivesSquareCorners", RadiusOfZeroOrLessGivesSquareCorners},
    {"HairlineIsOnePixelAtAnyScale", HairlineIsOnePixelAtAnyScale},
    {"FrameWithoutFillAlphaHasNoPlate", FrameWithoutFillAlphaHasNoPlate},
    {"NegativeFrameWidthKeepsThePlateWithoutALine", NegativeFrameWidthKeepsThePlateWithoutALine},
    {"FrameRaisesMarginsButKeepsLargerOnes", FrameRaisesMarginsButKeepsLargerOnes},
    {"FrameMergesUnderTheShape", FrameMergesUnderTheShape},
};

// googletest prints parameters with PrintTo when a test fails; without it a TEdgeCase, which holds
// a std::function, would print as raw bytes.
void PrintTo(const TEdgeCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Both suites call InitializeUnits once before their first test, since the effects and shapes read
// units when rendering and loading.
class ShadowBlurFrameEdgeCase : public ::testing::TestWithParam<TEdgeCase> {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }
};

class ShadowBlurFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }
};

}  // namespace

TEST_P(ShadowBlurFrameEdgeCase, Holds)
{
    // A failed ASSERT inside a check returns from that check function only, and the failure still
    // marks this test as failed.
    GetParam().Check();
}

INSTANTIATE_TEST_SUITE_P(Table, ShadowBlurFrameEdgeCase, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<TEdgeCase>& info) { return info.param.Name; });

// ---- registration and XML ----

TEST_F(ShadowBlurFrameTest, ClassesAreRegisteredAndNamed)
{
    const struct {
        const char* ClassName;
        const char* DisplayName;
    } cases[] = {{"TdtpShadowEffect", "Shadow"}, {"TdtpBlurEffect", "Blur"}, {"TdtpFrameEffect", "Frame"}};
    for (const auto& c : cases) {
        // FindEffectClass looks a class up by its written name, as a file's ClassName element is
        // read.
        const TEffectClassHolder& holder = FindEffectClass(c.ClassName);
        ASSERT_EQ(holder.ClassName, c.ClassName);
        EXPECT_EQ(holder.Flag, 1);
        // Create makes a new instance through the holder, so the display name comes from the
        // object itself.
        EXPECT_EQ(holder.Create()->GetDisplayName(), c.DisplayName);
    }
}

TEST_F(ShadowBlurFrameTest, NewEffectsWriteEveryElementInOrderAndReadBackEqual)
{
    // A new shadow's colour is black, 0, and is left out; the glow writes the shadow's four
    // elements before its own three.
    EXPECT_EQ(SavedNames(TdtpShadowEffect()),
              (std::vector<std::string>{"DeltaX", "DeltaY", "Intensity", "Blur"}))
        << "black is 0 and left out";
    EXPECT_EQ(SavedNames(TdtpBlurEffect()), (std::vector<std::string>{"DeltaX", "DeltaY", "Intensity", "Blur",
                                                                      "OIntensity", "OBlur", "OColor"}));
    // The frame's default radius 0 and black line colour are left out as zero values.
    EXPECT_EQ(SavedNames(TdtpFrameEffect()),
              (std::vector<std::string>{"FillAlpha", "FillColor", "FrameWidth", "FrameSpacing"}));

    TdtpEffectShape shape;
    auto* shadow = AddEffect(shape, std::make_unique<TdtpShadowEffect>());
    shadow->SetDeltaX(-3.25f);
    // clWindow is a system colour; the effect stores and writes it through ColorToRGB.
    shadow->SetColor(clWindow);  // written with the system colour resolved
    auto* glow = AddEffect(shape, std::make_unique<TdtpBlurEffect>());
    glow->SetOBlur(0.3f);
    auto* frame = AddEffect(shape, std::make_unique<TdtpFrameEffect>());
    frame->SetFrameRadius(4.5f);
    frame->SetFrameColor(RGB(1, 2, 3));
    // Disabled effects are still saved and read back, with Enabled false.
    frame->SetEnabled(false);
    pugi::xml_document doc;
    shape.SaveToXml(doc.append_child("Shape"));
    TdtpEffectShape copy;
    copy.LoadFromXml(doc.child("Shape"));
    ASSERT_EQ(copy.EffectCount(), 3);

    const auto* s = dynamic_cast<const TdtpShadowEffect*>(copy.GetEffect(0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->DeltaX(), -3.25f);
    // Elements written by the original come back as the constructor's defaults: DeltaY 1,
    // intensity 0.7, blur 1.5.
    EXPECT_EQ(s->DeltaY(), 1.0f);
    EXPECT_EQ(s->Intensity(), 0.7f);
    EXPECT_EQ(s->Blur(), 1.5f);
    EXPECT_EQ(s->Color(), ColorToRGB(clWindow));
    EXPECT_EQ(xml::FindChildren(doc.child("Shape"), "Effect")[0].child_value("Color"),
              ColorToText(ColorToRGB(clWindow)));

    const auto* g = dynamic_cast<const TdtpBlurEffect*>(copy.GetEffect(1));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->OBlur(), 0.3f);
    EXPECT_EQ(g->OIntensity(), 0.7f);
    EXPECT_EQ(g->OColor(), clBlue);
    EXPECT_EQ(g->DeltaX(), 2.0f);
    EXPECT_EQ(g->Blur(), 1.5f);
    // clBlue as TColor holds blue in its third byte, written as the text "$00FF0000".
    EXPECT_EQ(xml::FindChildren(doc.child("Shape"), "Effect")[1].child_value("OColor"),
              std::string("$00FF0000"));

    const auto* f = dynamic_cast<const TdtpFrameEffect*>(copy.GetEffect(2));
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Enabled());
    EXPECT_EQ(f->FillAlpha(), 255);
    EXPECT_EQ(f->FillColor(), clWhite);
    EXPECT_EQ(f->FrameWidth(), 1.0f);
    EXPECT_EQ(f->FrameSpacing(), 2.0f);
    EXPECT_EQ(f->FrameRadius(), 4.5f);
    EXPECT_EQ(f->FrameColor(), RGB(1, 2, 3));
}

TEST_F(ShadowBlurFrameTest, ZeroValuesAreLeftOutAndMissingElementsReadAsZero)
{
    TdtpShadowEffect shadow;
    shadow.SetDeltaX(0);
    shadow.SetDeltaY(0);
    shadow.SetIntensity(0);
    shadow.SetBlur(0);
    // With all four values at zero, the shadow writes none of its own elements.
    EXPECT_TRUE(SavedNames(shadow).empty());
    TdtpFrameEffect frame;
    frame.SetFrameWidth(0);
    frame.SetFrameSpacing(0);
    // FillAlpha 255 and white FillColor are not zero, so they are still written.
    EXPECT_EQ(SavedNames(frame), (std::vector<std::string>{"FillAlpha", "FillColor"}));

    // A missing element reads as 0, not as the constructor's default, so a shadow read from an
    // empty element has DeltaX 0 where a new one has 2.
    const auto s = FromXml<TdtpShadowEffect>({});
    EXPECT_EQ(s->DeltaX(), 0);
    EXPECT_EQ(s->DeltaY(), 0);
    EXPECT_EQ(s->Intensity(), 0);
    EXPECT_EQ(s->Blur(), 0);
    EXPECT_EQ(s->Color(), clBlack);
    const auto g = FromXml<TdtpBlurEffect>({});
    EXPECT_EQ(g->OIntensity(), 0);
    EXPECT_EQ(g->OBlur(), 0);
    EXPECT_EQ(g->OColor(), clBlack);
    EXPECT_EQ(g->Intensity(), 0);
    const auto f = FromXml<TdtpFrameEffect>({});
    EXPECT_EQ(f->FillAlpha(), 0);
    EXPECT_EQ(f->FillColor(), clBlack);
    EXPECT_EQ(f->FrameWidth(), 0);
    EXPECT_EQ(f->FrameSpacing(), 0);
    EXPECT_EQ(f->FrameRadius(), 0);
}

TEST_F(ShadowBlurFrameTest, ValuesFromFilesAreBounded)
{
    const struct {
        const char* Text;
        float Blur;    // as the shadow's "Blur" and the glow's "OBlur" (bound 30)
        float Offset;  // as "DeltaX" (bound 40)
    } lengths[] = {
        {"1.25", 1.25f, 1.25f}, {"1E30", 30, 40}, {"-1E300", -30, -40}, {"NAN", 0, 0},
        {"INF", 0, 0},          {"abc", 0, 0},    {"31", 30, 31},       {"-45", -30, -40},
    };
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.Text);
        const auto s =
            FromXml<TdtpShadowEffect>({{"Blur", c.Text}, {"DeltaX", c.Text}, {"Intensity", c.Text}});
        EXPECT_EQ(s->Blur(), c.Blur);
        EXPECT_EQ(s->DeltaX(), c.Offset);
        EXPECT_TRUE(std::isfinite(s->Intensity()));
        EXPECT_EQ(FromXml<TdtpBlurEffect>({{"OBlur", c.Text}})->OBlur(), c.Blur);
    }
    const auto f = FromXml<TdtpFrameEffect>(
        {{"FillAlpha", "999"}, {"FrameWidth", "1E9"}, {"FrameSpacing", "-1E9"}, {"FrameRadius", "1E9"}});
    // FillAlpha is held to 0 to 255, FrameWidth to at most 20, FrameSpacing to at least -40 and
    // FrameRadius to at most 50.
    EXPECT_EQ(f->FillAlpha(), 255);
    EXPECT_EQ(f->FrameWidth(), 20);
    EXPECT_EQ(f->FrameSpacing(), -40);
    EXPECT_EQ(f->FrameRadius(), 50);
    EXPECT_EQ(FromXml<TdtpFrameEffect>({{"FillAlpha", "-5"}})->FillAlpha(), 0);

    // The widest shadow a file can ask for stays a cache of a few thousand pixels at print resolution.
    const auto wide = FromXml<TdtpShadowEffect>({{"Blur", "1E30"}, {"DeltaX", "1E30"}, {"DeltaY", "-1E30"}});
    const TMargins m = MarginsOf(*wide);
    // Right and top are each 40 of offset plus 1.5 x the bounded blur of 30 = 45, so 85 mm in all.
    EXPECT_FLOAT_EQ(m.Right, 85);
    EXPECT_FLOAT_EQ(m.Top, 85);
}

// ---- undo ----

TEST_F(ShadowBlurFrameTest, SettersAreUndoneOneAtATimeAndRedone)
{
    TdtpDocument document;
    auto owned = std::make_unique<TTestBoxShape>();
    TTestBoxShape* box = owned.get();
    box->SetDocBounds(10, 10, 40, 30);
    document.AddShape(std::move(owned));
    auto* shadow = AddEffect(*box, std::make_unique<TdtpShadowEffect>());
    auto* frame = AddEffect(*box, std::make_unique<TdtpFrameEffect>());
    // Clearing after adding the effects leaves exactly the four setter calls below on the undo
    // list.
    document.ClearUndo();

    shadow->SetDeltaX(5);
    shadow->SetColor(clRed);
    frame->SetFrameRadius(3);
    frame->SetEnabled(false);
    box->UpdateMargins();
    // The shadow's DeltaX of 5 gives a right margin of 2.25 + 5 = 7.25, above the frame's 3.5.
    EXPECT_FLOAT_EQ(box->RenderMarginRight(), 7.25f);
    // One undo step per setter call, including switching the frame off.
    ASSERT_EQ(document.UndoCount(), 4);

    // Undo runs in reverse order, so each step restores only the value its setter changed.
    document.Undo();
    EXPECT_TRUE(frame->Enabled()) << "switching an effect off is undone too";
    EXPECT_EQ(frame->FrameRadius(), 3);
    document.Undo();
    EXPECT_EQ(frame->FrameRadius(), 0);
    EXPECT_EQ(shadow->Color(), clRed);
    document.Undo();
    EXPECT_EQ(shadow->Color(), clBlack);
    EXPECT_EQ(shadow->DeltaX(), 5);
    document.Undo();
    EXPECT_EQ(shadow->DeltaX(), 2);
    // The margin returns to 2.25 + 2 without a new call to UpdateMargins.
    EXPECT_FLOAT_EQ(box->RenderMarginRight(), 4.25f) << "the margins follow an undo";
    EXPECT_EQ(box->GetEffect(0), shadow) << "undo changes the effect in place";

    while (document.RedoCount() > 0) document.Redo();
    EXPECT_EQ(shadow->DeltaX(), 5);
    EXPECT_EQ(shadow->Color(), clRed);
    EXPECT_EQ(frame->FrameRadius(), 3);
    EXPECT_FALSE(frame->Enabled());
}

// The mask effect: the operation table, masks chained on the alpha the ones before them left, the plain,
// feather and picture masks, the XML of every mask (with the contours of point-by-point polygon masks) and
// undo of mask parameters.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/effects/dtpMaskEffects.h"
#include "platform/XmlHelper.h"
#include "tests/engine/RenderTestSupport.h"

namespace {

// ---- The operation table ----

struct TOperationCase {
    // The operation code, A as the alpha already in the destination, B as the mask's value, and
    // Expected as what A holds afterwards.
    uint8_t Operation;
    uint8_t A, B, Expected;
};

class MaskOperationTest : public ::testing::TestWithParam<TOperationCase> {};

TEST_P(MaskOperationTest, CombinesOnePixel)
{
    const TOperationCase& c = GetParam();
    // In place, as the mask effect combines.
    TByteMap a(1, 1), b(1, 1);
    // a is both the first operand and the destination, so the result must not depend on reading a
    // after it has been partly written.
    a.Value(0, 0) = c.A;
    b.Value(0, 0) = c.B;
    CombineByteMaps(&a, &b, &a, c.Operation);
    EXPECT_EQ(a.Value(0, 0), c.Expected)
        << "operation " << int(c.Operation) << " a " << int(c.A) << " b " << int(c.B);
}

// Multiply rounds down: 128·128/255 = 64.25 gives 64, and 254·254/255 ≈ 253.004 gives 253. Screen
// is 255 minus the truncated product of the complements: 255 − 127·127/255 = 255 − 63 = 192. Add
// and subtract clamp to 0..255, and difference is the absolute gap. Codes 8 and 255 leave A
// untouched.
INSTANTIATE_TEST_SUITE_P(Boundaries, MaskOperationTest,
                         ::testing::Values(
                             // multiply
                             TOperationCase{moMultiply, 128, 128, 64},
                             TOperationCase{moMultiply, 255, 77, 77}, TOperationCase{moMultiply, 77, 255, 77},
                             TOperationCase{moMultiply, 0, 200, 0}, TOperationCase{moMultiply, 200, 0, 0},
                             TOperationCase{moMultiply, 254, 254, 253},
                             // add and subtract clamp
                             TOperationCase{moAdd, 200, 100, 255}, TOperationCase{moAdd, 100, 50, 150},
                             TOperationCase{moAdd, 0, 255, 255}, TOperationCase{moSubtract, 50, 100, 0},
                             TOperationCase{moSubtract, 100, 50, 50}, TOperationCase{moSubtract, 255, 255, 0},
                             TOperationCase{moReplace, 10, 200, 200}, TOperationCase{moReplace, 200, 0, 0},
                             TOperationCase{moMaximum, 10, 200, 200}, TOperationCase{moMinimum, 10, 200, 10},
                             TOperationCase{moDifference, 10, 200, 190},
                             TOperationCase{moDifference, 200, 10, 190},
                             // screen
                             TOperationCase{moScreen, 128, 128, 192}, TOperationCase{moScreen, 255, 3, 255},
                             TOperationCase{moScreen, 3, 255, 255}, TOperationCase{moScreen, 0, 77, 77},
                             TOperationCase{moScreen, 77, 0, 77},
                             // beyond the table the alpha stays
                             TOperationCase{8, 10, 200, 10}, TOperationCase{255, 10, 200, 10}));

TEST(CombineByteMapsTest, RaisesForMissingOrUnequalMapsAndSizesTheDestination)
{
    // A null first map or a null destination raises "Maps must be assigned", and maps of different
    // sizes raise "Maps must be equal size". A destination of another size (7 × 7 here) is resized
    // to the sources' 3 × 2, and 9 + 0 gives 9.
    TByteMap a(3, 2), b(3, 2), dst(7, 7), small(2, 2);
    a.Clear(9);
    // Returns the text of the Exception the action throws, or an empty string when it throws
    // nothing.
    const auto message = [](auto&& action) {
        try {
            action();
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message([&] { CombineByteMaps(nullptr, &b, &dst, moAdd); }), "Maps must be assigned");
    EXPECT_EQ(message([&] { CombineByteMaps(&a, &b, nullptr, moAdd); }), "Maps must be assigned");
    EXPECT_EQ(message([&] { CombineByteMaps(&a, &small, &dst, moAdd); }), "Maps must be equal size");
    CombineByteMaps(&a, &b, &dst, moAdd);
    ASSERT_EQ(dst.Width(), 3);
    ASSERT_EQ(dst.Height(), 2);
    EXPECT_EQ(dst.Value(2, 1), 9);
}

// ---- Chaining ----

// Writes one value everywhere and notes the alpha it was given.
class TConstantMask : public TdtpMask {
public:
    // FSeen is a reference, so the vector given here must outlive the mask.
    TConstantMask(uint8_t value, uint8_t operation, std::vector<int>& seen) : FValue(value), FSeen(seen)
    {
        SetOperation(operation);
    }
    void Render(TByteMap& map, const TByteMap& source, const TRect& rect) override
    {
        // Pixel (0, 0) of source is the alpha this mask receives, which is the result of every
        // enabled mask before it.
        FSeen.push_back(source.Value(0, 0));
        map.Clear(FValue);
        TdtpMask::Render(map, source, rect);
    }

private:
    uint8_t FValue;
    std::vector<int>& FSeen;
};

class MaskEffectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    // The shape at 2 px/mm with its box at (0, 0)-(20, 20) of its cache (of the bitmap without effects).
    TBitmap32 Render()
    {
        // Ten millimetres at 2 px/mm fill the 20 × 20 bitmap.
        TBitmap32 bitmap(20, 20);
        TdtpRenderInfo info;
        info.Scale = 2;
        info.Device = dtPrinter;
        shape.Paint(bitmap, {0, 0, 10, 10}, true, info);
        // A shape without effects paints straight into the bitmap.
        return shape.RenderCache() ? *shape.RenderCache() : bitmap;
    }

    // The shape takes ownership of the effect, and the returned reference stays valid for as long
    // as the shape keeps it.
    TdtpMaskEffect& AddEffect()
    {
        auto effect = std::make_unique<TdtpMaskEffect>();
        TdtpMaskEffect& added = *effect;
        shape.AddEffect(std::move(effect));
        return added;
    }

    template <class T>
    T& AddMask(TdtpMaskEffect& effect)
    {
        auto mask = std::make_unique<T>();
        T& added = *mask;
        effect.AddMask(std::move(mask));
        return added;
    }

    void SetUp() override { shape.SetDocBounds(0, 0, 10, 10); }

    // The box shape is painted in one colour, so every pixel inside it has the same ARGB value.
    TTestBoxShape shape{0xC8102030};
};

TEST_F(MaskEffectTest, MasksWorkInOrderOnTheAlphaLeftByTheOnesBefore)
{
    // Trace with an alpha of 200 for a0: multiply by 128 gives a1 = 200·128/255 = 100, adding 50
    // gives a2 = 150, and subtracting 20 leaves 130. The disabled mask is not rendered at all, so
    // seen holds three entries, not four.
    const TColor32 plain = Render().Pixel(5, 5);
    const int a0 = static_cast<int>(plain >> 24), a1 = a0 * 128 / 255, a2 = a1 + 50;
    std::vector<int> seen;
    TdtpMaskEffect& effect = AddEffect();
    effect.AddMask(std::make_unique<TConstantMask>(128, moMultiply, seen));
    effect.AddMask(std::make_unique<TConstantMask>(50, moAdd, seen));
    auto skipped = std::make_unique<TConstantMask>(0, moReplace, seen);
    skipped->SetFlipAlphaChannel(true);
    skipped->SetEnabled(false);
    effect.AddMask(std::move(skipped));
    effect.AddMask(std::make_unique<TConstantMask>(20, moSubtract, seen));

    const TBitmap32 cache = Render();
    // Keeping a0 above 100 makes a2 − 20 positive, so the subtraction does not clamp at 0 and the
    // expected value stays exact.
    ASSERT_GT(a0, 100);
    EXPECT_EQ(seen, (std::vector<int>{a0, a1, a2}));
    // Only the top byte changes. The red, green and blue of the plain paint are kept.
    EXPECT_EQ(cache.Pixel(5, 5), (TColor32(a2 - 20) << 24) | (plain & 0xFFFFFF)) << "colour kept";
}

TEST_F(MaskEffectTest, APlainMaskHidesTheShapeAndFlippedLeavesItAlone)
{
    // An unflipped plain mask leaves alpha 0 over the whole shape. Flipped, it gives full alpha
    // everywhere, so the pixels match the plain paint, out to corner (19, 19).
    const TColor32 plain = Render().Pixel(5, 5);
    TdtpMaskEffect& effect = AddEffect();
    TdtpMask& mask = AddMask<TdtpMask>(effect);
    TBitmap32 cache = Render();
    EXPECT_EQ(cache.Pixel(5, 5), plain & 0xFFFFFF);

    mask.SetFlipAlphaChannel(true);
    cache = Render();
    EXPECT_EQ(cache.Pixel(5, 5), plain);
    EXPECT_EQ(cache.Pixel(19, 19), plain);
}

TEST_F(MaskEffectTest, AMaskOfAnUnknownClassReadsAsAPlainMask)
{
    pugi::xml_document document;
    pugi::xml_node node = document.append_child("Effect");
    xml::AddString(node, "ClassName", "TdtpMaskEffect");
    xml::AddBool(node, "Enabled", true);
    pugi::xml_node element = node.append_child("Mask");
    xml::AddString(element, "ClassName", "TdtpNoSuchMask");
    xml::AddBool(element, "Enabled", true);
    TdtpMaskEffect& effect = AddEffect();
    effect.LoadFromXml(node);
    ASSERT_EQ(effect.MaskCount(), 1);
    EXPECT_STREQ(effect.GetMask(0)->ClassName(), "TdtpMask");
    EXPECT_EQ(Render().Pixel(5, 5) >> 24, 0u);
}

TEST_F(MaskEffectTest, RegistryListsTheMasksAndFallsBackToThePlainMask)
{
    // Among the first four entries, only the polygon mask has Flag 1. The lookup is
    // case-sensitive: a lowercase name falls back to the plain mask, and so does a name that is
    // not listed.
    const auto& list = MaskClassList();
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list[0].ClassName, "TdtpMask");
    EXPECT_EQ(list[0].Flag, 0);
    EXPECT_EQ(list[1].ClassName, "TdtpFeatherMask");
    EXPECT_EQ(list[2].ClassName, "TdtpBitmapMask");
    EXPECT_EQ(list[3].ClassName, "TdtpPolygonMask");
    EXPECT_EQ(list[3].Flag, 1);
    EXPECT_EQ(FindMaskClass("TdtpPositionMask").ClassName, "TdtpMask");
    EXPECT_EQ(FindMaskClass("tdtpfeathermask").ClassName, "TdtpMask");
    EXPECT_EQ(FindEffectClass("TdtpMaskEffect").ClassName, "TdtpMaskEffect");
    EXPECT_EQ(TdtpMaskEffect().GetDisplayName(), "Mask");
}

// ---- Feather ----

// The blur as a plain two-dimensional box average with zero padding (what the one-line passes give when
// the edges of the map are empty), each pass truncating.
std::vector<uint32_t> ReferenceBoxBlur(const TByteMap& source, int window)
{
    // Values are scaled by 256 so that the two truncating passes keep fractions between them. Each
    // sum is divided by the full window even at edges where fewer samples are inside the map,
    // which is the same as padding with zeros. A window of 7 reaches o = 3 pixels to each side.
    const int w = source.Width(), h = source.Height(), o = window / 2;
    std::vector<uint32_t> plane(size_t(w) * h), pass(plane.size());
    for (int i = 0; i < w * h; ++i) plane[size_t(i)] = uint32_t{source.Bits()[i]} << 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint64_t sum = 0;
            for (int k = x - o; k <= x + o; ++k)
                if (k >= 0 && k < w) sum += plane[size_t(y) * w + k];
            pass[size_t(y) * w + x] = static_cast<uint32_t>(sum / window);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint64_t sum = 0;
            for (int k = y - o; k <= y + o; ++k)
                if (k >= 0 && k < h) sum += pass[size_t(k) * w + x];
            plane[size_t(y) * w + x] = static_cast<uint32_t>(sum / window);
        }
    return plane;
}

TEST(FeatherMaskTest, MapIsZeroExactlyWhereTheBlurredEdgeIsHalf)
{
    // A 30 x 20 box of full coverage with a soft corner, 15 px of empty map all round.
    TByteMap source(60, 50);
    // The 3 × 3 corner at 100 makes the blurred edge uneven, so more than a straight edge is
    // checked.
    for (int y = 15; y < 35; ++y)
        for (int x = 15; x < 45; ++x) source.Value(x, y) = (x < 18 && y < 18) ? 100 : 255;
    const TRect rect{15, 15, 45, 35};
    TdtpFeatherMask mask;
    mask.SetFeather(0.2f);  // 0.2 x 30 = window 6, made odd: 7
    TByteMap map(60, 50);
    mask.Render(map, source, rect);

    const std::vector<uint32_t> blurred = ReferenceBoxBlur(source, 7);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) {
            // Clamping to 65280 before the shift keeps the alpha at or below 255. The map is then
            // expected to be 2·alpha − 255, cut at 0, so it is zero exactly where the blur is at
            // or below half.
            const int alpha = static_cast<int>(std::min<uint32_t>(blurred[size_t(y) * 60 + x], 65280) >> 8);
            ASSERT_EQ(map.Value(x, y), std::max(0, 2 * alpha - 255)) << x << "," << y;
            EXPECT_EQ(map.Value(x, y) == 0, alpha <= 127) << x << "," << y;
        }
    // Rising inwards along the middle row, full inside.
    for (int x = 1; x <= 30; ++x) EXPECT_GE(map.Value(x, 25), map.Value(x - 1, 25));
    EXPECT_EQ(map.Value(30, 25), 255);
    // At (14, 25) the window spans x 11..17, and only 15..17 are inside. The first pass gives
    // 3·65280/7 = 27977, and every row from 22 to 28 gives the same, so the vertical pass keeps
    // 27977. Shifted, that is 109, and 2·109 − 255 < 0, so the map holds 0.
    EXPECT_EQ(map.Value(14, 25), 0) << "three of seven covered: below half";
    EXPECT_GT(map.Value(15, 25), 0);

    // Flipping gives 255 minus the value: 0 deep inside the box and 255 at the empty corner.
    mask.SetFlipAlphaChannel(true);
    TByteMap flipped(60, 50);
    mask.Render(flipped, source, rect);
    EXPECT_EQ(flipped.Value(30, 25), 0);
    EXPECT_EQ(flipped.Value(0, 0), 255);
}

TEST_F(MaskEffectTest, FeatherMarginsFollowTheLargerSideAndFileValuesAreBounded)
{
    // The box is 40 × 30 mm, so the feather fraction applies to the 40 mm side.
    shape.SetDocBounds(0, 0, 40, 30);
    TdtpMaskEffect& effect = AddEffect();
    TdtpFeatherMask& feather = AddMask<TdtpFeatherMask>(effect);
    EXPECT_EQ(feather.Operation(), moReplace);
    feather.SetFeather(0.1f);
    float left = 1, top = 0, right = 0, bottom = 0;
    // The margins grow by the same amount on each side: left goes from 1 to 7, and bottom from 0
    // to 6.
    effect.AdjustMargins(left, top, right, bottom);
    EXPECT_FLOAT_EQ(left, 7);
    EXPECT_FLOAT_EQ(bottom, 6);

    pugi::xml_document document;
    pugi::xml_node node = document.append_child("Mask");
    pugi::xml_node value = node.append_child("Feather");
    // Feather values read from a file are bounded: nan and inf become 0, 1e30 becomes 1, −3
    // becomes 0, and 0.25 is kept.
    for (const auto& [text, expected] : std::vector<std::pair<const char*, float>>{
             {"nan", 0}, {"inf", 0}, {"1e30", 1}, {"-3", 0}, {"0.25", 0.25f}}) {
        value.text().set(text);
        feather.LoadFromXml(node);
        EXPECT_FLOAT_EQ(feather.Feather(), expected) << text;
    }
}

// ---- Picture mask ----

TColor32 Grey(uint8_t r, uint8_t g, uint8_t b)
{
    // An opaque colour packed from its red, green and blue bytes.
    return 0xFF000000u | (TColor32{r} << 16) | (TColor32{g} << 8) | b;
}

// Rotation counts quarter turns. X and Y map pixel (x, y) of the 3 × 2 picture to its place in the
// turned picture.
struct TRotationCase {
    uint8_t Rotation;
    // Where pixel (x, y) of the 3 x 2 picture lands in the rotated picture.
    int (*X)(int x, int y);
    int (*Y)(int x, int y);
};

class BitmapMaskRotationTest : public ::testing::TestWithParam<TRotationCase> {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }
};

TEST_P(BitmapMaskRotationTest, PlacesTheTurnedPictureOneToOne)
{
    const TRotationCase& c = GetParam();
    // Distinct greys, each the truncated mean of three different channels.
    TBitmap32 picture(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // v runs from 20 to 220 in steps of 40, with channels v, v + 10 and v + 21. Their
            // truncated mean is (3v + 31)/3 = v + 10, which is the value the map must hold.
            const uint8_t v = static_cast<uint8_t>(20 + 40 * (y * 3 + x));
            picture.Pixel(x, y) = Grey(v, static_cast<uint8_t>(v + 10), static_cast<uint8_t>(v + 21));
        }
    TdtpBitmapMask mask;
    mask.Image().SetBitmap(&picture);
    mask.SetRotation(c.Rotation);
    // Odd quarter turns swap the sides, so the target rect is 2 × 3 and each picture pixel fills
    // exactly one map pixel.
    const bool turned = c.Rotation % 2 == 1;
    const TRect rect{1, 2, 1 + (turned ? 2 : 3), 2 + (turned ? 3 : 2)};
    TByteMap source(6, 6), map(6, 6);
    mask.Render(map, source, rect);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const int v = 20 + 40 * (y * 3 + x);
            EXPECT_EQ(map.Value(rect.Left + c.X(x, y), rect.Top + c.Y(x, y)), v + 10) << x << "," << y;
        }
    // Map pixels outside rect stay 0 when outside is not transparent.
    EXPECT_EQ(map.Value(0, 0), 0);
    EXPECT_EQ(map.Value(5, 5), 0);

    // With the outside transparent and the mask flipped, the outside reads as white and then flips
    // to 0. Picture pixel (0, 0), grey 30, flips to 225.
    mask.SetOutsideIsTransparent(true);
    mask.SetFlipAlphaChannel(true);
    mask.Render(map, source, rect);
    EXPECT_EQ(map.Value(0, 0), 0) << "outside is white, flipped";
    EXPECT_EQ(map.Value(rect.Left + c.X(0, 0), rect.Top + c.Y(0, 0)), 255 - 30);
}

// Under rotation 1, (x, y) goes to (y, 2 − x), so the top-left pixel (0, 0) ends at (0, 2), the
// bottom of the left column.
INSTANTIATE_TEST_SUITE_P(
    QuarterTurns, BitmapMaskRotationTest,
    ::testing::Values(TRotationCase{0, [](int x, int) { return x; }, [](int, int y) { return y; }},
                      // counter-clockwise: the top row becomes the left column read upwards
                      TRotationCase{1, [](int, int y) { return y; }, [](int x, int) { return 2 - x; }},
                      TRotationCase{2, [](int x, int) { return 2 - x; }, [](int, int y) { return 1 - y; }},
                      TRotationCase{3, [](int, int y) { return 1 - y; }, [](int x, int) { return x; }}),
    [](const auto& info) { return "Rotation" + std::to_string(info.param.Rotation); });

TEST_F(MaskEffectTest, PictureMaskWidthAndHeightAreTheRightAndBottomEdges)
{
    TBitmap32 picture(4, 2);
    for (int i = 0; i < 8; ++i)
        picture.Bits()[i] = Grey(uint8_t(100 + i), uint8_t(100 + i), uint8_t(100 + i));
    TdtpBitmapMask mask;
    mask.Image().SetBitmap(&picture);
    // Fractions of the 8 × 4 rect: left 0.5·8 = 4, right 1.0·8 = 8, top 0.25·4 = 1, bottom 0.75·4
    // = 3. That makes a 4 × 2 area, so each grey 100 + i lands one to one.
    mask.SetLeft(0.5f);
    mask.SetTop(0.25f);
    mask.SetWidth(1.0f);
    mask.SetHeight(0.75f);
    TByteMap source(12, 6), map(12, 6);
    mask.Render(map, source, {0, 0, 8, 4});  // D = (4, 1)-(8, 3): the picture at its own size
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 4 && x < 8 && y >= 1 && y < 3;
            EXPECT_EQ(map.Value(x, y), inside ? 100 + (y - 1) * 4 + (x - 4) : 0) << x << "," << y;
        }
}

TEST_F(MaskEffectTest, APictureReachingOutsideTheMapIsStretchedAsOntoTheWholeMap)
{
    TBitmap32 picture(5, 3);
    for (int i = 0; i < 15; ++i)
        picture.Bits()[i] = Grey(uint8_t(17 * i), uint8_t(250 - 9 * i), uint8_t(5 * i));
    TdtpBitmapMask mask;
    mask.Image().SetBitmap(&picture);
    mask.SetOutsideIsTransparent(true);
    // Target area: left 3 − 0.3·30 = −6, top 2 + 0.2·20 = 6, right 3 + 0.9·30 = 30, bottom 2 +
    // 1.4·20 = 30. This reaches beyond the left and bottom of the 40 × 26 map.
    mask.SetLeft(-0.3f);
    mask.SetTop(0.2f);
    mask.SetWidth(0.9f);
    mask.SetHeight(1.4f);
    const TRect rect{3, 2, 33, 22};
    TByteMap source(40, 26), map(40, 26);
    mask.Render(map, source, rect);

    // The stretch onto a white bitmap of the map's size, then each pixel's grey.
    TBitmap32 whole(40, 26);
    // The reference is drawn with linear stretching onto a white bitmap of the map's size. Pixels
    // the picture does not reach stay white and read 255, as at (35, 3).
    whole.Clear(0xFFFFFFFF);
    picture.SetStretchFilter(TStretchFilter::sfLinear);
    whole.Draw(TRect{-6, 6, 30, 30}, picture.BoundsRect(), picture);
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 40; ++x) {
            const TColor32 c = whole.Pixel(x, y);
            ASSERT_EQ(map.Value(x, y), (((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 3)
                << x << "," << y;
        }
    EXPECT_EQ(map.Value(35, 3), 255);
}

TEST_F(MaskEffectTest, AnEmptyPictureGivesZeroAndFlippedFull)
{
    // Without a picture, every pixel counts as outside. Unflipped that gives 0, and flipped it
    // gives 255 everywhere.
    TdtpBitmapMask mask;
    mask.SetOutsideIsTransparent(true);
    TByteMap source(4, 4), map(4, 4);
    mask.Render(map, source, {0, 0, 4, 4});
    EXPECT_EQ(map.Value(3, 3), 0);
    mask.SetFlipAlphaChannel(true);
    mask.Render(map, source, {0, 0, 4, 4});
    EXPECT_EQ(map.Value(3, 3), 255);
    EXPECT_EQ(map.Value(0, 0), 255);
}

// ---- XML ----

std::string XmlOf(const TdtpEffectShape& shape)
{
    // Saves the shape to XML text, so a reread shape can be compared with the original as strings.
    pugi::xml_document document;
    shape.SaveToXml(document.append_child("shape"));
    return xml::SaveDocument(document);
}

TEST_F(MaskEffectTest, EveryMaskSurvivesSavingAndReading)
{
    // Each mask kind is saved in a state other than its default: a disabled feather, a rotated
    // screen picture with a transparent outside, and a flipped two-contour polygon carrying glyph
    // settings.
    TdtpMaskEffect& effect = AddEffect();
    TdtpFeatherMask& feather = AddMask<TdtpFeatherMask>(effect);
    feather.SetFeather(0.05f);
    feather.SetEnabled(false);
    TdtpBitmapMask& picture = AddMask<TdtpBitmapMask>(effect);
    TBitmap32 bitmap(2, 2);
    bitmap.Clear(0xFF808080);
    picture.Image().SetBitmap(&bitmap);
    picture.SetRotation(3);
    picture.SetOutsideIsTransparent(true);
    picture.SetOperation(moScreen);
    TdtpPolygonMask& points = AddMask<TdtpPolygonMask>(effect);
    points.SetStyle(kMaskStylePoints);
    points.AddPoint(0, 0);
    points.AddPoint(1, 0);
    points.AddPoint(0, 1);
    points.NewContour();
    points.AddPoint(0.25f, 0.25f);
    points.AddPoint(0.5f, 0.25f);
    points.AddPoint(0.25f, 0.5f);
    points.SetGlyphFontStyle(FontStyleBit(fsBold) | FontStyleBit(fsStrikeOut));
    points.SetGlyphFontName("Liberation Sans");
    points.SetGlyphText("Ä");
    points.SetFlipAlphaChannel(true);
    points.SetLeft(-0.5f);
    const std::string saved = XmlOf(shape);

    pugi::xml_document document;
    xml::LoadDocument(document, {reinterpret_cast<const uint8_t*>(saved.data()), saved.size()}, "bad");
    // The third mask, which the reread effect returns from GetMask(2), is saved with an Index
    // attribute of 3. Its font style is saved as one child element per set bit.
    const pugi::xml_node mask3 = document.select_node("/shape/Effect/Mask[@Index='3']").node();
    ASSERT_TRUE(mask3);
    EXPECT_FALSE(xml::FindChild(mask3, "Style")) << "0 is the reader's default too";
    EXPECT_TRUE(xml::FindChild(mask3, "Polygon"));
    const pugi::xml_node style = xml::FindChild(mask3, "GlyphFontStyle");
    ASSERT_TRUE(style);
    EXPECT_TRUE(xml::FindChild(style, "Bold"));
    EXPECT_FALSE(xml::FindChild(style, "Italic"));

    // The reread shape must save to exactly the same text, so nothing is lost or reordered in the
    // round trip.
    TTestBoxShape reread;
    reread.LoadFromXml(document.document_element());
    EXPECT_EQ(XmlOf(reread), saved);
    auto* effect2 = dynamic_cast<TdtpMaskEffect*>(reread.GetEffect(0));
    ASSERT_NE(effect2, nullptr);
    ASSERT_EQ(effect2->MaskCount(), 3);
    auto* points2 = dynamic_cast<TdtpPolygonMask*>(effect2->GetMask(2));
    ASSERT_NE(points2, nullptr);
    EXPECT_EQ(points2->Polygons(), points.Polygons());
    EXPECT_EQ(points2->GlyphFontStyle(), FontStyleBit(fsBold) | FontStyleBit(fsStrikeOut));
    EXPECT_EQ(points2->GlyphText(), "Ä");
    auto* picture2 = dynamic_cast<TdtpBitmapMask*>(effect2->GetMask(1));
    ASSERT_NE(picture2, nullptr);
    const auto image = picture2->Image().Bitmap();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Pixel(1, 1), 0xFF808080u);

    // A point-by-point mask still cuts the shape after the reload.
    TByteMap source(20, 20), map(20, 20);
    // Flip and the −0.5 left shift are reset first, so the contours fill the whole 20 × 20 box.
    // (1, 1) lies in the outer triangle, (6, 6) in the inner one, and (16, 16) past the outer
    // triangle's diagonal, where x + y > 20.
    points2->SetFlipAlphaChannel(false);
    points2->SetLeft(0);
    points2->Render(map, source, {0, 0, 20, 20});
    EXPECT_EQ(map.Value(1, 1), 255);
    EXPECT_EQ(map.Value(6, 6), 0) << "the inner triangle is a hole (even-odd)";
    EXPECT_EQ(map.Value(16, 16), 0);
}

TEST_F(MaskEffectTest, MissingElementsReadAsZeroAndOldPointMasksAsEmpty)
{
    pugi::xml_document document;
    // A polygon mask element with only its class name resets the mask. It becomes disabled, with
    // zero width and height, the points style, and no polygons, so the point added beforehand is
    // dropped and the render is zero everywhere.
    pugi::xml_node node = document.append_child("Mask");
    xml::AddString(node, "ClassName", "TdtpPolygonMask");
    TdtpPolygonMask mask;
    mask.AddPoint(0, 0);
    mask.LoadFromXml(node);
    EXPECT_FALSE(mask.Enabled());
    EXPECT_EQ(mask.Width(), 0);
    EXPECT_EQ(mask.Height(), 0);
    EXPECT_EQ(mask.Style(), kMaskStylePoints);
    EXPECT_TRUE(mask.Polygons().empty());
    TByteMap source(8, 8), map(8, 8);
    mask.Render(map, source, {0, 0, 8, 8});
    for (int i = 0; i < 64; ++i) ASSERT_EQ(map.Bits()[i], 0);

    // A non-finite Left reads as 0, and a huge Top is bounded at 1000 or less.
    xml::AddString(node, "Left", "inf");
    xml::AddString(node, "Top", "1e300");
    mask.LoadFromXml(node);
    EXPECT_EQ(mask.Left(), 0);
    EXPECT_LE(mask.Top(), 1000);
}

TEST_F(MaskEffectTest, StarSpansTheUnitSquare)
{
    TdtpPolygonMask mask;
    mask.SetShape(msStar);
    TByteMap source(4, 4), map(4, 4);
    // Ten points. Their bounding box is exactly the unit square, and the first point sits at the
    // top centre.
    mask.Render(map, source, {0, 0, 4, 4});
    ASSERT_EQ(mask.Polygons().size(), 1u);
    const ArrayOfFPoint& star = mask.Polygons()[0];
    ASSERT_EQ(star.size(), 10u);
    float minX = 1, maxX = 0, minY = 1, maxY = 0;
    for (const TFloatPoint p : star) {
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    }
    EXPECT_EQ(minX, 0.0f);
    EXPECT_EQ(maxX, 1.0f);
    EXPECT_EQ(minY, 0.0f);
    EXPECT_EQ(maxY, 1.0f);
    EXPECT_EQ(star[0].Y, 0.0f) << "the first point is at the top";
    EXPECT_FLOAT_EQ(star[0].X, 0.5f);
}

// ---- Undo ----

TEST(MaskUndoTest, OneUndoTakesBackOneMaskChange)
{
    // ClearUndo drops the steps made while building the shape, so only the two setter calls count,
    // each one undo step. Undo and Redo change the same mask object, whose default shape is the
    // ellipse.
    InitializeUnits();
    TdtpDocument document;
    auto owned = std::make_unique<TdtpEffectShape>();
    TdtpEffectShape* shape = owned.get();
    document.AddShape(std::move(owned));
    auto effect = std::make_unique<TdtpMaskEffect>();
    auto polygon = std::make_unique<TdtpPolygonMask>();
    TdtpPolygonMask* mask = polygon.get();
    effect->AddMask(std::move(polygon));
    shape->AddEffect(std::move(effect));
    document.ClearUndo();

    mask->SetShape(msStar);
    mask->SetTop(0.25f);
    ASSERT_EQ(document.UndoCount(), 2);
    document.Undo();
    EXPECT_EQ(mask->Top(), 0) << "the mask stays the same object";
    EXPECT_EQ(mask->Shape(), msStar);
    document.Undo();
    EXPECT_EQ(mask->Shape(), msEllipse);
    document.Redo();
    document.Redo();
    EXPECT_EQ(mask->Shape(), msStar);
    EXPECT_EQ(mask->Top(), 0.25f);
}

}  // namespace

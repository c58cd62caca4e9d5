// A shape's histogram without a display: counts of made-up bitmaps, of real renderings checked against
// Pillow's histogram() of the same pixels, and the Auto-Levels effect against CalcAutoLevels itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../TestHome.h"
#include "../../platform/PeerScript.h"
#include "SelectionCommandsFixture.h"
#include "editor/models/Histogram.h"
#include "engine/effects/dtpColorEffects.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Bitmap32.h"

namespace {

using Table = std::array<int, 256>;

// Red, green and blue tables of 256 zeroed bins; PillowCounts fills them in this order.
struct TChannels {
    Table Red{}, Green{}, Blue{};
};

// Pillow's red, green and blue counts of the bitmap's pixels; nothing when Pillow is missing.
std::optional<TChannels> PillowCounts(const TBitmap32& bitmap, const std::filesystem::path& folder)
{
    // Writes the bitmap's pixels exactly as they lie in memory, four bytes each. The peer script
    // receives the file path, width and height as JSON.
    const auto raw = folder / "pixels.raw";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(bitmap.Bits()),
               static_cast<std::streamsize>(bitmap.PixelCount() * 4));
    const auto output =
        peers::Run("histogram_counts.py", "{\"raw\": \"" + raw.string() +
                                              "\", \"width\": " + std::to_string(bitmap.Width()) +
                                              ", \"height\": " + std::to_string(bitmap.Height()) + "}");
    // No output, as when Pillow is missing, gives nullopt and the caller skips the test.
    if (!output) return std::nullopt;
    std::istringstream in(*output);
    TChannels channels;
    // Reads 768 numbers: red bins 0 to 255, then green, then blue. If the output ends early the
    // stream fails and nullopt is returned.
    for (Table* table : {&channels.Red, &channels.Green, &channels.Blue})
        for (int& count : *table) in >> count;
    if (!in) return std::nullopt;
    return channels;
}

// The grey series as the window defines it, from channel counts no one here made.
Table GrayOf(const TChannels& c)
{
    Table gray{};
    // Each bin mixes the three channels' counts at that same value, weighted 61, 174 and 21, which
    // sum to 256, then shifted right by 8, which floors. For 100 pure red pixels, bin 255 is
    // 61*100/256 = 23 and bin 0 is (174+21)*100/256 = 76. The 64-bit products keep large counts
    // from overflowing.
    for (int v = 0; v < 256; ++v)
        gray[v] = static_cast<int>(
            (61 * int64_t{c.Red[v]} + 174 * int64_t{c.Green[v]} + 21 * int64_t{c.Blue[v]}) >> 8);
    return gray;
}

// One bitmap cleared to one colour, and the bins its four tables must hold.
struct TCountCase {
    const char* Name;
    int Width, Height;
    TColor32 Color;
    // (channel 'r', 'g', 'b' or 'y' for grey, value, count); every other bin of those tables is 0.
    std::vector<std::tuple<char, int, int>> Bins;
};

// 'r', 'g' and 'b' pick their channel's table; 'y' and any other letter pick the grey table.
const Table& TableOf(const THistogramCounts& counts, char channel)
{
    switch (channel) {
        case 'r':
            return counts.Red;
        case 'g':
            return counts.Green;
        case 'b':
            return counts.Blue;
        default:
            return counts.Gray;
    }
}

// The helpers clear undo and the modified flag after building a shape, so each test sees only the
// undo steps its own actions add.
class HistogramTest : public SelectionCommandsFixture {
protected:
    // A horizontal gradient from deep violet to warm yellow with a soft shadow: many values in every channel,
    // partly transparent pixels at the shadow's edge.
    TdtpRectangleShape* GradientWithShadow()
    {
        // Starts from a red rectangle of 60 by 40 and switches on a gradient and a shadow in their
        // fixed effect slots.
        TdtpRectangleShape* shape = RedRectangle(60, 40);
        auto* gradient = Slot<TdtpGradientEffect>(shape, esGradient);
        gradient->SetColor1(0xFF200080u);
        gradient->SetColor2(0xFFF0C040u);
        gradient->SetDirection(gdHorizontal);
        gradient->SetReplace(rmAlpha);
        gradient->SetEnabled(true);
        auto* shadow = Slot<TdtpShadowEffect>(shape, esShadow);
        shadow->SetDeltaX(3);
        shadow->SetDeltaY(2);
        shadow->SetBlur(4);
        shadow->SetEnabled(true);
        Document.ClearUndo();
        Document.SetModified(false);
        return shape;
    }

    TdtpRectangleShape* RedRectangle(float width, float height)
    {
        // Adds a red rectangle without outline at (5, 5) with the given width and height.
        auto* shape = Add<TdtpRectangleShape>();
        shape->SetDocBounds(5, 5, width, height);
        shape->SetFillColor(clRed);
        shape->SetUseOutline(false);
        Document.ClearUndo();
        Document.SetModified(false);
        return shape;
    }
};

}  // namespace

TEST(HistogramCountTest, CountsEachChannelAndMixesTheGreySeriesFromThem)
{
    // In the alpha case, nine pixels give grey bin 0x20 = 61*9/256 = 2, bin 0x40 = 174*9/256 = 6
    // and bin 0x80 = 21*9/256 = 0. The single grey pixel gives (61+174+21)/256 = 1 in bin 128.
    const std::vector<TCountCase> cases = {
        {"100 pure red pixels",
         10,
         10,
         0xFFFF0000u,
         {{'r', 255, 100}, {'g', 0, 100}, {'b', 0, 100}, {'y', 255, 23}, {'y', 0, 76}}},
        // Alpha plays no part: a transparent pixel counts by its colour bytes.
        {"alpha ignored, odd count",
         3,
         3,
         0x00204080u,
         {{'r', 0x20, 9}, {'g', 0x40, 9}, {'b', 0x80, 9}, {'y', 0x20, 2}, {'y', 0x40, 6}, {'y', 0x80, 0}}},
        {"one grey pixel", 1, 1, 0xFF808080u, {{'r', 128, 1}, {'g', 128, 1}, {'b', 128, 1}, {'y', 128, 1}}},
    };
    for (const TCountCase& c : cases) {
        TBitmap32 bitmap(c.Width, c.Height);
        bitmap.Clear(c.Color);
        const THistogramCounts counts = CountHistogram(bitmap);
        for (char channel : {'r', 'g', 'b', 'y'}) {
            Table expected{};
            for (const auto& [ch, value, count] : c.Bins)
                if (ch == channel) expected[value] = count;
            EXPECT_EQ(TableOf(counts, channel), expected) << c.Name << " channel " << channel;
        }
    }
}

TEST(HistogramCountTest, TheGreySumPastThirtyTwoBitsStaysRight)
{
    // 4096 x 4096 green pixels weigh 174 x 2^24 before the division: past the 32-bit range.
    TBitmap32 bitmap(4096, 4096);
    bitmap.Clear(0xFF00FF00u);
    const THistogramCounts counts = CountHistogram(bitmap);
    // All 2^24 pixels are green 255, so grey bin 255 is 174*2^24/256 = 174*2^16. Grey bin 0 takes
    // red's and blue's zero counts: (61+21)*2^16.
    EXPECT_EQ(counts.Green[255], 1 << 24);
    EXPECT_EQ(counts.Gray[255], 174 << 16);
    EXPECT_EQ(counts.Gray[0], (61 + 21) << 16);
}

TEST_F(HistogramTest, ATenMillimetreShapeIsCountedOnFourteenPixelsWithItsBorderAtZero)
{
    TdtpRectangleShape* shape = RedRectangle(10, 10);
    // The rendering is four pixels wider and higher than the shape's 10 by 10 pixels.
    const auto bitmap = RenderForHistogram(*shape);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width(), 14);
    EXPECT_EQ(bitmap->Height(), 14);

    THistogram histogram;
    histogram.showHistogram(*shape);
    ASSERT_TRUE(histogram.HasCounts());
    const THistogramCounts& counts = histogram.Counts();
    // 100 of the 196 pixels are the shape, at red 255. The other 96 are 0 in every channel, so
    // green and blue hold all 196 pixels at 0, and grey bin 255 is 100*61/256 = 23.
    EXPECT_EQ(counts.Red[255], 100);
    EXPECT_EQ(counts.Red[0], 96);
    EXPECT_EQ(counts.Green[0], 196);
    EXPECT_EQ(counts.Blue[0], 196);
    EXPECT_EQ(counts.Gray[255], 100 * 61 / 256);
}

TEST_F(HistogramTest, AShapeUnderHalfAMillimetreHasNoCounts)
{
    TdtpRectangleShape* shape = RedRectangle(10, 10);
    THistogram histogram;
    histogram.showHistogram(*shape);
    ASSERT_TRUE(histogram.HasCounts());
    // At 0.4 wide, the counts are cleared to zeros instead of being left from the earlier showing.
    shape->SetDocBounds(5, 5, 0.4f, 10);
    histogram.showHistogram(*shape);
    EXPECT_FALSE(histogram.HasCounts());
    EXPECT_EQ(histogram.Counts().Red, Table{});
    EXPECT_EQ(histogram.Counts().Gray, Table{});
}

TEST_F(HistogramTest, ARenderingPastTheCapIsMadeSmallerToFitIt)
{
    struct TSize {
        float Width, Height;
    };
    // Plain shapes keep the size they are given, unlike the editor's, which are limited.
    for (const TSize size : {TSize{8000, 6000}, TSize{20000000, 1}}) {
        TdtpShape shape;
        shape.SetDocBounds(0, 0, size.Width, size.Height);
        const auto bitmap = RenderForHistogram(shape);
        ASSERT_TRUE(bitmap) << size.Width;
        EXPECT_LE(bitmap->PixelCount(), kHistogramMaxPixels) << size.Width;
        EXPECT_GT(bitmap->PixelCount(), kHistogramMaxPixels * 99 / 100) << size.Width;
        const double drawn = (bitmap->Width() - 4.0) / (bitmap->Height() - 4.0);
        if (size.Height > 1)
            EXPECT_NEAR(drawn, size.Width / size.Height, 0.01) << "proportions kept";
        else
            EXPECT_EQ(bitmap->Height(), 5) << "one pixel high and its border";
    }
}

TEST_F(HistogramTest, CountsOfAShapeWithGradientAndShadowEqualPillows)
{
    TdtpRectangleShape* shape = GradientWithShadow();
    const auto bitmap = RenderForHistogram(*shape);
    ASSERT_TRUE(bitmap);
    TTestHome home;
    // Pillow counts the very pixels the window will count; without Pillow the test is skipped.
    const auto pillow = PillowCounts(*bitmap, home.Root());
    if (!pillow) GTEST_SKIP() << "Pillow is not installed (python3-pil)";

    THistogram histogram;
    histogram.showHistogram(*shape);
    const THistogramCounts& counts = histogram.Counts();
    EXPECT_EQ(counts.Red, pillow->Red);
    EXPECT_EQ(counts.Green, pillow->Green);
    EXPECT_EQ(counts.Blue, pillow->Blue);
    EXPECT_EQ(counts.Gray, GrayOf(*pillow));
    // The effects spread the colours: the comparison covers many bins, not one colour and the border.
    EXPECT_GT(std::count_if(counts.Red.begin(), counts.Red.end(), [](int n) { return n > 0; }), 20);
}

TEST_F(HistogramTest, AutoLevelsPutsCalcAutoLevelsOfTheGreyCountsBehindTheStackAsOneUndoStep)
{
    TdtpRectangleShape* shape = GradientWithShadow();
    Document.ClearUndo();
    Document.SetModified(false);
    TTestHome home;
    const auto before = RenderForHistogram(*shape);
    const auto pillow = PillowCounts(*before, home.Root());
    if (!pillow) GTEST_SKIP() << "Pillow is not installed (python3-pil)";
    // Expected levels come from CalcAutoLevels on the grey counts of the shape before any
    // auto-levels effect. The assertion makes sure these differ from the identity, or the checks
    // below would prove nothing.
    const Table gray = GrayOf(*pillow);
    float brightness = 0, contrast = 1;
    TdtpBrightContrEffect::CalcAutoLevels(gray, brightness, contrast);
    ASSERT_FALSE(brightness == 0 && contrast == 1) << "a fixture whose levels change";

    THistogram histogram;
    histogram.showHistogram(*shape);
    ASSERT_TRUE(histogram.AutoLevelsAllowed());
    // The effect must sit just after the fixed effects, enabled, with exactly the computed values.
    // Whether it is the window's own object is checked only while the window made it, not after
    // Redo.
    const auto expectAutoLevelsEffect = [&](const char* when, bool madeByTheWindow = true) {
        ASSERT_EQ(shape->EffectCount(), kFixedEffectCount + 1) << when;
        auto* effect = dynamic_cast<TdtpBrightContrEffect*>(shape->GetEffect(kFixedEffectCount));
        ASSERT_NE(effect, nullptr) << when;
        if (madeByTheWindow) {
            EXPECT_EQ(effect, histogram.AutoLevelsEffect()) << when;
        }
        EXPECT_TRUE(effect->Enabled()) << when;
        EXPECT_EQ(effect->Brightness(), brightness) << when;
        EXPECT_EQ(effect->Contrast(), contrast) << when;
    };

    // Ticking adds exactly one undo step and marks the document modified.
    histogram.setAutoLevels(true);
    expectAutoLevelsEffect("ticked");
    EXPECT_TRUE(Document.Modified());
    EXPECT_EQ(Document.UndoCount(), 1);
    // The counts shown are those of the shape with the effect.
    EXPECT_NE(histogram.Counts().Gray, gray);
    histogram.setAutoLevels(true);  // the same state again changes nothing
    EXPECT_EQ(shape->EffectCount(), kFixedEffectCount + 1);

    // Unticking removes the effect and forgets it, and the counts return to the grey series from
    // before it.
    histogram.setAutoLevels(false);
    EXPECT_EQ(shape->EffectCount(), kFixedEffectCount);
    EXPECT_EQ(histogram.AutoLevelsEffect(), nullptr);
    EXPECT_EQ(histogram.Counts().Gray, gray);
    histogram.setAutoLevels(true);
    expectAutoLevelsEffect("ticked again");

    // Closing the window keeps the effect; one Undo takes back the last tick.
    Document.Undo();
    EXPECT_EQ(shape->EffectCount(), kFixedEffectCount);
    Document.Redo();
    expectAutoLevelsEffect("redone", false);

    // Saved and read again, the effect keeps its values.
    const std::string path = (home.Root() / "levels.dtp").string();
    // After a save and a fresh load, the first shape on the current page must still carry the
    // enabled effect. Its values are compared within float tolerance.
    Document.SaveToFile(path);
    TdtpDocument reread;
    reread.LoadFromFile(path);
    auto* copy = dynamic_cast<TdtpEffectShape*>(reread.CurrentPage()->GetShape(0));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->EffectCount(), kFixedEffectCount + 1);
    auto* kept = dynamic_cast<TdtpBrightContrEffect*>(copy->GetEffect(kFixedEffectCount));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->Enabled());
    EXPECT_FLOAT_EQ(kept->Brightness(), brightness);
    EXPECT_FLOAT_EQ(kept->Contrast(), contrast);
}

TEST_F(HistogramTest, ABlackShapeGetsTheIdentityLevels)
{
    TdtpRectangleShape* shape = RedRectangle(20, 20);
    shape->SetFillColor(clBlack);
    THistogram histogram;
    histogram.showHistogram(*shape);
    // Shape and border alike in bin 0.
    EXPECT_EQ(histogram.Counts().Red[0], 24 * 24);
    // With every grey count in bin 0, the levels are the identity, brightness 0 and contrast 1,
    // yet an effect is still added.
    histogram.setAutoLevels(true);
    auto* effect = histogram.AutoLevelsEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->Brightness(), 0);
    EXPECT_EQ(effect->Contrast(), 1);
}

TEST_F(HistogramTest, AShapeWithoutEffectsTakesNoAutoLevels)
{
    // A plain shape has no effects, so the window refuses auto-levels: ticking leaves it off and
    // adds no undo step. All 14 by 14 pixels count at red 0.
    auto owned = std::make_unique<TdtpShape>();
    TdtpShape* shape = owned.get();
    Document.AddShape(std::move(owned));
    shape->SetDocBounds(5, 5, 10, 10);
    Document.ClearUndo();
    THistogram histogram;
    histogram.showHistogram(*shape);
    EXPECT_FALSE(histogram.AutoLevelsAllowed());
    EXPECT_EQ(histogram.Counts().Red[0], 14 * 14);
    histogram.setAutoLevels(true);
    EXPECT_FALSE(histogram.AutoLevelsOn());
    EXPECT_EQ(Document.UndoCount(), 0);
}

TEST_F(HistogramTest, TheCommandOpensTheWindowForTheFocusedShapeOnly)
{
    TdtpRectangleShape* shape = RedRectangle(10, 10);
    // With no focused shape the command asks for no window. Once a shape is focused, the histogram
    // service receives that shape, and only once.
    mnuHistogramClick(Ctx);
    EXPECT_TRUE(Services.HistogramShapes.empty()) << "no focused shape";
    Document.SetFocusedShape(shape);
    mnuHistogramClick(Ctx);
    EXPECT_EQ(Services.HistogramShapes, std::vector<TdtpShape*>{shape});
}

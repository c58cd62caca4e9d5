/*
 * Tests for the brightness/contrast, HSL, sepia and emboss effects, run through small helpers that
 * build one-row bitmaps and configured effects. Most tests apply an effect and compare pixels
 * against hand-traced values, a slower reference rule, or external tools (a Python colorsys script
 * and ImageMagick convert), and skip when those tools are missing. Later tests save effects to
 * XML, reload them by class name, check the exact element output, check values that cannot be
 * read, check the class registry, and check that a parameter change is one undoable step in a
 * document.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/effects/dtpColorEffects.h"
#include "engine/effects/dtpEmbossEffects.h"
#include "platform/XmlHelper.h"
#include "tests/platform/PeerScript.h"

namespace {

// Default render info, shared by every Apply call below; none of these tests sets any of its
// fields.
const TdtpRenderInfo kInfo{};

class ColorEffectTest : public ::testing::Test {
protected:
    // Runs once before any test of the suite, so unit state is set up before effects or documents
    // are created.
    static void SetUpTestSuite() { InitializeUnits(); }
};

TBitmap32 Row(const std::vector<TColor32>& pixels)
{
    // Builds a bitmap one pixel high, so pixel i of the vector lands at x = i and at Bits()[i].
    TBitmap32 bitmap(static_cast<int>(pixels.size()), 1);
    for (size_t i = 0; i < pixels.size(); ++i) bitmap.Bits()[i] = pixels[i];
    return bitmap;
}

TColor32 Filtered(TdtpEffect& effect, TColor32 pixel)
{
    // Runs the effect on a single-pixel bitmap and reads back that one pixel, so each case tests
    // one colour in isolation.
    TBitmap32 bitmap = Row({pixel});
    effect.Apply(bitmap, kInfo);
    return bitmap.Pixel(0, 0);
}

std::unique_ptr<TdtpBrightContrEffect> BrightContr(float brightness, float contrast)
{
    // Builder lambdas in the tests call this fresh for each case, so no effect state carries from
    // one case to the next.
    auto effect = std::make_unique<TdtpBrightContrEffect>();
    effect->SetBrightness(brightness);
    effect->SetContrast(contrast);
    return effect;
}

std::unique_ptr<TdtpHSLAdjustEffect> Hsl(float hue, float saturation, float lightness)
{
    auto effect = std::make_unique<TdtpHSLAdjustEffect>();
    effect->SetHue(hue);
    effect->SetSaturation(saturation);
    effect->SetLightness(lightness);
    return effect;
}

std::unique_ptr<TdtpSepiaEffect> Sepia(int depth)
{
    auto effect = std::make_unique<TdtpSepiaEffect>();
    effect->SetDepth(depth);
    return effect;
}

// One table row: a label for SCOPED_TRACE, a factory for a new effect, the input pixel and the
// exact expected output.
struct TPixelCase {
    const char* Name;
    std::function<std::unique_ptr<TdtpEffect>()> Make;
    TColor32 In;
    TColor32 Out;
};

TEST_F(ColorEffectTest, EdgeCases)
{
    // Cases traced by hand with the line out = (in - 127) x contrast + 127 + brightness. With
    // contrast 0 every channel is 127 + brightness, so 40 gives 167 and -300 clamps to 0. With
    // contrast 0.5, 0 maps to 63.5 and 2 maps to 64.5, and both round to the even 64, while 128
    // maps to 127.5 and rounds to 128. Sepia adds twice the depth to red and the depth to green,
    // so grey 100 at depth 35 gives 170, 135, 100. Saturation -1 turns 200, 40, 90 into its
    // lightness (200 + 40) / 2 = 120.
    const std::vector<TPixelCase> cases = {
        {"contrast 0 gives 127", [] { return BrightContr(0, 0); }, Color32(3, 200, 255),
         Color32(127, 127, 127)},
        {"contrast 0 gives 127 + brightness", [] { return BrightContr(40, 0); }, Color32(3, 200, 255),
         Color32(167, 167, 167)},
        {"contrast 0 clamps", [] { return BrightContr(-300, 0); }, Color32(3, 200, 255), Color32(0, 0, 0)},
        {"brightness 200: 0 gives 200", [] { return BrightContr(200, 1); }, Color32(0, 54, 55),
         Color32(200, 254, 255)},
        {"contrast rounds half to even", [] { return BrightContr(0, 0.5f); }, Color32(0, 2, 128),
         Color32(64, 64, 128)},
        {"brightness keeps alpha", [] { return BrightContr(10, 1); }, Color32(1, 2, 3, 7),
         Color32(11, 12, 13, 7)},
        {"sepia white", [] { return Sepia(35); }, Color32(255, 255, 255), Color32(255, 255, 255)},
        {"sepia black", [] { return Sepia(35); }, Color32(0, 0, 0), Color32(70, 35, 0)},
        {"sepia grey keeps alpha", [] { return Sepia(35); }, Color32(100, 100, 100, 9),
         Color32(170, 135, 100, 9)},
        {"sepia negative depth clamps at 0", [] { return Sepia(-1000); }, Color32(100, 100, 100),
         Color32(0, 0, 100)},
        {"sepia huge depth clamps at 255", [] { return Sepia(2147483647); }, Color32(100, 100, 100),
         Color32(255, 255, 100)},
        {"hue 0.5 turns red to cyan", [] { return Hsl(0.5f, 0, 0); }, Color32(255, 0, 0),
         Color32(0, 255, 255)},
        {"hue 1.5 is hue 0.5", [] { return Hsl(1.5f, 0, 0); }, Color32(255, 0, 0), Color32(0, 255, 255)},
        {"hue -0.5 is hue 0.5", [] { return Hsl(-0.5f, 0, 0); }, Color32(255, 0, 0), Color32(0, 255, 255)},
        {"hue 1e30 ends", [] { return Hsl(1e30f, 0, 0); }, Color32(255, 0, 0), Color32(255, 0, 0)},
        {"saturation -1 gives grey", [] { return Hsl(0, -1, 0); }, Color32(200, 40, 90),
         Color32(120, 120, 120)},
        {"lightness 1 gives white", [] { return Hsl(0.3f, 0, 1); }, Color32(200, 40, 90, 5),
         Color32(255, 255, 255, 5)},
        {"lightness -1 gives black", [] { return Hsl(0, 0, -1); }, Color32(200, 40, 90), Color32(0, 0, 0)},
    };
    // Each case's name is pushed onto the trace, so a failing EXPECT_EQ reports which row failed.
    for (const TPixelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto effect = c.Make();
        EXPECT_EQ(Filtered(*effect, c.In), c.Out);
    }
}

TEST_F(ColorEffectTest, NeutralValuesGiveTheIdentity)
{
    std::vector<TColor32> all;
    // The three channels run through every value 0 to 255, so each entry of a per-channel lookup
    // table is hit at least once.
    for (uint32_t i = 0; i < 256; ++i) all.push_back(Color32(i, 255 - i, (i * 7) & 255));
    // Default brightness/contrast, brightness 0 with contrast 1, and HSL with no offsets must
    // leave every pixel as it was. Hue 1 is a full turn, so like hue 0 it must change nothing.
    const std::vector<std::function<std::unique_ptr<TdtpEffect>()>> neutral = {
        [] { return std::make_unique<TdtpBrightContrEffect>(); }, [] { return BrightContr(0, 1); },
        [] { return Hsl(0, 0, 0); }, [] { return Hsl(1, 0, 0); }};
    for (const auto& make : neutral) {
        TBitmap32 bitmap = Row(all);
        make()->Apply(bitmap, kInfo);
        EXPECT_TRUE(std::equal(all.begin(), all.end(), bitmap.Bits()));
    }
}

TEST_F(ColorEffectTest, BrightnessTwoHundredSaturatesFrom55)
{
    auto effect = BrightContr(200, 1);
    // With brightness 200 and contrast 1 each entry is i + 200 capped at 255, so input 55 is the
    // first entry that reaches 255.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(effect->RedTable()[i], std::min(255, i + 200)) << i;
    // The other two channel tables are expected to equal the red one, since brightness/contrast
    // treats all channels alike.
    EXPECT_EQ(effect->BlueTable(), effect->RedTable());
    EXPECT_EQ(effect->GreenTable(), effect->RedTable());
}

// Every effect of the family, including the emboss, leaves a fully transparent pixel exactly as it was.
TEST_F(ColorEffectTest, TransparentPixelsKeepTheirColour)
{
    const std::vector<std::function<std::unique_ptr<TdtpEffect>()>> effects = {
        [] { return BrightContr(50, 2); }, [] { return Hsl(0.3f, -0.5f, 0.2f); }, [] { return Sepia(35); },
        [] {
            auto e = std::make_unique<TdtpEmbossEffect>();
            e->SetEmboss(1);
            return e;
        }};
    for (const auto& make : effects) {
        TBitmap32 bitmap(4, 3);
        // 0x00336699 has alpha 0, so each effect, the emboss included, must return all twelve
        // pixels unchanged.
        for (TColor32& p : bitmap.Pixels()) p = 0x00336699;
        make()->Apply(bitmap, kInfo);
        for (const TColor32 p : bitmap.Pixels()) EXPECT_EQ(p, 0x00336699u);
    }
}

TEST_F(ColorEffectTest, AutoLevelsOfTheMiddleBins)
{
    std::array<int, 256> histogram{};
    // A flat histogram of 100 counts in each bin from 50 to 200, with all other bins empty.
    for (int i = 50; i <= 200; ++i) histogram[static_cast<size_t>(i)] = 100;
    float brightness = 0, contrast = 0;
    TdtpBrightContrEffect::CalcAutoLevels(histogram, brightness, contrast);
    // The expected values are checked to about six significant digits.
    EXPECT_NEAR(contrast, 1.58543, 5e-6);
    EXPECT_NEAR(brightness, 4.01358, 5e-6);
    // The line maps Low to 12.138 and High to 241.962.
    EXPECT_NEAR((52.02 - 127) * contrast + 127 + brightness, 12.138, 1e-3);
    EXPECT_NEAR((196.98 - 127) * contrast + 127 + brightness, 241.962, 1e-3);
}

TEST_F(ColorEffectTest, AutoLevelsWithoutSpreadIsTheIdentity)
{
    // Only bin 0 is full here, so the histogram has no spread at all.
    for (const size_t full : {size_t{0}}) {
        std::array<int, 256> histogram{};
        histogram[full] = 1000;
        // The outputs start at 5 so the test shows that CalcAutoLevels overwrites them with
        // contrast 1 and brightness 0.
        float brightness = 5, contrast = 5;
        TdtpBrightContrEffect::CalcAutoLevels(histogram, brightness, contrast);
        EXPECT_EQ(contrast, 1.0f);
        EXPECT_EQ(brightness, 0.0f);
    }
    // One full bin elsewhere still has a spread from bin 0 to it: a finite, steep line.
    std::array<int, 256> histogram{};
    // A single full bin at 128 still spreads from bin 0 up to it, so the result is a steep line
    // with contrast above 1, and it must stay finite.
    histogram[128] = 1000;
    float brightness = 0, contrast = 0;
    TdtpBrightContrEffect::CalcAutoLevels(histogram, brightness, contrast);
    EXPECT_TRUE(std::isfinite(contrast) && std::isfinite(brightness));
    EXPECT_GT(contrast, 1.0f);
}

// The HSL conversion and offsets against Python's colorsys.
TEST_F(ColorEffectTest, HslAgreesWithColorsys)
{
    // Fixed seed, so the 400 random cases are the same on every run and a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_real_distribution<float> offset(-1.2f, 1.2f);
    struct TCase {
        TColor32 In;
        float H, S, L;
    };
    std::vector<TCase> cases;
    for (int i = 0; i < 400; ++i) {
        const TColor32 in = Color32(channel(rng), channel(rng), channel(rng));
        // Cycling i % 4 gives a hundred cases each of hue only, saturation only, lightness only
        // and all three; an offset that is not drawn stays 0.
        const int kind = i % 4;  // hue only, saturation only, lightness only, all three
        cases.push_back({in, kind == 0 || kind == 3 ? offset(rng) : 0,
                         kind == 1 || kind == 3 ? offset(rng) : 0, kind == 2 || kind == 3 ? offset(rng) : 0});
    }
    // A grey with a hue offset has no hue to turn, so both sides must keep it grey.
    cases.push_back({Color32(128, 128, 128), 0.25f, 0, 0});
    std::ostringstream json;
    // Nine significant digits keep each float offset exact enough that the script sees the same
    // value the effect uses.
    json.precision(9);
    json << "{\"cases\":[";
    for (size_t i = 0; i < cases.size(); ++i)
        json << (i ? "," : "") << "[" << int{RedComponent(cases[i].In)} << ","
             << int{GreenComponent(cases[i].In)} << "," << int{BlueComponent(cases[i].In)} << ","
             << cases[i].H << "," << cases[i].S << "," << cases[i].L << "]";
    json << "]}";
    // The script gets one JSON array [r, g, b, h, s, l] per case and is read back as three
    // whitespace-separated integers per case, in the same order.
    const std::optional<std::string> output = peers::Run("hsl_colorsys.py", json.str());
    // With no Python output the test is skipped, not failed.
    if (!output) GTEST_SKIP() << "python3 is missing (scripts/deps.sh installs it)";
    std::istringstream lines(*output);
    for (const TCase& c : cases) {
        int r = -1, g = -1, b = -1;
        lines >> r >> g >> b;
        TColor32 ours = c.In;
        // ApplyToPixel works on one pixel directly, without a bitmap; a tolerance of 1 allows for
        // rounding differences between the two implementations.
        Hsl(c.H, c.S, c.L)->ApplyToPixel(ours);
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.In << std::dec << " " << c.H << " " << c.S << " " << c.L);
        EXPECT_NEAR(RedComponent(ours), r, 1);
        EXPECT_NEAR(GreenComponent(ours), g, 1);
        EXPECT_NEAR(BlueComponent(ours), b, 1);
    }
}

// A hue-only shift against ImageMagick's modulate (HSL), whose hue argument 100 + 200 x offset turns the hue
// by the offset.
TEST_F(ColorEffectTest, HueShiftAgreesWithImageMagickModulate)
{
    // convert must run and exit with 0, or the test is skipped.
    if (std::system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh installs imagemagick)";
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<TColor32> pixels;
    for (int i = 0; i < 512; ++i) pixels.push_back(Color32(channel(rng), channel(rng), channel(rng)));
    // The process id is put in the directory name so separate test processes do not share the raw
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("sc_modulate_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream raw(dir / "in.rgb", std::ios::binary);
        for (const TColor32 p : pixels) {
            // The raw file holds three bytes per pixel with no header and no alpha, which is the
            // layout that the rgb: format with -depth 8 reads.
            const char rgb[3] = {static_cast<char>(RedComponent(p)), static_cast<char>(GreenComponent(p)),
                                 static_cast<char>(BlueComponent(p))};
            raw.write(rgb, 3);
        }
    }
    for (const float hue : {0.25f, 0.5f, -0.1f}) {
        SCOPED_TRACE(hue);
        std::ostringstream command;
        command << "convert -size " << pixels.size() << "x1 -depth 8 rgb:" << (dir / "in.rgb").string()
                << " -modulate 100,100," << 100 + 200 * hue << " -depth 8 rgb:" << (dir / "out.rgb").string();
        ASSERT_EQ(std::system(command.str().c_str()), 0);
        std::ifstream file(dir / "out.rgb", std::ios::binary);
        const std::vector<char> theirs{std::istreambuf_iterator<char>(file), {}};
        // The output must be exactly three bytes per input pixel before it is compared byte by
        // byte.
        ASSERT_EQ(theirs.size(), pixels.size() * 3);
        TBitmap32 bitmap = Row(pixels);
        Hsl(hue, 0, 0)->Apply(bitmap, kInfo);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const TColor32 ours = bitmap.Bits()[i];
            // Bytes are cast to uint8_t first because char may be signed, and values above 127
            // would otherwise compare as negative.
            EXPECT_NEAR(RedComponent(ours), static_cast<uint8_t>(theirs[i * 3]), 1) << i;
            EXPECT_NEAR(GreenComponent(ours), static_cast<uint8_t>(theirs[i * 3 + 1]), 1) << i;
            EXPECT_NEAR(BlueComponent(ours), static_cast<uint8_t>(theirs[i * 3 + 2]), 1) << i;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST_F(ColorEffectTest, CopiedBrightnessContrastRendersLikeItsSource)
{
    auto source = BrightContr(-30, 1.7f);
    TdtpBrightContrEffect copy;
    // Assign copies brightness and contrast into the separately built copy, and the copy must then
    // render the same pixels as the source.
    copy.Assign(*source);
    EXPECT_EQ(copy.Brightness(), -30.0f);
    EXPECT_EQ(copy.Contrast(), 1.7f);
    std::vector<TColor32> all;
    // Red runs 0 to 255, green runs at half speed and blue falls, so the lookup covers the whole
    // range in several channel combinations.
    for (uint32_t i = 0; i < 256; ++i) all.push_back(Color32(i, i / 2, 255 - i));
    TBitmap32 a = Row(all), b = Row(all);
    source->Apply(a, kInfo);
    copy.Apply(b, kInfo);
    EXPECT_TRUE(std::equal(a.Pixels().begin(), a.Pixels().end(), b.Bits()));
    // This proves the effect changed the pixels, so the equality above is not just two untouched
    // rows.
    EXPECT_NE(a.Pixel(100, 0), all[100]);
}

// ---- Emboss --------------------------------------------------------------------------------------------

// Every pixel computed from the untouched picture, the neighbour at buffer index i + W + E, transparent black
// outside the buffer.
TBitmap32 EmbossReference(const TBitmap32& in, int emboss)
{
    // The output starts as a full copy, so the last row and transparent pixels keep their input
    // values.
    TBitmap32 out;
    out.Assign(in);
    // 64-bit indices stop i + w + emboss from overflowing when emboss is INT_MAX or INT_MIN.
    const int64_t w = in.Width(), n = in.PixelCount();
    // The loop stops once i + w reaches the pixel count, so the last row is never written.
    for (int64_t i = 0; i + w < n; ++i) {
        const TColor32 c = in.Bits()[i];
        // A pixel with alpha 0 is skipped and keeps its colour.
        if ((c >> 24) == 0) continue;
        const int64_t j = i + w + emboss;
        const TColor32 nb = j >= 0 && j < n ? in.Bits()[j] : 0;
        TColor32 r = 0xFF000000u;
        // Each of blue, green and red becomes (255 - neighbour + own) >> 1, and alpha is forced to
        // 255. A neighbour outside the buffer counts as 0, so an own value of 200 gives (255 +
        // 200) >> 1 = 227.
        for (int s = 0; s <= 16; s += 8) r |= ((255 - ((nb >> s) & 255) + ((c >> s) & 255)) >> 1) << s;
        out.Bits()[i] = r;
    }
    return out;
}

TBitmap32 RandomBitmap(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    TBitmap32 bitmap(w, h);
    for (TColor32& p : bitmap.Pixels()) {
        p = rng();
        // When both bits 24 and 25 of the random value are clear, about one pixel in four, alpha
        // is cleared to make the pixel fully transparent.
        if ((p & 0x3000000u) == 0) p &= 0x00FFFFFFu;  // some fully transparent pixels
    }
    return bitmap;
}

TEST_F(ColorEffectTest, EmbossEqualsTheOutOfPlaceRule)
{
    struct TCase {
        int W, H, E;
    };
    // Offsets include 0, a whole row back (-17) or one more (-18), offsets past either end of the
    // buffer, and INT_MAX and INT_MIN.
    const std::vector<TCase> cases = {{1, 1, 2},
                                      {1, 1, -100},
                                      {1, 1, 100},
                                      {3, 2, 2},
                                      {3, 2, -100},
                                      {3, 2, 100},
                                      {3, 2, 4},
                                      {3, 2, -3},
                                      {3, 2, -4},
                                      {1, 5, -2},
                                      {17, 9, 2},
                                      {17, 9, -1},
                                      {17, 9, -17},
                                      {17, 9, -18},
                                      {17, 9, -40},
                                      {17, 9, 0},
                                      {17, 9, 30},
                                      {17, 9, 2147483647},
                                      {17, 9, -2147483647 - 1},
                                      // Pictures cut into ranges for the pool: neighbours across a cut, and
                                      // neighbours several ranges away.
                                      {700, 400, 2},
                                      {700, 400, -3},
                                      {700, 400, -701},
                                      {700, 400, 700 * 150},
                                      {700, 400, -700 * 250}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " E " << c.E);
        const TBitmap32 in =
            RandomBitmap(c.W, c.H, static_cast<unsigned>(c.W) * 31 + static_cast<unsigned>(c.E));
        TBitmap32 ours;
        // The effect works in place on a copy, while the reference reads the untouched input, so
        // any neighbour read after it was overwritten would show up as a mismatch.
        ours.Assign(in);
        TdtpEmbossEffect effect;
        effect.SetEmboss(c.E);
        effect.Apply(ours, kInfo);
        const TBitmap32 want = EmbossReference(in, c.E);
        // Every pixel of the in-place result must match the out-of-place reference exactly.
        EXPECT_TRUE(std::equal(want.Pixels().begin(), want.Pixels().end(), ours.Bits()));
        // The last row is never changed.
        for (int x = 0; x < c.W; ++x) EXPECT_EQ(ours.Pixel(x, c.H - 1), in.Pixel(x, c.H - 1));
    }
}

TEST_F(ColorEffectTest, EmbossTurnsFlatAreasMidGrey)
{
    TBitmap32 bitmap(6, 3);
    // Alpha 40 is not zero, so every pixel outside the last row is embossed with the default
    // offset.
    bitmap.Clear(Color32(90, 10, 200, 40));
    TdtpEmbossEffect effect;
    effect.Apply(bitmap, kInfo);
    // (255 - c + c) shr 1 = 127 wherever the neighbour has the same colour; alpha becomes 255.
    EXPECT_EQ(bitmap.Pixel(0, 0), Color32(127, 127, 127));
    // Pixel (3, 1) is in the middle row, so it is checked along with a top-left pixel; both have a
    // neighbour of the same colour.
    EXPECT_EQ(bitmap.Pixel(3, 1), Color32(127, 127, 127));
}

// ---- Files ---------------------------------------------------------------------------------------------

std::string SavedXml(const TdtpEffect& effect)
{
    // The effect writes its own elements under one "Effect" root.
    pugi::xml_document document;
    effect.SaveToXml(document.append_child("Effect"));
    std::ostringstream out;
    // Raw format with no declaration gives a single line, so saved text can be compared as whole
    // strings.
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

std::unique_ptr<TdtpEffect> Loaded(const std::string& text)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text.c_str()));
    const pugi::xml_node root = document.child("Effect");
    // The class is chosen by the ClassName element; if that element is missing the name read is
    // empty.
    auto effect = FindEffectClass(xml::ReadString(root, "ClassName", "")).Create();
    effect->LoadFromXml(root);
    // UpdateCache runs after LoadFromXml, so any cached state is built from the loaded values
    // before the effect is applied.
    effect->UpdateCache();
    return effect;
}

TEST_F(ColorEffectTest, ParametersSurviveSaveAndLoad)
{
    // Each case includes at least one parameter that is zero or negative, to check that values
    // that may be left out still come back the same.
    const std::vector<std::function<std::unique_ptr<TdtpEffect>()>> effects = {
        [] { return BrightContr(-12.5f, 0); },
        [] { return BrightContr(0, 2.25f); },
        [] { return Hsl(0.1f, -0.3f, 0.7f); },
        [] { return Hsl(0, 0, 0); },
        [] { return Sepia(0); },
        [] { return Sepia(-7); },
        [] {
            auto e = std::make_unique<TdtpEmbossEffect>();
            e->SetEmboss(0);
            return e;
        },
        [] {
            auto e = std::make_unique<TdtpEmbossEffect>();
            e->SetEmboss(-3);
            return e;
        }};
    for (const auto& make : effects) {
        auto effect = make();
        const std::string xml = SavedXml(*effect);
        SCOPED_TRACE(xml);
        auto reloaded = Loaded(xml);
        EXPECT_STREQ(reloaded->ClassName(), effect->ClassName());
        // Saving the reloaded effect must give exactly the same text, so nothing is lost or added
        // on the way back.
        EXPECT_EQ(SavedXml(*reloaded), xml);
        // Both the original and the reloaded effect render the same random 9 x 4 bitmap, which
        // must come out the same.
        const TBitmap32 in = RandomBitmap(9, 4, 3);
        TBitmap32 a, b;
        a.Assign(in);
        b.Assign(in);
        effect->Apply(a, kInfo);
        reloaded->Apply(b, kInfo);
        EXPECT_TRUE(std::equal(a.Pixels().begin(), a.Pixels().end(), b.Bits()));
    }
}

TEST_F(ColorEffectTest, ElementsInOrderAndZeroLeftOut)
{
    // Elements come in a fixed order after ClassName and Enabled, and floats are written in their
    // shortest form, such as 3 and 1.5.
    EXPECT_EQ(SavedXml(*BrightContr(3, 1.5f)),
              "<Effect><ClassName>TdtpBrightContrEffect</ClassName><Enabled>True</Enabled>"
              "<Brightness>3</Brightness><Contrast>1.5</Contrast></Effect>");
    EXPECT_EQ(SavedXml(*Hsl(0.5f, 0.25f, -0.125f)),
              "<Effect><ClassName>TdtpHSLAdjustEffect</ClassName><Enabled>True</Enabled><Hue>0.5</Hue>"
              "<Saturation>0.25</Saturation><Lightness>-0.125</Lightness></Effect>");
    // Sepia with depth 0 writes no Depth element, while the emboss writes its default offset 2.
    EXPECT_EQ(SavedXml(*Sepia(0)),
              "<Effect><ClassName>TdtpSepiaEffect</ClassName><Enabled>True</Enabled></Effect>");
    EXPECT_EQ(
        SavedXml(TdtpEmbossEffect()),
        "<Effect><ClassName>TdtpEmbossEffect</ClassName><Enabled>True</Enabled><Emboss>2</Emboss></Effect>");
}

TEST_F(ColorEffectTest, MissingOrUnusableValuesReadAsZero)
{
    // A missing "Contrast" reads 0, not the creation default: every channel becomes 127 + Brightness.
    auto effect =
        Loaded("<Effect><ClassName>TdtpBrightContrEffect</ClassName><Brightness>3</Brightness></Effect>");
    // With contrast read as 0 every channel is 127 + 3 = 130, whatever the input.
    EXPECT_EQ(Filtered(*effect, Color32(0, 100, 255)), Color32(130, 130, 130));
    // The result is released and cast so the HSL getters can be called; owner takes ownership back
    // once the cast is known to be non-null.
    auto* hsl = dynamic_cast<TdtpHSLAdjustEffect*>(
        Loaded(
            "<Effect><ClassName>TdtpHSLAdjustEffect</ClassName><Hue>1e300</Hue><Saturation>NaN</Saturation>"
            "<Lightness>-1e39</Lightness></Effect>")
            .release());
    ASSERT_NE(hsl, nullptr);
    std::unique_ptr<TdtpEffect> owner(hsl);
    // 1e300 and -1e39 do not fit in a float and NaN is not a number, so all three read as 0.
    EXPECT_EQ(hsl->Hue(), 0.0f);
    EXPECT_EQ(hsl->Saturation(), 0.0f);
    EXPECT_EQ(hsl->Lightness(), 0.0f);
    auto* sepia = dynamic_cast<TdtpSepiaEffect*>(
        Loaded("<Effect><ClassName>TdtpSepiaEffect</ClassName><Depth>99999999999</Depth></Effect>")
            .release());
    ASSERT_NE(sepia, nullptr);
    std::unique_ptr<TdtpEffect> owner2(sepia);
    // A depth too large for an int reads as 0.
    EXPECT_EQ(sepia->Depth(), 0);
}

TEST_F(ColorEffectTest, RegisteredByNameWithTheirDisplayNames)
{
    const std::vector<std::pair<const char*, const char*>> classes = {
        {"TdtpBrightContrEffect", "Brightness/Contrast"},
        {"TdtpHSLAdjustEffect", "HSL Adjustment"},
        {"TdtpSepiaEffect", "Sepia"},
        {"TdtpEmbossEffect", "Emboss"}};
    for (const auto& [name, display] : classes) {
        const TEffectClassHolder& holder = FindEffectClass(name);
        EXPECT_EQ(holder.ClassName, name);
        // Each of these four registered classes is expected to have Flag 1.
        EXPECT_EQ(holder.Flag, 1);
        // A new instance from Create must give the display name listed for its class.
        EXPECT_EQ(holder.Create()->GetDisplayName(), display);
    }
    // The two bases are never made by name.
    EXPECT_EQ(FindEffectClass("TdtpColorLUTEffect").ClassName, "TdtpEffect");
    EXPECT_EQ(FindEffectClass("TdtpColorFunctionEffect").ClassName, "TdtpEffect");
}

// A parameter change is one undo step, and redo takes it again.
TEST_F(ColorEffectTest, ParameterChangesAreUndone)
{
    TdtpDocument document;
    auto owned = std::make_unique<TdtpEffectShape>();
    TdtpEffectShape* shape = owned.get();
    shape->SetDocBounds(0, 0, 10, 10);
    document.AddShape(std::move(owned));
    auto* effect = static_cast<TdtpBrightContrEffect*>(
        shape->AddNewEffect(FindEffectClass("TdtpBrightContrEffect"), true));
    // Adding the effect may itself record undo steps, so the stack is cleared before the change
    // under test.
    document.ClearUndo();
    effect->SetBrightness(40);
    // SetBrightness alone must record exactly one undo step.
    ASSERT_EQ(document.UndoCount(), 1);
    document.Undo();
    EXPECT_EQ(effect->Brightness(), 0.0f);
    // Undo also rebuilds the lookup tables: entry 10 is back to 10, and after redo it is 10 + 40 =
    // 50.
    EXPECT_EQ(effect->RedTable()[10], 10);
    document.Redo();
    EXPECT_EQ(effect->Brightness(), 40.0f);
    EXPECT_EQ(effect->RedTable()[10], 50);
}

}  // namespace

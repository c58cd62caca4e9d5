// Sharing fonts by reference count, faces opened from the installed fonts (pinned by a test fontconfig file),
// and glyphs flattened from them checked against fontTools.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/text/dtpTruetypeFonts.h"
#include "platform/Rounding.h"
#include "tests/engine/ErrorMessage.h"
#include "tests/engine/text/FontTestSupport.h"
#include "tests/platform/GlyphOutlinesPeer.h"

namespace {

using namespace fonttest;

// The suite points face lookup at the test fontconfig file before any test and resets it
// afterwards, so other suites do not inherit the fixed set of faces.
class FontManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetGlyphFontConfigFile(peers::TestFontConfig()); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
    // A fresh manager for each test.
    TdtpFontManager manager;
};

TEST_F(FontManagerTest, AcquireFontSharesAndReleases)
{
    // An empty name returns null and adds nothing, as the count of 3 further down confirms.
    EXPECT_EQ(manager.AcquireFont("", 0, nullptr), nullptr);

    // The first request for a name opens an installed face.
    TdtpFont* arial = manager.AcquireFont("Arial", 0, nullptr);
    ASSERT_NE(arial, nullptr);
    EXPECT_TRUE(arial->HasHandle());
    EXPECT_EQ(arial->RefCount(), 1);
    // Liberation Sans stands in for Arial: its Windows ascent and descent at 1000 units per em.
    EXPECT_EQ(arial->Ascent(), 905);
    EXPECT_EQ(arial->Descent(), 212);

    // The same name and style: the same font, RefCount untouched.
    EXPECT_EQ(manager.AcquireFont("Arial", 0, arial), arial);
    // The caller already holds arial, so asking again with it as the held font leaves the count at
    // 1.
    EXPECT_EQ(arial->RefCount(), 1);
    // Another user shares it.
    EXPECT_EQ(manager.AcquireFont("Arial", 0, nullptr), arial);
    // A caller holding nothing adds a reference.
    EXPECT_EQ(arial->RefCount(), 2);
    // Names compare with case, styles too.
    TdtpFont* lower = manager.AcquireFont("arial", 0, nullptr);
    TdtpFont* bold = manager.AcquireFont("Arial", FontStyleBit(fsBold), nullptr);
    EXPECT_NE(lower, arial);
    EXPECT_NE(bold, arial);
    // Arial, arial and bold Arial are three separate entries.
    EXPECT_EQ(manager.Count(), 3);

    // Changing font releases the old one, which goes when no one uses it any more.
    TdtpFont* dejavu = manager.AcquireFont("DejaVu Sans", 0, lower);
    EXPECT_EQ(manager.Count(), 3);
    // One of arial's two holders switches to DejaVu.
    EXPECT_EQ(manager.AcquireFont("DejaVu Sans", 0, arial), dejavu);
    EXPECT_EQ(arial->RefCount(), 1);
    EXPECT_EQ(dejavu->RefCount(), 2);
    // The last holder switches, arial drops to zero and is removed, and bold is first of the two
    // that remain.
    EXPECT_EQ(manager.AcquireFont("DejaVu Sans", 0, arial), dejavu);
    EXPECT_EQ(manager.Count(), 2);
    EXPECT_EQ(manager.Fonts(0), bold);
}

TEST_F(FontManagerTest, AnUnknownNameGetsTheClosestFace)
{
    // The family matches nothing, yet a face is still found, italic style included.
    TdtpFont* font = manager.AcquireFont("No Such Face Anywhere", FontStyleBit(fsItalic), nullptr);
    ASSERT_NE(font, nullptr);
    const TdtpGlyph* glyph = font->GetGlyph(u'x');
    EXPECT_GT(glyph->Advance, 0);
    EXPECT_TRUE(glyph->Outline);
}

TEST_F(FontManagerTest, WithoutAnyFaceAFontCannotBeCreated)
{
    Load(manager, FontsDat({{"Box", 0, 800, 200, 1, {SquareGlyph(u'A', 500, 400)}}}));
    // A configuration with no faces, so nothing can be opened from here on.
    SetGlyphFontConfigFile(SC_FIXTURES "/fonts/no-fonts.conf");
    // The failed acquire throws this message and adds nothing, so Count stays at 1.
    EXPECT_EQ(MessageOf([&] { manager.AcquireFont("Arial", 0, nullptr); }),
              "Unable to create font with name \"Arial\"");
    EXPECT_EQ(manager.Count(), 1);
    // Stored glyphs still lay out; a missing one cannot be fetched.
    TdtpFont* box = manager.AcquireFont("Box", 0, nullptr);
    // A stored glyph is served from the stream without any face.
    EXPECT_EQ(box->GetGlyph(u'A')->Advance, 500);
    // B is not stored and no face can be opened, so fetching it fails with the font's name and no
    // glyph is cached.
    EXPECT_EQ(MessageOf([&] { box->GetGlyph(u'B'); }), "Unable to create font with name \"Box\"");
    EXPECT_EQ(box->Glyphs().Count(), 1);
    // The suite's configuration is put back for the tests that follow.
    SetGlyphFontConfigFile(peers::TestFontConfig());
}

TEST_F(FontManagerTest, AStoredFontKeepsItsLineWhenAMissingGlyphOpensAFace)
{
    Load(manager, FontsDat({{"Arial", 0, 1234, 56, 1, {SquareGlyph(u'A', 777, 500)}}}));
    // The stored font is found by name and style: 1 stored reference plus this one gives 2.
    TdtpFont* font = manager.AcquireFont("Arial", 0, nullptr);
    ASSERT_EQ(font, manager.Fonts(0));
    EXPECT_EQ(font->RefCount(), 2);
    EXPECT_FALSE(font->HasHandle());
    // A stored glyph needs no face.
    EXPECT_EQ(font->GetGlyph(u'A')->Advance, 777);
    EXPECT_FALSE(font->HasHandle());

    // The first glyph that is not stored opens the face on demand.
    const TdtpGlyph* b = font->GetGlyph(u'B');
    EXPECT_TRUE(font->HasHandle());
    EXPECT_EQ(b->Advance, 667);  // Liberation Sans: 1366 / 2048 em
    // The stored ascent and descent are kept, not replaced by the face's metrics.
    EXPECT_EQ(font->Ascent(), 1234);
    EXPECT_EQ(font->Descent(), 56);
    // The stored A is not replaced by the face's A either.
    EXPECT_EQ(font->GetGlyph(u'A')->Advance, 777);
    EXPECT_EQ(font->Glyphs().Count(), 2);
}

TEST_F(FontManagerTest, ASpaceHasMetricsButNoOutline)
{
    TdtpFont* font = manager.AcquireFont("Arial", FontStyleBit(fsUnderline), nullptr);
    const TdtpGlyph* space = font->GetGlyph(u' ');
    EXPECT_EQ(space->Advance, 278);  // 569 / 2048 em
    EXPECT_EQ(space->Advance2, 278);
    // A glyph with no ink still has a 1 by 1 black box.
    EXPECT_EQ(space->BlackBoxX, 1);
    EXPECT_EQ(space->BlackBoxY, 1);
    EXPECT_FALSE(space->Outline);
    TdtpFontRenderer renderer(font);
    renderer.Size = 10;
    TFixedPolygon polygon;
    renderer.TextToPolygons(u"  ", polygon, 0, 0, 1);
    ASSERT_EQ(polygon.LineCount(), 3);  // the underlines only
    // The second space's underline starts at its pen position: 278 × 10 / 1000 = 2.78, in 16.16.
    EXPECT_EQ(polygon.Lines[2][0].X, RoundToInt(2.78 * 65536));
}

// Shoelace area of the polygon's lines; y points down, so it is the negated area of the y-up outline.
double PolygonArea(const TFixedPolygon& polygon)
{
    // Products of two 16.16 values exceed 32 bits, so the sum is kept in double.
    double area = 0;
    for (const auto& line : polygon.Lines)
        for (size_t i = 0; i < line.size(); ++i) {
            // The modulo pairs the last point with the first, closing the line.
            const TFixedPoint a = line[i], b = line[(i + 1) % line.size()];
            area += (double(a.X) * b.Y - double(b.X) * a.Y) / 2;
        }
    // Each product carries a scale of 65536 squared, which this division removes to give font
    // units squared.
    return area / (65536.0 * 65536.0);
}

TEST_F(FontManagerTest, FlattenedGlyphsKeepTheirAreaAndAdvance)
{
    std::vector<int> chars;
    // Printable ASCII, '!' through '~'.
    for (int c = 33; c < 127; ++c) chars.push_back(c);
    for (const auto& [family, file] :
         {std::pair{"Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
          std::pair{"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}}) {
        SCOPED_TRACE(family);
        const auto peer = peers::ReadWithFontTools(file, chars);
        // Without the reader there is nothing to compare against, so the test is skipped instead
        // of failing.
        if (!peer) GTEST_SKIP() << "python3-fonttools is not installed";
        TdtpFont* font = manager.AcquireFont(family, 0, nullptr);
        ASSERT_NE(font, nullptr);
        // WinAscent rescaled to 1000 units per em and rounded.
        EXPECT_EQ(font->Ascent(), std::nearbyint(peer->WinAscent * 1000.0 / peer->UnitsPerEm));
        const double scale = 1000.0 / peer->UnitsPerEm;
        for (const int code : chars) {
            const auto& expected = peer->Glyphs.at(code);
            const TdtpGlyph* glyph = font->GetGlyph(static_cast<char16_t>(code));
            // The advance is rounded to whole units, so it may differ by up to half a unit.
            EXPECT_NEAR(glyph->Advance, expected.Advance * scale, 0.5 + 1e-9) << code;
            ASSERT_TRUE(glyph->Outline) << code;
            const double area = expected.Area * scale * scale;
            // Negated because the outline's y points down. The tolerance is 0.1 % of the expected
            // area.
            EXPECT_NEAR(-PolygonArea(*glyph->Outline), area, 1e-3 * std::abs(area)) << char(code);
        }
    }
}

}  // namespace

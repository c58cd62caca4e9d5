/*
 * Checks the text shape and the memo against the fixture fonts: their defaults, a box sized from
 * the Arial text extent at 300 dpi, and painting with the font colour and coverage as alpha. It
 * also covers ink positions across resolutions, FitTextHeight on extreme and ordinary targets,
 * memo lines and the XML round trip. PaintAt paints one shape at a chosen dots-per-mm scale, and
 * InkedColumns reduces the result to runs of inked columns, so tests compare where glyphs land
 * without exact pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/GlyphOutlines.h"
#include "platform/TextFace.h"
#include "platform/XmlHelper.h"

namespace {

// 300 dots per inch given in dots per mm: 300 / 25.4.
constexpr double kDpm300 = 11.811023622047244;

class TextShapeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitializeUnits();
        SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf");
    }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }

    static TTextFace& Arial()
    {
        TTextFace* face = TTextFace::Find("Arial", false, false);
        EXPECT_NE(face, nullptr);
        return *face;
    }
};

// Paints the shape's content alone at scale dots per mm into a bitmap of its box.
TBitmap32 PaintAt(TdtpTextShape& shape, double scale)
{
    // Box size in pixels is rounded up, never below 1, plus 2; a 50 mm width at 300 dpi gives
    // ceil(590.55) + 2 = 593.
    TBitmap32 bitmap(std::max(1, static_cast<int>(std::ceil(shape.DocWidth() * scale))) + 2,
                     std::max(1, static_cast<int>(std::ceil(shape.DocHeight() * scale))) + 2);
    // A pure scale with no offset puts the shape's origin at pixel (0, 0).
    shape.SetTransform({scale, 0, 0, scale, 0, 0});
    TdtpRenderInfo info;
    info.Scale = static_cast<float>(scale);
    shape.PaintContent(bitmap, info);
    return bitmap;
}

// The columns of the bitmap with any coverage, as a list of [first, last] runs.
std::vector<std::pair<int, int>> InkedColumns(const TBitmap32& bitmap)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < bitmap.Width(); ++x) {
        bool inked = false;
        for (int y = 0; y < bitmap.Height() && !inked; ++y) inked = AlphaComponent(bitmap.Pixel(x, y)) > 0;
        if (!inked) continue;
        // A column joins the last run only when it directly follows it, so inked columns 3, 4, 5
        // and 9 give [3, 5] and [9, 9].
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

TEST_F(TextShapeTest, ANewTextIsOneAutoSizedLineThatAlwaysRendersThroughItsCache)
{
    TdtpTextShape shape;
    EXPECT_STREQ(shape.ClassName(), "TdtpTextShape");
    EXPECT_TRUE(shape.ForceBitmap());
    EXPECT_TRUE(shape.AutoSize());
    EXPECT_FALSE(shape.MultiLine());
    EXPECT_EQ(shape.Cursor(), crDtpCrossText);
    EXPECT_EQ(shape.GetFontName(), "Arial");
    EXPECT_FLOAT_EQ(shape.GetFontHeight(), 12.0f);
}

TEST_F(TextShapeTest, AnEmptyTextMeasuresTheLetterWSoItKeepsALinesHeight)
{
    TdtpTextShape shape;
    shape.SetDocBounds(0, 0, 50, 50);
    shape.LayoutText();
    // Cell heights are whole pixels: 12 mm × 11.811 = 141.7, rounded to 142, so the expected
    // height is 142 / 11.811 ≈ 12.02 mm.
    const int cell = static_cast<int>(std::nearbyint(12.0 * kDpm300));
    const TTextExtent w = Arial().TextExtent(u"W", cell);
    ASSERT_EQ(shape.SpanCount(), 1);
    // The empty text still gets one span, of zero characters, with the width of a W.
    EXPECT_EQ(shape.GetSpan(0)->CharCount, 0);
    EXPECT_NEAR(shape.DocWidth(), w.cx / kDpm300, 1e-4);
    EXPECT_NEAR(shape.DocHeight(), cell / kDpm300, 1e-4);
}

TEST_F(TextShapeTest, TheBoxIsTheTextExtentAtThreeHundredDotsPerInch)
{
    TdtpTextShape shape;
    shape.SetFontHeight(5);
    shape.SetText(u"Sigilcraft");
    // Here 5 mm is 59.06 pixels, rounded to 59, so the box is about 4.995 mm high.
    const int cell = static_cast<int>(std::nearbyint(5.0 * kDpm300));
    EXPECT_NEAR(shape.DocWidth(), Arial().TextExtent(u"Sigilcraft", cell).cx / kDpm300, 1e-4);
    EXPECT_NEAR(shape.DocHeight(), cell / kDpm300, 1e-4);
}

TEST_F(TextShapeTest, AnAmpersandIsDrawnLikeAnyOtherCharacter)
{
    TdtpTextShape shape;
    shape.SetFontHeight(10);
    shape.SetText(u"A&B");
    const TBitmap32 bitmap = PaintAt(shape, kDpm300);
    // Three separate glyphs: the ampersand is not taken as a prefix that underlines the B.
    EXPECT_EQ(InkedColumns(bitmap).size(), 3u);
}

TEST_F(TextShapeTest, PaintedPixelsHaveTheFontColourAndTheCoverageAsAlpha)
{
    TdtpTextShape shape;
    shape.SetFontHeight(8);
    shape.SetFontColor(RGB(0x20, 0x40, 0x80));
    shape.SetText(u"Hi");
    const TBitmap32 bitmap = PaintAt(shape, kDpm300);
    int opaque = 0, partial = 0;
    for (const TColor32 pixel : bitmap.Pixels()) {
        // Every pixel, transparent ones too, has the font colour in its low 24 bits; only alpha
        // varies.
        EXPECT_EQ(pixel & 0xFFFFFF, 0x204080u);
        if (AlphaComponent(pixel) == 255) ++opaque;
        if (AlphaComponent(pixel) > 0 && AlphaComponent(pixel) < 255) ++partial;
    }
    EXPECT_GT(opaque, 100);
    EXPECT_GT(partial, 10);
}

TEST_F(TextShapeTest, SpansScaleAlikeAt150And300And600Dpi)
{
    TdtpMemoShape shape;
    shape.SetFontHeight(6);
    shape.SetText(u"Wavy lines\r\nand more text");
    // The ink of the text, in mm, starts, pauses at the word gap and ends at the same places at every
    // resolution: within two pixels of the coarsest one, plus what one pixel of cell height there changes
    // in the width (heights are whole pixels, so a fit can fall short by that much).
    std::vector<std::vector<double>> edges;
    for (const double dpi : {150.0, 300.0, 600.0}) {
        // 150 dpi gives 5.906 dots per mm and 600 dpi gives 23.62.
        const double scale = dpi / 25.4;
        const auto columns = InkedColumns(PaintAt(shape, scale));
        ASSERT_GE(columns.size(), 2u) << dpi;
        // For each resolution, in mm: where the first run starts, where it ends (the + 1 makes the
        // end exclusive) and where the last run ends.
        edges.push_back({columns.front().first / scale, (columns.front().second + 1) / scale,
                         (columns.back().second + 1) / scale});
    }
    const double coarse = 150 / 25.4;
    // The first part is 2 / 5.906 ≈ 0.34 mm; the second divides the box width by the cell height
    // in pixels at 150 dpi, 6 × 5.906 ≈ 35.4.
    const double tolerance = 2 / coarse + shape.DocWidth() / (shape.GetFontHeight() * coarse);
    for (size_t i = 1; i < edges.size(); ++i)
        for (size_t k = 0; k < edges[0].size(); ++k)
            EXPECT_NEAR(edges[i][k], edges[0][k], tolerance) << i << k;
    EXPECT_LT(edges[0][2], shape.DocWidth());
}

TEST_F(TextShapeTest, FittingEndsOnSpansOfZeroAndOfAMillionMillimetres)
{
    // Each size goes into the span's Width and Height, "-5" included, in XML built by hand;
    // CreateFromXml picks the class from ClassName.
    for (const char* size : {"0", "1000000", "-5"}) {
        pugi::xml_document document;
        pugi::xml_node node = document.append_child("Shape");
        xml::WriteString(node, "ClassName", "TdtpTextShape", "");
        xml::WriteString(node, "Text", "Abc", "");
        xml::WriteFloat(node, "FontHeight", 5, 0);
        pugi::xml_node span = node.append_child("Span");
        xml::WriteInteger(span, "CharPos", 1, 0);
        xml::WriteInteger(span, "CharCount", 3, 0);
        span.append_child("Width").text().set(size);
        span.append_child("Height").text().set(size);
        std::unique_ptr<TdtpShape> shape = TdtpShape::CreateFromXml(node);
        shape->SetDocBounds(0, 0, 20, 20);
        auto& text = dynamic_cast<TdtpTextShape&>(*shape);
        PaintAt(text, kDpm300);  // ends, without a hang or a crash
        SUCCEED() << size;
    }
    TTextFace& face = Arial();
    // A zero target gives 0, an enormous one stops at kMaxHeight, and half a unit still gives 1.
    EXPECT_EQ(FitTextHeight(face, u"Abc", 50, 0, 100), 0);
    EXPECT_EQ(FitTextHeight(face, u"Abc", 50, 1e12, 1e12), TTextFace::kMaxHeight);
    EXPECT_EQ(FitTextHeight(face, u"Abc", 50, 0.5, 0.5), 1);
}

TEST_F(TextShapeTest, FittingEndsWhereStepsOfOnePixelEnd)
{
    TTextFace& face = Arial();
    const std::u16string text = u"Fit me";
    // The reference: one pixel at a time from the start height.
    const auto reference = [&](int h, double tw, double th) {
        const auto w = [&](int k) { return face.TextExtent(text, k).cx; };
        if (h <= th && w(h) <= tw) {
            // Fit is tested with <= but growth with <, so growth stops one short of a height that
            // would exactly meet a target.
            if (h < th && w(h) < tw) {
                while (h + 1 < th && w(h + 1) < tw) ++h;
            }
            return h;
        }
        while (h > 1 && !(h <= th && w(h) <= tw)) --h;
        return h;
    };
    // A start of 300 against a target height of 45 exercises shrinking; a start of 1 against a
    // width of 700 exercises growing.
    for (const int start : {1, 7, 40, 300})
        for (const double tw : {3.0, 55.5, 120.0, 700.0})
            for (const double th : {2.0, 19.0, 45.0, 160.0})
                EXPECT_EQ(FitTextHeight(face, text, start, tw, th), reference(start, tw, th))
                    << start << " " << tw << " " << th;
}

TEST_F(TextShapeTest, AMemoBreaksAtLineBreaksAndKeepsItsLines)
{
    TdtpMemoShape memo;
    EXPECT_STREQ(memo.ClassName(), "TdtpMemoShape");
    EXPECT_TRUE(memo.MultiLine());
    EXPECT_FALSE(memo.WordWrap());
    EXPECT_FALSE(memo.ScaleFontOnResize());
    // The trailing "\r\n" makes no empty third line: the result is two lines and two spans.
    memo.SetText(u"one\r\ntwo\r\n");
    EXPECT_EQ(memo.SpanCount(), 2);
    ASSERT_EQ(memo.Lines().Count(), 2);
    EXPECT_EQ(memo.Lines().Strings(1), u"two");
    memo.Lines().Add(u"three");
    // Lines().Add joins the new line on with "\r\n", and the spans follow the new text.
    EXPECT_EQ(memo.Text(), u"one\r\ntwo\r\nthree");
    EXPECT_EQ(memo.SpanCount(), 3);
}

TEST_F(TextShapeTest, AMemoComesBackFromItsXmlWithItsLines)
{
    TdtpMemoShape memo;
    memo.SetFontHeight(4);
    memo.SetText(u"Ωλ\r\n😀 x");
    pugi::xml_document document;
    pugi::xml_node node = document.append_child("Shape");
    // SaveToXml followed by CreateFromXml must give back a memo, not just a text shape, with the
    // same text, lines and span width.
    memo.SaveToXml(node);
    std::unique_ptr<TdtpShape> copy = TdtpShape::CreateFromXml(node);
    auto* loaded = dynamic_cast<TdtpMemoShape*>(copy.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Text(), memo.Text());
    ASSERT_EQ(loaded->Lines().Count(), 2);
    EXPECT_EQ(loaded->Lines().Strings(0), u"Ωλ");
    ASSERT_EQ(loaded->SpanCount(), 2);
    EXPECT_FLOAT_EQ(loaded->GetSpan(1)->Width, memo.GetSpan(1)->Width);
}

}  // namespace
